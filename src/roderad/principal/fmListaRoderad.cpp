// TfrmListaRoderad: the list of stored orders of one document type.
#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uConfig.h"
#include "brevanto/uRendivaServicosIntf.h"

#include "fmListaRoderad.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <optional>

#include "db/Colunas.h"
#include "db/Firebird.h"
#include "fmDlgLancHistPed.h"
#include "forms/fmDlgStatus.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "ui/CaixaDataCalendario.h"
#include "ui/DialogService.h"
#include "ui/KeyPreview.h"
#include "ui/LimiteCaixa.h"
#include "ui/TextoInteiro.h"

namespace roderad {

namespace {

// The rows the first page of a search shows at once, and the batches the rest
// are read in.
constexpr int kPrimeiraPaginaLista = 100;
// After the first page, both the timer and scrolling read this many rows per call: a search that
// finds 1200 rows shows 100, then grows to 600, 1100 and 1200.
constexpr int kLoteLista = 500;

// Handlers reach this when the matching function in servicos_ is empty. It returns void, so a void
// lambda can show the message and leave in a single return statement.
void Indisponivel(const std::string& nome) {
    ui::ShowMessageBox(rtl::Format("A opção \"%s\" não está disponível nesta instalação.", nome), "Pedidos",
                       ui::MsgIcon::Information, ui::mbOk);
}

// fromStdString reads the bytes as UTF-8, so the accented literals of this file come out right
// only if they are stored as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A TDateTime counts days from 30/12/1899, with the time of day as the fraction. The cast drops
// the fraction: 45292.75 becomes 01/01/2024.
QDate ParaQDate(rtl::TDateTime d) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(d)); }
// The inverse of ParaQDate, giving midnight of the day. daysTo answers 0 for an invalid date,
// which would pass for 30/12/1899, so Filtro tests both dates before it converts them.
rtl::TDateTime DeQDate(const QDate& d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }

// $BBGGRR as a colour.
QColor Cor(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Names a column by meaning, because its position depends on the document type.
// TModeloLista::Coluna and IndiceDe translate between the two, and code outside the model should
// go through them rather than use fixed positions.
enum class TColunaLista {
    EnviarEmail,
    AprovarOrcamento,
    Id,
    Numero,
    Nome,
    Vendedor,
    Data,
    Valor,
    Status,
    StatusFat,
    Observacao,
    Pgto
};

}  // namespace

// The rows as the grid shows them, coloured by the list's legend.
class TModeloLista final : public QAbstractTableModel {
public:
    // Keeps a reference to the window's vector, not a copy, so that vector must outlive the model.
    // The order of the pushes is the order on screen. Quotes have the approval column and no
    // invoicing status, the other types the reverse, so Id is at position 2 in a quote list and at
    // 1 elsewhere.
    TModeloLista(const std::vector<TLinhaLista>& linhas, bool orcamentos) : linhas_(linhas), orcamentos_(orcamentos) {
        colunas_ = {TColunaLista::EnviarEmail};
        if (orcamentos_) colunas_.push_back(TColunaLista::AprovarOrcamento);
        for (TColunaLista c : {TColunaLista::Id, TColunaLista::Numero, TColunaLista::Nome, TColunaLista::Vendedor,
                               TColunaLista::Data, TColunaLista::Valor, TColunaLista::Status})
            colunas_.push_back(c);
        if (!orcamentos_) colunas_.push_back(TColunaLista::StatusFat);
        colunas_.push_back(TColunaLista::Observacao);
        colunas_.push_back(TColunaLista::Pgto);
    }
    // The rows replaced between the two calls.
    void InicioRecarga() { beginResetModel(); }
    // Closes what InicioRecarga opened. The new count has to be in place before endResetModel,
    // since the view asks for the number of rows again at that moment.
    void FimRecarga() {
        mostradas_ = static_cast<int>(linhas_.size());
        endResetModel();
    }
    // The grid shows the rows appended to the list since the last call: they
    // are read straight into the list, out of the grid's sight until then.
    void MostrarNovas() {
        // With 100 rows shown and 600 in the list, rows 100 to 599 are announced and the count
        // becomes 600.
        const int total = static_cast<int>(linhas_.size());
        // With nothing new there is no valid range to announce: beginInsertRows needs a last row
        // that is not before the first.
        if (total <= mostradas_) return;
        beginInsertRows(QModelIndex(), mostradas_, total - 1);
        mostradas_ = total;
        endInsertRows();
    }
    // The rows still to be read come when the view scrolls to the end.
    std::function<bool()> temMais;
    // Montar fills in both functions. While either is empty, the model simply loads nothing on its
    // own.
    std::function<void()> buscarMais;
    // Only the root, which Qt passes as an invalid parent, has rows; a cell has no children to
    // fetch. The answer comes from the window, which still has rows to read while its cursor
    // exists.
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && temMais && temMais(); }
    void fetchMore(const QModelIndex& p) override {
        if (!p.isValid() && buscarMais) buscarMais();
    }
    // The index must be between 0 and columnCount - 1. dbgResultadosCellClick turns away a
    // negative column before it calls this.
    TColunaLista Coluna(int i) const { return colunas_[static_cast<std::size_t>(i)]; }
    // Gives -1 when the document type lacks the column, such as the approval column outside the
    // quotes. The callers that ask for an optional column test for that before using the result.
    int IndiceDe(TColunaLista c) const {
        for (std::size_t i = 0; i < colunas_.size(); ++i)
            if (colunas_[i] == c) return static_cast<int>(i);
        return -1;
    }
    // Answers the announced count and not the vector's size. While BuscarMais is appending a batch
    // the two differ, and the grid must not see rows that may still be taken back if the batch
    // fails.
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : mostradas_; }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : static_cast<int>(colunas_.size()); }
    // The two picture columns show only dots as their heading, so their tooltip is what tells the
    // user what they do. The value column's heading depends on the document type.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal) return {};
        const TColunaLista c = Coluna(section);
        if (role == Qt::ToolTipRole) {
            if (c == TColunaLista::EnviarEmail) return QString("Enviar e-mail");
            if (c == TColunaLista::AprovarOrcamento) return QString("Aprovar orçamento");
            return {};
        }
        if (role != Qt::DisplayRole) return {};
        switch (c) {
            case TColunaLista::EnviarEmail:
            case TColunaLista::AprovarOrcamento:
                return QString("...");
            case TColunaLista::Id:
                return QString("#");
            case TColunaLista::Numero:
                return QString("Numero");
            case TColunaLista::Nome:
                return QString("Nome");
            case TColunaLista::Vendedor:
                return QString("Vendedor");
            case TColunaLista::Data:
                return QString("Data");
            case TColunaLista::Valor:
                return orcamentos_ ? QString("Vr Orçamento") : QString("Vr Pedido");
            case TColunaLista::Status:
                return QString("Status");
            case TColunaLista::StatusFat:
                return QString("Status Fat.");
            case TColunaLista::Observacao:
                return QString("Observação");
            case TColunaLista::Pgto:
                return QString("Forma de Pgto.");
        }
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        // The row is below mostradas_, which does not exceed the vector's size outside a reload,
        // so the access stays in range.
        const TLinhaLista& l = linhas_[static_cast<std::size_t>(index.row())];
        const TColunaLista c = Coluna(index.column());
        switch (role) {
            case Qt::DisplayRole:
                return Texto(l, c);
            case Qt::TextAlignmentRole:
                if (c == TColunaLista::Valor || c == TColunaLista::Numero || c == TColunaLista::Id)
                    return int(Qt::AlignRight | Qt::AlignVCenter);
                return {};
            case Qt::ToolTipRole:
                if (c == TColunaLista::AprovarOrcamento) return QString("Clique aqui para aprovar o orçamento");
                if (c == TColunaLista::EnviarEmail) return QString("Enviar e-mail");
                return {};
            // The tests run from top to bottom and the first that matches decides, so a cancelled
            // order that was also unified keeps the cancelled colour. Cor takes the bytes as blue,
            // green, red: 0x8080FF is red 255, green 128, blue 128, a light red.
            case Qt::BackgroundRole: {
                if (l.pedidoIdOrigem && l.status == "C") return Cor(0x8080FF);
                if (l.status == "C") return Cor(0x8080FF);
                if (l.status == "D") return Cor(0xFDD279);
                if (l.pedidoIdUnificado) return Cor(0xDBFFB7);
                // The invoiced colour needs all three conditions: an invoiced order that still has
                // one pending conference does not get it.
                if (l.status != "I" && l.conferenciasPendentes <= 0 && l.faturado) return Cor(0xC0DCC0);
                // An empty value leaves the row with the grid's ordinary background.
                return {};
            }
            // Follows its own order of tests, apart from the background's. A cancelled row is
            // written in white, but in black when it has an order of origin.
            case Qt::ForegroundRole: {
                if (l.pedidoIdOrigem && l.status == "C") return QColor(Qt::black);
                if (l.status == "I") return QColor(Qt::blue);
                if (l.status == "C") return QColor(Qt::white);
                // Pending conferences come ahead of the colours for B and P: a B order with two
                // pending is black, and the bold of the font role marks it instead of the red.
                if (l.status == "D" || l.conferenciasPendentes > 0) return QColor(Qt::black);
                if (l.status == "B") return QColor(Qt::red);
                if (l.status == "P") return QColor(Qt::darkGreen);
                return QColor(Qt::black);
            }
            case Qt::FontRole: {
                // Bold marks rows with pending conferences, except in statuses I, C and D. Montar
                // measures the invoicing status column in bold for this reason.
                if (l.conferenciasPendentes > 0 && l.status != "I" && l.status != "C" && l.status != "D") {
                    QFont f;
                    f.setBold(true);
                    return f;
                }
                return {};
            }
            default:
                return {};
        }
    }

