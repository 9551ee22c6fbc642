// TfrmDlgProductImageView: one product's data and its photos in full size.
#include "fmDlgProductImageView.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uConfig.h"
#include "db/Firebird.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <set>

#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace forms {

namespace {

// Shows one product's data beside up to seven photos from a photo server, with a large view and a
// zoom. Mostrar first finds or creates the product's id on the server and links it to the product
// row, then runs the dialog; without an end point it warns and skips the linking. The first
// showEvent fills the labels and starts the provider, whose images arrive through Chegou.
// MostrarFoto puts one photo in both the large view and the zoom box, which the mouse over the
// large view then opens, scrolls and closes.
constexpr const char* kTitulo = "Detalhes do produto";
constexpr const char* kInacessivel =
    "Não foi possível contatar o servidor de fotos. Este provavelmente está fora do ar ou inacessível";
// Side of the large view in pixels. It is also the limit above which a photo is scaled down and
// can be zoomed.
constexpr int kLadoGrande = 500;

// The original's colours are stored blue-green-red: 7755333 and 11372660.
QColor CorDelphi(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// 7755333 is 0x765645, so the low byte gives red 69, then green 86 and blue 118.
const QColor kCorSelecionada = CorDelphi(7755333);
const QColor kCorMoldura = CorDelphi(11372660);

std::string AparadoDlgProductImageView(const std::string& s) { return rtl::Trim(s); }

QPixmap SemFoto(int lado) {
    QPixmap p(lado, lado);
    p.fill(QColor(240, 240, 240));
    QPainter g(&p);
    g.setPen(QColor(150, 150, 150));
    // The outline is drawn one pixel beyond the given width and height, hence lado - 1: for 64 it
    // runs from 0 to 63 and stays inside the pixmap.
    g.drawRect(0, 0, lado - 1, lado - 1);
    g.drawText(p.rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8("Sem foto"));
    return p;
}

// A magnifier with "+" or "-": the zoom cursors.
QCursor CursorLupa(bool mais) {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 2));
    g.setBrush(QColor(255, 255, 255, 200));
    g.drawEllipse(QRectF(3, 3, 18, 18));
    g.drawLine(QPointF(19, 19), QPointF(29, 29));
    g.drawLine(QPointF(8, 12), QPointF(16, 12));
    // The horizontal stroke alone is the minus; this vertical one turns it into a plus.
    if (mais) g.drawLine(QPointF(12, 8), QPointF(12, 16));
    // The hot spot (12, 12) is the centre of the lens, whose circle runs from 3 to 21 on both
    // axes.
    return QCursor(p, 12, 12);
}

void Moldura(QFrame* f, int largura, const QColor& cor) {
    // The selector names the object so that the border stays on the frame itself. A QLabel is a
    // QFrame too, and a plain "QFrame" rule would also draw borders around the labels inside. The
    // frame therefore needs its object name before this call.
    f->setStyleSheet(QString("QFrame#%1 { border: %2px solid %3; border-radius: 6px; }")
                         .arg(f->objectName())
                         .arg(largura)
                         .arg(cor.name()));
    f->setProperty("larguraCaneta", largura);
    // The mask drops the alpha byte, leaving the colour as 0xRRGGBB.
    f->setProperty("corCaneta", cor.rgb() & 0xFFFFFFu);
}

// Holds the last warning text, written by both AvisarUmaVez and MostrarAlertaDesktop and read
// through UltimoAlerta.
std::string& UltimoAlertaTexto() {
    static std::string texto;
    return texto;
}

