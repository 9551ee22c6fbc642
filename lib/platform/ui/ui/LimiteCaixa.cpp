#include "ui/LimiteCaixa.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QValidator>
#include <algorithm>
#include <utility>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/EditStyle.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LeituraNumero.h"

namespace ui {
namespace {

// Whether the box takes a record's code (CaixaCodigo).
bool CaixaDeCodigo(const QLineEdit* caixa);

// Whether every "." of the text stands between thousands: each run of digits
// joined by "." starts with one to three digits, and three follow each ".".
bool MilharesBemFormados(const QString& texto) {
    int digitos = 0;        // of the run being read
    bool emCadeia = false;  // the run follows a "."
    for (int i = 0; i <= texto.size(); ++i) {
        const QChar c = i < texto.size() ? texto.at(i) : QChar();
        if (c.isDigit()) {
            ++digitos;
            continue;
        }
        if (c == QChar('.')) {
            if (digitos == 0 || digitos > 3 || (emCadeia && digitos != 3)) return false;
            emCadeia = true;
        } else {
            if (emCadeia && digitos != 3) return false;
            emCadeia = false;
        }
        digitos = 0;
    }
    return true;
}

// The digits of a number box. Strict: only digits, "." before the decimal
// separator, one "," and a leading "-" when negatives are allowed, with the
// separator keys of the program's edit control. Otherwise every other
// character is let through uncounted (the program's number edit filters its
// keys itself and shows symbols and separators).
class TValidadorNumero final : public QValidator {
public:
    TValidadorNumero(QLineEdit* caixa, bool estrito, int casas, bool negativo)
        : QValidator(caixa),
          caixa_(caixa),
          anterior_(caixa->text()),
          estrito_(estrito),
          casas_(casas),
          negativo_(negativo) {
        connect(caixa, &QLineEdit::textChanged, this, [this](const QString& t) {
            anterior_ = t;
            // A text this filter did not write keeps no comma typed as a full stop.
            if (!reescrevendo_) virgulaDePonto_ = pontoDeVirgula_ = false;
        });
        caixa->installEventFilter(this);
    }

    // A box that feeds several columns takes what each of them can store.
    void AdicionarColuna(const db::TTamanhoColuna& coluna) {
        for (const db::TTamanhoColuna& c : colunas_)
            if (c.digitos == coluna.digitos && c.decimais == coluna.decimais) return;
        colunas_.push_back(coluna);
    }
    void SetInteiros(int inteiros) { inteiros_ = inteiros; }
    void SetRegraPropria(const db::TTamanhoColuna& regra) {
        regra_ = regra;
        editNumero_ = true;
    }
    void SetRegra(int casas, bool negativo, const std::string& fracao) {
        estrito_ = true;
        casas_ = casas;
        negativo_ = negativo;
        fracao_ = fracao;
    }
    // A strict whole-number box that holds numbers, not codes.
    bool Inteiro() const { return InteiroLido(); }
    // The words refusing, on leaving the box, a text it cannot store (a
    // strict box: by its decimals; otherwise by the separators alone), then
    // more digits than its bounds take (RecusaLimites).
    std::string Recusa(const QString& texto) const {
        std::string recusa =
            estrito_ ? RecusaNumeroDaCaixa(texto.toStdString(), casas_ < 0 ? 18 : casas_, negativo_, fracao_)
                     : RecusaNumero(texto.toStdString());
        if (recusa.empty()) recusa = RecusaLimites(texto);
        return recusa;
    }
    // The words refusing a number with more digits than the box's bounds
    // take, before or after its decimal separator ("'1000' tem mais de 3
    // dígitos antes da vírgula"); empty when it fits, and for a text that
    // reads as no number (the other refusals name it). A box that drops what
    // passes its bounds as it is typed (a code box, a box outside the
    // program's number rule) has nothing left to refuse.
    std::string RecusaLimites(const QString& texto) const {
        if (!GuardaOQueDigitam()) return {};
        const std::string limpo = texto.trimmed().toStdString();
        const auto lido = SeparadoresLidos(QString::fromStdString(limpo).toStdU32String());
        if (limpo.empty() || !lido) return {};
        // The digits of the number it reads as: no leading zeros before the
        // decimals, no trailing ones after them.
        int inteiros = 0;
        bool virgula = false;
        for (const char32_t c : *lido) {
            if (c == U',') virgula = true;
            if (virgula) break;
            if (c >= U'0' && c <= U'9' && (inteiros > 0 || c != U'0')) ++inteiros;
        }
        const int decimais = CasasDoNumero(*lido);
        int maxDecimais = estrito_ && casas_ >= 0 ? casas_ : -1;
        int maxInteiros = inteiros_ > 0 ? inteiros_ : -1;
        auto menor = [](int atual, int limite) { return atual < 0 || limite < atual ? limite : atual; };
        auto conta = [&](const db::TTamanhoColuna& c) {
            if (!c.Numero()) return;
            if (c.decimais >= 0) maxDecimais = menor(maxDecimais, c.decimais);
            maxInteiros = menor(maxInteiros, std::max(c.DigitosInteiros(decimais), 0));
        };
        conta(regra_);
        for (const db::TTamanhoColuna& c : colunas_) conta(c);
        const std::string citado = "'" + limpo + "'";
        // A whole-number box names its fraction in its own words (RecusaNumeroDaCaixa).
        if (maxDecimais >= 0 && decimais > maxDecimais && maxDecimais > 0)
            return citado + " tem mais de " + std::to_string(maxDecimais) +
                   (maxDecimais == 1 ? " casa decimal" : " casas decimais");
        if (maxInteiros >= 0 && inteiros > maxInteiros)
            return citado + " tem mais de " + std::to_string(maxInteiros) +
                   (maxDecimais == 0 && !virgula ? " dígitos" : " dígitos antes da vírgula");
        return {};
    }
    // No bound of a column: the box's characters only.
    void SemColunas() {
        colunas_.clear();
        regra_ = {};
        editNumero_ = false;
        inteiros_ = 0;
    }

