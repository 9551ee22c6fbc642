/*
 * Drives an order editor whose surroundings are all in memory: the test prepares the fakes and
 * fixture fields, calls Criar, types items through Lancar or Digitar, and then reads the document
 * or what the fakes recorded. Criar hands parametros and usuarioSupervisor over at that moment, so
 * they are set before it. The fakes are shared with the editor, so their data and planned failures
 * can still change afterwards.
 */
#pragma once
// Shared by the order-editing tests: a catalogue of products in memory, the
// authorising users, purchasing and the save recorded, and a fixture that
// makes an editor of a document type over them with the scripted dialog
// service installed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/uComprasIntf.h"
#include "brevanto/uTentativasSenha.h"
#include "ov_api/uBundle.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "rtl/DateTime.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad::teste {

// A product of price p: cash retail 0,9p, instalment retail p, A 0,8p, B
// 0,7p, cash wholesale 0,6p, instalment wholesale 0,5p; 100 in stock.
inline TProdutoPedido Produto(const std::string& codigo, double p = 10.0) {
    TProdutoPedido r;
    r.codigo = codigo;
    r.descricao = "PRODUTO " + codigo;
    r.unidade = "UN";
    r.tipoProduto = "1";
    r.estoqueAtual = 100;
    r.nestoqatual = 120;
    r.nestoqreserv = 5;
    r.estoqueReservado = 3;
    r.legendaAliquota = "T";
    r.posicaoAliquota = 1;
    const double fatores[6] = {0.9, 1.0, 0.8, 0.7, 0.6, 0.5};
    // precos and tabela start out equal. With p = 20 both hold 18, 20, 16, 14, 12 and 10, so a
    // price in a test tells which of the six was used.
    for (int k = 0; k < 6; ++k) r.precos[k] = r.tabela[k] = p * fatores[k];
    return r;
}

// Answers product lookups from maps the test fills. Lookups return copies, so a change to a stored
// product shows only from the next lookup on.
class TProdutosFake : public IProdutosPedido {
public:
    std::map<std::string, TProdutoPedido> produtos;
    std::map<std::string, std::pair<std::string, double>> etiquetas;  // scale label -> product, quantity
    std::map<std::string, TCompraPendente> pendentes;

    // A product with the same code is replaced. The reference points into the map and stays valid
    // while others are added, so a test can go on adjusting the product.
    TProdutoPedido& Adicionar(const TProdutoPedido& p) { return produtos[p.codigo] = p; }

    std::optional<TProdutoPedido> LocalizarPorCodigoBarras(const std::string& codigo, bool& etiqueta,
                                                           double& quantidade) override {
        etiqueta = false;
        quantidade = 0;
        // Labels are tried before products. A label whose product is not in the catalogue gives
        // nullopt, but with etiqueta and quantidade already set.
        if (auto it = etiquetas.find(codigo); it != etiquetas.end()) {
            etiqueta = true;
            quantidade = it->second.second;
            return Abrir(it->second.first);
        }
        // Goes through the products in order of code, and the first one whose code, bar code or
        // reference matches wins. Empty bar codes and references are skipped, so that an empty
        // search text does not match them.
        for (const auto& [c, p] : produtos)
            if (c == codigo || (!p.codBarras.empty() && p.codBarras == codigo) ||
                (!p.referencia.empty() && p.referencia == codigo))
                return p;
        return std::nullopt;
    }
    std::optional<TProdutoPedido> Abrir(const std::string& codigo) override {
        auto it = produtos.find(codigo);
        if (it == produtos.end()) return std::nullopt;
        return it->second;
    }
    // Independent of pendentes: a test that needs both answers for a product fills both maps.
    std::map<std::string, std::vector<TCompraAberta>> abertas;
    std::vector<TCompraAberta> ListarComprasAbertas(const std::string& codigo) override {
        auto it = abertas.find(codigo);
        return it == abertas.end() ? std::vector<TCompraAberta>{} : it->second;
    }
    TCompraPendente ConsultarCompraPendente(const std::string& codigo) override {
        auto it = pendentes.find(codigo);
        return it == pendentes.end() ? TCompraPendente{} : it->second;
    }
};

