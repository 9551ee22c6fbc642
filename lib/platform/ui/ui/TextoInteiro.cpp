/*
 * Shrinks the type of a line edit, a label or a grid cell until its text fits whole. For boxes and
 * labels, a helper object filters the widget's events and measures the text again from the
 * full-size font it remembers. Line edits and cells go through FonteQueCabe with a width in
 * pixels, while labels take the same half-point steps with TextoCabe. Cells are fitted while they
 * are painted, and one still too wide has its column widened later from the event loop.
 */
#include "TextoInteiro.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace ui {

namespace {

// QLineEdit's own margin at each side of its text (QLineEditPrivate::horizontalMargin).
constexpr int kMargemQt = 2;
constexpr double kMenorFonte = 5;

template <class TCaixa>
class TAjusteFonte final : public QObject {
public:
    // The box is this object's parent and deletes it, so no caller keeps a pointer. The closing
    // Ajustar fits the text already there, without waiting for an event.
    explicit TAjusteFonte(TCaixa* caixa) : QObject(caixa), caixa_(caixa), base_(caixa->font()) {
        caixa->installEventFilter(this);
        if constexpr (std::is_same_v<TCaixa, QLineEdit>)
            QObject::connect(caixa, &QLineEdit::textChanged, this, [this] { Ajustar(); });
        Ajustar();
    }

    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (obj == caixa_ && !ajustando_) {
            // Our own font changes are held back by ajustando_, so this one came from outside and
            // gives the new full size. It must be stored before Ajustar runs, which starts from
            // base_.
            if (ev->type() == QEvent::FontChange) base_ = caixa_->font();
            // A box says when its text changes; a label is only repainted.
            if (ev->type() == QEvent::Resize || ev->type() == QEvent::Show || ev->type() == QEvent::FontChange ||
                (ev->type() == QEvent::Paint && std::is_same_v<TCaixa, QLabel>))
                Ajustar();
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    // Starts from base_ on each call and not from the current font, so the type grows back when
    // the text gets shorter or the box wider.
    void Ajustar() {
        if (!caixa_) return;
        const QString texto = caixa_->text();
        QFont f = base_;
        if constexpr (std::is_same_v<TCaixa, QLineEdit>) {
            // A box's room does not depend on its font.
            f = FonteQueCabe(base_, texto, LarguraDoTexto(caixa_));
        } else {
            // A framed label's indent does.
            double tamanho = f.pointSizeF();
            if (tamanho > 0)
                while (tamanho > kMenorFonte && !TextoCabe(caixa_, f, texto)) {
                    tamanho -= 0.5;
                    f.setPointSizeF(tamanho);
                }
        }
        // setFont makes a label repaint, and its Paint event leads back here; stopping at an equal
        // font ends that loop.
        if (caixa_->font() == f) return;
        ajustando_ = true;
        caixa_->setFont(f);
        ajustando_ = false;
    }

    QPointer<TCaixa> caixa_;
    QFont base_;
    // setFont sends FontChange at once, through this same filter. Without the flag the shrunken
    // font would be stored in base_ and the full size lost.
    bool ajustando_ = false;
};

}  // namespace

// Fills the option as QLineEdit does for its own drawing, so that the style answers with the same
// contents rectangle.
int LarguraDoTexto(const QLineEdit* box) {
    QStyleOptionFrame opcao;
    opcao.initFrom(box);
    opcao.rect = box->rect();
    opcao.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, box) : 0;
    opcao.midLineWidth = 0;
    opcao.state |= QStyle::State_Sunken;
    opcao.features = QStyleOptionFrame::None;
    const QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, box);
    const QMargins m = box->textMargins();
    return r.width() - m.left() - m.right() - 2 * kMargemQt;
}

bool TextoCabe(const QLineEdit* box, const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text) <= LarguraDoTexto(box);
}