    State validate(QString& texto, int&) const override {
        // A code box keeps every key typed, as it keeps a paste or a
        // scanner's text: leaving it refuses in words what no code is
        // (CaixaCodigo), never a key dropped.
        if (CaixaDeCodigo(caixa_)) {
            anterior_ = texto;
            return Acceptable;
        }
        // Separators in the English order ("1,234.56") are kept as typed or
        // pasted, within the box's characters: leaving the box refuses them
        // in words (ConferirNumero), never another number made of them.
        if (SeparadoresForaDeOrdem(texto.toStdU32String())) {
            if (estrito_ && !GuardaOQueDigitam())
                for (int i = 0; i < texto.size(); ++i) {
                    const QChar c = texto.at(i);
                    const bool sinal = c == QChar('-') && ((negativo_ && i == 0) || GuardaOQueDigitam());
                    if (!c.isDigit() && c != QChar('.') && c != QChar(',') && !sinal) return Invalid;
                }
            anterior_ = texto;
            return Acceptable;
        }
        // A text pasted whole is kept as it came, whatever its separators,
        // decimals or characters: leaving the box reads it by the box's rule
        // or refuses it in words (ConferirNumero), the text staying there for
        // correction (a box outside the program's number rule bounds its
        // digits before the decimals here). What the box holds already was taken (checked again, as a view
        // does before it writes a cell); a deletion is always taken.
        if (texto == anterior_ || Apagado(texto)) {
            anterior_ = texto;
            return Acceptable;
        }
        // A box of the program's number rule keeps every key typed, as a
        // paste keeps its text: a minus sign, a separator, a letter, a digit
        // past its decimals or its bounds stay, and leaving the box refuses
        // in words what it cannot store (Recusa: "'1a2' não é um número
        // válido", as pasted), never a key dropped so that the box shows
        // another number.
        const bool guarda = GuardaOQueDigitam();
        const bool colado = Colado(texto);
        // A whole-number box that is no code box takes the separators as
        // they are typed: leaving it refuses a number with a fraction in
        // words, never reading "2,5" as 25.
        const bool inteiroLido = InteiroLido();
        if (estrito_ && !inteiroLido && !SeparadoresColados(texto) && !colado) return Invalid;
        int inteiros = 0;
        int decimais = 0;
        bool virgula = false;
        for (int i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            if (c >= QChar('0') && c <= QChar('9')) {
                ++(virgula ? decimais : inteiros);
            } else if (c == QChar(',')) {
                if (!colado && !guarda && (virgula || (estrito_ && casas_ == 0 && !inteiroLido))) return Invalid;
                virgula = true;
            } else if (estrito_ && !colado) {
                const bool ponto = c == QChar('.') && !virgula;
                const bool sinal = c == QChar('-') && ((negativo_ && i == 0) || guarda);
                if (!ponto && !sinal && !guarda) return Invalid;
            }
        }
        if (guarda) {
            anterior_ = texto;
            return Acceptable;
        }
        if (!colado && !inteiroLido && casas_ >= 0 && decimais > casas_) return Invalid;
        if (inteiros_ > 0 && inteiros > inteiros_) return Invalid;
        auto excede = [&](const db::TTamanhoColuna& c) {
            if (!c.Numero()) return false;
            if (colado || inteiroLido) return inteiros > c.DigitosInteiros(c.decimais >= 0 ? c.decimais : 0);
            return (c.decimais >= 0 && decimais > c.decimais) || inteiros > c.DigitosInteiros(decimais);
        };
        if (excede(regra_)) return Invalid;
        for (const db::TTamanhoColuna& c : colunas_)
            if (excede(c)) return Invalid;
        anterior_ = texto;
        return Acceptable;
    }

protected:
    // The separator keys of a strict box: in a box with decimals "." types
    // the decimal separator, and with one there already either key selects
    // the decimals; a whole-number box does not take ".".
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (!estrito_ || alvo != caixa_ || evento->type() != QEvent::KeyPress || caixa_->isReadOnly() ||
            caixa_->validator() != this)
            return false;
        const auto* tecla = static_cast<const QKeyEvent*>(evento);
        if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const QString t = tecla->text();
        const QString texto = caixa_->text();
        const int virgula = static_cast<int>(texto.indexOf(QChar(',')));
        // Typing at the end of the text, nothing selected: where thousands are written.
        const bool noFim = !caixa_->hasSelectedText() && caixa_->cursorPosition() == texto.size();
        const int depois = virgula < 0 ? 0 : static_cast<int>(texto.size()) - virgula - 1;
        // A full stop typed after a comma typed as such, and whatever follows
        // it, goes in as typed (the English form, refused when the box is left).
        const int inicio = caixa_->hasSelectedText() ? caixa_->selectionStart() : caixa_->cursorPosition();
        const bool separador = t == "." || t == ",";
        if (casas_ > 0 && (t.size() == 1 && (t.at(0).isDigit() || separador)) &&
            (SeparadoresForaDeOrdem(texto.toStdU32String()) ||
             (t == "." && virgula >= 0 && inicio > virgula && !virgulaDePonto_)))
            return false;
        if (t.size() == 1 && t.at(0).isDigit()) {
            if (!virgulaDePonto_) {
                // In a box of more than three decimals the thousands a
                // comma typed as a full stop became are its decimals again
                // once a fourth digit follows ("12.5034" is 12,5034, as pasted).
                const qsizetype ponto = texto.indexOf(QChar('.'));
                if (pontoDeVirgula_ && noFim && casas_ > 3 && virgula < 0 && texto.count(QChar('.')) == 1 &&
                    texto.size() - ponto - 1 == 3) {
                    QString novo = texto;
                    novo[ponto] = QChar(',');
                    Reescrever(novo + t, true);
                    return true;
                }
                // A fourth digit in a group of thousands goes in as typed:
                // leaving the box reads "1.2345" as a paste of it is read,
                // or refuses it in words.
                return false;
            }
            // The comma a full stop typed reads as thousands once a third
            // digit follows it ("1.234" typed key by key), in every box with
            // decimals: "12.503" is one number wherever it is typed or pasted.
            if (virgula >= 0 && noFim && casas_ >= 2 && depois == 2) {
                QString novo = texto;
                novo[virgula] = QChar('.');
                novo += t;
                if (MilharesBemFormados(novo)) {
                    Reescrever(novo, false);
                    pontoDeVirgula_ = caixa_->text() == novo;
                    return true;
                }
                // Otherwise a third decimal, kept as typed for leaving the
                // box to refuse it in words.
            }
            // Typed here, so that the comma keeps where it came from.
            reescrevendo_ = true;
            caixa_->insert(t);
            reescrevendo_ = false;
            virgulaDePonto_ = caixa_->text().contains(QChar(','));
            return true;
        }
        if (t != "." && t != ",") return false;
        // A whole-number box takes the separators as typed (InteiroLido); a
        // code box does not take ".".
        if (casas_ == 0) return false;
        // A separator after three digits that follow a comma typed as a full
        // stop: that comma stood between thousands ("1.234,56" key by key).
        if (virgulaDePonto_ && virgula >= 0 && noFim && depois == 3) {
            QString novo = texto;
            novo[virgula] = QChar('.');
            if (MilharesBemFormados(novo)) {
                Reescrever(novo + ",", t == ".");
                return true;
            }
        }
        // After a comma typed as a full stop a separator that writes no
        // thousands goes in as typed, for leaving the box to refuse the text
        // in words; never moved to the decimals to make another number.
        if (virgulaDePonto_ && virgula >= 0 && noFim) {
            reescrevendo_ = true;
            caixa_->insert(t);
            reescrevendo_ = false;
            virgulaDePonto_ = false;
            return true;
        }
        const bool sobreVirgula =
            inicio >= 0 && inicio <= virgula && virgula < inicio + static_cast<int>(caixa_->selectedText().size());
        if (virgula < 0 || sobreVirgula) {
            const bool dePonto = t == ".";
            reescrevendo_ = true;
            caixa_->insert(",");
            reescrevendo_ = false;
            virgulaDePonto_ = dePonto && caixa_->text().contains(QChar(','));
        } else {
            caixa_->setSelection(virgula + 1, static_cast<int>(texto.size()) - virgula - 1);
        }
        return true;
    }

private:
    // More than one character came in at once, not written by this filter:
    // a paste (or a scanner's text).
    bool Colado(const QString& texto) const { return !reescrevendo_ && Mudanca(texto).first > 1; }
    // Characters only taken away (a deletion): the clerk correcting the text.
    bool Apagado(const QString& texto) const {
        const std::pair<qsizetype, qsizetype> m = Mudanca(texto);
        return m.first == 0 && m.second > 0;
    }
    // How many characters came in and how many went, against the text before.
    std::pair<qsizetype, qsizetype> Mudanca(const QString& texto) const {
        const qsizetype n = texto.size();
        const qsizetype m = anterior_.size();
        qsizetype inicio = 0;
        while (inicio < m && inicio < n && texto.at(inicio) == anterior_.at(inicio)) ++inicio;
        qsizetype fim = 0;
        while (fim < m - inicio && fim < n - inicio && texto.at(n - 1 - fim) == anterior_.at(m - 1 - fim)) ++fim;
        return {n - inicio - fim, m - inicio - fim};
    }
    // A strict whole-number box that holds numbers, not codes.
    bool InteiroLido() const { return estrito_ && casas_ == 0 && !CaixaDeCodigo(caixa_); }
    // A box of the program's number rule (SomenteNumeros), or the program's
    // number edit (its kind's rule, LimitarPelaRegra), that is no code box:
    // it keeps what is typed past its bounds and refuses on leaving, or
    // wherever it is read, what it cannot store. The number edit filters its
    // own keys.
    bool GuardaOQueDigitam() const { return (estrito_ || editNumero_) && !CaixaDeCodigo(caixa_); }

