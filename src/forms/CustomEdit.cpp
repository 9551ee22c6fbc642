#include "CustomEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

namespace forms {
namespace {

constexpr char32_t kEscape = 27;

// The character a key press types, as the original's key-press saw it: 0 for
// keys that type nothing (arrows, Delete, function keys...).
char32_t TypedChar(const QKeyEvent& e) {
    switch (e.key()) {
        case Qt::Key_Backspace:
            return TqvEditRules::kBackspace;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TqvEditRules::kEnter;
        case Qt::Key_Escape:
            return kEscape;
        default:
            break;
    }
    Qt::KeyboardModifiers mods = e.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return static_cast<char32_t>(e.key() - Qt::Key_A + 1);
    QString text = e.text();
    if (text.isEmpty()) return 0;
    std::u32string chars = text.toStdU32String();
    return chars.empty() ? 0 : chars.front();
}

bool IsEnterOrEscape(const QKeyEvent& e) {
    return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter || e.key() == Qt::Key_Escape;
}

}  // namespace

TqvCustomEdit::TqvCustomEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!typing_) commaFromStop_ = stopFromComma_ = false;
        if (OnChange) ui::CallHandler([this] { OnChange(*this); });
    });
    connect(this, &QLineEdit::textEdited, this, [this] { editado_ = true; });
    ui::SetOnEnter(this, [this] { DoEnter(); });
    ui::SetOnExit(this, [this] { DoExit(); });
}

TqvCustomEdit::~TqvCustomEdit() = default;

void TqvCustomEdit::SetEditStyle(TEditType style) {
    if (style != settings_.editStyle) {
        const bool eraData = settings_.editStyle == esDateTime;
        settings_.editStyle = style;
        if (style == esFloat || style == esCurrency) SetAlignment(Qt::AlignRight);
        if (style == esCurrency && settings_.decimalPlaces == 0) settings_.decimalPlaces = 2;
        if (style == esDateTime)
            LimitarAoFormatoData();
        else if (eraData)
            setMaxLength(32767);
        LimitarDigitos();
    }
    UpdateDisplay();
}

// A number holds no more digits than it is read with exactly: an integer 18
// (64 bits), any other number 15 significant digits (a double); a column the
// edit feeds may allow fewer (ui::LimitarCaixa). A digit typed past them is
// kept and refused in words (Recusa), never dropped.
void TqvCustomEdit::LimitarDigitos() {
    db::TTamanhoColuna regra;
    switch (settings_.editStyle) {
        case esInteger:
            regra.tipo = db::ftLargeint;
            regra.digitos = 18;
            break;
        case esFloat:
        case esCurrency:
        case esPercentage:
            regra.tipo = db::ftFloat;
            regra.digitos = 15;
            regra.decimais = -1;
            break;
        default:
            ui::SemLimiteDeDigitos(this);
            return;
    }
    ui::LimitarPelaRegra(this, regra);
}

void TqvCustomEdit::SetDateFormat(const std::string& format) {
    settings_.dateFormat = format;
    if (settings_.editStyle == esDateTime) LimitarAoFormatoData();
}

// A date box takes no more characters than its format writes.
void TqvCustomEdit::LimitarAoFormatoData() {
    const rtl::TDateTime maisLonga = rtl::EncodeDate(2000, 12, 31) + rtl::EncodeTime(23, 59, 59, 999);
    setMaxLength(static_cast<int>(QString::fromStdString(rtl::FormatDateTime(settings_.dateFormat, maisLonga)).size()));
}

void TqvCustomEdit::SetDecimalPlaces(int places) {
    settings_.decimalPlaces = std::clamp(places, 0, 18);
    UpdateDisplay();
}

void TqvCustomEdit::SetDisplaySymbol(bool display) {
    if (display == settings_.displaySymbol) return;
    settings_.displaySymbol = display;
    UpdateDisplay();
}

