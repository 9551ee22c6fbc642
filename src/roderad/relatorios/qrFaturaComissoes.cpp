/*
 * Builds and shows two commission invoices: one found by its number, listing each order with its
 * items and commission entries, and one for a salesperson's entries on receivables, grouped by the
 * month or fortnight they fall due. Their common base adds an optional band that projects the
 * coming instalments. The constructors lay out the bands, set the SQL and attach handlers; Criar
 * then sets the query parameter and Executar shows the report and frees it. While printing,
 * AfterPrint handlers add up the rows, footers print the sums and then clear them, and
 * qrGenericoBeforePrint clears them before each run.
 */
#include "qrFaturaComissoes.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

#include "brevanto/uConstantes.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uComissoes.h"

namespace roderad {

namespace {

constexpr auto kDireita = report::TAlignment::Right;
constexpr auto kEsquerda = report::TAlignment::Left;

report::TFont FonteFaturaComissoes(double tamanho, bool negrito = false) {
    report::TFont f;
    f.Name = "Arial";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

// Gives any printable control its place, font and alignment, with a fixed height of 14. The
// requires test lets it serve control types with and without AutoSize; where the member exists it
// is turned off, so that the width given here holds and right-aligned amounts line up in their
// column.
template <class T>
T& ColocarFaturaComissoes(T& c, double left, double top, double width, const report::TFont& f,
                          report::TAlignment al = kEsquerda) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = 14;
    c.Font = f;
    c.Alignment = al;
    if constexpr (requires { c.AutoSize; }) c.AutoSize = false;
    return c;
}

// An empty text is normal here: such labels get their content later from an OnPrint handler, when
// the current record is known.
report::TQRLabel& Rotulo(report::TQRCustomBand& b, const std::string& nome, const std::string& texto, double left,
                         double top, double width, const report::TFont& f, report::TAlignment al = kEsquerda) {
    auto& l = ColocarFaturaComissoes(b.Add<report::TQRLabel>(nome), left, top, width, f, al);
    l.Caption = texto;
    return l;
}

// The control keeps the address of the dataset, so ds must live as long as the report. The callers
// pass the report's own query members, not a local query.
report::TQRDBText& Campo(report::TQRCustomBand& b, const std::string& nome, db::TDataSet& ds, const char* campo,
                         const char* mascara, double left, double top, double width, const report::TFont& f,
                         report::TAlignment al = kEsquerda) {
    auto& t = ColocarFaturaComissoes(b.Add<report::TQRDBText>(nome), left, top, width, f, al);
    t.DataSet = &ds;
    t.DataField = campo;
    t.Mask = mascara;
    return t;
}

// Treats a missing field and a null one alike, returning a null pointer for both. Num and Txt
// build on this, so their callers get 0 or an empty text without testing first; code that must
// tell null from zero has to call this function itself.
const db::TField* Achar(const db::TDataSet& ds, const char* nome) {
    const db::TField* f = ds.FindField(nome);
    return f && !f->IsNull() ? f : nullptr;
}
double Num(const db::TDataSet& ds, const char* nome) {
    const db::TField* f = Achar(ds, nome);
    return f ? f->AsFloat() : 0.0;
}
std::string Txt(const db::TDataSet& ds, const char* nome) {
    const db::TField* f = Achar(ds, nome);
    return f ? f->AsString() : std::string();
}

// ",0.#" with "-" for a value within the tolerance of zero (or none).
void PercentualOuTraco(std::string& v, const db::TDataSet& ds, const char* campo, double tolerancia) {
    const db::TField* f = Achar(ds, campo);
    // With a tolerance of 0.0001 a value of 0.00005 prints "-" and 0.5 goes through the mask. The
    // absolute value is compared, so small negative remainders of a calculation also become "-".
    v = (!f || std::fabs(f->AsFloat()) <= tolerancia) ? "-" : rtl::FormatFloat(",0.#", f->AsFloat());
}

// Sets the colour in both cases because the same controls print every row: without the black
// branch, the rows after a red one would stay red.
void PintarBanda(report::TQRCustomBand& b, bool vermelho) {
    for (const auto& c : b.Controls()) c->Font.Color = vermelho ? report::RGB(255, 0, 0) : report::clBlack;
}

// The header lines of both invoices.
void CabecalhoFatura(TqrCustomListagem& r, bool comPeriodo) {
    // The handlers below hold a reference to the report, not a copy. They belong to controls of
    // that same report, and they read qryDados when the header prints, so the texts follow the
    // record current at that moment.
    auto& b = r.qrbInfoComplementar;
    b.Enabled = true;
    // Two lines of 14 units, the second starting at 19, end at 33 and need the taller band; a
    // single line starting at 3 ends at 17 and fits in 20.
    b.Height = comPeriodo ? 36 : 20;
    const auto normal = FonteFaturaComissoes(8);
    const auto negrito = FonteFaturaComissoes(8, true);
    Rotulo(b, "lblVendedor", "Vendedor :", 4, 3, 70, negrito);
    Campo(b, "qrdbCodVend", r.qryDados, "COD_VEND", "000", 76, 3, 30, normal);
    Campo(b, "qrdbNomeVend", r.qryDados, "NOME_VEND", "", 110, 3, 300, normal);
    Rotulo(b, "lblFatura", "Fatura Nº:", 520, 3, 70, negrito);
    Campo(b, "qrdbNumeroFatura", r.qryDados, "NUMERO_FATURA", "", 592, 3, 140, negrito);
    // Without the period the invoice has no status either, since both stand on the second line.
    if (!comPeriodo) return;
    Rotulo(b, "lblPeriodo", "Período  :", 4, 19, 70, negrito);
    auto& periodo = Rotulo(b, "qrlPeriodo", "", 76, 19, 300, normal);
    periodo.OnPrint = [&r](report::TQRPrintable&, std::string& v) {
        const db::TField* ini = Achar(r.qryDados, "DT_INI");
        const db::TField* fin = Achar(r.qryDados, "DT_FIN");
        // A null start leaves the left side blank, while a null end prints "...", which shows a
        // period that is still open.
        v = rtl::Format("%s a %s", ini ? rtl::DateToStr(ini->AsDateTime()) : std::string(),
                        fin ? rtl::DateToStr(fin->AsDateTime()) : std::string("..."));
    };
    Rotulo(b, "lblStatus", "Status   :", 520, 19, 70, negrito);
    auto& status = Rotulo(b, "qrlStatus", "", 592, 19, 100, normal);
    status.OnPrint = [&r](report::TQRPrintable&, std::string& v) {
        // Every status other than "A" prints "Fechada", a null one included, because Txt turns
        // null into an empty text.
        v = rtl::Trim(Txt(r.qryDados, "STATUS")) == "A" ? "Aberta" : "Fechada";
    };
}

// Returns rows of two kinds: ordem 1 has one sum for each year and month due from today up to the
// bound, and ordem 2 has a single sum for whatever is due later, or no row when there is nothing.
// Ordering by the first three columns puts the months in sequence with the later sum last, which
// CalcularProjecao relies on. The flag changes only the leading blanks of the joins; what
// separates the two invoices is the value bound to :limite.
std::string ProjecaoSQL(bool parcelas) {
    const char* join1 = parcelas ? "  inner join comissoes_lanc l on (f.id = l.comissoes_fatura_id)"
                                 : "inner join comissoes_lanc l on (f.id = l.comissoes_fatura_id)";
    const char* join2 = parcelas ? "  inner join contasreceber cr on (l.contas_receber_id = cr.id)"
                                 : "inner join contasreceber cr on (l.contas_receber_id = cr.id)";
    // Today and the bound are parameters, so the clock of the program decides them.
    return std::string(
               "select 1 ordem, extract(year from cr.data_vencto) ano, extract(month from cr.data_vencto) "
               "mes, sum(l.valor) valor\n"
               "from comissoes_fatura f\n") +
           join1 + "\n" + join2 +
           "\n"
           "where f.vendedor_id = :vendedor_id and substring(f.numero from 5 for 6) = '000000' and cr.data_vencto "
           "between :hoje and :limite\n"
           "group by 1, 2, 3\n"
           "union\n"
           "select 2 ordem, NULL, NULL mes, sum(l.valor)\n"
           "from comissoes_fatura f\n" +
           join1 + "\n" + join2 +
           "\n"
           "where f.vendedor_id = :vendedor_id and substring(f.numero from 5 for 6) = '000000' and cr.data_vencto > "
           ":limite\n"
           "group by 1, 2, 3\n"
           "order by 1, 2, 3";
}

}  // namespace

// ---------------------------------------------------------------------------

TqrCustomFaturaComissoes::TqrCustomFaturaComissoes(TAmbienteRelatorio ambiente)
    : TqrCustomListagem(std::move(ambiente)),
      chbDemonstrativo(qrbSummary.AddChild("chbDemonstrativo")),
      qrlMes{},
      qrlValorMes{},
      qrlDemaisMeses(chbDemonstrativo.Add<report::TQRLabel>("qrlDemaisMeses")),
      qrlTotalParcelado(chbDemonstrativo.Add<report::TQRLabel>("qrlTotalParcelado")) {
    Page.Orientation = report::TQROrientation::Landscape;
    chbDemonstrativo.Height = 52;
    const auto normal = FonteFaturaComissoes(8);
    const auto negrito = FonteFaturaComissoes(8, true);
    Rotulo(chbDemonstrativo, "lblDemonstrativo", "Demonstrativo das comissões parceladas", 4, 2, 300, negrito);
    // The month columns start at 4, 134 and 264, each 120 wide with a gap of 10. The two fixed
    // columns after them, at 394 and 524, continue the same step, so a change of the step must
    // move them too. The labels are kept as pointers because their captions are filled in only
    // when the band prints.
    for (int i = 0; i < 3; ++i) {
        qrlMes[i] =
            &Rotulo(chbDemonstrativo, "qrlMes" + std::to_string(i + 1), "", 4 + 130.0 * i, 18, 120, negrito, kDireita);
        qrlValorMes[i] = &Rotulo(chbDemonstrativo, "qrlValorMes" + std::to_string(i + 1), "0,00", 4 + 130.0 * i, 34,
                                 120, normal, kDireita);
    }
    Rotulo(chbDemonstrativo, "lblDemaisMeses", "Demais Meses", 394, 18, 120, negrito, kDireita);
    ColocarFaturaComissoes(qrlDemaisMeses, 394, 34, 120, normal, kDireita);
    Rotulo(chbDemonstrativo, "lblTotalParcelado", "Total Parcelado", 524, 18, 120, negrito, kDireita);
    ColocarFaturaComissoes(qrlTotalParcelado, 524, 34, 120, normal, kDireita);

    chbDemonstrativo.BeforePrint = [this](report::TQRCustomBand&, bool&) {
        // The projection is queried when the band is about to print, not when the report is built.
        // The salesperson comes from qryDados, so that query must still be open at the summary,
        // and LimiteParcelas decides which bound applies.
        const TProjecaoComissoes p = CalcularProjecao(static_cast<int>(Num(qryDados, "COD_VEND")), LimiteParcelas());
        for (int i = 0; i < 3; ++i) {
            qrlMes[i]->Caption = p.Mes[i];
            qrlValorMes[i]->Caption = p.ValorMes[i];
        }
        qrlDemaisMeses.Caption = p.DemaisMeses;
        qrlTotalParcelado.Caption = p.Total;
    };
}

TqrCustomFaturaComissoes::~TqrCustomFaturaComissoes() = default;

// This format puts no thousands separator in the amount, unlike the ",0.00" masks used in the
// tables.
std::string TqrCustomFaturaComissoes::Valor(double v) { return rtl::Format("R$ %.2f", v); }

void TqrCustomFaturaComissoes::qrGenericoBeforePrint(bool& imprimir) {
    TqrCustomListagem::qrGenericoBeforePrint(imprimir);
    // The flag is read here and not in the constructor, because Criar sets it only after the
    // object exists.
    chbDemonstrativo.Enabled = DemonstrativoParcelas;
}

TProjecaoComissoes TqrCustomFaturaComissoes::CalcularProjecao(int vendedor, bool boundParcelas) {
    TProjecaoComissoes p;
    const rtl::TDateTime hoje = rtl::Date();
    // Fills the defaults first: the names of the current month and the next two, each with "0,00".
    // Rows of the query then overwrite them from the left, so a salesperson with no coming
    // instalments still gets a complete band.
    for (int i = 0; i < 3; ++i) {
        p.Mes[i] = NomeMesComissao(rtl::MonthOf(rtl::IncMonth(rtl::StartOfTheMonth(hoje), i)));
        p.ValorMes[i] = "0,00";
    }
    p.DemaisMeses = "0,00";
    p.Total = "0,00";
    // The first day of the month at 23:59:59 plus three months; for the cash
    // invoice one day less.
    rtl::TDateTime limite = rtl::IncMonth(rtl::StartOfTheMonth(hoje) + rtl::EncodeTime(23, 59, 59, 0), 3);
    // On 15 March the bound is 1 June at 23:59:59 for the instalment limit and 31 May at 23:59:59
    // for the other. The shorter one covers exactly March, April and May; the longer one also
    // takes in the first day of a fourth month.
    if (!boundParcelas) limite -= 1;

    // A query of this call only: bound to the read-only transaction directly.
    db::TIBQuery q(IBTransactionRO.DefaultDatabase(), &IBTransactionRO, "qryProjecao");
    // The text must be set before the parameters, which are found by the names in it. The names
    // vendedor_id and limite occur in both halves of the union and are each set once.
    q.SetSQLText(ProjecaoSQL(boundParcelas));
    q.ParamByName("vendedor_id").SetValue(rtl::Variant(vendedor));
    q.ParamByName("hoje").SetValue(rtl::Variant::FromDate(hoje));
    q.ParamByName("limite").SetValue(rtl::Variant::FromDate(limite));
    q.Open();
    double total = 0, demais = 0;
    bool temDemais = false;
    int coluna = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const double v = Num(q, "VALOR");
        total += v;
        // A month's name and sum are replaced together, so a column's heading belongs to its
        // amount. With months of 100, 200, 300 and 50 and a later sum of 400, the columns show the
        // first three, the remaining 450 goes to the other months and the total is 1050. The test
        // on coluna also keeps the writes inside the three elements of the arrays.
        if (static_cast<int>(Num(q, "ORDEM")) == 1 && coluna < 3) {
            p.Mes[coluna] = NomeMesComissao(static_cast<int>(Num(q, "MES")));
            p.ValorMes[coluna] = Valor(v);
            ++coluna;
        } else {
            // The sum due after the bound, and a fourth month the columns cannot hold.
            demais += v;
            temDemais = true;
        }
    }
    q.Close();
    // A flag decides, not the amount: later entries that cancel out to zero are still shown as a
    // formatted value, while the plain default "0,00" means there were none.
    if (temDemais) p.DemaisMeses = Valor(demais);
    if (!q.IsEmpty() || total != 0) p.Total = Valor(total);
    return p;
}

