#pragma once
// Small pieces shared by the business objects of companies, users, places,
// accounts, suppliers, salespeople and customers: flag columns, one-value
// statements, the company parameters they read, the system-log line they
// write and the message boxes they show.
//
// Message boxes go through an installed handler: the screens layer installs
// one that calls its dialog service (captions and icons as given); without
// one, the text is written to the process-wide logger at WARN.
#include <cstdint>
#include <functional>
#include <string>

#include "db/DataSet.h"
#include "rtl/Variant.h"

namespace db {
class Database;
class Transaction;
class TField;
class TClientDataSet;
}  // namespace db

namespace brevanto::pessoas {

// ---- flags ("T"/"F" columns) ----

// True when the text begins with "T" (or "t").
bool Flag(const db::TField& campo);
void SetFlag(db::TField& campo, bool valor);

// ---- one-value statements (values always as parameters) ----

// The first column of the first row; Null when there is no row.
rtl::Variant Valor(db::Database& database, db::Transaction& transacao, const std::string& sql,
                   const db::TParamValues& parametros = {});
// The first column of the first row as an integer (0 for no row or Null).
std::int64_t Contar(db::Database& database, db::Transaction& transacao, const std::string& sql,
                    const db::TParamValues& parametros = {});
// Runs a statement that returns no rows; returns the rows affected.
std::int64_t Executar(db::Database& database, db::Transaction& transacao, const std::string& sql,
                      const db::TParamValues& parametros = {});

// ---- company parameters (first row of TABPARAM) ----

// The customer-personalization number (TABPARAM.COD_CLIENTE); 0 without a row.
std::int32_t CodCliente(db::Database& database, db::Transaction& transacao);
// Days a receivable may be overdue before the customer counts as irregular.
std::int32_t DiasAtrasoContas(db::Database& database, db::Transaction& transacao);

// ---- system log ----

// The station number of the station settings (1 when they cannot be read).
std::int32_t EstacaoLocal();
// One row of log_sys in the transaction (no commit): today, now, the text cut
// to 200 characters, the user, the type as two digits and the station.
// A blank text raises "Faltando a descrição do Evento".
void LogEvento(db::Database& database, db::Transaction& transacao, int tipo, const std::string& texto,
               std::int32_t usuario);

// ---- message boxes ----

enum class TIconeMensagem { Aviso, Erro, Informacao };
using TMostrarMensagem = std::function<void(const std::string& texto, const std::string& titulo, TIconeMensagem icone)>;
// Installs the handler (an empty one restores the logger).
void SetMostrarMensagem(TMostrarMensagem handler);
void MostrarMensagem(const std::string& texto, const std::string& titulo, TIconeMensagem icone);
// The warning box of the common forms: caption "Aviso".
void MostrarAviso(const std::string& texto);

// The reconcile handler of a client dataset: the error's text in a box titled
// "Erro aplicando alterações", and the apply is aborted.
void InstalarErroAplicacao(db::TClientDataSet& cds);

}  // namespace brevanto::pessoas
