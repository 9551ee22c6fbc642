#include "uAmbientePedidos.h"

#include <cmath>
#include <cstdio>

#include "db/DataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "dmClientes.h"
#include "dmContas.h"
#include "uConfig.h"
#include "uLogSistema.h"
#include "uObjetosGlobais.h"
#include "uLocalConfig.h"
#include "uLogger.h"

namespace brevanto::ambiente {

TValoresPadrao& ValoresPadrao() {
    static TValoresPadrao valores;
    return valores;
}

// ---- who and where ------------------------------------------------------------

std::string EmpresaAtual() {
    const std::string codigo = CodigoEmpresaAtual();
    return codigo.empty() ? ValoresPadrao().empresa : codigo;
}

std::string UFEmpresaAtual() {
    const std::string uf = brevanto::UFEmpresaAtual();
    return uf.empty() ? ValoresPadrao().uf : uf;
}

std::int32_t UsuarioLogado() {
    const int usuario = CodigoUsuarioLogado();
    return usuario != 0 ? usuario : ValoresPadrao().usuario;
}

std::int32_t EstacaoLocal() {
    try {
        return LocalConfig().EstacaoID();
    } catch (const std::exception&) {
        return ValoresPadrao().estacao;
    }
}

// ---- company parameters ---------------------------------------------------------

bool ControlarCredito() { return Config ? Config->ControlarCredito() : ValoresPadrao().controlarCredito; }

std::int32_t SetorDaEstacao() {
    if (!Config) return ValoresPadrao().setorDaEstacao;
    const rtl::Variant setor = Config->SetorDaEstacao();
    return rtl::VarIsNullOrEmpty(setor) ? ValoresPadrao().setorDaEstacao : setor.AsInteger();
}

std::int32_t CodCliente() { return Config ? Config->CodCliente() : ValoresPadrao().codCliente; }
std::string EndPointWms() { return Config ? Config->EndPointWms() : ValoresPadrao().endPointWms; }
std::string ApiKeyWms() { return Config ? Config->ApiKeyWms() : ValoresPadrao().apiKeyWms; }

// ---- system log -------------------------------------------------------------------

void GravarLogSistema(const std::string& texto, int tipo, bool transacaoPropria) {
    brevanto::GravarLogSistema(texto, static_cast<std::uint8_t>(tipo), transacaoPropria);
}

void GravarLogSistemaTransacaoPropria(db::Database& database, const std::string& texto, int tipo) {
    if (Connection && &database == &Connection->Database()) {
        brevanto::GravarLogSistema(texto, static_cast<std::uint8_t>(tipo), true);
        return;
    }
    // Another attachment (a station's own connection): a transaction of its own there.
    db::Transaction tx(database);
    tx.Start();
    try {
        brevanto::GravarLogSistemaNaTransacao(texto, static_cast<std::uint8_t>(tipo), tx);
        tx.Commit();
    } catch (...) {
        if (tx.InTransaction()) tx.Rollback();
        throw;
    }
}

void GravarLogSistemaNaTransacao(const std::string& texto, int tipo, db::Transaction& transacao) {
    brevanto::GravarLogSistemaNaTransacao(texto, static_cast<std::uint8_t>(tipo), transacao);
}

// ---- customers and accounts ------------------------------------------------------------

bool DebitarContaCliente(db::Database& database, db::Transaction& transacao, const rtl::Variant& clienteId,
                         const std::string& descricao, std::int32_t usuario, double valor, rtl::TDateTime dataHora) {
    if (rtl::VarIsNullOrEmpty(clienteId)) return false;
    TClientes clientes(&database, &transacao);
    if (!clientes.Localizar(clienteId)) return false;
    const rtl::Variant conta = clientes.GetContaCliente();
    if (rtl::VarIsNullOrEmpty(conta)) return false;
    TContas contas(&database, &transacao);
    if (!contas.Localizar(conta)) return false;
    contas.LancarDebito(descricao, usuario, rtl::Currency::FromDouble(valor), dataHora, rtl::Variant::Null(),
                        rtl::Variant::Null());
    return true;
}

// ---- stock (the products object) ------------------------------------------------------

namespace {

// The standard stock strategy's statements for what the order objects ask
// of the products object.
class TProdutosPedidoLocal final : public IProdutosPedido {
public:
    TProdutosPedidoLocal(db::Database* database, db::Transaction* transacao, bool validar)
        : database_(database ? database : &Connection->Database()),
          tx_(transacao ? transacao : &Connection->Transaction()),
          validar_(validar) {}

    void SetSetor(const rtl::Variant& setor) override {
        if (setor.IsEmpty()) throw std::runtime_error("Setor inválido");
        setor_ = setor.IsNull() || setor.AsInteger() < 0 ? 1 : setor.AsInteger();
    }

