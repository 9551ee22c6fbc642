/*
 * Works out how much a column or a dataset field can hold and gives it as a TTamanhoColuna.
 * TamanhoColuna checks both names, looks in a map shared under a mutex, and on a miss has Ler
 * query the catalogue and turn type code, length, precision and scale into limits. TamanhoDoCampo
 * works from a TField alone, with neither query nor map. Both use the digit constants below, so a
 * plain integer column and a field of the same type report the same digits.
 */
#include "db/Colunas.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "db/Firebird.h"
#include "db/Run.h"

namespace db {
namespace {

// Catalogue type codes (rdb$fields.rdb$field_type).
constexpr int kSmallint = 7;
constexpr int kInteger = 8;
constexpr int kFloat = 10;
constexpr int kDate = 12;
constexpr int kTime = 13;
constexpr int kChar = 14;
constexpr int kBigint = 16;
constexpr int kBoolean = 23;
constexpr int kDouble = 27;
constexpr int kTimestamp = 35;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;

// Digits every value of an integer type can hold.
constexpr int kDigitosSmallint = 4;
constexpr int kDigitosInteger = 9;
constexpr int kDigitosBigint = 18;
// Significant digits a floating-point value keeps.
constexpr int kDigitosFloat = 7;
constexpr int kDigitosDouble = 15;

// A plain identifier spelt as the catalogue keeps it (upper case).
bool Identificador(const std::string& nome) {
    // The query compares names exactly, so a lower-case ASCII letter would find no row. "RODERAD"
    // passes the letter check and "Roderad" does not.
    return IsPlainIdentifier(nome) &&
           std::none_of(nome.begin(), nome.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Any code other than smallint and integer gets the bigint digits, so callers must pass one of the
// three integer codes.
int DigitosDoInteiro(int tipo) {
    return tipo == kSmallint ? kDigitosSmallint : tipo == kInteger ? kDigitosInteger : kDigitosBigint;
}

// A relation's column names its domain in rdb$field_source, and the domain's row in rdb$fields
// holds the type. Ler reads the selected columns by position, 0 to 5, so their order here must
// match it.
const char* const kSql =
    "select f.rdb$field_type, f.rdb$field_length, f.rdb$character_length, f.rdb$field_precision, "
    "f.rdb$field_scale, f.rdb$field_sub_type "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = :tabela and rf.rdb$field_name = :coluna";

TTamanhoColuna Ler(Database& db, Transaction& tx, const std::string& tabela, const std::string& coluna) {
    TTamanhoColuna t;
    Statement& st = Open(db, tx, kSql, {{"tabela", rtl::Variant(tabela)}, {"coluna", rtl::Variant(coluna)}});
    // With no row, t keeps its defaults and tipo stays ftUnknown. TamanhoColuna stores that answer
    // in the map like any other.
    if (st.Fetch()) {
        const int tipo = st.AsInteger(0);
        const int bytes = st.AsInteger(1);
        // The field length counts bytes, so the character length is preferred: a VARCHAR(60) in a
        // four-byte character set has length 240 but 60 characters. Bytes serve only when the
        // character length is null.
        const int caracteres = st.IsNull(2) ? bytes : st.AsInteger(2);
        const int precisao = st.AsInteger(3);
        // The catalogue keeps the scale as a negative number: NUMERIC(15,4) has -4, which becomes
        // 4 decimals.
        const int escala = -st.AsInteger(4);
        switch (tipo) {
            case kChar:
            case kVarchar:
                t.tipo = tipo == kChar ? ftFixedChar : ftString;
                t.caracteres = caracteres;
                break;
            case kSmallint:
            case kInteger:
            case kBigint:
                // A sub-type above 0 marks NUMERIC or DECIMAL, so NUMERIC(9,0) is treated as BCD
                // too, although its scale is 0.
                if (escala > 0 || st.AsInteger(5) > 0) {
                    t.tipo = ftBCD;
                    // Without a recorded precision the storage type sets the limit: a smallint
                    // with scale -2 gives 4 digits and 2 decimals, which leaves 2 before the
                    // separator.
                    t.digitos = precisao > 0 ? precisao : DigitosDoInteiro(tipo);
                    t.decimais = escala;
                } else {
                    t.tipo = tipo == kSmallint ? ftSmallint : tipo == kInteger ? ftInteger : ftLargeint;
                    t.digitos = DigitosDoInteiro(tipo);
                }
                break;
            case kFloat:
            case kDouble:
                t.tipo = ftFloat;
                t.digitos = tipo == kFloat ? kDigitosFloat : kDigitosDouble;
                // The -1 makes DigitosInteiros subtract the decimals actually typed: 15 digits
                // with 2 decimals typed leave 13 before the separator.
                t.decimais = -1;
                break;
            case kDate:
                t.tipo = ftDate;
                break;
            case kTime:
                t.tipo = ftTime;
                break;
            case kTimestamp:
                t.tipo = ftDateTime;
                break;
            case kBoolean:
                t.tipo = ftBoolean;
                break;
            case kBlob:
                // Sub-type 1 is a text blob. Neither kind of blob gets a character limit, so
                // Texto() is false for both.
                t.tipo = st.AsInteger(5) == 1 ? ftMemo : ftBlob;
                break;
            default:
                t.tipo = ftUnknown;
                break;
        }
    }
    st.Close();
    return t;
}

}  // namespace

TTamanhoColuna TamanhoColuna(Database& db, Transaction& tx, const std::string& tabela, const std::string& coluna) {
    if (!Identificador(tabela) || !Identificador(coluna))
        throw EClientError("Nome de tabela ou coluna inválido: " + tabela + "." + coluna);
    static std::mutex trava;
    static std::map<std::string, TTamanhoColuna> lidas;
    // The database name is part of the key, so equal relation and column names in two databases
    // keep separate answers.
    const std::string chave = db.DatabaseName() + "|" + tabela + "." + coluna;
    {
        std::lock_guard<std::mutex> l(trava);
        auto it = lidas.find(chave);
        if (it != lidas.end()) return it->second;
    }
    // The lock is not held during the query, so a slow read does not block threads asking for
    // other columns. Two threads may therefore read the same column at once.
    TTamanhoColuna t = Ler(db, tx, tabela, coluna);
    std::lock_guard<std::mutex> l(trava);
    // If another thread stored the same key in the meantime, emplace leaves that entry as it is.
    lidas.emplace(chave, t);
    return t;
}

TTamanhoColuna TamanhoDoCampo(const TField& campo) {
    TTamanhoColuna t;
    t.tipo = campo.DataType();
    switch (campo.DataType()) {
        case ftString:
        case ftFixedChar:
            t.caracteres = campo.Size();
            break;
        case ftSmallint:
            t.digitos = kDigitosSmallint;
            break;
        case ftInteger:
            t.digitos = kDigitosInteger;
            break;
        case ftLargeint:
            t.digitos = kDigitosBigint;
            break;
        case ftBCD:
            t.digitos = campo.Precision() > 0 ? campo.Precision() : kDigitosBigint;
            // For a BCD field Size is the number of decimals, not a length: precision 15 and Size
            // 4 leave 11 digits before the separator.
            t.decimais = campo.Size();
            break;
        case ftFloat:
        case ftCurrency:
            t.digitos = kDigitosDouble;
            t.decimais = -1;
            break;
        default:
            break;
    }
    return t;
}

}  // namespace db
