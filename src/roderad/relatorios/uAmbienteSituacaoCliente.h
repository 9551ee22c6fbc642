#pragma once
// What the customer-situation dialog and report need of the program: where the
// customer is read, the logged user's rights and the settings the pages and
// sections follow. Padrao fills it from the business objects of the context it
// is handed; the dialog and the report read nothing else of the program.
#include <array>
#include <string>

#include "qrGenerico.h"

namespace core {
class TPermissoes;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TAmbienteSituacaoCliente {
    // Where the customer is read and the transaction the reads run in (the
    // dialog's history and averages take a read-only transaction of their own
    // on the same database; the report's master row reads on its own
    // read-only transaction there too).
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // The logged user's rights (none: no financial page or section, no phone
    // numbers).
    const core::TPermissoes* permissoes = nullptr;
    // TConfig's JurosMora and PercMulta: the interest and fine the overdue
    // receivables are shown with.
    double jurosMora = 0;
    double percMulta = 0;
    // TConfig's Situacao(1) .. Situacao(5): the company's names of the
    // financial situations.
    std::array<std::string, 5> situacoes;
    // The station setting "performance.max_reg_hist_cli_compras" (default 10):
    // how many documents the report's purchase history lists.
    int limiteHistorico = 10;
    // What the report's page header prints of the company.
    TCabecalhoRelatorio cabecalho;

    // The program's own: the context's connection and its default
    // transaction, logged user, companies and configuration, and the station
    // settings.
    static TAmbienteSituacaoCliente Padrao(const TContextoPrograma& contexto);
};

}  // namespace roderad
