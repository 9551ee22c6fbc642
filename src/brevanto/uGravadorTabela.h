#pragma once
// TGravadorTabela: the update event of a business object's main query that
// writes through the table updater (TTableDataUpdater, the same statements),
// keeping each distinct statement prepared for the module's life, so that a
// module writing many rows of the same shape prepares each statement once.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "rtl/Variant.h"

namespace db {
class TIBUpdateSQL;
}

namespace brevanto {

class TGravadorTabela {
public:
    // Table, key column(s) (one name, or an array of names) and the columns
    // never set by an update ("A,B").
    TGravadorTabela(std::string tabela, rtl::Variant chaves, std::string excluidos);
    ~TGravadorTabela();
    TGravadorTabela(const TGravadorTabela&) = delete;
    TGravadorTabela& operator=(const TGravadorTabela&) = delete;

    // Writes the record being applied; exactly one row must change ("Update
    // Failed" otherwise). Sets the action to applied unless it raises.
    void Gravar(db::TDataSet& dataSet, db::TUpdateKind tipo, db::TUpdateAction& acao);

private:
    struct Entrada;
    std::string tabela_;
    rtl::Variant chaves_;
    std::string excluidos_;
    std::vector<std::unique_ptr<Entrada>> cache_;
    bool nomesProntos_ = false;
    std::vector<std::string> chavesForma_;
    std::vector<std::string> excluidosForma_;
    std::string forma_;
};

}  // namespace brevanto