private:
    // Builds the text of one cell. It is static and takes only the row, so whatever is shown must
    // already be in TLinhaLista; nothing is read from the database while the grid paints.
    static QVariant Texto(const TLinhaLista& l, TColunaLista c) {
        switch (c) {
            case TColunaLista::EnviarEmail:
                return QString::fromUtf8("\u2709");
            case TColunaLista::AprovarOrcamento:
                // A row with status D shows no tick, and dbgResultadosCellClick ignores a click on
                // its empty cell. The two conditions have to change together.
                return l.status == "D" ? QString() : QString::fromUtf8("\u2714");
            case TColunaLista::Id:
                return l.id;
            case TColunaLista::Numero:
                // The number is filled with zeros to six digits: 42 shows as 000042, while a
                // longer number is shown whole.
                return Q(rtl::Format("%.6d", l.numero));
            case TColunaLista::Nome:
                return Q(l.nomeCliente);
            case TColunaLista::Vendedor:
                return Q(l.apelido);
            case TColunaLista::Data:
                return ParaQDate(l.dataEmissao).toString("dd/MM/yyyy");
            case TColunaLista::Valor:
                // The mask keeps one digit before the decimal separator and two after it, so a
                // zero value shows as zero with two decimals and not as an empty cell.
                return Q(rtl::FormatFloat("###,###,##0.00", l.valorPedido));
            case TColunaLista::Status:
                return Q(l.DescStatus());
            case TColunaLista::StatusFat:
                return Q(l.DescStatusFat());
            case TColunaLista::Observacao:
                return Q(l.observacao);
            case TColunaLista::Pgto:
                return Q(l.descPgto);
        }
        return {};
    }

    // The window's own storage. The window changes it only between InicioRecarga and FimRecarga,
    // or by appending rows that MostrarNovas announces afterwards.
    const std::vector<TLinhaLista>& linhas_;
    int mostradas_ = 0;  // the first rows of the list, those the grid knows
    bool orcamentos_;
    // The position here is the grid's section number; it is filled once in the constructor and
    // stays the same for the life of the model.
    std::vector<TColunaLista> colunas_;
};

// ---- TfrmListaRoderad

TfrmListaRoderad::TfrmListaRoderad(char tipo, TAmbienteListaRoderad ambiente, QWidget* parent)
    : QDialog(parent), regras_(tipo, std::move(ambiente)) {
    // regras_ is already built at this point, and Montar needs it for the document type, the
    // rights and the connection. servicos_ is set later through SetServicos, so the handlers test
    // each service when they run and not here.
    Montar();
}

// Type V has no case of its own in Montar and takes the default title and the white background.
TfrmListaRoderad::TfrmListaRoderad(const TContextoPrograma& contexto, QWidget* parent)
    : TfrmListaRoderad('V', TAmbienteListaRoderad::Padrao(contexto), parent) {}

// Defined in this file because modelo_ is a unique_ptr to TModeloLista, and deleting it needs the
// complete class, which exists only here.
TfrmListaRoderad::~TfrmListaRoderad() = default;