    // The whole text written as typed (the box's handlers see an edit), the
    // cursor at its end.
    void Reescrever(const QString& novo, bool virgulaDePonto) {
        // A text the box's rules refuse leaves the box as it is.
        QString texto = novo;
        int posicao = static_cast<int>(texto.size());
        if (validate(texto, posicao) != Acceptable || texto != novo) return;
        reescrevendo_ = true;
        caixa_->selectAll();
        caixa_->insert(novo);
        reescrevendo_ = false;
        virgulaDePonto_ = virgulaDePonto && caixa_->text() == novo;
        pontoDeVirgula_ = false;
    }
    // A text pasted into the box (typed "." never gets here) whose "." do not
    // stand between thousands: one such "." is the decimal separator in a box
    // with decimals and no "," yet; anything else is refused.
    bool SeparadoresColados(QString& texto) const {
        if (!texto.contains(QChar('.')) || MilharesBemFormados(texto)) return true;
        const std::pair<qsizetype, qsizetype> mudanca = Mudanca(texto);
        if (mudanca.first == 0) return true;  // a deletion: nothing new came in
        const qsizetype n = texto.size();
        const qsizetype m = anterior_.size();
        qsizetype inicio = 0;
        while (inicio < m && inicio < n && texto.at(inicio) == anterior_.at(inicio)) ++inicio;
        const qsizetype fim = n - inicio - mudanca.first;
        const QString novo = texto.mid(inicio, n - inicio - fim);
        if (!novo.contains(QChar('.')) || MilharesBemFormados(novo)) return true;
        if (casas_ == 0 || novo.count(QChar('.')) != 1 || texto.count(QChar('.')) != 1 || texto.contains(QChar(',')))
            return false;
        texto[inicio + novo.indexOf(QChar('.'))] = QChar(',');
        return true;
    }

