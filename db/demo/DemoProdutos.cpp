/*
 * Fills the product tables by sending SQL text for the server to run, so no row passes through the
 * client. The block template holds three markers; the generator function fills them with a code
 * range and a code width and runs the block once per batch, all in the caller's transaction. Each
 * pass writes a product and, for goods, its stock rows and opening movements. The statements after
 * the loop set the code generator and derive photo ids, purchase units and similar products by
 * selecting from the rows just made, so they must follow the last batch.
 */
#include "demo/DemoProdutos.h"

#include <algorithm>
#include <string>

#include "db/Firebird.h"

namespace dbcreate::demo {

namespace {

// One server-side block per batch: the rows are made by the server, so the
// large scales take seconds rather than minutes. Every product has a transfer
// price (what a DAT carries it at), below its sales prices.
const char* const kLote =
    "execute block as\n"
    "declare primeiro integer = %PRIMEIRO%;\n"
    "declare ultimo integer = %ULTIMO%;\n"
    "declare digitos integer = %DIGITOS%;\n"
    "declare i integer;\n"
    "declare codigo varchar(14);\n"
    "declare preco double precision;\n"
    "declare tipo char(1);\n"
    "declare q1 numeric(15,4);\n"
    "declare q2 numeric(15,4);\n"
    "begin\n"
    "  i = primeiro;\n"
    "  while (i <= ultimo) do\n"
    "  begin\n"
    "    codigo = lpad(i, digitos, '0');\n"
    "    preco = 1 + mod(i * 37, 9973) / 10.0;\n"
    "    tipo = iif(mod(i, 10) = 0, '2', '1');\n"
    "    q1 = iif(tipo = '2' or mod(i, 100) = 99, 0, mod(i * 7, 120));\n"
    "    q2 = iif(tipo = '2' or mod(i, 100) = 99, 0, mod(i * 3, 40));\n"
    "    insert into produtos (acodproduto, acodempresa, adescricao, aunidade, tipoproduto, acodbarras,\n"
    "      areferencia, alocalizacao, nprecovenda, nprecovendaliq, npreco_a, npreco_b, nprecoatacado_av,\n"
    "      nprecoatacado_ap, nprecocusto, nprecocompra, alegendaaliquota, aposicaoaliquota, asituacaotrib,\n"
    "      nfatorreducao, nfatorreducao_compra, aembalagem, nestoqatual, nestoqreserv, nestoqbloq, nestoqinicial,\n"
    "      nestoquemin, npontoressup, lbalanco, linativo, lsainalistadeprecos, lpesavel, venda_frac, updated,\n"
    "      lconsimpfed, marca, dencerramento, dcadastro, nprecotransf)\n"
    "    values (:codigo, '01', 'PRODUTO ' || :codigo || iif(:tipo = '2', ' (SERVICO)', ''), 'UN', :tipo,\n"
    "      '789' || lpad(:i, 10, '0'), 'REF-' || :codigo, 'A-' || mod(:i, 50), :preco, :preco * 0.95,\n"
    "      :preco * 0.9, :preco * 0.85, :preco * 0.8, :preco * 0.82, :preco * 0.5, :preco * 0.55, 'F', '00',\n"
    "      '060', 1, 1, 1, :q1 + :q2, 0, 0, :q1 + :q2, iif(mod(:i, 100) = 99, 5, 0), iif(mod(:i, 100) = 99, 10, 0),\n"
    "      'F', 'F', 'T', 'F', 'F', 'T', 'T',\n"
    "      'MARCA ' || mod(:i, 30), timestamp '2024-01-01 00:00:00', timestamp '2024-01-01 00:00:00',\n"
    "      cast(:preco * 0.6 as numeric(18,2)));\n"
    "    if (tipo <> '2') then\n"
    "    begin\n"
    "      insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv,\n"
    "        nestoqbloq, nestoqinicial, quant_cont) values ('01', :codigo, 1, :q1, 0, 0, :q1, 0);\n"
    "      insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv,\n"
    "        nestoqbloq, nestoqinicial, quant_cont) values ('01', :codigo, 2, :q2, 0, 0, :q2, 0);\n"
    "      insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, acodusuario,\n"
    "        atipomov, estoqueatual, setor_id, ajuste, data_hora)\n"
    "        values (timestamp '2024-01-01 00:00:00', '01', :codigo, :q1, 'Estoque Inicial', 0, 'I', 0, 1, 'F',\n"
    "        timestamp '2024-01-01 00:00:00');\n"
    "      insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, acodusuario,\n"
    "        atipomov, estoqueatual, setor_id, ajuste, data_hora)\n"
    "        values (timestamp '2024-01-01 00:00:00', '01', :codigo, :q2, 'Estoque Inicial', 0, 'I', 0, 2, 'F',\n"
    "        timestamp '2024-01-01 00:00:00');\n"
    "    end\n"
    "    i = i + 1;\n"
    "  end\n"
    "end";

}  // namespace

// The similar-product insert links a good to the next code, padded back to the same width:
// "000001" gets "000002". The photo update casts codes to integer, which relies on them being
// numeric. Firebird generators stand outside transaction control, so rolling back tx removes the
// rows but leaves the generator at its new value.
void GenerateProdutos(db::Database& database, db::Transaction& tx, int scale) {
    // A scale of zero or less counts as 1, so there are at least 1,000 products.
    const int total = 1000 * std::max(scale, 1);
    // The width comes from the total, not from the batch, so all codes are equally long and their
    // text order matches their numeric order. A total of 1,000 still gives six digits; 1,000,000
    // gives seven.
    const int digitos = std::max(6, static_cast<int>(std::to_string(total).size()));
    constexpr int kTamanho = 20000;
    // Takes the text by value, so the template stays intact for the next batch. Only the first
    // occurrence is replaced, which suffices because each marker stands once in the block. A
    // marker missing from the text would make replace throw std::out_of_range.
    auto trocar = [](std::string texto, const std::string& marca, int valor) {
        texto.replace(texto.find(marca), marca.size(), std::to_string(valor));
        return texto;
    };
    // Ranges include both ends and don't overlap: 1 to 20000, then 20001 to 40000.
    for (int primeiro = 1; primeiro <= total; primeiro += kTamanho) {
        std::string sql = trocar(kLote, "%PRIMEIRO%", primeiro);
        // Cuts the last batch at the total: with 50,000 products the third batch runs from 40001
        // to 50000, not to 60000.
        sql = trocar(sql, "%ULTIMO%", std::min(total, primeiro + kTamanho - 1));
        // Quantities and prices follow from the code alone, so every run gives the same data.
        // Product 7 costs 1 + 259 / 10.0 = 26.9 and has 49 in sector 1 and 21 in sector 2; its
        // product total is 70. That total must stay the sum of the sector rows.
        database.ExecuteImmediate(tx, trocar(sql, "%DIGITOS%", digitos));
    }
    // The next code from the generator follows the demo's codes.
    database.ExecuteImmediate(tx, "set generator produtos_cod_idgen to " + std::to_string(total));
    // The first products have pictures in the photo cache the run command
    // fills (the photo server's product ids of the demo).
    database.ExecuteImmediate(tx,
                              "update produtos set product_id = 'demo-' || acodproduto where acodempresa = '01' and "
                              "tipoproduto = '1' and cast(acodproduto as integer) between 1 and 5");
    // Every good has a purchase unit, which a product needs to join a
    // purchase quotation: the first ones are bought in boxes of 12, the
    // others in their own unit.
    database.ExecuteImmediate(tx,
                              "insert into produtos_unidades (acodproduto, unidade, fator_conv) select acodproduto, "
                              "'CX', 12 from produtos where acodproduto <= '000020' and tipoproduto = '1'");
    // The complement of the condition above, so a good gets one unit row, never two. Code "000020"
    // is a service and gets none; "000021" gets its own unit with factor 1.
    database.ExecuteImmediate(tx,
                              "insert into produtos_unidades (acodproduto, unidade, fator_conv) select acodproduto, "
                              "aunidade, 1 from produtos where acodproduto > '000020' and tipoproduto = '1'");
    // Similar products.
    database.ExecuteImmediate(tx,
                              "insert into produtos_semelhantes (acodproduto, acodproduto_semelhante, tipo) select "
                              "acodproduto, lpad(cast(acodproduto as integer) + 1, char_length(acodproduto), '0'), 'B' "
                              "from produtos where acodproduto <= '000020' and tipoproduto = '1'");
}

}  // namespace dbcreate::demo
