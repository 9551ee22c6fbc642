#include "uSalvamentoPedido.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmContasReceber.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmRoderad_Items.h"
#include "brevanto/uEstoqueIntf.h"
#include "brevanto/uLogSistema.h"
#include "brevanto/uPersonalizacao.h"
#include "brevanto/uPortaoPedido.h"
#include "brevanto/uSequencias.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uMoney.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCabecalhoPedido.h"
#include "uEditorPedido.h"
#include "uEntregaPedido.h"
#include "uFormaPgtoPedido.h"
#include "uMesclagemPedidos.h"
#include "uValoresPedido.h"

namespace roderad {

namespace {

rtl::Variant Opcional(const std::optional<std::int32_t>& v) { return v ? rtl::Variant(*v) : rtl::Variant::Null(); }

void EscreverCabecalho(brevanto::TRoderad& pedido, const TPedidoCabecalho& c) {
    pedido.SetID(*c.ID);
    pedido.SetNUMERO(c.NUMERO);
    pedido.SetTipo(c.TIPO);
    pedido.SetStatus(c.STATUS);
    pedido.SetAcodempresa(c.ACODEMPRESA);
    pedido.SetEstacao_ID(c.ESTACAO_ID);
    pedido.SetAcodusuario(c.ACODUSUARIO.value_or(0));
    pedido.SetCliente_ID(Opcional(c.CLIENTE_ID));
    pedido.SetNomeCliente(c.NOMECLIENTE);
    pedido.SetVendedor_id(Opcional(c.VENDEDOR_ID));
    if (c.DATAEMISSAO) pedido.SetDataemissao(*c.DATAEMISSAO);
    pedido.SetFormaPgto(c.FORMAPGTO);
    pedido.SetValorPedido(c.VALORPEDIDO);
    pedido.SetNvalorbruto(c.NVALORBRUTO);
    pedido.SetNvalordescit(c.NVALORDESCIT);
    pedido.SetNvalordesc(c.NVALORDESC);
    pedido.SetPercentualDesconto(c.PERCENTUALDESCONTO);
    pedido.SetNVALORACRES(c.NVALORACRES);
    pedido.SetNValor_Ent(c.NVALOR_ENT);
    pedido.SetVr_Frete(c.VR_FRETE);
    pedido.SetNvaloripi(c.NVALORIPI);
    pedido.SetPESO_BRUTO(c.PESO_BRUTO);
    pedido.SetPESO_LIQ(c.PESO_LIQ);
    pedido.SetLfaturado(c.LFATURADO == "T");
    pedido.FieldByName("limpresso").SetAsString(c.LIMPRESSO.empty() ? "F" : c.LIMPRESSO);
    pedido.FieldByName("cod_tabela_preco").SetAsString(c.COD_TABELA_PRECO);
    pedido.FieldByName("tipo_entrega").SetAsString(c.TIPO_ENTREGA);
    // Columns the business object has no accessor for, set before the write
    // so the row's digest is computed over them too.
    auto texto = [&](const char* campo, const std::string& v) {
        pedido.FieldByName(campo).SetValue(v.empty() ? rtl::Variant::Null() : rtl::Variant(v));
    };
    pedido.FieldByName("modify").SetValue(static_cast<std::int32_t>(c.MODIFY));
    pedido.FieldByName("end_entrega_id").SetValue(Opcional(c.END_ENTREGA_ID));
    texto("tipo_venda", c.TIPO_VENDA);
    pedido.FieldByName("percentualacrescimo").SetValue(c.PERCENTUALACRESCIMO);
    pedido.FieldByName("corretor_id").SetValue(Opcional(c.CORRETOR_ID));
    pedido.FieldByName("transp_id").SetValue(Opcional(c.TRANSP_ID));
    texto("tipo_frete", c.TIPO_FRETE);
    texto("tiponota", c.TIPONOTA);
    texto("observacao", c.OBSERVACAO);
    // The quote's own columns: validity, commercial conditions and print variant.
    pedido.FieldByName("validade").SetValue(static_cast<std::int32_t>(c.VALIDADE));
    texto("condicoes_comercializacao", c.CONDICOES_COMERCIALIZACAO);
    texto("flag_impressao", c.FLAG_IMPRESSAO);
    pedido.FieldByName("domicilio").SetAsString(c.DOMICILIO == "T" ? "T" : "F");
    pedido.FieldByName("nvalorcredito").SetValue(c.NVALORCREDITO);
    pedido.FieldByName("vr_troco_para").SetValue(c.VR_TROCO_PARA);
    texto("ind_pres", c.IND_PRES);
    texto("ind_intermed", c.IND_INTERMED);
    pedido.FieldByName("acodintermed").SetValue(Opcional(c.ACODINTERMED));
    // The new order's defaults and the fiscal data of the header.
    texto("acodnatope", c.ACODNATOPE);
    texto("acodbanco", c.ACODBANCO);
    texto("status_atend", c.STATUS_ATEND);
    texto("especie_nota", c.ESPECIE_NOTA);
    texto("acondicao_pgto", c.ACONDICAO_PGTO);
    pedido.FieldByName("faturado").SetAsString(c.FATURADO.empty() ? "F" : c.FATURADO);
    pedido.FieldByName("domicilio").SetAsString(c.DOMICILIO.empty() ? "F" : c.DOMICILIO);
    pedido.FieldByName("volume").SetValue(static_cast<std::int32_t>(c.VOLUME));
    pedido.FieldByName("acodfornecedor").SetValue(Opcional(c.ACODFORNECEDOR));
    if (c.DATACONCLUSAO) pedido.FieldByName("dataconclusao").SetAsDateTime(*c.DATACONCLUSAO);
}

void EscreverItem(brevanto::TRoderad_Items& itens, const TItemPedidoLinha& i, std::int32_t pedidoId) {
    itens.SetPedido_ID(pedidoId);
    itens.SetItem_ID(i.ITEM_ID);
    itens.SetAcodempresa(i.ACODEMPRESA);
    itens.SetProduto_ID(i.PRODUTO_ID);
    itens.SetDescr_Servico(i.DESCR_SERVICO);
    itens.SetQtde(i.QTDE);
    itens.SetValorUnit(i.VALORUNIT);
    itens.SetDesconto(i.DESCONTO);
    itens.SetVr_desconto(i.VR_DESCONTO);
    itens.SetAcrescimo_desconto(i.ACRESCIMO_DESCONTO);
    itens.SetQuant_atend(i.QUANT_ATEND);
    itens.SetNpercipi(i.NPERCIPI);
    itens.SetDatainclusao(i.DATAINCLUSAO);
    itens.SetStatus(i.STATUS);
    itens.SetAunidade(i.AUNIDADE);
    itens.SetAposicaoaliquota(i.APOSICAOALIQUOTA);
    itens.SetAlegendaaliquota(i.ALEGENDAALIQUOTA);
    itens.SetQtde_decimais_qtde(i.QTDE_DECIMAIS_QTDE);
    itens.SetQtde_decimais_valorunit(i.QTDE_DECIMAIS_VALORUNIT);
    itens.SetPrazo_entrega(i.PRAZO_ENTREGA);
    itens.FieldByName("cod_substituido")
        .SetValue(i.COD_SUBSTITUIDO.empty() ? rtl::Variant::Null() : rtl::Variant(i.COD_SUBSTITUIDO));
    itens.FieldByName("motivo_cancelamento").SetAsString(i.MOTIVO_CANCELAMENTO);
    // The customer's purchase order of the row, and the order a merged row came from.
    itens.FieldByName("num_ped_cpr")
        .SetValue(i.NUM_PED_CPR.empty() ? rtl::Variant::Null() : rtl::Variant(i.NUM_PED_CPR));
    itens.FieldByName("num_it_ped_cpr").SetValue(Opcional(i.NUM_IT_PED_CPR));
    itens.FieldByName("id_pedido_orig").SetValue(Opcional(i.ID_PEDIDO_ORIG));
}

bool Servico(const TItemPedidoLinha& i) { return i.TIPOPRODUTO == "2" || i.TIPOPRODUTO == "3"; }

using rtl::Trim;

std::string Juntar(const std::vector<std::string>& linhas) {
    std::string r;
    for (const auto& l : linhas) r += l + "\r\n";
    return r;
}

// The stored order's status and invoiced flag, read once per save and shared
// by Validar and the stored-order checks.
struct TPedidoArmazenado {
    bool lido = false;
    bool existe = false;
    std::string status, lfaturado;
    std::int32_t modify = 0;
};

TPedidoArmazenado LerPedidoArmazenado(db::Database& database, db::Transaction& tx, std::int32_t id,
                                      bool travar = false) {
    TPedidoArmazenado r;
    r.lido = true;
    db::Statement& st =
        db::Open(database, tx,
                 travar ? "select status, lfaturado, coalesce(modify, 0) from roderad where id = :id with lock"
                        : "select status, lfaturado, coalesce(modify, 0) from pedidos where id = :id",
                 {{"id", id}});
    if (st.Fetch()) {
        r.existe = true;
        const rtl::Variant status = st.Value(0);
        const rtl::Variant lfaturado = st.Value(1);
        r.status = status.IsNull() ? std::string() : status.AsString();
        r.lfaturado = lfaturado.IsNull() ? std::string() : lfaturado.AsString();
        r.modify = st.Value(2).AsInteger();
    }
    st.Close();
    return r;
}

// ---- the stored order against the window's copy ------------------------------------------------

constexpr const char* kCanceladoForaDaJanela =
    "Este pedido foi cancelado fora desta janela. As alterações não salvas serão descartadas.";
constexpr const char* kAlteradoForaDaJanela =
    "Este pedido foi alterado em outra estação depois que esta janela o abriu. Nada desta janela foi gravado: as "
    "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele está "
    "gravado.";
constexpr const char* kAprovadoForaDaJanela =
    "Este orçamento foi aprovado fora desta janela e não pode mais ser alterado. Nada desta janela foi gravado: as "
    "alterações não salvas serão descartadas e a janela será fechada.";
constexpr const char* kSendoAlteradoForaDaJanela =
    "Este pedido está sendo alterado em outra estação neste momento. Nada desta janela foi gravado: as alterações não "
    "salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele ficou gravado.";

// The change counter the document read or wrote last (none: a new order).
std::optional<std::int32_t> ModifyLido(TEditorPedido& editor) {
    TDocumentoPedido& documento = editor.Documento();
    const auto& original = documento.LinhaCabecalho().original;
    if (!documento.Cabecalho().ID || !original) return std::nullopt;
    return static_cast<std::int32_t>(original->MODIFY);
}

// What another station did to the stored row since the document read it.
std::string AlteracaoArmazenada(TEditorPedido& editor, const TPedidoArmazenado& armazenado) {
    const std::optional<std::int32_t> lido = ModifyLido(editor);
    if (!lido || !armazenado.existe) return {};
    const std::string statusLido = editor.Documento().LinhaCabecalho().original->STATUS;
    if (Trim(armazenado.status) == "C" && Trim(statusLido) != "C") return kCanceladoForaDaJanela;
    // The approval writes the quote's status alone, not its change counter.
    if (Trim(armazenado.status) == "D" && Trim(statusLido) != "D") return kAprovadoForaDaJanela;
    if (armazenado.modify != *lido) return kAlteradoForaDaJanela;
    return {};
}

// Another transaction holds the stored row at this moment: another
// station's save of the order, or the reservation repair rebuilding its
// reservations. The save is tried again whole after a short wait
// (TSalvamentoPedido::AplicarComRetentativas): the repair is over by then,
// and another station's save has changed the change counter; a row still
// held at the last try is EPedidoAlteradoForaDaJanela.
class EPedidoOcupado : public std::runtime_error {
public:
    explicit EPedidoOcupado(bool esgotou)
        : std::runtime_error("pedido ocupado por outra transação"), esgotou_(esgotou) {}
    // The statement waited the lock timeout out (EsperouOLimite).
    bool Esgotou() const { return esgotou_; }

private:
    bool esgotou_;
};

// Whether a statement or a step of the save that began at `inicio` and
// ended in a conflict waited out the lock timeout of its transaction
// ("lock_timeout=N" among the parameters, as in the station's default): it
// took N seconds less one (the server may end the wait up to a second early),
// and at least half of N, far longer than a statement takes without waiting.
// The row is then held by a transaction that stays open, and another try
// would wait as long again: the save refuses at once. A transaction that
// waits without a limit, or does not wait, has no such conflict.
bool EsperouOLimite(const db::Transaction& tx, std::chrono::steady_clock::time_point inicio) {
    for (const std::string& linha : tx.Params()) {
        const std::size_t igual = linha.find('=');
        std::string nome = rtl::LowerCase(Trim(linha.substr(0, igual)));
        if (nome.rfind("isc_tpb_", 0) == 0) nome.erase(0, 8);
        if (nome != "lock_timeout" || igual == std::string::npos) continue;
        int segundos = 0;
        if (!rtl::TryStrToInt(Trim(linha.substr(igual + 1)), segundos) || segundos <= 0) return false;
        const std::chrono::milliseconds limite(std::max(segundos * 1000 - 1000, segundos * 500));
        return std::chrono::steady_clock::now() - inicio >= limite;
    }
    return false;
}

// The stored row read at the start of a save (LerPedidoArmazenado), locked
// in tx until the commit when `travar`. Under no_rec_version even the plain
// read waits for a row another transaction changed and has not committed;
// the server's conflict that ends either wait is the order held by another
// transaction (EPedidoOcupado), as for the lock below.
TPedidoArmazenado LerPedidoParaSalvar(db::Database& database, db::Transaction& tx, std::int32_t id, bool travar) {
    const auto inicio = std::chrono::steady_clock::now();
    try {
        return LerPedidoArmazenado(database, tx, id, travar);
    } catch (const db::EDatabaseError& e) {
        if (e.IsUpdateConflict()) throw EPedidoOcupado(EsperouOLimite(tx, inicio));
        throw;
    }
}

// The stored row locked in tx until the commit, and still the one the
// document read: otherwise nothing is written. The locked row's status (none
// when the document read no stored row, and nothing was locked).
std::optional<std::string> TravarPedidoDaJanela(TEditorPedido& editor, db::Database& database, db::Transaction& tx) {
    const std::optional<std::int32_t> lido = ModifyLido(editor);
    if (!lido) return std::nullopt;
    TPedidoArmazenado travado;
    const auto inicio = std::chrono::steady_clock::now();
    try {
        db::Statement& st =
            db::Open(database, tx, "select status, coalesce(modify, 0) from roderad where id = :id with lock",
                     {{"id", *editor.Documento().Cabecalho().ID}});
        if (st.Fetch()) {
            travado.existe = true;
            const rtl::Variant status = st.Value(0);
            travado.status = status.IsNull() ? std::string() : status.AsString();
            travado.modify = st.Value(1).AsInteger();
        }
        st.Close();
    } catch (const db::EDatabaseError& e) {
        if (e.IsUpdateConflict()) throw EPedidoOcupado(EsperouOLimite(tx, inicio));
        throw;
    }
    const std::string alteracao = AlteracaoArmazenada(editor, travado);
    if (!alteracao.empty()) throw EPedidoAlteradoForaDaJanela(alteracao);
    return travado.status;
}

// The stored order as the till may have left it: invoiced or being settled.
void VerificarPedidoNoBanco(const TPedidoArmazenado& armazenado, bool fechando) {
    if (!armazenado.existe) throw EPedidoNaoAlteravel("Pedido não encontrado.");
    if (fechando) return;
    if (armazenado.lfaturado == "T") throw EPedidoNaoAlteravel("Não é possivel alterar um pedido faturado.");
    if (armazenado.status == "X")
        throw EPedidoNaoAlteravel("Não é possível alterar o pedido! Este Pedido está sendo faturado no caixa.");
}

bool Vazio(const std::string& v) { return v.empty(); }

// Whether the instalment went to the receivables ("F" when not said).
std::string Gerado(const TParcelaPedido& p) { return p.GERADO_CONTASRECEB.empty() ? "F" : p.GERADO_CONTASRECEB; }

// Whether the save writes any row of the order: its header (a change, the
// finalisation) or an item, an instalment or a merged order.
bool EscreveAlgo(TDocumentoPedido& documento, bool cabecalho) {
    auto alterada = [](const auto& linhas) {
        return std::any_of(linhas.begin(), linhas.end(),
                           [](const auto& l) { return l.estado != TEstadoLinha::Inalterada; });
    };
    return cabecalho || alterada(documento.LinhasItens()) || alterada(documento.LinhasParcelas()) ||
           alterada(documento.LinhasUnificados());
}

// An approved quote (stored "D": its order was made from it) is never
// written again, so it and its order keep agreeing on everything the approval
// copied: any save that would write a row of it (a header column, an item, an
// instalment, its finalisation), whatever path it comes by and while its
// window closes too, is refused in words and nothing is written. The stored
// status is read with the row locked, so an approval another station commits
// meanwhile is seen, or conflicts, instead of being written over (a window
// that read the quote before its approval is told so by AlteracaoArmazenada).
// `travado`: the status TravarPedidoDaJanela already read with the row
// locked; without it the status is read here, locking the row.
void RecusarOrcamentoAprovado(TEditorPedido& editor, db::Database& database, db::Transaction& tx,
                              const std::optional<std::string>& travado, bool cabecalho) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    if (!c.ID || !editor.Formulario().Orcamento() || !EscreveAlgo(editor.Documento(), cabecalho)) return;
    std::string status;
    if (travado) {
        status = *travado;
    } else {
        const rtl::Variant lido =
            db::ReadValue(database, tx, "select status from roderad where id = :id with lock", {{"id", *c.ID}});
        if (lido.IsNull()) return;
        status = lido.AsString();
    }
    if (Trim(status) == "D") throw EPedidoNaoAlteravel("Não é permitido alterar um orçamento aprovado.");
}

// The checks of the header row before it is written.
void AntesGravarCabecalho(TEditorPedido& editor, const TPedidoArmazenado& armazenado) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    if (editor.Documento().SomenteLeitura())
        throw core::EValidationError("Não é possível alterar um pedido somente leitura");
    if (c.STATUS == "C") throw core::EValidationError("Não é possível alterar um pedido já cancelado");
    if (c.STATUS == "B") throw core::EValidationError("Não é possível alterar um pedido que não esteja em aberto");
    if (c.STATUS == "X") throw core::EValidationError("O pedido está sendo baixado no caixa neste momento");
    if (c.ID) VerificarPedidoNoBanco(armazenado, editor.Estado().FFechando);
    // The value columns refuse a negative value, naming it.
    const std::pair<const char*, double> valores[] = {
        {"o total do pedido", c.VALORPEDIDO},     {"o frete", c.VR_FRETE},        {"o valor bruto", c.NVALORBRUTO},
        {"o desconto no subtotal", c.NVALORDESC}, {"o acréscimo", c.NVALORACRES}, {"o crédito", c.NVALORCREDITO}};
    for (const auto& [nome, v] : valores)
        if (v < 0) throw core::EValidationError(rtl::Format("Valor inválido para %s: %.2n", nome, v));
}

