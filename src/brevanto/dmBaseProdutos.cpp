/*
 * Looks up, validates, numbers and saves products, and passes their stock movements to a stock
 * strategy. Reabrir is the way into the main query for the lookups, and the accessors and stock
 * methods then work on its current row. Saving runs in a chain: BeforePost validates and fills in
 * the codes, the update events check and write the row, and ApplyChanges starts any pending
 * initial stock and reloads. Stock calls share the sector, the order id and the strategy, which is
 * dropped when the transaction changes. Similar products are collected recursively into a client
 * dataset.
 */
#include "dmBaseProdutos.h"

#include <cmath>
#include <unordered_map>

#include "db/ClientDataSet.h"
#include "dmConnection.h"
#include "ov_api/uBundle.h"
#include "ov_api/uCodBarras.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uMoney.h"
#include "ov_api/uSqlLiteral.h"
#include "ov_api/uUtils.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uConstantes.h"
#include "uConsultas.h"
#include "uContextoProdutos.h"
#include "uLocalConfig.h"
#include "uMD5Registro.h"
#include "uPersonalizacao.h"
#include "uTabelaPrecos.h"
#include "uTableDataUpdater.h"
#include "uWmsServicosIntf.h"

namespace brevanto {

using rtl::Format;
using rtl::Variant;

namespace {

constexpr double kTolerancia = 0.0001;
// Tighter limit for stock quantities: the operations refuse a quantity this close to zero, and a
// reserved remainder this small does not block setting the initial stock.
constexpr double kToleranciaZero = 0.00001;

// The text occurs in the list text (an empty text never does).
bool ParteDe(std::string_view texto, std::string_view lista) {
    // Plain substring search, so a shorter fragment such as "0" is also found in "00,10". The ICMS
    // CST checks therefore work on a piece that is either two characters long or empty.
    return !texto.empty() && lista.find(texto) != std::string_view::npos;
}

// The code is one of the comma-separated codes.
bool NaLista(const std::string& codigo, std::string_view lista) {
    // Compares whole items, unlike ParteDe: "7" is in "1,7,8,6", while "7,8" is not, although the
    // text contains it.
    for (const std::string& item : rtl::SplitString(std::string(lista), ","))
        if (!codigo.empty() && item == codigo) return true;
    return false;
}

// A variant that was never assigned counts the same as a database null, so callers need a single
// test for both.
bool Nulo(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

std::string Texto(const Variant& v) { return Nulo(v) ? std::string() : rtl::VarToStr(v); }

// A row being inserted counts as being edited too, so callers do not call Edit on a new row that
// has not been posted yet.
bool EmEdicao(const db::TDataSet& ds) { return ds.State() == db::dsEdit || ds.State() == db::dsInsert; }

// Runs a one-value statement on the database and transaction.
Variant Valor(db::Database& database, db::Transaction& transaction, const std::string& sql,
              const db::TParamValues& parametros = {}) {
    // Reads the first column of the first row. No row at all and a row holding null both come back
    // as null, so a caller cannot tell the two apart.
    db::Statement st(database, transaction, sql);
    for (const auto& [nome, valor] : parametros) st.SetParam(nome, valor);
    st.Open();
    Variant v = st.Fetch() ? st.Value(0) : Variant::Null();
    st.Close();
    return v;
}

std::int64_t Contar(db::Database& database, db::Transaction& transaction, const std::string& sql,
                    const db::TParamValues& parametros = {}) {
    // A null result counts as zero, so callers can compare the number directly.
    const Variant v = Valor(database, transaction, sql, parametros);
    return Nulo(v) ? 0 : v.AsInt64();
}

// The inner union turns the links into parent and child pairs: each link as stored, plus the
// reverse of those of type 'B'. With root 10, the link 20-30 of type 'B' gives both 20→30 and
// 30→20, while 10-20 gives just 10→20, because the root is never offered as a child. ROOT is a
// text placeholder, not a parameter, and LerSemelhantes replaces it before running. A price of 200
// with 5 percent IPI gives vr_ipi 10 and nprecovenda_ipi 210.
const char* const kFuncoesSemelhantes =
    "select distinct pf.pai, pf.filho, pf.tipo, p.areferencia, p.acodbarras, p.adescricao, p.alocalizacao, "
    "p.aobservacao, p.product_id, pr.nprecovenda, pr.nprecovenda * (1 + nipi_venda/100) nprecovenda_ipi, "
    "e.nestoqatual, p.marca, f.acodfornecedor cod_fornecedor, f.arazaosocial nome_fornecedor, fb.acodfornecedor "
    "cod_fabricante, fb.arazaosocial nome_fabricante, p.aunidade, p.nipi_venda, (pr.nprecovenda * nipi_venda/100) "
    "vr_ipi, 0 qtde_solicitada, p.lsainalistadeprecos, pr.e_tabela, coalesce(pp.quant, 0) qtde_ag_chegada, "
    "mv.media, coalesce(iif(f.dias_atualizacao_precos <= 0, null, f.dias_atualizacao_precos), "
    "tp.dias_limite_venda_prod_desat) dias_limite_venda_prod_desat from ( select acodproduto pai, "
    "acodproduto_semelhante filho, tipo from produtos_semelhantes where acodproduto_semelhante <> ROOT union "
    "select acodproduto_semelhante, acodproduto, tipo from produtos_semelhantes where tipo = 'B' and acodproduto "
    "<> ROOT ) pf inner join produtos p on (pf.filho = p.acodproduto) inner join tabparam tp on (p.acodempresa = "
    "tp.acodempresa) inner join sp_get_precos_produto(p.acodproduto) pr on (1=1) left join produtos_estoque e "
    "on(p.acodproduto = e.acodproduto and e.setor_id = :setor_id) left join fornecedor f on(p.icodforn = "
    "f.acodfornecedor) left join fornecedor fb on(p.fabricante_id = fb.acodfornecedor) left join "
    "tbl_tmp_proj_itens_ped_compra pp on (p.acodproduto = pp.acodproduto) left join tbl_media_vendas_prod mv on "
    "(p.acodproduto = mv.acodproduto) where pf.pai = :codigo and p.acodempresa = :acodempresa order by "
    "e.nestoqatual desc";

}  // namespace

// ============================================================ unit functions

std::string CalcularDigitoVerificador(const std::string& codigo) {
    // Digits are weighted from the right with 2, 3, 4 and so on, and the weight keeps growing with
    // the length. For "12" the sum is 2*2 + 1*3 = 7, so the digit is "7".
    int soma = 0;
    int peso = 2;
    for (auto it = codigo.rbegin(); it != codigo.rend(); ++it) {
        // Other characters are skipped without using up a weight, so "1-2" gives the same digit as
        // "12".
        if (*it < '0' || *it > '9') continue;
        soma += (*it - '0') * peso;
        ++peso;
    }
    // A remainder of 10 would need two characters, so it becomes 0: "19" gives 9*2 + 1*3 = 21,
    // remainder 10, digit "0".
    const int resto = soma % 11;
    return std::to_string(resto == 10 ? 0 : resto);
}

// Validar uses this to spell out the letter in its messages, so an unknown or empty letter gets a
// fallback text instead of an error.
std::string DescricaoLegendaAliquota(const std::string& legenda) {
    if (legenda == "T") return "Tributado";
    if (legenda == "F") return "Substituição tributária";
    if (legenda == "I") return "Isento";
    if (legenda == "N") return "Não tributado";
    if (legenda == "S") return "Tributado pelo ISS";
    return "(Não suportado)";
}

std::string DescricaoCST(const std::string& cst) {
    // Keyed by the two-digit code alone. Validar cuts the first character off the product's
    // three-character code before asking, so "060" is looked up as "60".
    static const std::pair<const char*, const char*> kCST[] = {
        {"00", "Tributado integralmente"},
        {"10", "Tributado e com cobrança do ICMS por substituição tributária"},
        {"20", "Com redução de base de cálculo"},
        {"30", "Isenta ou não tributada e com cobrança do ICMS por substituição tributária"},
        {"40", "Isenta"},
        {"41", "Não tributada"},
        {"50", "Suspenção"},
        {"51", "Diferimento"},
        {"60", "ICMS cobrado anteriormente por substituição tributária"},
        {"70", "Com redução de base de cálculo e cobrança do ICMS por substituição tributária"},
        {"90", "Outras"},
    };
    for (const auto& [codigo, descricao] : kCST)
        if (cst == codigo) return descricao;
    return "(Não suportado)";
}

// ============================================================ construction

TBaseProdutos::TBaseProdutos(db::Database* database, db::Transaction* transaction, bool validarReservas,
                             bool tipoHistorico, TAposGravar aposGravar)
    : TDataSetBizObj(database, transaction),
      validarReservas_(validarReservas),
      tipoHistorico_(tipoHistorico),
      criadoEmTransacao_(aposGravar == TAposGravar::MantemConsulta) {
    // The fields initialised above are already set when the handlers are attached. With
    // MantemConsulta, criadoEmTransacao_ is true and ApplyChanges leaves the main query as it
    // stands after a save.
    Montar();
}

TBaseProdutos::~TBaseProdutos() {
    // These handlers capture this. Detaching them first keeps the query from calling back into an
    // object whose own part is already being destroyed.
    qryDados.AfterOpen = nullptr;
    qryDados.BeforeEdit = nullptr;
    qryDados.OnNewRecord = nullptr;
    qryDados.BeforePost = nullptr;
    qryDados.OnCalcFields = nullptr;
    qryDados.OnUpdateRecord = nullptr;
}

void TBaseProdutos::Montar() {
    // The maker's name comes from the joined supplier table under the alias fabricante. It is not
    // a column of PRODUTOS, which is why qryDadosAfterOpen takes that field out of the updates.
    qryDados.SelectList = "p.*, f.arazaosocial as fabricante";
    qryDados.FromClause = "produtos p left join fornecedor f on (p.fabricante_id = f.acodfornecedor) ";
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("p.acodempresa = :acodempresa");
    // The refresh finds the row by ID, so it needs a row whose ID is already in the dataset.
    // ApplyChanges looks up a newly inserted product by its code for that reason.
    IBUpdateSQL1.RefreshSQL().SetText("Select * from PRODUTOS where ID = :ID");
    // These two columns do not exist in the table; qryDadosCalcFields fills them from the stored
    // margins.
    qryDados.AddField("NLUCRO_AV", db::ftFloat, 0, db::fkCalculated);
    qryDados.AddField("NLUCRO_VV", db::ftFloat, 0, db::fkCalculated);

    qryDados.AfterOpen = [this](db::TDataSet& ds) { qryDadosAfterOpen(ds); };
    qryDados.BeforeEdit = [this](db::TDataSet& ds) { qryDadosBeforeEdit(ds); };
    qryDados.OnNewRecord = [this](db::TDataSet& ds) { qryDadosNewRecord(ds); };
    qryDados.BeforePost = [this](db::TDataSet& ds) { qryDadosBeforePost(ds); };
    qryDados.OnCalcFields = [this](db::TDataSet& ds) { qryDadosCalcFields(ds); };
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind kind, db::TUpdateAction& action) {
        qryDadosUpdateRecord(ds, kind, action);
    };
    // Posting and deleting share one handler, so ApplyChanges has to cope with a query that is
    // empty after a delete.
    qryDados.AfterPost = [this](db::TDataSet& ds) { ApplyChanges(ds); };
    qryDados.AfterDelete = [this](db::TDataSet& ds) { ApplyChanges(ds); };
    qryDados.AfterCancel = [this](db::TDataSet& ds) { qryDadosAfterCancelProdutos(ds); };
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        dspDadosBeforeUpdateRecordProdutos(p, src, delta, kind, applied);
    };
    dspDados.AfterUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                        db::TUpdateKind kind) { dspDadosAfterUpdateRecord(p, src, delta, kind); };

    // Starting state for the stock calls: sector 1, no order, and the rule on selling without
    // stock read from the context once, at this point.
    setor_ = 1;
    pedidoId_ = 0;
    estoqueObrigatorio_ = !ContextoProdutos().VenderSemEstoque;
}

