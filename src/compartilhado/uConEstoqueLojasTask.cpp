/*
 * Asks one store's server for a product's stock and turns the outcome, good or bad, into JSON plus
 * a data value. The constructor fills in the row as it stands before an answer; Execute builds a
 * configuration for that store, makes a client from it and overwrites the row. Standard exceptions
 * end as a code and message in the JSON.
 */
#include "uConEstoqueLojasTask.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "uBvAppServerClientIntf.h"

namespace compartilhado {

namespace {

// A price or date of the answer as a JSON number (dates as their day count), or null.
nlohmann::json Numero(const rtl::Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return nullptr;
    return v.AsDouble();
}

}  // namespace

TCarregarEstoqueLojaTask::TCarregarEstoqueLojaTask(int idLoja, std::string nomeEmpresa, std::string tipo,
                                                   std::string codigoProduto, std::string senha, std::string usuario,
                                                   std::string apiVersion, std::string endPoint,
                                                   TBvAppServerClientFactory criarCliente)
    : idLoja_(idLoja),
      nomeEmpresa_(std::move(nomeEmpresa)),
      tipo_(std::move(tipo)),
      codigoProduto_(std::move(codigoProduto)),
      senha_(std::move(senha)),
      usuario_(std::move(usuario)),
      apiVersion_(std::move(apiVersion)),
      endPoint_(std::move(endPoint)),
      criarCliente_(std::move(criarCliente)) {
    auto json = std::make_shared<nlohmann::json>(nlohmann::json::object());
    (*json)["id"] = idLoja_;
    (*json)["nome_empresa"] = nomeEmpresa_;
    (*json)["nestoqatual"] = 0;
    SetJson(std::move(json));
    // -1 stands until the last line of the success path, so a throw at an earlier point leaves the
    // task marked as failed.
    SetData(rtl::Variant(-1));
}

void TCarregarEstoqueLojaTask::Execute() {
    nlohmann::json& json = *GetJson();
    try {
        auto config = core::TConfiguration::Create();
        config->SetString("server.end_point", endPoint_);
        config->SetString("server.api_version", apiVersion_);
        config->SetString("webserver.auth.username", usuario_);
        config->SetString("webserver.auth.password", senha_);
        config->SetString("webserver.auth.type", "BASIC");
        // Calling an empty std::function would throw std::bad_function_call; testing first gives a
        // message the user can read.
        if (!criarCliente_) throw core::EOperationError("O cliente do servidor das lojas não está disponível");
        auto cliente = criarCliente_(config);
        TEstoqueSimplificado estoque;
        cliente->ConsultarEstoque(codigoProduto_, tipo_, estoque);
        // Copied after ConsultarEstoque has returned: it may throw with the record partly filled,
        // and those figures must not reach the JSON.
        json["nestoqatual"] = estoque.disp;
        json["nprecovenda"] = Numero(estoque.precoVendaVarejoAP);
        json["dult_atlz_preco"] = Numero(estoque.dtUltAtlzPreco);
        json["dultimacompra"] = Numero(estoque.dtUltCompra);
        SetData(rtl::Variant(0));
    } catch (const ERespostaLojaInvalida& e) {
        // Handlers are tried in order, so the narrower type has to stand before std::exception to
        // get its own code.
        core::GetLogger()->LogException(e);
        json["cod"] = "002";
        json["msg"] = e.what();
    } catch (const std::exception& e) {
        core::GetLogger()->LogException(e);
        json["cod"] = "001";
        json["msg"] = e.what();
    }
}

}  // namespace compartilhado