// A cent either way: what the rounding of the totals leaves.
constexpr double kTolTotal = 0.0101;

// What the stored header says of its items holds: the items' gross value and
// their discounts are the sums over its live items (status "E"), and the total
// is the live items' net value (their surcharges and IPI included) less the
// subtotal discount plus the surcharge and the freight. Computed over the
// document's rows as this save writes them, on every path that writes the
// header; refused in words otherwise, and nothing is written.
void VerificarTotal(TEditorPedido& editor) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const TSomasItens s = SomarItens(editor.Regras(), editor.Documento());
    if (std::fabs(c.NVALORBRUTO - s.valorBruto) > kTolTotal || std::fabs(c.NVALORDESCIT - s.descontoItens) > kTolTotal)
        throw core::EValidationError(rtl::Format(
            "O valor bruto (%.2n) e o desconto dos itens (%.2n) do pedido não conferem com os seus itens, que somam "
            "%.2n de valor bruto e %.2n de desconto. Nada foi gravado.",
            c.NVALORBRUTO, c.NVALORDESCIT, s.valorBruto, s.descontoItens));
    const long double itens = static_cast<long double>(s.valorBruto) - s.descontoItens + s.acrescimoItens + s.valorIPI;
    const long double esperado = itens - c.NVALORDESC + c.NVALORACRES + c.VR_FRETE;
    if (std::fabs(static_cast<long double>(c.VALORPEDIDO) - esperado) > kTolTotal)
        throw core::EValidationError(rtl::Format(
            "O total do pedido (%.2n) não confere com os seus itens (%.2n), menos o desconto (%.2n), mais o acréscimo "
            "(%.2n) e o frete (%.2n): o total seria %.2n. Nada foi gravado.",
            c.VALORPEDIDO, static_cast<double>(itens), c.NVALORDESC, c.NVALORACRES, c.VR_FRETE,
            static_cast<double>(esperado)));
}