    bool Localizar(const std::string& codigo) override {
        db::Statement st(*database_, *tx_,
                         "select acodproduto from produtos where acodproduto = :acodproduto and acodempresa = :acodempresa");
        st.SetParam("acodproduto", codigo);
        st.SetParam("acodempresa", EmpresaAtual());
        st.Open();
        const bool achou = st.Fetch();
        produto_ = achou ? codigo : std::string();
        return achou;
    }

    void CancelarReservasDoPedido(std::int32_t pedidoId) override {
        db::Statement sel(*database_, *tx_,
                          "/* TEstrategiaEstoquePadrao.CancelarReservasDoPedido() */\r\n"
                          "select pedido_id, acodproduto, quant from estoq_reserv where (acodempresa = :acodempresa) "
                          "and (pedido_id = :pedido_id)");
        sel.SetParam("acodempresa", EmpresaAtual());
        sel.SetParam("pedido_id", pedidoId);
        sel.Open();
        std::vector<std::pair<std::string, double>> linhas;
        while (sel.Fetch()) linhas.emplace_back(rtl::Trim(sel.AsString(1)), sel.AsDouble(2));
        sel.Close();
        for (const auto& [produto, quant] : linhas) {
            Executar("/* TEstrategiaEstoquePadrao.CancelarReservasDoPedido() */\r\n"
                     "update produtos_estoque set nestoqatual = nestoqatual + :quant, nestoqreserv = nestoqreserv - "
                     ":quant where (acodempresa = :acodempresa) and (acodproduto = :acodproduto) and (setor_id = "
                     ":setor_id)",
                     produto, quant, true);
            Executar("/* TEstrategiaEstoquePadrao.CancelarReservasDoPedido() */\r\n"
                     "update produtos set nestoqatual = nestoqatual + :quant, nestoqreserv = nestoqreserv - :quant "
                     "where (acodempresa = :acodempresa) and (acodproduto = :acodproduto)",
                     produto, quant, false);
        }
        db::Statement del(*database_, *tx_,
                          "/* TEstrategiaEstoquePadrao.CancelarReservasDoPedido() */\r\n"
                          "delete from estoq_reserv where (acodempresa = :acodempresa) and (pedido_id = :pedido_id)");
        del.SetParam("acodempresa", EmpresaAtual());
        del.SetParam("pedido_id", pedidoId);
        del.Execute();
    }

    void ReservarPeloPedido(std::int32_t pedidoId, bool validar, bool limitar) override {
        std::string sql =
            limitar ? "/* TEstrategiaEstoquePadrao.ReservarPeloPedido() */\r\n"
                      "select i.produto_id acodproduto, p.acodempresa, i.status, minvalue(i.qtde, pe.nestoqatual) quant "
                      "from itemspedido i inner join pedidos p on (i.pedido_id = p.id) inner join produtos prd on "
                      "(i.produto_id = prd.acodproduto) inner join produtos_estoque pe on (i.produto_id = "
                      "pe.acodproduto and pe.setor_id = :setor_id) where (p.id = :pedido_id) and (p.lfaturado = 'F') "
                      "and (prd.tipoproduto not in ('2','3')) and (p.status in ('A','P','S','O','F','R','U','B'))"
                    : "/* TEstrategiaEstoquePadrao.ReservarPeloPedido() */\r\n"
                      "select i.produto_id acodproduto, p.acodempresa, i.qtde quant, i.status from itemspedido i "
                      "inner join pedidos p on (i.pedido_id = p.id) inner join produtos prd on (i.produto_id = "
                      "prd.acodproduto) where (p.id = :pedido_id) and (p.lfaturado = 'F') and (prd.tipoproduto not in "
                      "('2','3')) and (p.status in ('A','P','S','O','F','R','U','B'))";
        db::Statement sel(*database_, *tx_, sql);
        if (limitar) sel.SetParam("setor_id", 1);
        sel.SetParam("pedido_id", pedidoId);
        sel.Open();
        struct Linha {
            std::string produto, empresa;
            double quant;
        };
        std::vector<Linha> linhas;
        const int cProd = sel.ColumnIndex("acodproduto"), cEmp = sel.ColumnIndex("acodempresa"),
                  cStatus = sel.ColumnIndex("status"), cQuant = sel.ColumnIndex("quant");
        while (sel.Fetch()) {
            if (rtl::Trim(sel.AsString(cStatus)) != "E") continue;
            const double q = sel.AsDouble(cQuant);
            if (std::fabs(q) <= 0.0001) continue;
            linhas.push_back({rtl::Trim(sel.AsString(cProd)), rtl::Trim(sel.AsString(cEmp)), q});
        }
        sel.Close();
        for (const Linha& l : linhas) Reservar(l.produto, l.empresa, l.quant, pedidoId, validar);
    }