    QLineEdit* caixa_;
    mutable QString anterior_;  // the text before the change being validated
    bool estrito_;
    int casas_;  // -1: any
    bool negativo_;
    std::string fracao_;  // the words refusing a fraction in a whole-number box; empty: the general ones
    // The comma the text holds was typed as a full stop (it may yet stand
    // between thousands); reescrevendo_: this filter is writing the text.
    bool virgulaDePonto_ = false;
    bool reescrevendo_ = false;
    // The text's "." was written over a comma typed as a full stop, when a
    // third digit after it made thousands (it may yet be the decimals).
    bool pontoDeVirgula_ = false;
    // The box is the program's number edit, given its kind's rule.
    bool editNumero_ = false;
    int inteiros_ = 0;          // the box's own rule; 0: none
    db::TTamanhoColuna regra_;  // the rule of the kind of number the box holds
    std::vector<db::TTamanhoColuna> colunas_;
};

// What a code box holds at most, and the record it names.
class TLimiteCodigo final : public QObject {
public:
    explicit TLimiteCodigo(QLineEdit* caixa) : QObject(caixa) {}
    void Definir(const db::TTamanhoColuna& coluna, const std::string& registro, int limite) {
        digitos_ = coluna.Numero();
        maximo_ = digitos_ ? coluna.digitos : coluna.caracteres;
        if (limite > 0 && (maximo_ <= 0 || limite < maximo_)) maximo_ = limite;
        registro_ = registro;
    }
    // The refusal of a text the code cannot be; empty when it fits.
    // The words never repeat the text: a code box may hold a password typed
    // into it by slip.
    std::string Recusa(const QString& texto) const {
        const QString codigo = texto.trimmed();
        if (digitos_ && std::any_of(codigo.begin(), codigo.end(), [](QChar c) { return c < '0' || c > '9'; }))
            return "Código de " + registro_ + " inválido: o código tem somente dígitos.";
        if (maximo_ <= 0 || codigo.size() <= maximo_) return {};
        return "Código de " + registro_ + " inválido: o código tem no máximo " + std::to_string(maximo_) +
               (digitos_ ? " dígitos." : " caracteres.");
    }

private:
    bool digitos_ = false;
    int maximo_ = 0;
    std::string registro_;
};

TLimiteCodigo* LimiteCodigoDe(const QLineEdit* caixa) {
    for (QObject* filho : caixa->children())
        if (auto* l = dynamic_cast<TLimiteCodigo*>(filho)) return l;
    return nullptr;
}

bool CaixaDeCodigo(const QLineEdit* caixa) { return caixa && LimiteCodigoDe(caixa); }

TValidadorNumero* ValidadorDe(QLineEdit* caixa) {
    return const_cast<TValidadorNumero*>(dynamic_cast<const TValidadorNumero*>(caixa->validator()));
}

// Cuts what a memo holds beyond its limit.
class TLimiteMemo final : public QObject {
public:
    explicit TLimiteMemo(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { Cortar(); });
    }
    void SetLimite(int caracteres) {
        limite_ = caracteres;
        Cortar();
    }

private:
    void Cortar() {
        if (limite_ <= 0) return;
        const int tamanho = static_cast<int>(memo_->toPlainText().size());
        if (tamanho <= limite_) return;
        // The handlers of the change that brought the text see it already cut.
        const QSignalBlocker bloqueio(memo_);
        QTextCursor cursor(memo_->document());
        cursor.setPosition(limite_);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        memo_->moveCursor(QTextCursor::End);
    }