// Every live item and the order keep the bounds of uValoresPedido (a
// quantity, a unit price, an item's and the order's value), whatever path
// wrote them: refused in words, nothing written.
void VerificarLimites(TEditorPedido& editor) {
    const auto limite = LimiteDocumento(editor.Regras(), editor.Documento());
    if (!limite) return;
    if (limite->doItem)
        throw core::EValidationError(rtl::Format("Item %.4d: %s Nada foi gravado.", limite->itemId, limite->mensagem));
    throw core::EValidationError(limite->mensagem + " Nada foi gravado.");
}

// A quote's validity is whole days a due date can carry and its box shows.
void VerificarValidade(const TPedidoCabecalho& c) {
    if (c.VALIDADE < 0 || c.VALIDADE > kValidadeMaxima)
        throw core::EValidationError(
            rtl::Format("A validade de %d dias não é aceita: informe em \"Dias Valid.\" de 0 a %d dias.", c.VALIDADE,
                        kValidadeMaxima));
}

// The delivery checks of the header row (own delivery and payment "82", a
// complete address for own delivery and carriers).
void VerificarEntrega(TEditorPedido& editor) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const TParametrosPedido& p = editor.Parametros();
    if (c.TIPO_ENTREGA == "E")
        VerificarTrocoEntrega(c, editor.PagamentoAVista(), editor.FormaPgtoAFaturar(), p.codCliente,
                              [&editor](const std::string& onde) {
                                  editor.Foco() = onde == "troco" ? TCampoPedido::TrocoPara : TCampoPedido::FormaPgto;
                              });
    else if (c.FORMAPGTO == "82")
        throw core::EValidationError("A forma de pagamento selecionada só é permitida para entrega própria");
    if (c.TIPO_ENTREGA == "E" || c.TIPO_ENTREGA == "T") {
        const bool parcial = !p.infEndEntgCupom && c.TIPONOTA != "N" && c.TIPO_ENTREGA == "E";
        bool falta = Vazio(c.AENDERECO) || c.NNUMERO == 0;
        if (!parcial) falta = falta || Vazio(c.ABAIRRO) || Vazio(c.AUF) || Vazio(c.ACIDADE) || Vazio(c.COD_MUNICIPIO);
        if (falta) {
            editor.Foco() = TCampoPedido::EnderecoEntrega;
            throw core::EValidationError("Informe todos os campos obrigatórios do endereço");
        }
    }
}

// An own delivery of a finished order needs its address row.
void VerificarEnderecoEntrega(TEditorPedido& editor) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    if (c.TIPO_ENTREGA == "E" && c.STATUS == "P" && !c.END_ENTREGA_ID) {
        editor.Foco() = TCampoPedido::EnderecoEntrega;
        throw core::EValidationError("Informe um endereço de entrega válido e tente novamente");
    }
}

// A step of the save that reads and writes stock rows. A stock row held by
// another station's transaction (the server's update conflict or deadlock)
// is a normal event with many stations: it ends this try of the save as
// brevanto::EConflitoEstoque, which the save tries again whole after a short
// wait (TSalvamentoPedido::AplicarComRetentativas), unless the step waited
// the lock timeout out (EConflitoEstoqueEsgotado). A reservation its
// statement's guard refused is the stock message.
class EConflitoEstoqueEsgotado : public brevanto::EConflitoEstoque {
public:
    using brevanto::EConflitoEstoque::EConflitoEstoque;
};

void PassoDeEstoque(const db::Transaction& tx, const std::function<void()>& passo) {
    const auto inicio = std::chrono::steady_clock::now();
    try {
        passo();
    } catch (const EConflitoEstoqueEsgotado&) {
        throw;
    } catch (const brevanto::EConflitoEstoque& e) {
        if (EsperouOLimite(tx, inicio)) throw EConflitoEstoqueEsgotado(e.what(), e.Produto());
        throw;
    } catch (const brevanto::EEstoqueInsuficiente& e) {
        throw EReservaRecusada("Não há estoque disponível no setor p/ vendas.\r\nProduto: " + e.Produto());
    } catch (const db::EDatabaseError& e) {
        if (!e.IsUpdateConflict()) throw;
        if (EsperouOLimite(tx, inicio)) throw EConflitoEstoqueEsgotado(e.what(), std::string());
        throw brevanto::EConflitoEstoque(e.what(), std::string());
    }
}

