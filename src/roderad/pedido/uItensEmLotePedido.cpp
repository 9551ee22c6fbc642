/*
 * Copies one column of an item to the other rows of the order, and converts quantities to the
 * stock unit. A table pairs each copyable column with the function that moves its value; the
 * yes/no test and the copy both look names up there, so one new entry enables both. The conversion
 * receives its source of factors as a function, which keeps the arithmetic apart from the
 * database.
 */
#include "uItensEmLotePedido.h"

#include <cmath>

#include "brevanto/dmProdutosUnidades.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uMoney.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "uBandeira.h"
#include "uEditorPedido.h"

namespace roderad {

namespace {

struct TCampoCopiavel {
    const char* nome;
    std::function<void(TItemPedidoLinha& destino, const TItemPedidoLinha& origem)> copiar;
};

const std::vector<TCampoCopiavel>& Campos() {
    static const std::vector<TCampoCopiavel> campos = {
        {"PRAZO_ENTREGA",
         [](TItemPedidoLinha& d, const TItemPedidoLinha& o) {
             // The term and its description travel together, so a row cannot show the text of
             // another term.
             d.PRAZO_ENTREGA = o.PRAZO_ENTREGA;
             d.DESC_PRAZO_ENTREGA = o.DESC_PRAZO_ENTREGA;
         }},
        {"NUM_PED_CPR", [](TItemPedidoLinha& d, const TItemPedidoLinha& o) { d.NUM_PED_CPR = o.NUM_PED_CPR; }},
        {"NUM_IT_PED_CPR", [](TItemPedidoLinha& d, const TItemPedidoLinha& o) { d.NUM_IT_PED_CPR = o.NUM_IT_PED_CPR; }},
        {"DESCR_SERVICO", [](TItemPedidoLinha& d, const TItemPedidoLinha& o) { d.DESCR_SERVICO = o.DESCR_SERVICO; }},
    };
    return campos;
}

// The name is uppercased before the comparison, so "num_ped_cpr" matches; the names in the table
// must stay uppercase. The returned pointer remains valid because the table is static.
const TCampoCopiavel* Localizar(const std::string& campo) {
    const std::string nome = rtl::UpperCase(campo);
    for (const TCampoCopiavel& c : Campos())
        if (nome == c.nome) return &c;
    return nullptr;
}

}  // namespace

bool CampoCopiavelParaTodos(const std::string& campo) { return Localizar(campo) != nullptr; }

int CopiarValorParaTodos(TEditorPedido& editor, std::int32_t itemAtual, const std::string& campo,
                         const std::function<void(const std::string& texto)>& progresso) {
    const TCampoCopiavel* c = Localizar(campo);
    if (!c)
        throw core::EValidationError(
            rtl::Format("Não é possível copiar o campo %s para todos os itens", campo.c_str()));
    const auto* atual = editor.Documento().LocalizarItem(itemAtual);
    if (!atual) return 0;
    // A copy, because the source item is itself among the rows written below.
    const TItemPedidoLinha origem = atual->atual;

    // Collected beforehand to know the total for the progress text. These are pointers into the
    // document's list, so no row may be added or removed during the loop.
    std::vector<TDocumentoPedido::TLinhaItem*> linhas;
    for (auto& l : editor.Documento().LinhasItens())
        if (!l.Excluida()) linhas.push_back(&l);
    TBandeira copiando(editor.Estado().FCopiandoParaTodos);
    if (progresso) progresso("Processando...");
    int posicao = 0;
    for (TDocumentoPedido::TLinhaItem* l : linhas) {
        ++posicao;
        c->copiar(l->atual, origem);
        editor.Itens().GravarItem(*l);
        if (progresso) progresso(rtl::Format("Processando... %d/%d", posicao, static_cast<int>(linhas.size())));
    }
    return posicao;
}

// With factor 4, a quantity of 10 becomes 2.5. Ties go to the even digit: 1 divided by 16 is
// 0.0625 and gives 0.062.
double QuantidadeNaUnidadeEstoque(int personalizacao, const TFatorConversao& fator, const std::string& produto,
                                  const std::string& unidade, double quantidade) {
    if (personalizacao != 29 || !fator) return quantidade;
    const std::optional<double> f = fator(produto, unidade);
    if (!f || std::fabs(*f) < 1e-12) return quantidade;  // no row, or a factor that cannot divide
    return static_cast<double>(core::RoundHalfEven(3, static_cast<long double>(quantidade) / *f));
}

// Opens the conversions anew on each call, so the result is not cached.
TFatorConversao FatorConversaoPadrao(db::Database* database, db::Transaction* transacao) {
    return [database, transacao](const std::string& produto, const std::string& unidade) -> std::optional<double> {
        brevanto::TProdutosUnidades unidades(database, transacao);
        if (!unidades.AbrirPorProduto(produto, rtl::Variant(unidade))) return std::nullopt;
        return unidades.GetFator_Conv();
    };
}

}  // namespace roderad
