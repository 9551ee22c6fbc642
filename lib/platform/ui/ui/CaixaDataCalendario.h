#pragma once
// A date box with a calendar: the date is typed as "dd/mm/yyyy" or picked from
// a calendar that opens under the box (the button at its end, F4 or Alt+Down;
// Esc closes it without a choice). The box shows what was typed: a text that
// is no date ("31/02/2026") is never turned into another date; leaving the box
// with it shows "Data inválida." (as every refusal: the program's title, the error icon) and keeps the focus there with
// the text as typed (ui::CaixaData's rule).
//
//     auto* inicio = new ui::TCaixaDataCalendario(QDate::currentDate(), parent);
//     if (!inicio->date().isValid()) ...  // the text is no date
//
// The calendar speaks the locale of the box (the program's default, set at its
// start), weeks from Sunday.
//
// Made with a date and time, the box holds "dd/mm/yyyy hh:mm": a day picked in
// the calendar keeps the time typed, and a moment set and not retyped keeps
// its seconds and milliseconds (the end of a day stays 23:59:59.999).
#include <QDate>
#include <QDateTime>
#include <QLineEdit>

class QCalendarWidget;

namespace ui {

class TCaixaDataCalendario : public QLineEdit {
    Q_OBJECT
public:
    explicit TCaixaDataCalendario(const QDate& dia, QWidget* parent = nullptr);
    // A date-and-time box.
    explicit TCaixaDataCalendario(const QDateTime& momento, QWidget* parent = nullptr);

    // The date typed; an invalid QDate when the text is no date (or blank).
    QDate date() const;
    // Shows the date (a blank box for an invalid one).
    void setDate(const QDate& dia);
    // The date and time typed; an invalid QDateTime when the text is no date
    // (a date without a time is its midnight).
    QDateTime dateTime() const;
    // Shows the moment (a blank box for an invalid one).
    void setDateTime(const QDateTime& momento);
    bool ComHora() const { return comHora_; }

    // Opens the calendar on the date typed (today when there is none).
    void AbrirCalendario();
    // The calendar, once it was opened (null before).
    QCalendarWidget* Calendario() const { return calendario_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Iniciar();
    // A day picked in the calendar.
    void Escolher(const QDate& dia);

    QCalendarWidget* calendario_ = nullptr;
    bool comHora_ = false;
    // The moment last set and the text it showed: while the text is not
    // retyped, that moment is the box's, to the millisecond.
    QDateTime definido_;
    QString textoDefinido_;
};

}  // namespace ui