constexpr double kTolReserva = 0.0001;

// The items this save posts or changes are stored only with their whole
// reservation: a goods item whose stock is checked and that the sector could
// not cover refuses the save with the stock message. When the save leaves the
// order in a status that holds stock (`inteiro`: a finalisation, a finalised
// order saved again, every save where the company reserves on saving) that
// holds of every live goods item, whenever it was posted: a finalisation never
// stores goods it could not reserve. Otherwise (an open order where the
// company reserves at the finalisation) an item stored earlier and short of
// its reservation does not stop other changes of the order. Checked where the
// item's stock was checked when it was posted: where the surroundings look
// the products up (the program's windows), not where the company sells
// without stock, nor under personalizations 4 and 10. Only the order's own
// rows are read, so no other station's work is waited for here. The first
// product short, in the order of the items, is named.
void VerificarReservasCompletas(TEditorPedido& editor, db::Database& database, db::Transaction& tx, std::int32_t id,
                                bool inteiro) {
    const TParametrosPedido& p = editor.Parametros();
    if (!editor.Ambiente().produtos || p.venderSemEstoque ||
        brevanto::personalizacao::ReservaSemValidarEstoque(p.codCliente))
        return;
    std::map<std::string, double> doPedido;  // the regular quantity of each product of goods
    std::vector<std::string> verificar;      // the products to check, in the order of the items
    for (const auto& l : editor.Documento().LinhasItens()) {
        const TItemPedidoLinha& i = l.atual;
        if (l.Excluida() || i.STATUS != "E" || Servico(i)) continue;
        doPedido[i.PRODUTO_ID] += i.QTDE;
        const TItemPedidoLinha* o = l.original ? &*l.original : nullptr;
        const bool mudou =
            l.estado == TEstadoLinha::Inserida ||
            (l.estado == TEstadoLinha::Modificada &&
             (!o || o->PRODUTO_ID != i.PRODUTO_ID || o->STATUS != "E" || o->QTDE < i.QTDE - kTolReserva));
        if ((inteiro || mudou) && std::find(verificar.begin(), verificar.end(), i.PRODUTO_ID) == verificar.end())
            verificar.push_back(i.PRODUTO_ID);
    }
    for (const std::string& codigo : verificar) {
        const rtl::Variant reservado = db::ReadValue(
            database, tx, "select sum(quant) from estoq_reserv where pedido_id = :id and acodproduto = :p",
            {{"id", id}, {"p", codigo}});
        if ((reservado.IsNull() ? 0.0 : reservado.AsDouble()) < doPedido[codigo] - kTolReserva)
            throw EReservaRecusada("Não há estoque disponível no setor p/ vendas.\r\nProduto: " + codigo);
    }
}

// The order's reservations redone in tx by the surroundings (all cancelled,
// then the whole order reserved again, limited to what the sector holds unless
// personalizations 4 and 10, which reserve without the check), every write
// guarded in its statement; then the items' whole reservations checked (every
// live goods item when `inteiro`, else the posted ones).
void RefazerReservas(TEditorPedido& editor, db::Database& database, db::Transaction& tx, std::int32_t id,
                     bool inteiro) {
    const TParametrosPedido& p = editor.Parametros();
    const bool semVerificar = brevanto::personalizacao::ReservaSemValidarEstoque(p.codCliente);
    PassoDeEstoque(tx, [&] {
        editor.Ambiente().refazerReservas(id, !semVerificar);
        VerificarReservasCompletas(editor, database, tx, id, inteiro);
    });
}

// The save's commit. Once the server committed, the save has happened: a
// failure to start the next transaction is logged and left to the next
// statement, which starts it again.
void Confirmar(db::Transaction& tx) {
    try {
        tx.CommitRetaining();
    } catch (const db::ECommittedRestartError& e) {
        if (const auto logger = core::GetLogger())
            logger->Error(std::string("O pedido foi gravado, mas a transação seguinte não pôde ser iniciada: ") +
                          e.what());
    }
}

// The automatic cancellation of an order merged into this one, in tx: one
// guarded statement changes it only while it still waits to be merged, so it
// is cancelled once, and an order settled meanwhile is left alone. Then its
// receivables and reservations go and the system log says why.
void CancelarPedidoUnificado(TEditorPedido& editor, db::Database& database, db::Transaction& tx, std::int32_t origem) {
    // The gate, on the order read again under its lock: one it does not let
    // be merged is left alone; one another station holds now stops the save.
    try {
        brevanto::ExigirEtapa(brevanto::TEtapaPedido::Mesclar, origem, database, tx);
    } catch (const brevanto::EPedidoEmUsoNaPorta&) {
        throw;
    } catch (const core::EValidationError&) {
        return;
    }
    if (db::Run(database, tx, "update pedidos set status = 'C' where id = :id and status = 'U'", {{"id", origem}}) == 0)
        return;
    brevanto::TContasReceber::ExcluirTitulosDoPedido(origem, database, tx);
    if (editor.Ambiente().cancelarReservas) PassoDeEstoque(tx, [&] { editor.Ambiente().cancelarReservas(origem); });
    const rtl::Variant numero =
        db::ReadValue(database, tx, "select numero from pedidos where id = :id", {{"id", origem}});
    RegistrarHistoricoPedidoMesclado(database, tx, origem, editor.Documento().Cabecalho().TIPO,
                                     editor.Documento().Cabecalho().NUMERO, editor.Ambiente().usuarioCodigo);
    brevanto::GravarLogSistemaNaTransacao(
        rtl::Format("Pedido Nº %.10d Cancelado automaticamente pelo pedido unificado Nº %.6d ",
                    numero.IsNull() ? 0 : numero.AsInteger(), editor.Documento().Cabecalho().NUMERO),
        6, tx);
}

// The link of an order merged into this one, in tx. Each merged order has one
// merging order (its link is unique): another station that merged it first is
// named to the clerk, and nothing of this save stays.
void InserirUnificado(db::Database& database, db::Transaction& tx, std::int32_t id, std::int32_t pedidoId,
                      std::int32_t origem) {
    auto recusar = [&] {
        db::Statement& st = db::Open(database, tx,
                                     "select r.numero, r.tipo from roderad_unificados u join roderad r on r.id = "
                                     "u.pedido_id where u.pedido_id_orig = :origem and u.pedido_id <> :pedido_id",
                                     {{"origem", origem}, {"pedido_id", pedidoId}});
        std::optional<std::string> novo;
        if (st.Fetch()) {
            const rtl::Variant tipo = st.Value(1);
            novo = rtl::Format("%s Nº %.6d",
                               brevanto::TBaseRoderad::SiglaDoTipo(tipo.IsNull() ? std::string() : tipo.AsString()),
                               st.Value(0).IsNull() ? 0 : st.Value(0).AsInteger());
        }
        st.Close();
        if (novo)
            throw EPedidosJaMesclados(rtl::Format(
                "Estes pedidos já foram mesclados em outra estação, no pedido %s. Nada desta mesclagem foi gravado.",
                *novo));
    };
    recusar();
    try {
        db::Run(database, tx,
                "insert into roderad_unificados (id, pedido_id, pedido_id_orig) values (:id, :pedido_id, "
                ":pedido_id_orig)",
                {{"id", id}, {"pedido_id", pedidoId}, {"pedido_id_orig", origem}});
    } catch (const db::EDatabaseError& e) {
        if (!e.IsUniqueViolation() && !e.IsUpdateConflict()) throw;
        recusar();
        throw EPedidosJaMesclados(
            "Estes pedidos estão sendo mesclados em outra estação neste momento. Nada desta mesclagem foi gravado.");
    }
}

std::string LinhaFormaPgto(TEditorPedido& editor, const char* formato) {
    const auto& f = editor.FormaPgto();
    return rtl::Format(formato, f ? f->codigo : std::string(), f ? f->descricao : std::string());
}

std::string NomeVendedor(TEditorPedido& editor) {
    return editor.Ambiente().nomeVendedor ? editor.Ambiente().nomeVendedor() : std::string();
}

// The questions of a save, asked before it locks or writes anything, so no
// box waits on the clerk while the save's transaction holds a row: a stored
// order whose payment method this save changes (`cabecalho`: the save writes
// its header) asks the credit-limit question, and the supervisor's password
// when the limit is passed, over its total rounded to whole reais. A No ends
// through the silent abort and nothing is written.
void PerguntarAntesDeGravar(TEditorPedido& editor, bool cabecalho) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const auto& anterior = editor.Documento().LinhaCabecalho().original;
    if (!cabecalho || !c.ID || !anterior || anterior->FORMAPGTO == c.FORMAPGTO) return;
    if (editor.Ambiente().verificarLimiteCredito)
        editor.Ambiente().verificarLimiteCredito(static_cast<double>(std::llround(c.VALORPEDIDO)));
}

