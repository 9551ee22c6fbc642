#pragma once
// Row digests: the `md5` column of orders, order items, order payments,
// customers, products, fiscal documents and their items and payments. The
// digest is TCryptService::MD5 of PrefixoMD5 followed by the field text of each
// field of the table's list, in order, joined without separators. Every owner
// writes it in the update event of its main query (or of a saving window's
// change set), so it reaches the database in the same statement as the row.
//
// Field text (TUtilidades::CampoComoTexto), from the field's new value when
// the change being applied carries one, else its old value:
//   text / memo                 the value as stored, untrimmed ("" for Null)
//   integers of 32 bits or less "000000000000000000" picture (Null: 0)
//   date, time, date-time       "yyyymmddhhnnss" (Null: 30/12/1899 00:00:00)
//   other numbers (float, fixed point, currency, 64-bit integer)
//                               the value at 15 significant digits, times
//                               10000, rounded half away from zero, with the
//                               same picture (Null: 0)
//   anything else (boolean, binary blob), or no field at all: ""
// A negative number carries "-" before its 18 digits; more than 18 digits are
// all written.
//
// The digest is over the values as stored. An insert leaves a Null field out
// and the column's default fills it in, so before the digest of a new row each
// writer puts those defaults into the record (AplicarPadroesInsercao): a new order
// without lfaturado stores 'F' and its digest is taken over 'F'. A Null number
// already digests as 0, the default of every digested number column.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class TDataSet;
class TField;
}  // namespace db

namespace brevanto {

// The digest prefix shared by every table.
inline constexpr std::string_view PrefixoMD5 = "Rdr#5";

class TUtilidades {
public:
    TUtilidades() = delete;
    // The field text above; never fails (a value that does not convert counts as 0).
    static std::string CampoComoTexto(const db::TField* campo);
};

// The field lists of the digested tables, in digest order.
class TCamposMD5 {
public:
    TCamposMD5() = delete;
    // RODERAD: numero, nomecliente, dataemissao, tipo, status, lfaturado, limpresso, valorpedido.
    static const std::vector<std::string_view>& Roderad();
    // ITEMSPEDIDO: produto_id, item_id, status, descr_servico, qtde, desconto,
    // vr_desconto, valorunit, datainclusao.
    static const std::vector<std::string_view>& ItemsPedido();
    // RODERAD_PGTOS: pedido_id, pgto_id, valor, nsu, num_aut, rede_adq, nome_cartao,
    // id_vinculacao_vfpe, pos_id, qtd_parc, num_aut_validador, dono_cartao,
    // dig_ini_cartao, data_expiracao, dig_fin_cartao, nsu_vfpe, credito_lanc_id.
    static const std::vector<std::string_view>& RoderadPgtos();
    // CLIENTE: anome, acgc, acgf.
    static const std::vector<std::string_view>& Cliente();
    // PRODUTOS: acodproduto, adescricao, aunidade, nprecovenda, nprecovendaliq,
    // npreco_a, npreco_b, nprecoatacado_ap, nprecoatacado_av, alegendaaliquota,
    // aposicaoaliquota, asituacaotrib, nestoqinicial_dia, nprecovenda (again).
    static const std::vector<std::string_view>& Produtos();
    // NOTAS: documento, serie, modelo (modelo_cf when the dataset has it),
    // numero_serie_ecf, num_ecf, dvenda, astatus (astatus_cf when present),
    // acodcliente, anomecliente, aendereco, abairro, acidade, acep, acgc, acgf,
    // valor_contabil. The list for a given dataset.
    static std::vector<std::string_view> Notas(const db::TDataSet& dataSet);
    // NOTAS_ITEMS: nota_id, item_id, acodproduto, nqtde, npreco, npercdesc,
    // nvalordesc, cst, astatus, descr_servico, npercicms, aunidade.
    static const std::vector<std::string_view>& NotasItems();
    // NOTAS_PGTOS: nota_id, pgto_id, valor.
    static const std::vector<std::string_view>& NotasPgtos();

    // The text defaults of the digested columns of a table (upper-case name,
    // as in the schema under db/): RODERAD lfaturado and limpresso 'F',
    // ITEMSPEDIDO status 'E', PRODUTOS aposicaoaliquota '00'; none for others.
    struct TPadrao {
        std::string_view campo;
        std::string_view valor;
    };
    static const std::vector<TPadrao>& Padroes(std::string_view tabela);
};

class TMD5Registro {
public:
    TMD5Registro() = delete;
    // The joined text that is hashed: the prefix and the field texts of the
    // dataset's current record (a field the dataset lacks contributes "").
    static std::string TextoMD5(const db::TDataSet& dataSet, const std::vector<std::string_view>& campos);
    // The digest of that text: 32 upper-case hexadecimal digits.
    static std::string CalcularMD5(const db::TDataSet& dataSet, const std::vector<std::string_view>& campos);

    // For a record being inserted: each digested field of the table that is
    // Null gets the column default the database would store (Padroes).
    static void AplicarPadroesInsercao(db::TDataSet& dataSet, std::string_view tabela);

    // The digest of each table over any dataset holding its fields (a main
    // query, a provider's delta, a saving window's change set).
    static std::string Roderad(const db::TDataSet& dataSet);
    static std::string ItemsPedido(const db::TDataSet& dataSet);
    static std::string RoderadPgtos(const db::TDataSet& dataSet);
    static std::string Cliente(const db::TDataSet& dataSet);
    static std::string Produtos(const db::TDataSet& dataSet);
    static std::string Notas(const db::TDataSet& dataSet);
    static std::string NotasItems(const db::TDataSet& dataSet);
    static std::string NotasPgtos(const db::TDataSet& dataSet);
};

}  // namespace brevanto
