#pragma once
// The background queries of the product statistics dialog.
//
// Each task answers one question about one product of one company and leaves
// its answer as the task's JSON payload for its success handler. Execute runs
// on a worker thread: it opens a connection of its own through the maker it
// was given (the program's is brevanto::CriarConexaoDeTrabalho), runs its statements in one read-only
// transaction, commits it and closes the connection; when a statement fails,
// the transaction is rolled back, the connection closed and the task ends as
// failed (its error handler, or the application's exception display, runs on
// the user-interface thread). No task touches another thread's connection or
// a window.
//
// The two history tasks carry their rows as a JSON array of objects, one per
// row, keyed by the column names in lower case (dates as "dd/mm/yyyy", numbers
// as numbers, Null as null).
#include <functional>
#include <memory>
#include <string>

#include "ov_api/uBackgroundTasks.h"

namespace brevanto {
class TConnection;
}

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace forms {

// Makes a new connected connection for one task; called on the task's worker
// thread, so it must be safe to call from any thread.
using TCriarConexaoEstatistica = std::function<std::unique_ptr<brevanto::TConnection>()>;

class TCustomTaskEstatistica : public core::TCustomTask {
public:
    TCustomTaskEstatistica(TCriarConexaoEstatistica criarConexao, std::string empresa, std::string produto);
    const std::string& Empresa() const { return empresa_; }
    const std::string& Produto() const { return produto_; }

    // The common frame: own connection, read-only transaction, Consultar,
    // commit, close.
    void Execute() final;

    // Transaction parameters of every statistics task.
    static const char* const ParametrosTransacao;  // "read_committed\r\nrec_version\r\nnowait\r\nread"

protected:
    // The task's statements; sets the payload.
    virtual void Consultar(db::Database& banco, db::Transaction& tx) = 0;

private:
    TCriarConexaoEstatistica criarConexao_;
    std::string empresa_;
    std::string produto_;
};

#define OV_TAREFA_ESTATISTICA(Nome)                                        \
    class Nome final : public TCustomTaskEstatistica {                     \
    public:                                                                \
        using TCustomTaskEstatistica::TCustomTaskEstatistica;              \
        static const char* const SQL;                                      \
                                                                           \
    protected:                                                             \
        void Consultar(db::Database& banco, db::Transaction& tx) override; \
    }

// The latest 12 purchase-invoice items of the product, newest first.
OV_TAREFA_ESTATISTICA(TCarregarHistComprasTask);
// The latest 12 sale-invoice items of the product, newest first.
OV_TAREFA_ESTATISTICA(TCarregarHistVendasTask);
// {"dataemissao", "sum_qtde"} of the latest purchase order holding the product.
OV_TAREFA_ESTATISTICA(TCarregarDadosUltPedCompraTask);
// {"dataemissao", "sum_qtde"} of the latest sales order holding the product,
// counting its items that are not cancelled.
OV_TAREFA_ESTATISTICA(TCarregarDadosUltPedVendaTask);
// {"m_01".."m_04", "media"}: sales of the four months before the current one.
OV_TAREFA_ESTATISTICA(TCarregarMediaVendasTask);
// {"m_01".."m_04", "media"}: purchases of the three previous and the current month.
OV_TAREFA_ESTATISTICA(TCarregarMediaComprasTask);
// [{"mes_ano", "qtde_compras", "qtde_vendas"}]: twelve months.
OV_TAREFA_ESTATISTICA(TCarregarGraficoComprasVendasTask);
// {"<previous year>": [{"mes_m": exits}], "<current year>": [...]}.
OV_TAREFA_ESTATISTICA(TCarregarGraficoMovEstoqueTask);
// [{"data", "nprecovenda", "nprecocompra"}]: the last twenty price changes, newest first.
OV_TAREFA_ESTATISTICA(TCarregarGraficoHistPrecosTask);

#undef OV_TAREFA_ESTATISTICA

}  // namespace forms
