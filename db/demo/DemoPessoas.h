#pragma once
// Demo rows of companies, users, places, accounts, suppliers, salespeople and
// customers. Users: 0 "ADMINISTRADOR" (every right, the one supervisor) with
// the password "admin123"; 1 "VENDEDOR" and 2 "CAIXA" (no supervisors, of the
// cash neither) with the password "1234"; the salespeople 1 to 7 with "1234".
// Each stored as a salted PBKDF2 hash with a salt of its own, so equal
// passwords never show as equal texts. Station 1 is bound to sector 1.
#include <cstddef>
#include <cstdint>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// The stored hashes of the demo passwords: "admin123" of user 0, "1234" of
// user 1 (kHashSenhaDemo), of user 2 and of the salespeople 1 to 7, each
// with its own salt.
extern const char* const kHashSenhaAdmin;
extern const char* const kHashSenhaDemo;
extern const char* const kHashSenhaCaixa;
extern const char* const kHashSenhaVendedores[7];

// Everything above, with 2,500 customers per unit of scale and, after them,
// the company's own branch as a customer (GerarClienteFilial).
void GeneratePessoas(db::Database& database, db::Transaction& tx, int scale);

// Customers of company "01" with codes primeiroCodigo .. primeiroCodigo +
// quantidade - 1: names "<FIRST> <SURNAME> <SURNAME>", every fifth a company
// with a CNPJ, the others with a CPF (valid check digits, unique per code).
// The customers generator is advanced past the last code.
void GerarClientes(db::Database& database, db::Transaction& tx, std::int64_t primeiroCodigo, std::int64_t quantidade);

// The customer with the code that shares the company's CNPJ base (its branch
// 0002): the one a transfer (DAT) can be keyed for. The customers generator is
// advanced to the code.
void GerarClienteFilial(db::Database& database, db::Transaction& tx, std::int64_t codigo);

// A state registration valid under the rule of the state (one of the demo
// customers' states: CE, SP, RJ, PE, BA, MG), made from the seed; "ISENTO"
// for another state.
std::string InscricaoEstadualDemo(std::int64_t semente, const std::string& uf);

// The name GerarClientes gives the customer with the code.
const char* NomeCliente(std::int64_t codigo, char* buffer, std::size_t tamanho);
// The CPF (11 digits) or CNPJ (14 digits) GerarClientes gives the customer.
void DocumentoCliente(std::int64_t codigo, char* buffer, std::size_t tamanho);

}  // namespace dbcreate::demo