std::string TBaseProdutos::Empresa() { return EmpresaProdutos(); }

std::int32_t TBaseProdutos::Usuario() { return UsuarioProdutos(); }

// ============================================================ opening

bool TBaseProdutos::Reabrir(const std::vector<std::string>& where, const db::TParamValues& parametros,
                            const std::string* ordem) {
    // Common path of the lookups. The conditions are replaced as a whole, so each caller has to
    // pass the company condition along with its own.
    qryDados.Close();
    qryDados.WhereList.Clear();
    for (const std::string& w : where) qryDados.WhereList.Add(w);
    // A null pointer keeps the ordering of the previous opening, while a pointer to an empty text
    // removes it.
    if (ordem) qryDados.OrderByClause = *ordem;
    // The same statement stays prepared from one lookup to the next: the
    // text is compared line by line only when it differs from the last one
    // built or the query's text changed since.
    std::string sql = qryDados.BuildSQL();
    std::string texto = qryDados.SQLText();
    if (sql != sqlMontado_ || texto != sqlAberto_) {
        db::TSQLStrings novo;
        novo.SetText(sql);
        // Passing the new statement through the same kind of string list lets it be compared with
        // the query's own text in like form. If they are equal the rebuild is skipped and the
        // prepared statement is kept.
        if (novo.Text() != texto) qryDados.RebuildSQL();
        sqlMontado_ = std::move(sql);
        // Read back after a possible rebuild, since the next call compares against the text the
        // query really holds.
        sqlAberto_ = qryDados.SQLText();
    }
    // Values are matched to parameters by name, and a name the statement does not have is skipped
    // without an error. They have to be set before Open, which runs the statement.
    for (const auto& [nome, valor] : parametros)
        if (db::TParam* p = qryDados.Params().FindParam(nome)) p->SetValue(valor);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

// A null key stays null instead of becoming an empty text, and in SQL an equality with null
// matches no row, so the result is false. Any other key is trimmed.
bool TBaseProdutos::Localizar(const Variant& chave) {
    // Passed by address to clear the ordering left by an earlier list. It is static so that
    // repeated lookups do not build it again.
    static const std::string semOrdem;
    return Reabrir(
        {"p.acodempresa = :acodempresa", "p.acodproduto = :acodproduto"},
        {{"acodempresa", Empresa()}, {"acodproduto", Nulo(chave) ? Variant::Null() : Variant(rtl::Trim(Texto(chave)))}},
        &semOrdem);
}

bool TBaseProdutos::AbrirLista(const std::string& ordem, std::int32_t) {
    return Reabrir({"p.acodempresa = :acodempresa"}, {{"acodempresa", Empresa()}}, &ordem);
}

// Same conditions as Localizar, but the ordering in force is kept. ApplyChanges uses it to read a
// new product back.
bool TBaseProdutos::AbrirPorCodigo(const std::string& codigo) {
    return Reabrir({"p.acodempresa = :acodempresa", "p.acodproduto = :acodproduto"},
                   {{"acodempresa", Empresa()}, {"acodproduto", rtl::Trim(codigo)}}, nullptr);
}

bool TBaseProdutos::AbrirPorCodigoBarras(const std::string& codigoBarras) {
    return Reabrir({"p.acodempresa = :acodempresa", "p.acodbarras = :acodbarras"},
                   {{"acodempresa", Empresa()}, {"acodbarras", rtl::Trim(codigoBarras)}}, nullptr);
}

// The reference is compared exactly as given; the code and barcode lookups trim their argument
// first.
bool TBaseProdutos::AbrirPorReferencia(const std::string& referencia) {
    return Reabrir({"p.acodempresa = :acodempresa", "p.areferencia = :areferencia"},
                   {{"acodempresa", Empresa()}, {"areferencia", referencia}}, nullptr);
}

// The code is the whole condition here, with no company, so a product of another company also
// counts as existing. The main query is not touched.
bool TBaseProdutos::Existe(const Variant& chave) {
    return Contar(*Database(), *Transaction(), "select count(*) from produtos where acodproduto = :acodproduto",
                  {{"acodproduto", Texto(chave)}}) > 0;
}

// Counts first and opens second, so total holds the full number of matches before a row is read.
// The criteria text is used in both statements, one on plain produtos and one on the aliased join,
// so its column names have to be valid in both.
bool TBaseProdutos::Pesquisar(const std::shared_ptr<core::ICriteria>& criteria, std::int32_t& total) {
    const std::string where = criteria->WhereText();
    const bool semFiltro = rtl::Trim(where).empty();
    qryFind.Close();
    qryFind.SetSQLText(semFiltro ? "select count(*) from produtos"
                                 : "select count(*) from produtos where " + where + " ");
    qryFind.Open();
    total = qryFind.Fields()[0].AsInteger();
    qryFind.Close();
    const std::string ordem = criteria->OrderByText();
    std::vector<std::string> lista;
    // Without a filter the list of conditions stays empty, which avoids adding a blank condition
    // to the statement.
    if (!semFiltro) lista.push_back(where);
    return Reabrir(lista, {}, &ordem);
}

// With barcode reading on, a valid scale label is opened by the product code inside it, and any
// other code is taken as a plain barcode. With it off, the text is a reference or a product code,
// depending on the context. The two output arguments are written only on some of these paths, so
// the caller has to give them starting values.
bool TBaseProdutos::LocalizarPorCodigoBarras(const std::string& codigo, bool& etiquetaBalanca, double& quantidade) {
    TLocalConfig& local = LocalConfig();
    if (local.UsarCodBarras()) {
        auto info = core::TAnalisadorCodBarras::Analisar(codigo, local.CodBarrasBalancaPSO());
        etiquetaBalanca = info->GetValido();
        if (!etiquetaBalanca) return AbrirPorCodigoBarras(codigo);
        const bool achou = AbrirPorCodigoBarras(info->GetCodigo());
        if (!info->GetEhPeso()) {
            const double preco = achou ? GetNPrecoVenda() : 0.0;
            // A label that carries a price is turned into a quantity: a value of 12.50 for a
            // product sold at 25.00 gives 0.5. A product that was not found or has a price of
            // about zero gives 0 instead of a division by zero.
            quantidade = achou && std::fabs(preco) > kTolerancia ? info->GetValor() / preco : 0.0;
        }
        return achou;
    }
    if (ContextoProdutos().ReferenciaOuCodigo) return AbrirPorReferencia(codigo);
    return Localizar(codigo);
}

// ============================================================ events of the main query

void TBaseProdutos::qryDadosAfterOpen(db::TDataSet& ds) {
    // One pass over the fields (opening a product must stay cheap: it is the
    // lookup of every item keyed in).
    static const db::TField::TFieldNotifyEvent validarCST = [](db::TField& campo) {
        const std::string t = campo.AsString();
        if (t.empty()) return;
        const std::string aparado = rtl::Trim(t);
        // For "060" the first character has to be between 0 and 8, and the "60" after it has to be
        // in the list. A text shorter than three characters leaves cst empty and is refused, while
        // an empty field is accepted further up.
        const std::string cst = t.size() >= 3 ? t.substr(1, 2) : std::string();
        if (aparado.empty() || std::string_view("012345678").find(aparado[0]) == std::string_view::npos ||
            cst.size() != 2 || !ParteDe(cst, "00,10,20,30,40,41,50,51,60,70,90"))
            throw core::EValidationError("Código CST ICMS inválido");
    };
    static const db::TField::TFieldNotifyEvent validarCSTIPI = [](db::TField& campo) {
        const std::string t = campo.AsString();
        if (!t.empty() && !ParteDe(t, "50,51,52,53,54,55,99")) throw core::EValidationError("Código CST IPI inválido");
    };
    static const db::TField::TFieldNotifyEvent validarFator = [](db::TField& campo) {
        const double v = campo.AsFloat();
        // The limits carry a margin of 0.001, so 1 passes despite rounding and 0.0005 is refused
        // as zero. Written as a negated range, the test also refuses a value that is not a number.
        if (!(v > 0.001 && v <= 1.001))
            throw core::EValidationError(
                "Fator de redução inválido. Deve ser maior que 0(zero) e menor ou igual a 1(um)");
    };
    static const db::TField::TFieldSetTextEvent aparar = [](db::TField& campo, const std::string& texto) {
        const std::string aparado = rtl::Trim(texto);
        // Text made of blanks is stored as null, not as an empty string, so the field has a single
        // way of being blank.
        if (aparado.empty())
            campo.Clear();
        else
            campo.SetValue(Variant(aparado));
    };
    // Column names come upper-cased from the server.
    static const std::unordered_map<std::string, int> kCampos = {
        {"FABRICANTE", 0},           {"ASITUACAOTRIB", 1}, {"CST_IPI", 2},     {"NFATORREDUCAO", 3},
        {"NFATORREDUCAO_COMPRA", 3}, {"ADESCRICAO", 4},    {"AREFERENCIA", 4},
    };
    // Walks through the fields that are really there, so a select without one of these columns
    // causes no error.
    for (db::TField* f : ds.Fields()) {
        const auto it = kCampos.find(f->FieldName());
        if (it == kCampos.end()) continue;
        switch (it->second) {
            case 0:
                // The name belongs to the joined table, and writing it with the product would
                // address a column PRODUTOS does not have.
                f->SetProviderFlags(f->ProviderFlags() & ~db::pfInUpdate);
                break;
            case 1:
                f->OnValidate = validarCST;
                break;
            case 2:
                f->OnValidate = validarCSTIPI;
                break;
            case 3:
                f->OnValidate = validarFator;
                break;
            default:
                f->OnSetText = aparar;
                break;
        }
    }
}

void TBaseProdutos::qryDadosBeforeEdit(db::TDataSet&) {}

void TBaseProdutos::qryDadosNewRecord(db::TDataSet& ds) {
    // Columns missing from the result are skipped, so the defaults work with a narrower select
    // too.
    auto set = [&ds](const char* nome, const Variant& v) {
        if (db::TField* f = ds.FindField(nome)) f->SetValue(v);
    };
    set("ACODEMPRESA", Empresa());
    set("AUNIDADE", "UN");
    set("ALEGENDAALIQUOTA", "F");
    set("APOSICAOALIQUOTA", "00");
    for (const char* nome : {"LPESAVEL", "LINATIVO", "VENDA_FRAC", "LBALANCO"}) set(nome, "F");
    for (const char* nome : {"LSAINALISTADEPRECOS", "UPDATED", "LCONSIMPFED"}) set(nome, "T");
    // The reduction factors start at 1 because validarFator refuses zero.
    for (const char* nome : {"NFATORREDUCAO", "NFATORREDUCAO_COMPRA", "AEMBALAGEM"}) set(nome, 1);
    set("TIPOPRODUTO", TTiposProduto::MercadoriaRevenda());
    set("DENCERRAMENTO", Variant::FromDate(rtl::Date()));
    set("DCADASTRO", Variant::FromDate(rtl::Date()));
    // Amounts start at zero, not null, since a null would turn any SQL sum or product it takes
    // part in into null.
    for (const char* nome : {"NPRECOCUSTO",
                             "NPRECOCOMPRA",
                             "NPRECOCOMPRA_NF",
                             "NPRECOVENDA",
                             "NPRECOVENDALIQ",
                             "NPRECOSUGERIDO",
                             "NPRECOCONTABIL",
                             "NPRECOATACADO",
                             "NPRECOUSUARIO1",
                             "NPRECOUSUARIO2",
                             "NQTDEATACADO",
                             "NICMSCOMPRA",
                             "NICMSVENDA",
                             "NISS",
                             "NIPI",
                             "NIPI_VENDA",
                             "NLUCRO",
                             "NLUCRO2",
                             "NFRETE",
                             "NSEGURO",
                             "NDESPESASACESSORIAS",
                             "NCOMISVEND",
                             "NOUTROS",
                             "NESTOQINICIAL",
                             "NESTOQATUAL",
                             "NESTOQRESERV",
                             "NESTOQUEMIN",
                             "NESTOQUEMAX",
                             "NPONTORESSUP",
                             "NPRECO_A",
                             "NPRECO_B",
                             "NAGREGADO",
                             "NPRECOATACADO_AV",
                             "NPRECOATACADO_AP",
                             "NPESO_BRUTO",
                             "NPESO_LIQ",
                             "MODBASECALC_ICMS",
                             "NPERCICMSFRETE",
                             "NESTOQ_RMA",
                             "NPRECOCOMPRA_NF_IPI",
                             "NPERCCUSTOADIC",
                             "BASE_CALCULO_PRECO"})
        set(nome, 0);
}

// Runs before the row is stored in the dataset, so an exception from Validar stops the post.
// Validation comes before numbering, so a refused product does not use up a value of the code
// generator.
void TBaseProdutos::qryDadosBeforePost(db::TDataSet& ds) {
    Validar(ds);
    // Kept for ApplyChanges, which runs after the post, when the dataset has left its editing
    // state and could no longer tell.
    estavaEditando_ = EmEdicao(ds);
    // Memo and blob fields are written with the row as they are: the dataset
    // keeps their whole value, so nothing needs to be assigned again.
    db::TField& codigo = ds.FieldByName("ACODPRODUTO");
    if (rtl::Trim(codigo.AsString()).empty()) {
        // An empty answer is allowed: the code then stays blank here and
        // dspDadosBeforeUpdateRecordProdutos assigns one while the insert is being applied.
        const std::string novo = NovoCodigoAoGravar();
        if (!novo.empty()) codigo.SetValue(Variant(novo));
    }
    db::TField& barras = ds.FieldByName("ACODBARRAS");
    // A product without a barcode gets its own code as barcode, so it can still be found that way.
    // This has to follow the numbering above, or a new product would have nothing to copy.
    if (rtl::Trim(barras.AsString()).empty() && !codigo.IsNull()) barras.SetValue(codigo.Value());
}

// Tries the ways of numbering in order: generator with check digit, first gap in the codes,
// nothing when no code length is set, and otherwise the highest code plus one.
std::string TBaseProdutos::NovoCodigoAoGravar() {
    const TContextoProdutos& x = ContextoProdutos();
    if (x.DigitoVerificador) return GerarCodigo(true);
    if (personalizacao::ProximoCodigoLivreAoGravar(x.CodCliente)) {
        std::function<void()> fechar;
        if (x.ExibirStatus)
            fechar = x.ExibirStatus("Aguarde... Localizando o próximo código disponível no cadastro de produtos");
        // Closes the status message on each way out, including an exception from the query. It
        // holds a reference to fechar, which is declared earlier and so outlives it.
        struct Fechar {
            std::function<void()>& f;
            ~Fechar() {
                if (f) f();
            }
        } fecharAoSair{fechar};
        // Builds the digits 0 to 9 as a small table and joins it with itself six times, which
        // yields the numbers 0 to 999999. With s1 = 3, s2 = 2 and the rest 0 the number is 23, or
        // '000023' when six zeros are put in front. The right join keeps the candidates no product
        // uses, and the first in order wins. The condition s.n > 0 leaves out the code made of
        // zeros.
        std::string sql = "with seq (num) as   (select 0 from rdb$database ";
        for (int i = 1; i <= 9; ++i) sql += "  union all   select " + std::to_string(i) + " from rdb$database ";
        sql += ") select first 1 s.n from produtos p right join (   select right('" +
               core::StrZero(0, x.QtdeDigCodProduto) +
               "' || cast(s1.num + s2.num * 10 + s3.num * 100 + s4.num * 1000 + s5.num * 10000 + s6.num * 100000 as "
               "varchar(6)), 6) n   from seq s1 ";
        for (int i = 2; i <= 6; ++i) sql += "    inner join seq s" + std::to_string(i) + " on (1=1) ";
        sql += "  order by 1) s on (p.acodproduto = s.n) where p.acodproduto is null and s.n > 0";
        return Texto(Valor(*Database(), *Transaction(), sql));
    }
    // Without a configured length there is nothing to pad to, so the choice is left to the step
    // that applies the insert.
    if (x.QtdeDigCodProduto <= 0) return {};
    return ProximoCodigoLivre();
}

std::string TBaseProdutos::ProximoCodigoLivre() {
    // The highest code that is a number, compared as a number ("10" above "9").
    const Variant maior =
        Valor(*Database(), *Transaction(),
              "select max(iif(acodproduto similar to '[0-9]+', cast(acodproduto as bigint), null)) from produtos");
    // Codes that contain anything but digits are ignored: with "9", "10" and "A7" the highest is
    // 10 and the next is 11. With no numeric code at all, numbering starts at 1.
    const std::int64_t proximo = Nulo(maior) ? 1 : maior.AsInt64() + 1;
    return core::StrZero(proximo, ContextoProdutos().QtdeDigCodProduto);
}

void TBaseProdutos::qryDadosCalcFields(db::TDataSet& ds) {
    // Both columns are a stored margin less NOUTROS: NLUCRO 30 with NOUTROS 5 shows as 25 in
    // NLUCRO_VV.
    const double outros = ds.FieldByName("NOUTROS").AsFloat();
    ds.FieldByName("NLUCRO_VV").SetValue(ds.FieldByName("NLUCRO").AsFloat() - outros);
    ds.FieldByName("NLUCRO_AV").SetValue(ds.FieldByName("NLUCRO2").AsFloat() - outros);
}

// Last checks before the row is written: a delete is refused once there are fiscal items, and a
// change of type is limited once the product has been used. After that the defaults and the hash
// are set and the write is passed on.
void TBaseProdutos::qryDadosUpdateRecord(db::TDataSet& ds, db::TUpdateKind kind, db::TUpdateAction& action) {
    db::Database& database = *Database();
    db::Transaction& transaction = *Transaction();
    // The related tables are searched by the code stored in the database, because the row being
    // saved may carry a changed one.
    const Variant codigoAntigo = ds.FieldByName("ACODPRODUTO").OldValue();
    if (kind == db::ukDelete) {
        if (Contar(database, transaction, "select count(*) from notas_items where acodproduto = :acodproduto",
                   {{"acodproduto", codigoAntigo}}) > 0)
            throw core::EOperacaoInvalida("Não é possível excluir um produto com movimentação fiscal");
    } else if (kind == db::ukModify) {
        db::TField& tipo = ds.FieldByName("TIPOPRODUTO");
        const std::string antigo = Texto(tipo.OldValue());
        const std::string novo = Texto(tipo.Value());
        if (antigo != novo) {
            static const char* const kMercadorias = "1,7,8,6";
            // The types 1, 7, 8 and 6 can replace one another freely, so 1 to 7 runs no query.
            // Going from 1 to 2 leaves the group and is allowed only for a product without order
            // items or fiscal items.
            if (!(NaLista(antigo, kMercadorias) && NaLista(novo, kMercadorias))) {
                std::int64_t n = Contar(database, transaction,
                                        "select count(*) from itemspedido i where i.produto_id = :acodproduto",
                                        {{"acodproduto", codigoAntigo}});
                // The fiscal items are counted only when no order item was found, since one hit is
                // enough to refuse the change.
                if (n == 0)
                    n = Contar(database, transaction,
                               "select count(*) from notas_items i where i.acodproduto = :acodproduto",
                               {{"acodproduto", codigoAntigo}});
                if (n > 0)
                    throw core::EValidationError(
                        "Não é possível mudar o tipo do produto se o mesmo tiver vinculado a pedidos, serviços e/ou "
                        "documentos fiscais");
            }
        }
    }
    // Order matters from here on: the insert defaults go in first so the hash is computed over
    // them, and the hash has to be in the row before UpdateRecord writes it.
    if (kind == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "PRODUTOS");
    ds.FieldByName("MD5").SetValue(Variant(TMD5Registro::Produtos(ds)));
    TTableDataUpdater::UpdateRecord(
        "PRODUTOS", ds, kind, action, Variant("ID"),
        "ID,NESTOQATUAL,NESTOQRESERV,DCADASTRO,UPDATED,DULT_ATLZ,NESTOQINICIAL,DENCERRAMENTO");
}

void TBaseProdutos::ApplyChanges(db::TDataSet& ds) {
    // Clears the pending initial stock on each way out. If the stock call fails, the next post
    // must not find the flag and the quantity still set and apply them to another save.
    struct Limpar {
        TBaseProdutos& o;
        ~Limpar() {
            o.inicializacaoPendente_ = false;
            o.quantidadeInicial_ = 0;
            o.estavaEditando_ = false;
        }
    } limpar{*this};
    // Taken before anything else runs, while a missing ID still marks the row as new.
    const bool novo = ds.FindField("ID") && ds.FieldByName("ID").IsNull();
    qryDadosAfterPost(ds);
    // Both conditions are needed: a delete also arrives here, and an ordinary save has no initial
    // stock waiting.
    if (estavaEditando_ && inicializacaoPendente_) {
        VerificarProduto();
        // When DefinirEstoqueInicial did the post itself, its temporary sector is still in setor_
        // and is the one SetorAtual returns. The date is the one that method put in DENCERRAMENTO.
        Estoque()._InicializeEstoque(GetACodProduto(), Empresa(), quantidadeInicial_,
                                     ds.FieldByName("DENCERRAMENTO").AsDateTime(), SetorAtual(), Usuario());
    }
    // Stops when the caller asked for the query to be left alone, or when there is no row to
    // reload, as after deleting the last one.
    if (criadoEmTransacao_ || !qryDados.Active() || qryDados.IsEmpty()) return;
    if (novo) {
        // A new row has no id in the dataset yet: read it back by its code.
        const std::string codigo = GetACodProduto();
        if (!codigo.empty()) AbrirPorCodigo(codigo);
    } else {
        qryDados.Refresh();
    }
}

// Drops the quantity along with the cancelled edit; otherwise a later save of any product would
// initialise its stock with it.
void TBaseProdutos::qryDadosAfterCancelProdutos(db::TDataSet& ds) {
    qryDadosAfterCancel(ds);
    inicializacaoPendente_ = false;
    quantidadeInicial_ = 0;
}

// ============================================================ validation

void TBaseProdutos::Validar(db::TDataSet& ds) {
    // Checks run in a fixed order and the first failure is thrown, so the user sees one problem at
    // a time.
    const TContextoProdutos& x = ContextoProdutos();
    // A column missing from the result reads as empty text, so the checks that start with a test
    // for a filled value are skipped for it.
    auto texto = [&ds](const char* nome) -> std::string {
        db::TField* f = ds.FindField(nome);
        return f ? f->AsString() : std::string();
    };
    const std::string codigo = texto("ACODPRODUTO");
    const std::string legenda = texto("ALEGENDAALIQUOTA");
    const std::string situacao = texto("ASITUACAOTRIB");
    const std::string ncm = rtl::Trim(texto("CLASS_FISCAL"));

    // A blank NCM stops the save only for companies of this regime, and only when the context does
    // not permit products without one.
    if (CRTEmpresaProdutos() == "3" && !x.PodeCadProdSemNCM && ncm.empty())
        throw core::EValidationError(
            "Atenção, para empresas do regime de tributação NORMAL, é necessário informar o código NCM, pois essa "
            "informação e necessária para gerar o SPED.");

    const std::string msgAliquota = Format(
        "A alíquota ICMS venda do produto '%s' está incompatível com o tipo de tributação %s(%s). Verifique no "
        "cadastro de produtos, na aba Parâmetros tributários e de Custo.",
        codigo, legenda, DescricaoLegendaAliquota(legenda));
    const double icmsVenda = ds.FindField("NICMSVENDA") ? ds.FieldByName("NICMSVENDA").AsFloat() : 0.0;
    // A sale rate other than zero is accepted only for T and F: an exempt product (I) at 18
    // percent is refused, and so is a product with a blank letter. T also needs a rate position
    // other than "00".
    if (!ParteDe(legenda, "T,F") && std::fabs(icmsVenda) > kTolerancia) throw core::EValidationError(msgAliquota);
    if (legenda == "T" && texto("APOSICAOALIQUOTA") == "00") throw core::EValidationError(msgAliquota);

    if (!situacao.empty()) {
        // The first of the three characters is cut off, so "060" is compared as "60"; a shorter
        // code gives an empty text, which fails below for both T and F.
        const std::string cst = situacao.size() >= 3 ? situacao.substr(1, 2) : std::string();
        // T goes with 00, 10, 20 or 70, and F with 60 alone. "060" is therefore accepted for F and
        // refused for T. The other letters are not compared with the code.
        if ((legenda == "T" && !ParteDe(cst, "00,10,20,70")) || (legenda == "F" && cst != "60"))
            throw core::EValidationError(Format(
                "O CST do produto '%s' não está compatível com o tipo de tributação escolhido.Verifique no cadastro "
                "de produtos, na aba Parâmetros tributários e de Custo. O CST está %s(%s) e o tipo de tributação "
                "%s(%s)",
                codigo, cst, DescricaoCST(cst), legenda, DescricaoLegendaAliquota(legenda)));
    }

    if (!ncm.empty()) {
        // The code has to pass two separate tests: being registered in the table and having one of
        // the accepted formats.
        if (Contar(*Database(), *Transaction(), "select count(*) from tabela_ncm where codigo = :codigo ",
                   {{"codigo", ncm}}) == 0)
            throw core::EValidationError("Erro: O NCM digitado não está cadastrado ou não existe");
        if (!core::ValidarNCM(ncm))
            throw core::EValidationError(
                "Código do NCM inválido.\r\nFormatos válidos: 99, 99999999 ou 99999999-9 para importados");
    }

    const std::string cest = texto("CEST");
    if (!cest.empty()) {
        // The length is counted in characters, not bytes. The value is not trimmed, so a space
        // fails as well, either here or in the digit test that follows.
        if (rtl::Utf8Length(cest) != 7)
            throw core::EValidationError(
                "Código Especificador da Substituição Tributária (CEST) inválido, o tamanho deve ser 7 dígitos");
        for (char c : cest)
            if (c < '0' || c > '9')
                throw core::EValidationError(
                    "Código Especificador da Substituição Tributária (CEST) inválido, só serão permitidos números");
    }

    if (db::TField* barras = ds.FindField("ACODBARRAS")) {
        const Variant novo = barras->Value();
        // An inserted row has no previous barcode, so null stands in for it and any filled barcode
        // counts as changed.
        const Variant antigo = ds.State() == db::dsInsert ? Variant::Null() : barras->OldValue();
        // Only a changed barcode is tested, which also keeps the product from colliding with its
        // own stored row when some other field is edited.
        if (Texto(novo) != Texto(antigo) && !rtl::Trim(Texto(novo)).empty()) {
            const std::string codBarras = rtl::Trim(Texto(novo));
            // In this mode a barcode may be repeated as long as the reference differs, so the
            // first count looks for the pair. A second query then refuses the same barcode under
            // another maker.
            const bool porReferencia = personalizacao::CodigoDeBarrasPorReferencia(x.CodCliente) &&
                                       x.ReferenciaOuCodigo && x.QtdeDigCodProduto > 0;
            std::string sql = "select count(*) from produtos where acodbarras = :acodbarras";
            db::TParamValues params = {{"acodbarras", codBarras}};
            if (porReferencia) {
                sql += "  and areferencia = :areferencia ";
                params.push_back({"areferencia", rtl::Trim(texto("AREFERENCIA"))});
            }
            if (Contar(*Database(), *Transaction(), sql, params) > 0)
                throw core::EValidationError("Já existe um produto cadastrado com esse mesmo código de barras.");
            if (porReferencia) {
                const Variant fabricante =
                    ds.FindField("FABRICANTE_ID") ? ds.FieldByName("FABRICANTE_ID").Value() : Variant::Null();
                // If the product has no maker, the comparison with null is never true in SQL, so
                // the query returns no row and the check passes.
                const Variant outro =
                    Valor(*Database(), *Transaction(),
                          "select fabricante_id from produtos where acodbarras = :acodbarras and fabricante_id <> "
                          ":fabricante_id ",
                          {{"acodbarras", codBarras}, {"fabricante_id", fabricante}});
                if (!Nulo(outro) && outro.AsInt64() > 0)
                    throw core::EValidationError(
                        "Já existe um produto cadastrado com esse mesmo código de barras, porém de um fabricante "
                        "diferente");
            }
        }
    }

    // Each entry ties a configuration key to the column it makes mandatory and the message shown.
    // A new optional requirement needs just another entry here.
    static const std::pair<const char*, std::pair<const char*, const char*>> kRequeridos[] = {
        {"produtos.grupo_requerido", {"ACLASSE", "O preenchimento do grupo é obrigatório"}},
        {"produtos.subgrupo_requerido", {"ASUBCLASSE", "O preenchimento do subgrupo é obrigatório"}},
        {"produtos.fornecedor_requerido", {"ICODFORN", "O preenchimento do fornecedor é obrigatório"}},
        {"produtos.fabricante_requerido", {"FABRICANTE_ID", "O preenchimento do fabricante é obrigatório"}},
        {"produtos.marca_requerida", {"MARCA_ID", "O preenchimento da marca é obrigatório"}},
        {"produtos.referencia_requerida", {"AREFERENCIA", "O preenchimento da referência é obrigatório"}},
    };
    const auto& config = ConfiguracaoAplicacao();
    for (const auto& [chave, campo] : kRequeridos) {
        // Without a configuration, or without the key, the field stays optional.
        if (!config || !config->GetBooleanDef(chave, false)) continue;
        if (rtl::Trim(texto(campo.first)).empty()) throw core::EValidationError(campo.second);
    }
}

// ============================================================ codes and prices

std::string TBaseProdutos::GerarCodigo(bool comDigito) {
    const int digitos = ContextoProdutos().QtdeDigCodProduto;
    // A Firebird generator works outside the transaction, so a number drawn for a save that is
    // later rolled back is not given again and the codes may have gaps.
    const std::string numero =
        Texto(Valor(*Database(), *Transaction(), "select gen_id(produtos_cod_idgen, 1) from rdb$database"));
    const Variant inc = Valor(*Database(), *Transaction(), "select inc_dv_prod from tabparam");
    const std::int64_t deslocamento = Nulo(inc) ? 0 : inc.AsInt64();
    // Without the check digit the offset from tabparam is not applied.
    if (!comDigito) return core::StrZero(std::stoll(numero), digitos);
    const std::string comDv = numero + CalcularDigitoVerificador(numero);
    if (digitos < 1) return comDv;
    // With generator value 12 the check digit is 7, giving 127; an offset of 1000 makes it 1127,
    // which is then padded to the configured length, "001127" for six digits. When no length is
    // set, the line above returns "127" without the offset.
    return core::StrZero(std::stoll(comDv) + deslocamento, digitos);
}

// Maps a price table number to its column. Table 1 has no case of its own: it gets the normal sale
// price, like any unknown number.
double TBaseProdutos::GetPreco(int tabela) {
    switch (tabela) {
        case 0:
            return FieldByName("NPRECOVENDALIQ").AsFloat();
        case 2:
            return FieldByName("NPRECO_A").AsFloat();
        case 3:
            return FieldByName("NPRECO_B").AsFloat();
        case 4:
            return FieldByName("NPRECOATACADO_AV").AsFloat();
        case 5:
            return FieldByName("NPRECOATACADO_AP").AsFloat();
        default:
            return FieldByName("NPRECOVENDA").AsFloat();
    }
}

std::shared_ptr<ITabelaPrecos> TBaseProdutos::GetTabelaPrecos() {
    // Each call creates a new object and gives it the code of the current row, so it has to be
    // asked for again after moving to another product.
    auto tabela = std::make_shared<TTabelaPrecos>(*Database(), *Transaction());
    tabela->SetProduto(GetACodProduto());
    return tabela;
}

std::string TBaseProdutos::GetMD5() { return TMD5Registro::Produtos(qryDados); }

// ============================================================ WMS

namespace {

// Built anew for each call, so the next request picks up a changed address or key from the
// context.
std::shared_ptr<core::IBundle> ConfiguracaoWms() {
    auto config = core::TConfiguration::Create();
    config->SetString("server.end_point", ContextoProdutos().EndPointWms);
    config->SetString("server.api_key", ContextoProdutos().ApiKeyWms);
    return config;
}

}  // namespace

// Gets the product's id in the WMS, by finding or creating it. productId is assigned after the
// service has answered, so it keeps its old value when the call fails.
void TBaseProdutos::EnviarProdutoWms(const Variant& codigo, const Variant& descricao, Variant& productId,
                                     const Variant& codBarras, const Variant& referencia) {
    try {
        auto servico = CriarWmsConferenciaMercadoriasServicos(nullptr, ConfiguracaoWms());
        std::string id;
        servico->ObterOuCriarProduto(Texto(codigo), Texto(descricao), id, Texto(codBarras), Texto(referencia));
        productId = Variant(id);
    } catch (const std::exception& e) {
        // Failures of the service are turned into the validation error used elsewhere in the
        // class, keeping the message text.
        throw core::EValidationError(e.what());
    }
}

void TBaseProdutos::AtualizarProdutoWms(const Variant& productId, const Variant& codigo, const Variant& codBarras,
                                        const Variant& referencia, const Variant& descricao) {
    try {
        auto servico = CriarWmsConferenciaMercadoriasServicos(nullptr, ConfiguracaoWms());
        servico->AtualizarProduto(Texto(productId), Texto(codigo), Texto(codBarras), Texto(referencia),
                                  Texto(descricao));
    } catch (const std::exception& e) {
        throw core::EValidationError(e.what());
    }
}

void TBaseProdutos::dspDadosBeforeUpdateRecordProdutos(db::TDataSetProvider& provider, db::TDataSet& source,
                                                       db::TDataSet& delta, db::TUpdateKind kind, bool& applied) {
    // The inherited handler goes first. What follows concerns inserts into the main query, which
    // is recognised by its address because the handler receives the source dataset as an argument.
    dspDadosBeforeUpdateRecord(provider, source, delta, kind, applied);
    if (kind != db::ukInsert || &source != &qryDados) return;
    const TContextoProdutos& x = ContextoProdutos();
    db::TField& codigo = delta.FieldByName("ACODPRODUTO");
    // Second chance to number the product, for rows that reached this point with a blank code
    // because NovoCodigoAoGravar returned nothing.
    if (rtl::Trim(Texto(codigo.Value())).empty()) {
        if (x.DigitoVerificador) {
            codigo.SetValue(Variant(GerarCodigo(true)));
        } else {
            // The highest numeric code plus one, not padded.
            const Variant maior = Valor(
                *Database(), *Transaction(),
                "select max(iif(acodproduto similar to '[0-9]+', cast(acodproduto as bigint), null)) from Produtos");
            codigo.SetValue(Variant(std::to_string(Nulo(maior) ? 1 : maior.AsInt64() + 1)));
        }
    }
    db::TField& barras = delta.FieldByName("ACODBARRAS");
    // Comes after the numbering, so a blank barcode receives the code just assigned.
    if (rtl::Trim(Texto(barras.Value())).empty()) barras.SetValue(codigo.Value());
    if (x.TemIntegracaoWms && x.UsaFotosServidorWms) {
        Variant id;
        // The id is requested before the row is inserted so that PRODUCT_ID can be saved with it.
        // An error here is thrown before the column is set.
        EnviarProdutoWms(codigo.Value(), delta.FieldByName("ADESCRICAO").Value(), id, barras.Value(),
                         delta.FieldByName("AREFERENCIA").Value());
        delta.FieldByName("PRODUCT_ID").SetValue(id);
    }
}

void TBaseProdutos::dspDadosAfterUpdateRecord(db::TDataSetProvider&, db::TDataSet& source, db::TDataSet& delta,
                                              db::TUpdateKind kind) {
    // Only a modified product of the main query is sent; inserts were already registered before
    // they were written.
    if (kind != db::ukModify || &source != &qryDados || !ContextoProdutos().TemIntegracaoWms) return;
    for (const char* nome : {"ADESCRICAO", "AREFERENCIA", "ACODBARRAS"}) {
        db::TField& f = delta.FieldByName(nome);
        const Variant novo = f.NewValue();
        // An unassigned new value means the delta holds no change for the field. A null one is a
        // real change, since the text was cleared, and goes on to the comparison.
        if (novo.IsEmpty() || novo == f.OldValue()) continue;
        const std::string nomeCampo = nome;
        const Variant vazio("");
        AtualizarProdutoWms(delta.FieldByName("PRODUCT_ID").OldValue(), delta.FieldByName("ACODPRODUTO").OldValue(),
                            nomeCampo == "ACODBARRAS" ? novo : vazio, nomeCampo == "AREFERENCIA" ? novo : vazio,
                            nomeCampo == "ADESCRICAO" ? novo : vazio);
        return;
    }
}

// ============================================================ similar products

void TBaseProdutos::ProjetarItensPedidoCompra(db::TClientDataSet& ds, const std::string& codigo,
                                              std::shared_ptr<IConnectionSession> sessao,
                                              const std::shared_ptr<core::IBundle>& opcoes,
                                              const std::string& empresa) {
    if (!sessao) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    auto merge = sessao->CriarConsulta();
    // Brings the table of expected arrivals up to date before the similar products are read,
    // because their query joins it. Quantities are converted by nunid_trans and added up per
    // product: 3 boxes of 12 and 2 single units give 38.
    merge->SQL().SetText(
        "merge into tbl_tmp_proj_itens_ped_compra d using ( select ip.produto_id acodproduto, sum(ip.qtde * "
        "ip.nunid_trans) quant from (select id from pedidos p where (p.tipo = 'C') and (p.status = 'P')) p inner "
        "join itemspedido ip on (p.id = ip.pedido_id and ip.status = 'E') group by 1) s on (d.acodproduto = "
        "s.acodproduto) when matched then update set quant = s.quant when not matched then insert (acodproduto, "
        "quant) values (s.acodproduto, s.quant)");
    merge->Execute();

    ds.DisableControls();
    // Releases the screen controls and forgets the root on each way out, so an error while reading
    // does not leave the grid frozen.
    struct Reabilitar {
        db::TClientDataSet& ds;
        TBaseProdutos& o;
        ~Reabilitar() {
            o.codigoRaiz_.clear();
            ds.EnableControls();
        }
    } reabilitar{ds, *this};
    if (ds.Active()) {
        // Empties the dataset and merges its change log, so rows of the previous product do not
        // remain as pending changes.
        ds.EmptyDataSet();
        ds.MergeChangeLog();
    }
    // The price list filter and the root are kept in fields because the recursion needs the same
    // values at each level; both have to be set before the first call.
    apenasSaiListaPrecos_ = opcoes ? opcoes->GetBooleanDef("apenas_sai_lista_precos", false) : false;
    codigoRaiz_ = codigo;
    LerSemelhantes(ds, codigo, *sessao, empresa);
    ds.First();
    for (const char* nome : {"nprecovenda", "vr_ipi", "nprecovenda_ipi"})
        if (db::TField* f = ds.FindField(nome)) f->SetDisplayFormat(",0.00");
}

void TBaseProdutos::LerSemelhantes(db::TClientDataSet& ds, const std::string& codigo, IConnectionSession& sessao,
                                   const std::string& empresa) {
    // The root replaces the placeholder in the statement and has to be the same at every level, so
    // a call without it is refused.
    if (rtl::Trim(codigoRaiz_).empty())
        throw core::EValidationError("Erro: O código do produto semelhante (pai) não foi informado.");
    ++profundidade_;
    // Lowers the depth on each way out, including exceptions, so that the next search starts from
    // zero again.
    struct Voltar {
        int& p;
        ~Voltar() { --p; }
    } voltar{profundidade_};
    // Ends this branch with a warning instead of an error, keeping the rows found so far. It also
    // bounds chains through products that are not added to ds, which the search for an already
    // listed child cannot recognise.
    if (profundidade_ > 100) {
        core::GetLogger()->Warn("LerSemelhantes: Limite de recursividade atingido");
        return;
    }
    std::string sql = kFuncoesSemelhantes;
    const std::string raiz = core::QuotedSqlStr(codigoRaiz_);
    // Replaces every occurrence of the placeholder, because the statement names it once in each
    // half of the union.
    for (std::size_t pos; (pos = sql.find("ROOT")) != std::string::npos;) sql.replace(pos, 4, raiz);
    auto q = sessao.CriarConsulta();
    q->SQL().SetText(sql);
    q->ParamByName("setor_id").SetValue(ContextoProdutos().PermiteEmissaoRomaneio ? 1001 : 1);
    q->ParamByName("codigo").SetValue(Variant(codigo));
    q->ParamByName("acodempresa").SetValue(Variant(empresa));
    q->Open();
    auto copiar = [&ds, &q](const char* destino, const char* origem) {
        if (db::TField* f = ds.FindField(destino)) f->SetValue(q->FieldByName(origem).Value());
    };
    // Null prices stay null instead of turning into zero. Others are rounded to two decimals with
    // ties going to the even digit, so 0.125 becomes 0.12.
    auto arredondado = [&ds, &q](const char* nome) {
        if (db::TField* f = ds.FindField(nome)) {
            const Variant v = q->FieldByName(nome).Value();
            f->SetValue(Nulo(v) ? Variant::Null() : Variant(static_cast<double>(core::RoundHalfEven(2, v.AsDouble()))));
        }
    };
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string filho = rtl::Trim(q->FieldByName("filho").AsString());
        // A child already listed is neither added nor followed again, which ends cycles such as
        // 20→30→20 and keeps a product reachable by two paths from appearing twice.
        if (ds.Active() && ds.Locate("filho", Variant(filho))) continue;
        // The filter decides only whether the child is listed. The recursion below runs either
        // way, so products behind a hidden one are still found.
        if (!apenasSaiListaPrecos_ || q->FieldByName("lsainalistadeprecos").AsString() == "T") {
            ds.Append();
            copiar("pai", "pai");
            copiar("filho", "filho");
            copiar("areferencia", "areferencia");
            copiar("acodbarras", "acodbarras");
            copiar("adescricao", "adescricao");
            arredondado("nprecovenda");
            copiar("nipi_venda", "nipi_venda");
            arredondado("vr_ipi");
            arredondado("nprecovenda_ipi");
            copiar("nestoqatual", "nestoqatual");
            copiar("marca", "marca");
            copiar("fabricante", "nome_fabricante");
            copiar("unidade", "aunidade");
            copiar("qtde_solicitada", "qtde_solicitada");
            copiar("e_tabela", "e_tabela");
            for (const char* nome : {"media", "qtde_ag_chegada", "aobservacao", "alocalizacao", "product_id",
                                     "dias_limite_venda_prod_desat"})
                copiar(nome, nome);
            ds.Post();
        }
        // The child now acts as the parent, so the search goes depth first. This level's query
        // stays open meanwhile, and the loop continues with the next child afterwards.
        LerSemelhantes(ds, filho, sessao, empresa);
    }
    q->Close();
}