// Whether a check of the save may ask the clerk before the writes: Validar's
// instalment check (`validar`; not while an item is posted, the window closes
// or items are loaded) or the credit-limit question of a changed payment
// method (not on a try again). Read before PrepararCabecalho, so the method is
// the one it will set.
bool PodePerguntar(TEditorPedido& editor, bool validar, bool repeticao) {
    const TEstadoPedido& e = editor.Estado();
    if (validar && editor.Parametros().codCliente != 7 && !e.FLancandoItem && !e.FFechando && !e.FCarregandoItens &&
        editor.FormaPgto())
        return true;
    const auto& anterior = editor.Documento().LinhaCabecalho().original;
    const std::string forma =
        editor.FormaPgto() ? editor.Pedido().GetCodigoFormaPgto() : editor.Documento().Cabecalho().FORMAPGTO;
    return !repeticao && anterior && anterior->FORMAPGTO != forma;
}

// History lines of the header row, and for a new order its lock (a DAT takes
// none) and its announcement in the picking queue.
void HistoricoCabecalho(TEditorPedido& editor, db::Database& database, db::Transaction& tx, bool novo) {
    TDocumentoPedido& documento = editor.Documento();
    const TPedidoCabecalho& c = documento.Cabecalho();
    const std::int32_t usuario = editor.Ambiente().usuarioCodigo;
    std::vector<std::string> linhas;
    if (novo) {
        linhas.push_back("LANÇAMENTO DE PEDIDO INICIADO");
        linhas.push_back(LinhaFormaPgto(editor, "FORMA DE PGTO: %s-%s"));
        linhas.push_back(rtl::Format("VENDEDOR: %.3d-%s", c.VENDEDOR_ID.value_or(0),
                                     c.VENDEDOR_ID ? NomeVendedor(editor) : std::string()));
        if (c.CORRETOR_ID) linhas.push_back(rtl::Format("CORRETOR: %.3d-%s", *c.CORRETOR_ID, c.NOME_CORRETOR));
        brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, *c.ID, Juntar(linhas), c.STATUS, usuario, database,
                                                   tx);
        if (editor.Formulario().BloqueiaAoGravar())
            db::Run(database, tx,
                    "update pedidos set bloqueado = 'T', bloqueio_conexao = current_connection where id = :id",
                    {{"id", *c.ID}});
        if (!editor.Formulario().Orcamento())
            db::Run(database, tx,
                    "insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, tipo, op_type, "
                    "processado, status) values (:pedido_id, null, null, 0, 'S', 'N', 'F', 'E')",
                    {{"pedido_id", *c.ID}});
        return;
    }
    const auto& anterior = documento.LinhaCabecalho().original;
    if (editor.Estado().FFinalizado)
        linhas.push_back(editor.Formulario().NomeDocumento() + (c.STATUS == "P" ? " FINALIZADO" : " ALTERADO"));
    if (anterior) {
        // The credit-limit question of a changed method was asked before the writes (PerguntarAntesDeGravar).
        if (anterior->FORMAPGTO != c.FORMAPGTO)
            linhas.push_back(LinhaFormaPgto(editor, "FORMA DE PGTO ALTERADA: %s-%s"));
        if (anterior->VENDEDOR_ID != c.VENDEDOR_ID)
            linhas.push_back(rtl::Format("VENDEDOR ALTERADO: %.3d-%s", c.VENDEDOR_ID.value_or(0),
                                         c.VENDEDOR_ID ? NomeVendedor(editor) : std::string()));
        if (anterior->CORRETOR_ID != c.CORRETOR_ID)
            linhas.push_back(rtl::Format("CORRETOR ALTERADO: %.3d-%s", c.CORRETOR_ID.value_or(0),
                                         c.CORRETOR_ID ? c.NOME_CORRETOR : std::string()));
        if (anterior->CLIENTE_ID != c.CLIENTE_ID && anterior->CLIENTE_ID)
            linhas.push_back(rtl::Format("CLIENTE ALTERADO: %.5d-%s", *anterior->CLIENTE_ID, anterior->NOMECLIENTE));
    }
    if (!linhas.empty())
        brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, *c.ID, Juntar(linhas), c.STATUS, usuario, database,
                                                   tx);
}

void Fila(db::Database& database, db::Transaction& tx, std::int32_t pedido, std::int32_t item,
          const std::string& produto, double qtde, const char* tipo, const char* op, const std::string& status) {
    db::Statement& st = database.CachedStatement(
        tx,
        "insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, tipo, op_type, processado, "
        "status) values (:pedido_id, :item_id, :acodproduto, :qtde, :tipo, :op_type, 'F', :status)");
    // Nothing reads the row count: the plain insert, one round trip.
    st.SetCountRows(false);
    st.SetParam("pedido_id", pedido);
    st.SetParam("item_id", item);
    st.SetParam("acodproduto", produto);
    st.SetParam("qtde", qtde);
    st.SetParam("tipo", std::string(tipo));
    st.SetParam("op_type", std::string(op));
    st.SetParam("status", status);
    st.Execute();
}

// History and picking-queue rows of an item row, after it was written.
void HistoricoItem(TEditorPedido& editor, db::Database& database, db::Transaction& tx,
                   const TDocumentoPedido::TLinhaItem& linha, std::int32_t pedidoId) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const std::int32_t usuario = editor.Ambiente().usuarioCodigo;
    const TItemPedidoLinha& i = linha.atual;
    const bool orcamento = editor.Formulario().Orcamento();
    const bool fila = !Servico(i) && !orcamento;
    auto historico = [&](const std::string& texto) {
        brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, pedidoId, texto, c.STATUS, usuario, database, tx);
    };
    switch (linha.estado) {
        case TEstadoLinha::Inalterada:
            break;
        case TEstadoLinha::Inserida:
            historico(rtl::Format("INCL. ITEM %.3d: %s %s %s x %.2n %s %.2n = %.2n", i.ITEM_ID, i.PRODUTO_ID,
                                  rtl::FloatToStr(i.QTDE), i.AUNIDADE, i.VALORUNIT,
                                  std::string(i.ACRESCIMO_DESCONTO == "D" ? "-" : "+"), i.VR_DESCONTO,
                                  editor.Pedido().GetValorLiquidoItem(i)));
            if (fila && i.STATUS == "E")
                Fila(database, tx, pedidoId, i.ITEM_ID, i.PRODUTO_ID, i.QTDE, "S", "I", i.STATUS);
            break;
        case TEstadoLinha::Modificada: {
            const TItemPedidoLinha& o = linha.original ? *linha.original : i;
            // Another product in the row: the warehouse drops the old one and
            // picks the new one, with the queue rows of a row removed (the
            // stored values) and of a row posted (the new ones, a regular row).
            const bool outroProduto = o.PRODUTO_ID != i.PRODUTO_ID;
            if (outroProduto) {
                historico(rtl::Format("ALTERAÇÃO DO ITEM %.3d: PRODUTO ALTERADO DE %s PARA %s", i.ITEM_ID, o.PRODUTO_ID,
                                      i.PRODUTO_ID));
                if (!orcamento && !Servico(o))
                    Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, o.QTDE, "E", "D", o.STATUS);
                if (fila && i.STATUS == "E")
                    Fila(database, tx, pedidoId, i.ITEM_ID, i.PRODUTO_ID, i.QTDE, "S", "I", i.STATUS);
            }
            if (fila && o.STATUS == "E" && i.STATUS == "F")
                Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, o.QTDE, "E", "U", i.STATUS);
            if (o.QTDE != i.QTDE) {
                historico(rtl::Format("ALTERAÇÃO DO ITEM %.3d: QTDE ALTERADA DE %s PARA %s", i.ITEM_ID,
                                      rtl::FloatToStr(o.QTDE), rtl::FloatToStr(i.QTDE)));
                // The new product's inclusion carries the new quantity already.
                if (fila && !outroProduto)
                    Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, i.QTDE, "E", "U", o.STATUS);
            }
            if (i.STATUS == "C" && o.STATUS != "C")
                historico(rtl::Format("CANCELAMENTO DO ITEM %.3d. Motivo: %s", i.ITEM_ID, i.MOTIVO_CANCELAMENTO));
            break;
        }
        case TEstadoLinha::Excluida: {
            const TItemPedidoLinha& o = linha.original ? *linha.original : i;
            historico(rtl::Format("EXCLUSÃO DO ITEM %.3d", o.ITEM_ID));
            if (fila) Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, o.QTDE, "E", "D", o.STATUS);
            break;
        }
    }
}

}  // namespace

