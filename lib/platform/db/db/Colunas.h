#pragma once
// What a column can store, for the boxes that feed it: the characters of a
// text column, the digits and decimals of a number column. Read from the
// database's own catalogue (a relation's column, views included) or from a
// dataset's field, so no box types a length of its own.
//
//     const db::TTamanhoColuna t = db::TamanhoColuna(db, tx, "RODERAD", "NOMECLIENTE");  // t.caracteres == 60
//
// TamanhoColuna reads the catalogue once per database, relation and column and
// keeps the answer for the process (the schema does not change under a running
// program); the read runs in tx (started when it is not active) and commits
// nothing. Names are upper-case identifiers written in the code, never input:
// any other text raises EClientError. Safe to call from any thread.
#include <string>

#include "db/Field.h"

namespace db {

class Database;
class Transaction;

struct TTamanhoColuna {
    TFieldType tipo = ftUnknown;  // ftUnknown: no such column
    // Text columns: the most characters.
    int caracteres = 0;
    // Number columns: the most significant digits (NUMERIC(15,4): 15; INTEGER:
    // 9, every number of nine digits fits; DOUBLE PRECISION: 15) and the
    // decimals (NUMERIC(15,4): 4; integers: 0; floating point: -1, any
    // number of them within the digits).
    int digitos = 0;
    int decimais = 0;

    bool Existe() const { return tipo != ftUnknown; }
    bool Texto() const { return caracteres > 0; }
    bool Numero() const { return digitos > 0; }
    // The most digits before the decimal separator when `decimaisUsadas`
    // decimals are typed.
    int DigitosInteiros(int decimaisUsadas) const {
        return decimais >= 0 ? digitos - decimais : digitos - (decimaisUsadas > 0 ? decimaisUsadas : 0);
    }
};

// The column of a relation (table or view); tipo ftUnknown when there is none.
TTamanhoColuna TamanhoColuna(Database& db, Transaction& tx, const std::string& tabela, const std::string& coluna);

// What a dataset's field can store: a text field its Size; integers their
// type's digits; a BCD field its precision (18 when unknown) and Size decimals;
// floating point 15 digits. Other fields (dates, blobs, booleans) give tipo
// with no limit.
TTamanhoColuna TamanhoDoCampo(const TField& campo);

}  // namespace db
