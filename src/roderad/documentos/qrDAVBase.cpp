// The report forms of the full-page and A5 order documents.
#include "qrDAVBase.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "brevanto/dmEmpresas.h"
#include "brevanto/dmRoderad_Cheques.h"
#include "brevanto/uConstantes.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "ov_api/uBundle.h"
#include "ov_api/uFormatador.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"

#include <QImage>

namespace roderad {

namespace {

// The fill of every second item row; AfterPrint of qrbItens gives it to rows whose count on the
// page is odd, starting at 0, so the first row of a page is white.
constexpr report::TColor kCinzaZebra = report::RGB(0xE2, 0xE2, 0xE2);
constexpr report::TColor kCinzaTitulos = report::RGB(0xD2, 0xD2, 0xD2);
constexpr double kLinha = 14;  // height of one caption line
constexpr double kFolga = 4;   // between a header value and the next control of its line

// A size and weight per call, so that text is measured in MontarColunas and MontarCabecalho with
// the same font it later prints in.
report::TFont Arial(double tamanho = 8, bool negrito = false) {
    report::TFont f;
    f.Name = "Arial";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

// Decides whether the logo prints by decoding the stored bytes, not just by finding them. A
// missing field, a null, an empty value or bytes that QImage cannot read all give false, and
// AntesDeImprimir then moves the company texts into the logo's place. Only the unreadable case is
// logged.
bool EmpresaTemLogo(db::TDataSet& empresa) {
    db::TField* f = empresa.FindField("GLOGOTIPO");
    if (!f || f->IsNull()) return false;
    const std::string bytes = f->AsString();
    if (bytes.empty()) return false;
    QImage imagem;
    if (imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return true;
    core::GetLogger()->Warn("O logotipo da empresa não é uma imagem legível; o documento sai sem ele");
    return false;
}

}  // namespace

// Builds the whole form from the options: page size and margins first, then the printable width,
// then header, columns and totals, whose positions come from that width, and last the removal of
// the IPI parts, which finds its controls by name. A child band is made from its parent, so the
// parent has to be initialized first. No item data is bound here: VincularItens does that, and the
// values that depend on the company or the run are set by the handlers just before printing.
TqrDAVBase::TqrDAVBase(TAmbienteRelatorio ambiente, int pedidoId, const TOpcoes& opcoes)
    : TqrGenerico(std::move(ambiente)),
      qrbCabecalho(AddBand("qrbCabecalho", report::TQRBandType::PageHeader)),
      qrbDadosPedido(qrbCabecalho.AddChild("qrbDadosPedido")),
      qrbTitulosColunas(AddBand("qrbTitulosColunas", report::TQRBandType::ColumnHeader)),
      qrbItens(AddBand("qrbItens", report::TQRBandType::Detail)),
      qrbItemCancelado(qrbItens.AddChild("qrbItemCancelado")),
      qrbResumo(AddBand("qrbResumo", report::TQRBandType::Summary)),
      qrbParcelas(&qrbResumo.AddChild("qrbParcelas")),
      qrbMsgAutenticacao(qrbParcelas->AddChild("qrbMsgAutenticacao")),
      qrbRodape(AddBand("qrbRodape", report::TQRBandType::PageFooter)),
      qrbRodapePagina(qrbRodape.AddChild("qrbRodapePagina")),
      qrimgRodape(qrbRodape.Add<report::TQRImage>("qrimgRodape")),
      qrmObservacao(qrbDadosPedido.Add<report::TQRMemo>("qrmObservacao")),
      pedidoId_(pedidoId),
      op_(opcoes) {
    Name = "qrDAV";
    // The items arrive through VincularItens. PrintIfEmpty lets an order without items still print
    // its header and totals.
    DataSet = nullptr;
    Font = Arial();
    PrintIfEmpty = true;
    if (op_.a5) {
        // The A5 sheet lies on its side: 210 is already the long side and is given as the width,
        // so the orientation stays Portrait.
        Page.PaperSize = report::TQRPaperSize::Custom;
        Page.Width = 210;
        Page.Length = 148;
        Page.Orientation = report::TQROrientation::Portrait;
    } else {
        Page.PaperSize = report::TQRPaperSize::A4;
        Page.Orientation = op_.retrato ? report::TQROrientation::Portrait : report::TQROrientation::Landscape;
    }
    // Margins as designed: 9.91 mm left, right and bottom, 5.08 mm top (5.0 on the service order).
    const double topo = op_.os ? 5.0 : 5.08;
    // The same margins in either unit: the pixel forms multiply the millimetres by kPxPerMM, so a
    // change to a margin has to be made in both branches.
    if (op_.pixels) {
        Units = report::TQRUnit::Pixels;
        Page.LeftMargin = Page.RightMargin = Page.BottomMargin = 9.91 * report::kPxPerMM;
        Page.TopMargin = topo * report::kPxPerMM;
    } else {
        Units = report::TQRUnit::MM;
        Page.LeftMargin = Page.RightMargin = Page.BottomMargin = 9.91;
        Page.TopMargin = topo;
    }
    // The printable width in pixels, from which every right-hand position, column width and
    // centred block of the form is computed. It depends on paper, orientation, unit and margins,
    // so these must be final before this line, and the Montar methods may run only after it.
    largura_ = Paper().WidthPx() - UnitToPx(Page.LeftMargin) - UnitToPx(Page.RightMargin);

    MontarCabecalho();
    MontarColunas();
    MontarResumo();

    // Footer picture and page line.
    qrbRodape.Height = 60;
    qrimgRodape.Left = 0;
    qrimgRodape.Top = 0;
    qrimgRodape.Width = largura_;
    qrimgRodape.Height = qrbRodape.Height;
    qrimgRodape.Stretch = true;
    qrbRodapePagina.Height = 16;
    qrbRodapePagina.Frame.DrawTop = true;
    Rotulo(qrbRodapePagina, "qrlFabricante", 0, 2, TqrGenHeader::LinhaFabricante(2026));
    auto& pagina = qrbRodapePagina.Add<report::TQRSysData>("qrsdPagina");
    pagina.Data = report::TQRSysDataType::PageNumber;
    pagina.Font = Arial();
    pagina.Left = largura_ - 30;
    pagina.Top = 2;
    pagina.Width = 30;
    pagina.Alignment = report::TAlignment::Right;
    Rotulo(qrbRodapePagina, "qrlPagina", largura_ - 75, 2, "Página:");

    // The handlers capture this, so the form must stay at the same address for as long as it can
    // print.
    OnStartPage = [this](report::TQuickRep&, int) { contadorLinhas_ = 0; };
    BeforePrint = [this](report::TQuickRep&, bool&) { AntesDeImprimir(); };

    // The service order has neither an IPI column nor an IPI total, so it has nothing to take out.
    // On the other forms IPI stays only when the company counts as equivalent to an industry. This
    // is decided once, here: with no company object or with its dataset still closed, IPI is
    // removed, so the company data must be open before the form is created.
    if (!op_.os) {
        brevanto::TEmpresas* empresas = ambiente_.cabecalho.empresas;
        const bool industria = empresas && empresas->DataSet().Active() && empresas->GetEquiparada_Industria();
        if (!industria) RemoverIPI();
        // The footer picture at the band's top left, as large as the band.
        qrimgRodape.Height = qrbRodape.Height;
        qrimgRodape.Width = largura_;
    } else {
        qrimgRodape.Height = qrbRodape.Height;
    }
}

TqrDAVBase::~TqrDAVBase() = default;

// Adds a label one caption line high. With a w above 0 the label gets that fixed width and
// AutoSize goes off, which right-aligned values need in order to line up at their right edge;
// without w the width is left to the label itself.
report::TQRLabel& TqrDAVBase::Rotulo(report::TQRCustomBand& banda, const std::string& nome, double l, double t,
                                     const std::string& texto, bool negrito, double w) {
    auto& r = banda.Add<report::TQRLabel>(nome);
    r.Left = l;
    r.Top = t;
    r.Height = kLinha;
    r.Caption = texto;
    r.Font = Arial(8, negrito);
    if (w > 0) {
        r.Width = w;
        r.AutoSize = false;
    }
    return r;
}

// Searches the bands in order and returns the first control of that name, or null. Names therefore
// have to be unique in the whole form, not just within a band. Callers use the null to cope with
// controls that only some of the forms have.
report::TQRPrintable* TqrDAVBase::Controle(const std::string& nome) const {
    for (const auto& b : Bands())
        if (report::TQRPrintable* c = b->FindControl(nome)) return c;
    return nullptr;
}

// Null both when the name is unknown and when the control is of another kind, such as a memo or a
// database text.
report::TQRLabel* TqrDAVBase::Rotulo(const std::string& nome) const {
    return dynamic_cast<report::TQRLabel*>(Controle(nome));
}

// A name this form does not have is ignored, so the same filling code can serve all the forms;
// qrlValidade, for example, exists on quotes only.
void TqrDAVBase::Definir(const std::string& nome, const std::string& texto) {
    if (report::TQRLabel* l = Rotulo(nome)) l->Caption = texto;
}

// Lays out the header at its design positions and keeps two lists for AjustarCabecalho:
// valoresCabecalho_, the values whose width is fitted before printing, each with a flag that
// allows breaking into lines, and toposCabecalho_, the design top of each control of the band.
// Both hold plain pointers to controls that the band keeps.
void TqrDAVBase::MontarCabecalho() {
    const double w = largura_;
    qrbCabecalho.Height = 16;
    auto& aviso = Rotulo(qrbCabecalho, "qrlAvisoFiscal", 0, 1,
                         "NÃO É DOCUMENTO FISCAL - NÃO É VÁLIDO COMO RECIBO E COMO GARANTIA DE MERCADORIA - NÃO "
                         "COMPROVA PAGAMENTO",
                         true);
    aviso.Alignment = report::TAlignment::Center;
    aviso.AlignToBand = true;

    auto& b = qrbDadosPedido;
    b.Frame.DrawBottom = true;
    // Company.
    auto& logo = b.Add<report::TQRDBImage>("qrdbiLogo");
    logo.Left = 0;
    logo.Top = 0;
    logo.Width = 110;
    logo.Height = 62;
    logo.Stretch = true;
    logo.DataField = "GLOGOTIPO";
    const double x = 115;
    // Adds a company field. The width tw is only a starting value, since AjustarCabecalho
    // recomputes it from the neighbours on the line. The false in the list entry means the text is
    // fitted in width but never broken into lines.
    auto dbtexto = [&](const std::string& nome, const std::string& campo, double l, double t, double tw,
                       bool negrito = false, double tamanho = 8) -> report::TQRDBText& {
        auto& d = b.Add<report::TQRDBText>(nome);
        d.DataField = campo;
        d.Left = l;
        d.Top = t;
        d.Width = tw;
        d.Height = kLinha;
        d.Font = Arial(tamanho, negrito);
        d.AutoSize = false;
        valoresCabecalho_.push_back({&d, false});
        return d;
    };
    auto& nome = dbtexto("qrdbRazaoSocial", "ARAZAOSOCIAL", x, 0, 500, true, 10);
    auto& capCnpj = Rotulo(b, "qrlCapCnpjEmpresa", x, 17, "CNPJ:", true);
    auto& cnpj = dbtexto("qrdbCnpjEmpresa", "ACGC", x + 40, 17, 130);
    // The field is formatted only as it prints; the dataset value stays as stored.
    cnpj.OnPrint = [](report::TQRPrintable&, std::string& v) { v = core::FormatarCpfCnpj(v); };
    Rotulo(b, "qrlCapIEEmpresa", x + 180, 17, "IE:", true);
    dbtexto("qrdbIEEmpresa", "ACGF", x + 200, 17, 110);
    Rotulo(b, "qrlCapFoneEmpresa", x + 320, 17, "Telefone:", true);
    dbtexto("qrdbFoneEmpresa", "AFONE", x + 374, 17, 110);
    auto& capEnd = Rotulo(b, "qrlCapEnderecoEmpresa", x, 31, "Endereço:", true);
    // The address is composed by the company object, not read from one field, so it is a label
    // filled in OnPrint. With the company data closed it keeps its empty caption.
    auto& endereco = Rotulo(b, "qrlEnderecoEmpresa", x + 59, 31, "", false, 300);
    valoresCabecalho_.push_back({&endereco, false});
    endereco.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        brevanto::TEmpresas* empresas = ambiente_.cabecalho.empresas;
        if (empresas && empresas->DataSet().Active()) v = empresas->EnderecoCompleto();
    };
    auto& capCep = Rotulo(b, "qrlCapCepEmpresa", x + 370, 31, "CEP:", true);
    auto& cep = dbtexto("qrdbCepEmpresa", "ACEP", x + 400, 31, 80);
    auto& capCidade = Rotulo(b, "qrlCapCidadeEmpresa", x, 45, "Cidade:", true);
    auto& cidade = dbtexto("qrdbCidadeEmpresa", "ACIDADE", x + 45, 45, 200);
    Rotulo(b, "qrlCapUFEmpresa", x + 320, 45, "UF:", true);
    dbtexto("qrdbUFEmpresa", "AUF", x + 344, 45, 30);
    // The texts that AntesDeImprimir shifts left when there is no logo. IE, telephone and UF keep
    // their places, and the postal code moves only on quotes. A new caption and its value must be
    // listed together, or they would be pulled apart.
    movidosSemLogo_ = {&nome, &capCnpj, &cnpj, &capEnd, &endereco, &capCidade, &cidade};
    if (op_.orcamento) {
        movidosSemLogo_.push_back(&capCep);
        movidosSemLogo_.push_back(&cep);
    }

    // Print date and time at the right.
    Rotulo(b, "qrlDataImpressao", w - 125, 0, "", false, 65).Alignment = report::TAlignment::Right;
    Rotulo(b, "qrlHoraImpressao", w - 55, 0, "", false, 55).Alignment = report::TAlignment::Right;

    // Title.
    auto& titulo = Rotulo(b, "qrlTitulo", 0, 64, op_.titulo, true);
    titulo.Font = Arial(10, true);
    titulo.Height = 17;
    titulo.Alignment = report::TAlignment::Center;
    titulo.AlignToBand = true;

    // Order captions.
    std::vector<std::pair<std::string, std::string>> campos = {
        {"qrlNumeroCaption", op_.orcamento ? "Nº ORÇAMENTO" : "Nº DAV - PEDIDO"},
        {"qrlCapDataPedido", op_.os ? "DATA " : "DATA PEDIDO"},
        {"qrlCapVendedor", "VENDEDOR"},
        {"qrlCapFormaPgto", "Forma de PGTO"},
        {"qrlCapPrazoPgto", "Prazo PGTO:"}};
    // Runs parallel to campos: entry i is the value printed under caption i. Both lists must grow
    // together, as the validity of a quote does below.
    std::vector<std::string> valores = {"qrlNumero", "qrlDataPedido", "qrlVendedor", "qrlFormaPgto", "qrlPrazoPgto"};
    if (op_.orcamento) {
        campos.emplace_back("qrlCapValidade", "Validade");
        valores.emplace_back("qrlValidade");
    }
    // The captions share the width evenly: at a width of 900, five of them stand 180 apart, and
    // the six of a quote 150 apart. Each value is made 4 narrower than its step so that neighbours
    // do not touch.
    const double passo = w / static_cast<double>(campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) {
        Rotulo(b, campos[i].first, passo * static_cast<double>(i), 84, campos[i].second, true);
        valoresCabecalho_.push_back(
            {&Rotulo(b, valores[i], passo * static_cast<double>(i), 98, "", false, passo - 4), true});
    }
    // The payment terms come from the order's cheques at the moment of printing. Without an order
    // id above 0, a database or a transaction the text is empty. AjustarCabecalho calls this
    // handler as well, to measure the text, so it runs more than once per printing and must have
    // no side effects.
    if (auto* prazo = Rotulo("qrlPrazoPgto")) {
        prazo->OnPrint = [this](report::TQRPrintable&, std::string& v) {
            v = (pedidoId_ > 0 && ambiente_.database && ambiente_.transacao)
                    ? brevanto::TRoderad_Cheques::PrazosDosCheques(*ambiente_.database, *ambiente_.transacao, pedidoId_)
                    : std::string();
        };
    }

    // Customer.
    auto& dest = Rotulo(b, "qrlDestinatario", 0, 116, "D E S T I N A T Á R I O", true);
    dest.Alignment = report::TAlignment::Center;
    dest.AlignToBand = true;
    // The three column starts of the customer block, as shares of the width, so that the block
    // fits portrait, landscape and A5 alike.
    const double c1 = 0, c2 = w * 0.45, c3 = w * 0.72;
    // A value starts at its place, never closer to its caption than a blank's room.
    auto par = [&](const std::string& cap, const std::string& nomeValor, double l, double t, double lv) {
        // The caption's name is the value's name with Cap after the first three letters:
        // qrlCliente gives qrlCapCliente. A value name must therefore start with a three-letter
        // prefix.
        auto& legenda = Rotulo(b, "qrlCap" + nomeValor.substr(3), l, t, cap, true);
        // If a caption measures 46.2, this is 47 + 4 = 51, so a value asked for at 45 starts at 51
        // instead. The width of 40 given to the value below is again only a start for
        // AjustarCabecalho.
        const double junto = std::ceil(report::TextWidth(legenda.Font, cap)) + 4;
        valoresCabecalho_.push_back({&Rotulo(b, nomeValor, l + std::max(lv, junto), t, "", false, 40), true});
    };
    par("Cliente:", "qrlCliente", c1, 132, 45);
    par(op_.orcamento ? "Cpf / Cnpj:" : "CPF/CNPJ:", "qrlCpfCnpj", c2, 132, 60);
    par("IE:", "qrlIECliente", c3, 132, 20);
    par("Telefone:", "qrlTelefone", c1, 146, 55);
    par("Endereço:", "qrlEndereco", c2, 146, 59);
    par("Cidade:", "qrlCidade", c1, 160, 45);
    par("UF:", "qrlUF", c2, 160, 24);
    par("Cep:", "qrlCep", c3, 160, 30);
    par("Ponto de Ref.:", "qrlPontoRef", c1, 174, 80);
    par("Bairro:", "qrlBairro", c2, 174, 45);
    // Shares its line with Bairro; AjustarCabecalho then ends the Bairro value before this
    // caption, and without it lets the value run to the band's edge.
    if (op_.contribuinte) par("Contribuinte ICMS:", "qrlContribuinte", c3, 174, 108);
    Rotulo(b, "qrlCapObservacao", 0, 188, "Observação:", true);
    qrmObservacao.Left = 70;
    qrmObservacao.Top = 188;
    qrmObservacao.Width = w - 70;
    qrmObservacao.Height = kLinha;
    // The memo grows with the number of its lines, but a long line is not broken, as WordWrap is
    // off. It is not among the fitted values; AjustarCabecalho only moves it down together with
    // its caption.
    qrmObservacao.AutoStretch = true;
    qrmObservacao.WordWrap = false;
    qrmObservacao.Font = Arial();
    b.Height = 206;

    // The design state that AjustarCabecalho goes back to each time. It must be taken after the
    // last control has been added: a control added later would have no stored top and would
    // neither return to its place nor move down with its line.
    alturaCabecalho_ = b.Height;
    for (const auto& c : b.Controls()) toposCabecalho_.emplace_back(c.get(), c->Top);
    b.BeforePrint = [this](report::TQRCustomBand&, bool&) { AjustarCabecalho(); };
}

// Fits the header to its texts each time the band is about to print. It starts from the design
// tops and height, because the band can print on several pages and several runs, and the growth of
// one printing would otherwise be added to the next. It then works in three steps: widths, line
// breaks, and moving down what stands below a broken line.
void TqrDAVBase::AjustarCabecalho() {
    auto& b = qrbDadosPedido;
    for (const auto& [c, topo] : toposCabecalho_) c->Top = topo;
    b.Height = alturaCabecalho_;
    // Each value takes its line up to the next control on it (the company's
    // texts may have moved left for a missing logo), the last one up to the
    // band's edge.
    for (const auto& v : valoresCabecalho_) {
        // Worked example: with a band 700 wide, the company name at 115 and the print date at 700
        // - 125 = 575, the end is 575 - 4 = 571 and the name gets 456. Disabled controls do not
        // limit a value, nor do those aligned to the band, whose Left says nothing about where
        // their text stands.
        double fim = largura_;
        for (const auto& c : b.Controls())
            if (c.get() != v.controle && c->Enabled && !c->AlignToBand && std::abs(c->Top - v.controle->Top) < 0.5 &&
                c->Left > v.controle->Left)
                fim = std::min(fim, c->Left - kFolga);
        // Never negative, even when the next control starts less than kFolga after the value.
        v.controle->Width = std::max(0.0, fim - v.controle->Left);
    }
    // A value still wider than its room breaks into lines, and the lines of
    // the header below it move down to make room for them.
    std::map<double, double> acrescimos;  // a line's top -> the height its broken values add
    for (const auto& v : valoresCabecalho_) {
        auto* l = dynamic_cast<report::TQRLabel*>(v.controle);
        if (!v.quebra || !l) continue;
        // Measures the text as it will print, not the caption: for a label filled in OnPrint, such
        // as the payment terms, the caption alone is empty and would count as one line.
        std::string texto = l->Caption;
        if (l->OnPrint) l->OnPrint(*l, texto);
        // At least one line, so an empty value keeps the height of its line and the header does
        // not shrink.
        const std::size_t linhas =
            texto.empty() ? 1 : std::max<std::size_t>(1, report::WrappedLineCount(l->Font, texto, l->Width));
        l->WordWrap = linhas > 1;
        l->Height = kLinha * static_cast<double>(linhas);
        // Values on the same line share one entry, and the tallest counts. On the line at 132, a
        // customer name in three lines adds 42 - 14 = 28; the one-line values beside it add 0, so
        // the line adds 28.
        double& acrescimo = acrescimos[l->Top];
        acrescimo = std::max(acrescimo, l->Height - kLinha);
    }
    for (const auto& [linha, acrescimo] : acrescimos) {
        if (acrescimo <= 0) continue;
        // Compares design tops, not the moved ones, so the order of the lines does not matter and
        // the additions sum up. If the line at 98 adds 14 and the line at 132 adds 28, the
        // controls at 146 move down by 42 and those at 116 by 14.
        for (const auto& [c, topo] : toposCabecalho_)
            if (topo > linha + 0.5) c->Top += acrescimo;
        b.Height += acrescimo;
    }
}

// Creates a title and a database text for each column of the options, at the same place and width,
// and the handlers that colour the rows. The names, qrlTit and qrdb followed by the column's name,
// are how RemoverIPI and AplicarLayoutIdentificador find the pair later.
void TqrDAVBase::MontarColunas() {
    qrbTitulosColunas.Height = 16;
    // A page the items do not reach (the totals and what follows them run
    // over) shows no empty table of items.
    qrbTitulosColunas.BeforePrint = [this](report::TQRCustomBand&, bool& imprimir) { imprimir = !fechando_; };
    qrbTitulosColunas.Color = kCinzaTitulos;
    qrbTitulosColunas.Frame.DrawTop = qrbTitulosColunas.Frame.DrawBottom = true;
    qrbItens.Height = 15;

    const double gap = 5;
    // A column is at least as wide as its title, which prints whole.
    const report::TFont fonteTitulo = Arial(8, true);
    auto largura = [&](const TColuna& c) {
        return std::max(c.largura, std::ceil(report::TextWidth(fonteTitulo, c.titulo)));
    };
    // The description takes what the other enabled columns leave: at a width of 700 with 500 used
    // by them and their gaps, it gets 700 - 500 - 5 = 195. It never goes below 60, however full
    // the line is.
    double fixo = 0;
    for (const auto& c : op_.colunas)
        if (c.habilitada && c.nome != "Descricao") fixo += largura(c) + gap;
    const double larguraDescricao = std::max(60.0, largura_ - fixo - gap);
    double x = 0;
    for (const auto& c : op_.colunas) {
        const double cw = c.nome == "Descricao" ? larguraDescricao : largura(c);
        auto& t = qrbTitulosColunas.Add<report::TQRLabel>("qrlTit" + c.nome);
        t.Caption = c.titulo;
        t.Font = fonteTitulo;
        t.Left = x;
        t.Top = 1;
        t.Width = cw;
        t.Height = kLinha;
        t.AutoSize = false;
        // A disabled column is still created, so that it can be found by name, but x does not
        // advance for it below and the next column takes its place.
        t.Enabled = c.habilitada;
        t.Alignment = c.direita ? report::TAlignment::Right : report::TAlignment::Left;
        auto& d = qrbItens.Add<report::TQRDBText>("qrdb" + c.nome);
        d.DataField = c.campo;
        d.Mask = c.mascara;
        d.Font = Arial();
        d.Left = x;
        d.Top = 1;
        d.Width = cw;
        d.Height = 13;
        d.AutoSize = false;
        d.Enabled = c.habilitada;
        // Only columns marked to grow wrap and stretch the row; the others stay on one line.
        d.AutoStretch = c.cresce;
        d.WordWrap = c.cresce;
        d.Alignment = t.Alignment;
        if (c.habilitada) x += cw + gap;
    }

    // The cancelled-item band (disabled: the models print only active items).
    qrbItemCancelado.Enabled = false;
    qrbItemCancelado.Height = 0;
    auto& cancelado = Rotulo(qrbItemCancelado, "qrlItemCancelado", 0, 1, "");
    cancelado.AlignToBand = true;
    cancelado.Alignment = report::TAlignment::Center;

    // With stripes on, the row first prints on white, which leaves a fill on the page for
    // AfterPrint to recolour.
    qrbItens.BeforePrint = [this](report::TQRCustomBand& banda, bool&) {
        // The fill is set for the page the row lands on, after it is placed.
        banda.Color = op_.zebra ? report::clWhite : report::clNone;
        // Prepares the note for a cancelled item on the pixel forms: item 7 gives "*** Item 0007
        // Cancelado ***" and a height of 17; another status gives height 0 and an empty caption.
        if (op_.pixels && DataSet) {
            db::TField* status = DataSet->FindField("STATUS");
            const bool itemCancelado = status && status->AsString() == "C";
            qrbItemCancelado.Height = itemCancelado ? 17 : 0;
            if (auto* l = dynamic_cast<report::TQRLabel*>(qrbItemCancelado.FindControl("qrlItemCancelado"))) {
                db::TField* id = DataSet->FindField("ITEM_ID");
                l->Caption = itemCancelado && id ? rtl::FormatV("*** Item %.4d Cancelado ***", {id->AsInteger()})
                                                 : std::string();
            }
        }
    };
    qrbItens.AfterPrint = [this](report::TQRCustomBand& banda, bool impresso) {
        // A row that was not printed must not count, or two neighbouring printed rows would get
        // the same colour.
        if (!impresso) return;
        // The row may have moved to a new page while it was being placed. The count starts again
        // there, so that each page opens with a white row.
        if (PageNumber() != paginaContador_) {
            paginaContador_ = PageNumber();
            contadorLinhas_ = 0;
        }
        if (op_.zebra) {
            // Count 0 is white, 1 grey, 2 white again. The child band gets the same colour, so
            // that it would not break the stripe of its row.
            const report::TColor cor = (contadorLinhas_ % 2 == 1) ? kCinzaZebra : report::clWhite;
            banda.Color = cor;
            qrbItemCancelado.Color = cor;
            if (report::TReportPage* pagina = PageInProgress()) {
                // This row's fill: the last fill of the band on the page.
                for (auto it = pagina->Items.rbegin(); it != pagina->Items.rend(); ++it) {
                    // Goes backwards from the newest drawing and stops at the first one of another
                    // band, so that fills of titles or header are never touched.
                    if (it->Band != banda.Name) break;
                    // The band's own fill is a rectangle without pen that belongs to no control.
                    // Changing it in place recolours the row without printing it again.
                    if (it->Control.empty() && it->Kind == report::TDrawKind::Rect && it->PenWidth == 0) {
                        it->BrushColor = cor;
                        break;
                    }
                }
            }
        }
        ++contadorLinhas_;
    };
}

// Builds the totals in two blocks, then the instalments, the conditions of a quote and the
// authentication notice. The values are empty labels to be filled by name. Captions and colons
// take their names from the value's name, so RemoverIPI and the credit switch below can treat a
// line as a set of three.
void TqrDAVBase::MontarResumo() {
    auto& b = qrbResumo;
    b.Frame.DrawTop = true;
    // Left column.
    std::vector<std::pair<std::string, std::string>> esquerda = {{"Total de Itens:", "qrlTotalItens"}};
    if (!op_.os) esquerda.emplace_back("Qtde Volumes:", "qrlQtdeVolumes");
    esquerda.emplace_back("Qtde Total :", "qrlQtdeTotal");
    esquerda.emplace_back("Peso Líq. Total :", "qrlPesoLiq");
    esquerda.emplace_back("Peso Bruto Total :", "qrlPesoBruto");
    double y = 4;
    for (const auto& [cap, nome] : esquerda) {
        Rotulo(b, "qrlCap" + nome.substr(3), 0, y, cap, true);
        Rotulo(b, nome, 105, y, "", false, 90).Alignment = report::TAlignment::Right;
        y += kLinha;
    }
    // Right column: caption, colon and value.
    const bool acresFinan = op_.orcamento || op_.a5;
    // The caption of the surcharge line differs between forms, but its value is qrlAcrescimo on
    // all of them, so the filling code need not know the form.
    std::vector<std::pair<std::string, std::string>> direita = {
        {"SubTotal", "qrlSubTotal"},
        {"Desc SubTotal", "qrlDescSubTotal"},
        {"Desc. Itens", "qrlDescItens"},
        {acresFinan ? "Acres. Finan." : "Acréscimo", "qrlAcrescimo"}};
    if (!op_.os) {
        direita.emplace_back("Valor Frete", "qrlValorFrete");
        direita.emplace_back("Valor IPI", "qrlValorIPI");
    }
    direita.emplace_back("Valor Liquido", "qrlValorLiquido");
    direita.emplace_back("Valor Entrada", "qrlValorEntrada");
    direita.emplace_back("Valor Credito", "qrlValorCredito");
    // On the A5 forms the right-hand lines take two columns (the first four in
    // the middle one), so that a short order fits one sheet.
    const std::size_t meio = op_.a5 ? 4 : 0;
    // On the A5 order and quote the first four of nine lines stand at the width less 430, the
    // other five at the width less 200, both starting at 4. The last line is then at 60 instead of
    // 116, and the band 78 high instead of 134.
    double rx = largura_ - 200;
    double yd = 4;
    if (meio > 0) rx = largura_ - 430;
    for (std::size_t i = 0; i < direita.size(); ++i) {
        const auto& [cap, nome] = direita[i];
        if (meio > 0 && i == meio) {
            rx = largura_ - 200;
            yd = 4;
        }
        const bool liquido = nome == "qrlValorLiquido";
        Rotulo(b, "qrlCap" + nome.substr(3), rx, yd, cap, liquido);
        Rotulo(b, "qrlDp" + nome.substr(3), rx + 85, yd, ":", liquido);
        auto& v = Rotulo(b, nome, rx + 95, yd, "", liquido, 105);
        v.Alignment = report::TAlignment::Right;
        if (liquido) {
            // The rule above the net amount has a name because RemoverIPI has to move it together
            // with its line.
            auto& regra = b.Add<report::TQRShape>("qrsLiquido");
            regra.Shape = report::TQRShapeType::HorLine;
            regra.Left = rx + 95;
            regra.Top = yd - 1;
            regra.Width = 105;
            regra.Height = 1;
        }
        yd += kLinha;
    }
    // Measured from the labels, so it has to come after the last one has been added.
    b.Height = AlturaResumo();
    b.BeforePrint = [this](report::TQRCustomBand&, bool&) {
        // From here on no more items follow, and the column titles are left out on the pages that
        // come after. AntesDeImprimir clears the flag for the next run.
        fechando_ = true;
        if (op_.os) return;
        const auto& cfg = brevanto::ConfiguracaoAplicacao();
        // Without a configuration, or without this entry in it, the credit line is shown. Hiding
        // it leaves the band's height as it was. The service order returns above and does not look
        // at the setting.
        const bool visivel = !cfg || cfg->GetBooleanDef("dav.vr_credito.visivel", true);
        for (const char* n : {"qrlCapValorCredito", "qrlDpValorCredito", "qrlValorCredito"})
            if (auto* c = Controle(n)) c->Enabled = visivel;
    };

    // Instalments (order forms) and the authentication notice.
    qrbParcelas->Height = 0;
    // Only forms with instalments create this memo, so other code must check qrmParcelas for null,
    // as AjustarLarguraParcelas does.
    if (op_.parcelas) {
        qrmParcelas = &qrbParcelas->Add<report::TQRMemo>("qrmParcelas");
        qrmParcelas->Font = Arial();
        qrmParcelas->Font.Name = "Courier New";  // the memo's columns line up in a fixed-pitch font
        qrmParcelas->Left = (largura_ - 480) / 2;
        qrmParcelas->Top = 0;
        qrmParcelas->Width = 480;
        qrmParcelas->Height = 0;
        qrmParcelas->AutoStretch = true;
        qrmParcelas->WordWrap = false;
    }
    // The check is made at printing time, because the memo's lines are filled after the form has
    // been built.
    if (op_.a5 && qrmParcelas) {
        // No instalments: no blank line either.
        qrbParcelas->BeforePrint = [this](report::TQRCustomBand&, bool&) {
            qrmParcelas->Enabled = !qrmParcelas->Lines.empty();
        };
    }
    // The A5 quote keeps the notice in a band of its own under the conditions,
    // which take only the lines they have.
    report::TQRCustomBand& bandaAviso =
        (op_.orcamento && op_.a5) ? qrbMsgAutenticacao.AddChild("qrbAvisoAutenticacao") : qrbMsgAutenticacao;
    auto& msg = Rotulo(bandaAviso, "qrlMsgAutenticacao", 0, 3, "É vedada a autenticação deste documento", true);
    msg.Alignment = report::TAlignment::Center;
    msg.AlignToBand = true;
    bandaAviso.Height = 20;
    if (op_.orcamento && op_.a5) {
        qrmCondicoes = &qrbMsgAutenticacao.Add<report::TQRMemo>("qrmCondicoes");
        qrmCondicoes->Font = Arial(7);
        qrmCondicoes->Left = 0;
        qrmCondicoes->Top = 2;
        qrmCondicoes->Width = largura_;
        qrmCondicoes->Height = 0;
        qrmCondicoes->AutoStretch = true;
        qrmCondicoes->WordWrap = true;
        // Lines holding only blanks, tabs or line ends count as no text. Then the memo is switched
        // off and its band shrinks to 0, so the notice in the child band moves up directly under
        // what comes before.
        qrbMsgAutenticacao.BeforePrint = [this](report::TQRCustomBand& banda, bool&) {
            bool temTexto = false;
            for (const auto& l : qrmCondicoes->Lines)
                if (l.find_first_not_of(" \t\r\n") != std::string::npos) temTexto = true;
            qrmCondicoes->Enabled = temTexto;
            banda.Height = temTexto ? 4 : 0;
        };
    } else if (op_.orcamento) {
        // On the other quotes the conditions have a fixed space of 40 that does not grow, with the
        // notice below it at 44. The height of 62 replaces the 20 set above, since notice and
        // conditions share one band here; this branch must therefore stay after that assignment.
        qrmCondicoes = &qrbMsgAutenticacao.Add<report::TQRMemo>("qrmCondicoes");
        qrmCondicoes->Font = Arial(7);
        qrmCondicoes->Left = 0;
        qrmCondicoes->Top = 2;
        qrmCondicoes->Width = largura_;
        qrmCondicoes->Height = 40;
        qrmCondicoes->AutoStretch = false;
        qrmCondicoes->WordWrap = true;
        qrbMsgAutenticacao.Height = 62;
        msg.Top = 44;
    }
}

// Widens the instalment memo to its longest line and centres it again, to be called once the lines
// are filled. With a longest line of 521.3 on a width of 700, the memo becomes 522 + 4 = 526 wide
// and starts at 87. It is never narrower than 480 unless the page itself is, and never wider than
// the page.
void TqrDAVBase::AjustarLarguraParcelas() {
    if (!qrmParcelas) return;
    double largura = 480;
    for (const auto& linha : qrmParcelas->Lines)
        largura = std::max(largura, std::ceil(report::TextWidth(qrmParcelas->Font, linha)) + 4);
    qrmParcelas->Width = std::min(largura, largura_);
    qrmParcelas->Left = (largura_ - qrmParcelas->Width) / 2;
}

// Only labels count, each as one caption line, so the rule above the net amount has no effect.
// With the last label at 116 the result is 116 + 14 + 4 = 134.
double TqrDAVBase::AlturaResumo() const {
    // The lowest line of the enabled captions and values, and a margin.
    double fim = 0;
    for (const auto& c : qrbResumo.Controls())
        if (c->Enabled && dynamic_cast<report::TQRLabel*>(c.get())) fim = std::max(fim, c->Top + kLinha);
    return fim + 4;
}

// Takes the IPI column and the IPI total out of the finished layout and closes the space they
// leave. Each half checks that its part is still enabled, so a second call moves nothing again.
void TqrDAVBase::RemoverIPI() {
    auto* titIPI = Controle("qrlTitIPI");
    auto* titSub = Controle("qrlTitSubTotal");
    if (titIPI && titSub && titIPI->Enabled) {
        // The distance that brings the subtotal's right edge to where IPI ended: with an IPI
        // column of 60 and the gap of 5 it is 65. The columns from Marca to SubTotal move right by
        // it, while those before them, the description included, keep place and width. This relies
        // on IPI standing after SubTotal and Marca before it in the column list.
        const double desloc = titIPI->Right() - titSub->Right();
        bool mover = false;
        for (const auto& c : op_.colunas) {
            if (c.nome == "Marca") mover = true;
            if (mover) {
                for (const std::string& n : {"qrlTit" + c.nome, "qrdb" + c.nome})
                    if (auto* ctl = Controle(n)) ctl->Left += desloc;
            }
            if (c.nome == "SubTotal") break;
        }
        for (const char* n : {"qrlTitIPI", "qrdbIPI"})
            if (auto* c = Controle(n)) c->Enabled = false;
    }
    auto* capIPI = Controle("qrlCapValorIPI");
    auto* capLiq = Controle("qrlCapValorLiquido");
    if (capIPI && capLiq && capIPI->Enabled) {
        // The lines below IPI move up by one line, 14. On the A5 forms IPI and these lines stand
        // in the same block, so only their tops change. A nine-line block shrinks the band from
        // 134 to 120; on A5 the left block still reaches down to 60 and the height stays 78.
        const double subir = capLiq->Top - capIPI->Top;
        for (const char* n : {"qrlCapValorIPI", "qrlDpValorIPI", "qrlValorIPI"})
            if (auto* c = Controle(n)) c->Enabled = false;
        for (const char* n : {"qrlCapValorLiquido", "qrlDpValorLiquido", "qrlValorLiquido", "qrsLiquido",
                              "qrlCapValorEntrada", "qrlDpValorEntrada", "qrlValorEntrada"})
            if (auto* c = Controle(n)) c->Top -= subir;
        // The credit line follows the lines above it.
        for (const char* n : {"qrlCapValorCredito", "qrlDpValorCredito", "qrlValorCredito"})
            if (auto* c = Controle(n)) c->Top -= subir;
        qrbResumo.Height = AlturaResumo();
    }
}

// Connects the report, which steps through the dataset, and each item field to the same dataset.
// Only the pointer is kept, so the dataset must stay alive until printing is over. To be called
// before printing.
void TqrDAVBase::VincularItens(db::TDataSet* itens) {
    DataSet = itens;
    for (const auto& c : qrbItens.Controls())
        if (auto* d = dynamic_cast<report::TQRDBText*>(c.get())) d->DataSet = itens;
}

// Chooses which product identifier prints: R hides the reference, C the code, X both, and another
// flag leaves the layout alone. The remaining identifier columns close up to the left and the
// description takes the freed room, its right edge fixed. On the standard quote, with no title
// wider than its column, R moves the replaced code from 180 to 100 and the description from 250 to
// 170, making it 80 wider. Nothing is switched back on here, so a later call with another flag
// does not undo the first.
void TqrDAVBase::AplicarLayoutIdentificador(const std::string& flag) {
    if (flag != "R" && flag != "C" && flag != "X") return;
    auto* descricao = Controle("qrdbDescricao");
    if (!descricao) return;
    const double direitaDescricao = descricao->Right();
    // The identifier columns in their order, NCM following the replaced code.
    std::vector<std::string> grupo;
    // Columns a form does not have are left out, so the lookups of their fields in the loop below
    // cannot return null.
    for (const char* n : {"Codigo", "Referencia", "CodSubst", "NCM"})
        if (Controle(std::string("qrdb") + n)) grupo.emplace_back(n);
    if (grupo.empty()) return;
    // Read before anything is hidden or moved: the group starts where its first column stood, even
    // if that is the one being switched off.
    double x = Controle("qrdb" + grupo.front())->Left;
    auto desligar = [&](const std::string& n) {
        for (const std::string& c : {"qrlTit" + n, "qrdb" + n})
            if (auto* ctl = Controle(c)) ctl->Enabled = false;
    };
    if (flag == "R" || flag == "X") desligar("Referencia");
    if (flag == "C" || flag == "X") desligar("Codigo");
    for (const auto& n : grupo) {
        auto* d = Controle("qrdb" + n);
        auto* t = Controle("qrlTit" + n);
        // Also skips columns that the form's own options had disabled, so they take no room.
        if (!d->Enabled) continue;
        d->Left = x;
        if (t) t->Left = x;
        x += d->Width + 5;
    }
    descricao->Left = x;
    descricao->Width = direitaDescricao - x;
    if (auto* t = Controle("qrlTitDescricao")) {
        t->Left = descricao->Left;
        t->Width = descricao->Width;
    }
}

// Prepares each run, since the same form can print more than once. Counters and flags go back to
// their start, above all fechando_, which would otherwise hide the column titles of the next run.
// Then the company data is bound and the logo decided.
void TqrDAVBase::AntesDeImprimir() {
    contadorLinhas_ = 0;
    fechando_ = false;
    paginaContador_ = 0;
    // The company texts back at their design place before they move again.
    if (deslocamentoLogo_ != 0) {
        for (auto* c : movidosSemLogo_) c->Left += deslocamentoLogo_;
        deslocamentoLogo_ = 0;
    }
    db::TDataSet* empresa = ambiente_.cabecalho.empresas ? &ambiente_.cabecalho.empresas->DataSet() : nullptr;
    // A closed dataset is treated like a missing one: the company fields are bound to null and the
    // logo is left out.
    if (empresa && !empresa->Active()) empresa = nullptr;
    for (const auto& c : qrbDadosPedido.Controls()) {
        if (auto* d = dynamic_cast<report::TQRDBText*>(c.get())) d->DataSet = empresa;
        if (auto* i = dynamic_cast<report::TQRDBImage*>(c.get())) i->DataSet = empresa;
    }
    auto* logo = Controle("qrdbiLogo");
    auto* nome = Controle("qrdbRazaoSocial");
    const bool temLogo = empresa && EmpresaTemLogo(*empresa);
    logo->Enabled = temLogo;
    if (!temLogo) {
        // The distance from the logo's left to the company name's, 115 - 0 = 115 by design. It is
        // kept so that the next run can take it back.
        deslocamentoLogo_ = nome->Left - logo->Left;
        for (auto* c : movidosSemLogo_) c->Left -= deslocamentoLogo_;
    }
}

// ---------------------------------------------------------------------------
// The forms.

TqrDAVPedidoPadrao::TqrDAVPedidoPadrao(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVBase(std::move(ambiente), pedidoId, [] {
          TOpcoes o;
          o.pixels = true;
          o.contribuinte = true;
          o.parcelas = true;
          o.titulo = "Documento Auxiliar de Venda - Pedido de Venda";
          // Each entry gives name, title, dataset field, number mask and width, then whether it is
          // enabled, right-aligned and able to grow. The description's 0 is only a placeholder, as
          // MontarColunas works out its width. RemoverIPI and AplicarLayoutIdentificador know the
          // columns by name and rely on this order.
          o.colunas = {{"Item", "Item", "ITEM_ID", "", 30},
                       {"Codigo", "Código", "PRODUTO_ID", "", 60},
                       {"Referencia", "Referência", "AREFERENCIA", "", 80},
                       {"Descricao", "Descrição", "DESCR_SERVICO", "", 0},
                       {"Marca", "Marca", "MARCA", "", 70},
                       {"Localizacao", "Localização", "ALOCALIZACAO", "", 70},
                       {"Qtde", "Qtde", "QTDE", "", 45, true, true},
                       {"Und", "Und", "AUNIDADE", "", 30},
                       {"PrUnit", "Pr Unit", "VALORUNIT", "##,##0.00", 65, true, true},
                       {"Desc", "Desc%", "DESCONTO", "##0.00", 45, true, true},
                       {"SubTotal", "SubTotal", "TOTAL", "##,##0.00", 70, true, true},
                       {"IPI", "Vr. IPI", "VR_IPI", "##,##0.00", 60, true, true}};
          return o;
      }()) {
    Name = "qrDAVPedidoPadrao";
}

// The options shared by the quote forms. Each call returns a new object, so a variant can change
// its copy without affecting the others.
TqrDAVOrcamentoPadrao::TOpcoes TqrDAVOrcamentoPadrao::Opcoes() {
    TOpcoes o;
    o.orcamento = true;
    o.titulo = "Documento Auxiliar de Venda - Orçamento";
    o.colunas = {{"Item", "Item", "ITEM_ID", "", 30},
                 {"Codigo", "Código", "PRODUTO_ID", "", 60},
                 {"Referencia", "Referência", "AREFERENCIA", "", 75},
                 {"CodSubst", "Cod Subst", "COD_SUBSTITUIDO", "", 65},
                 {"Descricao", "Descrição", "DESCR_SERVICO", "", 0, true, false, true},
                 {"Marca", "Marca", "MARCA", "", 65},
                 {"Localizacao", "Localização", "ALOCALIZACAO", "", 65},
                 {"PrzEntrega", "Prz Entrega", "DESC_PRAZO_ENTREGA", "", 60},
                 {"Qtde", "Qtde", "QTDE", "", 40, true, true},
                 {"Und", "Und", "AUNIDADE", "", 28},
                 {"PrUnit", "Pr Unit", "VALORUNIT", "##,##0.00", 60, true, true},
                 {"Desc", "Desc%", "DESCONTO", "##0.00", 40, true, true},
                 {"SubTotal", "SubTotal", "TOTAL", "##,##0.00", 65, true, true},
                 {"IPI", "Vr. IPI", "VR_IPI", "##,##0.00", 55, true, true}};
    return o;
}

TqrDAVOrcamentoPadrao::TqrDAVOrcamentoPadrao(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVOrcamentoPadrao(std::move(ambiente), pedidoId, Opcoes()) {}

// The variants come through here with their changed options. Each sets its own Name afterwards,
// which replaces this one.
TqrDAVOrcamentoPadrao::TqrDAVOrcamentoPadrao(TAmbienteRelatorio ambiente, int pedidoId, const TOpcoes& opcoes)
    : TqrDAVBase(std::move(ambiente), pedidoId, opcoes) {
    Name = "qrDAVOrcamentoPadrao";
}

TqrDAVOrcamentoA5::TqrDAVOrcamentoA5(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVOrcamentoPadrao(std::move(ambiente), pedidoId, [] {
          TOpcoes o = Opcoes();
          o.a5 = true;
          for (auto& c : o.colunas) {
              if (c.nome == "Localizacao") c.habilitada = false;
              // The shorter titles matter for the width: MontarColunas never makes a column
              // narrower than its title, so a long title would cancel the narrowing below.
              if (c.nome == "Desc") c.titulo = "Dsc%";
              if (c.nome == "PrzEntrega") c.titulo = "Prz Entr";
          }
          // Narrower columns, but the reference keeps room for a reference
          // of ten characters.
          for (auto& c : o.colunas) c.largura = c.nome == "Referencia" ? 70 : c.largura * 0.8;
          return o;
      }()) {
    Name = "qrDAVOrcamentoA5";
}

TqrDAVOrcamentoPelmar::TqrDAVOrcamentoPelmar(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVOrcamentoPadrao(std::move(ambiente), pedidoId, [] {
          TOpcoes o = Opcoes();
          o.retrato = true;
          o.zebra = false;
          // The columns are disabled, not erased, so that the portrait page has room. RemoverIPI
          // starts moving at the entry called Marca, and without that entry it would move no
          // column at all.
          for (auto& c : o.colunas)
              if (c.nome == "Referencia" || c.nome == "CodSubst" || c.nome == "Marca" || c.nome == "Localizacao")
                  c.habilitada = false;
          return o;
      }()) {
    Name = "qrDAVOrcamentoPelmar";
}

TqrDAVOrcamentoMarevista::TqrDAVOrcamentoMarevista(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVOrcamentoPadrao(std::move(ambiente), pedidoId, [] {
          TOpcoes o = Opcoes();
          for (std::size_t i = 0; i < o.colunas.size(); ++i)
              if (o.colunas[i].nome == "CodSubst") {
                  // Goes directly behind the replaced code, the order in which
                  // AplicarLayoutIdentificador lists the identifiers. The search ends with the
                  // insertion, as only one such column is wanted.
                  o.colunas.insert(o.colunas.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   TColuna{"NCM", "NCM", "CLASS_FISCAL", "", 60});
                  break;
              }
          return o;
      }()) {
    Name = "qrDAVOrcamentoMarevista";
}

TqrDAVPedidoA5Pelmar::TqrDAVPedidoA5Pelmar(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVBase(std::move(ambiente), pedidoId, [] {
          TOpcoes o;
          o.a5 = true;
          o.parcelas = true;
          o.titulo = "Documento Auxiliar de Venda - Pedido de Venda";
          // Has no column for a replaced code, so the identifier group is just code and reference.
          // The location is disabled but keeps its entry, and the description may grow to several
          // lines, as the narrow sheet leaves it little room.
          o.colunas = {{"Item", "Item", "ITEM_ID", "", 25},
                       {"Codigo", "Código", "PRODUTO_ID", "", 50},
                       {"Referencia", "Referência", "AREFERENCIA", "", 70},
                       {"Descricao", "Descrição", "DESCR_SERVICO", "", 0, true, false, true},
                       {"Marca", "Marca", "MARCA", "", 55},
                       {"Localizacao", "Localiz.", "ALOCALIZACAO", "", 55, false},
                       {"Qtde", "Qtde", "QTDE", "", 35, true, true},
                       {"Und", "Und", "AUNIDADE", "", 25},
                       {"PrUnit", "Pr Unit", "VALORUNIT", "##,##0.00", 55, true, true},
                       {"Desc", "Desc%", "DESCONTO", "##0.00", 35, true, true},
                       {"SubTotal", "SubTotal", "TOTAL", "##,##0.00", 60, true, true},
                       {"IPI", "Vr IPI", "VR_IPI", "##,##0.00", 50, true, true}};
          return o;
      }()) {
    Name = "qrDAVPedidoA5Pelmar";
}

TqrDavOS::TqrDavOS(TAmbienteRelatorio ambiente, int pedidoId)
    : TqrDAVBase(std::move(ambiente), pedidoId, [] {
          TOpcoes o;
          o.a5 = true;
          // This switch also drops the volumes, freight and IPI lines from the totals, sets the
          // top margin to 5.0 and keeps the constructor from calling RemoverIPI, which matches the
          // list below without an IPI column.
          o.os = true;
          o.parcelas = true;
          o.titulo = "Documento Auxiliar de Venda - Ordem de Serviço";
          o.colunas = {{"Item", "Item", "ITEM_ID", "", 25},
                       {"Codigo", "Código", "PRODUTO_ID", "", 50},
                       {"Referencia", "Referência", "AREFERENCIA", "", 70},
                       {"Descricao", "Descrição", "DESCR_SERVICO", "", 0, true, false, true},
                       {"Marca", "Marca", "MARCA", "", 55},
                       {"Localizacao", "Localiz.", "ALOCALIZACAO", "", 55, false},
                       {"Qtde", "Qtde", "QTDE", "", 35, true, true},
                       {"Und", "Und", "AUNIDADE", "", 25},
                       {"PrUnit", "Pr Unit", "VALORUNIT", "##,##0.00", 55, true, true},
                       {"Desc", "Desc%", "DESCONTO", "##0.00", 35, true, true},
                       {"SubTotal", "SubTotal", "TOTAL", "##,##0.00", 60, true, true}};
          return o;
      }()) {
    Name = "qrDavOS";
}

}  // namespace roderad