// ---------------------------------------------------------------------------

TqrFaturaComissoes::TqrFaturaComissoes(TAmbienteRelatorio ambiente)
    : TqrCustomFaturaComissoes(std::move(ambiente)),
      qryItens(nullptr, nullptr, "qryItens"),
      qryLancamentos(nullptr, nullptr, "qryLancamentos"),
      qsdItemsPedido(AddSubDetail("qsdItemsPedido")),
      qrgItemsPedido(AddBand("qrgItemsPedido", report::TQRBandType::GroupHeader)),
      qrbItemsGroupFooter(AddBand("qrbItemsGroupFooter", report::TQRBandType::GroupFooter)),
      qsdLancamentos(AddSubDetail("qsdLancamentos")),
      qrgLancamentos(AddBand("qrgLancamentos", report::TQRBandType::GroupHeader)),
      qrbLancamentosGroupFooter(AddBand("qrbLancamentosGroupFooter", report::TQRBandType::GroupFooter)) {
    Name = "qrFaturaComissoes";
    // Both queries were constructed with neither database nor transaction, so they have to be
    // attached to the report's read-only one before anything opens them.
    UsarTransacaoRO(qryItens);
    UsarTransacaoRO(qryLancamentos);
    CabecalhoFatura(*this, true);
    const auto normal = FonteFaturaComissoes(7);
    const auto negrito = FonteFaturaComissoes(7, true);

    // One row per order of the invoice (0 for its entries without an order),
    // whatever notes its entries name, so each entry prints once.
    qryDados.SetSQLText(
        "select\n"
        " f.id, f.vendedor_id, f.numero numero_fatura, f.status, f.dt_ini, f.dt_fin, v.acodvendedor cod_vend,\n"
        " v.anome nome_vend, p.dataemissao,\n"
        " max(n.documento) documento, p.tipo, p.numero, max(n.modelo) modelo, p.tipo tipo_ped, p.nvalorbruto, "
        "p.valorpedido, ((p.nvalordesc + p.nvalordescit) / nullif(p.nvalorbruto, 0) * 100) percentualdesconto, "
        "coalesce(c.pedido_id, 0) pedido_id\n"
        "from comissoes_fatura f\n"
        "  inner join comissoes_lanc c on (f.id = c.comissoes_fatura_id)\n"
        "  inner join vendedores v on (f.vendedor_id = v.acodvendedor)\n"
        "  left join pedidos p on (c.pedido_id = p.id)\n"
        "  left join notas n on (c.nota_id = n.id)\n"
        "where f.numero = :numero\n"
        "group by f.id, f.vendedor_id, f.numero, f.status, f.dt_ini, f.dt_fin, v.acodvendedor, v.anome, "
        "p.dataemissao, p.tipo, p.numero, p.nvalorbruto, p.valorpedido, p.nvalordesc, p.nvalordescit, "
        "coalesce(c.pedido_id, 0)\n"
        "order by p.dataemissao, pedido_id");
    // The net value of a cancelled item (status 'C') is already 0 here, but its subtotal is not.
    // The handlers that add up the items depend on this difference.
    qryItens.SetSQLText(
        "select i.item_id, i.produto_id acodproduto, p.areferencia, p.adescricao, i.qtde, i.aunidade, i.valorunit, "
        "(i.qtde * i.valorunit) subtotal, i.desconto, case when status <> 'C' then (i.qtde * i.valorunit - "
        "i.vr_desconto) else 0.0 end vr_liq, i.status, c.adescricao desc_classe\n"
        "from itemspedido i \n"
        "  inner join produtos p on (i.produto_id = p.acodproduto)\n"
        "  left join classes c on (p.aclasse = c.acodclasse)\n"
        "where pedido_id = :pedido_id\n"
        "order by i.item_id");
    // The order's entries of this invoice only: the salesperson's entries of
    // the same order in another invoice (the instalment invoice) are paid there.
    qryLancamentos.SetSQLText(
        "select c.id,\n c.dh_lanc,\n c.observacao,\n c.tipo_op, c.origem, c.base_calculo, c.percentual, c.valor, "
        "id_ref\nfrom\n comissoes_lanc c\nwhere c.comissoes_fatura_id = :fatura_id and coalesce(c.pedido_id, 0) = "
        ":pedido_id\norder by c.id, c.dh_lanc");

    // Columns of the orders.
    struct Coluna {
        const char* texto;
        double left, width;
        report::TAlignment al;
    };
    const Coluna colunas[] = {{"Data Pedido", 4, 100, kEsquerda}, {"Tipo", 108, 50, kEsquerda},
                              {"Número", 160, 70, kEsquerda},     {"Cliente", 234, 200, kEsquerda},
                              {"CF/NF", 438, 70, kEsquerda},      {"Forma Pgto", 512, 120, kEsquerda},
                              {"Prazo", 636, 60, kEsquerda},      {"Vr Merc.", 700, 90, kDireita},
                              {"Vr Pedido", 794, 90, kDireita},   {"% Desc", 888, 60, kDireita}};
    // The counter only makes the label names distinct (lblCol1, lblCol2 and so on). It is set back
    // to 0 for each further table, whose labels have a prefix of their own.
    int n = 0;
    for (const auto& c : colunas)
        Rotulo(qrbColumnHeader, "lblCol" + std::to_string(++n), c.texto, c.left, 3, c.width,
               FonteFaturaComissoes(8, true), c.al);

    qrbDetail.Color = report::RGB(226, 226, 226);
    qrbDetail.Height = 16;
    Campo(qrbDetail, "qrdbDataEmissao", qryDados, "DATAEMISSAO", "dd/mm/yy hh:mm:ss", 4, 1, 100, normal);
    auto& tipo = Rotulo(qrbDetail, "qrlTipo", "", 108, 1, 50, normal);
    tipo.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = DescricaoTipoPedidoComissao(rtl::Trim(Txt(qryDados, "TIPO_PED")));
    };
    auto& numero = Campo(qrbDetail, "qrdbNumero", qryDados, "NUMERO", "0000000000", 160, 1, 70, normal);
    // The mask pads the number to ten digits, so a number of 0 arrives here as ten zeros and is
    // cleared, leaving the column blank.
    numero.OnPrint = [](report::TQRPrintable&, std::string& v) {
        if (v == "0000000000") v.clear();
    };
    Campo(qrbDetail, "qrdbDocumento", qryDados, "DOCUMENTO", "", 438, 1, 70, normal);
    Campo(qrbDetail, "qrdbValorBruto", qryDados, "NVALORBRUTO", ",0.00", 700, 1, 90, normal, kDireita);
    Campo(qrbDetail, "qrdbValorPedido", qryDados, "VALORPEDIDO", ",0.00", 794, 1, 90, normal, kDireita);
    auto& desc =
        Campo(qrbDetail, "qrdbPercDesconto", qryDados, "PERCENTUALDESCONTO", ",0.#", 888, 1, 60, normal, kDireita);
    // The query divides by nullif(nvalorbruto, 0), so an order with no gross value yields null
    // instead of a division error, and null prints "-". For a gross value of 200 with discounts of
    // 15 and 5 the percentage is 20 / 200 * 100 = 10.
    desc.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        PercentualOuTraco(v, qryDados, "PERCENTUALDESCONTO", 0.0001);
    };
    // Adds the order once, because the query groups its entries into one row per order. The row
    // for entries without an order has a null value and adds 0.
    qrbDetail.AfterPrint = [this](report::TQRCustomBand&, bool impressa) {
        if (impressa) TotalPedidos += Num(qryDados, "VALORPEDIDO");
    };

    // Items of the order.
    qsdItemsPedido.DataSet = &qryItens;
    qsdItemsPedido.HeaderBand = &qrgItemsPedido;
    qsdItemsPedido.FooterBand = &qrbItemsGroupFooter;
    qsdItemsPedido.PrintIfEmpty = true;
    qsdItemsPedido.ReprintHeaderOnNewPage = true;
    qsdItemsPedido.Height = 14;
    qrgItemsPedido.Height = 30;
    Rotulo(qrgItemsPedido, "lblItens", "ITENS DO PEDIDO", 20, 1, 200, negrito);
    const Coluna colItens[] = {
        {"#", 20, 24, kEsquerda},           {"Código", 46, 70, kEsquerda},     {"Referência", 118, 90, kEsquerda},
        {"Descrição", 210, 220, kEsquerda}, {"Grupo", 432, 110, kEsquerda},    {"Quant", 544, 50, kDireita},
        {"UN", 598, 30, kEsquerda},         {"Vr. Unit", 630, 70, kDireita},   {"Subtotal", 702, 80, kDireita},
        {"% Desc", 784, 50, kDireita},      {"Vr Liquido", 836, 80, kDireita}, {"St", 920, 20, kEsquerda}};
    n = 0;
    for (const auto& c : colItens)
        Rotulo(qrgItemsPedido, "lblItem" + std::to_string(++n), c.texto, c.left, 15, c.width, negrito, c.al);
    Campo(qsdItemsPedido, "qrdbItemId", qryItens, "ITEM_ID", "000", 20, 0, 24, normal);
    Campo(qsdItemsPedido, "qrdbProduto", qryItens, "ACODPRODUTO", "", 46, 0, 70, normal);
    Campo(qsdItemsPedido, "qrdbReferencia", qryItens, "AREFERENCIA", "", 118, 0, 90, normal);
    Campo(qsdItemsPedido, "qrdbDescricao", qryItens, "ADESCRICAO", "", 210, 0, 220, normal);
    Campo(qsdItemsPedido, "qrdbClasse", qryItens, "DESC_CLASSE", "", 432, 0, 110, normal);
    Campo(qsdItemsPedido, "qrdbQtde", qryItens, "QTDE", "", 544, 0, 50, normal, kDireita);
    Campo(qsdItemsPedido, "qrdbUnidade", qryItens, "AUNIDADE", "", 598, 0, 30, normal);
    Campo(qsdItemsPedido, "qrdbValorUnit", qryItens, "VALORUNIT", ",0.00", 630, 0, 70, normal, kDireita);
    Campo(qsdItemsPedido, "qrdbSubtotal", qryItens, "SUBTOTAL", ",0.00", 702, 0, 80, normal, kDireita);
    Campo(qsdItemsPedido, "qrdbDesconto", qryItens, "DESCONTO", ",0.#", 784, 0, 50, normal, kDireita);
    Campo(qsdItemsPedido, "qrdbVrLiq", qryItens, "VR_LIQ", ",0.00", 836, 0, 80, normal, kDireita);
    Campo(qsdItemsPedido, "qrdbStatus", qryItens, "STATUS", "", 920, 0, 20, normal);
    // Runs for each item before it prints, so the colour matches the status of the row about to
    // appear.
    qsdItemsPedido.BeforePrint = [this](report::TQRCustomBand& b, bool&) {
        PintarBanda(b, rtl::Trim(Txt(qryItens, "STATUS")) == "C");
    };
    qsdItemsPedido.AfterPrint = [this](report::TQRCustomBand&, bool impressa) {
        if (!impressa) return;
        // Cancelled items are listed but must not count in the gross total, hence the test; the
        // net total needs none because the query returns 0 for them. An item of 100 with a
        // discount of 10 and a cancelled one of 50 give totals of 100 and 90.
        if (rtl::Trim(Txt(qryItens, "STATUS")) != "C") SomaItens += Num(qryItens, "SUBTOTAL");
        SomaItensLiq += Num(qryItens, "VR_LIQ");
    };
    qrbItemsGroupFooter.Height = 16;
    Rotulo(qrbItemsGroupFooter, "lblTotalItens", "Total", 630, 1, 70, negrito);
    auto& somaItens = Rotulo(qrbItemsGroupFooter, "qrlSomaSubtotal", "", 702, 1, 80, negrito, kDireita);
    somaItens.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::FormatFloat(",0.00", SomaItens); };
    auto& somaLiq = Rotulo(qrbItemsGroupFooter, "qrlSomaVrLiq", "", 836, 1, 80, negrito, kDireita);
    somaLiq.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::FormatFloat(",0.00", SomaItensLiq); };
    // Clears the sums only after the footer has printed them, so that the next order starts from
    // zero. Doing it before printing would show zeros in the footer.
    qrbItemsGroupFooter.AfterPrint = [this](report::TQRCustomBand&, bool) { SomaItens = SomaItensLiq = 0; };

    // Commission entries of the order.
    qsdLancamentos.DataSet = &qryLancamentos;
    qsdLancamentos.HeaderBand = &qrgLancamentos;
    qsdLancamentos.FooterBand = &qrbLancamentosGroupFooter;
    qsdLancamentos.PrintIfEmpty = true;
    // Entries that run over a page continue under their own heading, not
    // under the orders' columns alone.
    qsdLancamentos.ReprintHeaderOnNewPage = true;
    qsdLancamentos.Height = 14;
    qrgLancamentos.Height = 30;
    Rotulo(qrgLancamentos, "lblLancamentos", "LANÇAMENTOS DE COMISSÃO", 20, 1, 250, negrito);
    const Coluna colLanc[] = {
        {"ID", 20, 70, kEsquerda},        {"Data/Hora", 92, 110, kEsquerda}, {"Observação", 204, 260, kEsquerda},
        {"Tipo Op.", 466, 60, kEsquerda}, {"Origem", 528, 90, kEsquerda},    {"Base de Cálc", 620, 80, kDireita},
        {"% Cms", 702, 50, kDireita},     {"Valor", 754, 80, kDireita},      {"ID Ref", 840, 80, kEsquerda}};
    n = 0;
    for (const auto& c : colLanc)
        Rotulo(qrgLancamentos, "lblLanc" + std::to_string(++n), c.texto, c.left, 15, c.width, negrito, c.al);
    Campo(qsdLancamentos, "qrdbLancId", qryLancamentos, "ID", "0000000000", 20, 0, 70, normal);
    Campo(qsdLancamentos, "qrdbDhLanc", qryLancamentos, "DH_LANC", "", 92, 0, 110, normal);
    Campo(qsdLancamentos, "qrdbObservacao", qryLancamentos, "OBSERVACAO", "", 204, 0, 260, normal);
    auto& op = Rotulo(qsdLancamentos, "qrlTipoOp", "", 466, 0, 60, normal);
    op.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = DescricaoTipoOperacaoComissao(Txt(qryLancamentos, "TIPO_OP"));
    };
    auto& origem = Rotulo(qsdLancamentos, "qrlOrigem", "", 528, 0, 90, normal);
    origem.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = DescricaoOrigemComissao(Txt(qryLancamentos, "ORIGEM"));
    };
    Campo(qsdLancamentos, "qrdbBase", qryLancamentos, "BASE_CALCULO", ",0.00", 620, 0, 80, normal, kDireita);
    auto& perc =
        Campo(qsdLancamentos, "qrdbPercentual", qryLancamentos, "PERCENTUAL", ",0.#", 702, 0, 50, normal, kDireita);
    // The tolerance is zero here, so only a null or exactly zero percentage becomes "-"; a very
    // small rate still goes through the mask.
    perc.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        PercentualOuTraco(v, qryLancamentos, "PERCENTUAL", 0.0);
    };
    Campo(qsdLancamentos, "qrdbValor", qryLancamentos, "VALOR", ",0.00", 754, 0, 80, normal, kDireita);
    auto& ref = Rotulo(qsdLancamentos, "qrlIdRef", "", 840, 0, 80, normal);
    ref.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        const std::string t = rtl::Trim(Txt(qryLancamentos, "ID_REF"));
        // Ten digits for a plain number; any other reference as it is.
        const bool soDigitos = !t.empty() && t.size() <= 18 && t.find_first_not_of("0123456789") == std::string::npos;
        // "1234" prints as "0000001234", while "12-A" stays as it is. The limit of 18 digits keeps
        // std::stoll from throwing, since any number of that length fits in a long long; a longer
        // run of digits is printed unchanged.
        v = soDigitos ? rtl::Format("%.10d", std::stoll(t)) : t;
    };
    // Entries with operation type "02" print in red; the code is trimmed first, so blanks around
    // it do not matter.
    qsdLancamentos.BeforePrint = [this](report::TQRCustomBand& b, bool&) {
        PintarBanda(b, rtl::Trim(Txt(qryLancamentos, "TIPO_OP")) == "02");
    };
    qsdLancamentos.AfterPrint = [this](report::TQRCustomBand&, bool impressa) {
        if (!impressa) return;
        // The same value goes into two sums with different lives: SomaPedido is cleared after each
        // order's footer, and SomaRelatorio runs on to the summary. Both must be fed here, under
        // the same printed test, for the order totals to add up to the report's total.
        SomaPedido += Num(qryLancamentos, "VALOR");
        SomaRelatorio += Num(qryLancamentos, "VALOR");
    };
    qrbLancamentosGroupFooter.Height = 16;
    Rotulo(qrbLancamentosGroupFooter, "lblTotalLanc", "Total", 702, 1, 50, negrito);
    auto& somaPedido = Rotulo(qrbLancamentosGroupFooter, "qrlSomaPedido", "", 754, 1, 80, negrito, kDireita);
    somaPedido.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::Format("%.2f", SomaPedido); };
    qrbLancamentosGroupFooter.AfterPrint = [this](report::TQRCustomBand&, bool) { SomaPedido = 0; };

    // The items and entries of each order.
    auto reabrir = [this](report::TQRSubDetail& sd) {
        // One handler serves both detail bands and recognises the query by the band's DataSet, so
        // the DataSet assignments above have to stay as they are; a third band using it would be
        // taken for the entries.
        db::TIBQuery& q = sd.DataSet == &qryItens ? qryItens : qryLancamentos;
        // Closed first so that the Open below runs the query again with the new order's values.
        q.Close();
        // Entries without an order carry the id 0 from the coalesce in qryDados. The entries query
        // applies the same coalesce, so those entries match 0 and print under that row.
        q.ParamByName("pedido_id").SetValue(rtl::Variant(static_cast<int>(Num(qryDados, "PEDIDO_ID"))));
        // Only the entries query has :fatura_id. The items belong to the order alone, whichever
        // invoice it is printed in.
        if (&q == &qryLancamentos)
            q.ParamByName("fatura_id").SetValue(rtl::Variant(static_cast<int>(Num(qryDados, "ID"))));
        q.Open();
    };
    qsdItemsPedido.OnMasterRecord = reabrir;
    qsdLancamentos.OnMasterRecord = reabrir;

    // Summary.
    qrbSummary.Height = 40;
    // Moves the closing label below the totals, which take up 4 to 18 of the band.
    qrlFim.Top = 22;
    Rotulo(qrbSummary, "lblTotalRoderad", "Total Roderad:", 600, 4, 90, negrito);
    auto& totalPed = Rotulo(qrbSummary, "qrlTotalRoderad", "", 690, 4, 100, negrito, kDireita);
    totalPed.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::FormatFloat(",0.00", TotalPedidos); };
    Rotulo(qrbSummary, "lblTotalComiss", "Total Comiss:", 800, 4, 90, negrito);
    auto& totalCms = Rotulo(qrbSummary, "qrlTotalComiss", "", 890, 4, 80, negrito, kDireita);
    totalCms.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::Format("%.2f", SomaRelatorio); };
    // The report total is cleared only once the summary has printed it.
    qrbSummary.AfterPrint = [this](report::TQRCustomBand&, bool) { SomaRelatorio = 0; };
}