    QPlainTextEdit* memo_;
    int limite_ = 0;
};

}  // namespace

void SomenteNumeros(QLineEdit* caixa, int decimais, bool negativo, const std::string& fracao) {
    if (!caixa) return;
    // The box refuses, when left, a number it cannot read or store (a code
    // box keeps its own check).
    if (!LimiteCodigoDe(caixa))
        SetExitCheck(caixa, [caixa] {
            ConferirNumero(caixa);
            // A whole number written with separators ("1.234", "2,0") is left
            // as the digits it is read as, for whatever reads the box's text.
            const TValidadorNumero* v = ValidadorDe(caixa);
            const QString texto = caixa->text().trimmed();
            if (v && v->Inteiro() && (texto.contains(QChar('.')) || texto.contains(QChar(','))))
                if (const std::optional<double> n = NumeroDaCaixa(caixa))
                    caixa->setText(QString::number(static_cast<qlonglong>(*n)));
        });
    if (TValidadorNumero* v = ValidadorDe(caixa)) {
        v->SetRegra(decimais, negativo, fracao);
        return;
    }
    auto* v = new TValidadorNumero(caixa, true, decimais, negativo);
    v->SetRegra(decimais, negativo, fracao);
    caixa->setValidator(v);
}

std::string RecusaDosLimites(const QLineEdit* caixa) {
    const TValidadorNumero* v = caixa ? dynamic_cast<const TValidadorNumero*>(caixa->validator()) : nullptr;
    return v ? RecusaNomeada(caixa, v->RecusaLimites(caixa->text())) : std::string();
}

std::string RecusaDoNumero(const QLineEdit* caixa) {
    if (!caixa) return {};
    const TValidadorNumero* v = dynamic_cast<const TValidadorNumero*>(caixa->validator());
    return RecusaNomeada(caixa, v ? v->Recusa(caixa->text()) : RecusaNumero(caixa->text().toStdString()));
}

