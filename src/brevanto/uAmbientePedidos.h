#pragma once
// What the order, receivable, store-credit and fiscal-document objects take
// from the rest of the suite, gathered in one place: the current company and
// the logged user, the station, the company parameters they read, the system
// log, the customer's current account and the stock operations of the products
// object. Without the process-wide objects (tools, tests) the answers come
// from ValoresPadrao().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {
class Database;
class Transaction;
class TDataSet;
class TField;
}  // namespace db

namespace brevanto::ambiente {

// The values used while the process-wide objects that hold them are not made
// (tools and tests that run without the start-up sequence).
struct TValoresPadrao {
    std::string empresa = "01";
    std::string uf = "CE";
    std::int32_t usuario = 0;
    std::int32_t estacao = 1;
    bool controlarCredito = false;
    std::int32_t setorDaEstacao = 1;
    std::int32_t codCliente = 0;
    std::string endPointWms;
    std::string apiKeyWms;
};
TValoresPadrao& ValoresPadrao();

// ---- who and where ------------------------------------------------------------

// The current company's code (the process-wide companies object).
std::string EmpresaAtual();
// The current company's state letters.
std::string UFEmpresaAtual();
// The logged user's code (the process-wide users object).
std::int32_t UsuarioLogado();
// This station's number (station settings).
std::int32_t EstacaoLocal();

// ---- company parameters ---------------------------------------------------------

bool ControlarCredito();
std::int32_t SetorDaEstacao();
std::int32_t CodCliente();
std::string EndPointWms();
std::string ApiKeyWms();

// ---- system log -------------------------------------------------------------------

// A row of log_sys in the process-wide default transaction, or committed at
// once in a transaction of its own.
void GravarLogSistema(const std::string& texto, int tipo, bool transacaoPropria);
// A row of log_sys in the given transaction (on its database); no commit.
void GravarLogSistemaNaTransacao(const std::string& texto, int tipo, db::Transaction& transacao);
// A row of log_sys committed at once in a transaction of its own on the given
// database (the process-wide one, or a station's own attachment).
void GravarLogSistemaTransacaoPropria(db::Database& database, const std::string& texto, int tipo);

// ---- customers and accounts ------------------------------------------------------------

// Debits the customer's current account, when the customer has one, with a
// history row; false when there is no account to debit.
bool DebitarContaCliente(db::Database& database, db::Transaction& transacao, const rtl::Variant& clienteId,
                         const std::string& descricao, std::int32_t usuario, double valor, rtl::TDateTime dataHora);

// ---- stock (the products object) ------------------------------------------------------

class IProdutosPedido {
public:
    virtual ~IProdutosPedido() = default;
    // Stock sector of the following calls; a value below 0 means the default sector.
    virtual void SetSetor(const rtl::Variant& setor) = 0;
    virtual bool Localizar(const std::string& codigo) = 0;
    // Gives back every stock reservation of the order.
    virtual void CancelarReservasDoPedido(std::int32_t pedidoId) = 0;
    // Reserves the whole order again.
    virtual void ReservarPeloPedido(std::int32_t pedidoId, bool validar, bool limitarDisponivel) = 0;
    // The stock sector that holds the orders' reservations.
    virtual std::int32_t SetorDasReservas() = 0;
    // A movement of the located product in the current sector (signed quantity).
    virtual void MovimentarEstoque(const std::string& observacao, rtl::TDateTime data, double quantidade,
                                   bool reservado) = 0;
};

// A products object on the database and transaction given (both required:
// core::EOperacaoInvalida "Sem conexão com o banco de dados" without them),
// history kind off.
std::unique_ptr<IProdutosPedido> CriarProdutos(db::Database* database, db::Transaction* transacao,
                                               bool validarReservas);

}  // namespace brevanto::ambiente