class TUsuariosFake : public IUsuariosAutorizacao {
public:
    // The two differ in their rights: user 6 has AUT_DESC_EXTRA only, so a test can tell an
    // authoriser who lacks a right from one who holds it.
    std::vector<TUsuarioAutorizador> usuarios{
        {5, "SUPERVISOR", true, {"AUT_DESC_EXTRA", "P_CANC_IT_PEDI", "P_CAN_IT_PED_SC", "DARDESCUNIT"}},
        {6, "GERENTE", false, {"AUT_DESC_EXTRA"}},
    };
    std::vector<TUsuarioAutorizador> Usuarios() override { return usuarios; }
    // Checks fixed pairs and not the list above: a user a test adds to usuarios is listed, but no
    // password is accepted for that user.
    bool ConferirSenha(std::int32_t codigo, const std::string& senha) override {
        return (codigo == 5 && senha == "123") || (codigo == 6 && senha == "456");
    }
};

// Stands in for purchasing. The two Existe methods answer only from the lists the test filled;
// opening a request is recorded but does not add to them.
class TComprasFake : public brevanto::IServicoCompras {
public:
    std::vector<std::string> abertas, emProcesso;
    // Runs parallel to modelos: entry i of both comes from the same AbrirSolicitacao call.
    std::vector<std::shared_ptr<core::IBundle>> solicitacoes;
    std::vector<int> modelos;
    struct TCotacao {
        std::string codigo, solicitante;
        double quantidade;
    };
    std::vector<TCotacao> cotacoes;
    std::string erroCotacao;

    bool ExisteSolicitacaoAberta(const std::string& c) override {
        return std::find(abertas.begin(), abertas.end(), c) != abertas.end();
    }
    bool ExisteSolicitacaoEmProcesso(const std::string& c) override {
        return std::find(emProcesso.begin(), emProcesso.end(), c) != emProcesso.end();
    }
    bool AbrirSolicitacao(int modelo, const std::shared_ptr<core::IBundle>& parametros) override {
        modelos.push_back(modelo);
        solicitacoes.push_back(parametros);
        return true;
    }
    void IncluirItemCotacaoAutomatica(const std::string& codigo, const std::string& solicitante, const std::string&,
                                      double quantidade) override {
        // Raised before anything is recorded, so cotacoes holds only the items that were accepted.
        if (!erroCotacao.empty()) throw rtl::Exception(erroCotacao);
        cotacoes.push_back({codigo, solicitante, quantidade});
    }
};