TqrFaturaComissoes::~TqrFaturaComissoes() = default;

void TqrFaturaComissoes::qrGenericoBeforePrint(bool& imprimir) {
    TqrCustomFaturaComissoes::qrGenericoBeforePrint(imprimir);
    // Starts every run from zero, so preparing the same report again does not add to the earlier
    // totals. TotalPedidos depends on this line, as no band handler clears it.
    SomaPedido = SomaRelatorio = SomaItens = SomaItensLiq = TotalPedidos = 0;
}

std::unique_ptr<TqrFaturaComissoes> TqrFaturaComissoes::Criar(const TAmbienteRelatorio& ambiente,
                                                              const std::string& numero, bool demonstrativoParcelas) {
    auto r = std::make_unique<TqrFaturaComissoes>(ambiente);
    r->DemonstrativoParcelas = demonstrativoParcelas;
    // Has to follow construction, which sets the SQL that contains :numero. The number is compared
    // as the caller gives it; only the title below uses a trimmed copy.
    r->qryDados.ParamByName("numero").SetValue(rtl::Variant(numero));
    r->Titulo = "FATURA DE COMISSÕES";
    r->ReportTitle = "Fatura de Comissões " + rtl::Trim(numero);
    return r;
}

void TqrFaturaComissoes::Executar(const TAmbienteRelatorio& ambiente, const std::string& numero,
                                  bool demonstrativoParcelas) {
    auto r = Criar(ambiente, numero, demonstrativoParcelas);
    r->Visualizar();
    // Frees the report and its queries before the pending Qt events are handled, so those events
    // run with the report already gone. If Visualizar throws, the unique_ptr frees it as well.
    r.reset();
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------

TqrFaturaComissoesCR::TqrFaturaComissoesCR(TAmbienteRelatorio ambiente)
    : TqrCustomFaturaComissoes(std::move(ambiente)),
      qrgDia(AddGroup("qrgDia")),
      qrfTotalDia(AddBand("qrfTotalDia", report::TQRBandType::GroupFooter)) {
    Name = "qrFaturaComissoesCR";
    CabecalhoFatura(*this, false);
    const auto normal = FonteFaturaComissoes(7);
    const auto negrito = FonteFaturaComissoes(7, true);
    // ANO_MES is the group key: the due year and two-digit month, and for salespeople paid with
    // frequency 'Q' a suffix that is "-1" up to day 15 and "-2" from day 16. A title due on 15
    // March ends in "/03-1", one due on the 16th in "/03-2", and with another frequency both end
    // in "/03". An empty note is returned as "...", the mark that Observacao looks for; a null
    // note stays null and prints blank.
    qryDados.SetSQLText(
        "select\n"
        " v.freq_pgto_fatura,\n"
        " extract(year from cr.data_vencto)||'/'|| lpad(extract(month from cr.data_vencto), 2, '0') || case when "
        "v.freq_pgto_fatura = 'Q' then (case when extract(day from data_vencto) < 16 then '-1' else '-2' end) else '' "
        "end ano_mes, cast(cr.data_vencto as date) data_vencto,\n"
        " c.dh_lanc, cr.documento num_titulo, f.id, f.numero numero_fatura, f.status, f.dt_ini, f.dt_fin, "
        "v.acodvendedor cod_vend,\n"
        " v.anome nome_vend,\n"
        " case c.observacao when '' then '...' else c.observacao end observacao,\n"
        " c.tipo_op, c.origem, c.percentual, c.valor, n.documento num_nota, p.numero num_pedido, n.modelo,\n"
        " case n.modelo when '59' then n.numero_serie_ecf else n.serie end num_serie, p.tipo tipo_ped, "
        "c.contas_receber_id\n"
        "from comissoes_lanc c \n"
        "  inner join comissoes_fatura f on (f.id = c.comissoes_fatura_id)\n"
        "  inner join vendedores v on (f.vendedor_id = v.acodvendedor)\n"
        "  left join notas n on (c.nota_id = n.id)\n"
        "  left join pedidos p on (c.pedido_id = p.id)\n"
        "  left join contasreceber cr on (c.contas_receber_id = cr.id)\n"
        "where v.acodvendedor = :acodvendedor and substr(f.numero, 5, 10) = '000000'\n"
        "order by cr.data_vencto, c.dh_lanc");

    qrbColumnHeader.Height = 32;
    struct Coluna {
        const char* texto;
        double left, top, width;
        report::TAlignment al;
    };
    // Headings at top 1 are titles over several columns, and those at 16 name the columns
    // themselves. A title spans exactly its columns: "Pedido" runs from 724 to 854, where the
    // "Número" below it also ends (776 + 78). Move them together.
    const Coluna colunas[] = {{"Ano/Mês", 4, 16, 70, kEsquerda},
                              {"Data lançamento", 76, 16, 100, kEsquerda},
                              {"Observação", 178, 16, 300, kEsquerda},
                              {"Tipo Op.", 480, 16, 60, kEsquerda},
                              {"Documento fiscal", 542, 1, 180, kEsquerda},
                              {"Modelo", 542, 16, 50, kEsquerda},
                              {"Número", 594, 16, 70, kEsquerda},
                              {"Série", 666, 16, 56, kEsquerda},
                              {"Pedido", 724, 1, 130, kEsquerda},
                              {"Tipo", 724, 16, 50, kEsquerda},
                              {"Número", 776, 16, 78, kEsquerda},
                              {"Titulo", 856, 1, 110, kEsquerda},
                              {"Número", 856, 16, 78, kEsquerda},
                              {"Parc", 936, 16, 30, kEsquerda},
                              {"Valor", 968, 16, 70, kDireita}};
    int n = 0;
    for (const auto& c : colunas)
        Rotulo(qrbColumnHeader, "lblCol" + std::to_string(++n), c.texto, c.left, c.top, c.width,
               FonteFaturaComissoes(8, true), c.al);

    // A new group starts when this value changes. The query sorts by due date, so the rows of one
    // month or fortnight come together; another order could split a group into several, each with
    // its own total.
    qrgDia.Expression = "ANO_MES";
    qrgDia.Height = 16;
    qrgDia.FooterBand = &qrfTotalDia;
    Campo(qrgDia, "qrdbAnoMes", qryDados, "ANO_MES", "", 4, 1, 100, FonteFaturaComissoes(8, true));

    qrbDetail.Height = 15;
    Campo(qrbDetail, "qrdbDhLanc", qryDados, "DH_LANC", "dd/mm/yyyy hh:nn", 76, 1, 100, normal);
    auto& obs = Rotulo(qrbDetail, "qrlObservacao", "", 178, 1, 300, normal);
    // The printed note is worked out from three fields of the row, which is why this is a label
    // with a handler and not a field bound to the dataset.
    obs.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = Observacao(Txt(qryDados, "OBSERVACAO"), Txt(qryDados, "ORIGEM"), Num(qryDados, "PERCENTUAL"));
    };
    auto& op = Rotulo(qrbDetail, "qrlTipoOp", "", 480, 1, 60, normal);
    op.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = DescricaoTipoOperacaoComissao(Txt(qryDados, "TIPO_OP"));
    };
    auto& modelo = Rotulo(qrbDetail, "qrlModelo", "", 542, 1, 50, normal);
    modelo.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        const std::string m = rtl::Trim(Txt(qryDados, "MODELO"));
        // An entry with no fiscal document has no model, so the lookup is skipped and the column
        // stays blank.
        v = m.empty() ? std::string() : brevanto::TModelosDocFiscal::Sigla(m);
    };
    Campo(qrbDetail, "qrdbNumNota", qryDados, "NUM_NOTA", "", 594, 1, 70, normal);
    Campo(qrbDetail, "qrdbNumSerie", qryDados, "NUM_SERIE", "", 666, 1, 56, normal);
    auto& tipo = Rotulo(qrbDetail, "qrlTipoPed", "", 724, 1, 50, normal);
    tipo.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = DescricaoTipoPedidoComissao(rtl::Trim(Txt(qryDados, "TIPO_PED")));
    };
    Campo(qrbDetail, "qrdbNumPedido", qryDados, "NUM_PEDIDO", "0000000000", 776, 1, 78, normal);
    Campo(qrbDetail, "qrdbNumTitulo", qryDados, "NUM_TITULO", "0000000000", 856, 1, 78, normal);
    Campo(qrbDetail, "qrdbValor", qryDados, "VALOR", ",0.00", 968, 1, 70, normal, kDireita);
    // Adds the value to the group and to the report at once, and only for rows that really
    // printed, so the group totals add up to the final one.
    qrbDetail.AfterPrint = [this](report::TQRCustomBand&, bool impressa) {
        if (!impressa) return;
        SomaGrupo += Num(qryDados, "VALOR");
        SomaTotal += Num(qryDados, "VALOR");
    };

    qrfTotalDia.Height = 16;
    qrfTotalDia.Color = report::RGB(210, 210, 210);
    auto& rotulo = Rotulo(qrfTotalDia, "qrlRotuloTotalDia", "", 800, 1, 120, negrito);
    rotulo.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        // The query is restricted to one salesperson and the frequency comes from that
        // salesperson's record, so the label does not depend on which row is current when the
        // footer prints.
        v = rtl::Trim(Txt(qryDados, "FREQ_PGTO_FATURA")) == "Q" ? "Total Quinzena" : "Total Mês";
    };
    auto& somaDia = Rotulo(qrfTotalDia, "qrlTotalDia", "", 968, 1, 70, negrito, kDireita);
    somaDia.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::FormatFloat(",0.00", SomaGrupo); };
    // The group's sum is cleared after its footer, ready for the next month or fortnight;
    // SomaTotal is left to run on.
    qrfTotalDia.AfterPrint = [this](report::TQRCustomBand&, bool) { SomaGrupo = 0; };

    qrbSummary.Height = 40;
    qrlFim.Top = 22;
    Rotulo(qrbSummary, "lblTotal", "Total", 880, 4, 60, negrito);
    auto& total = Rotulo(qrbSummary, "qrlTotal", "", 940, 4, 98, negrito, kDireita);
    total.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = rtl::FormatFloat(",0.00", SomaTotal); };
}