bool TextoCabe(const QLabel* label, const QFont& font, const QString& text) {
    // A label with a frame and no indent of its own keeps half an "x" on the side it aligns to.
    const double recuo = label->indent() >= 0      ? label->indent()
                         : label->frameWidth() > 0 ? QFontMetricsF(font).horizontalAdvance(QChar('x')) / 2
                                                   : 0;
    // The margin counts on both sides, the indent on one: 100 pixels with margin 4 and indent 6
    // leave 86.
    const double sala = label->contentsRect().width() - 2 * label->margin() - recuo;
    return QFontMetricsF(font).horizontalAdvance(text) <= sala;
}

QFont FonteQueCabe(const QFont& base, const QString& text, double largura) {
    QFont f = base;
    double tamanho = f.pointSizeF();
    // A font set in pixels has a point size of -1 and is returned as it came. The size is tested
    // before the step, so 5.2 still drops to 4.7.
    if (tamanho > 0)
        while (tamanho > kMenorFonte && QFontMetricsF(f).horizontalAdvance(text) > largura) {
            tamanho -= 0.5;
            f.setPointSizeF(tamanho);
        }
    return f;
}

QStyleOptionViewItem OpcaoComTextoInteiro(const QStyleOptionViewItem& opcao, const QModelIndex& indice,
                                          QAbstractItemView& grade) {
    QStyleOptionViewItem o(opcao);
    if (!indice.isValid()) return o;
    const QString texto = indice.data(Qt::DisplayRole).toString();
    if (texto.isEmpty()) return o;
    const QStyle* estilo = opcao.widget ? opcao.widget->style() : QApplication::style();
    // The side margin QStyledItemDelegate keeps around a cell's text. With a metric of 2 it is 3,
    // which leaves 94 pixels of a 100-pixel cell.
    const int margem = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opcao.widget) + 1;
    o.font = FonteQueCabe(opcao.font, texto, opcao.rect.width() - 2 * margem);
    o.fontMetrics = QFontMetrics(o.font);
    // Measured in the font already shrunk: a text 120.4 wide with a margin of 3 needs 121 + 6 + 1
    // = 128.
    const int precisa = static_cast<int>(std::ceil(QFontMetricsF(o.font).horizontalAdvance(texto))) + 2 * margem + 1;
    if (precisa > opcao.rect.width()) {
        const int coluna = indice.column();
        // A column resized in the middle of its own painting would upset the drawing, so the
        // change waits for the event loop. Several cells may queue a request for one column;
        // comparing the width again lets the widest win in whatever order they run.
        QTimer::singleShot(0, &grade, [vista = QPointer<QAbstractItemView>(&grade), coluna, precisa] {
            if (auto* tabela = qobject_cast<QTableView*>(vista.data())) {
                if (tabela->columnWidth(coluna) < precisa) tabela->setColumnWidth(coluna, precisa);
            } else if (auto* arvore = qobject_cast<QTreeView*>(vista.data())) {
                if (arvore->columnWidth(coluna) < precisa) arvore->setColumnWidth(coluna, precisa);
            }
        });
    }
    return o;
}

// An empty `valor` is allowed: paint then draws each cell the ordinary way.
TDelegadoTextoInteiro::TDelegadoTextoInteiro(QAbstractItemView& grade, std::function<bool(const QModelIndex&)> valor)
    : QStyledItemDelegate(&grade), grade_(grade), valor_(std::move(valor)) {}

void TDelegadoTextoInteiro::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                                  const QModelIndex& indice) const {
    if (valor_ && valor_(indice))
        QStyledItemDelegate::paint(pintor, OpcaoComTextoInteiro(opcao, indice, grade_), indice);
    else
        QStyledItemDelegate::paint(pintor, opcao, indice);
}

void MostrarTextoInteiro(QLineEdit* box) {
    if (box) new TAjusteFonte<QLineEdit>(box);
}

void MostrarTextoInteiro(QLabel* label) {
    if (label) new TAjusteFonte<QLabel>(label);
}

}  // namespace ui
