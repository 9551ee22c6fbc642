/*
 * Checks how a record is turned into text and then into an MD5 digest. CampoComoTexto gives each
 * field a form set by its type, TextoMD5 joins these after PrefixoMD5 in the order of the given
 * list, and CalcularMD5 hashes the result. The digest depends on every character, so a change in
 * padding, rounding, null form or field order yields a different one. The last tests cover change
 * sets and the field lists per table.
 */
#include "brevanto/uMD5Registro.h"

#include <gtest/gtest.h>

#include "db/ClientDataSet.h"
#include "ov_api/uCryptService.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

using namespace brevanto;

namespace {

// An in-memory row with one field of each kind.
class Linha {
public:
    // Append leaves the new row open for editing, so a test can set fields at once. Fields it does
    // not set stay null.
    Linha() {
        cds.FieldDefs() = {{"TEXTO", db::ftString, 40}, {"FIXO", db::ftFixedChar, 4}, {"INTEIRO", db::ftInteger},
                           {"PEQUENO", db::ftSmallint}, {"GRANDE", db::ftLargeint},   {"REAL", db::ftFloat},
                           {"MOEDA", db::ftBCD, 4},     {"DATA", db::ftDateTime},     {"LOGICO", db::ftBoolean},
                           {"MEMO", db::ftMemo},        {"BINARIO", db::ftBlob}};
        cds.CreateDataSet();
        cds.Append();
    }
    db::TField& F(const char* nome) { return cds.FieldByName(nome); }
    db::TClientDataSet cds;
};

struct Caso {
    const char* campo;
    rtl::Variant valor;
    std::string esperado;
};

}  // namespace

// Integers are padded with zeros to 18 digits. Large integers, floats and currency are first
// scaled by 10000, so 1.5 gives 15000 and a large 15 gives 150000. A minus sign comes in front of
// the 18 digits. Half a unit rounds away from zero on both sides: 0.00005 gives 1. The width is a
// minimum: 1e15 becomes 1e19, with 20 digits, which no longer fits a signed 64-bit integer.
TEST(MD5Registro, FieldTextByKind) {
    // A null date takes the form of date zero, 30 December 1899 at midnight, and not an empty
    // text.
    const std::string zeroData = "18991230000000";
    const std::vector<Caso> casos = {
        {"TEXTO", rtl::Variant("  Ação "), "  Ação "},
        {"TEXTO", rtl::Variant::Null(), ""},
        // As stored: a character outside Latin-1 in its plain form.
        {"TEXTO", rtl::Variant("D’ÁGUA — “A”"), "D'ÁGUA - \"A\""},
        {"FIXO", rtl::Variant("AB "), "AB "},
        {"INTEIRO", rtl::Variant(15), "000000000000000015"},
        {"INTEIRO", rtl::Variant(-42), "-000000000000000042"},
        {"INTEIRO", rtl::Variant::Null(), "000000000000000000"},
        {"PEQUENO", rtl::Variant(7), "000000000000000007"},
        {"GRANDE", rtl::Variant(std::int64_t(15)), "000000000000150000"},
        {"REAL", rtl::Variant(1.5), "000000000000015000"},
        {"REAL", rtl::Variant(-2.25), "-000000000000022500"},
        {"REAL", rtl::Variant(0.00005), "000000000000000001"},
        {"REAL", rtl::Variant(-0.00005), "-000000000000000001"},
        {"REAL", rtl::Variant(1e15), "10000000000000000000"},
        {"REAL", rtl::Variant::Null(), "000000000000000000"},
        {"MOEDA", rtl::Variant(rtl::Currency::FromRaw(123456)), "000000000000123456"},
        {"DATA", rtl::Variant::FromDate(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), "20240305140709"},
        {"DATA", rtl::Variant::Null(), zeroData},
        {"LOGICO", rtl::Variant(true), ""},
        {"MEMO", rtl::Variant("linha 1\r\nlinha 2"), "linha 1\r\nlinha 2"},
        {"BINARIO", rtl::Variant(std::string("\x01\x02", 2)), ""},
    };
    for (const Caso& c : casos) {
        // A new row for each case, so no value from an earlier one remains.
        Linha l;
        l.F(c.campo).SetValue(c.valor);
        EXPECT_EQ(TUtilidades::CampoComoTexto(&l.F(c.campo)), c.esperado) << c.campo << " " << rtl::VarToStr(c.valor);
    }
    EXPECT_EQ(TUtilidades::CampoComoTexto(nullptr), "") << "a missing field contributes nothing";
}