// ============================================================ accessors

std::string TBaseProdutos::GetACodProduto() { return FieldByName("ACODPRODUTO").AsString(); }
// These accessors read the row the main query is on at the time of the call, so a product has to
// be opened first and the values change with the cursor.
std::string TBaseProdutos::GetACodBarras() { return FieldByName("ACODBARRAS").AsString(); }
std::string TBaseProdutos::GetAReferencia() { return FieldByName("AREFERENCIA").AsString(); }
std::string TBaseProdutos::GetADescricao() { return FieldByName("ADESCRICAO").AsString(); }
std::string TBaseProdutos::GetAUnidade() { return FieldByName("AUNIDADE").AsString(); }
std::string TBaseProdutos::GetALocalizacao() { return FieldByName("ALOCALIZACAO").AsString(); }
std::string TBaseProdutos::GetALegendaAliquota() { return FieldByName("ALEGENDAALIQUOTA").AsString(); }
std::string TBaseProdutos::GetTipoproduto() { return FieldByName("TIPOPRODUTO").AsString(); }
std::string TBaseProdutos::GetClass_Fiscal() { return FieldByName("CLASS_FISCAL").AsString(); }
std::string TBaseProdutos::GetAobservacao() { return FieldByName("AOBSERVACAO").AsString(); }
std::string TBaseProdutos::GetAsituacaotrib() { return FieldByName("ASITUACAOTRIB").AsString(); }
std::string TBaseProdutos::GetFabricante() { return FieldByName("FABRICANTE").AsString(); }
std::string TBaseProdutos::GetMarca() { return FieldByName("MARCA").AsString(); }
std::string TBaseProdutos::GetAobs_Complementar() { return FieldByName("AOBS_COMPLEMENTAR").AsString(); }
std::string TBaseProdutos::GetProduct_ID() { return FieldByName("PRODUCT_ID").AsString(); }
std::int32_t TBaseProdutos::GetICodForn() { return FieldByName("ICODFORN").AsInteger(); }
// The column holds text such as "00", the form Validar compares; here it is read as a number,
// which makes it 0.
std::int32_t TBaseProdutos::GetAposicaoaliquota() { return FieldByName("APOSICAOALIQUOTA").AsInteger(); }
std::int32_t TBaseProdutos::GetID() { return FieldByName("ID").AsInteger(); }
double TBaseProdutos::GetNPrecoVenda() { return FieldByName("NPRECOVENDA").AsFloat(); }
double TBaseProdutos::GetNPrecoVendaLiq() { return FieldByName("NPRECOVENDALIQ").AsFloat(); }
double TBaseProdutos::GetNPreco_A() { return FieldByName("NPRECO_A").AsFloat(); }
double TBaseProdutos::GetNPreco_B() { return FieldByName("NPRECO_B").AsFloat(); }
double TBaseProdutos::GetNQtdeAtacado() { return FieldByName("NQTDEATACADO").AsFloat(); }
double TBaseProdutos::GetAEmbalagem() { return FieldByName("AEMBALAGEM").AsFloat(); }
double TBaseProdutos::GetNoutros() { return FieldByName("NOUTROS").AsFloat(); }
double TBaseProdutos::GetNestoqatual() { return FieldByName("NESTOQATUAL").AsFloat(); }
double TBaseProdutos::GetNestoqreserv() { return FieldByName("NESTOQRESERV").AsFloat(); }
double TBaseProdutos::GetNestoquemin() { return FieldByName("NESTOQUEMIN").AsFloat(); }
double TBaseProdutos::GetNprecoatacado_ap() { return FieldByName("NPRECOATACADO_AP").AsFloat(); }
double TBaseProdutos::GetNprecoatacado_av() { return FieldByName("NPRECOATACADO_AV").AsFloat(); }
double TBaseProdutos::GetNpeso_Bruto() { return FieldByName("NPESO_BRUTO").AsFloat(); }
double TBaseProdutos::GetNpeso_Liq() { return FieldByName("NPESO_LIQ").AsFloat(); }
double TBaseProdutos::GetNipi_Venda() { return FieldByName("NIPI_VENDA").AsFloat(); }
double TBaseProdutos::GetNprecotransf() { return FieldByName("NPRECOTRANSF").AsFloat(); }
double TBaseProdutos::GetNpontoressup() { return FieldByName("NPONTORESSUP").AsFloat(); }
// Only the letter T counts as true, so null and blank read as false.
bool TBaseProdutos::GetLinativo() { return FieldByName("LINATIVO").AsString() == "T"; }
bool TBaseProdutos::GetVenda_Frac() { return FieldByName("VENDA_FRAC").AsString() == "T"; }
rtl::TDateTime TBaseProdutos::GetDencerramento() { return FieldByName("DENCERRAMENTO").AsDateTime(); }
rtl::TDateTime TBaseProdutos::GetDult_Atlz_Preco() { return FieldByName("DULT_ATLZ_PRECO").AsDateTime(); }
// Returned as a variant so the caller can tell an empty column from a real value.
Variant TBaseProdutos::GetAClasse() { return FieldByName("ACLASSE").Value(); }
Variant TBaseProdutos::GetDultimacompra() { return FieldByName("DULTIMACOMPRA").Value(); }