// The product's id on the photo server, found or created there (steps 1 and 2
// of the linking); "" when the kind of identifier asks nothing.
std::string ProductIdNoServidor(const brevanto::TProductImageData& dados) {
    // A product that already carries an id costs no request to the server.
    if (!AparadoDlgProductImageView(dados.productId).empty()) return dados.productId;
    const brevanto::TServidorProdutosFotos& servidor = brevanto::ServidorProdutosFotos();
    try {
        std::string valor;
        // The kind of identifier decides which value the server is asked for: 0 the product code,
        // 1 the reference, 2 the barcode.
        switch (dados.codIdentServidorFotos) {
            case 0:
                valor = dados.codigo;
                break;
            case 1:
                valor = dados.referencia;
                break;
            case 2:
                valor = dados.codigoBarras;
                break;
            default:
                // Given this empty id and a connection, VincularProductId passes when the row
                // holds no id either, and raises EValidationError when it holds one.
                return {};
        }
        std::optional<std::string> id = servidor.obterProductId(dados.codIdentServidorFotos, valor);
        // No id means the server does not know the product yet, so it is created there and the new
        // id is used.
        if (!id) return servidor.criarProduto(dados);
        return *id;
    } catch (const brevanto::EServidorFotosInacessivel&) {
        // Just the unreachable server gets this friendlier text; other exceptions pass through
        // unchanged. Either way the error leaves Mostrar before the dialog is built.
        throw rtl::Exception(kInacessivel);
    }
}

// Stores the id in the product row (steps 3 and 4).
void VincularProductId(brevanto::TConnection* conexao, const brevanto::TProductImageData& dados,
                       const std::string& id) {
    // Without a connection nothing is stored, but Mostrar still uses the id to load the photos.
    if (!conexao) return;
    db::Database& banco = conexao->Database();
    db::Transaction& tx = conexao->Transaction();
    // Stays empty when the row is missing or its product_id is null or empty, so these cases are
    // treated alike below.
    std::string armazenado;
    {
        db::Statement st(banco, tx, "select product_id from produtos where acodproduto = :acodproduto");
        st.SetParam("acodproduto", rtl::Variant(dados.codigo));
        st.Open();
        if (st.Fetch()) {
            const rtl::Variant v = st.Value(0);
            if (!v.IsNull() && !v.IsEmpty()) armazenado = v.AsString();
        }
        st.Close();
    }
    // The row is already linked to this id, so there is nothing to write.
    if (id == armazenado) return;
    if (AparadoDlgProductImageView(id).empty())
        throw core::EValidationError(
            "Não foi possível vincular o ProductId do servidor de fotos ao produto. ProductId não informado");
    // An id that came with the caller's data is not written back, even if the row holds another
    // one. Only an id found or created on the server in this call reaches the update.
    if (id == dados.productId) return;
    try {
        db::Statement st(banco, tx, "update produtos set product_id = :product_id where acodproduto = :acodproduto");
        st.SetParam("product_id", rtl::Variant(id));
        st.SetParam("acodproduto", rtl::Variant(dados.codigo));
        st.Execute();
        // Makes the update permanent while the connection's transaction stays open for its other
        // users. Other work pending in that transaction is committed with it.
        tx.CommitRetaining();
    } catch (const std::exception& e) {
        try {
            tx.RollbackRetaining();
        } catch (...) {
            // The error of the update is the one the user needs.
        }
        throw core::EOperationError(
            rtl::Format("Não foi possível vincular a pasta de fotos do servidor ao produto. Erro: %s", e.what()));
    }
}

}  // namespace

void AvisarUmaVez(const std::string& titulo, const std::string& texto) {
    // Recorded before the check for repeats, so UltimoAlerta also reports a warning that is not
    // shown again.
    UltimoAlertaTexto() = texto;
    static std::set<std::string> ditos;
    // Repeats are recognised by the text alone, for the whole run of the program. The same text
    // under another title is therefore neither logged nor shown.
    if (!ditos.insert(texto).second) return;
    core::GetLogger()->Warn(titulo + ": " + texto);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* principal = qobject_cast<QMainWindow*>(w); principal && principal->statusBar())
            principal->statusBar()->showMessage(QString::fromStdString(titulo + ": " + texto), 15000);
}

