/*
 * Gives the base-class tests a schema and a concrete class to run against. A suite runs the table
 * DDL first, then builds the module on a database and transaction. The constructor fixes the
 * select, source table and update statement, Localizar adds the key filter and opens the query,
 * and the accessors work on the row that is then current.
 */
#pragma once
// A person table with every column the address, person and code-description
// bases read, and a module over it, for the tests of those bases.
#include <string>

#include "ConexaoTeste.h"
#include "brevanto/uCodDescBizObj.h"
#include "brevanto/uPessoas.h"

namespace brevanto::teste {

inline const char* const kTabelaPessoas =
    "create table T_PESSOA (ID integer not null primary key, NOME varchar(60), "
    "AENDERECO varchar(60), ABAIRRO varchar(30), ACIDADE varchar(30), AUF char(2), ACEP varchar(8), "
    "AFONE varchar(20), AEMAIL varchar(60), ASITE varchar(60), NNUMERO integer, COD_MUNICIPIO varchar(7), "
    "COD_PAIS varchar(4), APONTO_REFERENCIA varchar(60), ARAZAOSOCIAL varchar(60), AFANTASIA varchar(60), "
    "AAPELIDO varchar(30), ATIPO char(1), ACGC varchar(14), ACGF varchar(20), ACPF varchar(11), ARG varchar(20), "
    "OBSERVACOES varchar(200), ACODBANCO varchar(3), AAGENCIA varchar(10), ACONTA varchar(15), "
    "ACONTATO varchar(40), GFOTO blob sub_type 0, ADESCRICAO varchar(40))";

// Localizar by ID; writes through the update object.
template <class Base>
class TModuloPessoa : public Base {
public:
    TModuloPessoa(db::Database* database, db::Transaction* transaction) : Base(database, transaction) {
        this->qryDados.SelectList = "*";
        this->qryDados.FromClause = "T_PESSOA";
        // Only these five columns are written back. ID and NOME are not among them, so a value set
        // through SetCodigo or SetNome is not part of this update.
        this->IBUpdateSQL1.ModifySQL().SetText(
            "update T_PESSOA set AENDERECO = :AENDERECO, NNUMERO = :NNUMERO, ADESCRICAO = :ADESCRICAO, "
            "ACPF = :ACPF, ACONTATO = :ACONTATO where ID = :OLD_ID");
    }
    // Clearing the list first keeps a second call from stacking conditions. The parameter is set
    // after the rebuild because :ID comes from the condition just added. With no match it returns
    // false and leaves the query open and empty.
    bool Localizar(const rtl::Variant& chave) override {
        this->qryDados.Close();
        this->qryDados.WhereList.Clear();
        this->qryDados.WhereList.Add("ID = :ID");
        this->qryDados.RebuildSQL();
        this->qryDados.ParamByName("ID").SetValue(chave);
        this->qryDados.Open();
        return !this->qryDados.IsEmpty();
    }
};

class TPessoaTeste : public TModuloPessoa<TPessoas> {
public:
    using TModuloPessoa<TPessoas>::TModuloPessoa;
    rtl::Variant GetCodigo() override { return DataSet().FieldByName("ID").Value(); }
    std::string GetNome() override { return DataSet().FieldByName("NOME").AsString(); }
    void SetCodigo(const rtl::Variant& v) override { DataSet().FieldByName("ID").SetValue(v); }
    void SetNome(const std::string& v) override { DataSet().FieldByName("NOME").SetAsString(v); }
};

}  // namespace brevanto::teste