class TSalvamentoFake : public ISalvamentoPedido {
public:
    int vezes = 0;
    std::string falha;
    // A planned failure is raised before counting, so vezes leaves out failed saves. The totals
    // are then moved to the header, where a test can check them after saving.
    void Salvar(TEditorPedido& editor) override {
        if (!falha.empty()) throw rtl::Exception(falha);
        ++vezes;
        editor.Totais().TransferirTotaisCabecalho();
    }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed so that dates and times in the document are the same on every run. It
        // is global, which is why TearDown puts it back for the tests that follow.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0); });
        produtos = std::make_shared<TProdutosFake>();
        usuarios = std::make_shared<TUsuariosFake>();
        compras = std::make_shared<TComprasFake>();
        salvamento = std::make_shared<TSalvamentoFake>();
        parametros.maiorDescUnit = 10;
        produtos->Adicionar(Produto("1001", 10.0));
        produtos->Adicionar(Produto("1002", 20.0));
    }
    void TearDown() override { rtl::SetClock({}); }

    // The editor of a document type; the logged user holds the rights listed.
    TEditorPedido& Criar(const std::string& tipo = "V") {
        TAmbienteEditorPedido a;
        a.parametros = parametros;
        a.produtos = produtos;
        a.autorizacoes = std::make_shared<TAutorizacoesPedido>(
            [this](const std::string& chave) {
                // Looks into direitos each time it is called, so a right added or removed after
                // Criar counts from the next check.
                return std::find(direitos.begin(), direitos.end(), chave) != direitos.end();
            },
            usuarioSupervisor, usuarios, &tentativasSenha);
        a.compras = compras;
        a.salvamento = salvamento;
        // Not one of the codes in TUsuariosFake (5 and 6), so the logged user and an authoriser
        // can be told apart.
        a.usuarioCodigo = 7;
        a.usuarioNome = "VENDEDOR";
        a.gravarLogSistema = [this](const std::string& texto, int tipoLog) { logs.push_back({texto, tipoLog}); };
        a.verificarLimiteCredito = [this](double valor) { creditos.push_back(valor); };
        a.nomeVendedor = [] { return std::string("JOAO"); };
        editor = std::make_unique<TEditorPedido>(std::move(a), TFormularioPedido::Criar(tipo));
        editor->Dialogos().cancelarItem = [this](std::int32_t& item, std::string& motivo, std::int32_t maior,
                                                 bool exigir) {
            // What the dialog was asked is noted before the answer, so it can be checked even when
            // the dialog is dismissed, as it is while respostaCancelamento is empty.
            maiorItemDialogo = maior;
            exigiuMotivo = exigir;
            if (!respostaCancelamento) return false;
            item = respostaCancelamento->first;
            motivo = respostaCancelamento->second;
            return true;
        };
        editor->NovoDocumento();
        // Set after NovoDocumento, which starts the document; a fixed number gives tests a known
        // value to expect.
        editor->Documento().Cabecalho().NUMERO = 42;
        return *editor;
    }

    // Types the code, leaves the field, sets the quantity (re-pricing) and posts.
    void Lancar(const std::string& codigo, double qtde = 1, double desconto = 0) {
        Digitar(codigo, qtde);
        editor->Entrada().Campos().desconto = desconto;
        editor->Lancamento().Lancar();
    }
    // Follows the order of the screen: the code field is left before the quantity is set. Nothing
    // is posted, so a test can look at the entry fields or change them first.
    void Digitar(const std::string& codigo, double qtde = 1) {
        editor->Entrada().EntrarCodigoProduto();
        editor->Entrada().Campos().codigo = codigo;
        editor->Entrada().SairCodigoProduto();
        editor->Entrada().Campos().qtde = qtde;
        editor->Entrada().SairQuantidade();
    }
    // A missing item fails the test but lets it run on: the shared empty line is returned instead
    // of following a null pointer.
    const TItemPedidoLinha& Item(std::int32_t id) {
        auto* l = editor->Documento().LocalizarItem(id);
        EXPECT_NE(l, nullptr) << "item " << id;
        static TItemPedidoLinha vazio;
        return l ? l->atual : vazio;
    }

    TParametrosPedido parametros;
    std::vector<std::string> direitos{"DARDESCUNIT"};
    bool usuarioSupervisor = false;
    std::shared_ptr<TProdutosFake> produtos;
    std::shared_ptr<TUsuariosFake> usuarios;
    // The guard of the supervisor's passwords: its waits recorded, not slept.
    std::vector<int> esperasSenha;
    // Takes a callback that writes to esperasSenha, which is therefore declared before it.
    brevanto::TTentativasSenha tentativasSenha{[this](int ms) { esperasSenha.push_back(ms); },
                                               [](const std::string&, std::optional<std::int32_t>) {}};
    std::shared_ptr<TComprasFake> compras;
    std::shared_ptr<TSalvamentoFake> salvamento;
    std::vector<std::pair<std::string, int>> logs;
    std::vector<double> creditos;
    std::optional<std::pair<std::int32_t, std::string>> respostaCancelamento;
    std::int32_t maiorItemDialogo = 0;
    bool exigiuMotivo = false;
    // Declared after tentativasSenha, to which its authorisations were given a plain pointer, so
    // the editor is destroyed first.
    std::unique_ptr<TEditorPedido> editor;
    ui::test::ScriptedDialogs dialogos;
};

// Runs the call and checks that it raises E with exactly the message.
template <typename E, typename F>
void EsperarErro(F&& f, const std::string& mensagem) {
    try {
        f();
        ADD_FAILURE() << "nothing raised; expected: " << mensagem;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), mensagem);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another exception: " << e.what() << "; expected: " << mensagem;
    }
}

}  // namespace roderad::teste
