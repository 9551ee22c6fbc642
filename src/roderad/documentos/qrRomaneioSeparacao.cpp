/*
 * Lays out and fills a picking list: the order's data on top, one row per product with location,
 * quantity and weights, and at the end a block for times, signatures and totals. Montar builds all
 * three variants in the constructor, differing in paper, scale and column set.
 * PreencherDadosPedido has to run before printing, since it writes the order memo and sizes its
 * band. During a print, qrGenericoBeforePrint resets ContadorLinhas, SomaPesoBruto and
 * SomaPesoLiq, the detail handlers add to them row by row, and the labels under the summary read
 * them last.
 */
#include "qrRomaneioSeparacao.h"

#include <string>
#include <utility>
#include <vector>

#include "brevanto/uConsultas.h"
#include "brevanto/uLogSistema.h"
#include "db/DataSet.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

namespace {

// Width in pixels between the side margins. It depends on the paper, margins and unit in force at
// the moment of the call, so the result is stale once one of them changes.
double LarguraUtil(report::TQuickRep& r) {
    return r.Paper().WidthPx() - r.UnitToPx(r.Page.LeftMargin) - r.UnitToPx(r.Page.RightMargin);
}

struct TColuna {
    const char* rotulo;    // label control name
    const char* titulo;    // its caption
    const char* campo;     // data field ("" for none)
    const char* controle;  // data control name
    double largura;        // pixels on the full page
    report::TAlignment alinhamento;
};

using report::TAlignment;

// Column sets of the three forms, left to right.
const std::vector<TColuna>& Colunas(bool marevista) {
    // Used by the standard and the A5 form. The widths add up to 1030, the figure Montar divides
    // by to scale the A5 columns, so a changed width or a new column means changing that figure
    // too. The weight fields appear twice: once for the whole line and once as the source of the
    // weight per unit.
    static const std::vector<TColuna> padrao = {
        {"qrlCodigo", "Código", "produto_id", "qrdbCodigo", 70, TAlignment::Left},
        {"qrlReferencia", "Referência", "areferencia", "qrdbReferencia", 90, TAlignment::Left},
        {"qrlDescricao", "Descrição", "adescricao", "qrdbDescricao", 230, TAlignment::Left},
        {"qrlLocalizacao", "Localização", "alocalizacao", "qrdbLocalizacao", 95, TAlignment::Left},
        {"qrlQtde", "Qtde", "sum_qtde", "qrdbQtde", 55, TAlignment::Right},
        {"qrlUn", "Un", "aunidade", "qrdbUn", 30, TAlignment::Center},
        {"qrlMarca", "Marca", "marca", "qrdbMarca", 80, TAlignment::Left},
        {"qrlQtAnt", "Qt Ant", "quant_ant", "qrdbQtAnt", 60, TAlignment::Right},
        {"qrlSaldo", "Saldo", "saldo", "qrdbSaldo", 60, TAlignment::Right},
        {"qrlPesoBruto", "PB (Kg)", "peso_bruto", "qrdbPesoBruto", 65, TAlignment::Right},
        {"qrlPesoLiq", "PL (Kg)", "peso_liquido", "qrdbPesoLiq", 65, TAlignment::Right},
        {"qrlPesoBrutoUn", "PB UN", "peso_bruto", "qrdbPesoBrutoUn", 65, TAlignment::Right},
        {"qrlPesoLiqUn", "PL UN", "peso_liquido", "qrdbPesoLiqUn", 65, TAlignment::Right},
    };
    // Without the description these widths add up to 892; with 15 gaps of 2 and the start at 2,
    // the description gets the usable width less 924 pixels. The page must be wider than that.
    static const std::vector<TColuna> cliente = {
        {"qrlCodigo", "Código", "produto_id", "qrdbCodigo", 65, TAlignment::Left},
        {"qrlReferencia", "Referência", "areferencia", "qrdbReferencia", 80, TAlignment::Left},
        {"qrlDescricao", "Descrição", "adescricao", "qrdbDescricao", 150, TAlignment::Left},
        {"qrlLocalizacao", "Localização", "alocalizacao", "qrdbLocalizacao", 80, TAlignment::Left},
        {"qrlFabricante", "Fabricante", "afantasia", "qrdbFabricante", 80, TAlignment::Left},
        {"qrlQtde", "Qtde", "sum_qtde", "qrdbQtde", 55, TAlignment::Right},
        {"qrlUn", "Un", "aunidade", "qrdbUn", 30, TAlignment::Center},
        {"qrlMarca", "Marca", "marca", "qrdbMarca", 70, TAlignment::Left},
        {"qrlQtMin", "Qt Min", "nestoquemin", "qrdbQtMin", 45, TAlignment::Right},
        {"qrlQtMax", "Qt Max", "nestoquemax", "qrdbQtMax", 45, TAlignment::Right},
        {"qrlQtAnt", "Qt Ant", "quant_ant", "qrdbQtAnt", 55, TAlignment::Right},
        {"qrlSaldo", "Saldo", "saldo", "qrdbSaldo", 55, TAlignment::Right},
        {"qrlPesoBruto", "PB (Kg)", "peso_bruto", "qrdbPesoBruto", 58, TAlignment::Right},
        {"qrlPesoLiq", "PL (Kg)", "peso_liquido", "qrdbPesoLiq", 58, TAlignment::Right},
        {"qrlPesoBrutoUn", "PB UN", "peso_bruto", "qrdbPesoBrutoUn", 58, TAlignment::Right},
        {"qrlPesoLiqUn", "PL UN", "peso_liquido", "qrdbPesoLiqUn", 58, TAlignment::Right},
    };
    return marevista ? cliente : padrao;
}

const char* const kMascaraPeso = "###0.0000";

// A missing field and a null both count as 0, so one incomplete row does not stop the totals, and
// a missing quantity leads PesoUnitario to its empty result.
double Numero(db::TDataSet& ds, const char* campo) {
    db::TField* f = ds.FindField(campo);
    return (f == nullptr || f->IsNull()) ? 0.0 : f->AsFloat();
}

}  // namespace