void MostrarAlertaDesktop(const std::string& titulo, const std::string& texto) {
    UltimoAlertaTexto() = texto;
    core::GetLogger()->Info(titulo + ": " + texto);
    // It belongs to the modal window in front, if any: a window of its own
    // would take no click while that one is open, and could not be closed.
    auto* alerta = new QFrame(QApplication::activeModalWidget(), Qt::Tool | Qt::WindowStaysOnTopHint);
    // The alert is not modal and this function returns while it is still open, so no caller can
    // delete it. Closing it, by the button or the window frame, frees it with its children.
    alerta->setAttribute(Qt::WA_DeleteOnClose);
    alerta->setObjectName("alertaDesktop");
    alerta->setWindowTitle(QString::fromStdString(titulo));
    alerta->resize(480, 120);
    auto* l = new QVBoxLayout(alerta);
    auto* cabecalho = new QLabel(QString::fromStdString(titulo), alerta);
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    cabecalho->setFont(negrito);
    l->addWidget(cabecalho);
    auto* corpo = new QLabel(QString::fromStdString(texto), alerta);
    corpo->setWordWrap(true);
    l->addWidget(corpo, 1);
    auto* fechar = new QPushButton("Fechar", alerta);
    QObject::connect(fechar, &QPushButton::clicked, alerta, &QWidget::close);
    l->addWidget(fechar, 0, Qt::AlignRight);
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        // Places the alert 16 pixels from the lower right corner of the area free of task bars.
        // With an area of 1920 by 1040 at the origin, right() is 1919 and bottom() 1039, so a 480
        // by 120 alert goes to (1423, 903).
        alerta->move(area.right() - alerta->width() - 16, area.bottom() - alerta->height() - 16);
    }
    alerta->show();
}

std::string TfrmDlgProductImageView::UltimoAlerta() { return UltimoAlertaTexto(); }

TAmbienteProductImageView TAmbienteProductImageView::Padrao() {
    TAmbienteProductImageView a;
    if (brevanto::Config) a.endPointWms = brevanto::Config->EndPointWms();
    // A borrowed pointer: the global connection keeps the ownership and must outlive the use of
    // this environment.
    a.conexao = brevanto::Connection.get();
    return a;
}

