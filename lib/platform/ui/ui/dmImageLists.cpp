/*
 * Keeps fixed-size lists of small pictures, each made when first asked for and then stored. The
 * TImageLists constructor gives each list a drawer and paints nothing itself; GetBitmap runs the
 * drawer for an empty slot, fits the result to the list's size and hands out a copy. A drawer with
 * a theme name first looks for an Adwaita icon through the FigurasDoTema table and tints it, and
 * otherwise paints a shape with the functions here. A mutex in each list guards its slots and its
 * drawer. The shared instance lives from Criar to Liberar, and ImageLists returns null outside
 * that span.
 */
#include "ui/dmImageLists.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "rtl/StrUtils.h"

namespace ui {

// The mutex covers the contents of `images` and `drawer`. The vector gets its length in the
// TImageList constructor and keeps it, which is why Count and the range checks read it without the
// lock.
struct TImageList::Pictures {
    std::mutex mutex;
    std::vector<QImage> images;  // null until drawn
    std::function<QImage(int)> drawer;
};

TImageList::TImageList(std::string name, int count, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), pictures_(std::make_unique<Pictures>()) {
    // A negative count gives an empty list, where GetBitmap and SetPicture return false for
    // whatever index they get.
    pictures_->images.resize(static_cast<std::size_t>(std::max(count, 0)));
}

// Defined here and not in the header because unique_ptr needs the full Pictures type to delete it.
TImageList::~TImageList() = default;

int TImageList::Count() const { return static_cast<int>(pictures_->images.size()); }

namespace {

// A picture at the list's size, in the lists' one pixel format.
QImage Ajustada(const QImage& image, int width, int height) {
    // The proportions are not kept: a 32x16 picture put in a 16x16 list is squeezed to half its
    // width.
    QImage scaled = image.size() == QSize(width, height)
                        ? image
                        : image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

bool TImageList::GetBitmap(int index, QImage& image) const {
    if (index < 0 || index >= Count()) return false;
    // The lock stays held while the drawer runs, so two threads never draw the same slot twice. It
    // also means that a drawer must not call GetBitmap or SetPicture on its own list: std::mutex
    // is not recursive and the call would deadlock.
    std::lock_guard<std::mutex> lock(pictures_->mutex);
    QImage& picture = pictures_->images[static_cast<std::size_t>(index)];
    if (picture.isNull()) {
        if (pictures_->drawer) {
            picture = Ajustada(pictures_->drawer(index), width_, height_);
        } else {
            // The blank picture is stored too, so the slot is no longer null and a drawer set
            // afterwards does not fill it.
            picture = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
        }
    }
    // copy() gives the caller pixels of its own, so painting on the result leaves the stored
    // picture as it was.
    image = picture.copy();
    return true;
}

bool TImageList::SetPicture(int index, const QImage& image) {
    if (index < 0 || index >= Count()) return false;
    // Scaling needs nothing from the list's shared state, so it is done before the lock is taken.
    // A null image stays null here and empties the slot, and the next GetBitmap draws it again.
    QImage ajustada = Ajustada(image, width_, height_);
    std::lock_guard<std::mutex> lock(pictures_->mutex);
    pictures_->images[static_cast<std::size_t>(index)] = std::move(ajustada);
    return true;
}

void TImageList::SetDrawer(std::function<QImage(int)> drawer) {
    // Pictures already made are kept; the new drawer serves only the slots that are still null.
    std::lock_guard<std::mutex> lock(pictures_->mutex);
    pictures_->drawer = std::move(drawer);
}

namespace {

// ---- the pictures (drawn, no picture files)

void Magnifier(QPainter& p) {
    // The glyph functions from here to DocumentDown use fixed coordinates on a 16x16 canvas and do
    // not scale to another size.
    p.setPen(QPen(QColor(40, 60, 110), 2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(90, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
}

void CopyPages(QPainter& p) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(235, 235, 235));
    // A one-pixel pen is centred on the coordinate, so a line at 1.5 covers exactly the pixel from
    // 1 to 2. On whole numbers antialiasing would smear it over two pixels.
    p.drawRect(QRectF(1.5, 1.5, 8, 10));
    p.setBrush(Qt::white);
    // Drawn after the grey page so that the white one covers its corner and looks to be in front.
    p.drawRect(QRectF(5.5, 4.5, 8, 10));
    p.drawLine(QPointF(7, 8), QPointF(12, 8));
    p.drawLine(QPointF(7, 11), QPointF(12, 11));
}

void Cross(QPainter& p) {
    // The round ends reach 1.5 pixels past the points, so the strokes span 1.5 to 14.5 and stay
    // inside the 16 pixels.
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
}

void Folder(QPainter& p) {
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(250, 210, 90));
    QPolygonF shape;
    shape << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(14.5, 5) << QPointF(14.5, 13.5)
          << QPointF(1.5, 13.5);
    p.drawPolygon(shape);
}

void DocumentDown(QPainter& p) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 9, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 140, 60));
    QPolygonF arrow;
    // Painted last, as the arrow overlaps the lower right corner of the page.
    arrow << QPointF(9, 7) << QPointF(13, 7) << QPointF(13, 10) << QPointF(15, 10) << QPointF(11, 15) << QPointF(7, 10)
          << QPointF(9, 10);
    p.drawPolygon(arrow);
}

// Any other glyph: a coloured tile with a white mark, different per index.
void Tile(QPainter& p, int index, int w, int h) {
    // 37 and 360 share no factor, so a hue comes back only after 360 indexes. Index 10 gives 370 %
    // 360 = 10, and 10 % 4 = 2 picks the triangle. The index must not be negative, or the hue
    // could fall outside the range fromHsv takes.
    QColor colour = QColor::fromHsv((index * 37) % 360, 150, 200);
    p.setPen(colour.darker(130));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A 6x6 square in the centre of the tile: on 16x16 it starts at 8 - 3 = 5 both ways.
    QRectF mark(w / 2.0 - 3, h / 2.0 - 3, 6, 6);
    switch (index % 4) {
        case 0:
            p.drawEllipse(mark);
            break;
        case 1:
            p.drawRect(mark);
            break;
        case 2: {
            QPolygonF t;
            t << QPointF(mark.center().x(), mark.top()) << mark.bottomRight() << mark.bottomLeft();
            p.drawPolygon(t);
            break;
        }
        default:
            p.drawRect(QRectF(mark.left(), mark.center().y() - 1, mark.width(), 2));
            break;
    }
}

void ToolbarGlyph(QPainter& p, int index) {
    switch (index) {
        case TImageLists::ibCopiarEndereco:
            CopyPages(p);
            break;
        case TImageLists::ibLimpar:
            Cross(p);
            break;
        case TImageLists::ibAbrirArquivo:
            Folder(p);
            break;
        case TImageLists::ibPesquisar:
            Magnifier(p);
            break;
        case TImageLists::ibCarregarCadastroReceita:
            DocumentDown(p);
            break;
        // Reached by the toolbar indexes that have no shape of their own, when the theme gave no
        // icon for them either.
        default:
            Tile(p, index, 16, 16);
            break;
    }
}

// Navigator: first, prior, next, last, insert, delete.
void NavigatorGlyph(QPainter& p, int index, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // `x` is the left edge of the triangle whichever way it points; `left` says on which side the
    // tip lies.
    auto triangle = [&](double x, bool left) {
        QPolygonF t;
        if (left)
            t << QPointF(x, 10) << QPointF(x + 6, 5) << QPointF(x + 6, 15);
        else
            t << QPointF(x + 6, 10) << QPointF(x, 5) << QPointF(x, 15);
        p.drawPolygon(t);
    };
    switch (index) {
        case 0:
            // The bar ends at 12, where the tip of the triangle begins, so the two read as one
            // sign. Case 3 mirrors this with the bar starting at 18.
            p.drawRect(QRectF(10, 5, 2, 10));
            triangle(12, true);
            break;
        case 1:
            triangle(12, true);
            break;
        case 2:
            triangle(12, false);
            break;
        case 3:
            triangle(12, false);
            p.drawRect(QRectF(18, 5, 2, 10));
            break;
        case 4:
            // The two bars cross at (15, 10), the centre of the 30x20 picture. The minus sign of
            // the default case is the horizontal bar alone.
            p.drawRect(QRectF(14, 5, 2, 10));
            p.drawRect(QRectF(10, 9, 10, 2));
            break;
        default:
            p.drawRect(QRectF(10, 9, 10, 2));
            break;
    }
}

void NoPhoto(QPainter& p) {
    // Coordinates are for a 150x150 canvas. The background goes first, and the shoulders run down
    // to the bottom edge so that the figure looks cut off by the frame.
    p.fillRect(QRect(0, 0, 150, 150), QColor(232, 232, 232));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(165, 165, 165));
    p.drawEllipse(QRectF(50, 22, 50, 56));
    QPainterPath shoulders;
    shoulders.moveTo(18, 150);
    shoulders.cubicTo(18, 100, 50, 86, 75, 86);
    shoulders.cubicTo(100, 86, 132, 100, 132, 150);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

QImage Grey(const QImage& image) {
    // ARGB32 holds colours not multiplied by alpha, so the grey can be written without regard to
    // the pixel's transparency.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Halves the brightness range and lifts it into 128 to 255: black becomes 128, a grey
            // of 100 becomes 178 and white stays 255. The result looks faded but keeps its
            // contrast order.
            int g = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return out;
}

// One drawn picture of w x h on a transparent ground.
template <class Draw>
QImage Desenhar(int w, int h, Draw draw) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is returned, since a QImage should not
        // be handed on while a painter is still active on it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return image;
}

