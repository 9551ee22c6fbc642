#pragma once
// A free-text note in the history of one stored order (the rules of
// TfrmDlgLancHistPed, apart from the window): the document types offered,
// the customer name of an order found by type and number, and the note
// written as a roderad_hist row with the order's current status and the
// logged user.
//
// The note is written in the given transaction (the connection's default one
// in the program) and committed keeping its context; when it fails the
// transaction is rolled back keeping its context and nothing is written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TTipoHistorico {
    const char* descricao;
    char letra;
};
// The types offered, in the order of the list: "P", "V", "O", "T".
const std::vector<TTipoHistorico>& TiposHistorico();
// The list entry of a type letter; none for a type the list does not offer
// (a service order "S", for example), so a note never lands on another type.
std::optional<int> IndiceTipoHistorico(const std::string& letra);

class TLancHistPed {
public:
    // Reads and writes in this database and transaction (the program passes
    // the connection's of its context); both must outlive the object.
    TLancHistPed(db::Database& database, db::Transaction& transacao);

    // The id of the current company's order of this type and number
    // (TBaseRoderad::IdPorNumero); none when there is no such order.
    std::optional<std::int32_t> IdPedido(char tipo, std::int32_t numero);
    // The customer name of that order; none when there is no such order.
    std::optional<std::string> NomeCliente(char tipo, std::int32_t numero);
    std::optional<std::string> NomeClientePorId(std::int32_t pedidoId);
    // The note for the order of this type and number (or of this id: the
    // order a user picked), by the logged user (usuario -1) or the given one,
    // with the order's current status; then commits. No order:
    // core::ERecNotFoundError "Pedido/OS não encontrado".
    void Lancar(char tipo, std::int32_t numero, const std::string& nota, std::int32_t usuario = -1);
    void LancarPorId(std::int32_t pedidoId, const std::string& nota, std::int32_t usuario = -1);

    // The database and the transaction the orders are read in.
    db::Database& Database() const { return database_; }
    db::Transaction& Transacao() const { return transacao_; }

private:
    db::Database& database_;
    db::Transaction& transacao_;
};

}  // namespace roderad
