#include "ui/LimiteCaixa.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QValidator>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/EditStyle.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"

namespace ui {
namespace {

// The digits of a number box. Strict: only digits, "." before the decimal
// separator, one "," and a leading "-" when negatives are allowed. Otherwise
// every other character is let through uncounted (the program's number edit
// filters its keys itself and shows symbols and separators).
class TValidadorNumero final : public QValidator {
public:
    TValidadorNumero(QObject* dono, bool estrito, int casas, bool negativo)
        : QValidator(dono), estrito_(estrito), casas_(casas), negativo_(negativo) {}

    // A box that feeds several columns takes what each of them can store.
    void AdicionarColuna(const db::TTamanhoColuna& coluna) {
        for (const db::TTamanhoColuna& c : colunas_)
            if (c.digitos == coluna.digitos && c.decimais == coluna.decimais) return;
        colunas_.push_back(coluna);
    }
    void SetInteiros(int inteiros) { inteiros_ = inteiros; }
    void SetRegraPropria(const db::TTamanhoColuna& regra) { regra_ = regra; }
    void SetRegra(int casas, bool negativo) {
        estrito_ = true;
        casas_ = casas;
        negativo_ = negativo;
    }

    State validate(QString& texto, int&) const override {
        int inteiros = 0;
        int decimais = 0;
        bool virgula = false;
        for (int i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            if (c >= QChar('0') && c <= QChar('9')) {
                ++(virgula ? decimais : inteiros);
            } else if (c == QChar(',')) {
                if (virgula || (estrito_ && casas_ == 0)) return Invalid;
                virgula = true;
            } else if (estrito_) {
                const bool ponto = c == QChar('.') && !virgula;
                const bool sinal = c == QChar('-') && negativo_ && i == 0;
                if (!ponto && !sinal) return Invalid;
            }
        }
        if (casas_ >= 0 && decimais > casas_) return Invalid;
        if (inteiros_ > 0 && inteiros > inteiros_) return Invalid;
        auto excede = [&](const db::TTamanhoColuna& c) {
            return c.Numero() && ((c.decimais >= 0 && decimais > c.decimais) || inteiros > c.DigitosInteiros(decimais));
        };
        if (excede(regra_)) return Invalid;
        for (const db::TTamanhoColuna& c : colunas_)
            if (excede(c)) return Invalid;
        return Acceptable;
    }

private:
    bool estrito_;
    int casas_;  // -1: any
    bool negativo_;
    int inteiros_ = 0;          // the box's own rule; 0: none
    db::TTamanhoColuna regra_;  // the rule of the kind of number the box holds
    std::vector<db::TTamanhoColuna> colunas_;
};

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

void SomenteNumeros(QLineEdit* caixa, int decimais, bool negativo) {
    if (!caixa) return;
    if (TValidadorNumero* v = ValidadorDe(caixa)) {
        v->SetRegra(decimais, negativo);
        return;
    }
    caixa->setValidator(new TValidadorNumero(caixa, true, decimais, negativo));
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
        ShowMessageBox("Data inválida", "Erro", MsgIcon::None, mbOk);
        rtl::Abort();
    });
}

void LimitarCaixa(QLineEdit* caixa, const db::TTamanhoColuna& coluna) {
    if (!caixa || !coluna.Existe()) return;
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