// The theme icon tinted one colour (the theme's one-colour icons carry their
// shape in the alpha channel).
QImage Tingir(const QImage& icone, QColor cor, double opacidade) {
    // Only the alpha of the icon survives; its own colours are replaced. An opacity of 0.75 turns
    // an alpha of 200 into 150, and it must lie between 0 and 1 for the result to stay a valid
    // alpha.
    QImage out = icone.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgba(cor.red(), cor.green(), cor.blue(), static_cast<int>(qAlpha(line[x]) * opacidade));
    }
    return out;
}

// Places a 16-pixel icon in the middle of a picture of the list's size.
QImage NoTamanho(const QImage& icone, int largura, int altura) {
    if (icone.width() == largura && icone.height() == altura) return icone;
    QImage out(largura, altura, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Only an icon too large is scaled, with its proportions kept; a smaller one stays sharp at
    // its own size. A 16x16 icon in a 30x20 list is drawn at (7, 2).
    const QImage cabe = icone.width() > largura || icone.height() > altura
                            ? icone.scaled(largura, altura, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : icone;
    p.drawImage((largura - cabe.width()) / 2, (altura - cabe.height()) / 2, cabe);
    return out;
}

const QColor kCinzaDesabilitado(150, 150, 150);

std::unique_ptr<TImageLists>& Instance() {
    // The holder is allocated once and never deleted, so no static destructor frees the lists at
    // program exit. Only Liberar does.
    static auto* instance = new std::unique_ptr<TImageLists>;
    return *instance;
}

}  // namespace

// The table is built on the first call and shared from then on. `lista` must match the name given
// to Desenhista letter by letter, as DoTema compares the text; a row with another name is simply
// not found. When two rows name the same picture, the later one is tried first and the earlier one
// serves if its icon is missing.
const std::vector<TFiguraDoTema>& FigurasDoTema() {
    constexpr unsigned azul = 0x1f5fa8, verde = 0x2a8a3a, vermelho = 0xc0392b, laranja = 0xd07a10, ambar = 0xb8860b,
                       grafite = 0x3c4a5c, laranjaQuente = 0xe67814;
    static const std::vector<TFiguraDoTema> tabela = {
        // The toolbar pictures the screens name.
        {"ImagesDaBarra", TImageLists::ibCopiarEndereco, "edit-copy", grafite},
        {"ImagesDaBarra", TImageLists::ibLimpar, "edit-clear", vermelho},
        {"ImagesDaBarra", TImageLists::ibAbrirArquivo, "document-open", ambar},
        {"ImagesDaBarra", TImageLists::ibPesquisar, "edit-find", azul},
        {"ImagesDaBarra", 49, "document-new", verde},       // Incluir
        {"ImagesDaBarra", 55, "go-previous", azul},         // Voltar
        {"ImagesDaBarra", 56, "go-next", azul},             // Avançar
        {"ImagesDaBarra", 57, "help-browser", azul},        // Ajuda
        {"ImagesDaBarra", 58, "edit-undo", laranja},        // Cancelar
        {"ImagesDaBarra", 60, "window-close", vermelho},    // Fechar
        {"ImagesDaBarra", 62, "edit-copy", grafite},        // Copiar
        {"ImagesDaBarra", 63, "document-save", verde},      // Gravar
        {"ImagesDaBarra", 64, "system-search", azul},       // Localizar
        {"ImagesDaBarra", 65, "edit-delete", vermelho},     // Excluir
        {"ImagesDaBarra", 66, "edit-paste", grafite},       // Colar
        {"ImagesDaBarra", 67, "dialog-information", azul},  // Situação
        {"ImagesDaBarra", 68, "document-print", grafite},   // Imprimir
        {"ImagesDaBarra", 70, "mail-attachment", grafite},  // Inserir (attachment)
        {"ImagesDaBarra", TImageLists::ibCarregarCadastroReceita, "folder-download", verde},
        // Main-menu pictures drawn in the order lists.
        {"imgMainMenu", 21, "object-select", verde},  // approve a quote
        {"imgMainMenu", 35, "mail-send", azul},       // send by e-mail
        // Navigator: first, prior, next, last, insert, delete.
        {"NavigatorImages", 0, "go-first", grafite},
        {"NavigatorImages", 1, "go-previous", grafite},
        {"NavigatorImages", 2, "go-next", grafite},
        {"NavigatorImages", 3, "go-last", grafite},
        {"NavigatorImages", 4, "list-add", grafite},
        {"NavigatorImages", 5, "list-remove", grafite},
        {"NavigatorHotImages", 0, "go-first", laranjaQuente},
        {"NavigatorHotImages", 1, "go-previous", laranjaQuente},
        {"NavigatorHotImages", 2, "go-next", laranjaQuente},
        {"NavigatorHotImages", 3, "go-last", laranjaQuente},
        {"NavigatorHotImages", 4, "list-add", laranjaQuente},
        // The report preview's tool bar.
        {"imgIconesPreview", TImageLists::ipZoomLargura, "format-justify-fill", azul},
        {"imgIconesPreview", TImageLists::ipZoom100, "zoom-original", azul},
        {"imgIconesPreview", TImageLists::ipZoomPagina, "zoom-fit-best", azul},
        {"imgIconesPreview", TImageLists::ipZoomMais, "zoom-in", azul},
        {"imgIconesPreview", TImageLists::ipZoomMenos, "zoom-out", azul},
        {"imgIconesPreview", TImageLists::ipPrimeiraPagina, "go-first", grafite},
        {"imgIconesPreview", TImageLists::ipPaginaAnterior, "go-previous", grafite},
        {"imgIconesPreview", TImageLists::ipProximaPagina, "go-next", grafite},
        {"imgIconesPreview", TImageLists::ipUltimaPagina, "go-last", grafite},
        {"imgIconesPreview", TImageLists::ipConfigurarImpressora, "document-page-setup", grafite},
        {"imgIconesPreview", TImageLists::ipImprimir, "document-print", grafite},
        {"imgIconesPreview", TImageLists::ipSalvar, "document-save", verde},
        {"imgIconesPreview", TImageLists::ipAbrir, "document-open", ambar},
        {"imgIconesPreview", TImageLists::ipFechar, "window-close", vermelho},
        // The order window's tool bar.
        {"imgIconesPedido", TImageLists::ipdNovo, "document-new", verde},
        {"imgIconesPedido", TImageLists::ipdAbrir, "document-open", ambar},
        {"imgIconesPedido", TImageLists::ipdImprimir, "document-print", grafite},
        {"imgIconesPedido", TImageLists::ipdFinaliza, "object-select", verde},
        {"imgIconesPedido", TImageLists::ipdEtiqueta, "bookmark-new", grafite},
        {"imgIconesPedido", TImageLists::ipdCancelarItem, "list-remove", vermelho},
        {"imgIconesPedido", TImageLists::ipdSitCliente, "dialog-information", azul},
        {"imgIconesPedido", TImageLists::ipdEmail, "mail-send", azul},
        {"imgIconesPedido", TImageLists::ipdAprovar, "emblem-default", verde},
        {"imgIconesPedido", TImageLists::ipdEstoqueLojas, "go-home", azul},
        {"imgIconesPedido", TImageLists::ipdFotos, "image-x-generic", grafite},
        {"imgIconesPedido", TImageLists::ipdInformacoes, "document-properties", azul},
        {"imgIconesPedido", TImageLists::ipdMesclar, "view-dual", laranja},
        {"imgIconesPedido", TImageLists::ipdExportar, "x-office-spreadsheet", verde},
        {"imgIconesPedido", TImageLists::ipdCalculadora, "accessories-calculator", grafite},
        {"imgIconesPedido", TImageLists::ipdCancelar, "edit-undo", laranja},
        {"imgIconesPedido", TImageLists::ipdFechar, "window-close", vermelho},
        {"imgIconesPedido", TImageLists::ipdSalvar, "document-save", verde},
        {"imgIconesPedido", TImageLists::ipdSeparacao, "format-justify-left", grafite},
        {"imgIconesPedido", TImageLists::ipdProcessarConferencia, "system-run", azul},
    };
    return tabela;
}

std::string ArquivoDoIconeDoTema(const std::string& icone, int tamanho) {
    std::string pastas = "/usr/local/share:/usr/share";
    // A variable that is set but empty counts as not set, so the default folders still apply.
    if (const char* xdg = std::getenv("XDG_DATA_DIRS"); xdg && *xdg) pastas = xdg;
    const std::string tam = std::to_string(tamanho) + "x" + std::to_string(tamanho);
    for (const std::string& pasta : rtl::SplitString(pastas, ":")) {
        // Without this, an empty piece, as in "/a::/b", would turn into a search from the root
        // folder.
        if (pasta.empty()) continue;
        // The folders of the size are tried in this order and the first file found wins, so an
        // icon present in both "actions" and "places" comes from "actions". An earlier data folder
        // goes before a later one, whatever the context.
        for (const char* contexto :
             {"actions", "ui", "status", "places", "legacy", "apps", "emblems", "mimetypes", "devices", "categories"}) {
            const std::string arquivo =
                pasta + "/icons/Adwaita/" + tam + "/" + contexto + "/" + icone + "-symbolic.symbolic.png";
            if (QFileInfo(QString::fromStdString(arquivo)).isFile()) return arquivo;
        }
    }
    return {};
}

namespace {

// Picture `indice` of list `lista` from the icon theme, as the table names it
// (the last row that names it and whose icon the machine has): tinted with the
// row's colour, or grey for a disabled list. Null when no row gives one.
QImage DoTema(const char* lista, int indice, bool desabilitada, int largura, int altura) {
    const std::vector<TFiguraDoTema>& tabela = FigurasDoTema();
    // Runs from the last row to the first. A row whose file is missing or does not load is passed
    // over, and the search goes on with the earlier rows.
    for (auto f = tabela.rbegin(); f != tabela.rend(); ++f) {
        if (f->indice != indice || std::strcmp(f->lista, lista) != 0) continue;
        // The 16-pixel file is asked for whatever the list's size; NoTamanho then centres it on
        // the larger navigator pictures.
        const std::string arquivo = ArquivoDoIconeDoTema(f->icone, 16);
        QImage icone;
        if (arquivo.empty() || !icone.load(QString::fromStdString(arquivo))) continue;
        return NoTamanho(
            desabilitada ? Tingir(icone, kCinzaDesabilitado, 0.75) : Tingir(icone, QColor::fromRgb(f->cor), 1.0),
            largura, altura);
    }
    return {};
}

// The drawer of a list: the theme's icon where the table names one (rows of
// `tema`), else the drawn stand-in; a disabled list holds them in grey.
template <class Draw>
std::function<QImage(int)> Desenhista(const char* tema, bool desabilitada, int largura, int altura, Draw draw) {
    // Captures by value because the drawer outlives this call. `tema` is copied as a bare pointer,
    // so it must point to text that lasts as long as the list, such as a string literal.
    return [=](int i) {
        if (tema) {
            QImage icone = DoTema(tema, i, desabilitada, largura, altura);
            // Already grey for a disabled list, since DoTema chose the tint, so it skips Grey
            // below.
            if (!icone.isNull()) return icone;
        }
        QImage figura = Desenhar(largura, altura, [&](QPainter& p) { draw(p, i); });
        return desabilitada ? Grey(figura) : figura;
    };
}

}  // namespace

// The lists are members with initializers in the class, so they exist before this body runs. Each
// drawer gets the same width and height as its list, which lets GetBitmap store the result without
// scaling it.
TImageLists::TImageLists() {
    // Drawn stand-ins, except where the theme's icons replace the named pictures.
    NavigatorImages.SetDrawer(Desenhista("NavigatorImages", false, 30, 20,
                                         [](QPainter& p, int i) { NavigatorGlyph(p, i, QColor(40, 60, 110)); }));
    NavigatorHotImages.SetDrawer(Desenhista("NavigatorHotImages", false, 30, 20,
                                            [](QPainter& p, int i) { NavigatorGlyph(p, i, QColor(230, 120, 20)); }));
    const auto barra = [](QPainter& p, int i) { ToolbarGlyph(p, i); };
    // The added 7 shifts colour and mark so that a menu tile differs from the tile of the same
    // index in another list: picture 0 becomes tile 7, with hue 259 and the bar. The offsets 3, 11
    // and 29 further down work the same way.
    const auto menu = [](QPainter& p, int i) { Tile(p, i + 7, 16, 16); };
    ImagesDaBarra.SetDrawer(Desenhista("ImagesDaBarra", false, 16, 16, barra));
    // Passes the name of the enabled list, because the table has no rows under the disabled one.
    // This list holds 69 pictures against 73, so GetBitmap returns false here for 69 to 72.
    ImagesDaBarraDisabled.SetDrawer(Desenhista("ImagesDaBarra", true, 16, 16, barra));
    imgMainMenu.SetDrawer(Desenhista("imgMainMenu", false, 16, 16, menu));
    imgMainMenuDisabled.SetDrawer(Desenhista("imgMainMenu", true, 16, 16, menu));
    // A null name skips the theme lookup, so these pictures are always the painted ones.
    ilProdutosComposicao.SetDrawer(
        Desenhista(nullptr, false, 16, 16, [](QPainter& p, int i) { Tile(p, i + 3, 16, 16); }));
    imgSemFotoUsuario.SetDrawer(Desenhista(nullptr, false, 150, 150, [](QPainter& p, int) { NoPhoto(p); }));
    imgIconesPreview.SetDrawer(
        Desenhista("imgIconesPreview", false, 16, 16, [](QPainter& p, int i) { Tile(p, i + 11, 16, 16); }));
    imgIconesPedido.SetDrawer(
        Desenhista("imgIconesPedido", false, 16, 16, [](QPainter& p, int i) { Tile(p, i + 29, 16, 16); }));
}

TImageLists::~TImageLists() = default;

bool TImageLists::ObterImagemDaBarra(int index, QImage& bitmap) const { return ImagesDaBarra.GetBitmap(index, bitmap); }

void TImageLists::Criar() {
    // A second call leaves the present instance alone, so pointers from ImageLists and pictures
    // already drawn stay valid.
    if (!Instance()) Instance() = std::make_unique<TImageLists>();
}

// Pointers taken from ImageLists are dead after this. Calling it with no instance does nothing,
// and Criar can then build a new one, whose pictures are drawn afresh.
void TImageLists::Liberar() { Instance().reset(); }

TImageLists* ImageLists() { return Instance().get(); }

}  // namespace ui