TfrmDlgProductImageView::TfrmDlgProductImageView(TAmbienteProductImageView ambiente,
                                                 const brevanto::TProductImageData& dados, int fotoInicial,
                                                 QWidget* parent)
    : TfrmDlgGeneric(parent), ambiente_(std::move(ambiente)), dados_(dados), fotoInicial_(fotoInicial) {
    setObjectName("frmDlgProductImageView");
    setWindowTitle("Detalhes do Produto");
    // Reads the member, not the parameter, which has already been moved from at this point.
    configurado_ = !AparadoDlgProductImageView(ambiente_.endPointWms).empty();

    auto* principal = new QHBoxLayout(this);

    // Seven slots on the left.
    auto* colunaFotos = new QVBoxLayout;
    for (int i = 0; i < 7; ++i) {
        const QString n = QString::number(i + 1);
        auto* moldura = new QFrame(this);
        moldura->setObjectName("shpThumbnail" + n);
        auto* ml = new QHBoxLayout(moldura);
        ml->setContentsMargins(4, 4, 4, 4);
        auto* numero = new QLabel(n, moldura);
        ml->addWidget(numero);
        auto* img = new QLabel(moldura);
        img->setObjectName("imgThumbnail" + n);
        // The tag is the photo number, from 1 to 7, while the arrays count from 0. MostrarFoto and
        // the click handling work with the tag.
        img->setProperty("tag", i + 1);
        img->setFixedSize(64, 64);
        img->setAlignment(Qt::AlignCenter);
        img->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so the thumbnails are served by eventFilter.
        img->installEventFilter(this);
        ml->addWidget(img);
        // Comes after setObjectName because the style rule is built from that name.
        Moldura(moldura, 1, kCorMoldura);
        imgThumbnail[static_cast<std::size_t>(i)] = img;
        shpThumbnail[static_cast<std::size_t>(i)] = moldura;
        colunaFotos->addWidget(moldura);
    }
    colunaFotos->addStretch(1);
    principal->addLayout(colunaFotos);

    // The large view, with the transparent label that takes the mouse.
    ImgFull = new QLabel(this);
    ImgFull->setObjectName("ImgFull");
    ImgFull->setFixedSize(kLadoGrande, kLadoGrande);
    ImgFull->setAlignment(Qt::AlignCenter);
    lblImgFull = new QLabel(ImgFull);
    lblImgFull->setObjectName("lblImgFull");
    // Covers the large view exactly, so mouse positions in this label are also positions in the
    // large view.
    lblImgFull->setGeometry(0, 0, kLadoGrande, kLadoGrande);
    lblImgFull->setAttribute(Qt::WA_TranslucentBackground);
    lblImgFull->setToolTip(QString::fromUtf8("Clique na imagem/foto para visualizar no tamanho máximo "));
    // Without tracking, move events would come only while a button is held, and the zoom would not
    // follow the pointer.
    lblImgFull->setMouseTracking(true);
    lblImgFull->installEventFilter(this);
    principal->addWidget(ImgFull, 0, Qt::AlignTop);

    // The product's data on the right, around the zoom box.
    auto* direita = new QVBoxLayout;
    lblCodRefProduto = new QLabel(this);
    lblCodRefProduto->setObjectName("lblCodRefProduto");
    lblDescricaoProduto = new QLabel(this);
    lblDescricaoProduto->setObjectName("lblDescricaoProduto");
    lblDescricaoProduto->setWordWrap(true);
    lblCodBarrasProduto = new QLabel(this);
    lblCodBarrasProduto->setObjectName("lblCodBarrasProduto");
    auto* preco = new QLabel(QString::fromUtf8("Preço de Venda"), this);
    lblVrUnitario = new QLabel("R$ 0,00", this);
    lblVrUnitario->setObjectName("lblVrUnitario");
    {
        QFont f = lblVrUnitario->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 6);
        lblVrUnitario->setFont(f);
        QPalette p = lblVrUnitario->palette();
        p.setColor(QPalette::WindowText, kCorSelecionada);
        lblVrUnitario->setPalette(p);
    }
    lblTituloAplicacao = new QLabel(QString::fromUtf8("Informações adicionais - Aplicação"), this);
    lblTituloAplicacao->setObjectName("lblTituloAplicacao");
    scbImgZoom = new QScrollArea(this);
    scbImgZoom->setObjectName("scbImgZoom");
    scbImgZoom->setMinimumSize(370, 370);
    scbImgZoom->setMaximumSize(1000, 1000);
    // Hidden bars still hold a range and a value, and MoverMouse scrolls the box through them.
    scbImgZoom->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbImgZoom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbImgZoom->setFrameShape(QFrame::NoFrame);
    auto* conteudoZoom = new QWidget;
    auto* cz = new QVBoxLayout(conteudoZoom);
    cz->setContentsMargins(0, 0, 0, 0);
    lblAplicacaoProduto = new QLabel(conteudoZoom);
    lblAplicacaoProduto->setObjectName("lblAplicacaoProduto");
    lblAplicacaoProduto->setWordWrap(true);
    lblAplicacaoProduto->setFixedWidth(320);  // wraps at 320 pixels
    lblAplicacaoProduto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgFullZoom = new QLabel(conteudoZoom);
    imgFullZoom->setObjectName("imgFullZoom");
    // Shares the box with the application text and stays hidden until the zoom is switched on.
    imgFullZoom->hide();
    cz->addWidget(lblAplicacaoProduto);
    cz->addWidget(imgFullZoom);
    cz->addStretch(1);
    scbImgZoom->setWidget(conteudoZoom);  // the scroll box owns it
    // The content keeps its own size instead of being fitted to the box, which is why adjustSize
    // is called on it after each change of text, photo or visibility.
    scbImgZoom->setWidgetResizable(false);
    lblProductId = new QLabel(this);
    lblProductId->setObjectName("lblProductId");
    for (QWidget* w : std::initializer_list<QWidget*>{lblCodRefProduto, lblDescricaoProduto, lblCodBarrasProduto, preco,
                                                      lblVrUnitario, lblTituloAplicacao})
        direita->addWidget(w);
    direita->addWidget(scbImgZoom, 1);
    direita->addWidget(lblProductId);
    auto* cancelar = new QPushButton("&Cancelar", this);
    cancelar->setObjectName("btnCancel");
    connect(cancelar, &QPushButton::clicked, this, [this] { SetModalResult(ui::mrCancel); });
    direita->addWidget(cancelar, 0, Qt::AlignRight);
    principal->addLayout(direita, 1);

    const QPixmap semFoto = SemFoto(64);
    // Placeholders fill the slots until the photos arrive, and remain where none does.
    for (QLabel* img : imgThumbnail) img->setPixmap(semFoto);
    ImgFull->setPixmap(SemFoto(kLadoGrande));
}

