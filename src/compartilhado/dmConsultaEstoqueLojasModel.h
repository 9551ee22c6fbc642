#pragma once
// The stock of one product in this store and in each of the company's other
// stores. The local figures come from the station's database; each active
// store of empresas_end_remoto is asked through its application server on a
// background task of its own, and its row fills in as its answer arrives.
// A store's row holds no stock figure (null) until it answers one: while it is
// asked ("Consultando"), and when it failed ("Inacessível", or "Sem resposta
// válida" when it answered without a stock figure), then with the reason in
// words in "motivo".
#include <memory>
#include <string>

#include "brevanto/uConsultaEstoqueLojasIntf.h"
#include "uBvAppServerClientIntf.h"

namespace core {
class TBackgroundTaskRunner;
class TCustomTask;
}  // namespace core

namespace db {
class Database;
class TClientDataSet;
class Transaction;
}  // namespace db

namespace compartilhado {

// What the model needs of the program.
struct TAmbienteConsultaEstoqueLojas {
    // Where the product, its local stock and the remote stores are read
    // (both required: a query without them raises core::EOperationError
    // "Não há conexão com o banco de dados").
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // Separate fiscal and physical stock (the products' context
    // PermiteEmissaoRomaneio): the local figure is sector 1001's and the
    // stores are asked for type "F"; otherwise sector 1 and no type.
    bool permiteEmissaoRomaneio = false;
    // Makes each store's client, on the store's worker thread (none: every
    // store answers "O cliente do servidor das lojas não está disponível").
    TBvAppServerClientFactory criarCliente;

    // The program's own: the process-wide connection and its default
    // transaction, the products' context and the registered store client
    // (CriarBvAppServerClient).
    static TAmbienteConsultaEstoqueLojas Padrao();
};

class TConsultaEstoqueLojasModel final : public brevanto::IConsultaEstoqueLojasModel {
public:
    explicit TConsultaEstoqueLojasModel(TAmbienteConsultaEstoqueLojas ambiente);
    // Waits for the running queries; their answers are dropped.
    ~TConsultaEstoqueLojasModel() override;
    TConsultaEstoqueLojasModel(const TConsultaEstoqueLojasModel&) = delete;
    TConsultaEstoqueLojasModel& operator=(const TConsultaEstoqueLojasModel&) = delete;

    // Reads the product and its local stock where the surroundings say, lists
    // the remote stores and starts one query per store.
    // A store without address raises ERecNotFoundError before any remote
    // row is listed or query started.
    void ConsultarProduto(const std::string& codigoProduto);

    void Consultar(const std::string& codigoProduto) override { ConsultarProduto(codigoProduto); }
    db::TDataSet& Dados() override;
    void SetOnAlteracao(TEvento evento) override { onAlteracao_ = std::move(evento); }
    void SetOnInicio(TEvento evento) override { onInicio_ = std::move(evento); }
    void SetOnFim(TEvento evento) override { onConcluido_ = std::move(evento); }
    std::string CodigoProduto() const override { return codigo_; }
    std::string Descricao() const override { return descricao_; }
    std::string Referencia() const override { return referencia_; }
    std::string CodigoBarras() const override { return codigoBarras_; }
    bool Consultando() const override { return consultando_; }
    int Progresso() const override { return consultadas_; }
    double EstoqueTotal() const override;
    int QuantidadeLojas() const override;
    // Empties the rows; answers still on their way are dropped.
    void Limpar() override;

private:
    void Resposta(core::TCustomTask& tarefa, unsigned consulta);
    void Alterado();

    TAmbienteConsultaEstoqueLojas ambiente_;
    std::unique_ptr<db::TClientDataSet> cdsEstoque_;
    std::unique_ptr<core::TBackgroundTaskRunner> runner_;
    std::string codigo_, descricao_, referencia_, codigoBarras_;
    bool consultando_ = false;
    bool destruindo_ = false;
    int pendentes_ = 0;
    int consultadas_ = 0;
    double estoqueLocal_ = 0;
    double totalRemoto_ = 0;
    unsigned consulta_ = 0;  // serial of the current query; older answers are dropped
    TEvento onAlteracao_, onInicio_, onConcluido_;
};

// Registers TConsultaEstoqueLojasModel, each made on
// TAmbienteConsultaEstoqueLojas::Padrao(), as the screens' stock-across-stores model.
void RegistrarConsultaEstoqueLojasModelPadrao();

}  // namespace compartilhado
