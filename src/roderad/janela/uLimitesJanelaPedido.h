#pragma once
// The columns the order window's boxes feed. Each box (found by its object
// name) takes at most what its column can store, read from the database's
// catalogue: the customer's name the order's NOMECLIENTE, the quantity and the
// unit price the item's QTDE and VALORUNIT, and so on; the product box the
// column the product is looked up by (the barcode, the reference or the
// product code, as the station and the company parameters say). Percentages
// take at most three digits before their decimals. The boxes of a code (the
// customer, the salesperson, the broker, the carrier, the intermediary and
// the product) take the whole text and refuse, when left, a code longer than
// their column holds (ui::CaixaCodigo): a code cut to the column could be
// another record's.
//
// Boxes made later (the instalment panel, the note's editor) are bounded when
// this runs again once they exist; a box already bounded is bounded again to
// the same limits. Reads the catalogue in tx; commits nothing.
class QWidget;

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TParametrosPedido;

void LimitarCaixasPedido(QWidget& janela, const TParametrosPedido& parametros, db::Database& banco,
                         db::Transaction& tx);

}  // namespace roderad
