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

namespace core {
class ICepInfo;
}

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {
class IRendivaServicos;
}

namespace roderad {

struct TPedidoCabecalho;

// One entry of the order's fixed lists: the stored code and the caption shown.
struct TOpcaoEntrega {
    std::string codigo, texto;
};
// The delivery types (cboTipoEntrega): "B", "R", "T", "E".
const std::vector<TOpcaoEntrega>& TiposEntrega();
// The freight types: "0" to "4" and "9".
const std::vector<TOpcaoEntrega>& TiposFrete();
// The presence indicators (dvcbIndPres): "0" to "5" and "9".
const std::vector<TOpcaoEntrega>& IndicadoresPresenca();
// The intermediary indicators (cboIndIntermed): "0" and "1".
const std::vector<TOpcaoEntrega>& IndicadoresIntermediador();

// PedidoVR_FRETEChange: a freight with an empty or "9" freight type makes it "1".
void AplicarFrete(TPedidoCabecalho& cab);
// A change of the presence indicator: "0", "1", "5" give intermediary "0"; "2" gives "1".
void AplicarIndicadorPresenca(TPedidoCabecalho& cab);
// A change of the intermediary indicator: "0" clears the intermediary.
void AplicarIndicadorIntermediador(TPedidoCabecalho& cab);
// A change of the intermediary code: its name and CPF/CNPJ from `fornecedor`
// of the company; an unknown code clears them after the error box. Answers
// the intermediary's kind (`atipo`, "J" a company), "" when there is none.
std::string AplicarIntermediador(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab,
                                 const std::string& empresa);
// The intermediary's document as the window shows it: a company's with the
// CNPJ mask, a person's with the CPF mask; without the kind, 14 digits are a
// CNPJ and 11 a CPF.
std::string DocumentoIntermediadorFormatado(const std::string& documento, const std::string& tipo);

// VerificarIntermediador; `focar` receives "indicador" or "codigo" before an error.
void VerificarIntermediador(db::Database& banco, db::Transaction& tx, const TPedidoCabecalho& cab,
                            const std::function<void(const std::string& onde)>& focar = {});

// PedidoVR_TROCO_PARAValidate with the new value (none: empty). Sets the
// field to 0 where the refusal says so.
void ValidarTrocoPara(TPedidoCabecalho& cab, std::optional<double> valor, bool formaPgtoAVista);
// VerificarTrocoEntrega at saving; `focar` receives "troco" or "formapgto" before an error.
void VerificarTrocoEntrega(const TPedidoCabecalho& cab, bool formaPgtoAVista, bool formaPgtoAFaturar,
                           int personalizacao, const std::function<void(const std::string& onde)>& focar = {});

// ---- the delivery address ---------------------------------------------------------------------------

// One entry of the registered-address list: "C" the customer's, "T" the broker's.
struct TEnderecoRegistrado {
    std::string tipo, descricao, aendereco, abairro, acidade, auf, acep, codMunicipio, codPais, apontoReferencia;
    std::int32_t nnumero = 0;
};
// The customer's main and billing addresses and its further ones, those with a district and a city.
std::vector<TEnderecoRegistrado> ListarEnderecosCliente(db::Database& banco, db::Transaction& tx, std::int32_t cliente);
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

// ---- the address cascade -----------------------------------------------------------------------------

// A postal code as the postal-code table gives it.
struct TCepEncontrado {
    std::string logradouroCompleto, bairro, cidade, codMunicipio, uf;
};
// The postal-code table's row of a CEP (none: not registered). `consultaCep`
// looks up a code the table lacks (empty: the postal-code web service).
std::optional<TCepEncontrado> LocalizarCep(
    db::Database& banco, db::Transaction& tx, const std::string& cep,
    const std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)>& consultaCep = {});

// The field rules of the delivery address on the order's header, in the order
// the order window runs them. Each write runs the rules of its own field at
// once, as the dataset's change events do.
class TRegrasEnderecoEntrega {
public:
    struct TAmbiente {
        std::function<std::optional<TCepEncontrado>(const std::string& cep)> localizarCep;
        // The state and city of the current company (the street rule).
        std::string ufEmpresa, cidadeEmpresa;
        // The IBGE code of the city chosen in the address frame's list.
        std::function<std::string(const std::string& cidade)> codigoCidade;
    };
    // The customer's address, when the order's customer is held.
    struct TEnderecoCliente {
        std::string acep, aendereco, auf, codMunicipio, acidade, abairro, apontoReferencia, codPais;
        std::int32_t nnumero = 0;
    };