    void MovimentarEstoque(const std::string& observacao, rtl::TDateTime data, double quantidade,
                           bool /*reservado*/) override {
        std::string guarda = quantidade < -0.0001 && validar_ ? " and (nestoqatual >= -:quant)" : "";
        Executar("update produtos_estoque set nestoqatual = nestoqatual + :quant where (acodproduto = :acodproduto) "
                 "and (acodempresa = :acodempresa) and (setor_id = :setor_id)" + guarda,
                 produto_, quantidade, true);
        Executar("update produtos set nestoqatual = nestoqatual + :quant where (acodproduto = :acodproduto) and "
                 "(acodempresa = :acodempresa)",
                 produto_, quantidade, false);
        db::Statement mov(*database_, *tx_,
                          "insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, "
                          "acodusuario, atipomov, estoqueatual, setor_id, ajuste) values (:dimplantacao, :acodempresa, "
                          ":acodproduto, :nqtdemov, :aobservacao, :acodusuario, :atipomov, 0, :setor_id, 'F')");
        mov.SetParam("dimplantacao", rtl::Variant::FromDate(data));
        mov.SetParam("acodempresa", EmpresaAtual());
        mov.SetParam("acodproduto", produto_);
        mov.SetParam("nqtdemov", quantidade);
        mov.SetParam("aobservacao", observacao);
        mov.SetParam("acodusuario", UsuarioLogado());
        mov.SetParam("atipomov", quantidade > 0.0001 ? "E" : "S");
        mov.SetParam("setor_id", setor_);
        mov.Execute();
    }

private:
    void Executar(const std::string& sql, const std::string& produto, double quant, bool setor) {
        db::Statement st(*database_, *tx_, sql);
        st.SetParam("quant", quant);
        st.SetParam("acodempresa", EmpresaAtual());
        st.SetParam("acodproduto", produto);
        if (setor) st.SetParam("setor_id", setor_);
        st.Execute();
        if (st.RowsAffected() < 1)
            throw std::runtime_error(rtl::Format(
                "Não foi possível atualizar o estoque do produto %s. Produto não encontrado ou quantidade insuficiente",
                produto));
    }

    void Reservar(const std::string& produto, const std::string& empresa, double quant, std::int32_t pedidoId,
                  bool validar) {
        const std::string guarda = validar ? " and (nestoqatual >= :quant)" : "";
        db::Statement st(*database_, *tx_,
                         "update produtos_estoque set nestoqatual = nestoqatual - :quant, nestoqreserv = nestoqreserv "
                         "+ :quant where (acodempresa = :acodempresa) and (acodproduto = :acodproduto) and (setor_id = "
                         ":setor_id)" + guarda);
        st.SetParam("quant", quant);
        st.SetParam("acodempresa", empresa);
        st.SetParam("acodproduto", produto);
        st.SetParam("setor_id", 1);
        st.Execute();
        if (st.RowsAffected() < 1)
            throw std::runtime_error(rtl::Format(
                "Ocorreu um erro tentando reservar o estoque do produto %s pedido id %d\r\nNão foi possível reservar a "
                "quantidade solicitada do produto %s no setor %d pedido id %d porque não há quantidade suficiente no "
                "estoque ou o registro não foi encontrado",
                produto, pedidoId, produto, 1, pedidoId));
        db::Statement tot(*database_, *tx_,
                          "update produtos set nestoqatual = nestoqatual - :quant, nestoqreserv = nestoqreserv + :quant "
                          "where (acodempresa = :acodempresa) and (acodproduto = :acodproduto)" + guarda);
        tot.SetParam("quant", quant);
        tot.SetParam("acodempresa", empresa);
        tot.SetParam("acodproduto", produto);
        tot.Execute();
        db::Statement upd(*database_, *tx_,
                          "update estoq_reserv set quant = quant + :quant where (acodempresa = :acodempresa) and "
                          "(acodproduto = :acodproduto) and (pedido_id = :pedido_id)");
        upd.SetParam("quant", quant);
        upd.SetParam("acodempresa", empresa);
        upd.SetParam("acodproduto", produto);
        upd.SetParam("pedido_id", pedidoId);
        upd.Execute();
        if (upd.RowsAffected() > 0) return;
        db::Statement ins(*database_, *tx_,
                          "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select "
                          ":acodempresa, :acodproduto, p.estacao_id, :quant, p.id from pedidos p where p.id = :pedido_id");
        ins.SetParam("acodempresa", empresa);
        ins.SetParam("acodproduto", produto);
        ins.SetParam("quant", quant);
        ins.SetParam("pedido_id", pedidoId);
        ins.Execute();
    }

    db::Database* database_;
    db::Transaction* tx_;
    bool validar_;
    int setor_ = 1;
    std::string produto_;
};

}  // namespace

std::unique_ptr<IProdutosPedido> CriarProdutos(db::Database* database, db::Transaction* transacao,
                                               bool validarReservas) {
    return std::make_unique<TProdutosPedidoLocal>(database, transacao, validarReservas);
}

}  // namespace brevanto::ambiente