void TqvCustomEdit::SetAlignment(Qt::Alignment a) { setAlignment((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter); }

double TqvCustomEdit::GetAsFloat() const {
    return static_cast<double>(TqvEditRules::AsFloat(Text(), settings_.editStyle));
}

std::int64_t TqvCustomEdit::GetAsInteger() const { return TqvEditRules::AsInteger(Text(), settings_.editStyle); }

rtl::TDateTime TqvCustomEdit::GetAsDateTime() const { return rtl::StrToDateTime(Text()); }

bool TqvCustomEdit::IsEmpty() const { return TqvEditRules::IsEmpty(Text()); }

void TqvCustomEdit::SetAsFloat(double value) {
    long double v = settings_.editStyle == esPercentage ? static_cast<long double>(value) * 100 : value;
    SetText(TqvEditRules::FloatText(v, settings_.decimalPlaces));
    UpdateDisplay();
}

void TqvCustomEdit::SetAsInteger(std::int64_t value) {
    SetText(rtl::IntToStr(value));
    UpdateDisplay();
}

void TqvCustomEdit::SetAsDateTime(rtl::TDateTime value) {
    SetText(rtl::FormatDateTime(settings_.dateFormat, value));
    UpdateDisplay();
}

std::string TqvCustomEdit::Text() const { return text().toStdString(); }

void TqvCustomEdit::SetText(const std::string& t) {
    editado_ = false;
    QString q = QString::fromStdString(t);
    if (q != text()) setText(q);
}

void TqvCustomEdit::UpdateDisplay() {
    if (hasFocus() && activeFocus_)
        ShowEditText();
    else
        ShowDisplayText();
}

// A text typed or pasted that the box refuses keeps its face: written again
// in either form it would show another number (the focus coming back to
// "1a2" made it "12").
bool TqvCustomEdit::MantemDigitado() const { return editado_ && !Recusa().empty(); }

void TqvCustomEdit::ShowEditText() {
    if (!activeFocus_ || !hasFocus()) {
        ShowDisplayText();
        return;
    }
    if (!MantemDigitado()) SetText(TqvEditRules::EditText(Text(), settings_));
    if (hasFocus()) selectAll();
}

void TqvCustomEdit::ShowDisplayText() {
    if (!MantemDigitado()) SetText(TqvEditRules::DisplayText(Text(), settings_));
}

std::string TqvCustomEdit::Recusa() const {
    if (IsEmpty()) return {};
    // A code box refuses by the code's rule, in words that never repeat the
    // text (ui::CaixaCodigo): a password typed by slip is not shown.
    if (ui::EhCaixaCodigo(this)) return ui::RecusaDoCodigo(this);
    std::string erro = TqvEditRules::NumberTextError(Text(), settings_.editStyle);
    if (erro.empty() && Text() != textOnEnter_) erro = TqvEditRules::TextError(Text(), settings_);
    if (erro.empty()) erro = ui::RecusaDosLimites(this);
    // The words name the box as the screen does (its label, its grid column).
    return ui::RecusaNomeada(this, erro);
}

void TqvCustomEdit::Conferir() {
    const std::string erro = Recusa();
    if (erro.empty()) return;
    if (!hasFocus() && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    throw rtl::EConvertError(erro);
}

void TqvCustomEdit::DoEnter() {
    ShowEditText();
    textOnEnter_ = Text();
    if (OnEnter) OnEnter(*this);
}

void TqvCustomEdit::DoExit() {
    const std::string digitado = Text();
    // The text stays the clerk's (a name capitalised, a date completed).
    const bool editado = editado_;
    SetText(TqvEditRules::TextOnExit(digitado, settings_, rtl::Date()));
    editado_ = editado;
    try {
        // A date that does not exist is refused here, before anything reads
        // it, and the box keeps what was typed.
        if (settings_.editStyle == esDateTime && !IsEmpty() && !TqvEditRules::IsValidDate(Text())) {
            SetText(digitado);
            editado_ = editado;
            throw rtl::EConvertError("Data inválida");
        }
        // A number whose full stops read as neither thousands nor decimals,
        // or a text typed or pasted that the box cannot take as it is (more
        // decimals than it shows, a fraction in an integer box, letters), is
        // refused in words, the box keeping it: never read as another number.
        if (!IsEmpty()) {
            const std::string erro = Recusa();
            if (!erro.empty()) throw rtl::EConvertError(erro);
            ShowDisplayText();
        }
        if (OnExit) OnExit(*this);
    } catch (const std::exception&) {
        if (settings_.editStyle == esDateTime && !TqvEditRules::IsValidDate(Text())) {
            ui::MostrarDataInvalida();
            rtl::Abort();  // the focus stays here; nothing more is shown
        }
        throw;
    }
}

void TqvCustomEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) {
        if (!ui::CallHandler([&] { OnKeyDown(*this, key, event->modifiers()); })) key = 0;
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier)) {
        event->accept();  // Ctrl+Enter belongs to the form
        return;
    }
    // Ctrl+A selects the whole text in every style (the number styles'
    // filter would drop it as a clipboard key).
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    // Copying takes the selection in every style too (it changes nothing in the box).
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    // A paste comes in whole, as the edit's paste() takes it: leaving the box
    // reads it or refuses it in words (the number styles' filter would drop
    // it as a clipboard key).
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) paste();
        event->accept();
        return;
    }
    char32_t typed = TypedChar(*event);
    if (typed == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    std::u32string current = text().toStdU32String();
    int selStartPos = hasSelectedText() ? selectionStart() : cursorPosition();
    int selLen = hasSelectedText() ? static_cast<int>(selectedText().toStdU32String().size()) : 0;
    TqvKeyResult r =
        TqvEditRules::FilterKey(typed, current, selStartPos, selLen, settings_, commaFromStop_, stopFromComma_);
    if (r.replaceText) {
        // The key rewrites the number (a comma read again as thousands).
        char32_t k = typed;
        if (OnKeyPress && !ui::CallHandler([&] { OnKeyPress(*this, k); })) k = 0;
        if (k != 0) {
            typing_ = true;
            setText(QString::fromStdU32String(r.text));
            setCursorPosition(r.cursor);
            typing_ = false;
            commaFromStop_ = r.commaFromStop;
            stopFromComma_ = r.stopFromComma;
        }
        event->accept();
        return;
    }
    if (r.moveSelection) setSelection(r.selStart, r.selLength);
    char32_t k = r.key;
    if (OnKeyPress && !ui::CallHandler([&] { OnKeyPress(*this, k); })) k = 0;
    // What the key leaves: the comma's origin while the text holds one.
    struct TTeclando {
        TqvCustomEdit& edit;
        bool fromStop;
        explicit TTeclando(TqvCustomEdit& e, bool f) : edit(e), fromStop(f) { edit.typing_ = true; }
        ~TTeclando() {
            edit.typing_ = false;
            edit.stopFromComma_ = false;
            edit.commaFromStop_ = fromStop && edit.text().contains(QChar(u','));
        }
    } teclando(*this, k != 0 ? r.commaFromStop : commaFromStop_);

    // Enter and Escape go on to the form (default and cancel buttons); the edit never takes them.
    if (IsEnterOrEscape(*event)) {
        event->ignore();
        return;
    }
    if (k == 0) {
        event->accept();
        return;
    }
    if (k == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent changed(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                      QString::fromStdU32String(std::u32string(1, k)), event->isAutoRepeat(),
                      static_cast<ushort>(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

// ---- TqvEdit

TqvEdit::TqvEdit(QWidget* parent) : TqvCustomEdit(parent) {}

void TqvEdit::SetGroupIndex(int index) {
    groupIndex_ = index;
    BroadcastGroupLook();
}

void TqvEdit::BroadcastGroupLook() {
    if (groupIndex_ == 0 || !parentWidget()) return;
    for (QObject* child : parentWidget()->children()) {
        auto* other = qobject_cast<TqvEdit*>(child);
        if (other && other != this && other->groupIndex_ == groupIndex_) other->TakeLook(*this);
    }
}

void TqvEdit::TakeLook(const TqvEdit& from) {
    if (font() == from.font() && palette() == from.palette() && hasFrame() == from.hasFrame()) return;
    applyingLook_ = true;
    setFont(from.font());
    setPalette(from.palette());
    setFrame(from.hasFrame());
    applyingLook_ = false;
    BroadcastGroupLook();
}

void TqvEdit::changeEvent(QEvent* event) {
    TqvCustomEdit::changeEvent(event);
    if (!applyingLook_ && (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange))
        BroadcastGroupLook();
}

// ---- TNumEdit

TNumEdit::TNumEdit(QWidget* parent) : TqvCustomEdit(parent) {
    SetDecimalPlaces(2);
    SetEditStyle(esFloat);
}

}  // namespace forms