// ============================================================ stock: guards

std::shared_ptr<IEstoque> TBaseProdutos::CriarEstrategiaEstoque() {
    auto fabrica = EstoqueFactory();
    // Lacking a factory, database or transaction is not an error here; Estoque turns the null
    // result into an exception when stock is really needed.
    if (!fabrica || !Database() || !Transaction()) return nullptr;
    return fabrica->CriarEstrategia(*Database(), *Transaction(), true, true, ContextoProdutos().PermiteEmissaoRomaneio);
}

// Creates the strategy on first use and keeps it. A failed attempt is not remembered, so a later
// call tries again once the connection is in place.
IEstoque& TBaseProdutos::Estoque() {
    if (!estrategia_) estrategia_ = CriarEstrategiaEstoque();
    if (!estrategia_) throw core::EOperacaoInvalida("Não há estratégia de estoque disponível");
    return *estrategia_;
}

void TBaseProdutos::SetTransaction(db::Transaction* transaction) {
    TDataSetBizObj::SetTransaction(transaction);
    // The strategy was created with the previous transaction. Dropping it makes the next call to
    // Estoque build one on the new transaction.
    estrategia_.reset();
}

// Types 2 and 3 have no stock control. Without an open row the type is empty, which ParteDe never
// finds, so the answer is true.
bool TBaseProdutos::ControlaEstoque() {
    db::TField* f = qryDados.Active() ? qryDados.FindField("TIPOPRODUTO") : nullptr;
    const std::string tipo = f && !qryDados.IsEmpty() ? f->AsString() : std::string();
    return !ParteDe(tipo, "2,3");
}