TfrmDlgProductImageView::~TfrmDlgProductImageView() = default;

bool TfrmDlgProductImageView::Mostrar(const brevanto::TProductImageData& dados, int fotoInicial) {
    return Mostrar(TAmbienteProductImageView::Padrao(), dados, fotoInicial);
}

bool TfrmDlgProductImageView::Mostrar(const TAmbienteProductImageView& ambiente,
                                      const brevanto::TProductImageData& dados, int fotoInicial) {
    // A copy, since the id found on the server has to go into the data the dialog receives.
    brevanto::TProductImageData d = dados;
    if (AparadoDlgProductImageView(ambiente.endPointWms).empty()) {
        AvisarUmaVez(kTitulo, "Servidor de fotos não informado");
    } else {
        const std::string id = ProductIdNoServidor(d);
        VincularProductId(ambiente.conexao, d, id);
        // Set even when nothing was written to the database: CarregarFotos asks for the photos by
        // this id.
        d.productId = id;
    }
    TfrmDlgProductImageView dlg(ambiente, d, fotoInicial);
    return ui::ExecDialog(dlg) == ui::mrOk;
}

void TfrmDlgProductImageView::showEvent(QShowEvent* event) {
    TfrmDlgGeneric::showEvent(event);
    // Qt sends a show event again when, for example, a minimised window is restored. Without this
    // check the photos would be fetched once more.
    if (mostrado_) return;
    // Marked before CarregarFotos, which lets events run while it waits; a show event arriving in
    // that time must not start a second load.
    mostrado_ = true;
    lblCodRefProduto->setText(QString::fromStdString(
        dados_.codigo +
        (AparadoDlgProductImageView(dados_.referencia).empty() ? std::string() : " - " + dados_.referencia)));
    lblCodBarrasProduto->setText(
        AparadoDlgProductImageView(dados_.codigoBarras).empty()
            ? QString()
            : QString::fromStdString(rtl::Format("Código de Barras: %s", dados_.codigoBarras)));
    lblDescricaoProduto->setText(QString::fromStdString(dados_.descricao));
    lblAplicacaoProduto->setText(QString::fromStdString(dados_.aplicacao));
    // The width is fixed, so this settles the height of the wrapped text; the content widget
    // around it is measured afterwards.
    lblAplicacaoProduto->adjustSize();
    scbImgZoom->widget()->adjustSize();
    lblVrUnitario->setText(QString::fromStdString(rtl::FormatFloat("R$ ###,###,##0.00", dados_.preco)));
    lblProductId->setText(AparadoDlgProductImageView(dados_.productId).empty()
                              ? QString()
                              : QString::fromStdString(rtl::Format("Id. do produto: %s", dados_.productId)));
    CarregarFotos();
}