TqrRomaneioSeparacao::TqrRomaneioSeparacao(TAmbienteRelatorio ambiente)
    : TqrRomaneioSeparacao(std::move(ambiente), TVariante::Padrao) {}

// C++ initialises members in the order the class declares them, not in the order of this list.
// SummaryBand1 must therefore be declared ahead of ChildBand1, and each band ahead of the controls
// added to it.
TqrRomaneioSeparacao::TqrRomaneioSeparacao(TAmbienteRelatorio ambiente, TVariante variante)
    : TqrGenHeader(std::move(ambiente)),
      ColumnHeaderBand1(AddBand("ColumnHeaderBand1", report::TQRBandType::ColumnHeader)),
      qrbDetail(AddBand("qrbDetail", report::TQRBandType::Detail)),
      qrbDadosDAV(QRBand1.AddChild("qrbDadosDAV")),
      qrmDadosDav(qrbDadosDAV.Add<report::TQRMemo>("qrmDadosDav")),
      SummaryBand1(AddBand("SummaryBand1", report::TQRBandType::Summary)),
      ChildBand1(SummaryBand1.AddChild("ChildBand1")),
      qrlCount(ChildBand1.Add<report::TQRLabel>("qrlCount")),
      qrlSumPesoBruto(ChildBand1.Add<report::TQRLabel>("qrlSumPesoBruto")),
      qrlSumPesoLiq(ChildBand1.Add<report::TQRLabel>("qrlSumPesoLiq")) {
    Montar(variante);
}

TqrRomaneioSeparacao::~TqrRomaneioSeparacao() = default;

TqrRomaneioSeparacaoMarevista::TqrRomaneioSeparacaoMarevista(TAmbienteRelatorio ambiente)
    : TqrRomaneioSeparacao(std::move(ambiente), TVariante::Marevista) {
    // Set after the base constructor has run, because Montar has already given the form the
    // standard name.
    Name = "qrRomaneioSeparacaoMarevista";
}

TqrRomaneioSeparacaoA5::TqrRomaneioSeparacaoA5(TAmbienteRelatorio ambiente)
    : TqrRomaneioSeparacao(std::move(ambiente), TVariante::A5) {
    Name = "qrRomaneioSeparacaoA5";
}