namespace {

void ValidarCom(TEditorPedido& editor, const TPedidoArmazenado& armazenado, bool finalizando) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const std::string status = editor.Estado().FNovoDocumento || !c.ID ? std::string("A") : armazenado.status;
    if (status == "B" && !editor.Estado().FFechando) throw EPedidoNaoAlteravel("Este Pedido já foi faturado no caixa!");
    if (!finalizando && status == "C") throw EPedidoNaoAlteravel("Não é possível salvar um pedido cancelado!");
    // A blank name sends the clerk on to the payment list, as leaving the name box does.
    if (Trim(c.NOMECLIENTE).empty()) {
        editor.Foco() = TCampoPedido::FormaPgto;
        throw core::EValidationError("Nome de cliente inválido.");
    }
    // The salesperson (none for a DAT) and the broker are registered and active.
    if (editor.Ambiente().validarVendedorCorretor)
        editor.Ambiente().validarVendedorCorretor(c, editor.Formulario().ExigeVendedor());
    if (editor.Parametros().exigirCorretorPedido && editor.Ambiente().verificarCorretorInformado)
        editor.Ambiente().verificarCorretorInformado();
    if (!editor.Documento().TemItens()) throw core::EValidationError("Não é possível gravar um pedido sem itens.");
    // The instalments against the payment method; not while an item is being
    // posted, the window closes or items are being loaded.
    const TEstadoPedido& e = editor.Estado();
    if (editor.Parametros().codCliente != 7 && !e.FLancandoItem && !e.FFechando && !e.FCarregandoItens &&
        editor.FormaPgto()) {
        if (!VerificarParcelas(editor.Pedido().GetCodigoFormaPgto(), editor.PagamentoAVista(),
                               editor.Parcelas().ParcelasConferem(), editor.Totais().Painel().parcelado,
                               editor.Totais().Painel().valorLiquido, c.NVALOR_ENT,
                               editor.Parametros().permiteChequesZero)) {
            editor.Foco() = TCampoPedido::QtdeDiasCheque;
            rtl::Abort();
        }
    }
}

}  // namespace

namespace {

// Less than a cent: what the rounding of the instalments leaves.
constexpr double kTolPagamentos = 0.0099;

// Whether this save changes what the customer pays: the total, the down
// payment, the method or an instalment.
bool PagamentosAlterados(TDocumentoPedido& documento) {
    const TPedidoCabecalho& c = documento.Cabecalho();
    const auto& o = documento.LinhaCabecalho().original;
    if (!o || std::fabs(o->VALORPEDIDO - c.VALORPEDIDO) > 0.00005 ||
        std::fabs(o->NVALOR_ENT - c.NVALOR_ENT) > 0.00005 || o->FORMAPGTO != c.FORMAPGTO)
        return true;
    for (const auto& l : documento.LinhasParcelas())
        if (l.estado != TEstadoLinha::Inalterada) return true;
    return false;
}

// The rule of a finalised order's payments as the save keeps it: a
// finalisation that would break it is refused; a save whose changes break it
// stores the order open (a save that leaves the payments as stored leaves the
// status too). The history line of that reopening (empty: the status stays).
std::string ManterPagamentosFinalizados(TEditorPedido& editor, bool finalizando) {
    TPedidoCabecalho& c = editor.Documento().Cabecalho();
    if (!TSalvamentoPedido::StatusFinalizado(c.STATUS)) return {};
    if (!finalizando && !PagamentosAlterados(editor.Documento())) return {};
    const std::optional<std::string> divergencia = TSalvamentoPedido::DivergenciaPagamentos(editor, c.VALORPEDIDO);
    if (!divergencia) return {};
    if (finalizando) throw core::EValidationError(*divergencia + " Gere as parcelas novamente para finalizar.");
    c.STATUS = "A";
    return rtl::Format("%s REABERTO: ENTRADA (%.2n) MAIS PARCELAS (%.2n) DIFERENTE DO TOTAL (%.2n)",
                       editor.Formulario().NomeDocumento(), c.NVALOR_ENT, editor.Parcelas().TotalParcelas(),
                       c.VALORPEDIDO);
}

}  // namespace

bool TSalvamentoPedido::StatusFinalizado(const std::string& status) {
    const std::string s = Trim(status);
    return !s.empty() && s != "A" && s != "C" && s != "D" && s != "U";
}

std::optional<std::string> TSalvamentoPedido::DivergenciaPagamentos(TEditorPedido& editor, double total) {
    const std::optional<TFormaPgtoPedido>& forma = editor.FormaPgto();
    const TParametrosPedido& p = editor.Parametros();
    if (!forma || forma->aVista || forma->codigo == "00" || editor.FormaPgtoAFaturar() || p.codCliente == 1 ||
        p.codCliente == 7)
        return std::nullopt;
    const bool semParcelas = editor.Documento().QtdeParcelas() == 0;
    if (semParcelas &&
        (forma->codigo == "01" || forma->codigo == "08" || forma->codigo == "02" || p.permiteChequesZero))
        return std::nullopt;
    const double entrada = editor.Documento().Cabecalho().NVALOR_ENT;
    const double parcelas = editor.Parcelas().TotalParcelas();
    if (std::fabs(entrada + parcelas - total) <= kTolPagamentos) return std::nullopt;
    return rtl::Format("A entrada (%.2n) mais as parcelas (%.2n) não conferem com o total do pedido (%.2n).", entrada,
                       parcelas, total);
}

void TSalvamentoPedido::Validar(TEditorPedido& editor, db::Database& database, db::Transaction& tx, bool finalizando) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    TPedidoArmazenado armazenado;
    if (c.ID && !editor.Estado().FNovoDocumento) armazenado = LerPedidoArmazenado(database, tx, *c.ID);
    ValidarCom(editor, armazenado, finalizando);
}

bool TSalvamentoPedido::VerificarGarantia(TEditorPedido& editor, db::Database& database, db::Transaction& tx) {
    if (editor.Ambiente().verificarVendedorGarantia) return editor.Ambiente().verificarVendedorGarantia();
    if (!editor.Ambiente().autorizacoes) return true;
    return VerificarVendedorGarantia(database, tx, *editor.Ambiente().autorizacoes, editor.Estado().FGarantia,
                                     editor.Documento().Cabecalho().VENDEDOR_ID);
}

double TSalvamentoPedido::PercentualAcrescimo(double acrescimo, double valorBruto) {
    constexpr double kTol = 0.0001;
    if (std::fabs(valorBruto) <= kTol) return 0;
    const double r = acrescimo / valorBruto * 100;
    if (r <= kTol) return 0;
    return static_cast<double>(core::RoundHalfEven(3, static_cast<long double>(r)));
}

void TSalvamentoPedido::PrepararCabecalho(TEditorPedido& editor, bool finalizando) {
    TDocumentoPedido& documento = editor.Documento();
    // The totals from the document's rows as they stand, then into the header.
    editor.Totais().AtualizarTotais();
    editor.Totais().TransferirTotaisCabecalho();
    TPedidoCabecalho& c = documento.Cabecalho();
    editor.Itens().CalcularPesos(c.PESO_BRUTO, c.PESO_LIQ);
    if (editor.FormaPgto()) c.FORMAPGTO = editor.Pedido().GetCodigoFormaPgto();
    if (c.ESTACAO_ID == 0 && editor.Ambiente().estacaoId) c.ESTACAO_ID = editor.Ambiente().estacaoId;
    if (editor.Ambiente().usuarioCodigo) c.ACODUSUARIO = editor.Ambiente().usuarioCodigo;
    c.TIPO_VENDA = editor.Estado().FTipoVenda != 0 ? "A" : "V";
    c.PERCENTUALACRESCIMO = PercentualAcrescimo(c.NVALORACRES, c.NVALORBRUTO);
    if (!finalizando && !c.ID && !c.DATAEMISSAO) c.DATAEMISSAO = rtl::Now();
}

