#pragma once
// The stock of one product across the company's stores, as the screens see
// it. The model itself (it asks each store's application server on a task of
// its own) lives in a later layer, which registers its maker here at start-up;
// the screens make a fresh model per frame through CriarConsultaEstoqueLojasModel.
// Tests register a fake.
#include <functional>
#include <memory>
#include <string>

namespace db {
class TDataSet;
}

namespace brevanto {

// Status codes of a store's row (the values of TStatusServicoRemoto in uConstantes.h).
enum TStatusLojaRemota : int { ssrParado = 0, ssrInacessivel = 1, ssrConsultando = 2, ssrConcluido = 3 };

class IConsultaEstoqueLojasModel {
public:
    using TEvento = std::function<void(IConsultaEstoqueLojasModel& sender)>;
    virtual ~IConsultaEstoqueLojasModel() = default;

    // Empties the rows, lists this store ("Esta Loja", id 0) with its local
    // stock, then one row per remote store, each filled when its server answers.
    virtual void Consultar(const std::string& codigoProduto) = 0;
    // One row per store: id, nome_empresa, nestoqatual, cod_status, desc_status,
    // nprecovenda, dult_atlz_preco, dultimacompra.
    virtual db::TDataSet& Dados() = 0;
    // Handlers, called on the user-interface thread: after every row change,
    // before the remote queries start, and when no store is pending.
    virtual void SetOnAlteracao(TEvento evento) = 0;
    virtual void SetOnInicio(TEvento evento) = 0;
    virtual void SetOnFim(TEvento evento) = 0;
    virtual std::string CodigoProduto() const = 0;
    virtual std::string Descricao() const = 0;
    virtual std::string Referencia() const = 0;
    virtual std::string CodigoBarras() const = 0;
    virtual bool Consultando() const = 0;     // stores still pending
    virtual int Progresso() const = 0;        // finished rows
    virtual double EstoqueTotal() const = 0;  // this store plus every remote answer
    virtual int QuantidadeLojas() const = 0;
    virtual void Limpar() = 0;
};

using TConsultaEstoqueLojasModelFactory = std::function<std::unique_ptr<IConsultaEstoqueLojasModel>()>;

// Registers the maker (an empty one removes it).
void RegistrarConsultaEstoqueLojasModel(TConsultaEstoqueLojasModelFactory fabrica);

// A new model from the registered maker; without one raises
// core::EOperationError "A consulta de estoque das lojas não está disponível".
std::unique_ptr<IConsultaEstoqueLojasModel> CriarConsultaEstoqueLojasModel();

}  // namespace brevanto