void TqrRomaneioSeparacao::Montar(TVariante variante) {
    Name = "qrRomaneioSeparacao";
    const bool a5 = variante == TVariante::A5;
    // Has to be read before the paper changes: it is the width the header's controls were placed
    // for, and the shift below is measured against it.
    const double larguraAntes = LarguraUtil(*this);
    if (a5) {
        Page.PaperSize = report::TQRPaperSize::Custom;
        Page.Width = 210;
        Page.Length = 148;
        Page.Orientation = report::TQROrientation::Portrait;
    } else {
        Page.PaperSize = report::TQRPaperSize::A4;
        Page.Orientation = report::TQROrientation::Landscape;
    }
    Units = report::TQRUnit::MM;
    Page.LeftMargin = Page.RightMargin = 10;
    // Measured again now that paper, unit and margins are final; every width from here on derives
    // from it.
    const double largura = LarguraUtil(*this);

    // The header was laid out for a portrait A4 page: what stands on its
    // right half moves with the right edge, the title spans the band.
    const double desloca = largura - larguraAntes;
    // Landscape A4 is 297 mm wide against 210 in portrait, so with equal margins the right-hand
    // controls move by 87 mm. The A5 sheet is 210 mm wide as well, which leaves only a difference
    // in margins to make up.
    for (report::TQRCustomBand* banda :
         {static_cast<report::TQRCustomBand*>(&QRBand1), static_cast<report::TQRCustomBand*>(&QRBand4)}) {
        for (const auto& c : banda->Controls())
            if (c->Left > larguraAntes / 2) c->Left += desloca;
    }
    qrlTitulo.Width = largura;

    // 1030 is the sum of the standard column widths. With 720 usable pixels the factor is 700 /
    // 1030 = 0.68, and the quantity column shrinks from 55 to about 37 pixels.
    const double escala = a5 ? (largura - 20) / 1030.0 : 1.0;
    const double tamanho = a5 ? 6 : 8;
    report::TFont fonte;
    fonte.Name = "Arial";
    fonte.Size = tamanho;
    report::TFont negrito = fonte;
    negrito.Bold = true;

    // Order memo under the page header.
    qrbDadosDAV.Height = 20;
    qrbDadosDAV.Frame.DrawBottom = true;
    qrmDadosDav.Left = 4;
    qrmDadosDav.Top = 2;
    qrmDadosDav.Width = largura - 8;
    qrmDadosDav.Height = 14;
    qrmDadosDav.AutoStretch = true;
    // Without wrapping each entry stays on one printed line, which the height computed in
    // PreencherDadosPedido relies on.
    qrmDadosDav.WordWrap = false;
    // A fixed-pitch font keeps the padded 40-character customer name the same width, so the phone
    // after it lines up.
    qrmDadosDav.Font.Name = "Courier New";
    qrmDadosDav.Font.Size = a5 ? 7 : 8;

    // Column header and detail.
    ColumnHeaderBand1.Height = a5 ? 14 : 18;
    ColumnHeaderBand1.Color = report::RGB(0xC0, 0xC0, 0xC0);
    ColumnHeaderBand1.Frame.DrawBottom = true;
    qrbDetail.Height = a5 ? 12 : 16;
    // The columns fill the line inside the frame: the description takes
    // what the others leave (the last column would run past the frame).
    const std::vector<TColuna>& colunas = Colunas(variante == TVariante::Marevista);
    const double inicio = 2, entre = 2;
    double outras = 0;
    for (const TColuna& c : colunas)
        if (std::string(c.controle) != "qrdbDescricao") outras += c.largura * escala;
    // The width the tables give for the description is not used here. On the full page the
    // standard set leaves it the usable width less 826: 800 for the other columns, 24 for the gaps
    // and 2 for the start.
    const double larguraDescricao = largura - inicio - outras - entre * static_cast<double>(colunas.size() - 1);
    double x = inicio;
    for (const TColuna& c : colunas) {
        const double w = std::string(c.controle) == "qrdbDescricao" ? larguraDescricao : c.largura * escala;
        auto& rotulo = ColumnHeaderBand1.Add<report::TQRLabel>(c.rotulo);
        rotulo.Caption = c.titulo;
        if (a5 && std::string(c.rotulo) == "qrlLocalizacao") rotulo.Caption = "Localiz.";
        // Fixed width for title and data alike; sizing to the text would break the alignment of
        // the columns.
        rotulo.AutoSize = false;
        rotulo.Left = x;
        rotulo.Top = 2;
        rotulo.Width = w;
        rotulo.Height = ColumnHeaderBand1.Height - 4;
        rotulo.Font = negrito;
        rotulo.Alignment = c.alinhamento;

        auto& dado = qrbDetail.Add<report::TQRDBText>(c.controle);
        dado.DataSet = &qryDados;
        dado.DataField = c.campo;
        dado.AutoSize = false;
        dado.Left = x;
        dado.Top = 1;
        dado.Width = w;
        dado.Height = qrbDetail.Height - 2;
        dado.Font = fonte;
        dado.Alignment = c.alinhamento;
        const std::string nome = c.controle;
        // Only the description may wrap and make its row taller; the other columns keep their
        // single line height.
        if (nome == "qrdbDescricao") {
            dado.AutoStretch = true;
            dado.WordWrap = true;
        } else if (nome == "qrdbPesoBruto" || nome == "qrdbPesoLiq") {
            dado.Mask = kMascaraPeso;
        } else if (nome == "qrdbPesoBrutoUn" || nome == "qrdbPesoLiqUn") {
            // Copies the pointer rather than capturing c, which is gone once the loop ends. The
            // handler runs much later, and the pointer stays valid because it refers to a string
            // literal.
            const char* campo = c.campo;
            // Replaces the line weight the control is bound to with the weight per unit, taken
            // from the current row: 12.5 kg over a quantity of 5 prints as 2.5 with four decimals.
            dado.OnPrint = [this, campo](report::TQRPrintable&, std::string& v) {
                v = PesoUnitario(Numero(qryDados, campo), Numero(qryDados, "sum_qtde"));
            };
        }
        x += w + entre;
    }

    // The colour is chosen before the count goes up, so the first row (0) is white and the second
    // (1) grey. The count runs on across pages, so the stripes do not restart at a page break.
    qrbDetail.BeforePrint = [this](report::TQRCustomBand& banda, bool&) {
        banda.Color = (ContadorLinhas % 2 == 1) ? report::RGB(0xE2, 0xE2, 0xE2) : report::clWhite;
        ++ContadorLinhas;
    };
    // Adds the line weights, not the unit weights, and only for rows that were really printed.
    qrbDetail.AfterPrint = [this](report::TQRCustomBand&, bool impressa) {
        if (!impressa) return;
        SomaPesoBruto += Numero(qryDados, "peso_bruto");
        SomaPesoLiq += Numero(qryDados, "peso_liquido");
    };

    // Summary and the separation / checking block at the page bottom.
    SummaryBand1.Height = a5 ? 16 : 20;
    SummaryBand1.Frame.DrawTop = true;
    auto& fim = SummaryBand1.Add<report::TQRLabel>("qrlFim");
    fim.Caption = "******* FIM *******";
    fim.Top = 3;
    fim.Font = negrito;
    fim.Alignment = TAlignment::Center;
    fim.AlignToBand = true;

    // Pushes the block to the foot of the page, however few rows stand above it.
    ChildBand1.AlignToBottom = true;
    ChildBand1.Frame.DrawTop = true;
    ChildBand1.Height = a5 ? 80 : 110;
    // Four equal columns with 4 pixels kept free at each side. With 1048 usable pixels a column is
    // 260 wide, they start at 4, 264, 524 and 784, and their lines are 248 long, leaving 12
    // between neighbours.
    const double passo = (largura - 8) / 4;
    const bool curto = a5;
    const char* tempos[4][2] = {
        {"Data/Hora Ini Sep:", "Dt/Hr Ini Sep:"},
        {"Data/Hora Fim Sep:", "Dt/Hr Fim Sep:"},
        {"Data/Hora Ini Conf:", "Dt/Hr Ini Cnf:"},
        {"Data/Hora Fim Conf:", "Dt/Hr Fim Cnf:"},
    };
    // Distance from the caption to its line, which leaves blank space between them for the entry.
    const double linhaTempo = a5 ? 16 : 22;
    for (int i = 0; i < 4; ++i) {
        auto& l = ChildBand1.Add<report::TQRLabel>("qrlTempo" + std::to_string(i + 1));
        l.Caption = tempos[i][curto ? 1 : 0];
        l.Left = 4 + i * passo;
        l.Top = 6;
        l.Font = fonte;
        auto& s = ChildBand1.Add<report::TQRShape>("qrsTempo" + std::to_string(i + 1));
        s.Shape = report::TQRShapeType::HorLine;
        s.Left = 4 + i * passo;
        s.Top = 6 + linhaTempo;
        s.Width = passo - 12;
        s.Height = 1;
    }
    const double topoAss = a5 ? 44 : 62;
    const char* assinaturas[2][2] = {{"Assinatura Separador", "Ass. Sep."}, {"Assinatura Conferente", "Ass. Conf"}};
    // The signatures take the first two of the four columns, with each caption under its line
    // instead of above it.
    for (int i = 0; i < 2; ++i) {
        auto& s = ChildBand1.Add<report::TQRShape>("qrsAssinatura" + std::to_string(i + 1));
        s.Shape = report::TQRShapeType::HorLine;
        s.Left = 4 + i * passo;
        s.Top = topoAss;
        s.Width = passo - 12;
        s.Height = 1;
        auto& l = ChildBand1.Add<report::TQRLabel>("qrlAssinatura" + std::to_string(i + 1));
        l.Caption = assinaturas[i][curto ? 1 : 0];
        l.Left = 4 + i * passo;
        l.Top = topoAss + 3;
        l.Font = fonte;
    }
    // Must stay below the signature captions, which start at 47 on A5 and at 65 on the full page,
    // and above the band's lower edge at 80 or 110.
    const double topoTotais = a5 ? 62 : 86;
    qrlCount.Left = 4;
    qrlCount.Top = topoTotais;
    qrlCount.Font = negrito;
    // Counts detail rows, not pieces: three products of ten units each give 3. The text is made at
    // print time because the count is not known while the form is being built.
    qrlCount.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = "Qtde itens: " + std::to_string(ContadorLinhas);
    };
    auto& rotuloBruto = ChildBand1.Add<report::TQRLabel>("qrlPesoBrutoTotal");
    rotuloBruto.Caption = "Peso Bruto";
    rotuloBruto.Left = 4 + 2 * passo;
    rotuloBruto.Top = topoTotais;
    rotuloBruto.Font = negrito;
    // The offset leaves room for the caption to its left, and is smaller on A5 because its font is
    // smaller.
    qrlSumPesoBruto.Left = 4 + 2 * passo + (a5 ? 45 : 70);
    qrlSumPesoBruto.Top = topoTotais;
    qrlSumPesoBruto.Font = fonte;
    // Correct only after the last row, which holds because the summary and its child band print
    // after the details.
    qrlSumPesoBruto.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = rtl::FormatFloat("##,##0.000", SomaPesoBruto) + " Kg";
    };
    auto& rotuloLiq = ChildBand1.Add<report::TQRLabel>("qrlPesoLiqTotal");
    rotuloLiq.Caption = "Peso Líquido";
    rotuloLiq.Left = 4 + 3 * passo;
    rotuloLiq.Top = topoTotais;
    rotuloLiq.Font = negrito;
    qrlSumPesoLiq.Left = 4 + 3 * passo + (a5 ? 50 : 80);
    qrlSumPesoLiq.Top = topoTotais;
    qrlSumPesoLiq.Font = fonte;
    qrlSumPesoLiq.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = rtl::FormatFloat("##,##0.000", SomaPesoLiq) + " Kg";
    };
}

