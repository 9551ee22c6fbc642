#include "dmCotacao.h"

#include <algorithm>

#include "brevanto/dmConnection.h"
#include "brevanto/uObjetosGlobais.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/StrUtils.h"

namespace brevanto {

namespace {

db::Database& BancoPadrao() {
    if (!Connection) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    return Connection->Database();
}

db::Transaction& TransacaoOu(db::Transaction* t) { return t ? *t : Connection->Transaction(); }

db::Database& BancoDe(db::Transaction* t) {
    if (t && t->DefaultDatabase()) return *t->DefaultDatabase();
    return BancoPadrao();
}

std::string Linhas(std::initializer_list<const char*> linhas) {
    std::string out;
    for (const char* l : linhas) {
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

// The last line of the rules that join two sources of suppliers.
const char* const kFinalUniao =
    "select distinct fn.* from forn fn inner join fornecedor f on (fn.acodfornecedor = f.acodfornecedor) "
    "where f.acgc is not null and f.aemail is not null";

}  // namespace

std::int32_t TCotacao::ObterCotacaoAberta(db::Transaction* transacao) {
    // Only the current company's quotations: the number found is opened
    // within that company afterwards.
    db::Statement st(BancoDe(transacao), TransacaoOu(transacao),
                     Linhas({"select first 1 c.codigo", "from cotacao c ", "where c.status in ('A','E') ",
                             "and c.acodempresa = :acodempresa ", "order by c.codigo"}));
    st.SetParam("acodempresa", rtl::Variant(CodigoEmpresaAtual()));
    st.Open();
    if (!st.Fetch() || st.IsNull(0)) return 0;
    return static_cast<std::int32_t>(st.AsInt64(0));
}

bool TCotacao::ProdutoEmCotacaoAberta(const std::string& codigoProduto, db::Transaction* transacao) {
    db::Statement st(
        BancoDe(transacao), TransacaoOu(transacao),
        Linhas({"select count(*) from cotacao c ", " inner join cotacao_itens ci on (c.row_id = ci.cotacao_id) ",
                " where c.status in ('A','E') ", " and ci.acodproduto = :acodproduto"}));
    st.SetParam("acodproduto", rtl::Variant(codigoProduto));
    st.Open();
    return st.Fetch() && st.AsInt64(0) > 0;
}

double TCotacao::QtdeSolicitacoesAprovadas(const std::string& codigoProduto) {
    db::Statement st(
        BancoPadrao(), Connection->Transaction(),
        Linhas({"select ", "sum(sc.qtde) qtde ", "from solicitacoes_compras sc ",
                "where sc.codigo_produto = :codigo_produto and", "sc.status = 'A' and ", "sc.status_aprov = 'A' "}));
    st.SetParam("codigo_produto", rtl::Variant(codigoProduto));
    st.Open();
    if (!st.Fetch() || st.IsNull(0)) return 0;
    return st.Value(0).AsDouble();
}

std::string TCotacao::SQLFornecedoresAutomaticos(std::int32_t regra) {
    switch (regra) {
        case 1:
            return Linhas({"select", " icodforn acodfornecedor", "from", " produtos p",
                           " inner join fornecedor f on (p.icodforn = f.acodfornecedor)",
                           "where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 2:
            return Linhas({"select", " pf.acodfornecedor", "from", " produtos p",
                           " inner join produtos_fornecedores pf on (p.acodproduto = pf.acodproduto)",
                           " inner join fornecedor f on (pf.acodfornecedor = f.acodfornecedor)",
                           "where p.acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 3:
            return Linhas({"with forn as", "  (select", "   p.icodforn acodfornecedor", "  from", "   produtos p",
                           "   inner join fornecedor f on (p.icodforn = f.acodfornecedor)",
                           "   where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null",
                           "  union", "  select", "   pf.acodfornecedor", "  from", "   produtos p",
                           "   inner join produtos_fornecedores pf on (p.acodproduto = pf.acodproduto)",
                           "  where p.acodproduto = :acodproduto ", "  )", kFinalUniao});
        case 4:
            return Linhas({"select", " fc.fornecedor_id acodfornecedor", "from", " produtos p",
                           " inner join fornecedores_classes fc on (p.aclasse = fc.classe_id)",
                           " inner join fornecedor f on (fc.fornecedor_id = f.acodfornecedor)",
                           "where p.acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 5:
            return Linhas({"with forn as", "  (select", "   p.icodforn acodfornecedor", "  from", "   produtos p",
                           "  where p.acodproduto = :acodproduto", "  union", "  select",
                           "   f.fornecedor_id acodfornecedor", "  from", "   produtos p",
                           "   inner join fornecedores_classes f on (p.aclasse = f.classe_id)",
                           "  where p.acodproduto = :acodproduto", "  )", kFinalUniao});
        case 6:
            return Linhas({"select", " mf.cod_fornecedor acodfornecedor", "from", " produtos p",
                           " inner join marcas_fornecedores mf on (p.marca_id = mf.marca_id)",
                           " inner join fornecedor f on (mf.cod_fornecedor = f.acodfornecedor)",
                           "where p.acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 7:
            return Linhas({"with forn as", "  (select", "   p.icodforn acodfornecedor", "  from", "   produtos p",
                           "  where p.acodproduto = :acodproduto", "  union", "  select", "   mf.cod_fornecedor",
                           "  from", "   produtos p",
                           "   inner join marcas_fornecedores mf on (p.marca_id = mf.marca_id)",
                           "  where p.acodproduto = :acodproduto", "  )", kFinalUniao});
        default:
            return {};
    }
}

std::vector<std::int32_t> TCotacao::FornecedoresAutomaticos(const std::string& codigoProduto, std::int32_t regra,
                                                            db::Transaction* transacao) {
    std::vector<std::int32_t> out;
    const std::string sql = SQLFornecedoresAutomaticos(regra);
    if (sql.empty() || rtl::Trim(codigoProduto).empty()) return out;
    db::Statement st(BancoDe(transacao), TransacaoOu(transacao), sql);
    st.SetParam("acodproduto", rtl::Variant(codigoProduto));
    st.Open();
    while (st.Fetch()) {
        if (st.IsNull(0)) continue;
        const auto codigo = static_cast<std::int32_t>(st.AsInt64(0));
        if (std::find(out.begin(), out.end(), codigo) == out.end()) out.push_back(codigo);
    }
    return out;
}

}  // namespace brevanto
