/*
 * Reads and writes one text column on the dataset's current row, keeping no copy.
 */
#include "uCodDescBizObj.h"

namespace brevanto {

void TCodDescBizObj::SetDescricao(const std::string& valor) { DataSet().FieldByName("ADESCRICAO").SetAsString(valor); }

std::string TCodDescBizObj::GetDescricao() { return DataSet().FieldByName("ADESCRICAO").AsString(); }

}  // namespace brevanto