TqrFaturaComissoesCR::~TqrFaturaComissoesCR() = default;

void TqrFaturaComissoesCR::qrGenericoBeforePrint(bool& imprimir) {
    TqrCustomFaturaComissoes::qrGenericoBeforePrint(imprimir);
    // Needed for SomaTotal above all, which no band handler clears: a second run of the same
    // report would start from the previous total.
    SomaGrupo = SomaTotal = 0;
}

std::string TqrFaturaComissoesCR::Observacao(const std::string& observacao, const std::string& origem,
                                             double percentual) {
    // A note written by the user or by the program is returned untouched, blanks included. Only
    // the "..." that the query puts in place of an empty note is replaced by a text built from the
    // origin and the percentage.
    if (rtl::Trim(observacao) != "...") return observacao;
    const std::string o = rtl::Trim(origem);
    // Any origin other than "03", "04" or "05", a blank one included, falls to the "(venda)" text.
    // The doubled percent sign in the format prints as a single one after the number, so origin
    // "05" with 3 reads as 3 with two decimals, a percent sign and "(produtos)".
    const char* regra = o == "03"   ? "Comissão de %.2f%% (grupos de produtos)"
                        : o == "04" ? "Comissão de %.2f%% (desconto na venda)"
                        : o == "05" ? "Comissão de %.2f%% (produtos)"
                                    : "Comissão de %.2f%% (venda)";
    return rtl::Format(regra, percentual);
}

