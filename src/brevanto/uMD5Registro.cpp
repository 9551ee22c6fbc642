/*
 * Computes an MD5 digest over selected fields of a record. A list of field names, chosen by kind
 * of record, fixes which fields count and in what order; each value is turned into a canonical
 * text by its field type, and the texts are joined behind a common prefix and hashed. Pending new
 * values take precedence over old ones, so insert defaults have to be applied before the digest is
 * calculated. Nothing is kept between calls except the constant lists, and a change to their
 * names, their order or the number formats changes the digests.
 */
#include "uMD5Registro.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "db/DataSet.h"
#include "db/Field.h"
#include "ov_api/uCryptService.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"

namespace brevanto {

namespace {

// At least 18 digits, zero-filled on the left, "-" ahead of a negative number.
std::string Dezoito(long double valor) {
    // The sign is removed first so that the zeros go between it and the digits: -3 becomes "-",
    // seventeen zeros and "3", nineteen characters in all.
    const bool negativo = valor < 0;
    const long double absoluto = negativo ? -valor : valor;
    char digitos[64];
    std::snprintf(digitos, sizeof digitos, "%.0Lf", absoluto);
    std::string texto = digitos;
    // The size is unsigned, so the test also keeps 18 - size from wrapping round for a longer
    // number, which is left whole.
    if (texto.size() < 18) texto.insert(0, 18 - texto.size(), '0');
    if (negativo && absoluto != 0) texto.insert(0, 1, '-');
    return texto;
}

// The value the change being applied carries for the field, else its old one.
rtl::Variant ValorDoCampo(const db::TField& campo) {
    rtl::Variant v = campo.NewValue();
    // Only an empty variant means that the field was not changed. A null new value is a change to
    // null and must stay, or the digest would be taken over the old value.
    if (v.IsEmpty()) v = campo.OldValue();
    return v;
}

// Null and empty are told apart in ValorDoCampo, but the formatting functions below treat both as
// no value.
bool Nulo(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty(); }

// No value gives an empty text here, while the number and date functions still give their full
// width of digits.
std::string Texto(const rtl::Variant& v) {
    if (Nulo(v)) return {};
    std::string s = v.Type() == rtl::VarType::String ? v.RawString() : rtl::VarToStr(v);
    // The database keeps a character outside Latin-1 in its plain form (’ as
    // ', — as -): the digest is over the text as it is stored.
    for (unsigned char c : s)
        if (c >= 0x80) {
            // Reached at the first byte outside ASCII, and the whole text is then converted at
            // once. A pure ASCII text never gets here and is returned unchanged. The second
            // argument is not read afterwards.
            std::u32string semForma;
            return rtl::FormasLatin1(s, semForma);
        }
    return s;
}

// A null value or a failed conversion counts as 0, so it gives the same eighteen zeros as a stored
// 0. The value is not scaled: 42 ends in "42" after sixteen zeros.
std::string Inteiro(const rtl::Variant& v) {
    long double n = 0;
    try {
        if (!Nulo(v)) n = static_cast<long double>(v.AsInt64());
    } catch (...) {
        n = 0;
    }
    return Dezoito(n);
}

// Fourteen digits, with minutes written as "nn" because "mm" is the month: 5 March 2024, 14:07:09
// gives "20240305140709". A null value or a failed conversion is formatted as date value 0 and
// does not shorten the text.
std::string Data(const rtl::Variant& v) {
    rtl::TDateTime d = 0;
    try {
        if (!Nulo(v)) d = v.AsDateTime();
    } catch (...) {
        d = 0;
    }
    return rtl::FormatDateTime("yyyymmddhhnnss", d);
}

// Gives the value in ten-thousandths as a whole number: 12.5 becomes 125000 and then
// "000000000000125000". A null value or a failed conversion counts as 0.
std::string Numero(const rtl::Variant& v) {
    long double n = 0;
    try {
        if (!Nulo(v)) {
            // Currency and integer values are read by their own accessors, so they do not pass
            // through a double, which holds only about 15 to 17 significant digits.
            long double lido;
            if (v.Type() == rtl::VarType::Currency)
                lido = v.AsCurrency().ToLongDouble();
            else if (v.Type() == rtl::VarType::Int64 || v.Type() == rtl::VarType::Integer)
                lido = static_cast<long double>(v.AsInt64());
            else
                lido = static_cast<long double>(v.AsDouble());
            // Through the decimal text (15 significant digits), as the value was shown.
            n = rtl::StrToExtended(rtl::FloatToStr(lido));
        }
    } catch (...) {
        n = 0;
    }
    // Decimals beyond the fourth are rounded, not cut: 0.12346 becomes 1234.6 and then 1235.
    return Dezoito(std::round(n * 10000.0L));
}

}  // namespace

// A missing field, a type not listed or an exception gives an empty text, so a digest is still
// produced when a data set lacks one of the listed columns.
std::string TUtilidades::CampoComoTexto(const db::TField* campo) {
    if (!campo) return {};
    try {
        const rtl::Variant v = ValorDoCampo(*campo);
        switch (campo->DataType()) {
            case db::ftString:
            case db::ftFixedChar:
            case db::ftMemo:
                return Texto(v);
            case db::ftSmallint:
            case db::ftInteger:
                return Inteiro(v);
            case db::ftDate:
            case db::ftTime:
            case db::ftDateTime:
                return Data(v);
            // A large integer is scaled like a decimal, unlike the two smaller integer types: 5
            // gives "50000" after the zeros here, but "5" there. Moving a type between these cases
            // changes the digests.
            case db::ftLargeint:
            case db::ftFloat:
            case db::ftCurrency:
            case db::ftBCD:
                return Numero(v);
            default:
                return {};
        }
    } catch (...) {
        return {};
    }
}

// In this and the following lists the order is part of the result, because the values are joined
// in list order. Each static list is built once, and the returned reference stays valid until the
// program ends.
const std::vector<std::string_view>& TCamposMD5::Roderad() {
    static const std::vector<std::string_view> campos = {"numero", "nomecliente", "dataemissao", "tipo",
                                                         "status", "lfaturado",   "limpresso",   "valorpedido"};
    return campos;
}

const std::vector<std::string_view>& TCamposMD5::ItemsPedido() {
    static const std::vector<std::string_view> campos = {"produto_id",    "item_id",   "status",
                                                         "descr_servico", "qtde",      "desconto",
                                                         "vr_desconto",   "valorunit", "datainclusao"};
    return campos;
}

const std::vector<std::string_view>& TCamposMD5::RoderadPgtos() {
    static const std::vector<std::string_view> campos = {"pedido_id",
                                                         "pgto_id",
                                                         "valor",
                                                         "nsu",
                                                         "num_aut",
                                                         "rede_adq",
                                                         "nome_cartao",
                                                         "id_vinculacao_vfpe",
                                                         "pos_id",
                                                         "qtd_parc",
                                                         "num_aut_validador",
                                                         "dono_cartao",
                                                         "dig_ini_cartao",
                                                         "data_expiracao",
                                                         "dig_fin_cartao",
                                                         "nsu_vfpe",
                                                         "credito_lanc_id"};
    return campos;
}

const std::vector<std::string_view>& TCamposMD5::Cliente() {
    static const std::vector<std::string_view> campos = {"anome", "acgc", "acgf"};
    return campos;
}

// nprecovenda enters the text twice, in fourth place and in last, and both places count in the
// digest.
const std::vector<std::string_view>& TCamposMD5::Produtos() {
    static const std::vector<std::string_view> campos = {
        "acodproduto",      "adescricao",    "aunidade",          "nprecovenda",      "nprecovendaliq",
        "npreco_a",         "npreco_b",      "nprecoatacado_ap",  "nprecoatacado_av", "alegendaaliquota",
        "aposicaoaliquota", "asituacaotrib", "nestoqinicial_dia", "nprecovenda"};
    return campos;
}

// Built anew for each call because two names depend on the data set: modelo_cf and astatus_cf are
// taken when those columns exist, else modelo and astatus. The views point to string literals, so
// they outlive the returned vector.
std::vector<std::string_view> TCamposMD5::Notas(const db::TDataSet& dataSet) {
    return {"documento",
            "serie",
            dataSet.FindField("modelo_cf") ? "modelo_cf" : "modelo",
            "numero_serie_ecf",
            "num_ecf",
            "dvenda",
            dataSet.FindField("astatus_cf") ? "astatus_cf" : "astatus",
            "acodcliente",
            "anomecliente",
            "aendereco",
            "abairro",
            "acidade",
            "acep",
            "acgc",
            "acgf",
            "valor_contabil"};
}

const std::vector<std::string_view>& TCamposMD5::NotasItems() {
    static const std::vector<std::string_view> campos = {"nota_id", "item_id",       "acodproduto", "nqtde",
                                                         "npreco",  "npercdesc",     "nvalordesc",  "cst",
                                                         "astatus", "descr_servico", "npercicms",   "aunidade"};
    return campos;
}

const std::vector<std::string_view>& TCamposMD5::NotasPgtos() {
    static const std::vector<std::string_view> campos = {"nota_id", "pgto_id", "valor"};
    return campos;
}

// The table name must match exactly, in capitals. Any other name gives the empty list, so the
// caller's loop does nothing.
const std::vector<TCamposMD5::TPadrao>& TCamposMD5::Padroes(std::string_view tabela) {
    static const std::vector<TPadrao> roderad = {{"lfaturado", "F"}, {"limpresso", "F"}};
    static const std::vector<TPadrao> items = {{"status", "E"}};
    static const std::vector<TPadrao> produtos = {{"aposicaoaliquota", "00"}};
    static const std::vector<TPadrao> nenhum;
    if (tabela == "RODERAD") return roderad;
    if (tabela == "ITEMSPEDIDO") return items;
    if (tabela == "PRODUTOS") return produtos;
    return nenhum;
}

// Fills gaps only: a column absent from the data set is skipped and a value already given is kept.
// An insert into RODERAD with limpresso unset gets "F", and a digest calculated afterwards
// includes it, since ValorDoCampo reads the new value first.
void TMD5Registro::AplicarPadroesInsercao(db::TDataSet& dataSet, std::string_view tabela) {
    for (const TCamposMD5::TPadrao& p : TCamposMD5::Padroes(tabela)) {
        db::TField* campo = dataSet.FindField(p.campo);
        if (campo && rtl::VarIsNullOrEmpty(campo->NewValue())) campo->SetNewValue(rtl::Variant(std::string(p.valor)));
    }
}

// The values follow the prefix directly, with neither names nor separators between them. For
// Cliente the text is the prefix, then anome, acgc and acgf.
std::string TMD5Registro::TextoMD5(const db::TDataSet& dataSet, const std::vector<std::string_view>& campos) {
    std::string texto(PrefixoMD5);
    for (std::string_view nome : campos) texto += TUtilidades::CampoComoTexto(dataSet.FindField(nome));
    return texto;
}

std::string TMD5Registro::CalcularMD5(const db::TDataSet& dataSet, const std::vector<std::string_view>& campos) {
    return core::TCryptService::MD5(TextoMD5(dataSet, campos));
}

// These functions only pair a kind of record with its field list. They read the data set and do
// not apply the insert defaults themselves.
std::string TMD5Registro::Roderad(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::Roderad()); }
std::string TMD5Registro::ItemsPedido(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::ItemsPedido()); }
std::string TMD5Registro::RoderadPgtos(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::RoderadPgtos()); }
std::string TMD5Registro::Cliente(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::Cliente()); }
std::string TMD5Registro::Produtos(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::Produtos()); }
// The data set is needed twice here, first to choose the column names and then to read the values.
std::string TMD5Registro::Notas(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::Notas(ds)); }
std::string TMD5Registro::NotasItems(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::NotasItems()); }
std::string TMD5Registro::NotasPgtos(const db::TDataSet& ds) { return CalcularMD5(ds, TCamposMD5::NotasPgtos()); }

}  // namespace brevanto
