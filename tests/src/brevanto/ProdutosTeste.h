/*
 * Seeds and reads the products tables through the base class's separate attachment, so a test sees
 * only what the code under test has committed. The suite set-up comes first, since the inserts
 * need the prepared database and the context. After that the order is product, sector rows, then
 * orders: inserting a sector row also updates the product's totals, which finds nothing to update
 * if the product is not there yet. Statements are built as text, with fractional numbers passing
 * through Num and optional strings through Texto, and the readers turn Null into zero so that
 * tests can compare plain numbers.
 */
#pragma once
// Shared by the tests of the products objects, the stock strategies and the
// reservation repair: a fresh database with the process-wide Connection, the
// current company "01" and logged user 7 set in the products context, and
// helpers that write products, stock rows and orders as another station would,
// committed.
#include <cmath>
#include <string>
#include <vector>

#include "ConexaoTeste.h"
#include "brevanto/uContextoProdutos.h"
#include "rtl/Format.h"

namespace brevanto::teste {

constexpr int kUsuarioProdutos = 7;
inline const std::string kEmpresa = "01";

// Stays an aggregate, so a test can write {"P1", 2} and get an item with status "E".
struct TItemPedidoTeste {
    std::string produto;
    double qtde;
    std::string status = "E";
};

class ProdutosTest : public ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({});
        ContextoPadrao();
    }
    static void TearDownTestSuite() {
        // The context is process-wide, so it is emptied here to keep this suite's company, user
        // and permission function from reaching the next suite.
        ContextoProdutos() = TContextoProdutos{};
        ConexaoTest::TearDownTestSuite();
    }

    // Company "01", user 7, every right, nothing else enabled.
    static void ContextoPadrao() {
        // Filled locally and assigned whole, so calling this again inside a test also resets the
        // fields that the test changed and this function does not name.
        TContextoProdutos c;
        c.CodEmpresa = kEmpresa;
        c.CRT = "1";
        c.CodUsuario = kUsuarioProdutos;
        c.TemPermissao = [](const std::string&) { return true; };
        ContextoProdutos() = c;
    }

    // A product of company "01" (committed), without stock rows.
    static void InserirProduto(const std::string& codigo, const std::string& tipo = "1", double preco = 10.0,
                               const std::string& barras = {}, const std::string& referencia = {},
                               const std::string& empresa = kEmpresa) {
        // The six prices differ so that a test can tell which one was used: a price of 10 gives
        // 10, 9, 8, 7, 6 and 5 in the order of the columns. The stock totals start at 0 and change
        // only when sector rows are added. Bar code and reference have no quotes in the statement
        // because Texto supplies them or writes null.
        ExecutarFora(rtl::Format(
            "insert into produtos (acodproduto, acodempresa, adescricao, aunidade, nprecovenda, nprecovendaliq, "
            "npreco_a, npreco_b, nprecoatacado_av, nprecoatacado_ap, tipoproduto, acodbarras, areferencia, "
            "alegendaaliquota, aposicaoaliquota, nfatorreducao, nestoqatual, nestoqreserv, nestoqbloq, lbalanco) "
            "values ('%s', '%s', 'PRODUTO %s', 'UN', %s, %s, %s, %s, %s, %s, '%s', %s, %s, 'F', '00', 1, 0, 0, 0, "
            "'F')",
            codigo, empresa, codigo, Num(preco), Num(preco * 0.9), Num(preco * 0.8), Num(preco * 0.7), Num(preco * 0.6),
            Num(preco * 0.5), tipo, Texto(barras), Texto(referencia)));
    }

    // A sector row with the quantities, its initial movement ("I" with the
    // available quantity) when asked, and the product totals brought in line.
    static void InserirEstoque(const std::string& codigo, int setor, double atual, double reservado = 0,
                               bool inicializado = true, const std::string& empresa = kEmpresa) {
        // The opening quantity is available plus reserved: 8 available and 2 reserved give
        // nestoqinicial 10, and the "I" movement below carries the same 10.
        ExecutarFora(
            rtl::Format("insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv, "
                        "nestoqbloq, nestoqinicial, quant_cont) values ('%s', '%s', %d, %s, %s, 0, %s, 0)",
                        empresa, codigo, setor, Num(atual), Num(reservado), Num(atual + reservado)));
        // Passing false leaves the sector row without its "I" movement, for tests of stock that
        // was not initialised.
        if (inicializado)
            ExecutarFora(rtl::Format(
                "insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, acodusuario, "
                "atipomov, estoqueatual, setor_id, ajuste) values (timestamp '2024-01-01 08:00:00', '%s', '%s', %s, "
                "'Estoque Inicial', 0, 'I', 0, %d, 'F')",
                empresa, codigo, Num(atual + reservado), setor));
        AjustarTotais(codigo, empresa);
    }

    // Recomputes both totals from the sector rows instead of adding to them, so it can be repeated
    // without counting twice. A product with no sector rows gets 0 through the coalesce.
    static void AjustarTotais(const std::string& codigo, const std::string& empresa = kEmpresa) {
        ExecutarFora(rtl::Format(
            "update produtos p set nestoqatual = (select coalesce(sum(nestoqatual), 0) from produtos_estoque e "
            "where e.acodproduto = p.acodproduto and e.acodempresa = p.acodempresa), nestoqreserv = (select "
            "coalesce(sum(nestoqreserv), 0) from produtos_estoque e where e.acodproduto = p.acodproduto and "
            "e.acodempresa = p.acodempresa) where p.acodproduto = '%s' and p.acodempresa = '%s'",
            codigo, empresa));
    }

    // An order with its items (committed).
    static void InserirPedido(int id, const std::vector<TItemPedidoTeste>& itens, const std::string& tipo = "V",
                              const std::string& status = "P", bool faturado = false, int estacao = 3,
                              const std::string& empresa = kEmpresa) {
        // The order number is kept different from the id, so order 5 has number 1005 and a mix-up
        // of the two shows in a test.
        ExecutarFora(rtl::Format(
            "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, lfaturado) values (%d, %d, "
            "'%s', '%s', '%s', %d, '%s')",
            id, id + 1000, tipo, status, empresa, estacao, faturado ? "T" : "F"));
        // Incremented before use, so the items of each order are numbered from 1 in the order of
        // the list.
        int item = 0;
        for (const auto& i : itens)
            ExecutarFora(rtl::Format(
                "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, status, nunid_trans) "
                "values (%d, %d, '%s', '%s', %s, '%s', 1)",
                id, ++item, empresa, i.produto, Num(i.qtde), i.status));
    }

    // The first column of a statement read by another attachment, as a real (0 for Null).
    static double Real(const std::string& sql) {
        // A Null value and a stored zero look the same to the caller.
        const rtl::Variant v = ValorFora(sql);
        return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble();
    }
    // The column name goes into the statement as it stands, so the same reader serves nestoqreserv
    // and the other numeric columns.
    static double Setor(const std::string& codigo, int setor, const char* coluna = "nestoqatual") {
        return Real(rtl::Format("select %s from produtos_estoque where acodproduto = '%s' and setor_id = %d", coluna,
                                codigo, setor));
    }
    static double Total(const std::string& codigo, const char* coluna = "nestoqatual") {
        return Real(rtl::Format("select %s from produtos where acodproduto = '%s'", coluna, codigo));
    }
    static double Reserva(int pedidoId, const std::string& codigo) {
        return Real(rtl::Format("select quant from estoq_reserv where pedido_id = %d and acodproduto = '%s'", pedidoId,
                                codigo));
    }
    static std::int64_t Contagem(const std::string& sql) {
        const rtl::Variant v = ValorFora(sql);
        return v.IsNull() || v.IsEmpty() ? 0 : v.AsInt64();
    }

    // SQL needs a point as decimal separator whatever Format writes, so a comma is replaced: both
    // "2,5000" and "2.5000" end as 2.5000. Values are rounded to four decimals.
    static std::string Num(double v) {
        std::string s = rtl::Format("%.4f", v);
        for (char& c : s)
            if (c == ',') c = '.';
        return s;
    }
    // An empty string becomes an unquoted null, so the column is really Null and not an empty
    // text.
    static std::string Texto(const std::string& s) { return s.empty() ? "null" : "'" + s + "'"; }
};

}  // namespace brevanto::teste