void TfrmDlgProductImageView::CarregarFotos() {
    const QPixmap semFoto = SemFoto(64);
    for (std::size_t i = 0; i < 7; ++i) {
        imgThumbnail[i]->setPixmap(semFoto);
        // Forgets the earlier load; a slot counts again only once Chegou has stored a readable
        // photo in it.
        carregada_[i] = false;
    }
    // Without an id there is nothing to ask for, and the placeholders stay.
    if (AparadoDlgProductImageView(dados_.productId).empty()) return;
    std::unique_ptr<brevanto::IProductImagesProvider> provider =
        brevanto::ProductImagesProviderFactory().CriarProvider(false, configurado_);
    // Images can arrive while events run, when the dialog may already be gone. The guarded pointer
    // is then null and the image is dropped.
    QPointer<TfrmDlgProductImageView> eu(this);
    provider->SetOnImagem([eu](brevanto::IProductImagesProvider&, const brevanto::TProductImage& imagem) {
        if (eu) eu->Chegou(imagem);
    });
    // Does not use the dialog, so an error is still logged and shown after the dialog has been
    // destroyed.
    provider->SetOnErro([](brevanto::IProductImagesProvider&, const std::exception& e) {
        core::GetLogger()->Warn(std::string("Fotos do produto: ") + e.what());
        MostrarAlertaDesktop(kTitulo, std::string("Ocorreu um erro consultando a foto\r\n") + e.what());
    });
    // Called after both handlers are set, so that no image or error can come before there is
    // someone to receive it.
    provider->Carregar(dados_.productId, false);
    // Releasing the provider waits for its fetches while the events run.
}

void TfrmDlgProductImageView::Chegou(const brevanto::TProductImage& imagem) {
    // The provider's numbers start at 1 and there are seven slots, so an eighth photo is ignored.
    if (imagem.indice < 1 || imagem.indice > 7) return;
    QPixmap p;
    if (!p.loadFromData(reinterpret_cast<const uchar*>(imagem.jpeg.data()), static_cast<uint>(imagem.jpeg.size()))) {
        core::GetLogger()->Warn("Fotos do produto: imagem " + std::to_string(imagem.indice) + " ilegível");
        return;
    }
    const auto i = static_cast<std::size_t>(imagem.indice - 1);
    // The full-size photo is kept here; the thumbnail gets a reduced copy, for example 64 by 48
    // for an 800 by 600 photo.
    fotos_[i] = p;
    QLabel* img = imgThumbnail[i];
    img->setPixmap(p.scaled(img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Photo and flag are both in place before MostrarFoto is called, because it begins by asking
    // Carregada.
    carregada_[i] = true;
    // The large view opens on the requested photo whenever that one arrives; the others only fill
    // their thumbnails. If it does not come, the placeholder stays until the user picks a photo.
    if (imagem.indice == fotoInicial_) MostrarFoto(imagem.indice);
}

void TfrmDlgProductImageView::MostrarFoto(int n) {
    if (!Carregada(n)) return;
    const QPixmap& foto = fotos_[static_cast<std::size_t>(n - 1)];
    ImgFull->setFixedSize(kLadoGrande, kLadoGrande);
    // Photos are scaled down but not up: 1000 by 800 becomes 500 by 400, while 300 by 200 is shown
    // as it is.
    ImgFull->setPixmap(foto.width() > kLadoGrande || foto.height() > kLadoGrande
                           ? foto.scaled(kLadoGrande, kLadoGrande, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : foto);
    // The zoom label receives the unscaled photo even while hidden, since ClicarImagem and
    // MoverMouse take their measures from it.
    imgFullZoom->setPixmap(foto);
    imgFullZoom->resize(foto.size());
    imgFullZoom->setFixedSize(foto.size());
    scbImgZoom->widget()->adjustSize();
    for (std::size_t i = 0; i < 7; ++i) {
        const bool escolhida = imgThumbnail[i]->property("tag").toInt() == n;
        // Every frame is redrawn, which also removes the highlight from the photo shown before.
        Moldura(shpThumbnail[i], escolhida ? 2 : 1, escolhida ? kCorSelecionada : kCorMoldura);
    }
    mostrada_ = n;
}

bool TfrmDlgProductImageView::FormKeyDown(QKeyEvent& key) {
    const int k = key.key();
    // Digits of the numeric keypad carry an extra modifier; dropping it makes them work like those
    // of the main row, while Ctrl or Alt combinations still go to the base class.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (k >= Qt::Key_1 && k <= Qt::Key_7 && mods == Qt::NoModifier) {
        // The key codes of the digits are consecutive, so Key_3 - Key_0 gives photo 3.
        MostrarFoto(k - Qt::Key_0);
        // The key counts as handled even if that photo is not loaded and nothing changes.
        return true;
    }
    return TfrmDlgGeneric::FormKeyDown(key);
}

bool TfrmDlgProductImageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblImgFull) {
        switch (event->type()) {
            case QEvent::Enter:
                // The cursor tells what a click would do: plus while the zoom is off, minus while
                // it is on.
                lblImgFull->setCursor(CursorLupa(!zoom_));
                break;
            case QEvent::MouseButtonPress:
                ClicarImagem();
                // The press ends here; the other mouse events handled above still go on to the
                // base class.
                return true;
            case QEvent::MouseMove:
                MoverMouse(static_cast<QMouseEvent*>(event)->position().toPoint());
                break;
            case QEvent::Leave:
                SairImagem();
                break;
            default:
                break;
        }
        return TfrmDlgGeneric::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QLabel* img : imgThumbnail)
            if (watched == img) {
                MostrarFoto(img->property("tag").toInt());
                return true;
            }
    }
    return TfrmDlgGeneric::eventFilter(watched, event);
}

