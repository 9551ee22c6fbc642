/*
 * Builds the clauses of the product search and decides how a result row looks, which prices show
 * and which identifier goes back. SqlPesquisaProduto is the centre: it takes the filter, asks
 * JuncoesPesquisaProduto for the joins and turns the typed texts into conditions with
 * CondicaoLike. A field number is a position in CamposPesquisaProduto; the joins, the conditions,
 * ConfigCampoProduto and the key legend all rely on it, so they must change together. Nothing is
 * kept between calls.
 */
#include "uPesquisaProdutoRegras.h"

#include <algorithm>
#include <cctype>

#include "ov_api/uExceptions.h"

namespace forms {

namespace {

// A null note becomes '' here, so a pattern of a lone '%' still matches it, which a null would
// not. Trimming lets a prefix pattern match text stored with leading blanks, and the cast sets the
// character set for the PT_BR collation.
const char* const kObservacao =
    "coalesce(trim((cast(p.aobservacao as varchar(16000) character set ISO8859_1) collate PT_BR)), '')";
const char* const kMarcaLivre =
    "coalesce(trim((cast(p.marca as varchar(30) character set ISO8859_1) collate PT_BR)), '')";
const char* const kMarcaTabela =
    "coalesce(trim((cast(m.descricao as varchar(60) character set ISO8859_1) collate PT_BR)), '')";

std::string Minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Vazio(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string AparadoPesquisaProdutoRegras(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

const std::vector<std::string>& CamposPesquisaProduto() {
    static const std::vector<std::string> campos{"Código",     "Descrição",  "Cód. Barras",     "Referência",
                                                 "Observação", "Cód. Marca", "Descrição Marca", "Fabricante",
                                                 "Grupo",      "Subgrupo"};
    return campos;
}

// The name is compared without regard to case. Under ppPrecoA the statement gives price A the
// alias nprecovenda, so p.nprecovenda_pesq would sort by another price than the one shown.
std::string OrdenacaoColunaProduto(const std::string& campo, int opcoes) {
    if (!(opcoes & ppPrecoA) && Minusculas(campo) == "nprecovenda") return "p.nprecovenda_pesq";
    return campo;
}

std::vector<std::string> JuncoesPesquisaProduto(int campo, bool permiteEmissaoRomaneio) {
    // The table of the searched field is joined inner, the others left, so that a product without,
    // say, a class still appears. The field number alone decides: field 8 keeps only products with
    // a class row even when no text is typed.
    auto juncao = [campo](int campoInterno, const std::string& resto) {
        return std::string(campo == campoInterno ? " inner join " : " left join ") + resto;
    };
    // The two brand joins must stay at positions 5 and 6 of this list, counted from 0, because the
    // erase below removes one of them by position.
    std::vector<std::string> j{
        " inner join tabparam tp on (p.acodempresa = tp.acodempresa)",
        // The prices: the procedure gives exactly one row for every product
        // (it reads the product's own code), so an outer join finds the same
        // rows. As an inner join the server ran it for every matching product
        // and sorted them all before the first row could be read; as an outer
        // one the server can read the products in the order's index and run
        // it for the rows read only.
        " left join sp_get_precos_produto(p.acodproduto) pr on (1=1) ",
        std::string(" inner join produtos_estoque e on (p.acodproduto = e.acodproduto and e.setor_id = ") +
            (permiteEmissaoRomaneio ? "1001" : "1") + ")",
        " left join fornecedor f on (p.icodforn = f.acodfornecedor) ",
        juncao(7, "fornecedor fb on (p.fabricante_id = fb.acodfornecedor) "),
        juncao(5, "marcas m on (p.marca_id = m.id) "),
        juncao(6, "marcas m on (p.marca_id = m.id) "),
        juncao(8, "classes c on (p.aclasse = c.acodclasse) "),
        juncao(9, "subclasses s on (p.asubclasse = s.acodsubclasse) "),
        // Quantities still to arrive on pending purchase orders, summed per product
        // for the rows the search reads (the server narrows the sum to the row's
        // product through the items' product index).
        " left join (select ip.produto_id acodproduto, cast(sum(ip.qtde * ip.nunid_trans) as double precision) quant"
        " from pedidos pc inner join itemspedido ip on (pc.id = ip.pedido_id and ip.status = 'E')"
        " where (pc.tipo = 'C') and (pc.status = 'P') group by 1) pp on (p.acodproduto = pp.acodproduto) ",
    };
    // The brand join appears once: inner for either brand field.
    if (campo == 6)
        j.erase(j.begin() + 5);
    else
        j.erase(j.begin() + 6);
    // Every entry starts with one blank, so the inner joins come before the left ones, then by
    // table name: field 8 starts with classes, produtos_estoque, tabparam. Reordering is possible
    // because each "on" clause reads only p and its own alias; a join that read another alias
    // could land ahead of it.
    std::stable_sort(j.begin(), j.end(),
                     [](const std::string& a, const std::string& b) { return Minusculas(a) < Minusculas(b); });
    return j;
}

TClausulasPesquisa SqlPesquisaProduto(const TFiltroPesquisaProduto& f) {
    TClausulasPesquisa q;
    // The columns ending in _ipi add nipi_venda as a percentage: 200.00 with 10 gives 220.00. The
    // supplier's day limit counts only when above zero; null or 0 falls back to the one in
    // tabparam.
    q.selectList =
        "p.acodproduto, p.acodproduto_matriz, p.adescricao, p.aunidade, p.product_id, p.tipoproduto, p.acodbarras, "
        "p.areferencia, p.marca, p.alocalizacao, p.asituacaotrib, p.aobservacao, p.dultimacompra, "
        "p.dult_atlz_preco, p.nestoqbloq, p.nipi_venda, p.marca_id, "
        "p.nestoqatual, e.nestoqatual nestoqatual_disp_vendas, "
        "pr.nprecoatacado_ap, pr.nprecoatacado_av, pr.nprecovendaliq, pr.npreco_a, pr.npreco_b, "
        "case when pr.e_tabela then 'T' else 'F' end e_tabela, "
        "f.acodfornecedor cod_fornecedor, f.arazaosocial nome_fornecedor, "
        "fb.acodfornecedor cod_fabricante, fb.arazaosocial nome_fabricante, "
        "0 qtde_solicitada, "
        "case when p.marca_id is not null then m.descricao else p.marca end descr_marca, "
        "cast(pr.nprecovendaliq * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_vv_ipi, "
        "cast(pr.nprecovenda * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_vp_ipi, "
        "cast(pr.npreco_a * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_a_ipi, "
        "cast(pr.npreco_b * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_b_ipi, "
        "cast(pr.nprecoatacado_av * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_av_ipi, "
        "cast(pr.nprecoatacado_ap * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_ap_ipi, "
        "coalesce(pp.quant, 0) qtde_ag_chegada, "
        "case when f.dias_atualizacao_precos > 0 then f.dias_atualizacao_precos "
        "else tp.dias_limite_venda_prod_desat end dias_limite_venda_prod_desat, "
        "c.adescricao desc_classe, s.adescricao desc_subclasse, ";
    // The list above ends with a comma, so one column must follow. Both choices carry the alias
    // nprecovenda, so the result has the same field name whichever price is picked.
    q.selectList += (f.opcoes & ppPrecoA) ? "pr.npreco_a nprecovenda" : "pr.nprecovenda nprecovenda";

    q.from = "produtos p";
    for (const auto& j : JuncoesPesquisaProduto(f.campo, f.permiteEmissaoRomaneio)) q.from += "\n" + j;

    std::vector<std::string> w;
    if (!(f.opcoes & ppListarInativos)) w.push_back("p.linativo = 'F'");
    if (f.ocultarSemEstoque) w.push_back("e.nestoqatual > 0");
    if (f.opcoes & ppUsoVenda) {
        w.push_back("p.tipoproduto in ('1', '2', '3', '7', '8', 'A')");
        if (f.codCliente != 4) w.push_back("p.lsainalistadeprecos = 'T'");
    }
    if (f.opcoes & ppApenasServicos) w.push_back("p.tipoproduto in ('2', '3')");
    // A blank text adds no condition. Any other goes on untrimmed, so a leading blank becomes part
    // of the pattern.
    if (!Vazio(f.texto)) {
        const std::string& t = f.texto;
        switch (f.campo) {
            case 0:
                w.push_back(CondicaoLike("p.acodproduto", t));
                break;
            case 1:
                w.push_back(CondicaoLike("p.adescricao", t));
                break;
            case 2:
                w.push_back(CondicaoLike("p.acodbarras", t));
                break;
            case 3:
                // The main reference is matched from its start, the additional ones anywhere in
                // their text: AB1 gives like 'AB1%' or like '%AB1%'.
                if (f.incluirReferenciasAdicionais)
                    w.push_back("(" + CondicaoLike("p.areferencia", t) + ") or (" +
                                CondicaoLike("p.referencias_adicionais", "%" + t + "%") + ")");
                else
                    w.push_back(CondicaoLike("p.areferencia", t));
                break;
            case 4:
                w.push_back(CondicaoLike(kObservacao, t));
                break;
            case 5:
                w.push_back(CondicaoLike("p.marca_id", t));
                break;
            case 6:
                w.push_back("(" + CondicaoLike(kMarcaLivre, t) + ") or (" + CondicaoLike(kMarcaTabela, t) + ")");
                break;
            case 7:
                w.push_back(CondicaoLike("fb.arazaosocial", t));
                break;
            case 8:
                w.push_back(CondicaoLike("c.adescricao", t));
                break;
            case 9:
                w.push_back(CondicaoLike("s.adescricao", t));
                break;
            default:
                break;
        }
    }
    // The application text is sought anywhere in the same notes that field 4 reads, and it narrows
    // the result further on top of the typed text.
    if (!Vazio(f.aplicacao)) w.push_back(CondicaoLike(kObservacao, "%" + f.aplicacao + "%"));

    // One condition: the terms joined by "and", each in brackets.
    if (!w.empty()) {
        // The brackets matter because the reference and brand terms contain an "or", which binds
        // weaker than "and". Two terms give (p.linativo = 'F') and (p.adescricao like 'PAR%'),
        // stored as a single entry.
        std::string cond;
        for (const auto& c : w) cond += (cond.empty() ? "(" : " and (") + c + ")";
        q.where.push_back(cond);
    }
    return q;
}

// Field 0 is limited to digits only when the code is the identifier in use and a digit count above
// zero is configured; with the reference or the barcode in use it accepts other characters too.
TConfigCampoProduto ConfigCampoProduto(int campo, bool referenciaOuCodigo, bool usarCodBarras, int qtdeDigCodProduto) {
    switch (campo) {
        case 0:
            return {14, !referenciaOuCodigo && !usarCodBarras && qtdeDigCodProduto > 0};
        case 1:
            return {45, false};
        case 2:
            return {14, false};
        case 3:
            return {100, false};
        case 4:
            return {10000, false};
        case 5:
            return {6, true};
        case 6:
            return {60, false};
        case 7:
            return {55, false};
        case 8:
        case 9:
            return {30, false};
        default:
            return {0, false};
    }
}

// Only -1 hands over to the remembered field. Any other value out of range gives 1, the
// description: a configured 12 ends as 1 without trying the remembered field.
int CampoInicialPesquisaProduto(int indiceConfigurado, int campoLembrado) {
    int campo = indiceConfigurado != -1 ? indiceConfigurado : campoLembrado;
    const int n = static_cast<int>(CamposPesquisaProduto().size());
    return (campo < 0 || campo >= n) ? 1 : campo;
}

// The result replaces the caller's bits instead of adding to them: 1 | 2 | 4 = 7 drops ppUsoVenda,
// so a statement built with it has no sale-use conditions.
int OpcoesEfetivasPesquisaProduto(int opcoes, bool supervisor, int codCliente) {
    return (supervisor && codCliente == 4) ? (ppListarInativos | ppExibirTotaisEstoque | ppSemEfeito) : opcoes;
}

TEstiloCelula EstiloCelulaProduto(const TLinhaProduto& l, bool destacarSemEstoque, int codCliente,
                                  bool colunaBloqueado) {
    // The order of the tests below is their priority: a later assignment to fundo or fonte
    // replaces an earlier one, so moving a block changes the colours.
    TEstiloCelula e;
    if (colunaBloqueado) {
        e.temFundo = true;
        e.fundo = kCorBloqueado;
    }
    if (l.diasDesdeAtualizacaoPreco >= l.diasLimite) {
        e.temFundo = true;
        e.fundo = kCorPrecoDesatualizado;
    }
    if (destacarSemEstoque) {
        if (!(l.estoqueDisponivelVendas > 0)) e.fonte = TCorFonte::Vermelha;
        // Only the first character decides: "100" matches through its 1, "060" does not match. The
        // list is searched as plain text, hence the extra test that keeps a leading comma from
        // matching.
        if (!colunaBloqueado && !l.situacaoTributaria.empty() &&
            std::string("1,2,3,8").find(l.situacaoTributaria[0]) != std::string::npos &&
            l.situacaoTributaria[0] != ',') {
            e.temFundo = true;
            e.fundo = kCorImportado;
        }
    }
    // The tolerance keeps a rounding remainder of the summed quantities from counting as goods on
    // the way. Blue replaces the red of an empty stock here, and the price table below replaces
    // both.
    if (l.qtdeAguardandoChegada - 0 > 0.0001) e.fonte = TCorFonte::Azul;
    if (codCliente == 4 && (l.tipoProduto == "P" || l.tipoProduto == "S" || l.tipoProduto == "A")) e.negrito = true;
    if (l.precoDeTabela) {
        e.fonte = TCorFonte::AzulMarinho;
        e.negrito = true;
    }
    return e;
}

const std::string& LegendaCoresPesquisaProduto() {
    static const std::string t =
        "Legenda de cores: \r\nCor da letra vermelha indica estoque zerado.\r\nCor de fundo amarelo indica que o "
        "produto está com o preço desatualizado.\r\nCor de fundo azul claro indica que produto é importado\r\nCor da "
        "letra azul claro indica que produto está com o estoque zerado mas já foi comprado e está aguardando "
        "chegada\r\nCor da letra azul escura e negrito indica que os preços advém de uma tabela de preços "
        "promocionais";
    return t;
}

const std::string& LegendaTeclasPesquisaProduto() {
    static const std::string t =
        "Campo de Pesquisa. Use as teclas:\r\n<F2> - Código interno do produto\r\n<F3> - Descrição + Descrição "
        "Fiscal + Observação + Obs. complementar do produto\r\n<F4> - Código de Barras (GTIN)\r\n<F5> - Referência "
        "do fabricante\r\n<F6> - Observacao + Obs. complementar do produto\r\n<F7> - Código da Marca do "
        "produto\r\n<F8> - Descrição da Marca do produto\r\n<F9> - Fabricante do Produto";
    return t;
}

// Each podeVer right is read only when its exibir flag is off; with the flag on, the plain prices
// of that group show whatever the right says.
TVisibilidadePrecos VisibilidadePrecos(bool equiparadaIndustria, bool exibirPrecosAB, bool podeVerAB,
                                       bool exibirPrecosAtacado, bool podeVerAtacado) {
    TVisibilidadePrecos v;
    if (!equiparadaIndustria) v.ipi = v.ipiAB = v.ipiAtacado = false;
    if (!exibirPrecosAB) v.precosAB = v.ipiAB = podeVerAB;
    if (!exibirPrecosAtacado) v.atacado = v.ipiAtacado = podeVerAtacado;
    return v;
}

std::string IdentificadorProduto(bool referenciaOuCodigo, bool usarCodBarras, const std::string& codigo,
                                 const std::string& referencia, const std::string& codigoBarras) {
    if (referenciaOuCodigo) return referencia;
    if (usarCodBarras) return codigoBarras;
    return codigo;
}

void ValidarIdentificadorProduto(int opcoes, bool referenciaOuCodigo, bool usarCodBarras, const std::string& referencia,
                                 const std::string& codigoBarras) {
    // Outside sale use a product without reference or barcode passes. Under it, a text of blanks
    // only counts as missing, since it is trimmed first.
    if (!(opcoes & ppUsoVenda)) return;
    if (referenciaOuCodigo && AparadoPesquisaProdutoRegras(referencia).empty())
        throw core::EValidationError(
            "Atenção! O produto selecionado foi cadastrado sem referência, portanto não é possível incluí-lo");
    if (usarCodBarras && AparadoPesquisaProdutoRegras(codigoBarras).empty())
        throw core::EValidationError(
            "Atenção! O produto selecionado foi cadastrado sem código de barras, portanto não é possível incluí-lo");
}

}  // namespace forms
