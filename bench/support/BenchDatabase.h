#pragma once
// Databases the benchmarks build on a fresh copy of the test database.
#include <memory>
#include <string>
#include <string_view>

#include "support/TestDatabase.h"

namespace benchsupport {

// The value of one of testsupport::ConnectionParams() ("user_name", "password",
// ...); empty when absent.
std::string ConnectionParam(std::string_view name);

// A fresh database (label names the copy) with table `table` of `rows` rows in
// ten columns (ID, NOME, VAL, QTD, DT, COD, FLAG, BIG, VAL4, DESCR), read once
// through warmSql so that the server's page cache does not penalise the first
// benchmark.
std::unique_ptr<testsupport::TestDatabase> MakeRowsDatabase(std::string_view label, const std::string& table, int rows,
                                                            const std::string& warmSql);

}  // namespace benchsupport
