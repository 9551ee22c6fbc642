#pragma once
// Rules of the delivery-address dialog (TfrmDlgCadEnderecos): the fields a
// postal code or a city fills, the checks of the Ok button in their order and
// the find-or-insert of the address row. Widget-free.
//
// GravarEnderecoCadastro runs in the transaction passed (the process-wide
// default one) and does not commit: the order commits the new row with itself.
// Two stations registering the same new address at once may both insert it
// (nothing in ENDERECOS is unique); each order then points at its own row.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace core {
class ICepInfo;
}

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

// The dialog's record (cdsEndereco). Empty texts are empty, not null.
struct TEnderecoCadastro {
    std::string tipo = "R", descricao;
    bool principal = false;
    std::string aendereco, acidade, abairro, auf, acep, codMunicipio, codPais = "1058", apontoReferencia;
    std::string nnumero;  // as typed: empty means "not filled"
};

// A changed CEP: street (type and name), district, city, state, IBGE code and
// country "1058" from the postal-code table; all six cleared when unknown.
// `consultaCep` looks up a code the table lacks (empty: the postal-code web
// service).
void AplicarCepCadastro(db::Database& banco, db::Transaction& tx, TEnderecoCadastro& e,
                        const std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)>& consultaCep = {});
// A changed city: its IBGE code in the state of `auf`; empty when there is none.
void AplicarCidadeCadastro(db::Database& banco, db::Transaction& tx, TEnderecoCadastro& e);

// The checks of the Ok button, in order; each raises its validation error.
// `campo` receives the name of the box that holds the fault ("descricao",
// "cep", "uf", "cidade", "municipio", "bairro", "endereco", "numero").
void ValidarEnderecoCadastro(db::Database& banco, db::Transaction& tx, const TEnderecoCadastro& e,
                             std::string* campo = nullptr);

// The id of an ENDERECOS row equal to the address in all nine columns
// (country "1058"), inserting one when there is none.
std::int32_t GravarEnderecoCadastro(db::Database& banco, db::Transaction& tx, const TEnderecoCadastro& e);

}  // namespace roderad