// Builds the window in a fixed order: filter boxes, model and grid, buttons, rights and defaults,
// menu, and the signals last. Connecting late keeps the initial values from setting off handlers
// that use widgets not yet created. It runs no search; the first activation of the window does
// that, in event.
void TfrmListaRoderad::Montar() {
    const char tipo = regras_.TipoPedido();
    setObjectName("frmListaRoderad");
    switch (tipo) {
        case 'P':
            setWindowTitle(Q("Lista de Pré-Vendas"));
            break;
        case 'O':
            setWindowTitle("Lista de Orcamentos");
            break;
        case 'S':
            setWindowTitle(Q("Lista de Serviços"));
            break;
        case 'T':
            setWindowTitle(Q("Lista de Documentos Auxiliares de Transferência"));
            break;
        default:
            setWindowTitle("Lista de Roderad");
            break;
    }
    // Quotes and services get their own background so that the lists can be told apart; the other
    // types stay white. Read as blue, green, red, 0xD3E1F1 is red 241, green 225, blue 211.
    QColor fundo = Qt::white;
    if (tipo == 'O') fundo = Cor(0xD3E1F1);
    if (tipo == 'S') fundo = Cor(0xBDDBB9);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, fundo);
    setPalette(pal);
    setAutoFillBackground(true);
    // Wide enough for every column of the grid, within the screen.
    QSize tamanho(1180, 600);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        tamanho = tamanho.boundedTo(tela->availableGeometry().size());
    resize(tamanho);

    auto* raiz = new QVBoxLayout(this);
    auto* linhaFiltro = new QHBoxLayout;
    linhaFiltro->addWidget(new QLabel("Pesquisar por:", this));
    cboCampo = new QComboBox(this);
    cboCampo->setObjectName("cboCampo");
    // The position of each entry is a contract: Filtro casts it to TCampoFiltro, cboCampoChange
    // uses it as the index in filtros_, and F5 to F9 map to 0 to 4. An entry that is moved or
    // inserted must be moved in all of them.
    cboCampo->addItems({"Numero Pedido", Q("Data Emissão"), "Nome Cliente", "Status Pedido", Q("Observação")});
    cboCampo->setToolTip(
        Q("Informe o tipo de campo para realizar a pesquisa:\nF5. Pesquisa pelo número do pedido;\n"
          "F6. Pesquisa pela data de emissão;\nF7. Pesquisa pelo nome do cliente;\n"
          "F8. Pesquisa pelo status do pedido;\nF9. Pesquisa pela observação do pedido."));
    linhaFiltro->addWidget(cboCampo);

    edtPedido_Id = new QLineEdit(this);
    edtPedido_Id->setObjectName("edtPedido_Id");
    // A whole number of the number rule ("1.500" is 1500, whatever the
    // locale), of at most nine digits: a text it cannot take is refused in words.
    ui::SomenteNumeros(edtPedido_Id, 0);
    // Nine digits reach at most 999,999,999, which fits in an int, so the conversion in Filtro
    // cannot overflow.
    ui::LimitarCaixa(edtPedido_Id, db::TTamanhoColuna{db::ftInteger, 0, 9, 0});
    fmePeriodo1 = new QWidget(this);
    fmePeriodo1->setObjectName("fmePeriodo1");
    auto* periodo = new QHBoxLayout(fmePeriodo1);
    periodo->setContentsMargins(0, 0, 0, 0);
    // The dates are typed or picked from a calendar; a text that is no date is
    // refused when the box is left, never taken for another date.
    dtpInicio = new ui::TCaixaDataCalendario(QDate::currentDate(), fmePeriodo1);
    dtpFim = new ui::TCaixaDataCalendario(QDate::currentDate(), fmePeriodo1);
    dtpInicio->setObjectName("dtpInicio");
    dtpFim->setObjectName("dtpFim");
    // As wide as a date and the calendar's button.
    for (ui::TCaixaDataCalendario* d : {dtpInicio, dtpFim})
        d->setMaximumWidth(d->fontMetrics().horizontalAdvance(QString("00/00/00000")) + 40);
    periodo->addWidget(dtpInicio);
    periodo->addWidget(new QLabel("a", fmePeriodo1));
    periodo->addWidget(dtpFim);
    periodo->addStretch(1);
    edtNome = new QLineEdit(this);
    edtNome->setObjectName("edtNome");
    cboStatus = new QComboBox(this);
    cboStatus->setObjectName("cboStatus");
    // Filtro hands over the position and not the text, so the order of the entries carries
    // meaning. Position 1, the open orders, is also the default chosen further down.
    cboStatus->addItems({"Todos", "Aberto", "Baixado", "Cancelado", "Aguardando Pagamento", Q("Aguardando Análise")});
    edtObservacao = new QLineEdit(this);
    edtObservacao->setObjectName("edtObservacao");
    // A name or an observation takes at most what its column holds.
    if (const TAmbienteCancPedido& b = regras_.Ambiente().base; b.database && b.transacao) {
        // The sizes are read from the database, which takes both a connection and a transaction. A
        // window built without them still works, with no limit set here on the two boxes.
        ui::LimitarCaixa(edtNome, db::TamanhoColuna(*b.database, *b.transacao, "RODERAD", "NOMECLIENTE"));
        ui::LimitarCaixa(edtObservacao, db::TamanhoColuna(*b.database, *b.transacao, "RODERAD", "OBSERVACAO"));
    }
    // Names and observations are typed in upper case.
    for (QLineEdit* e : {edtNome, edtObservacao})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the cursor to the end, so typing in the middle of a name would jump
            // there after each letter; the position is kept and put back. setText does not emit
            // textEdited, so this handler does not call itself.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    // Same order as the entries of cboCampo. The period goes in as its frame, so that both dates
    // and the label between them are hidden and shown together.
    filtros_[0] = edtPedido_Id;
    filtros_[1] = fmePeriodo1;
    filtros_[2] = edtNome;
    filtros_[3] = cboStatus;
    filtros_[4] = edtObservacao;
    for (QWidget* w : filtros_) linhaFiltro->addWidget(w, 1);
    btnAtualizar = new QPushButton("Pesq&uisar", this);
    btnAtualizar->setObjectName("btnAtualizar");
    linhaFiltro->addWidget(btnAtualizar);
    raiz->addLayout(linhaFiltro);

    modelo_ = std::make_unique<TModeloLista>(linhas_, regras_.Orcamentos());
    // A cursor that exists means that rows are still to be read. The search and BuscarMais drop it
    // at the last row, and this answer relies on that.
    modelo_->temMais = [this] { return cursor_ != nullptr; };
    modelo_->buscarMais = [this] { ui::CallHandler([this] { BuscarMais(kLoteLista); }); };
    // A single shot with no delay fires once the event loop has dealt with what is waiting.
    // BuscarMais arms it again after each batch, so keys and clicks are handled between batches
    // and the window does not freeze on a long list.
    continuar_ = new QTimer(this);
    continuar_->setSingleShot(true);
    continuar_->setInterval(0);
    connect(continuar_, &QTimer::timeout, this, [this] { ui::CallHandler([this] { BuscarMais(kLoteLista); }); });
    dbgResultados = new QTableView(this);
    dbgResultados->setObjectName("dbgResultados");
    dbgResultados->setModel(modelo_.get());
    dbgResultados->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgResultados->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgResultados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgResultados->verticalHeader()->hide();
    dbgResultados->horizontalHeader()->setStretchLastSection(true);
    dbgResultados->setContextMenuPolicy(Qt::CustomContextMenu);
    // The "#" column is shown only to the user with code 0.
    dbgResultados->setColumnHidden(modelo_->IndiceDe(TColunaLista::Id), regras_.Ambiente().codUsuario != 0);
    // A value, a number and a date are shown whole: in a smaller type, or in
    // a wider column when no type fits.
    dbgResultados->setItemDelegate(new ui::TDelegadoTextoInteiro(*dbgResultados, [this](const QModelIndex& i) {
        const TColunaLista c = modelo_->Coluna(i.column());
        return c == TColunaLista::Valor || c == TColunaLista::Numero || c == TColunaLista::Id ||
               c == TColunaLista::Data;
    }));
    // A column that the type lacks gives -1 and is skipped. The invoicing status is measured
    // below, and the last column stretches over the space that is left.
    for (auto [coluna, largura] :
         {std::pair{TColunaLista::EnviarEmail, 28}, std::pair{TColunaLista::AprovarOrcamento, 28},
          std::pair{TColunaLista::Id, 60}, std::pair{TColunaLista::Numero, 70}, std::pair{TColunaLista::Nome, 240},
          std::pair{TColunaLista::Data, 85}, std::pair{TColunaLista::Valor, 90}, std::pair{TColunaLista::Status, 130}})
        if (const int i = modelo_->IndiceDe(coluna); i >= 0) dbgResultados->setColumnWidth(i, largura);
    // The invoicing status column takes the width of its heading or of its
    // longest text (bold on rows with pending conferences), whichever is wider.
    if (const int i = modelo_->IndiceDe(TColunaLista::StatusFat); i >= 0) {
        // The text is measured in bold even though most rows may be plain, because the same text
        // is wider in bold and would be cut on rows with pending conferences.
        QFont negrito = dbgResultados->font();
        negrito.setBold(true);
        const QFontMetrics textos(negrito);
        const QFontMetrics titulo(dbgResultados->horizontalHeader()->font());
        const int largura =
            std::max({textos.horizontalAdvance(Q(TLinhaLista{}.DescStatusFat())),
                      textos.horizontalAdvance(QString("Faturado")), titulo.horizontalAdvance(QString("Status Fat."))});
        // Adds room for the margins on both sides, the sort mark and 8 pixels to spare. With a
        // text of 90, a margin of 4 and a mark of 10, the column gets 90 + 8 + 10 + 8 = 116.
        dbgResultados->setColumnWidth(i, largura + 2 * dbgResultados->style()->pixelMetric(QStyle::PM_HeaderMargin) +
                                             dbgResultados->style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 8);
    }
    // No heading is cut ("Vr Orçamento" is wider than the order's "Vr Pedido").
    {
        const QFontMetrics titulo(dbgResultados->horizontalHeader()->font());
        const int margens = 2 * dbgResultados->style()->pixelMetric(QStyle::PM_HeaderMargin) +
                            dbgResultados->style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 8;
        for (int i = 0; i < modelo_->columnCount(QModelIndex()); ++i) {
            // The narrow picture columns ("...") keep their width.
            if (modelo_->Coluna(i) == TColunaLista::EnviarEmail || modelo_->Coluna(i) == TColunaLista::AprovarOrcamento)
                continue;
            const int minima =
                titulo.horizontalAdvance(modelo_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString()) + margens;
            // Only widens: a column of 90 whose heading needs 95 becomes 95, and one of 240 stays
            // as it is. This is why it comes after the fixed widths.
            if (dbgResultados->columnWidth(i) < minima) dbgResultados->setColumnWidth(i, minima);
        }
    }
    raiz->addWidget(dbgResultados, 1);

    auto* botoes = new QHBoxLayout;
    btnOk = new QPushButton("&Visualizar", this);
    btnOk->setToolTip("Abre o pedido para visualização (somente leitura)");
    btnEditar = new QPushButton("&Editar", this);
    btnEditar->setToolTip(Q("Abre o pedido para edição"));
    btnEstornar = new QPushButton("&Estornar", this);
    btnEstornar->setToolTip("Estorna o pedido, mudando de finalizado p/ aberto)");
    btnCancelar = new QPushButton("&Cancelar", this);
    btnProcessarConferenciasEntrada = new QPushButton(Q("Processar Conferências de Entrada"), this);
    btnEnviarRendiva = new QPushButton("Enviar para plataforma Rendiva", this);
    btnFechar = new QPushButton("&Fechar", this);
    btnOk->setObjectName("btnOk");
    btnEditar->setObjectName("btnEditar");
    btnEstornar->setObjectName("btnEstornar");
    btnCancelar->setObjectName("btnCancelar");
    btnProcessarConferenciasEntrada->setObjectName("btnProcessarConferenciasEntrada");
    btnEnviarRendiva->setObjectName("btnEnviarRendiva");
    btnFechar->setObjectName("btnFechar");
    for (QPushButton* b :
         {btnOk, btnEditar, btnEstornar, btnCancelar, btnProcessarConferenciasEntrada, btnEnviarRendiva, btnFechar}) {
        // In a dialog an auto-default button would take Enter even while the focus is elsewhere.
        // With that off for these buttons, TeclaEnter decides what Enter does.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    auto* barra = new QStatusBar(this);
    pnlStatus[0] = new QLabel(this);
    pnlStatus[1] = new QLabel(Q("<F5> No. Pedido  -  <F6> Data de Emissão  -  <F7> Nome do Cliente  -  <F8> Status do "
                                "pedido  -  <F9> Observação do pedido."),
                              this);
    for (int i = 0; i < 2; ++i) pnlStatus[i]->setObjectName(QString("pnlStatus%1").arg(i));
    barra->addWidget(pnlStatus[0]);
    barra->addWidget(pnlStatus[1], 1);
    raiz->addWidget(barra);

    // The company's parameters and the user's rights.
    const TAmbienteCancPedido& base = regras_.Ambiente().base;
    // Hiding the button also switches off the operation: actEstornarExecute refuses to run while
    // the button is hidden.
    if (base.conferenciaWms) btnEstornar->hide();
    btnEnviarRendiva->setVisible(base.integracaoRendiva);
    btnProcessarConferenciasEntrada->setVisible(base.conferenciaWms);
    // Quotes, and users who may see everything, start with all statuses; anyone else starts with
    // the open orders.
    cboStatus->setCurrentIndex(regras_.VerTodos() || regras_.Orcamentos() ? 0 : 1);
    cboCampo->setCurrentIndex(1);
    // The combo's signal is connected only further down, so the change of index above does not
    // reach this method by itself. Without the call all five filters would be visible at once.
    cboCampoChange();

    // Answers false when there is no authorization object, so the entries that depend on a right
    // start disabled. It holds a reference to base and is used only inside this method.
    auto tem = [&base](const char* chave) { return base.autorizacoes && base.autorizacoes->TemPermissao(chave); };
    mnuGrade = new QMenu(this);
    mnuGrade->setObjectName("mnuGrade");
    mnuVisualizar = mnuGrade->addAction("&Visualizar", this, [this] { actAbrirSomenteLeituraExecute(); });
    mnuVisualizar->setObjectName("mnuVisualizar");
    mnuGrade->setDefaultAction(mnuVisualizar);
    mnuEditar = mnuGrade->addAction("&Editar", this, [this] { actAbrirExecute(); });
    mnuEditar->setObjectName("mnuEditar");
    mnuGrade->addSeparator();
    mnuEstornar = mnuGrade->addAction("&Estornar", this, [this] { actEstornarExecute(); });
    mnuEstornar->setObjectName("mnuEstornar");
    // The menu entry has one condition more than the button: with codCliente 3 and no WMS
    // conference the entry is hidden while the button stays.
    mnuEstornar->setVisible(base.codCliente != 3 && !base.conferenciaWms);
    mnuEnviarRendiva =
        mnuGrade->addAction("Enviar para plataforma Rendiva", this, [this] { actEnviarParaRendivaExecute(); });
    mnuEnviarRendiva->setObjectName("mnuEnviarRendiva");
    mnuEnviarRendiva->setVisible(base.integracaoRendiva);
    mnuGrade->addSeparator();
    // The menu shows the grid's keys (keyPressEvent handles them).
    actImprimirRomaneioSeparacaoCompleto = mnuGrade->addAction(Q("Imprimir Romaneio de Separação (Todos os itens)"),
                                                               this, [this] { ImprimirRomaneioSeparacao(true); });
    actImprimirRomaneioSeparacaoCompleto->setObjectName("actImprimirRomaneioSeparacaoCompleto");
    actImprimirRomaneioSeparacaoCompleto->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    actImprimirRomaneioSeparacaoParcial =
        mnuGrade->addAction(Q("Imprimir Romaneio de Separação (Somente itens adicionados)"), this,
                            [this] { ImprimirRomaneioSeparacao(false); });
    actImprimirRomaneioSeparacaoParcial->setObjectName("actImprimirRomaneioSeparacaoParcial");
    actImprimirRomaneioSeparacaoParcial->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuGrade->addSeparator();
    mnuCancelar = mnuGrade->addAction("&Cancelar", this, [this] { actCancelarExecute(); });
    mnuCancelar->setObjectName("mnuCancelar");
    mnuGrade->addSeparator();
    QAction* hist = mnuGrade->addAction(Q("Histórico do Pedido"), this, [this] { mnuRoderadHistClick(); });
    // The right is read once, while the window is built. AtualizarAcoes does not touch this entry,
    // nor the two for posting history and listing reservations, so they can also be chosen with no
    // row selected.
    hist->setEnabled(tem("REL_HIST_PED"));
    QAction* lanc = mnuGrade->addAction(Q("Lançar Histórico"), this, [this] { mnuLancHistPedClick(); });
    lanc->setEnabled(tem("LAN_HIST_PED"));
    mnuGrade->addSeparator();
    QAction* reservas = mnuGrade->addAction("Listar Reservas de Estoque", this, [this] { actListarReservasExecute(); });
    reservas->setEnabled(tem("REL_RESERV_PED"));
    // Only a quote list creates this action. In the others the pointer stays null, and
    // AtualizarAcoes tests it before use.
    if (regras_.Orcamentos()) {
        mnuAprovarOrcamento = mnuGrade->addAction(Q("Aprovar orçamento"), this, [this] {
            const TLinhaLista* l = LinhaAtual();
            // Runs only when the action is enabled for the row.
            if (!l || !TListaRoderad::PodeAprovar(*l)) return;
            AprovarOrcamento(l->id);
        });
        mnuAprovarOrcamento->setObjectName("mnuAprovarOrcamento");
    }
    // The position of the request is relative to the grid's viewport, not to the grid with its
    // header, so it has to be mapped from the viewport.
    connect(dbgResultados, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuGrade->popup(dbgResultados->viewport()->mapToGlobal(p)); });

    connect(cboCampo, &QComboBox::currentIndexChanged, this, [this] { cboCampoChange(); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { btnAtualizarClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { actAbrirSomenteLeituraExecute(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { actAbrirExecute(); });
    connect(btnEstornar, &QPushButton::clicked, this, [this] { actEstornarExecute(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { actCancelarExecute(); });
    connect(btnProcessarConferenciasEntrada, &QPushButton::clicked, this,
            [this] { actProcessarConferenciasEntradaExecute(); });
    connect(btnEnviarRendiva, &QPushButton::clicked, this, [this] { actEnviarParaRendivaExecute(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgResultados, &QTableView::doubleClicked, this, [this] { dbgResultadosDblClick(); });
    // Only the column is passed on: the click has already made its row the current one, and the
    // handler takes it from LinhaAtual.
    connect(dbgResultados, &QTableView::clicked, this,
            [this](const QModelIndex& i) { dbgResultadosCellClick(i.column()); });
    // The view makes its selection model when it receives a model, so this connection must come
    // after setModel and would be lost if another model were set.
    connect(dbgResultados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { AtualizarAcoes(); });
    // No row is selected yet, so this leaves the buttons that need one disabled until the first
    // search.
    AtualizarAcoes();
}

// Gives null when there is no current row. The pointer goes into linhas_ and dies when a search
// replaces the rows or a batch makes the vector grow, so the handlers that may search again copy
// the row, or its id, first.
const TLinhaLista* TfrmListaRoderad::LinhaAtual() const {
    const int r = dbgResultados->currentIndex().row();
    if (r < 0 || r >= static_cast<int>(linhas_.size())) return nullptr;
    return &linhas_[static_cast<std::size_t>(r)];
}

// Uses the number column because the Id column may be hidden. AtualizarAcoes is called here as
// well, since the view sends no signal when the row was already the current one.
void TfrmListaRoderad::SelecionarLinha(int indice) {
    dbgResultados->setCurrentIndex(modelo_->index(indice, modelo_->IndiceDe(TColunaLista::Numero)));
    AtualizarAcoes();
}

void TfrmListaRoderad::cboCampoChange() {
    for (QWidget* w : filtros_) w->hide();
    const int i = cboCampo->currentIndex();
    // With no entry chosen the index is -1 and all the filters stay hidden.
    if (i >= 0 && i < 5) filtros_[i]->show();
}

// Turns the boxes into a filter, or stops the search with an exception when the chosen field is
// not usable. The other boxes are copied too, and campo tells which one counts; the dates are
// filled in only for a search by date.
TFiltroLista TfrmListaRoderad::Filtro() const {
    TFiltroLista f;
    f.campo = static_cast<TCampoFiltro>(cboCampo->currentIndex());
    // An empty box searches number 0; a text the box refuses searches nothing.
    if (f.campo == TCampoFiltro::Numero) ui::ConferirNumero(edtPedido_Id);
    // The number is demanded only when it is the chosen field. A refused text left in the hidden
    // number box therefore becomes 0 and does not hold up a search by name.
    const std::optional<double> numero = ui::NumeroDaCaixa(edtPedido_Id);
    f.numero = numero && ui::RecusaDoNumero(edtPedido_Id).empty() ? static_cast<int>(*numero) : 0;
    if (f.campo == TCampoFiltro::Data) {
        // A date box left with a text that is no date says so itself: the
        // search stops without a word more, the focus on that box.
        for (ui::TCaixaDataCalendario* d : {dtpInicio, dtpFim})
            if (!d->date().isValid()) {
                d->setFocus();
                rtl::Abort();
            }
        // Reached only with two valid dates. The converted values carry no time, so the final date
        // stands for the start of that day.
        f.inicio = DeQDate(dtpInicio->date());
        f.fim = DeQDate(dtpFim->date());
        // A period that ends before it starts is refused in words, as the reports' periods are.
        if (dtpInicio->date() > dtpFim->date()) {
            // The comparison is strict, so 10/03 to 10/03 is accepted as a period of one day,
            // while 10/03 to 09/03 stops here.
            ui::MostrarAviso("A data inicial não pode ser maior que a final!");
            dtpInicio->setFocus();
            rtl::Abort();
        }
    }
    f.nome = edtNome->text().toStdString();
    f.status = cboStatus->currentIndex();
    f.observacao = edtObservacao->text().toStdString();
    return f;
}

// A fingerprint of the filter exactly as typed. It validates nothing, so it can be taken even when
// Filtro refuses the same contents. event compares it with the last failed search; a new filter
// box has to be added here, or changing it would not let the window search again.
QStringList TfrmListaRoderad::TextosFiltro() const {
    return {QString::number(cboCampo->currentIndex()),
            edtPedido_Id->text(),
            dtpInicio->text(),
            dtpFim->text(),
            edtNome->text(),
            QString::number(cboStatus->currentIndex()),
            edtObservacao->text()};
}

// Opens the new cursor and reads its first page aside, and only then swaps them in, selects the
// row that was current before and arms the timer for the rest. If anything fails earlier, the old
// rows, their cursor and the selection are untouched.
void TfrmListaRoderad::btnAtualizarClick() {
    // The grid is frozen until the end, whatever happens.
    struct TCongelado {
        QTableView* g;
        explicit TCongelado(QTableView* grade) : g(grade) { g->setUpdatesEnabled(false); }
        // Runs on every way out, including the exceptions thrown below; otherwise the grid would
        // stay frozen after a failed search.
        ~TCongelado() { g->setUpdatesEnabled(true); }
    } congelado(dbgResultados);
    // The row is remembered by id because its position may change between searches. Zero stands
    // for no row.
    const std::int32_t idAntes = LinhaAtual() ? LinhaAtual()->id : 0;
    // The new search runs beside the rows shown, which stay as they are when
    // it fails.
    const QStringList textos = TextosFiltro();
    std::unique_ptr<TCursorLista> cursor;
    std::vector<TLinhaLista> novas;
    try {
        // Filtro is called inside the try on purpose: a filter it refuses is then recorded as
        // failed too, and the next activation of the window does not repeat the same refusal.
        cursor = regras_.Abrir(Filtro());
        cursor->Buscar(novas, kPrimeiraPaginaLista);
    } catch (const db::EDatabaseError& e) {
        pesquisaRecusada_ = textos;
        // The database's own message goes to the log, and the user gets a plain sentence in its
        // place.
        core::GetLogger()->Error(std::string("Pesquisa da lista de pedidos: ") + e.what());
        throw core::EValidationError(
            "Não foi possível pesquisar os pedidos com o filtro informado. Verifique o filtro e tente novamente.");
    } catch (...) {
        // Other exceptions, among them the silent stop raised by Filtro, are recorded and passed
        // on unchanged.
        pesquisaRecusada_ = textos;
        throw;
    }
    pesquisaRecusada_.reset();
    // The old search has to end before the rows are replaced. A batch still due from its cursor
    // would otherwise be appended to the new rows.
    continuar_->stop();
    cursor_.reset();
    idProcurado_ = 0;
    // The new rows take the place of the ones before in the same storage: the
    // window searches again on every activation, and a long list before would
    // otherwise hand its memory back to the system here only to take it again
    // as the rest of the rows come.
    modelo_->InicioRecarga();
    linhas_.assign(std::make_move_iterator(novas.begin()), std::make_move_iterator(novas.end()));
    // Kept only when rows remain. When the first page held them all, cursor_ stays null, which the
    // rest of the window reads as a complete list.
    if (!cursor->Fim()) cursor_ = std::move(cursor);
    modelo_->FimRecarga();
    // The first row is the fallback when the previous one is not on this page; -1 marks an empty
    // list, where nothing is selected.
    int linha = linhas_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].id == idAntes) linha = static_cast<int>(i);
    if (linha >= 0) SelecionarLinha(linha);
    // The row chosen before may still be among the rows to come.
    if (idAntes != 0 && (linha < 0 || linhas_[static_cast<std::size_t>(linha)].id != idAntes)) idProcurado_ = idAntes;
    MostrarQuantidade();
    // SelecionarLinha already does this, but it is not called for an empty list, and the buttons
    // must then be disabled.
    AtualizarAcoes();
    // The rest of the rows are read a batch at a time while the window waits
    // for the user.
    if (cursor_) continuar_->start();
}

// Appends the next rows to the list and shows them. It is called by the timer, by the grid on
// scrolling and by BuscarTodas, and does nothing once the list is complete. The order inside
// matters: read, drop a finished cursor, announce the rows, then select.
void TfrmListaRoderad::BuscarMais(int maximo) {
    if (!cursor_) return;
    // The rows come straight at the end of the list (no batch of their own
    // copied over afterwards); the grid learns of them once they are all in.
    const std::size_t antes = linhas_.size();
    try {
        cursor_->Buscar(linhas_, maximo);
    } catch (...) {
        // The rows of a batch that failed are not shown.
        linhas_.erase(linhas_.begin() + static_cast<std::ptrdiff_t>(antes), linhas_.end());
        // After a failure the search is not resumed: the rows already shown stay, and with no
        // cursor neither the timer nor scrolling asks for more until a new search.
        cursor_.reset();
        MostrarQuantidade();
        throw;
    }
    if (cursor_->Fim()) cursor_.reset();
    if (linhas_.size() > antes) {
        // Must come before the selection below: until the rows are announced, the model gives no
        // valid index for them. With 100 rows before and 600 after, row 350 exists for the grid
        // only from here on.
        modelo_->MostrarNovas();
        if (idProcurado_ != 0)
            for (std::size_t i = antes; i < linhas_.size(); ++i)
                if (linhas_[i].id == idProcurado_) {
                    // Cleared at the first match, so that later batches do not move the selection
                    // again.
                    idProcurado_ = 0;
                    SelecionarLinha(static_cast<int>(i));
                    break;
                }
    }
    // The list is complete, so an id that has not turned up is not in this search and is given up.
    if (!cursor_) idProcurado_ = 0;
    MostrarQuantidade();
    // Starting a timer that is already running only restarts it, so a batch brought by scrolling
    // does not leave two reads waiting.
    if (cursor_) continuar_->start();
}

// Reads the rest of the list in one go, without returning to the event loop between calls. A
// failing batch leaves the loop through its exception. A timer armed along the way finds no cursor
// and returns at once.
void TfrmListaRoderad::BuscarTodas() {
    continuar_->stop();
    while (cursor_) BuscarMais(-1);
}

// Counts the rows read so far, not the total of the search, so it rises as the batches arrive. 42
// rows show as 00042.
void TfrmListaRoderad::MostrarQuantidade() {
    pnlStatus[0]->setText(Q(rtl::Format("Qtde: %.5d", static_cast<int>(linhas_.size()))));
}

// Sets the buttons from the current row's status, and then the menu from the buttons. It has to
// run after every change of row or of the rows themselves. The execute methods repeat the tests,
// because a key can reach them without passing through a button.
void TfrmListaRoderad::AtualizarAcoes() {
    const TLinhaLista* l = LinhaAtual();
    const std::string status = l ? l->status : "";
    btnEditar->setEnabled(l && TListaRoderad::PodeEditar(status));
    btnOk->setEnabled(l && TListaRoderad::PodeVisualizar(status));
    btnCancelar->setEnabled(
        l && TListaRoderad::OferecerCancelar(status, TCancPedido::TemServicosExternos(regras_.Ambiente().base)));
    btnEstornar->setEnabled(l && TListaRoderad::PodeEstornar(status));
    // The same two statuses are tested in actEnviarParaRendivaExecute; the two places have to
    // agree.
    btnEnviarRendiva->setEnabled(l && (status == "A" || status == "P"));
    btnEnviarRendiva->setText(l && l->rendivaTransacaoId ? "Re-enviar para plataforma Rendiva"
                                                         : "Enviar para plataforma Rendiva");
    // A cancelled order's queue is not offered to be sent.
    btnProcessarConferenciasEntrada->setEnabled(
        l && (l->conferenciasPendentes >= 1 ||
              (l->filaWmsPendente >= 1 && brevanto::EtapaPermitida(brevanto::TEtapaPedido::EnviarWms, status))));
    // The context menu offers what the buttons offer for the row.
    mnuVisualizar->setEnabled(btnOk->isEnabled());
    mnuEditar->setEnabled(btnEditar->isEnabled());
    mnuEstornar->setEnabled(btnEstornar->isEnabled());
    mnuEnviarRendiva->setEnabled(btnEnviarRendiva->isEnabled());
    mnuCancelar->setEnabled(btnCancelar->isEnabled());
    actImprimirRomaneioSeparacaoCompleto->setEnabled(l && TListaRoderad::PodeImprimirRomaneio(status));
    actImprimirRomaneioSeparacaoParcial->setEnabled(l && TListaRoderad::PodeImprimirRomaneio(status));
    if (mnuAprovarOrcamento) mnuAprovarOrcamento->setEnabled(l && TListaRoderad::PodeAprovar(*l));
}

// The id comes by value because the refresh at the end replaces the rows it was taken from.
void TfrmListaRoderad::AprovarOrcamento(std::int32_t id) {
    ui::CallHandler([this, id] {
        // Returns before the refresh guard exists, so a missing service does not cause a new
        // search.
        if (!servicos_.aprovarOrcamento) return Indisponivel("Aprovar orçamento");
        // The list shows what the approval stored, whatever it answered.
        struct TAtualizar {
            TfrmListaRoderad* w;
            // Runs on success and on an exception alike. An exception that left a destructor would
            // end the program, so the refresh has its own CallHandler.
            ~TAtualizar() {
                ui::CallHandler([this] { w->btnAtualizarClick(); });
            }
        } atualizar{this};
        servicos_.aprovarOrcamento(id);
    });
}

// Opening means closing this window with an accepted result, which Selecionar then reads. When the
// rules return false or an exception is thrown, the window stays open.
void TfrmListaRoderad::Abrir(bool somenteLeitura) {
    const TLinhaLista* l = LinhaAtual();
    if (!l) return;
    // A copy, because the callback given to AbrirSelecionado searches again and would leave the
    // pointer dangling.
    const TLinhaLista linha = *l;
    ui::CallHandler([&] {
        if (regras_.AbrirSelecionado(linha, somenteLeitura, [this] { btnAtualizarClick(); })) {
            // The quote list checks the viewing right before it opens a row.
            if (regras_.Orcamentos()) {
                const std::string chave = TListaRoderad::ChaveVisualizacao("O");
                const TAmbienteCancPedido& base = regras_.Ambiente().base;
                // Without the right, or with no authorization object, someone has to grant it
                // through Autorizar. If nobody does, the exception leaves before done and the
                // quote is not opened.
                if (!base.autorizacoes || !base.autorizacoes->TemPermissao(chave)) {
                    std::optional<TAutorizacao> aut;
                    if (base.autorizacoes) aut = base.autorizacoes->Autorizar(chave, "");
                    if (!aut) throw core::EValidationError("Acesso negado!");
                    // The log is optional and records who granted the opening. The code is filled
                    // to three digits and the number to ten: 7 becomes 007 and 42 becomes
                    // 0000000042.
                    if (base.gravarLogAutorizacao)
                        base.gravarLogAutorizacao(rtl::Format(
                            "Autorizado abertura para visualização (%s) por %.3d-%s. Nº = %.10d",
                            brevanto::TBaseRoderad::SiglaDoTipo(linha.tipo), aut->codigo, aut->nome, linha.numero));
                }
            }
            done(QDialog::Accepted);
        }
    });
}

// The button, the menu and Enter in the grid all come here, and Enter does not look at the
// button's state, so the status is tested again.
void TfrmListaRoderad::actAbrirExecute() {
    if (const TLinhaLista* l = LinhaAtual(); l && TListaRoderad::PodeEditar(l->status)) Abrir(false);
}
void TfrmListaRoderad::actAbrirSomenteLeituraExecute() {
    if (const TLinhaLista* l = LinhaAtual(); l && TListaRoderad::PodeVisualizar(l->status)) Abrir(true);
}

void TfrmListaRoderad::dbgResultadosDblClick() {
    const TLinhaLista* l = LinhaAtual();
    if (!l) return;
    // A double click edits statuses P and A and opens the others read-only. Enter in the grid
    // differs: TeclaEnter edits only A.
    Abrir(!(l->status == "P" || l->status == "A"));
}

// Only the two picture columns react to a single click: the envelope on any row, and the tick on
// rows whose status is not D. A click elsewhere just selects.
void TfrmListaRoderad::dbgResultadosCellClick(int coluna) {
    const TLinhaLista* l = LinhaAtual();
    if (!l || coluna < 0) return;
    const TColunaLista c = modelo_->Coluna(coluna);
    const std::int32_t id = l->id;
    if (c == TColunaLista::EnviarEmail)
        ui::CallHandler([this, id] {
            if (!servicos_.enviarEmail) return Indisponivel("Enviar e-mail");
            servicos_.enviarEmail(id);
        });
    else if (c == TColunaLista::AprovarOrcamento && l->status != "D")
        AprovarOrcamento(id);
}

void TfrmListaRoderad::actCancelarExecute() {
    const TLinhaLista* l = LinhaAtual();
    if (!l || !TListaRoderad::OferecerCancelar(l->status, TCancPedido::TemServicosExternos(regras_.Ambiente().base)))
        return;
    const TLinhaLista linha = *l;
    ui::CallHandler([&] {
        // The new search runs in the destructor, after Cancelar has returned true. If it returns
        // false or throws, feito is still false and the list is left as it is.
        struct TAtualizar {
            TfrmListaRoderad* w;
            bool feito = false;
            ~TAtualizar() {
                if (feito) ui::CallHandler([this] { w->btnAtualizarClick(); });
            }
        } atualizar{this};
        atualizar.feito = regras_.Cancelar(linha);
    });
}

void TfrmListaRoderad::actEstornarExecute() {
    const TLinhaLista* l = LinhaAtual();
    // isVisibleTo asks whether the button would be visible with the window shown, so the answer
    // does not depend on the window being on screen. This is how the WMS setting that hides the
    // button also blocks the menu's path.
    if (!l || !TListaRoderad::PodeEstornar(l->status) || !btnEstornar->isVisibleTo(this)) return;
    const TLinhaLista linha = *l;
    ui::CallHandler([&] {
        if (regras_.Estornar(linha)) btnAtualizarClick();
    });
}

void TfrmListaRoderad::actEnviarParaRendivaExecute() {
    const TLinhaLista* l = LinhaAtual();
    if (!l || !(l->status == "A" || l->status == "P") || !regras_.Ambiente().base.integracaoRendiva) return;
    const std::int32_t id = l->id;
    ui::CallHandler([&] {
        auto servico = brevanto::CriarRendivaServicos(regras_.Ambiente().base.sessao);
        forms::TfrmDlgStatus* status = forms::TfrmDlgStatus::Exibir("Enviando a entrega...");
        // Closes the progress window on every way out, so that a failed sending does not leave it
        // on screen.
        struct TFechar {
            forms::TfrmDlgStatus* s;
            ~TFechar() { forms::TfrmDlgStatus::Fechar(s); }
        } fechar{status};
        servico->SetOnMensagem([status](const std::string& texto) {
            if (status) status->SetMensagem(texto);
        });
        std::int64_t transacao = 0;
        // A false answer shows no message here. The list is not searched again at this point
        // either, so the button's text changes to the re-send one only with the next search.
        if (servico->EnviarEntrega(id, transacao))
            ui::ShowMessageBox(rtl::Format("Operação realizada com sucesso. Transação No.: %d", transacao),
                               "Controle de entregas", ui::MsgIcon::Information, ui::mbOk);
    });
}

void TfrmListaRoderad::actProcessarConferenciasEntradaExecute() {
    const TLinhaLista* l = LinhaAtual();
    // One pending conference is enough, whatever the status. With none, at least one item in the
    // WMS queue is needed and the status must still allow sending: 0 conferences and 1 queued item
    // in a refused status stops here.
    if (!l || (l->conferenciasPendentes < 1 &&
               (l->filaWmsPendente < 1 || !brevanto::EtapaPermitida(brevanto::TEtapaPedido::EnviarWms, l->status))))
        return;
    const TLinhaLista linha = *l;
    ui::CallHandler([&] {
        regras_.ProcessarConferenciasEntrada(linha);
        btnAtualizarClick();
    });
}

void TfrmListaRoderad::mnuRoderadHistClick() {
    const TLinhaLista* l = LinhaAtual();
    // With no row selected the service receives id 0.
    const std::int32_t id = l ? l->id : 0;
    ui::CallHandler([&] {
        if (!servicos_.historico) return Indisponivel("Histórico do Pedido");
        servicos_.historico(id);
    });
}

void TfrmListaRoderad::mnuLancHistPedClick() {
    const TLinhaLista* l = LinhaAtual();
    const std::int32_t numero = l ? l->numero : 0;
    const std::int32_t id = l ? l->id : 0;
    const std::string tipo(1, regras_.TipoPedido());
    const TAmbienteCancPedido& base = regras_.Ambiente().base;
    ui::CallHandler([&] {
        // Both pointers are dereferenced in the next call, so a window built without a connection
        // has to stop here.
        if (!base.database || !base.transacao) throw core::EOperacaoInvalida("Lista de pedidos sem banco de dados");
        TfrmDlgLancHistPed::Executar(*base.database, *base.transacao, tipo, numero, id);
    });
}

void TfrmListaRoderad::actListarReservasExecute() {
    // The row's own order (its id): a number alone may name another company's.
    const TLinhaLista* l = LinhaAtual();
    const std::int32_t id = l ? l->id : 0;
    ui::CallHandler([&] {
        if (!servicos_.reservas) return Indisponivel("Listar Reservas de Estoque");
        servicos_.reservas(id);
    });
}

// Deals with two events before the dialog sees them: the early notice of F5 to F9, and the
// activation of the window, which starts a search.
bool TfrmListaRoderad::event(QEvent* e) {
    // F5 to F9 choose the filter here, ahead of the main window's shortcuts on them.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() == Qt::NoModifier && k->key() >= Qt::Key_F5 && k->key() <= Qt::Key_F9) {
            // Accepting the notice makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent, where the filter is chosen.
            e->accept();
            return true;
        }
    }
    // Every activation searches again with the current filter, unless that
    // filter's search just failed (its message closing activates the window
    // again).
    if (e->type() == QEvent::WindowActivate && !pesquisando_ &&
        !(pesquisaRecusada_ && *pesquisaRecusada_ == TextosFiltro())) {
        // A message shown during the search can take the activation away and give it back, which
        // would start a second search inside the first; the flag prevents that. After a refused
        // filter nothing runs on activation until one of its boxes changes.
        pesquisando_ = true;
        ui::CallHandler([this] { btnAtualizarClick(); });
        pesquisando_ = false;
    }
    return QDialog::event(e);
}

// The status is tested here because the keyboard shortcut comes straight to this method, whatever
// the state of the menu entries.
void TfrmListaRoderad::ImprimirRomaneioSeparacao(bool todosItens) {
    if (const TLinhaLista* l = LinhaAtual(); l && TListaRoderad::PodeImprimirRomaneio(l->status))
        ui::CallHandler([this, l, todosItens] {
            if (!servicos_.romaneio) return Indisponivel("Imprimir Romaneio de Separação");
            servicos_.romaneio(l->id, todosItens);
        });
}

void TfrmListaRoderad::keyPressEvent(QKeyEvent* e) {
    // Keeps only Shift, Ctrl and Alt, so that other bits, such as the keypad's, do not spoil the
    // exact comparisons. Ctrl+Shift+R matches neither combination and goes on to the dialog.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_R && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::AltModifier))) {
        // From the grid Ctrl+R is the partial list and Ctrl+Alt+R the full
        // one; elsewhere Ctrl+R is the full list.
        const bool grade = dbgResultados->hasFocus();
        if (mods == Qt::ControlModifier)
            ImprimirRomaneioSeparacao(!grade);
        else if (grade)
            ImprimirRomaneioSeparacao(true);
        // Ctrl+Alt+R outside the grid prints nothing, but the key still ends here.
        return;
    }
    if (e->modifiers() == Qt::NoModifier && e->key() >= Qt::Key_F5 && e->key() <= Qt::Key_F9) {
        // The codes of F5 to F9 are consecutive: F5 gives 0, F7 gives 2, which is the customer's
        // name, and F9 gives 4.
        const int i = e->key() - Qt::Key_F5;
        cboCampo->setCurrentIndex(i);
        // Called directly because the combo sends no signal when the field was already chosen. For
        // the period, the focus below goes to the first date, since filtros_[1] is only the frame
        // around both.
        cboCampoChange();
        (i == 1 ? static_cast<QWidget*>(dtpInicio) : filtros_[i])->setFocus();
        return;
    }
    if (ui::IsPlainEnter(*e)) {
        TeclaEnter();
        return;
    }
    // Everything else keeps the dialog's own behaviour, such as Esc closing the window.
    QDialog::keyPressEvent(e);
}

// Decides by the control that has the focus. The date boxes and the field list have no branch
// here, so Enter in them only moves on, and the search takes another key or the button.
void TfrmListaRoderad::TeclaEnter() {
    QWidget* foco = focusWidget();
    // In the number, name and observation boxes and the status list Enter searches.
    if (foco == edtPedido_Id || foco == edtNome || foco == edtObservacao || foco == cboStatus) {
        ui::CallHandler([this] { btnAtualizarClick(); });
        return;
    }
    // In the grid it opens the row: for editing when it is open, else to be viewed.
    if (foco == dbgResultados) {
        const TLinhaLista* l = LinhaAtual();
        if (l && l->status == "A")
            actAbrirExecute();
        else
            actAbrirSomenteLeituraExecute();
        return;
    }
    // A button with the focus takes Enter; elsewhere Enter moves to the next control.
    if (auto* botao = qobject_cast<QPushButton*>(foco)) {
        // A disabled button does nothing, yet Enter still stops here and does not move the focus.
        if (botao->isEnabled()) botao->click();
        return;
    }
    focusNextChild();
}

// Shows the list as a modal dialog and reports the chosen order. The two results are written only
// on Ok; after closing or cancelling, the caller's variables keep their values.
bool TfrmListaRoderad::Selecionar(const TContextoPrograma& contexto, std::int32_t& id, bool& somenteLeitura,
                                  const TServicosLista& servicos) {
    TfrmListaRoderad w(contexto);
    // Must come before ExecDialog: until then servicos_ is empty and the options that depend on it
    // would only say that they are unavailable.
    w.SetServicos(servicos);
    if (ui::ExecDialog(w) != ui::mrOk) return false;
    id = w.IdSelecionado();
    somenteLeitura = w.SomenteLeitura();
    return true;
}

// ---- descendants

TfrmListaPreVendas::TfrmListaPreVendas(const TContextoPrograma& contexto, QWidget* parent)
    : TfrmListaRoderad('P', TAmbienteListaRoderad::Padrao(contexto), parent) {}
// Repeats the base class's steps with its own window, because the static function there builds a
// type V list.
bool TfrmListaPreVendas::Selecionar(const TContextoPrograma& contexto, std::int32_t& id, bool& somenteLeitura,
                                    const TServicosLista& servicos) {
    TfrmListaPreVendas w(contexto);
    w.SetServicos(servicos);
    if (ui::ExecDialog(w) != ui::mrOk) return false;
    id = w.IdSelecionado();
    somenteLeitura = w.SomenteLeitura();
    return true;
}

TfrmListaOrcamentos::TfrmListaOrcamentos(const TContextoPrograma& contexto, QWidget* parent)
    : TfrmListaRoderad('O', TAmbienteListaRoderad::Padrao(contexto), parent) {}
// Returns only the id: unlike the pre-sale list, it does not tell the caller whether the row was
// opened read-only.
bool TfrmListaOrcamentos::Selecionar(const TContextoPrograma& contexto, std::int32_t& id,
                                     const TServicosLista& servicos) {
    TfrmListaOrcamentos w(contexto);
    w.SetServicos(servicos);
    if (ui::ExecDialog(w) != ui::mrOk) return false;
    id = w.IdSelecionado();
    return true;
}

// Differs from the base only in the document type, from which Montar takes the title and the
// background colour.
TfrmListaServicos::TfrmListaServicos(const TContextoPrograma& contexto, QWidget* parent)
    : TfrmListaRoderad('S', TAmbienteListaRoderad::Padrao(contexto), parent) {}

TfrmListaDAT::TfrmListaDAT(const TContextoPrograma& contexto, QWidget* parent)
    : TfrmListaRoderad('T', TAmbienteListaRoderad::Padrao(contexto), parent) {}
// As with the quotes, only the id is returned, and only when the window closes with Ok.
bool TfrmListaDAT::Selecionar(const TContextoPrograma& contexto, std::int32_t& id, const TServicosLista& servicos) {
    TfrmListaDAT w(contexto);
    w.SetServicos(servicos);
    if (ui::ExecDialog(w) != ui::mrOk) return false;
    id = w.IdSelecionado();
    return true;
}

}  // namespace roderad