    explicit TRegrasEnderecoEntrega(TAmbiente ambiente);

    // The registered customer's own address (none when the customer is not registered).
    static std::optional<TEnderecoCliente> LerEnderecoCliente(db::Database& banco, db::Transaction& tx,
                                                              std::int32_t cliente);

    // A new delivery type: "E" or "T" copy the customer's address when its
    // street, district and city are all filled (CEP, number and country always,
    // the others only into empty fields).
    void DefinirTipoEntrega(TPedidoCabecalho& cab, const std::string& tipo,
                            const std::optional<TEnderecoCliente>& cliente);
    // A new CEP: a registered one fills street, district, city, IBGE code,
    // country "1058" and state; an empty or unknown one clears them. Nothing
    // is looked up while `carregandoEndereco` is on.
    void DefinirCep(TPedidoCabecalho& cab, const std::string& cep);
    // A new street: non-blank sets the company's state and city; blank clears
    // number, district, state and city.
    void DefinirLogradouro(TPedidoCabecalho& cab, const std::string& logradouro);
    // A new city: the IBGE code of the frame's city.
    void DefinirCidade(TPedidoCabecalho& cab, const std::string& cidade);

    // On while END_ENTREGA_ID is being applied.
    bool carregandoEndereco = false;

private:
    TAmbiente ambiente_;
};

// The IBGE code of a city by its name, preferring the city of the state given
// ("" when there is no such city).
std::string CodigoIbgeCidade(db::Database& banco, db::Transaction& tx, const std::string& cidade,
                             const std::string& uf);

// ---- the carrier --------------------------------------------------------------------------------------

// A change of TRANSP_ID: the carrier's name (registration type "T" of the
// company). An inactive carrier raises "Transportador inativo. Verifique e
// tente novamente" (after `focar`, the code stays); an unknown one clears the
// code after the warning "Transportador Inválido!". "" for an empty code.
std::string AplicarTransportador(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab,
                                 const std::string& empresa, const std::function<void()>& focar = {});
// The right the carrier and intermediary searches need: unless the order is
// being inserted, viewing "FORNECEDORES"; "Acesso negado" otherwise.
void VerificarPermissaoPesquisaFornecedor(bool inserindo, bool podeConsultarFornecedores);
// The options text of the carrier search.
std::string OpcoesPesquisaTransportador();

// ---- Ctrl+E through the registered addresses -------------------------------------------------------

// The walk of repeated Ctrl+E on the delivery-type list: the first press
// focuses the list and goes to the first address; each further press copies
// the current address into the order and moves on (the first again after the
// last). Answers the description selected in the lookup ("" when none).
class TCicloEnderecos {
public:
    // Ctrl+E; `listaTemFoco`: the delivery-type list already has the focus.
    std::string Avancar(TPedidoCabecalho& cab, const std::vector<TEnderecoRegistrado>& lista, bool listaTemFoco);
    std::size_t posicao = 0;
};

// The address block the "..." button shows for a registered address.
std::string TextoEnderecoRegistrado(const TEnderecoRegistrado& e);

// The progress window of the hand-off, opened and closed by the caller's screens.
class IJanelaProgresso {
public:
    virtual ~IJanelaProgresso() = default;
    virtual void Mensagem(const std::string& texto) = 0;
};
// EnviarEntregaPlataforma with its progress window "Enviando a entrega...":
// opened before the send, fed with the service's texts, closed in every case
// before it returns, so the caller's answer is never shown under it.
bool EnviarEntregaComProgresso(brevanto::IRendivaServicos& servico, std::int32_t pedidoId,
                               const std::function<std::unique_ptr<IJanelaProgresso>(const std::string&)>& abrir,
                               std::int64_t& transacao);

// EnviarEntregaPlataforma: hands the finalised order to the delivery platform,
// showing its progress texts through `progresso`; true when the platform took
// it, with the platform's transaction number in `transacao`. Shows no box:
// the caller tells the clerk, together with the other outside steps.
bool EnviarEntregaPlataforma(brevanto::IRendivaServicos& servico, std::int32_t pedidoId,
                             const std::function<void(const std::string&)>& progresso, std::int64_t& transacao);

}  // namespace roderad
