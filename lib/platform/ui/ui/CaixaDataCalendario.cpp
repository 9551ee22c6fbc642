/*
 * Keeps a date, or a date with a time, as the text of a line edit and parses that text whenever
 * the value is asked for. The constructor fixes comHora_, which decides whether the date pair or
 * the date-time pair of accessors does the work; the other pair delegates to it. A day picked in
 * the popup calendar comes back through Escolher, which writes with the same setters. Besides the
 * text, the box remembers the moment last set, because the format shows no seconds.
 */
#include "ui/CaixaDataCalendario.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "rtl/DateTime.h"
#include "ui/LimiteCaixa.h"

namespace ui {

namespace {

// Day 0 of rtl::TDateTime's day count: a value of 2 is 1 January 1900.
const QDate kDiaZero(1899, 12, 30);
const char* const kFormatoData = "dd/MM/yyyy";
const char* const kFormatoDataHora = "dd/MM/yyyy hh:mm";

}  // namespace

TCaixaDataCalendario::TCaixaDataCalendario(const QDate& dia, QWidget* parent) : QLineEdit(parent) {
    Iniciar();
    setDate(dia);
}

// comHora_ must be true before the body runs: Iniciar passes it on, and setDateTime would
// otherwise drop the time.
TCaixaDataCalendario::TCaixaDataCalendario(const QDateTime& momento, QWidget* parent)
    : QLineEdit(parent), comHora_(true) {
    Iniciar();
    setDateTime(momento);
}

void TCaixaDataCalendario::Iniciar() {
    CaixaData(this, comHora_);
    QAction* abrir = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    abrir->setObjectName("actCalendario");
    abrir->setToolTip(QString::fromUtf8("Escolher a data no calendário (F4)"));
    connect(abrir, &QAction::triggered, this, [this] { AbrirCalendario(); });
}

QDate TCaixaDataCalendario::date() const {
    if (comHora_) return dateTime().date();
    rtl::TDateTime d = 0;
    if (text().trimmed().isEmpty() || TextoNaoEData(text().toStdString()) ||
        !rtl::TryStrToDate(text().trimmed().toStdString(), d))
        return {};
    return kDiaZero.addDays(static_cast<qint64>(rtl::DateOf(d)));
}

void TCaixaDataCalendario::setDate(const QDate& dia) {
    if (comHora_) {
        setDateTime(dia.isValid() ? QDateTime(dia, QTime(0, 0)) : QDateTime());
        return;
    }
    setText(dia.isValid() ? dia.toString(kFormatoData) : QString());
}

QDateTime TCaixaDataCalendario::dateTime() const {
    if (!comHora_) {
        const QDate dia = date();
        return dia.isValid() ? QDateTime(dia, QTime(0, 0)) : QDateTime();
    }
    // 23:59:59.999 shows as "23:59", which would parse back as 23:59:00.000, so an unchanged text
    // answers with the stored moment.
    if (definido_.isValid() && text() == textoDefinido_) return definido_;
    rtl::TDateTime d = 0;
    if (text().trimmed().isEmpty() || !rtl::TryStrToDateTime(text().trimmed().toStdString(), d)) return {};
    int a = 0, m = 0, di = 0, h = 0, n = 0, s = 0, z = 0;
    rtl::DecodeDateTime(d, a, m, di, h, n, s, z);
    return QDateTime(QDate(a, m, di), QTime(h, n, s, z));
}

void TCaixaDataCalendario::setDateTime(const QDateTime& momento) {
    if (!comHora_) {
        setDate(momento.date());
        return;
    }
    // Both are stored before setText, whose textChanged signal may lead a listener to call
    // dateTime() at once.
    definido_ = momento.isValid() ? momento : QDateTime();
    textoDefinido_ = momento.isValid() ? momento.toString(kFormatoDataHora) : QString();
    setText(textoDefinido_);
}

void TCaixaDataCalendario::AbrirCalendario() {
    if (!calendario_) {
        calendario_ = new QCalendarWidget(this);
        calendario_->setObjectName("calendario");
        // The popup flag makes the child a window of its own, so the box does not clip it.
        calendario_->setWindowFlags(Qt::Popup);
        calendario_->setFirstDayOfWeek(Qt::Sunday);
        calendario_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // A day clicked or chosen with Enter is the box's date.
        connect(calendario_, &QCalendarWidget::activated, this, [this](const QDate& dia) { Escolher(dia); });
        connect(calendario_, &QCalendarWidget::clicked, this, [this](const QDate& dia) { Escolher(dia); });
    }
    const QDate atual = date();
    calendario_->setSelectedDate(atual.isValid() ? atual : QDate::currentDate());
    // Sized before it is placed, since the position below depends on its height and width.
    calendario_->adjustSize();
    QPoint onde = mapToGlobal(QPoint(0, height()));
    // Within the screen: above the box when there is no room below it.
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        if (onde.y() + calendario_->height() > area.bottom())
            onde.setY(mapToGlobal(QPoint(0, 0)).y() - calendario_->height());
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the calendar is wider than the screen.
        onde.setX(std::clamp(onde.x(), area.left(), std::max(area.left(), area.right() - calendario_->width())));
    }
    calendario_->move(onde);
    calendario_->show();
    calendario_->setFocus();
}

void TCaixaDataCalendario::Escolher(const QDate& dia) {
    calendario_->hide();
    if (comHora_) {
        // The time typed stays; a box without one takes midnight.
        const QDateTime atual = dateTime();
        setDateTime(QDateTime(dia, atual.isValid() ? atual.time() : QTime(0, 0)));
    } else {
        setDate(dia);
    }
    setFocus();
}

void TCaixaDataCalendario::keyPressEvent(QKeyEvent* e) {
    // Other modifiers, such as the keypad flag some platforms set on arrow keys, are masked out so
    // they do not defeat the comparison.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((e->key() == Qt::Key_F4 && mods == Qt::NoModifier) || (e->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        AbrirCalendario();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace ui