bool TBaseProdutos::IsTipoEstocavel() { return ParteDe(GetTipoproduto(), ContextoProdutos().TiposProdutoVendaveis); }

bool TBaseProdutos::TemEstoqueSuficiente(const Variant&, double quantidade) {
    if (!ExigeEstoque()) return false;
    return GetEstoqueAtual() >= quantidade - kTolerancia || !estoqueObrigatorio_;
}

void TBaseProdutos::VerificarProduto() {
    if (!qryDados.Active() || qryDados.IsEmpty())
        throw rtl::Exception("Não é possível executar operação: Produto não encontrado");
}

void TBaseProdutos::VerificarSetor() {
    if (Nulo(setor_)) throw rtl::Exception("Setor inválido");
}

void TBaseProdutos::VerificarBalanco() {
    if (FieldByName("LBALANCO").AsString() == "T") throw rtl::Exception("Produto em balanço");
}

// Compares whole days: with stock initialised on the 10th, a movement dated the 10th passes at any
// hour and one dated the 9th is refused. A product without an initialisation movement has no lower
// limit.
void TBaseProdutos::VerificarDataInicializacao(rtl::TDateTime data) {
    const Variant inicio =
        Valor(*Database(), *Transaction(),
              "select max(m.dimplantacao) from movestoq m where m.atipomov = 'I' and m.acodproduto = :acodproduto",
              {{"acodproduto", GetACodProduto()}});
    if (Nulo(inicio)) return;
    const rtl::TDateTime diaInicio = rtl::DateOf(inicio.AsDateTime());
    if (diaInicio > rtl::DateOf(data))
        throw core::EValidationError(Format(
            "Não foi possível movimentar o estoque,\r\nA data de inicialização (%s) de estoque do produto (Código: "
            "%s) é posterior à data da movimentação (%s)",
            rtl::FormatDateTime("dd/mm/yyyy", diaInicio), GetACodProduto(), rtl::FormatDateTime("dd/mm/yyyy", data)));
}

