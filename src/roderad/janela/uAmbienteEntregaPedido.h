#pragma once
// What the delivery side of the order window (the delivery, carrier and
// intermediary pages) takes from the program: the connection its look-ups run
// on, the current company, the postal-code web look-up, the supplier search,
// the right to view suppliers and the text dialog of a registered address.
// CompletarAmbienteEntrega fills what is left empty from the program's
// connection, company and logged user it is handed.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brevanto {
class TConnection;
class TEmpresas;
class TUsuarios;
}  // namespace brevanto
namespace core {
class ICepInfo;
}

namespace roderad {

struct TAmbienteEntregaPedido {
    // The look-ups of postal codes, cities, addresses, carriers and
    // intermediaries run on its default transaction (none: nothing is looked up).
    brevanto::TConnection* conexao = nullptr;
    // The current company: its code (carriers and intermediaries are the
    // company's suppliers) and its state and city (a typed street takes them).
    std::string empresa;
    std::string ufEmpresa, cidadeEmpresa;
    // A postal code the table lacks (none: the postal-code web service).
    std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)> consultaCep;
    // The supplier search: carriers only, or with its default options; the chosen code.
    std::function<std::optional<std::int32_t>(bool transportadores)> pesquisarFornecedor;
    // Whether the logged user may view the suppliers ("FORNECEDORES").
    std::function<bool()> podeConsultarFornecedores;
    // "+": registers or finds a delivery address for an order without a
    // registered customer; true with its id.
    std::function<bool(std::optional<std::int32_t> cliente, std::int32_t& id)> cadastrarEndereco;
    // The text dialog (caption, text) of a registered address.
    std::function<void(const std::string& titulo, const std::string& texto)> mostrarInfo;
};

// Fills what is left empty from the process-wide connection, company and
// user, and the program's dialogs.
void CompletarAmbienteEntrega(TAmbienteEntregaPedido& a, brevanto::TConnection* conexao, brevanto::TEmpresas* empresas,
                              brevanto::TUsuarios* usuarios);

}  // namespace roderad
