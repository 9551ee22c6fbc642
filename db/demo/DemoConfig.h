#pragma once
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// The database version the demo parameters carry (ver_major, ver_minor,
// ver_build): a program of version 1.0.x.0 runs on the demo database.
constexpr int VersaoBancoDemoMajor = 1;
constexpr int VersaoBancoDemoMinor = 0;
constexpr int VersaoBancoDemoBuild = 0;

// Configuration: the parameter row of company "01" (TABPARAM), its counters row
// (ULTIMOS_NUMEROS) and the stock sectors 1 ("LOJA") and 2 ("DEPOSITO").
// The same at every scale. A product keyed below its minimum stock offers a
// purchase request through the send-item dialog (alert type 1, request
// screen model 1). Credit control is on, so the order window shows each
// customer's account limit and situation. Product photos are on
// (usa_fotos_servidor_wms) without a WMS or photo server
// (tem_integracao_wms off, no address): the product search and the order
// window show what the local photo cache holds.
void GenerateConfig(db::Database& database, db::Transaction& tx, int scale);

}  // namespace dbcreate::demo
