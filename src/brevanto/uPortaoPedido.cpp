#include "uPortaoPedido.h"

#include "db/DatabaseError.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevanto {

// Every status but those named refuses the step. A cancelled order takes no
// step but its reversal and the outside services' cancellation (a reversed,
// open one takes those again); an approved quote lives on as the order made
// from it (its window's closing keeps it approved, which its save checks); a
// settled order, or one being settled at the till, is not changed; only an
// order awaiting payment is reopened for editing, and only one awaiting a
// merge is merged. The warehouse's steps each move the order one status on,
// from the one before it only.
const std::array<TRegraEtapa, 17> kEtapas = {{
    {TEtapaPedido::Cancelar, "cancelado", "AGSOFRIPETNLHYU"},
    {TEtapaPedido::Estornar, "estornado", "CGSOFRIPETNLHYU"},
    {TEtapaPedido::Reabrir, "reaberto", "P"},
    {TEtapaPedido::Aprovar, "aprovado", "AP"},
    {TEtapaPedido::Finalizar, "finalizado", "AGDSOFRIPETNLHYU"},
    {TEtapaPedido::Mesclar, "mesclado", "U"},
    {TEtapaPedido::EnviarWms, "enviado para a conferência de mercadorias", "AGSOFRIPETNLHYUBX"},
    {TEtapaPedido::CancelarWms, "cancelado na conferência de mercadorias", "CA"},
    {TEtapaPedido::EnviarEntrega, "enviado para a plataforma de entregas", "AGSOFRIPETNLHYUB"},
    {TEtapaPedido::CancelarEntrega, "cancelado na plataforma de entregas", "CA"},
    {TEtapaPedido::Imprimir, "impresso", "AGSOFRIPETNLHYUBX"},
    {TEtapaPedido::EnviarEmail, "enviado por e-mail", "AGSOFRIPETNLHYUBX"},
    {TEtapaPedido::IniciarSeparacao, "posto em separação", "S"},
    {TEtapaPedido::ConcluirSeparacao, "separado", "O"},
    {TEtapaPedido::IniciarConferencia, "posto em conferência", "F"},
    {TEtapaPedido::ConcluirConferencia, "conferido", "R"},
    {TEtapaPedido::ConcluirProcesso, "concluído", "T"},
}};