// A negative number asks for the strategy's default sector, and an unassigned value is refused.
// Null is accepted here, but the operations that need a sector stop on it later through
// VerificarSetor.
void TBaseProdutos::SetSetor(const Variant& setor) {
    if (setor.IsEmpty()) throw core::EValidationError("Setor inválido");
    if (!setor.IsNull() && setor.AsInteger() < 0)
        setor_ = Estoque().GetSetorPadrao();
    else
        setor_ = setor;
}

std::int32_t TBaseProdutos::SetorAtual() {
    VerificarSetor();
    return setor_.AsInteger();
}

// ============================================================ stock: queries

double TBaseProdutos::GetEstoqueSetor(const Variant& setores, TTipoEstoque tipo) {
    if (IsServico()) return 0.0;
    return Estoque().GetEstoqueSetor(GetACodProduto(), Empresa(), setores, tipo);
}

double TBaseProdutos::GetEstoqueReservadoSetor(const Variant& setores) { return GetEstoqueSetor(setores, teReservado); }

double TBaseProdutos::GetEstoqueAtual() {
    if (IsServico()) return 0.0;
    return Estoque().GetEstoqueAtual(GetACodProduto(), Empresa());
}

double TBaseProdutos::GetEstoqueReservado() {
    if (IsServico()) return 0.0;
    return Estoque().GetEstoqueReservado(GetACodProduto(), Empresa());
}