void TSalvamentoPedido::RegistrarLog(TEditorPedido& editor, db::Transaction& tx, bool finalizando) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const std::string sigla = brevanto::TBaseRoderad::SiglaDoTipo(c.TIPO);
    const std::string cliente = rtl::FormatFloat("00000", c.CLIENTE_ID.value_or(0));
    const std::string valor = rtl::FormatFloat("#,###,##0.00", c.VALORPEDIDO);
    for (const auto& [opcao, descricao] : editor.LogSysTemp().Vigentes()) {
        const std::string obs = Trim(descricao).empty() ? std::string() : "Obs.: " + descricao;
        brevanto::GravarLogSistemaNaTransacao(
            rtl::Format("%s Nº %.10d %s, Cliente: %s - %s, Valor: %s %s", sigla, c.NUMERO,
                        std::string(finalizando ? "Finalizado" : "Salvo"), cliente, c.NOMECLIENTE, valor, obs),
            2, tx);
    }
    if (finalizando)
        brevanto::GravarLogSistemaNaTransacao(rtl::Format("%s Nº %.10d Finalizado, Cliente: %s - %s, Valor: %s", sigla,
                                                          c.NUMERO, cliente, c.NOMECLIENTE, valor),
                                              2, tx);
}

std::optional<std::int32_t> TSalvamentoPedido::GravarEndereco(db::Database& database, db::Transaction& tx,
                                                              brevanto::TConnection&, const TPedidoCabecalho& a,
                                                              const TPedidoCabecalho* o) {
    const bool mudou = !o || a.AUF != o->AUF || a.AENDERECO != o->AENDERECO || a.ACIDADE != o->ACIDADE ||
                       a.ABAIRRO != o->ABAIRRO || a.ACEP != o->ACEP || a.NNUMERO != o->NNUMERO ||
                       a.COD_MUNICIPIO != o->COD_MUNICIPIO || a.APONTO_REFERENCIA != o->APONTO_REFERENCIA;
    const bool vazio = a.AUF.empty() && a.AENDERECO.empty() && a.ACIDADE.empty() && a.ABAIRRO.empty() &&
                       a.ACEP.empty() && a.NNUMERO == 0 && a.COD_MUNICIPIO.empty();
    if (!mudou || vazio) return a.END_ENTREGA_ID;
    TPedidoCabecalho endereco = a;
    endereco.COD_PAIS = "1058";  // every address row is in Brazil
    GravarEnderecoEntrega(database, tx, endereco);
    return endereco.END_ENTREGA_ID;
}

struct TSalvamentoPedido::TOpcoes {
    bool finalizando = false;
    std::function<void(db::Transaction&)> antes;
    // A try again after a stock conflict: the checks of the first try stand;
    // everything else is computed again.
    bool repeticao = false;
};

TSalvamentoPedido::TSalvamentoPedido(brevanto::TConnection& conexao) : conexao_(conexao) {}

TSalvamentoPedido::~TSalvamentoPedido() = default;

void TSalvamentoPedido::Salvar(TEditorPedido& editor) {
    TDocumentoPedido& documento = editor.Documento();
    const TPedidoCabecalho& c = documento.Cabecalho();
    const TParametrosPedido& p = editor.Parametros();
    // Personalization 3 never saves changes to a stored order.
    if (p.codCliente == 3 && !editor.Estado().FNovoDocumento && c.ID) return;
    // Personalization 17: the warranty check shows its own message.
    if (p.codCliente == 17 && !VerificarGarantia(editor, conexao_.Database(), conexao_.Transaction())) return;
    AplicarComRetentativas(editor, TOpcoes{});
}

void TSalvamentoPedido::AplicarFinalizacao(TEditorPedido& editor, const std::function<void(db::Transaction&)>& antes) {
    TOpcoes opcoes;
    opcoes.finalizando = true;
    opcoes.antes = antes;
    AplicarComRetentativas(editor, opcoes);
}

void TSalvamentoPedido::AplicarComRetentativas(TEditorPedido& editor, TOpcoes opcoes) {
    constexpr int kTentativas = 6;
    // 40 ms doubled at each try (about 1,2 s in all), a little more or less
    // so that stations that met do not meet again; the next try computes
    // everything again.
    auto esperar = [&opcoes](int tentativa) {
        const int espera = (40 << (tentativa - 1)) + static_cast<int>(std::rand() % 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(espera));
        opcoes.repeticao = true;
    };
    for (int tentativa = 1;; ++tentativa) {
        try {
            Aplicar(editor, opcoes);
            return;
        } catch (const brevanto::EConflitoEstoque& e) {
            // The whole try was rolled back, so the other station's
            // transaction no longer waits for this one.
            if (tentativa == kTentativas || dynamic_cast<const EConflitoEstoqueEsgotado*>(&e)) {
                if (e.Produto().empty())
                    throw EReservaRecusada(
                        "O estoque dos produtos deste pedido está sendo movimentado por outra estação neste momento. "
                        "Tente novamente.");
                throw EReservaRecusada(rtl::Format(
                    "O estoque do produto %s está sendo movimentado por outra estação neste momento. Tente novamente.",
                    e.Produto()));
            }
            esperar(tentativa);
        } catch (const EPedidoOcupado& e) {
            // Nothing was written yet: the row is read again on the next try.
            if (tentativa == kTentativas || e.Esgotou()) {
                if (editor.Ambiente().aoAlterarForaDaJanela) editor.Ambiente().aoAlterarForaDaJanela();
                throw EPedidoAlteradoForaDaJanela(kSendoAlteradoForaDaJanela);
            }
            esperar(tentativa);
        }
    }
}

std::string TSalvamentoPedido::AlteracaoForaDaJanela(TEditorPedido& editor, db::Database& database,
                                                     db::Transaction& tx) {
    if (!ModifyLido(editor)) return {};
    return AlteracaoArmazenada(editor, LerPedidoArmazenado(database, tx, *editor.Documento().Cabecalho().ID));
}

void TSalvamentoPedido::Aplicar(TEditorPedido& editor, const TOpcoes& opcoes) {
    try {
        AplicarNaTransacao(editor, opcoes);
    } catch (const EPedidoAlteradoForaDaJanela&) {
        if (editor.Ambiente().aoAlterarForaDaJanela) editor.Ambiente().aoAlterarForaDaJanela();
        throw;
    }
}

