/*
 * Builds the SQL pieces and typing rules for four search dialogs: customers, suppliers, postal
 * codes and payment methods. For each, a field number, the typed text and the options go in, and a
 * TClausulasPesquisa with select list, from, where and order comes out; nothing is run against the
 * database here. Conditions are gathered in a criteria object and AplicarCriteria adds its text to
 * the where list when there is any. The field number ties the parts together: field names, typing
 * rules, conditions and ordering must use the same numbering.
 */
#include "uPesquisaClientesRegras.h"

#include "ov_api/uBundle.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace forms {

namespace {

// Text made only of blanks, tabs or line breaks gives an empty string, which the searches take as
// nothing typed. "  12 " gives "12".
std::string AparadoPesquisaClientesRegras(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Marked noreturn because it always throws; callers use it for a field number they do not know.
[[noreturn]] void CampoNaoImplementado() { throw core::EOperacaoInvalida("Campo de Pesquisa não implementado"); }

// A missing key counts as false, so a caller needs to set just the options it wants on.
bool Chave(core::IBundle& b, const char* chave) { return b.ContainsKey(chave) && b.GetBooleanDef(chave, false); }

// The text as a code: digits only, read as an integer (conversion error otherwise).
rtl::Variant Codigo(const std::string& texto) {
    // Blanks around the number are dropped before the conversion, so " 15 " is read as 15.
    return rtl::Variant(rtl::StrToInt(AparadoPesquisaClientesRegras(texto)));
}

// Search expressions for the customer columns, addressed by number through E. Null becomes an
// empty text, outer blanks are trimmed, and the cast with its collation makes the comparison
// follow PT_BR rules. The order counts: 1 is the address, 2 and 3 the phones and 4 the contact,
// and the customer search uses these numbers directly.
const char* const kExpressoes[] = {
    "coalesce(trim(cast(o.aendereco as varchar(50) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.afone as varchar(20) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.acelular as varchar(15) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.acontato as varchar(30) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.acgc as varchar(18) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.acgf as varchar(20) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.acpf as varchar(14) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.arg as varchar(20) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.observacoes as varchar(10000) character set ISO8859_1) collate PT_BR), '')",
    "coalesce(trim(cast(o.aemail as varchar(60) character set ISO8859_1) collate PT_BR), '')",
};
// Numbers start at 1, so E(1) is the first expression. The list is built on the first call and
// kept, which makes the returned reference valid afterwards. A number outside 1 to 10 throws
// std::out_of_range; 0 does too, as it wraps to a huge index.
const std::string& E(int n) {
    static const std::vector<std::string> e(std::begin(kExpressoes), std::end(kExpressoes));
    return e.at(static_cast<std::size_t>(n - 1));
}

void AplicarCriteria(TClausulasPesquisa& q, const core::TCriteriaPtr& c) {
    // Criteria without conditions give an empty text, and adding that would leave an empty entry
    // in the where list.
    const std::string w = c->WhereText();
    if (!w.empty()) q.where.push_back(w);
}

}  // namespace

// ---- customer search

TOpcoesPesquisaCliente LerOpcoesPesquisaCliente(core::IBundle& b) {
    // Every option starts from the bundle, and an absent one is off. For the phones that means
    // hidden, for inactive customers left out.
    TOpcoesPesquisaCliente o;
    o.exibirClientes = Chave(b, "ExibirClientes");
    o.exibirConvenios = Chave(b, "ExibirConvenios");
    o.exibirClientesDeCheque = Chave(b, "ExibirClientesDeCheque");
    o.exibirAdmCartao = Chave(b, "ExibirAdmCartao");
    o.exibirClientesInativos = Chave(b, "ExibirClientesInativos");
    o.exibirFone = Chave(b, "ExibirFone");
    return o;
}

// The position in this list is the field number that DigitacaoPesquisaCliente and
// SqlPesquisaCliente switch on, so a new name in the middle would shift both.
std::vector<std::string> CamposPesquisaCliente() {
    return {"Código", "Nome/Apelido", "CPF/CNPJ", "Telefone", "Endereço", "Contato", "Avançado"};
}

// Typing limits for each field. Fields without a case of their own, such as name and address, keep
// the defaults of TRegraDigitacao.
TRegraDigitacao DigitacaoPesquisaCliente(int campo) {
    TRegraDigitacao r;
    switch (campo) {
        case 0:
            r.options = ui::foNumeric;
            r.maxLength = 10;
            break;
        case 2:
            r.options = ui::foNumeric;
            // The percent sign is let through besides digits so that the user can type a LIKE
            // wildcard. Fourteen characters hold a CNPJ, the longer of the two documents; a CPF
            // has eleven digits.
            r.acceptChars = "%";
            r.maxLength = 14;
            break;
        // The phone and the contact take what their columns hold.
        case 3:
            r.maxLength = 20;
            break;
        case 5:
            r.maxLength = 30;
            break;
        default:
            break;
    }
    return r;
}

// Returns the message to show, or an empty text when the search may go on. A minimum of zero or
// less turns the check off.
std::string RecusaTextoCurto(const std::string& texto, int minimo) {
    if (minimo <= 0) return {};
    // Counts characters and not bytes: "ção" is 3 characters but 5 bytes in UTF-8, so a byte count
    // would let accented text through too early.
    if (static_cast<int>(rtl::Utf8Length(texto)) >= minimo) return {};
    return rtl::Format("Digite ao menos %d caracteres do que deseja pesquisar", minimo);
}

// Builds the customer query. The typed text narrows it by the chosen field, then the customer
// types and the inactive flag narrow it further. An unknown field throws, and so does a phone
// search without the right to see phones.
TClausulasPesquisa SqlPesquisaCliente(const TOpcoesPesquisaCliente& op, int campo, const std::string& texto) {
    TClausulasPesquisa q;
    // Without the right to see phones, the phone columns come back empty.
    const std::string fone = op.exibirFone ? "o.afone" : "cast(null as varchar(20)) afone";
    const std::string celular = op.exibirFone ? "o.acelular" : "cast(null as varchar(20)) acelular";
    // The hidden phone columns keep their names afone and acelular, so whoever reads the result
    // finds the same columns either way. The overdue count turns into 0 for a customer with no row
    // in the joined subquery.
    q.selectList =
        "o.acodcliente, o.anome, o.aapelido, o.acpf, o.acgc, o.acgf, \r\n"
        "o.atipo, " +
        fone + ", o.acontato, o.aendereco, o.abairro, " + celular +
        ", o.tipo_cadastro, \r\n"
        "o.acidade, o.auf, o.nnumero, o.aponto_referencia, fp.descricao desc_forma_pgto, \r\n"
        "case when exists(select 1 from contas ct where ct.cliente_id = o.acodcliente and "
        "ct.bloqueada = 'T') then '*' else ' ' end bloqueada, coalesce(cra.qtd, 0) qtd_em_atraso";
    // The overdue count comes from the receivables alone; the blocked mark
    // follows the customer's account, whether or not anything is overdue.
    q.from =
        "cliente o \r\n"
        "left join formas_pgto fp on (o.pagamento = fp.codigo) \r\n"
        "left join (\r\n"
        "  select cr.cliente_id, count(*) qtd\r\n"
        "  from contasreceber cr\r\n"
        "  where cr.status = 'A' and cr.data_vencto < current_date \r\n"
        "  group by 1\r\n"
        ") cra on (o.acodcliente = cra.cliente_id)";
    const auto& R = core::Restricoes();
    auto c = core::CriteriaFactory().NewCriteria();
    // Fields 1 to 5 match from the start of the column: "Mar" becomes "Mar%". The text goes in
    // untrimmed, so a leading blank is part of the pattern.
    const std::string t = texto + "%";
    // Blank text adds no condition, and the query then lists every customer the other filters let
    // through.
    if (!AparadoPesquisaClientesRegras(texto).empty()) {
        switch (campo) {
            case 0:
                c->Add(R.Eq("o.acodcliente", Codigo(texto)));
                break;
            case 1:
                // Both names go into one disjunction, so a match in either is enough while the
                // type and inactive filters still apply to the whole.
                c->Add(R.Disjunction()->Add(R.Like("o.anome", t))->Add(R.Like("o.aapelido", t)));
                break;
            case 2:
                c->Add(R.Disjunction()->Add(R.Like("o.acpf", t))->Add(R.Like("o.acgc", t)));
                break;
            case 3:
                // Searching a hidden phone would reveal it through the rows that match, so the
                // request is refused rather than answered with empty columns.
                if (!op.exibirFone) throw core::ESecurityError("Acesso negado");
                c->Add(R.Disjunction()->Add(R.Like("o.acelular", t))->Add(R.Like("o.afone", t)));
                break;
            case 4:
                c->Add(R.Like(E(1), t));
                break;
            case 5:
                c->Add(R.Like(E(4), t));
                break;
            case 6: {
                // The advanced search matches anywhere and turns each blank into a wildcard: "ana
                // rua" becomes "%ana%rua%". The words must then appear in this order within a
                // single column.
                std::string p = "%" + texto + "%";
                for (char& ch : p)
                    if (ch == ' ') ch = '%';
                auto d = R.Disjunction();
                d->Add(R.Like("o.anome", p))->Add(R.Like("o.aapelido", p));
                for (int n = 1; n <= 10; ++n) {
                    // Expressions 2 and 3 are the phones. They are skipped without an error here,
                    // since the other columns can still answer the search.
                    if (!op.exibirFone && (n == 2 || n == 3)) continue;
                    d->Add(R.Like(E(n), p));
                }
                c->Add(d);
                break;
            }
            default:
                CampoNaoImplementado();
        }
    }
    static const char* const ordem[] = {"o.acodcliente", "o.anome",    "o.anome", "o.afone",
                                        "o.aendereco",   "o.acontato", "o.anome"};
    // Checked again because blank text skips the switch above; without this test an unknown field
    // would read past the seven entries of the table.
    if (campo < 0 || campo > 6) CampoNaoImplementado();
    q.orderBy = ordem[campo];
    // Reached with blank text, when the refusal above did not run. Sorting by a hidden phone would
    // show its order, so the name is used.
    if (campo == 3 && !op.exibirFone) q.orderBy = "o.anome";
    // With all four types wanted the condition would only cost time and could drop rows with some
    // other type, so it is left out.
    if (!(op.exibirClientes && op.exibirConvenios && op.exibirClientesDeCheque && op.exibirAdmCartao)) {
        std::vector<rtl::Variant> tipos;
        if (op.exibirClientes) tipos.emplace_back(std::string("N"));
        if (op.exibirConvenios) tipos.emplace_back(std::string("C"));
        if (op.exibirClientesDeCheque) tipos.emplace_back(std::string("Q"));
        if (op.exibirAdmCartao) tipos.emplace_back(std::string("A"));
        // Customers and card administrators alone give the list 'N', 'A'. With no type marked the
        // list is empty and no condition is added, so the type does not restrict the result.
        if (!tipos.empty()) c->Add(R.In("o.tipo_cadastro", rtl::Variant::Array(tipos)));
    }
    if (!op.exibirClientesInativos) c->Add(R.Eq("o.linativo", rtl::Variant(false)));
    AplicarCriteria(q, c);
    return q;
}

// Compares without outer blanks, so "F " also gives "Física". A code that is neither F nor J comes
// back exactly as received.
std::string DescricaoTipoPessoa(const std::string& tipo) {
    const std::string t = rtl::Trim(tipo);
    if (t == "F") return "Física";
    if (t == "J") return "Jurídica";
    return tipo;
}

// The keys follow the field order of CamposPesquisaCliente: F2 is field 0 and F8 is field 6.
std::string HintCamposCliente() {
    return "Campo de Pesquisa. Use as teclas:"
           "\r\n<F2> - Código interno do cliente"
           "\r\n<F3> - Nome/Razão Social + Apelido/Nome Fantasia "
           "\r\n<F4> - CPF / CNPJ do cliente"
           "\r\n<F5> - Fone + Celular"
           "\r\n<F6> - Endereço"
           "\r\n<F7> - Contato"
           "\r\n<F8> - Nome + Apelido + Endereço + Fone + Celular + CPF + CNPJ + RG + IE + E-Mail + Observação";
}

// ---- supplier search

TOpcoesPesquisaForn LerOpcoesPesquisaForn(core::IBundle& b) {
    // As with the customers, an absent option is off, so inactive suppliers are left out unless
    // asked for.
    TOpcoesPesquisaForn o;
    o.exibirFornecedores = Chave(b, "ExibirFornecedores");
    o.exibirFabricantes = Chave(b, "ExibirFabricantes");
    o.exibirTransportadores = Chave(b, "ExibirTransportadores");
    o.exibirRepresentantes = Chave(b, "ExibirRepresentantes");
    o.exibirVendedores = Chave(b, "ExibirVendedores");
    o.exibirInativos = Chave(b, "ExibirInativos");
    return o;
}

// The positions 0 to 3 are the field numbers of the supplier rules and query below.
std::vector<std::string> CamposPesquisaForn() { return {"Codigo", "Nome", "Nome Fantasia", "CPF/CNPJ"}; }

TRegraDigitacao DigitacaoPesquisaForn(int campo) {
    TRegraDigitacao r;
    // The general limit is set first, and the code and document fields then replace it with
    // shorter ones.
    r.maxLength = 55;
    if (campo == 0) {
        r.options = ui::foNumeric;
        r.maxLength = 10;
    } else if (campo == 3) {
        r.options = ui::foNumeric;
        r.acceptChars = "%";
        r.maxLength = 14;
    }
    return r;
}

TClausulasPesquisa SqlPesquisaForn(const TOpcoesPesquisaForn& op, int campo, const std::string& texto) {
    TClausulasPesquisa q;
    // An empty CNPJ is turned into Null so that coalesce moves on to the CPF. The column order
    // matters: cpf_cnpj must stay the fifth, because the document search sorts by position.
    q.selectList =
        "o.acodfornecedor, o.arazaosocial, o.afantasia, o.acontato, \r\n"
        "coalesce(nullif(o.acgc,''), o.acpf) cpf_cnpj, o.acgf, o.atipo, o.afone, o.acelular, \r\n"
        "o.linativo, case o.linativo when 'T' then 'Sim' else 'Não' end descr_inativo, \r\n"
        "case o.atipocadastro \r\n"
        "when 'F' then 'Fornecedor' \r\n"
        "when 'B' then 'Fabricante' \r\n"
        "when 'R' then 'Representante' \r\n"
        "when 'T' then 'Transportador' \r\n"
        "when 'V' then 'Vendedor' end descr_tipo_cadastro";
    q.from = "fornecedor o";
    const auto& R = core::Restricoes();
    auto c = core::CriteriaFactory().NewCriteria();
    // Blank text leaves out the condition but the switch still runs, so the ordering is set and an
    // unknown field is refused in that case too.
    const bool preenchido = !AparadoPesquisaClientesRegras(texto).empty();
    switch (campo) {
        case 0:
            if (preenchido) c->Add(R.Eq("o.acodfornecedor", Codigo(texto)));
            q.orderBy = "o.acodfornecedor";
            break;
        case 1:
            // Only the typed text is put in upper case, not the column: "silva" searches for
            // "SILVA%".
            if (preenchido) c->Add(R.Like("o.arazaosocial", rtl::AnsiUpperCase(texto) + "%"));
            q.orderBy = "o.arazaosocial";
            break;
        case 2:
            if (preenchido) c->Add(R.Like("o.afantasia", rtl::AnsiUpperCase(texto) + "%"));
            q.orderBy = "o.afantasia";
            break;
        case 3:
            if (preenchido)
                c->Add(R.Disjunction()->Add(R.Like("o.acpf", texto + "%"))->Add(R.Like("o.acgc", texto + "%")));
            // Sorts by the fifth column of the select list, the combined CPF or CNPJ, so both
            // kinds of document share one order.
            q.orderBy = "5";
            break;
        default:
            CampoNaoImplementado();
    }
    // The type condition is needed only when at least one of the five types is unwanted.
    if (!(op.exibirFornecedores && op.exibirFabricantes && op.exibirTransportadores && op.exibirRepresentantes &&
          op.exibirVendedores)) {
        std::vector<rtl::Variant> tipos;
        if (op.exibirFornecedores) tipos.emplace_back(std::string("F"));
        if (op.exibirFabricantes) tipos.emplace_back(std::string("B"));
        if (op.exibirRepresentantes) tipos.emplace_back(std::string("R"));
        if (op.exibirTransportadores) tipos.emplace_back(std::string("T"));
        if (op.exibirVendedores) tipos.emplace_back(std::string("V"));
        // Manufacturers and carriers alone give 'B', 'T'. An empty list adds nothing, so with no
        // type marked the rows of all types remain.
        if (!tipos.empty()) c->Add(R.In("o.atipocadastro", rtl::Variant::Array(tipos)));
    }
    if (!op.exibirInativos) c->Add(R.Eq("o.linativo", rtl::Variant(false)));
    AplicarCriteria(q, c);
    return q;
}

// ---- postal-code search

TClausulasPesquisa SqlPesquisaCEP(const std::string& uf, const std::string& cidadeIbge, int campo,
                                  const std::string& texto) {
    TClausulasPesquisa q;
    // A code without a street type keeps its street.
    q.selectList =
        "o.acep, coalesce(t.tipo ||' '|| o.alogradouro, o.alogradouro) as alogradouro, t.tipo, "
        "b.bairro_descricao as nome_bairro, "
        "cd.cidade_descricao as nome_cidade, o.auf, o.acomplement, cd.cidade_cod_ibge ";
    // The left joins keep a postal code that has no district or street type. The city is reached
    // through the district, so a code without a district has no city either and drops out once a
    // city is asked for.
    q.from =
        " ceps o left join bairro b on (o.bairro_id = b.bairro_id) left join tipos_lograd t on (o.tipo_id = "
        "t.id) left join cidade cd on (cd.cidade_cod_ibge = b.cidade_cod_ibge)";
    const auto& R = core::Restricoes();
    auto c = core::CriteriaFactory().NewCriteria();
    // State and city are optional and are combined with the typed text; an empty one leaves its
    // column free.
    if (!uf.empty()) c->Add(R.Like("o.auf", uf));
    if (!cidadeIbge.empty()) c->Add(R.Like("cd.cidade_cod_ibge", cidadeIbge));
    const bool preenchido = !AparadoPesquisaClientesRegras(texto).empty();
    switch (campo) {
        case 0:
            // The text is used as typed, with no percent sign added as the customer and supplier
            // searches do.
            if (preenchido) c->Add(R.Like("o.acep", texto));
            q.orderBy = "o.acep";
            break;
        case 1:
            // The street goes in upper case, also without an added wildcard. The comparison is
            // with the bare street name, not with the type and name joined in the select list.
            if (preenchido) c->Add(R.Like("o.alogradouro", rtl::AnsiUpperCase(texto)));
            q.orderBy = "o.alogradouro";
            break;
        default:
            CampoNaoImplementado();
    }
    AplicarCriteria(q, c);
    return q;
}

// Field 0 is a numeric code; every other field is free text.
static TRegraDigitacao RegraCodigoNumerico(int campo, int maxCodigo, int maxTexto) {
    // The text limit applies to every field and is replaced only for field 0, which also becomes
    // numeric.
    TRegraDigitacao r;
    r.maxLength = maxTexto;
    if (campo == 0) {
        r.options = ui::foNumeric;
        r.maxLength = maxCodigo;
    }
    return r;
}

// A CEP has eight digits, so field 0 stops there; the street takes up to 50 characters.
TRegraDigitacao DigitacaoPesquisaCEP(int campo) { return RegraCodigoNumerico(campo, 8, 50); }

// ---- payment-method lookup

TClausulasPesquisa SqlPesquisaFormasPgto(int usuario, int campo, const std::string& texto) {
    TClausulasPesquisa q;
    q.selectList = "codigo, descricao";
    q.from = "formas_pgto";
    const auto& R = core::Restricoes();
    auto c = core::CriteriaFactory().NewCriteria();
    // Keeps the methods whose flags do not have the bit of value 2: flags 5 gives 0 and is listed,
    // flags 3 gives 2 and is not. User 0 skips the test and sees them all.
    if (usuario != 0) c->Add(R.Eq("bin_and(flags, 2)", rtl::Variant(0)));
    // Tests for an empty text without trimming it, so a single blank already counts as something
    // typed.
    const bool preenchido = !texto.empty();
    if (preenchido) {
        // The code is compared as text, so "01" keeps its leading zero and does not match "1". Any
        // other field number searches the description, as typed.
        if (campo == 0)
            c->Add(R.Eq("codigo", rtl::Variant(texto), core::ft::ftString));
        else
            c->Add(R.Like("(cast(descricao as varchar(100) character set ISO8859_1) collate PT_BR)", texto));
    }
    // Sorting by description happens only when a description was typed; the full list and the code
    // search stay in code order.
    q.orderBy = (campo == 1 && preenchido) ? "descricao" : "codigo";
    AplicarCriteria(q, c);
    return q;
}

// Codes take two digits and descriptions 30 characters.
TRegraDigitacao DigitacaoPesquisaFormasPgto(int campo) { return RegraCodigoNumerico(campo, 2, 30); }

}  // namespace forms