void TBaseProdutos::GetEstoqueAtualEReservado(double& atual, double& reservado) {
    // Both outputs are cleared first, so a service returns defined zeros.
    atual = reservado = 0.0;
    if (IsServico()) return;
    Estoque().GetEstoqueAtualEReservado(GetACodProduto(), Empresa(), atual, reservado);
}

bool TBaseProdutos::EstoqueInicializado() {
    VerificarProduto();
    // A service holds no stock, so it counts as initialised; the product check above still demands
    // an open row.
    if (IsServico()) return true;
    VerificarSetor();
    return Estoque().EstoqueInicializado(GetACodProduto(), Empresa(), setor_);
}

// The movement methods call this with quantity 0 so the product is ready in the current sector
// before it is moved. The time is cut from the date.
void TBaseProdutos::InicializarSeNecessario(double quantidade, rtl::TDateTime data) {
    if (!ControlaEstoque()) return;
    Estoque().InicializarSeNecessario(GetACodProduto(), Empresa(), SetorAtual(), rtl::DateOf(data), quantidade,
                                      Usuario());
}

void TBaseProdutos::CancelarReservasDoPedido(std::int32_t pedidoId) {
    Estoque().CancelarReservasDoPedido(Empresa(), pedidoId);
}

// ============================================================ stock: operations