namespace {

struct TArtigo {
    char tipo;
    const char* nome;  // with its article
    const char* sigla;
    bool feminino;
};

constexpr std::array<TArtigo, 8> kArtigos = {{
    {'V', "O DAV", "DAV", false},
    {'P', "A pré-venda", "PV", true},
    {'C', "O pedido de compra", "", false},
    {'S', "A OS", "DAV-OS", true},
    {'O', "O orçamento", "DAV-ORC", false},
    {'T', "O DAT", "DAT", false},
    {'R', "A OS", "SERV-OS", true},
    {'X', "O orçamento", "SERV-ORC", false},
}};

const TArtigo& ArtigoDoTipo(std::string_view tipo) {
    static const TArtigo pedido{' ', "O pedido", "", false};
    const std::string t = rtl::Trim(tipo);
    for (const TArtigo& a : kArtigos)
        if (t.size() == 1 && a.tipo == t[0]) return a;
    return pedido;
}

// What an order in each status is, in words: "foi" and a participle for a
// status a step reached (said with the station that reached it), "está" and
// the state otherwise.
struct TSituacao {
    char status;
    bool foi;
    const char* texto;
};

constexpr std::array<TSituacao, 19> kSituacoes = {{
    {'C', true, "cancelado"},
    {'A', false, "em aberto"},
    {'G', false, "aguardando aprovação"},
    {'D', true, "aprovado"},
    {'S', false, "aguardando separação"},
    {'O', false, "em separação"},
    {'F', false, "aguardando conferência"},
    {'R', false, "em conferência"},
    {'I', false, "aguardando análise"},
    {'P', false, "aguardando pagamento"},
    {'E', false, "aguardando envio p/ transportadora"},
    {'T', true, "enviado p/ transportadora"},
    {'N', true, "concluído"},
    {'L', false, "aguardando cancelamento"},
    {'H', false, "aguardando alteração"},
    {'X', false, "sendo baixado no caixa"},
    {'B', true, "baixado"},
    {'Y', false, "aguardando pagamento dos serviços"},
    {'U', false, "aguardando unificação"},
}};

// The participle in the type's gender: the first word's "o" becomes "a".
std::string Concordar(std::string participio, bool feminino) {
    if (!feminino) return participio;
    const std::size_t fim = participio.find(' ');
    const std::size_t ultima = (fim == std::string::npos ? participio.size() : fim) - 1;
    if (participio[ultima] == 'o') participio[ultima] = 'a';
    return participio;
}

// What the order is now, in words.
std::string SituacaoAtual(const TPedidoNaPorta& p, bool feminino) {
    const std::string s = rtl::Trim(p.status);
    const bool orcamento = rtl::Trim(p.tipo) == "O" || rtl::Trim(p.tipo) == "X";
    if (s == "P" && orcamento) return "está aguardando aprovação";
    const TSituacao* situacao = nullptr;
    for (const TSituacao& x : kSituacoes)
        if (s.size() == 1 && x.status == s[0]) situacao = &x;
    if (!situacao) return "está na situação \"" + s + "\"";
    if (!situacao->foi)
        return std::string("está ") +
               (s == "X" ? "sendo " + Concordar("baixado", feminino) + " no caixa" : std::string(situacao->texto));
    std::string r = "foi " + Concordar(situacao->texto, feminino);
    if (s == "D") {
        // An approved quote lives on as the order made from it.
        if (p.pedidoGerado)
            r += rtl::Format(" (%s Nº %.10d)", ArtigoDoTipo(p.pedidoGerado->first).sigla, p.pedidoGerado->second);
    } else if (p.estacaoStatus) {
        r += rtl::Format(" na estação %d", *p.estacaoStatus);
    }
    return r;
}

TPedidoNaPorta Ler(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao, bool bloquear) {
    if (!transacao.InTransaction()) transacao.Start();
    TPedidoNaPorta p;
    p.id = pedidoId;
    bool achado = false;
    {
        db::Statement st(
            banco, transacao,
            std::string("select tipo, numero, status, modify, estacao_status from roderad where id = :id") +
                (bloquear ? " with lock" : ""));
        st.SetParam("id", pedidoId);
        st.Open();
        if (st.Fetch()) {
            achado = true;
            p.tipo = rtl::Trim(st.IsNull(0) ? std::string() : st.AsString(0));
            p.numero = st.IsNull(1) ? 0 : st.AsInteger(1);
            p.status = rtl::Trim(st.IsNull(2) ? std::string() : st.AsString(2));
            p.modify = st.IsNull(3) ? 0 : st.AsInteger(3);
            if (!st.IsNull(4)) p.estacaoStatus = st.AsInteger(4);
        }
        st.Close();
    }
    if (!achado) throw core::ERecNotFoundError("Pedido não encontrado");
    if (p.status == "D") {
        db::Statement st(banco, transacao,
                         "select first 1 tipo, numero from roderad where pedido_id_orig = :id and status <> 'C' "
                         "order by id");
        st.SetParam("id", pedidoId);
        st.Open();
        if (st.Fetch()) p.pedidoGerado = std::make_pair(rtl::Trim(st.AsString(0)), st.AsInteger(1));
        st.Close();
    }
    return p;
}

TPedidoNaPorta Verificar(TEtapaPedido etapa, std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao,
                         bool bloquear) {
    TPedidoNaPorta p;
    try {
        p = Ler(pedidoId, banco, transacao, bloquear);
    } catch (const db::EDatabaseError& e) {
        if (!e.IsUpdateConflict()) throw;
        // The row another station's transaction holds: what it does is not known yet.
        TPedidoNaPorta lido = Ler(pedidoId, banco, transacao, false);
        const TArtigo& a = ArtigoDoTipo(lido.tipo);
        throw EPedidoEmUsoNaPorta(
            rtl::Format("%s Nº %.10d está sendo %s em outra estação neste momento e não foi %s: tente novamente "
                        "em instantes.",
                        a.nome, lido.numero, Concordar("alterado", a.feminino),
                        Concordar(RegraDaEtapa(etapa).participio, a.feminino)));
    }
    if (!EtapaPermitida(etapa, p.status)) throw core::EValidationError(RecusaDaEtapa(etapa, p));
    return p;
}

}  // namespace

std::string StatusComSituacao() {
    std::string r;
    for (const TSituacao& x : kSituacoes) r += x.status;
    return r;
}

const TRegraEtapa& RegraDaEtapa(TEtapaPedido etapa) {
    for (const TRegraEtapa& r : kEtapas)
        if (r.etapa == etapa) return r;
    throw core::EOperacaoInvalida("Etapa de pedido desconhecida");
}

bool EtapaPermitida(TEtapaPedido etapa, std::string_view status) {
    const std::string s = rtl::Trim(status);
    if (s.size() != 1) return false;
    return std::string_view(RegraDaEtapa(etapa).permitidos).find(s[0]) != std::string_view::npos;
}

std::string RecusaDaEtapa(TEtapaPedido etapa, const TPedidoNaPorta& pedido) {
    const TArtigo& a = ArtigoDoTipo(pedido.tipo);
    return rtl::Format("%s Nº %.10d %s e não pode ser %s.", a.nome, pedido.numero, SituacaoAtual(pedido, a.feminino),
                       Concordar(RegraDaEtapa(etapa).participio, a.feminino));
}

TPedidoNaPorta ExigirEtapa(TEtapaPedido etapa, std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao) {
    return Verificar(etapa, pedidoId, banco, transacao, true);
}

TPedidoNaPorta ConsultarEtapa(TEtapaPedido etapa, std::int32_t pedidoId, db::Database& banco,
                              db::Transaction& transacao) {
    return Verificar(etapa, pedidoId, banco, transacao, false);
}

}  // namespace brevanto
