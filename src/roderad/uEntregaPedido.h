#pragma once
// Delivery data of an order header: the freight type, the presence and
// intermediary indicators with the check before finalising, the change amount
// of an own delivery and the hand-off of a finalised own delivery to the
// delivery platform. Widget-free; statements run in the transaction passed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {
class IRendivaServicos;
}

namespace roderad {

struct TPedidoCabecalho;

// PedidoVR_FRETEChange: a freight with an empty or "9" freight type makes it "1".
void AplicarFrete(TPedidoCabecalho& cab);
// A change of the presence indicator: "0", "1", "5" give intermediary "0"; "2" gives "1".
void AplicarIndicadorPresenca(TPedidoCabecalho& cab);
// A change of the intermediary indicator: "0" clears the intermediary.
void AplicarIndicadorIntermediador(TPedidoCabecalho& cab);
// A change of the intermediary code: its name and CPF/CNPJ from `fornecedor`
// of the company; an unknown code clears them after the error box.
void AplicarIntermediador(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab,
                          const std::string& empresa);

// VerificarIntermediador; `focar` receives "indicador" or "codigo" before an error.
void VerificarIntermediador(db::Database& banco, db::Transaction& tx, const TPedidoCabecalho& cab,
                            const std::function<void(const std::string& onde)>& focar = {});

// PedidoVR_TROCO_PARAValidate with the new value (none: empty). Sets the
// field to 0 where the refusal says so.
void ValidarTrocoPara(TPedidoCabecalho& cab, std::optional<double> valor, bool formaPgtoAVista);
// VerificarTrocoEntrega at saving.
void VerificarTrocoEntrega(const TPedidoCabecalho& cab, bool formaPgtoAVista, bool formaPgtoAFaturar,
                           int personalizacao);

// ---- the delivery address ---------------------------------------------------------------------------

// One entry of the registered-address list: "C" the customer's, "T" the broker's.
struct TEnderecoRegistrado {
    std::string tipo, descricao, aendereco, abairro, acidade, auf, acep, codMunicipio, codPais, apontoReferencia;
    std::int32_t nnumero = 0;
};
// The customer's main and billing addresses and its further ones, those with a district and a city.
std::vector<TEnderecoRegistrado> ListarEnderecosCliente(db::Database& banco, db::Transaction& tx,
                                                        std::int32_t cliente);
// The broker's address ("Corretor"), when it has a district and a city.
std::vector<TEnderecoRegistrado> ListarEnderecosCorretor(db::Database& banco, db::Transaction& tx,
                                                         std::int32_t corretor);
// CopiarEnderecoSelecionado.
void CopiarEnderecoSelecionado(TPedidoCabecalho& cab, const TEnderecoRegistrado& e);
// A change of END_ENTREGA_ID: the row's address (country "1058"), or cleared.
void CarregarEnderecoEntrega(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab);
// At saving: points END_ENTREGA_ID at an ENDERECOS row equal to the order's
// address in every column, made when there is none. A row other orders point
// at is never rewritten, so an address changed on one order leaves the others.
void GravarEnderecoEntrega(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab);

// EnviarEntregaPlataforma: hands the finalised order to the delivery platform,
// showing its progress texts through `progresso`; true when the platform took it.
bool EnviarEntregaPlataforma(brevanto::IRendivaServicos& servico, std::int32_t pedidoId,
                             const std::function<void(const std::string&)>& progresso);

}  // namespace roderad
