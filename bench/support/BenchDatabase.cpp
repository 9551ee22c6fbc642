/*
 * Looks up connection parameters and builds populated databases for benchmarks. Creating the
 * table, filling it and reading it back run in sequence on one connection, with a commit after
 * each step.
 */
#include "BenchDatabase.h"

#include "db/Firebird.h"

namespace benchsupport {

// The name must match the whole text before the first '='; the first match wins.
std::string ConnectionParam(std::string_view name) {
    for (const std::string& linha : testsupport::ConnectionParams()) {
        const auto eq = linha.find('=');
        if (std::string_view(linha).substr(0, eq) == name) return linha.substr(eq + 1);
    }
    return {};
}

std::unique_ptr<testsupport::TestDatabase> MakeRowsDatabase(std::string_view label, const std::string& table, int rows,
                                                            const std::string& warmSql) {
    auto file = std::make_unique<testsupport::TestDatabase>(label);
    auto d = file->Connect();
    db::Transaction tx(*d);
    tx.Start();
    d->ExecuteImmediate(tx, "create table " + table +
                                " (ID integer not null primary key, NOME varchar(40), "
                                "VAL numeric(15,2), QTD double precision, DT timestamp, COD char(10), FLAG boolean, "
                                "BIG bigint, VAL4 numeric(18,4), DESCR varchar(60))");
    // The new table must be committed before the insert block can be prepared against it.
    tx.Commit();
    tx.Start();
    // The loop runs on the server, so the rows need no round trip each. IDs go from 0 to rows - 1;
    // row 4 gets VAL 5.00, COD 'C4', FLAG true and BIG 4000012.
    d->ExecuteImmediate(tx,
                        "execute block as declare i integer = 0; begin "
                        "while (i < " +
                            std::to_string(rows) +
                            ") do begin "
                            "insert into " +
                            table +
                            " values (:i, 'Cliente ' || :i, :i * 1.25, :i / 3.0, "
                            "dateadd(:i second to timestamp '2024-01-01 00:00:00'), 'C' || mod(:i, 1000), "
                            "mod(:i, 2) = 0, :i * 1000003, :i * 0.0001, 'Descrição do produto número ' || :i); "
                            "i = i + 1; end end");
    tx.Commit();
    db::Statement q(*d, tx, warmSql);
    q.Open();
    // Rows are discarded; fetching to the end is what makes the server read the pages.
    while (q.Fetch()) {
    }
    tx.Commit();
    return file;
}

}  // namespace benchsupport