namespace {

// A label's text as the clerk reads it: no markup, no "&" marks (a doubled
// one is an "&"), one line, no trailing ":".
QString TextoDoRotulo(QString texto) {
    if (Qt::mightBeRichText(texto)) texto = QTextDocumentFragment::fromHtml(texto).toPlainText();
    QString limpo;
    for (int i = 0; i < texto.size(); ++i) {
        // "&&" writes one "&"; a single one only marks the next letter.
        if (texto.at(i) == QChar('&') && ++i >= texto.size()) break;
        limpo += texto.at(i);
    }
    limpo = limpo.simplified();
    while (limpo.endsWith(QChar(':'))) limpo = limpo.chopped(1).trimmed();
    return limpo;
}

// The label's text, when it may name the box: shown with it, and the buddy
// of no other widget.
QString NomePeloRotulo(const QWidget* rotulo, const QWidget* caixa) {
    const auto* l = qobject_cast<const QLabel*>(rotulo);
    if (!l || (l->buddy() && l->buddy() != caixa) || (l->isHidden() && !caixa->isHidden())) return {};
    return TextoDoRotulo(l->text());
}

// The widget an item of a layout shows; null for a spacer or a layout.
QWidget* WidgetDoItem(QLayoutItem* item) { return item ? item->widget() : nullptr; }

// Where the item that holds `w` (a widget, or a layout) stands in `layout`
// or one of its inner layouts: the layout holding it directly and its index
// there, followed by the layouts around that one, innermost first.
bool Caminho(QLayout* layout, const QObject* w, std::vector<std::pair<QLayout*, int>>& caminho) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (item->widget() == w || item->layout() == w) {
            caminho.emplace_back(layout, i);
            return true;
        }
        if (QLayout* interno = item->layout(); interno && Caminho(interno, w, caminho)) {
            caminho.emplace_back(layout, i);
            return true;
        }
    }
    return false;
}

// The label just before the item at `indice` of the layout: at its left in
// a grid (or the cell above it when nothing stands at its left) or a form
// layout, the item before it in a box layout. `nada`: nothing at all stands
// before it there (the label may stand before the layout that holds it).
QString NomeAntesNoLayout(QLayout* layout, int indice, const QWidget* caixa, bool& nada) {
    nada = false;
    if (auto* grade = qobject_cast<QGridLayout*>(layout)) {
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        grade->getItemPosition(indice, &linha, &coluna, &linhas, &colunas);
        for (int c = coluna - 1; c >= 0; --c)
            if (QLayoutItem* item = grade->itemAtPosition(linha, c)) {
                if (item->layout() || item->widget()) return NomePeloRotulo(WidgetDoItem(item), caixa);
            }
        if (linha > 0)
            if (QLayoutItem* item = grade->itemAtPosition(linha - 1, coluna);
                item && (item->widget() || item->layout()))
                return NomePeloRotulo(WidgetDoItem(item), caixa);
        nada = true;
        return {};
    }
    if (auto* formulario = qobject_cast<QFormLayout*>(layout)) {
        int linha = 0;
        QFormLayout::ItemRole papel = QFormLayout::FieldRole;
        formulario->getItemPosition(indice, &linha, &papel);
        if (papel == QFormLayout::FieldRole)
            if (QLayoutItem* item = formulario->itemAt(linha, QFormLayout::LabelRole))
                return NomePeloRotulo(WidgetDoItem(item), caixa);
        nada = true;
        return {};
    }
    // A box layout (or another kind): the item before it, spacers aside.
    for (int i = indice - 1; i >= 0; --i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item || (!item->widget() && !item->layout())) continue;
        if (item->widget() && item->widget()->isHidden() && !caixa->isHidden()) continue;
        return NomePeloRotulo(WidgetDoItem(item), caixa);
    }
    nada = true;
    return {};
}

// The label just before the box in its parent's layout (or before the
// inner layout it opens); in a parent that places its children by hand, the
// label at its left on the same line, else just above it.
QString NomeAntes(const QWidget* caixa) {
    const QWidget* pai = caixa->parentWidget();
    if (!pai) return {};
    std::vector<std::pair<QLayout*, int>> caminho;
    if (pai->layout() && Caminho(pai->layout(), caixa, caminho)) {
        for (const auto& [layout, indice] : caminho) {
            bool nada = false;
            const QString nome = NomeAntesNoLayout(layout, indice, caixa, nada);
            if (!nada) return nome;
        }
        return {};
    }
    const QRect r = caixa->geometry();
    const QLabel* esquerda = nullptr;
    const QLabel* acima = nullptr;
    for (const QLabel* l : pai->findChildren<const QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (NomePeloRotulo(l, caixa).isEmpty()) continue;
        const QRect g = l->geometry();
        const bool mesmaLinha = g.top() <= r.bottom() && g.bottom() >= r.top();
        if (mesmaLinha && g.right() <= r.left() + 2) {
            if (!esquerda || g.right() > esquerda->geometry().right()) esquerda = l;
        } else if (g.bottom() <= r.top() + 2 && r.top() - g.bottom() <= 2 * r.height() && g.left() < r.right() &&
                   g.right() > r.left()) {
            if (!acima || g.bottom() > acima->geometry().bottom()) acima = l;
        }
    }
    if (esquerda) return NomePeloRotulo(esquerda, caixa);
    if (acima) return NomePeloRotulo(acima, caixa);
    return {};
}