std::unique_ptr<TqrFaturaComissoesCR> TqrFaturaComissoesCR::Criar(const TAmbienteRelatorio& ambiente, int vendedor,
                                                                  bool demonstrativoParcelas) {
    auto r = std::make_unique<TqrFaturaComissoesCR>(ambiente);
    r->DemonstrativoParcelas = demonstrativoParcelas;
    // This invoice is chosen by salesperson, not by number as the other one is. The parameter
    // exists only once the constructor has set the SQL.
    r->qryDados.ParamByName("acodvendedor").SetValue(rtl::Variant(vendedor));
    r->Titulo = "FATURA DE COMISSÕES SOBRE AS PARCELAS";
    // The code is padded to three digits, so salesperson 7 appears as 007.
    r->ReportTitle = rtl::Format("Fatura de Comissões Parceladas - Vendedor %.3d", vendedor);
    return r;
}

void TqrFaturaComissoesCR::Executar(const TAmbienteRelatorio& ambiente, int vendedor, bool demonstrativoParcelas) {
    auto r = Criar(ambiente, vendedor, demonstrativoParcelas);
    r->Visualizar();
    // Destroyed before the event loop runs, in the same order as in the other invoice's Executar.
    r.reset();
    QCoreApplication::processEvents();
}

}  // namespace roderad
