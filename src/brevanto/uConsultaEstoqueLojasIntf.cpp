#include "uConsultaEstoqueLojasIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

TConsultaEstoqueLojasModelFactory& Fabrica() {
    static TConsultaEstoqueLojasModelFactory fabrica;
    return fabrica;
}

}  // namespace

void RegistrarConsultaEstoqueLojasModel(TConsultaEstoqueLojasModelFactory fabrica) { Fabrica() = std::move(fabrica); }

std::unique_ptr<IConsultaEstoqueLojasModel> CriarConsultaEstoqueLojasModel() {
    if (!Fabrica()) throw core::EOperationError("A consulta de estoque das lojas não está disponível");
    return Fabrica()();
}

}  // namespace brevanto
