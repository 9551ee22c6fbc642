/*
 * Builds purchasing data on top of products and suppliers read from the database. Requests are
 * inserted in a loop that takes status, type and approval from the loop index, so a run with the
 * same input gives the same rows. The product index of each request in process is kept in a list,
 * and that list is then cut into blocks of 20 that become quotations with items and suppliers. Ids
 * returned by one insert feed the next, so parents are written before their children. The
 * sequences are set after the rows they count.
 */
#include "demo/DemoCompras.h"

#include <string>
#include <vector>

#include "db/Firebird.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"

namespace dbcreate::demo {

namespace {

// Code and description with surrounding spaces trimmed, held in memory so that later loops can
// refer to a product by its index.
struct TProdutoCompra {
    std::string codigo;
    std::string descricao;
};

// The fixed order and the limit of 200 make the index of a product repeatable from run to run. The
// list is empty when company "01" has no products.
std::vector<TProdutoCompra> LerProdutos(db::Database& d, db::Transaction& tx) {
    std::vector<TProdutoCompra> produtos;
    db::Statement st(d, tx,
                     "select first 200 acodproduto, adescricao from produtos where acodempresa = '01' "
                     "order by acodproduto");
    st.Open();
    while (st.Fetch()) produtos.push_back({rtl::Trim(st.AsString(0)), rtl::Trim(st.AsString(1))});
    return produtos;
}

// Holds at most 20 codes, and may be empty; the caller then writes neither quotation suppliers nor
// product suppliers.
std::vector<int> LerFornecedores(db::Database& d, db::Transaction& tx) {
    std::vector<int> fornecedores;
    db::Statement st(d, tx,
                     "select first 20 acodfornecedor from fornecedor where coalesce(acgc, '') <> '' "
                     "and coalesce(aemail, '') <> '' order by acodfornecedor");
    st.Open();
    while (st.Fetch()) fornecedores.push_back(st.AsInteger(0));
    return fornecedores;
}

// Sets the value outright instead of adding to it, so the caller passes the last number used. A
// sequence missing for company "01" is created.
void Sequencia(db::Database& d, db::Transaction& tx, const char* nome, int valor) {
    db::Statement st(d, tx,
                     "update or insert into tbl_sequencias (nome, acodempresa, valor) values (:nome, '01', :valor) "
                     "matching (nome, acodempresa)");
    st.SetParam("nome", rtl::Variant(nome));
    st.SetParam("valor", rtl::Variant(valor));
    st.Execute();
}

}  // namespace

void GenerateCompras(db::Database& database, db::Transaction& tx, int scale) {
    const char* const unidades[][2] = {{"UN", "Unidade"}, {"CX", "Caixa"}, {"KG", "Quilograma"},
                                       {"PC", "Peça"},    {"MT", "Metro"}, {"LT", "Litro"}};
    for (const auto& u : unidades) {
        db::Statement st(database, tx,
                         "update or insert into unidades_medida (unidade, descricao, venda_fracionada) "
                         "values (:unidade, :descricao, :fracionada) matching (unidade)");
        st.SetParam("unidade", rtl::Variant(u[0]));
        st.SetParam("descricao", rtl::Variant(u[1]));
        // Units sold in fractions are KG, MT and LT. The text is wrapped in std::string because
        // comparing two const char* would compare addresses.
        st.SetParam(
            "fracionada",
            rtl::Variant(std::string(u[0]) == "KG" || std::string(u[0]) == "MT" || std::string(u[0]) == "LT" ? "T"
                                                                                                             : "F"));
        st.Execute();
    }

    const std::vector<TProdutoCompra> produtos = LerProdutos(database, tx);
    // The units above are kept even without products. Leaving here also protects the loop below
    // from a remainder by zero.
    if (produtos.empty()) return;
    const std::vector<int> fornecedores = LerFornecedores(database, tx);

    // Indexed by i % 10: each ten requests hold five 'A', three 'P', one 'F' and one 'C'. The
    // string must keep ten characters as long as the loop uses that 10.
    static const char* const kStatus = "AAAAPPPFCA";
    // Indexed by i % 4, so requests 3, 7, 11 and so on are of type 'E'.
    static const char* const kTipos = "RRRE";
    const rtl::TDateTime base = rtl::EncodeDateTime(2026, 11, 2, 9, 0, 0, 0);

    // The id comes from the generator inside the insert and is returned, since the history and
    // event rows need it.
    db::Statement sol(database, tx,
                      "insert into solicitacoes_compras (id, codigo, descricao, dh_criacao, dh_necessidade, dh_limite, "
                      "tipo, origem, status, status_aprov, codigo_produto, descricao_produto, unidade_produto, qtde, "
                      "usuario_id, acodempresa, nome_solicitador) values (gen_id(gen_solicitacoes_compras_id, 1), "
                      ":codigo, :descricao, :dh, :dh, :limite, :tipo, 'L', :status, :aprov, :produto, :descr, 'UN', "
                      ":qtde, 1, '01', 'DEMO') returning id");
    db::Statement hist(database, tx,
                       "insert into solicitacoes_compras_hist (solicitacao_compra_id, dh_criacao, observacoes, status, "
                       "usuario_id) values (:id, :dh, :texto, :status, 1)");
    db::Statement evento(database, tx,
                         "insert into solicitacoes_compras_eventos (solicitacao_compra_id, tipo, dh_criacao, "
                         "descricao, status, status_aprov, acodempresa, sequencial) values (:id, '000005', :dh, "
                         "'Solicitação de compra aprovada', 'A', 'A', '01', 1)");
    // Holds indexes into produtos, not request ids, and may name the same product more than once.
    std::vector<std::size_t> emProcesso;
    // A scale of zero or less counts as 1, giving 40 requests.
    const int total = 40 * (scale > 0 ? scale : 1);
    for (int i = 0; i < total; ++i) {
        const std::size_t p = static_cast<std::size_t>(i) % produtos.size();
        const char status = kStatus[i % 10];
        // Among 'A' requests those with i divisible by 3 still await approval: i = 0 and i = 9
        // give 'P', i = 1 gives 'A'. A 'C' request gets 'R', and 'P' and 'F' requests count as
        // approved.
        const char aprov = status == 'A' && i % 3 == 0 ? 'P' : (status == 'C' ? 'R' : 'A');
        // Dates count in days, so 0.25 is six hours: request i = 4 falls exactly one day after the
        // base.
        const rtl::TDateTime dh = base + i * 0.25;
        // One letter and a terminating zero, because the parameter takes a C string.
        const char tipo[2] = {kTipos[i % 4], 0};
        sol.SetParam("codigo", rtl::Variant(i + 1));
        sol.SetParam("descricao", rtl::Variant("Reposição de " + produtos[p].descricao));
        sol.SetParam("dh", rtl::Variant::FromDate(dh));
        sol.SetParam("limite", rtl::Variant::FromDate(dh + 7));
        sol.SetParam("tipo", rtl::Variant(tipo));
        sol.SetParam("status", rtl::Variant(std::string(1, status)));
        sol.SetParam("aprov", rtl::Variant(std::string(1, aprov)));
        sol.SetParam("produto", rtl::Variant(produtos[p].codigo));
        sol.SetParam("descr", rtl::Variant(produtos[p].descricao));
        sol.SetParam("qtde", rtl::Variant(static_cast<double>(1 + i % 12)));
        sol.Execute();
        const int id = sol.Value(0).AsInteger();
        hist.SetParam("id", rtl::Variant(id));
        hist.SetParam("dh", rtl::Variant::FromDate(dh));
        hist.SetParam("texto", rtl::Variant(std::string("Solicitação criada. Tipo: ") +
                                            (tipo[0] == 'E' ? "Emergencial" : "Rotineira")));
        hist.SetParam("status", rtl::Variant("A"));
        hist.Execute();
        // Only approved requests have the event. It is dated 0.01 day, a little over 14 minutes,
        // after creation, so it sorts behind the history line.
        if (aprov == 'A') {
            evento.SetParam("id", rtl::Variant(id));
            evento.SetParam("dh", rtl::Variant::FromDate(dh + 0.01));
            evento.Execute();
        }
        if (status == 'P') emProcesso.push_back(p);
    }
    // Codes ran from 1 to total, so total is the last one used.
    Sequencia(database, tx, "SOLICITACOES_COMPRAS", total);

    // Quotations of the products in process.
    db::Statement cot(database, tx,
                      "insert into cotacao (row_id, codigo, descricao, status, acodempresa, datahora, data_termino, "
                      "ganhadores_definidos) values (gen_id(gen_tbl_cotacao_id, 1), :codigo, :descricao, 'E', '01', "
                      ":dh, :termino, 'F') returning row_id");
    db::Statement item(database, tx,
                       "insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, adescricao, aunidade, "
                       "qtde, solicitador) values (gen_id(gen_tbl_cotacao_itens_id, 1), :cotacao, :num, :produto, "
                       ":descr, 'UN', :qtde, 'DEMO') returning row_id");
    db::Statement forn(database, tx,
                       "insert into cotacao_forn (row_id, cod_fornecedor, cotacao_item_id, ganhador) values "
                       "(gen_id(gen_tbl_cotacao_forn_id, 1), :forn, :item, 'F')");
    int cotacoes = 0;
    // With scale 1 the indexes 4, 5, 6, 14, 15, 16 and so on give 12 requests in process, hence
    // one quotation. Scale 2 gives 24, hence two, the second with the last 4.
    for (std::size_t inicio = 0; inicio < emProcesso.size(); inicio += 20) {
        ++cotacoes;
        cot.SetParam("codigo", rtl::Variant(cotacoes));
        cot.SetParam("descricao", rtl::Variant("Cotação automática"));
        cot.SetParam("dh", rtl::Variant::FromDate(base + cotacoes));
        cot.SetParam("termino", rtl::Variant::FromDate(base + cotacoes + 10));
        cot.Execute();
        const int cotacaoId = cot.Value(0).AsInteger();
        // Starts empty for each quotation: a product may return in another quotation but not twice
        // in the same one.
        std::vector<std::size_t> vistos;
        int num = 0;
        for (std::size_t k = inicio; k < emProcesso.size() && k < inicio + 20; ++k) {
            const std::size_t p = emProcesso[k];
            // Repeats come up when there are few products: with 10 of them, requests 4 and 14 both
            // name product 4.
            bool repetido = false;
            for (std::size_t v : vistos) repetido = repetido || v == p;
            if (repetido) continue;
            vistos.push_back(p);
            item.SetParam("cotacao", rtl::Variant(cotacaoId));
            // Counted up only for items really inserted, so item numbers have no gaps where a
            // repeat was skipped.
            item.SetParam("num", rtl::Variant(++num));
            item.SetParam("produto", rtl::Variant(produtos[p].codigo));
            item.SetParam("descr", rtl::Variant(produtos[p].descricao.substr(0, 55)));
            item.SetParam("qtde", rtl::Variant(static_cast<double>(1 + k % 12)));
            item.Execute();
            const int itemId = item.Value(0).AsInteger();
            // The bound on the list size keeps a single supplier from being entered twice for one
            // item. With three suppliers, k = 2 takes indexes 2 and 0.
            for (std::size_t f = 0; f < fornecedores.size() && f < 2; ++f) {
                forn.SetParam("forn", rtl::Variant(fornecedores[(k + f) % fornecedores.size()]));
                forn.SetParam("item", rtl::Variant(itemId));
                forn.Execute();
            }
        }
    }
    // Without quotations the sequence row is left as it was.
    if (cotacoes > 0) Sequencia(database, tx, "ult_cotacao", cotacoes);

    // A second supplier for each product: the candidates of quotation rules 2 and 3.
    if (!fornecedores.empty()) {
        db::Statement pf(database, tx,
                         "update or insert into produtos_fornecedores (acodproduto, acodfornecedor) values "
                         "(:produto, :forn) matching (acodproduto, acodfornecedor)");
        for (std::size_t p = 0; p < produtos.size(); ++p) {
            pf.SetParam("produto", rtl::Variant(produtos[p].codigo));
            // Shifted by one from the product's index and wrapped at the end: with three
            // suppliers, product 2 gets supplier index 0. A pair that already exists is matched,
            // so no duplicate arises.
            pf.SetParam("forn", rtl::Variant(fornecedores[(p + 1) % fornecedores.size()]));
            pf.Execute();
        }
    }
}

}  // namespace dbcreate::demo