// Without the reset, a second print of the same form would go on from the first one's totals and
// possibly start with a grey row.
void TqrRomaneioSeparacao::qrGenericoBeforePrint(bool& imprimir) {
    TqrGenHeader::qrGenericoBeforePrint(imprimir);
    ContadorLinhas = 0;
    SomaPesoBruto = 0;
    SomaPesoLiq = 0;
    // CodCliente must be set before printing starts. Title and data are switched together, or a
    // heading would stand over an empty column; the columns to the right do not move up, since
    // their places were fixed in Montar.
    const bool estoque = CodCliente == 33;
    for (const char* nome : {"qrlQtAnt", "qrlSaldo"})
        if (auto* c = ColumnHeaderBand1.FindControl(nome)) c->Enabled = estoque;
    for (const char* nome : {"qrdbQtAnt", "qrdbSaldo"})
        if (auto* c = qrbDetail.FindControl(nome)) c->Enabled = estoque;
}

// A zero quantity gives an empty text instead of a division by zero.
std::string TqrRomaneioSeparacao::PesoUnitario(double pesoLinha, double quantidade) {
    if (quantidade == 0) return {};
    return rtl::FormatFloat(kMascaraPeso, pesoLinha / quantidade);
}

// Rewrites the order memo from scratch, so it can be called again for another order. The queries
// run in the caller's transaction, which is neither committed nor rolled back here. An exception
// while reading goes to the caller, with the memo already cleared or partly filled.
void TqrRomaneioSeparacao::PreencherDadosPedido(db::Database& banco, db::Transaction& tx, int pedidoId,
                                                const std::string& tipoEntrega, const std::string& enderecoEntrega) {
    qrmDadosDav.Lines.clear();
    auto novaConsulta = [&] { return std::make_shared<brevanto::TConsulta>(&banco, &tx); };
    auto clientes = novaConsulta();
    // The left join keeps an order whose customer has no record, and the grouping folds identical
    // rows into one.
    clientes->SQL().SetText(
        "select pd.numero, pd.cliente_id, pd.nomecliente, pd.dataemissao, c.afone \r\n"
        "from pedidos pd\r\n"
        " left join cliente c on (pd.cliente_id = c.acodcliente)\r\n"
        "where pd.id = :pedido_id\r\n"
        "group by pd.numero, pd.cliente_id, pd.nomecliente, pd.dataemissao, c.afone\r\n"
        "order by pd.numero");
    clientes->ParamByName("pedido_id").SetAsInteger(pedidoId);
    clientes->Open();

    // Adds the order lines, the delivery type and, if given, the delivery address below a customer
    // line. It opens its own query, so the loop over the customers keeps its position.
    auto linhasPedido = [&](bool comCliente, int clienteId) {
        auto q = novaConsulta();
        std::string sql =
            "select distinct pd.numero, pd.dataemissao, pd.vendedor_id, v.anome, \r\ncase tipo \r\n when 'V' then "
            "'DAV' \r\n when 'T' then 'DAT' \r\n when 'P' then 'PV' \r\n when 'S' then 'DAV-OS' \r\n when 'O' then "
            "'Orçamento'\r\nend tipo \r\nfrom pedidos pd \r\n left join cliente c on (pd.cliente_id = "
            "c.acodcliente) \r\n left join vendedores v on (pd.vendedor_id = v.acodvendedor) \r\nwhere pd.id = "
            ":pedido_id";
        // The condition and its parameter are added together; setting a parameter the text does
        // not contain would not match the statement.
        if (comCliente) sql += "\r\nand pd.cliente_id = :cliente_id ";
        sql += "\r\norder by pd.numero";
        q->SQL().SetText(sql);
        q->ParamByName("pedido_id").SetAsInteger(pedidoId);
        if (comCliente) q->ParamByName("cliente_id").SetAsInteger(clienteId);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            const db::TField& data = q->FieldByName("dataemissao");
            // Number and seller code are padded with zeros: 4521 becomes 0000004521 and seller 7
            // becomes 007. In the date mask nn stands for minutes, as mm is the month. A null date
            // leaves its place empty and keeps the rest of the line.
            qrmDadosDav.Lines.push_back(
                rtl::Format("%s: %.10d Data: %s Vendedor: %.3d-%s", rtl::Trim(q->FieldByName("tipo").AsString()),
                            q->FieldByName("numero").AsInteger(),
                            data.IsNull() ? std::string() : rtl::FormatDateTime("dd/mm/yyyy hh:nn", data.AsDateTime()),
                            q->FieldByName("vendedor_id").AsInteger(), q->FieldByName("anome").AsString()));
        }
        qrmDadosDav.Lines.push_back(brevanto::DescricaoTipoEntrega(tipoEntrega));
        if (!enderecoEntrega.empty()) qrmDadosDav.Lines.push_back(enderecoEntrega);
    };

    int anterior = 0;
    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const db::TField& cliente = clientes->FieldByName("cliente_id");
        // An order without a customer code prints the name stored in the order itself. Its lines
        // are read without the customer condition, because a comparison with null matches no row.
        if (cliente.IsNull()) {
            qrmDadosDav.Lines.push_back(
                rtl::Format("Cliente: %-40.40s", clientes->FieldByName("nomecliente").AsString()));
            linhasPedido(false, 0);
            continue;
        }
        const int id = cliente.AsInteger();
        // If the join returns the same customer more than once in a row, for example with
        // different phones, only the first row is printed.
        if (id != anterior) {
            qrmDadosDav.Lines.push_back(rtl::Format("Cliente: %.5d-%-40.40s Fone: %s", id,
                                                    clientes->FieldByName("nomecliente").AsString(),
                                                    clientes->FieldByName("afone").AsString()));
            linhasPedido(true, id);
        }
        anterior = id;
    }
    // 14 pixels per line plus 4 of margin, counting at least one line: customer, order, delivery
    // type and address give 4 + 4 * 14 = 60, an empty memo 18.
    qrbDadosDAV.Height = 4 + 14.0 * static_cast<double>(std::max<std::size_t>(1, qrmDadosDav.Lines.size()));
}

}  // namespace roderad