void TfrmDlgProductImageView::ClicarImagem() {
    const QPixmap zoom = imgFullZoom->pixmap();
    // Zooming makes sense only for a photo that was reduced to fit the large view, so one side
    // over 500 is enough. With no photo loaded the pixmap is null and the alert is shown.
    if (!zoom.isNull() && (zoom.height() > kLadoGrande || zoom.width() > kLadoGrande)) {
        zoom_ = !zoom_;
    } else {
        zoom_ = false;
        MostrarAlertaDesktop(kTitulo, "Zoom indisponível, a imagem já está no seu tamanho máximo");
    }
    AplicarZoom();
}

// Brings the widgets in line with zoom_. The application text and the full-size photo take turns
// in the same box, so one is hidden whenever the other is shown.
void TfrmDlgProductImageView::AplicarZoom() {
    lblImgFull->setCursor(CursorLupa(!zoom_));
    lblAplicacaoProduto->setVisible(!zoom_);
    lblTituloAplicacao->setVisible(!zoom_);
    imgFullZoom->setVisible(zoom_);
    scbImgZoom->setFrameShape(zoom_ ? QFrame::Box : QFrame::NoFrame);
    // Comes last because hidden widgets do not count in the layout; the scroll range depends on
    // which of the two is visible now.
    scbImgZoom->widget()->adjustSize();
}

void TfrmDlgProductImageView::MoverMouse(const QPoint& pos) {
    const QPixmap zoom = imgFullZoom->pixmap();
    if (zoom.isNull()) return;
    // Maps the pointer from the large view to the full-size photo. For a photo 1000 wide and a
    // pointer at x = 300, (300 - 100) * 1000 / 500 scrolls to 400. At x = 50 the result is -100,
    // which the scroll bar limits to its minimum.
    scbImgZoom->horizontalScrollBar()->setValue(
        static_cast<int>(std::lround((pos.x() - 100) * double(zoom.width()) / ImgFull->width())));
    scbImgZoom->verticalScrollBar()->setValue(
        static_cast<int>(std::lround((pos.y() - 100) * double(zoom.height()) / ImgFull->height())));
}

// Leaving the large view ends the zoom and brings the text back. It does the work of AplicarZoom
// with zoom_ off, except that the cursor is released instead of being set to the magnifier.
void TfrmDlgProductImageView::SairImagem() {
    lblImgFull->unsetCursor();
    zoom_ = false;
    imgFullZoom->hide();
    lblAplicacaoProduto->show();
    lblTituloAplicacao->show();
    scbImgZoom->setFrameShape(QFrame::NoFrame);
    scbImgZoom->widget()->adjustSize();
}

}  // namespace forms
