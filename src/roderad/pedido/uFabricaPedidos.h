#pragma once
// Where every order editor comes from: a new document of one of the five
// types, or a stored order opened by id. Opening a DAV or a pre-sale for
// editing takes the per-order lock (uBloqueioPedido.h) in one statement; when
// another window holds it, the user is asked whether to open it anyway, and
// only a supervisor's password overrides the lock (the override is written to
// the system log). The editor's FDetemBloqueio says whether this opening took
// it: a read-only opening (asked the same when the order is held) and an
// override take none, so the holder's lock stays, and the log line says so;
// only an override of a lock this program's own window had to leave takes it
// over (uBloqueioPedido.h), and a lock so left whose row is free now goes
// back before the opening tries to take it. The lock of a program that is
// gone (its attachment no longer alive) holds no window: an opening for
// editing takes it over without a question, a read-only one gives it back,
// and the take-over is logged. A new document's first save takes it. Quotes, service orders and DATs are opened without
// the lock. An opening that fails after taking the lock gives it back.
//
// The order is read in the process-wide connection's default transaction; the
// lock is committed at once (context kept). Widget-free: the question and the
// supervisor's password come through the surroundings given.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uAmbienteEditorPedido.h"
#include "uCabecalhoPedido.h"
#include "uDocumentoPedido.h"
#include "uFormaPgtoPedido.h"

namespace brevanto {
class TConnection;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TEditorPedido;
class TConferenciaWmsPedido;

// What opening needs besides the editor's own surroundings.
struct TAmbienteAbertura {
    brevanto::TConnection* conexao = nullptr;
    std::int32_t estacao = 1;
    // A Yes/No question (text, caption): true for Yes.
    std::function<bool(const std::string& texto, const std::string& titulo)> perguntar;
    // A system-log line (text, type) committed at once in a transaction of its own.
    std::function<void(const std::string& texto, int tipo)> gravarLogProprio;
    // The warranty salesperson of the company parameters (personalization 17).
    std::optional<std::int32_t> vendedorGarantia;
    // The customer of the order as the customer step reads it (none: not
    // located, no store credit).
    std::function<std::optional<TClienteCadastro>(std::int32_t codigo)> localizarCliente;
    // The store-credit balance of a CPF or CNPJ.
    std::function<double(const std::string& documento)> saldoCredito;
    // The payment method of a code (none: not chosen on the editor).
    std::function<std::optional<TFormaPgtoPedido>(const std::string& codigo)> formaPgto;
    // The payment-method list uses the customer's own methods.
    bool usarFPCliente = false;
    // The window's WMS goods checking: a sent DAV or pre-sale has its checking
    // locked on the WMS (with the company's WMS checking on). None: nothing.
    TConferenciaWmsPedido* conferenciaWms = nullptr;
};

// An opened order: its editor and the window caption.
struct TPedidoAberto {
    std::unique_ptr<TEditorPedido> editor;
    std::string titulo;
    // The payment-method list of the window and the entry of the order's method.
    std::vector<TItemFormaPgto> formasPgto;
    int indiceFormaPgto = -1;
    // The instalment panel shows (not for a cash method), the "+" address button is enabled.
    bool painelParcelas = true;
    bool adicionarEndereco = true;
};

// New documents (the editor's NovoDocumento of the type).
std::unique_ptr<TEditorPedido> NovoDAV(TAmbienteEditorPedido ambiente, bool garantia, std::int32_t estacao = 1);
std::unique_ptr<TEditorPedido> NovaPreVenda(TAmbienteEditorPedido ambiente, bool garantia, std::int32_t estacao = 1);
std::unique_ptr<TEditorPedido> NovoDAT(TAmbienteEditorPedido ambiente, bool garantia, std::int32_t estacao = 1);
std::unique_ptr<TEditorPedido> NovoOrcamento(TAmbienteEditorPedido ambiente, std::int32_t estacao = 1);
std::unique_ptr<TEditorPedido> NovoServico(TAmbienteEditorPedido ambiente, std::int32_t estacao = 1);

// A stored order by id. DAV and pre-sale: with the lock; answering No to the
// locked-order question gives an empty result; a refused override raises
// core::EOperacaoInvalida "Acesso negado". No such order raises
// core::ERecNotFoundError.
TPedidoAberto AbrirDAVPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id,
                            bool somenteLeitura);
TPedidoAberto AbrirPreVendaPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id,
                                 bool somenteLeitura);
TPedidoAberto AbrirDATPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id);
TPedidoAberto AbrirOrcamentoPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id);
TPedidoAberto AbrirServicoPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id);

// The supervisor's password for what `motivo` names: true at once for a
// supervisor (the name left as it was), else the authorising supervisor's
// name when the password matched.
bool SolicitarSenhaSupervisor(IAutorizacoesPedido& autorizacoes, const std::string& motivo, std::string& nome);

// Reads a stored order (header, delivery address and items not removed) in tx.
bool CarregarPedido(db::Database& database, db::Transaction& tx, std::int32_t id, TPedidoCabecalho& cabecalho,
                    std::vector<TItemPedidoLinha>& itens);
// The order's instalments (by date) and the orders merged into it, in tx.
void CarregarParcelasEUnificados(db::Database& database, db::Transaction& tx, std::int32_t id,
                                 std::vector<TParcelaPedido>& parcelas, std::vector<TPedidoUnificado>& unificados);

}  // namespace roderad