void TSalvamentoPedido::AplicarNaTransacao(TEditorPedido& editor, const TOpcoes& opcoes) {
    TDocumentoPedido& documento = editor.Documento();
    TPedidoCabecalho& c = documento.Cabecalho();
    const TParametrosPedido& p = editor.Parametros();
    const bool finalizando = opcoes.finalizando;
    db::Database& database = conexao_.Database();
    db::Transaction& transacao = conexao_.Transaction();
    const TLinha<TPedidoCabecalho> antes = documento.LinhaCabecalho();
    const bool novo = !c.ID;
    const bool validar = !finalizando && !opcoes.repeticao && !documento.SomenteLeitura();
    // One read of the stored row serves Validar and the stored-order checks;
    // when no question can come before the writes (an item being posted, a
    // try again), it is the read that locks the row until the commit too.
    const bool travarAoLer = !novo && ModifyLido(editor) && !PodePerguntar(editor, validar, opcoes.repeticao);
    TPedidoArmazenado armazenado;
    // Any row written of a stored order writes its header and so its change counter.
    bool cabecalho = false;
    // Ids of new instalment and merged-order rows, given to the document only
    // once the commit went through.
    std::vector<std::pair<TDocumentoPedido::TLinhaParcela*, std::int32_t>> novasParcelas;
    std::vector<std::pair<TDocumentoPedido::TLinhaUnificado*, std::int32_t>> novosUnificados;
    // The history line of a finalised order stored open again (empty: none).
    std::string reaberto;
    try {
        if (!novo) armazenado = LerPedidoParaSalvar(database, transacao, *c.ID, travarAoLer);
        // Another station's change or cancellation comes before every other check.
        if (const std::string alteracao = AlteracaoArmazenada(editor, armazenado); !alteracao.empty())
            throw EPedidoAlteradoForaDaJanela(alteracao);
        // Every try computes the header's columns again from the document: a
        // try that failed gave the header back as it was before it. The checks
        // (and the clerk's answers to them) of the first try stand.
        if (!finalizando) {
            if (validar) ValidarCom(editor, armazenado, false);
            PrepararCabecalho(editor, false);
        }
        cabecalho = novo || finalizando || documento.LinhaCabecalho().estado != TEstadoLinha::Inalterada ||
                    documento.AlteracoesPendentes();
        // An approved quote is refused before any question, and again below under the lock.
        if (!novo)
            RecusarOrcamentoAprovado(editor, database, transacao, std::optional<std::string>(armazenado.status),
                                     cabecalho);
        // Every question before the first lock or write; a try again after a
        // conflict asks nothing again: the answers of the first try stand, as
        // the document is the same.
        if (!opcoes.repeticao) PerguntarAntesDeGravar(editor, cabecalho);
        const std::optional<std::string> travado = novo          ? std::nullopt
                                                   : travarAoLer ? std::optional<std::string>(armazenado.status)
                                                                 : TravarPedidoDaJanela(editor, database, transacao);
        if (!novo) RecusarOrcamentoAprovado(editor, database, transacao, travado, cabecalho);
        if (!pedido_) pedido_ = std::make_unique<brevanto::TRoderad>(&database, &transacao);
        brevanto::TRoderad& pedido = *pedido_;
        if (cabecalho) {
            if (!finalizando) c.MODIFY += 1;
            if (editor.FormaPgtoAFaturar()) c.STATUS = "U";
        }
        if (opcoes.antes) opcoes.antes(transacao);
        if (cabecalho) {
            AntesGravarCabecalho(editor, armazenado);
            VerificarTotal(editor);
            VerificarLimites(editor);
            VerificarValidade(c);
            VerificarEntrega(editor);
            reaberto = ManterPagamentosFinalizados(editor, finalizando);
            const TPedidoCabecalho* anterior =
                documento.LinhaCabecalho().original ? &*documento.LinhaCabecalho().original : nullptr;
            c.END_ENTREGA_ID = GravarEndereco(database, transacao, conexao_, c, novo ? nullptr : anterior);
            VerificarEnderecoEntrega(editor);
        }
        if (novo) {
            c.ID = conexao_.GenId("roderad_idgen", 1);
            if (c.NUMERO == 0)
                c.NUMERO =
                    brevanto::TSequencias(database, transacao).ProximoNumero(editor.Formulario().ColunaNumero(), 1);
            c.LFATURADO = "F";
            c.LIMPRESSO = "F";
            pedido.Append();
            EscreverCabecalho(pedido, c);
            pedido.Gravar();
        } else if (cabecalho) {
            // The object stays on the order it wrote last: reopened only for another order.
            if ((pedido.Vazio() || pedido.GetID() != *c.ID) && !pedido.Localizar(*c.ID))
                throw rtl::Exception("Pedido/OS não encontrado");
            pedido.Edit();
            EscreverCabecalho(pedido, c);
            pedido.Gravar();
        }
        if (cabecalho) HistoricoCabecalho(editor, database, transacao, novo);
        if (!reaberto.empty())
            brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, *c.ID, reaberto, c.STATUS,
                                                       editor.Ambiente().usuarioCodigo, database, transacao);
        brevanto::TRoderad_Items& itens = pedido.Items();
        for (auto& linha : documento.LinhasItens()) {
            switch (linha.estado) {
                case TEstadoLinha::Inalterada:
                    break;
                case TEstadoLinha::Inserida:
                    itens.Append();
                    EscreverItem(itens, linha.atual, *c.ID);
                    itens.Gravar();
                    break;
                case TEstadoLinha::Modificada:
                    if (!itens.AbrirPorPedido(*c.ID, linha.atual.ITEM_ID))
                        throw rtl::Exception("Item do pedido não encontrado");
                    itens.Edit();
                    EscreverItem(itens, linha.atual, *c.ID);
                    itens.Gravar();
                    break;
                case TEstadoLinha::Excluida: {
                    const std::int32_t item = linha.original ? linha.original->ITEM_ID : linha.atual.ITEM_ID;
                    db::Run(database, transacao,
                            "delete from tbl_itens_separacao where pedido_id = :pedido_id and item_id = :item_id",
                            {{"pedido_id", *c.ID}, {"item_id", item}});
                    if (itens.AbrirPorPedido(*c.ID, item)) {
                        itens.Delete();
                        itens.Gravar();
                    }
                    break;
                }
            }
            HistoricoItem(editor, database, transacao, linha, *c.ID);
        }
        for (auto& linha : documento.LinhasParcelas()) {
            const TParcelaPedido& i = linha.atual;
            switch (linha.estado) {
                case TEstadoLinha::Inalterada:
                    break;
                case TEstadoLinha::Inserida: {
                    const auto id = static_cast<std::int32_t>(conexao_.GenId("roderad_cheques_idgen", 1));
                    db::Run(database, transacao,
                            "insert into roderad_cheques (id, pedido_id, acodempresa, data, valor, gerado_contasreceb) "
                            "values (:id, :pedido_id, :acodempresa, :data, :valor, :gerado_contasreceb)",
                            {{"id", id},
                             {"pedido_id", *c.ID},
                             {"acodempresa", c.ACODEMPRESA},
                             {"data", rtl::Variant::FromDate(i.DATA)},
                             {"valor", i.VALOR},
                             {"gerado_contasreceb", Gerado(i)}});
                    novasParcelas.emplace_back(&linha, id);
                    break;
                }
                case TEstadoLinha::Modificada:
                    db::Run(database, transacao,
                            "update roderad_cheques set data = :data, valor = :valor, gerado_contasreceb = "
                            ":gerado_contasreceb where id = :id",
                            {{"data", rtl::Variant::FromDate(i.DATA)},
                             {"valor", i.VALOR},
                             {"gerado_contasreceb", Gerado(i)},
                             {"id", linha.original ? linha.original->ID : i.ID}});
                    break;
                case TEstadoLinha::Excluida:
                    db::Run(database, transacao, "delete from roderad_cheques where id = :id",
                            {{"id", linha.original ? linha.original->ID : i.ID}});
                    break;
            }
        }
        for (auto& linha : documento.LinhasUnificados()) {
            if (linha.estado != TEstadoLinha::Inserida) continue;
            const auto id = static_cast<std::int32_t>(conexao_.GenId("roderad_unificados_idgen", 1));
            InserirUnificado(database, transacao, id, *c.ID, linha.atual.PEDIDO_ID_ORIG);
            novosUnificados.emplace_back(&linha, id);
        }
        {
            std::vector<std::int32_t> mesclados;
            for (const auto& [linha, id] : novosUnificados) mesclados.push_back(linha->atual.PEDIDO_ID_ORIG);
            RegistrarHistoricoMesclagem(database, transacao, *c.ID, mesclados, editor.Ambiente().usuarioCodigo);
        }
        if (finalizando)
            brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, *c.ID, "PEDIDO FINALIZADO", c.STATUS,
                                                       editor.Ambiente().usuarioCodigo, database, transacao);
        // Orders merged into this one: the finalisation cancels them in every
        // form, the save in every form but the quote.
        const bool orcamento = editor.Formulario().Orcamento();
        if (finalizando || !orcamento)
            for (const auto& linha : documento.LinhasUnificados())
                if (!linha.Excluida() && linha.atual.PEDIDO_ID_ORIG != 0)
                    CancelarPedidoUnificado(editor, database, transacao, linha.atual.PEDIDO_ID_ORIG);
        // Reservations are redone on every finalisation, and on a save when
        // the company asks for it, for a finished order, and for an order that
        // merged others.
        // Stored in a status that holds stock, every live goods item is
        // reserved whole or the save is refused.
        const bool unificados = !documento.LinhasUnificados().empty();
        const bool retemEstoque = finalizando || p.reservarPedidoNoSalvar || c.STATUS == "P";
        if (!orcamento && editor.Ambiente().refazerReservas && (retemEstoque || unificados))
            RefazerReservas(editor, database, transacao, *c.ID, retemEstoque);
        RegistrarLog(editor, transacao, finalizando);
        Confirmar(transacao);
    } catch (...) {
        // Nothing of this save stays; the document keeps what the user typed,
        // with its ids and number as they were, for the retry.
        try {
            transacao.RollbackRetaining();
        } catch (...) {
        }
        documento.LinhaCabecalho() = antes;
        // The business object may still hold the refused row: the retry starts on a fresh one.
        pedido_.reset();
        throw;
    }
    for (auto& [linha, id] : novasParcelas) {
        linha->atual.ID = id;
        linha->atual.PEDIDO_ID = c.ID;
    }
    for (auto& [linha, id] : novosUnificados) {
        linha->atual.ID = id;
        linha->atual.PEDIDO_ID = c.ID;
    }
    editor.LogSysTemp().Limpar();
    // Stored open again: the window finalises it anew before it closes.
    if (!reaberto.empty()) editor.Estado().FFinalizado = false;
    for (auto& linha : documento.LinhasItens()) linha.atual.PEDIDO_ID = c.ID;
    documento.ConfirmarGravacao();
}

}  // namespace roderad