// The title of the column of the grid cell the box edits; none when the box
// edits no cell.
std::optional<QString> NomeDaColuna(const QWidget* caixa) {
    for (const QWidget* w = caixa->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const auto* grade = qobject_cast<const QAbstractItemView*>(w);
        if (!grade || !grade->viewport()->isAncestorOf(caixa)) continue;
        // The cell is the current one, or the one under the box (the view
        // writes a cell when the current one has moved on already).
        const QModelIndex atual = grade->currentIndex();
        const QModelIndex sob = grade->indexAt(caixa->mapTo(grade->viewport(), caixa->rect().center()));
        const QModelIndex celula = atual.isValid() && grade->indexWidget(atual) == caixa ? atual : sob;
        if (!celula.isValid() || !celula.model()) return std::nullopt;
        return TextoDoRotulo(celula.model()->headerData(celula.column(), Qt::Horizontal, Qt::DisplayRole).toString());
    }
    return std::nullopt;
}

}  // namespace

std::string NomeDaCaixa(const QWidget* caixa) {
    if (!caixa) return {};
    if (const std::optional<QString> coluna = NomeDaColuna(caixa)) return coluna->toStdString();
    // The label of the box, or of the spin box, combo box or panel it is part of.
    const QWidget* janela = caixa->window();
    const QList<const QLabel*> rotulos = janela->findChildren<const QLabel*>();
    const QWidget* alvo = caixa;
    for (int nivel = 0; alvo && alvo != janela && nivel < 3; ++nivel, alvo = alvo->parentWidget())
        for (const QLabel* l : rotulos)
            if (l->buddy() == alvo)
                if (const QString nome = NomePeloRotulo(l, alvo); !nome.isEmpty()) return nome.toStdString();
    // The box of a spin box or a combo box stands where that box stands.
    const QWidget* dono = caixa;
    if (const QWidget* pai = caixa->parentWidget();
        pai && (qobject_cast<const QAbstractSpinBox*>(pai) || qobject_cast<const QComboBox*>(pai)))
        dono = pai;
    if (const QString nome = NomeAntes(dono); !nome.isEmpty()) return nome.toStdString();
    for (const QWidget* w = dono->parentWidget(); w && w != janela; w = w->parentWidget())
        if (const auto* grupo = qobject_cast<const QGroupBox*>(w))
            if (const QString nome = TextoDoRotulo(grupo->title()); !nome.isEmpty()) return nome.toStdString();
    for (const QWidget* w : {dono, caixa})
        if (const QString nome = TextoDoRotulo(w->accessibleName()); !nome.isEmpty()) return nome.toStdString();
    QString espera;
    if (const auto* le = qobject_cast<const QLineEdit*>(caixa)) espera = le->placeholderText();
    if (const auto* pt = qobject_cast<const QPlainTextEdit*>(caixa)) espera = pt->placeholderText();
    if (const auto* te = qobject_cast<const QTextEdit*>(caixa)) espera = te->placeholderText();
    if (const QString nome = TextoDoRotulo(espera); !nome.isEmpty()) return nome.toStdString();
    // The tab page the box fills alone.
    for (const QWidget* p = dono->parentWidget(); p && p != janela; p = p->parentWidget()) {
        const auto* pilha = qobject_cast<const QStackedWidget*>(p->parentWidget());
        const auto* abas = pilha ? qobject_cast<const QTabWidget*>(pilha->parentWidget()) : nullptr;
        if (!abas) continue;
        const qsizetype caixas = p->findChildren<QLineEdit*>().size() + p->findChildren<QPlainTextEdit*>().size() +
                                 p->findChildren<QTextEdit*>().size();
        if (caixas != 1) return {};
        return TextoDoRotulo(abas->tabText(abas->indexOf(const_cast<QWidget*>(p)))).toStdString();
    }
    return {};
}

std::string RecusaNomeada(const QWidget* caixa, const std::string& recusa) {
    if (recusa.empty()) return recusa;
    const std::string nome = NomeDaCaixa(caixa);
    if (nome.empty()) return recusa;
    const std::string campo = " para o campo '" + nome + "'";
    if (recusa.find(campo) != std::string::npos) return recusa;
    std::string texto = recusa;
    while (!texto.empty() && (texto.back() == '.' || texto.back() == ' ')) texto.pop_back();
    return texto + campo + ".";
}

void ConferirNumero(const QLineEdit* caixa) {
    if (const std::string recusa = RecusaDoNumero(caixa); !recusa.empty()) throw rtl::EConvertError(recusa);
}

namespace {

// The box's digit counter, made when it has none; null when the box has a
// rule of another kind, which it keeps.
TValidadorNumero* ValidadorParaDigitos(QLineEdit* caixa) {
    TValidadorNumero* v = ValidadorDe(caixa);
    if (!v && !caixa->validator()) {
        v = new TValidadorNumero(caixa, false, -1, true);
        caixa->setValidator(v);
    }
    return v;
}

bool ColunaDeData(const db::TTamanhoColuna& coluna) {
    return coluna.tipo == db::ftDate || coluna.tipo == db::ftDateTime;
}

}  // namespace

