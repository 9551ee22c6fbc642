/*
 * Keeps the single maker of store-stock models in a function-local static, so registering works
 * even during another file's static initialization.
 */
#include "uConsultaEstoqueLojasIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

TConsultaEstoqueLojasModelFactory& FabricaConsultaEstoqueLojas() {
    static TConsultaEstoqueLojasModelFactory fabrica;
    return fabrica;
}

}  // namespace

void RegistrarConsultaEstoqueLojasModel(TConsultaEstoqueLojasModelFactory fabrica) {
    FabricaConsultaEstoqueLojas() = std::move(fabrica);
}

std::unique_ptr<IConsultaEstoqueLojasModel> CriarConsultaEstoqueLojasModel() {
    // Tested first because calling an empty std::function would throw std::bad_function_call
    // instead of this message.
    if (!FabricaConsultaEstoqueLojas())
        throw core::EOperationError("A consulta de estoque das lojas não está disponível");
    return FabricaConsultaEstoqueLojas()();
}

}  // namespace brevanto
