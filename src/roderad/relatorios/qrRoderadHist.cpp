/*
 * Lays out and previews the history of one order. The constructor sets the statement and ties the
 * fields of the customer band and of the detail band to the same query, so both read the same
 * rows. CriarPorId binds the order id; Criar first turns a type and number into that id and then
 * goes the same way. The status and note texts pass through one OnPrint handler, which depends on
 * the order's type.
 */
#include "qrRoderadHist.h"
#include "brevanto/dmBaseRoderad.h"
#include "db/Firebird.h"

#include <optional>

#include <utility>

#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "uRelatoriosPedido.h"

namespace roderad {

namespace {

report::TFont FonteRoderadHist(double tamanho, bool negrito = false) {
    report::TFont f;
    f.Name = "Arial";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

// Sets the position and a fixed height of 15; the callers choose left, top and width so that
// neighbouring controls do not overlap.
void ColocarRoderadHist(report::TQRPrintable& c, double left, double top, double width, const report::TFont& fonte) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = 15;
    c.Font = fonte;
}

}  // namespace

// The members are bound in declaration order: each band must stay declared before the fields
// created on it. ChildBand1 hangs on QRBand1, which the base constructor has already made.
TqrRoderadHist::TqrRoderadHist(TAmbienteRelatorio ambiente)
    : TqrGenHeader(std::move(ambiente)),
      ChildBand1(QRBand1.AddChild("ChildBand1")),
      qrdbClienteId(ChildBand1.Add<report::TQRDBText>("qrdbClienteId")),
      qrdbNomeCliente(ChildBand1.Add<report::TQRDBText>("qrdbNomeCliente")),
      qrdbNumero(ChildBand1.Add<report::TQRDBText>("qrdbNumero")),
      qrbColumnHeader(AddBand("qrbColumnHeader", report::TQRBandType::ColumnHeader)),
      qrbDetail(AddBand("qrbDetail", report::TQRBandType::Detail)),
      qrdbCodUsuario(qrbDetail.Add<report::TQRDBText>("qrdbCodUsuario")),
      qrdbNomeUsuario(qrbDetail.Add<report::TQRDBText>("qrdbNomeUsuario")),
      qrdbDescStatus(qrbDetail.Add<report::TQRDBText>("qrdbDescStatus")),
      qrdbDataHora(qrbDetail.Add<report::TQRDBText>("qrdbDataHora")),
      qrdbObservacoes(qrbDetail.Add<report::TQRDBText>("qrdbObservacoes")) {
    Name = "qrRoderadHist";
    Page.Orientation = report::TQROrientation::Landscape;
    Page.TopMargin = Page.BottomMargin = Page.RightMargin = 10;
    Page.LeftMargin = 5;
    PrintIfEmpty = true;
    // Set here, so that "pedido_id" already exists when CriarPorId binds it straight after
    // construction.
    qryDados.SetSQLText(kSqlHistoricoPedido);

    const auto normal = FonteRoderadHist(8);
    const auto negrito = FonteRoderadHist(8, true);
    auto rotulo = [](report::TQRCustomBand& b, const char* nome, const char* texto, double left, double top,
                     const report::TFont& f) -> report::TQRLabel& {
        auto& l = b.Add<report::TQRLabel>(nome);
        ColocarRoderadHist(l, left, top, 90, f);
        l.Caption = texto;
        return l;
    };
    // AutoSize is off to keep the column widths whatever the text. Each field stores the query's
    // address and a column name of kSqlHistoricoPedido.
    auto campo = [this](report::TQRDBText& t, const char* field, const char* mascara, double left, double top,
                        double width, const report::TFont& f) {
        ColocarRoderadHist(t, left, top, width, f);
        t.AutoSize = false;
        t.DataSet = &qryDados;
        t.DataField = field;
        t.Mask = mascara;
    };

    // The order's customer and number under the page header.
    ChildBand1.Height = 22;
    ChildBand1.Frame.DrawBottom = true;
    rotulo(ChildBand1, "qrlCliente", "CLIENTE:", 4, 4, negrito);
    // The zero mask pads the code to six digits, so 42 prints as 000042; the order number is
    // padded to ten and the user code to three in the same way.
    campo(qrdbClienteId, "CLIENTE_ID", "000000", 60, 4, 50, normal);
    auto& traco = rotulo(ChildBand1, "qrlTraco", "-", 110, 4, normal);
    // rotulo gives each label a width of 90; from 110 that would reach 200 and cover the
    // customer's name, which starts at 120.
    traco.Width = 8;
    campo(qrdbNomeCliente, "NOMECLIENTE", "", 120, 4, 520, normal);
    rotulo(ChildBand1, "qrlNumPedido", "Nº. PEDIDO:", 820, 4, negrito);
    campo(qrdbNumero, "NUMERO", "0000000000", 900, 4, 120, normal);

    qrbColumnHeader.Height = 20;
    qrbColumnHeader.Color = report::RGB(192, 192, 192);
    qrbColumnHeader.Frame.DrawBottom = true;
    rotulo(qrbColumnHeader, "qrlUsuario", "USUÁRIO", 4, 3, negrito);
    rotulo(qrbColumnHeader, "qrlStatus", "STATUS", 210, 3, negrito);
    rotulo(qrbColumnHeader, "qrlDataHora", "DATA/HORA", 340, 3, negrito);
    rotulo(qrbColumnHeader, "qrlHistorico", "HISTÓRICO", 470, 3, negrito);

    // One history line; the note wraps and the band grows with it.
    qrbDetail.Height = 18;
    qrbDetail.Frame.DrawBottom = true;
    qrbDetail.Frame.Color = report::RGB(200, 200, 200);
    campo(qrdbCodUsuario, "ACODUSUARIO", "000", 4, 2, 26, normal);
    campo(qrdbNomeUsuario, "ANOMEUSUARIO", "", 32, 2, 174, normal);
    campo(qrdbDescStatus, "DESC_STATUS", "", 210, 2, 126, normal);
    campo(qrdbDataHora, "DATA_HORA", "dd/mm/yyyy hh:nn:ss", 340, 2, 126, normal);
    // The printable width in pixels. It has to be worked out after orientation and margins are set
    // above, since it depends on them.
    const double largura = Paper().WidthPx() - UnitToPx(Page.LeftMargin) - UnitToPx(Page.RightMargin);
    // The note takes what is left of the line: 474 is its left edge of 470 plus a gap of 4. With a
    // printable width of 1060 it is 586 wide and ends at 1056.
    campo(qrdbObservacoes, "OBSERVACOES", "", 470, 2, largura - 474, normal);
    qrdbObservacoes.WordWrap = true;
    qrdbObservacoes.AutoStretch = true;

    qrdbDescStatus.OnPrint = [this](report::TQRPrintable& c, std::string& v) { qrdbDescStatusPrint(c, v); };
    qrdbObservacoes.OnPrint = [this](report::TQRPrintable& c, std::string& v) { qrdbDescStatusPrint(c, v); };
}

TqrRoderadHist::~TqrRoderadHist() = default;

// valor comes in as the field's own text and goes out as the text to print. The order's type is
// read from the current row, and a missing or null type is passed on as an empty string.
void TqrRoderadHist::qrdbDescStatusPrint(report::TQRPrintable&, std::string& valor) {
    const db::TField* tipo = qryDados.FindField("TIPO");
    valor = TextoHistoricoImpresso(tipo && !tipo->IsNull() ? rtl::Trim(tipo->AsString()) : std::string(), valor);
}

// An order that is not found becomes id 0, which relies on no stored order having that id; the
// report is still built and no error is raised.
std::unique_ptr<TqrRoderadHist> TqrRoderadHist::Criar(const TAmbienteRelatorio& ambiente, std::int32_t numero,
                                                      char tipo) {
    // The one order of the current company with this type and number.
    std::optional<std::int32_t> id;
    // Raises when there is no database, before any lookup is tried.
    db::Database& banco = ambiente.Banco();
    if (ambiente.transacao) {
        // Inside the caller's transaction the lookup sees the caller's own uncommitted work;
        // committing stays with the caller.
        id = brevanto::TBaseRoderad::IdPorNumero(std::string(1, tipo), numero, banco, *ambiente.transacao);
    } else {
        // Without a caller's transaction, a short read-only one serves the lookup alone and is
        // committed before the report is built. With "nowait" it does not wait for locks held by
        // others.
        db::Transaction tx(banco, {"read", "read_committed", "rec_version", "nowait"});
        tx.Start();
        id = brevanto::TBaseRoderad::IdPorNumero(std::string(1, tipo), numero, banco, tx);
        tx.Commit();
    }
    return CriarPorId(ambiente, id.value_or(0));
}

std::unique_ptr<TqrRoderadHist> TqrRoderadHist::CriarPorId(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId) {
    auto r = std::make_unique<TqrRoderadHist>(ambiente);
    r->Titulo = "HISTÓRICO DO PEDIDO";
    r->qryDados.ParamByName("pedido_id").SetValue(rtl::Variant(pedidoId));
    return r;
}

void TqrRoderadHist::Executar(const TAmbienteRelatorio& ambiente, std::int32_t numero, char tipo) {
    auto r = Criar(ambiente, numero, tipo);
    // The report is freed when r leaves scope, after the preview has returned.
    r->Visualizar();
}

void TqrRoderadHist::ExecutarPorId(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId) {
    auto r = CriarPorId(ambiente, pedidoId);
    r->Visualizar();
}

}  // namespace roderad