bool TextoNaoEData(const std::string& texto) {
    rtl::TDateTime data;
    const std::string limpo = rtl::Trim(texto);
    return !limpo.empty() && !rtl::TryStrToDateTime(limpo, data);
}

void CaixaData(QLineEdit* caixa, bool comHora) {
    if (!caixa) return;
    if (!comHora && caixa->maxLength() > kCaracteresData) caixa->setMaxLength(kCaracteresData);
    SetExitCheck(caixa, [caixa] {
        if (!TextoNaoEData(caixa->text().toStdString())) return;
        MostrarDataInvalida();
        rtl::Abort();
    });
}

void LimitarCaixa(QLineEdit* caixa, const db::TTamanhoColuna& coluna) {
    if (!caixa || !coluna.Existe()) return;
    // A code box is bounded when it is left.
    if (LimiteCodigoDe(caixa)) return;
    if (ColunaDeData(coluna)) {
        // The program's date edit has its own rule.
        if (!dynamic_cast<IEditStyle*>(caixa)) CaixaData(caixa, coluna.tipo == db::ftDateTime);
        return;
    }
    if (coluna.Texto()) {
        if (caixa->maxLength() > coluna.caracteres) caixa->setMaxLength(coluna.caracteres);
        return;
    }
    if (!coluna.Numero()) return;
    if (TValidadorNumero* v = ValidadorParaDigitos(caixa)) v->AdicionarColuna(coluna);
}

std::optional<double> NumeroDaCaixa(const QLineEdit* caixa) {
    if (!caixa) return std::nullopt;
    // Read by the one rule of the separators: "1.5" is 1,5 and "1.500" 1500.
    const auto lido = SeparadoresLidos(caixa->text().trimmed().toStdU32String());
    if (!lido) return std::nullopt;
    const std::string t = QString::fromStdU32String(*lido).toStdString();
    double v = 0;
    if (t.empty() || !rtl::TryStrToFloat(t, v)) return std::nullopt;
    return v;
}

void CaixaCodigo(QLineEdit* caixa, const db::TTamanhoColuna& coluna, const std::string& registro, int limite) {
    if (!caixa) return;
    caixa->setMaxLength(32767);
    if (TValidadorNumero* v = ValidadorDe(caixa)) v->SemColunas();
    TLimiteCodigo* l = LimiteCodigoDe(caixa);
    if (!l) l = new TLimiteCodigo(caixa);
    l->Definir(coluna, registro, limite);
    SetExitCheck(caixa, [caixa] { ConferirCodigo(caixa); });
}

std::string RecusaDoCodigo(const QLineEdit* caixa) {
    const TLimiteCodigo* l = caixa ? LimiteCodigoDe(caixa) : nullptr;
    return l ? l->Recusa(caixa->text()) : std::string();
}

bool EhCaixaCodigo(const QLineEdit* caixa) { return CaixaDeCodigo(caixa); }

bool CaixaDeNumero(const QLineEdit* caixa) {
    return caixa && dynamic_cast<const TValidadorNumero*>(caixa->validator());
}

void CaixaCodigoNumerico(QLineEdit* caixa, int digitos, const std::string& registro) {
    if (!caixa) return;
    SomenteNumeros(caixa, 0);
    db::TTamanhoColuna coluna;
    coluna.tipo = db::ftInteger;
    coluna.digitos = digitos;
    CaixaCodigo(caixa, coluna, registro);
}

void ConferirCodigo(QLineEdit* caixa) {
    const std::string recusa = RecusaDoCodigo(caixa);
    if (recusa.empty()) return;
    ShowMessageBox(recusa, "Erro", MsgIcon::None, mbOk);
    rtl::Abort();
}

void SemLimiteDeDigitos(QLineEdit* caixa) {
    if (caixa && ValidadorDe(caixa)) caixa->setValidator(nullptr);
}

void LimitarPelaRegra(QLineEdit* caixa, const db::TTamanhoColuna& regra) {
    if (!caixa) return;
    if (TValidadorNumero* v = ValidadorParaDigitos(caixa)) v->SetRegraPropria(regra);
}

void LimitarInteiros(QLineEdit* caixa, int inteiros) {
    if (!caixa) return;
    if (TValidadorNumero* v = ValidadorParaDigitos(caixa)) v->SetInteiros(inteiros);
}

void LimitarTexto(QPlainTextEdit* memo, int caracteres) {
    if (!memo) return;
    TLimiteMemo* limite = nullptr;
    for (QObject* filho : memo->children())
        if (auto* l = dynamic_cast<TLimiteMemo*>(filho)) limite = l;
    if (!limite) limite = new TLimiteMemo(memo);
    limite->SetLimite(caracteres);
}

}  // namespace ui
