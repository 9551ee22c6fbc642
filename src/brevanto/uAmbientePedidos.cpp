/*
 * Answers for the order-side code by asking the process-wide objects first and falling back to
 * ValoresPadrao() when they are missing, or for some settings when they give an empty answer. Log
 * writes, customer debits and stock operations are passed on to the modules that do the work, on
 * the database and transaction the caller supplies, except in the log calls that choose a
 * transaction themselves. Stock goes through a thin adapter that hides TBaseProdutos behind
 * IProdutosPedido, so callers need only the interface.
 */
#include "uAmbientePedidos.h"

#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "dmBaseProdutos.h"
#include "dmClientes.h"
#include "dmConnection.h"
#include "dmContas.h"
#include "ov_api/uExceptions.h"
#include "rtl/Variant.h"
#include "uConfig.h"
#include "uLocalConfig.h"
#include "uLogSistema.h"
#include "uObjetosGlobais.h"

namespace brevanto::ambiente {

// Returns a modifiable reference to one shared object, so a value assigned by a tool or test is
// seen by later fallbacks in the whole process. The object is built on the first call, and nothing
// here locks later changes.
TValoresPadrao& ValoresPadrao() {
    static TValoresPadrao valores;
    return valores;
}

// ---- who and where ------------------------------------------------------------

std::string EmpresaAtual() {
    // An empty code counts as no current company, which gives "01" unless the default was changed.
    const std::string codigo = CodigoEmpresaAtual();
    return codigo.empty() ? ValoresPadrao().empresa : codigo;
}

std::string UFEmpresaAtual() {
    // The brevanto:: qualifier is required: without it the name would resolve to this same
    // function, which would then call itself without end.
    const std::string uf = brevanto::UFEmpresaAtual();
    return uf.empty() ? ValoresPadrao().uf : uf;
}

std::int32_t UsuarioLogado() {
    const int usuario = CodigoUsuarioLogado();
    // Code 0 stands for nobody logged in. The initial default is also 0, so callers can still
    // receive 0 here.
    return usuario != 0 ? usuario : ValoresPadrao().usuario;
}

std::int32_t EstacaoLocal() {
    // Station settings report trouble by throwing rather than by an empty value, so the fallback
    // sits in the handler. Only exceptions derived from std::exception are turned into the default
    // station.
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
    // Held as a Variant because the parameter may be unset: null or empty selects the default
    // sector, while a stored 0 is a real value and is returned as 0.
    const rtl::Variant setor = Config->SetorDaEstacao();
    return rtl::VarIsNullOrEmpty(setor) ? ValoresPadrao().setorDaEstacao : setor.AsInteger();
}

// In this getter and the two below, the default depends only on Config being absent. Once Config
// exists, its 0 or empty string is returned unchanged.
std::int32_t CodCliente() { return Config ? Config->CodCliente() : ValoresPadrao().codCliente; }
std::string EndPointWms() { return Config ? Config->EndPointWms() : ValoresPadrao().endPointWms; }
std::string ApiKeyWms() { return Config ? Config->ApiKeyWms() : ValoresPadrao().apiKeyWms; }

// ---- system log -------------------------------------------------------------------

void GravarLogSistema(const std::string& texto, int tipo, bool transacaoPropria) {
    // The cast keeps only the low 8 bits of tipo, so the kind must lie in 0 to 255; 256 would be
    // logged as 0. The other two log functions narrow it the same way.
    brevanto::GravarLogSistema(texto, static_cast<std::uint8_t>(tipo), transacaoPropria);
}

void GravarLogSistemaTransacaoPropria(db::Database& database, const std::string& texto, int tipo) {
    // A transaction of its own (the client's default parameters) on the
    // attachment given.
    db::Transaction tx(database);
    // The row is written through tx, not through the process-wide default transaction, so it
    // doesn't depend on what the caller later does with its own work.
    db::WithTransaction(tx, [&] { brevanto::GravarLogSistemaNaTransacao(texto, static_cast<std::uint8_t>(tipo), tx); });
}

void GravarLogSistemaNaTransacao(const std::string& texto, int tipo, db::Transaction& transacao) {
    brevanto::GravarLogSistemaNaTransacao(texto, static_cast<std::uint8_t>(tipo), transacao);
}

// ---- customers and accounts ------------------------------------------------------------

bool DebitarContaCliente(db::Database& database, db::Transaction& transacao, const rtl::Variant& clienteId,
                         const std::string& descricao, std::int32_t usuario, double valor, rtl::TDateTime dataHora) {
    // Each lookup below guards the next one, and all of them come before the debit, so a false
    // result means that LancarDebito was not called: no customer given, customer not found, no
    // account linked, or account not found.
    if (rtl::VarIsNullOrEmpty(clienteId)) return false;
    TClientes clientes(&database, &transacao);
    if (!clientes.Localizar(clienteId)) return false;
    const rtl::Variant conta = clientes.GetContaCliente();
    if (rtl::VarIsNullOrEmpty(conta)) return false;
    TContas contas(&database, &transacao);
    if (!contas.Localizar(conta)) return false;
    // Runs on the caller's transaction and nothing here commits, so the debit stands or falls with
    // the rest of the caller's work. An error leaves as an exception, not as false.
    contas.LancarDebito(descricao, usuario, rtl::Currency::FromDouble(valor), dataHora, rtl::Variant::Null(),
                        rtl::Variant::Null());
    return true;
}

// ---- stock (the products object) ------------------------------------------------------

namespace {

// Checks both pointers but returns only the database, which lets the check run inside a
// constructor argument, before TBaseProdutos is built with a null pointer.
db::Database* Exigir(db::Database* database, db::Transaction* transacao) {
    if (!database || !transacao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    return database;
}

// Owns one TBaseProdutos and forwards to it. The sector and the located product are state kept
// between calls, so SetSetor and Localizar must come before the MovimentarEstoque that relies on
// them.
class TProdutosPedido final : public IProdutosPedido {
public:
    TProdutosPedido(db::Database* database, db::Transaction* transacao, bool validar)
        : produtos_(std::make_unique<TBaseProdutos>(Exigir(database, transacao), transacao, validar, false)) {}

    void SetSetor(const rtl::Variant& setor) override { produtos_->SetSetor(setor); }
    bool Localizar(const std::string& codigo) override { return produtos_->Localizar(codigo); }
    void CancelarReservasDoPedido(std::int32_t pedidoId) override { produtos_->CancelarReservasDoPedido(pedidoId); }
    void ReservarPeloPedido(std::int32_t pedidoId, bool validar, bool limitarDisponivel) override {
        produtos_->ReservarPeloPedido(pedidoId, validar, limitarDisponivel);
    }
    // Asks the stock object for its default sector, which need not be the one last chosen with
    // SetSetor.
    std::int32_t SetorDasReservas() override { return produtos_->Estoque().GetSetorPadrao(); }
    void MovimentarEstoque(const std::string& observacao, rtl::TDateTime data, double quantidade,
                           bool reservado) override {
        produtos_->MovimentarEstoque(observacao, data, quantidade, reservado);
    }

private:
    std::unique_ptr<TBaseProdutos> produtos_;
};

}  // namespace

// The caller owns the result, but the database and transaction stay the caller's and must remain
// alive while it is used.
std::unique_ptr<IProdutosPedido> CriarProdutos(db::Database* database, db::Transaction* transacao,
                                               bool validarReservas) {
    return std::make_unique<TProdutosPedido>(database, transacao, validarReservas);
}

}  // namespace brevanto::ambiente