// Names are matched without regard to case. The unknown name adds nothing, while the unset date
// still adds its 14 digits, so a missing field and a null one give different texts.
TEST(MD5Registro, DigestOfPrefixAndFieldsInListOrder) {
    Linha l;
    l.F("TEXTO").SetAsString("MARIA");
    l.F("INTEIRO").SetAsInteger(3);
    const std::string texto = TMD5Registro::TextoMD5(l.cds, {"texto", "inteiro", "nao_existe", "data"});
    EXPECT_EQ(texto, std::string(PrefixoMD5) + "MARIA" + "000000000000000003" + "18991230000000");
    EXPECT_EQ(PrefixoMD5.size(), 5u);
    const std::string md5 = TMD5Registro::CalcularMD5(l.cds, {"texto", "inteiro", "nao_existe", "data"});
    // The digest is 32 uppercase hexadecimal digits, taken over exactly the text that TextoMD5
    // returns.
    EXPECT_EQ(md5, core::TCryptService::MD5(texto));
    EXPECT_EQ(md5.size(), 32u);
    EXPECT_EQ(md5.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// CampoComoTexto keeps accents, so the replacement happens later, on the way to the hash. "JOÃO"
// and "JO?O" therefore share a digest, but the letter is not reduced to its plain form: "JOAO"
// gives another.
TEST(MD5Registro, AccentedLettersHashAsQuestionMarks) {
    Linha a, b;
    a.F("TEXTO").SetAsString("JOÃO");
    b.F("TEXTO").SetAsString("JO?O");
    EXPECT_EQ(TMD5Registro::CalcularMD5(a.cds, {"texto"}), TMD5Registro::CalcularMD5(b.cds, {"texto"}));
    b.F("TEXTO").SetAsString("JOAO");
    EXPECT_NE(TMD5Registro::CalcularMD5(a.cds, {"texto"}), TMD5Registro::CalcularMD5(b.cds, {"texto"}));
}

// Load takes the old values first and the new ones second. An unset Variant means unchanged,
// whereas Null is a new value in its own right; mixing them up would bring "123" back into the
// text.
TEST(MD5Registro, ChangeSetUsesTheNewValueOrElseTheOldOne) {
    db::TDeltaDataSet delta;
    delta.Prepare({{"ANOME", db::ftString, 60}, {"ACGC", db::ftString, 18}, {"ACGF", db::ftString, 22}}, nullptr);
    // anome changed, acgc untouched (old value counts), acgf cleared to null (null form, not the old value).
    delta.Load(db::ukModify, {rtl::Variant("VELHO"), rtl::Variant("11222333000181"), rtl::Variant("123")},
               {rtl::Variant("NOVO"), rtl::Variant(), rtl::Variant::Null()});
    delta.Open();
    EXPECT_EQ(TMD5Registro::TextoMD5(delta, TCamposMD5::Cliente()),
              std::string(PrefixoMD5) + "NOVO" + "11222333000181");
}

// Length and order are part of the digest, so these checks catch a field added, dropped or moved
// by accident.
TEST(MD5Registro, FieldListsOfTheDigestedTables) {
    EXPECT_EQ(TCamposMD5::Cliente(), (std::vector<std::string_view>{"anome", "acgc", "acgf"}));
    EXPECT_EQ(TCamposMD5::Roderad().size(), 8u);
    EXPECT_EQ(TCamposMD5::ItemsPedido().size(), 9u);
    EXPECT_EQ(TCamposMD5::RoderadPgtos().size(), 17u);
    EXPECT_EQ(TCamposMD5::Produtos().size(), 14u);
    EXPECT_EQ(TCamposMD5::Produtos().front(), "acodproduto");
    EXPECT_EQ(TCamposMD5::Produtos().back(), "nprecovenda");
    EXPECT_EQ(TCamposMD5::NotasItems().size(), 12u);
    EXPECT_EQ(TCamposMD5::NotasPgtos(), (std::vector<std::string_view>{"nota_id", "pgto_id", "valor"}));

    db::TClientDataSet comCf;
    comCf.FieldDefs() = {{"MODELO", db::ftString, 2}, {"MODELO_CF", db::ftString, 2}, {"ASTATUS", db::ftString, 1}};
    comCf.CreateDataSet();
    // This list is built for a given dataset: with a MODELO_CF column present, the third entry is
    // modelo_cf. The dataset has three columns but the list has 16 entries, so names without a
    // column are listed as well.
    const auto campos = TCamposMD5::Notas(comCf);
    ASSERT_EQ(campos.size(), 16u);
    EXPECT_EQ(campos[2], "modelo_cf");
    EXPECT_EQ(campos[6], "astatus");
}
