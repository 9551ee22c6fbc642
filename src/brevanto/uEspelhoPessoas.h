#pragma once
// What customers and suppliers share: reading the values of a change (delta)
// and copying a changed customer or supplier to its linked row of the other
// table (the supplier made from a customer keeps the customer's code in
// cliente_id).
#include <string>

#include "db/DataSet.h"

namespace brevanto::pessoas {

// Null or Empty.
bool Nulo(const rtl::Variant& v);
// The value the change carries for the field, else its old value.
rtl::Variant NovoOuAntigo(db::TField& f);
// The change carries a value for the field that differs from its old one.
bool Alterado(db::TField& f);
// The text of the value; "" for Null or Empty.
std::string TextoDe(const rtl::Variant& v);

// The table whose changed row is copied to the other one.
enum class TOrigemEspelho { Cliente, Fornecedor };
// After a change of a customer (or supplier) row, writes its changed mirrored
// columns (name, short name, address, phone, e-mail, RG, IE and IE indicator)
// to the linked supplier (or customer) row in the transaction. Nothing is
// written when none of them changed.
void EspelharAlteracoes(db::Database& database, db::Transaction& transacao, db::TDataSet& delta, TOrigemEspelho origem);

}  // namespace brevanto::pessoas