void TBaseProdutos::BaixaEstoque(double quantidade) {
    if (IsServico()) return;
    if (std::fabs(quantidade) <= kToleranciaZero) throw EAssertionFailed("BaixaEstoque: Quantidade não pode ser zero");
    VerificarProduto();
    if (Nulo(setor_)) throw rtl::Exception("Setor inválido. Não é possível baixar o estoque");
    VerificarBalanco();
    const int setor = SetorAtual();
    // Only withdrawals are tested: -5 with 3 in the sector leaves -2 and is refused, while -3
    // leaves 0 and passes. The balance of the current sector counts, not the product's total.
    if (quantidade < 0 && estoqueObrigatorio_ && quantidade + GetEstoqueSetor(setor, teAtual) < 0)
        throw rtl::Exception(
            Format("Não há estoque suficiente do produto %s no setor %d. Verifique o estoque do produto e dos insumos.",
                   GetACodProduto(), setor));
    Estoque().BaixarDisponivel(GetACodProduto(), Empresa(), quantidade, setor, estoqueObrigatorio_);
}

void TBaseProdutos::MovimentarEstoque(const Variant& numNota, const Variant& fornecedor, rtl::TDateTime data,
                                      double quantidade, const Variant& devolucaoId, const std::string& observacao) {
    if (IsServico()) return;
    VerificarProduto();
    // Initialisation goes first so that the date check on the next line looks at the state it
    // leaves behind.
    InicializarSeNecessario(0, data);
    VerificarDataInicializacao(data);
    Estoque().Movimentar(GetACodProduto(), Empresa(), data, quantidade, SetorAtual(), estoqueObrigatorio_,
                         Variant::Null(), numNota, fornecedor, devolucaoId, observacao, Usuario(), false, 0);
}

// Overload for movements tied to a customer: cliente goes in the customer position, while the
// supplier and the return are passed as null.
void TBaseProdutos::MovimentarEstoque(const Variant& numNota, const Variant& cliente, rtl::TDateTime data,
                                      double quantidade, const std::string& observacao) {
    if (IsServico()) return;
    VerificarProduto();
    InicializarSeNecessario(0, data);
    VerificarSetor();
    Estoque().Movimentar(GetACodProduto(), Empresa(), data, quantidade, SetorAtual(), estoqueObrigatorio_, cliente,
                         numNota, Variant::Null(), Variant::Null(), observacao, Usuario(), false, 0);
}

// This overload takes neither customer nor supplier, and it is the one that passes on the current
// order and can draw on reserved stock; the two above send false and 0 for those.
void TBaseProdutos::MovimentarEstoque(const std::string& observacao, const Variant& numNota, rtl::TDateTime data,
                                      double quantidade, bool doReservado) {
    if (IsServico()) return;
    VerificarProduto();
    InicializarSeNecessario(0, data);
    VerificarSetor();
    Estoque().Movimentar(GetACodProduto(), Empresa(), data, quantidade, SetorAtual(), estoqueObrigatorio_,
                         Variant::Null(), numNota, Variant::Null(), Variant::Null(), observacao, Usuario(), doReservado,
                         pedidoId_);
}

void TBaseProdutos::MovimentarEstoque(const std::string& observacao, rtl::TDateTime data, double quantidade,
                                      bool doReservado) {
    MovimentarEstoque(observacao, Variant::Null(), data, quantidade, doReservado);
}

void TBaseProdutos::EntradaEstoqueBloqueado(const Variant& numNota, const Variant& fornecedor, rtl::TDateTime data,
                                            double quantidade, const std::string& observacao) {
    if (IsServico()) return;
    VerificarProduto();
    // Same preparation as for a supplier movement, in the same order, but the quantity goes to the
    // blocked balance.
    InicializarSeNecessario(0, data);
    VerificarDataInicializacao(data);
    Estoque().EntradaEstoqueBloqueado(GetACodProduto(), Empresa(), SetorAtual(), data, quantidade, numNota, fornecedor,
                                      observacao, Usuario());
}

void TBaseProdutos::SaidaEstoqueBloqueado(const Variant& numNota, const Variant& fornecedor, rtl::TDateTime data,
                                          double quantidade, const std::string& observacao) {
    if (IsServico()) return;
    VerificarProduto();
    InicializarSeNecessario(0, data);
    VerificarDataInicializacao(data);
    VerificarSetor();
    Estoque().SaidaEstoqueBloqueado(GetACodProduto(), Empresa(), SetorAtual(), data, quantidade, numNota, fornecedor,
                                    observacao, Usuario());
}

// Takes a signed quantity: positive reserves, negative releases. Availability is checked only if
// this object validates reservations and stock is mandatory.
void TBaseProdutos::MovimentarReserva(double quantidade) {
    if (IsServico()) return;
    VerificarProduto();
    Estoque()._Reservar(GetACodProduto(), Empresa(), quantidade, SetorAtual(), pedidoId_,
                        validarReservas_ && estoqueObrigatorio_);
}

void TBaseProdutos::Reservar(double quantidade) {
    if (IsServico()) return;
    if (std::fabs(quantidade) <= kToleranciaZero) throw EAssertionFailed("Reservar: Quantidade não pode ser zero");
    VerificarProduto();
    VerificarSetor();
    VerificarBalanco();
    // The sign of the argument is dropped, so Reservar(-3) reserves 3 just as Reservar(3) does.
    MovimentarReserva(std::fabs(quantidade));
}

void TBaseProdutos::RecupReserv(double quantidade) {
    if (IsServico()) return;
    if (std::fabs(quantidade) <= kToleranciaZero) throw EAssertionFailed("RecupReserv: Quantidade não pode ser zero");
    VerificarProduto();
    VerificarSetor();
    // The opposite of Reservar: the quantity is always made negative. A product under stock count
    // is not refused here, so a reservation can be released meanwhile.
    MovimentarReserva(-std::fabs(quantidade));
}

void TBaseProdutos::BaixarReserv(double quantidade) {
    if (IsServico()) return;
    if (std::fabs(quantidade) <= kToleranciaZero) throw EAssertionFailed("BaixarReserv: Quantidade não pode ser zero");
    VerificarProduto();
    VerificarBalanco();
    // Consumes what was reserved for the current order, again as a negative quantity whatever sign
    // the caller used.
    Estoque().BaixarReservado(GetACodProduto(), Empresa(), -std::fabs(quantidade), SetorAtual(), pedidoId_);
}

void TBaseProdutos::ReservarPeloPedido(std::int32_t pedidoId, bool validar, bool limitarDisponivel) {
    // The caller can ask for the check, but it takes effect only where stock is mandatory.
    Estoque().ReservarPeloPedido(pedidoId, validar && estoqueObrigatorio_, limitarDisponivel);
}

// Despite the name it changes nothing; it only throws when initial stock may not be set. For a
// service the reserved stock reads as 0, so the second test is the one that stops it.
void TBaseProdutos::InicializarEstoque() {
    if (std::fabs(GetEstoqueReservadoSetor(Variant::Null())) > kToleranciaZero)
        throw core::EOperacaoInvalida(
            "Não é possível inicializar o estoque de um produto que tenha produtos reservados.\rRecupere os produtos "
            "reservados e tente novamente");
    if (IsServico()) throw core::EOperacaoInvalida("Não é possível inicializar o estoque de um serviço");
}

// Does not write the stock itself: it leaves the quantity pending and posts the product, and
// ApplyChanges then runs the initialisation.
void TBaseProdutos::DefinirEstoqueInicial(double quantidade, rtl::TDateTime data) {
    if (IsServico()) return;
    VerificarProduto();
    InicializarEstoque();
    const Variant salvo = setor_;
    // Puts the caller's sector back on each way out, so the sector chosen below lasts only for
    // this call.
    struct Restaurar {
        TBaseProdutos& o;
        Variant setor;
        ~Restaurar() { o.setor_ = setor; }
    } restaurar{*this, salvo};
    const std::string tipo = GetTipoproduto();
    // Four product types have a sector of their own, for example type 5 goes to sector 5 and type
    // P to sector 6. Any other type uses the sector already selected.
    if (tipo == "5")
        setor_ = 5;
    else if (tipo == "4")
        setor_ = 4;
    else if (tipo == "S")
        setor_ = 10;
    else if (tipo == "P")
        setor_ = 6;
    // If the caller is already editing the row, the post is left to the caller and the quantity
    // waits until then.
    const bool pusEmEdicao = !EmEdicao(qryDados);
    if (pusEmEdicao) qryDados.Edit();
    // Set after Edit and before Post, because the post triggers ApplyChanges, which reads both
    // values and clears them.
    inicializacaoPendente_ = true;
    quantidadeInicial_ = quantidade;
    qryDados.FieldByName("NESTOQINICIAL").SetValue(quantidade);
    qryDados.FieldByName("DENCERRAMENTO").SetValue(Variant::FromDate(data));
    if (pusEmEdicao) qryDados.Post();
}

// Same procedure with the sector given by the caller instead of derived from the product type.
void TBaseProdutos::DefinirEstoqueInicial(const Variant& setor, double quantidade, rtl::TDateTime data) {
    if (IsServico()) return;
    VerificarProduto();
    InicializarEstoque();
    const Variant salvo = setor_;
    struct Restaurar {
        TBaseProdutos& o;
        Variant setor;
        ~Restaurar() { o.setor_ = setor; }
    } restaurar{*this, salvo};
    // Called with the guard already in place, so the earlier sector returns even if this one is
    // refused. A negative number selects the default sector here too.
    SetSetor(setor);
    const bool pusEmEdicao = !EmEdicao(qryDados);
    if (pusEmEdicao) qryDados.Edit();
    inicializacaoPendente_ = true;
    quantidadeInicial_ = quantidade;
    qryDados.FieldByName("NESTOQINICIAL").SetValue(quantidade);
    qryDados.FieldByName("DENCERRAMENTO").SetValue(Variant::FromDate(data));
    if (pusEmEdicao) qryDados.Post();
}

}  // namespace brevanto
