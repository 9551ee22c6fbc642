/*
 * Lays out and previews the reservation list of one order. The constructor places bands, labels
 * and fields and ties the fields to qryDados, which has no statement yet; Criar then adds title,
 * statement and order id, and Executar picks the printer and runs the preview. While printing, two
 * OnPrint handlers replace the order number and the salesperson code with zero-padded text taken
 * from the current row. Positions are fixed numbers, so a column's title and its field have to be
 * moved together.
 */
#include "qrReservasPorPedidoDeVenda.h"

#include <utility>

#include <QCoreApplication>

#include "brevanto/uUtilitariosImpressao.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "uRelatoriosPedido.h"

namespace roderad {

namespace {

report::TFont FonteReservasPorPedidoDeVenda(double tamanho, bool negrito = false) {
    report::TFont f;
    f.Name = "Arial";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

// The height is fixed at 14, and the band heights below are chosen around it: the second title row
// starts at 18 and ends at 32 inside a band of 34, and a detail field runs from 1 to 15 inside a
// band of 16.
void ColocarReservasPorPedidoDeVenda(report::TQRPrintable& c, double left, double top, double width,
                                     const report::TFont& fonte,
                                     report::TAlignment alinhamento = report::TAlignment::Left) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = 14;
    c.Font = fonte;
    c.Alignment = alinhamento;
}

// A column the statement does not return and a null value both give an empty text, so a renamed
// column prints blank instead of raising an error.
std::string Texto(const db::TDataSet& d, const char* campo) {
    const db::TField* f = d.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Same rule as Texto, with 0 for a missing or null column; the handlers then print zeros.
int Inteiro(const db::TDataSet& d, const char* campo) {
    const db::TField* f = d.FindField(campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

}  // namespace

// The reference members are bound in the order the class declares them, not the order written
// here. qrgPedido has to stay declared before qdbtNumPedido and qdbtCodVendedor, because both are
// created on it.
TqrReservasPorPedidoDeVenda::TqrReservasPorPedidoDeVenda(TAmbienteRelatorio ambiente)
    : TqrGenHeader(std::move(ambiente)),
      qrbColumnHeader(AddBand("qrbColumnHeader", report::TQRBandType::ColumnHeader)),
      qrgPedido(AddGroup("qrgPedido")),
      qdbtNumPedido(qrgPedido.Add<report::TQRDBText>("qdbtNumPedido")),
      qdbtCodVendedor(qrgPedido.Add<report::TQRDBText>("qdbtCodVendedor")),
      qrbDetail(AddBand("qrbDetail", report::TQRBandType::Detail)) {
    Name = "qrReservasPorPedidoDeVenda";
    Page.Orientation = report::TQROrientation::Portrait;
    Page.TopMargin = Page.BottomMargin = Page.RightMargin = 10;
    Page.LeftMargin = 5;
    PrintIfEmpty = true;

    const auto normal = FonteReservasPorPedidoDeVenda(7);
    const auto negrito = FonteReservasPorPedidoDeVenda(7, true);
    constexpr auto kDireita = report::TAlignment::Right;
    // AutoSize is switched off so that the given width holds; right-aligned titles need it to end
    // at the same edge as their figures.
    auto rotulo = [](report::TQRCustomBand& b, const char* nome, const char* texto, double left, double top,
                     double width, const report::TFont& f,
                     report::TAlignment al = report::TAlignment::Left) -> report::TQRLabel& {
        auto& l = b.Add<report::TQRLabel>(nome);
        ColocarReservasPorPedidoDeVenda(l, left, top, width, f, al);
        l.AutoSize = false;
        l.Caption = texto;
        return l;
    };
    // Only the address of qryDados and the column name are stored here, so this works before the
    // query has a statement. The names must match the columns of SqlReservasPorPedido.
    auto campo = [this](report::TQRDBText& t, const char* field, const char* mascara, double left, double top,
                        double width, const report::TFont& f, report::TAlignment al = report::TAlignment::Left) {
        ColocarReservasPorPedidoDeVenda(t, left, top, width, f, al);
        t.AutoSize = false;
        t.DataSet = &qryDados;
        t.DataField = field;
        t.Mask = mascara;
    };

    // Column titles on two lines: the order's heading above, the products'
    // columns below.
    qrbColumnHeader.Height = 34;
    qrbColumnHeader.Frame.DrawBottom = true;
    rotulo(qrbColumnHeader, "qrlNumPedido", "Nº DAV/PV/OS", 4, 2, 110, negrito);
    rotulo(qrbColumnHeader, "qrlEmissao", "Emissão", 118, 2, 50, negrito);
    rotulo(qrbColumnHeader, "qrlCliente", "Cliente", 172, 2, 60, negrito);
    rotulo(qrbColumnHeader, "qrlVendedor", "Vendedor", 500, 2, 80, negrito);
    // Left 4 and width 50 are repeated by the QUANT_PED field, so title and quantity both end at
    // 54; the Qtd Res pair ends at 720 in the same way.
    rotulo(qrbColumnHeader, "qrlQtdPed", "Qtd Ped", 4, 18, 50, negrito, kDireita);
    rotulo(qrbColumnHeader, "qrlCodigo", "Código", 62, 18, 70, negrito);
    rotulo(qrbColumnHeader, "qrlUN", "UN", 136, 18, 26, negrito);
    rotulo(qrbColumnHeader, "qrlReferencia", "Referência", 166, 18, 110, negrito);
    rotulo(qrbColumnHeader, "qrlDescricao", "Descrição", 280, 18, 80, negrito);
    rotulo(qrbColumnHeader, "qrlQtdRes", "Qtd Res", 670, 18, 50, negrito, kDireita);

    // One heading per order.
    qrgPedido.Expression = "NUMERO";
    qrgPedido.Height = 20;
    qrgPedido.Color = report::RGB(226, 226, 226);
    campo(qdbtNumPedido, "NUMERO", "", 4, 3, 110, negrito);
    campo(qrgPedido.Add<report::TQRDBText>("qdbtEmissao"), "DATAEMISSAO", "dd/mm/yy", 118, 3, 50, negrito);
    campo(qrgPedido.Add<report::TQRDBText>("qdbtCodCliente"), "CLIENTE_ID", "", 172, 3, 36, negrito);
    rotulo(qrgPedido, "qrlTracoCliente", "-", 208, 3, 8, negrito);
    campo(qrgPedido.Add<report::TQRDBText>("qdbtNomeCliente"), "NOMECLIENTE", "", 218, 3, 278, negrito);
    campo(qdbtCodVendedor, "VENDEDOR_ID", "", 500, 3, 24, negrito);
    rotulo(qrgPedido, "qrlTracoVendedor", "-", 524, 3, 8, negrito);
    campo(qrgPedido.Add<report::TQRDBText>("qdbtNomeVendedor"), "ANOME", "", 534, 3, 190, negrito);
    // The handlers hold a plain pointer to this report, so the object must stay at one address;
    // Criar builds it on the heap and passes only the unique_ptr around.
    qdbtNumPedido.OnPrint = [this](report::TQRPrintable& c, std::string& v) { qdbtNumPedidoPrint(c, v); };
    qdbtCodVendedor.OnPrint = [this](report::TQRPrintable& c, std::string& v) { qdbtCodVendedorPrint(c, v); };

    qrbDetail.Height = 16;
    // The mask shows up to three decimals and drops unused ones: 3 prints as 3 and 2.125 as 2.125.
    campo(qrbDetail.Add<report::TQRDBText>("qdbtQuantPed"), "QUANT_PED", "#0.###", 4, 1, 50, normal, kDireita);
    campo(qrbDetail.Add<report::TQRDBText>("qdbtProduto"), "ACODPRODUTO", "", 62, 1, 70, normal);
    campo(qrbDetail.Add<report::TQRDBText>("qdbtUnidade"), "AUNIDADE", "", 136, 1, 26, normal);
    campo(qrbDetail.Add<report::TQRDBText>("qdbtReferencia"), "AREFERENCIA", "", 166, 1, 110, normal);
    campo(qrbDetail.Add<report::TQRDBText>("qdbtDescricao"), "ADESCRICAO", "", 280, 1, 386, normal);
    campo(qrbDetail.Add<report::TQRDBText>("qdbtQuantRes"), "QUANT_RES", "#0.###", 670, 1, 50, normal, kDireita);
}

TqrReservasPorPedidoDeVenda::~TqrReservasPorPedidoDeVenda() = default;

// Ignores the text the field brought and builds it from two columns: TIPO "PV" with NUMERO 123
// gives "PV 0000000123".
void TqrReservasPorPedidoDeVenda::qdbtNumPedidoPrint(report::TQRPrintable&, std::string& valor) {
    valor = rtl::Format("%s %.10d", rtl::Trim(Texto(qryDados, "TIPO")).c_str(), Inteiro(qryDados, "NUMERO"));
}

// Pads the code to three digits: 7 prints as 007, and a null salesperson as 000.
void TqrReservasPorPedidoDeVenda::qdbtCodVendedorPrint(report::TQRPrintable&, std::string& valor) {
    valor = rtl::Format("%.3d", Inteiro(qryDados, "VENDEDOR_ID"));
}

std::unique_ptr<TqrReservasPorPedidoDeVenda> TqrReservasPorPedidoDeVenda::Criar(const TAmbienteRelatorio& ambiente,
                                                                                std::int32_t pedidoId,
                                                                                bool reservarPedidoNoSalvar) {
    auto r = std::make_unique<TqrReservasPorPedidoDeVenda>(ambiente);
    r->Titulo = "RELAÇÃO DE RESERVAS POR PEDIDO DE VENDA";
    // The statement goes in first because the parameter "id" exists only once the SQL naming it is
    // set.
    r->qryDados.SetSQLText(SqlReservasPorPedido(reservarPedidoNoSalvar));
    r->qryDados.ParamByName("id").SetValue(rtl::Variant(pedidoId));
    return r;
}

void TqrReservasPorPedidoDeVenda::Executar(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId,
                                           bool reservarPedidoNoSalvar) {
    auto r = Criar(ambiente, pedidoId, reservarPedidoNoSalvar);
    // The printer is settled before the preview starts; if this call raises, nothing is shown and
    // the unique_ptr frees the report.
    brevanto::ConfigurarImpressoraRelatorio(*r);
    r->Visualizar();
    // The report is destroyed before the pending events run, so they are handled with its controls
    // already gone.
    r.reset();
    QCoreApplication::processEvents();
}

}  // namespace roderad
