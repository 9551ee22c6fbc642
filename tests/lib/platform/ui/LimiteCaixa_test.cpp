#include "ui/LimiteCaixa.h"

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>

#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

db::TTamanhoColuna Texto(int caracteres) {
    db::TTamanhoColuna t;
    t.tipo = db::ftString;
    t.caracteres = caracteres;
    return t;
}

db::TTamanhoColuna Numero(db::TFieldType tipo, int digitos, int decimais) {
    db::TTamanhoColuna t;
    t.tipo = tipo;
    t.digitos = digitos;
    t.decimais = decimais;
    return t;
}

class LimiteCaixaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        auto* layout = new QVBoxLayout(&janela);
        caixa = new QLineEdit(&janela);
        outra = new QLineEdit(&janela);
        // Every refusal of the number rule names the box as the screen does.
        auto* rotulo = new QLabel("&Quantidade:", &janela);
        rotulo->setBuddy(caixa);
        layout->addWidget(rotulo);
        layout->addWidget(caixa);
        layout->addWidget(outra);
        ASSERT_TRUE(ui::test::ShowActive(janela));
    }
    QString Digitado(const QString& texto) {
        caixa->setFocus();
        caixa->clear();
        QTest::keyClicks(caixa, texto);
        return caixa->text();
    }
    QWidget janela;
    QLineEdit* caixa = nullptr;
    QLineEdit* outra = nullptr;
};

// What a box keeps of what is typed, by the column it feeds and its own
// rule, and the words leaving it refuses that with. A number box keeps a
// digit past its decimals or its column's digits, as a paste keeps it, and
// refuses it in words: dropped as it was typed, it left another number in the
// box ("12,34567" showed 12,345). So does a letter ("1a2" showed 12). A box
// outside the number rule (no SomenteNumeros) still drops a digit past its
// column.
TEST_F(LimiteCaixaTest, TypingPastTheColumnsBoundsIsRefusedInWords) {
    const struct {
        const char* nome;
        db::TTamanhoColuna coluna;
        int casas;  // SomenteNumeros with these decimals; -1: no rule of its own
        QString digitado, fica;
        std::string recusa;  // empty: the box takes what it keeps
    } casos[] = {
        {"VARCHAR(14)", Texto(14), -1, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMN", ""},
        {"NUMERIC(15,4), 3 decimals", Numero(db::ftBCD, 15, 4), 3, "99999999999999999999", "99999999999999999999",
         "'99999999999999999999' tem mais de 11 dígitos antes da vírgula para o campo 'Quantidade'."},
        {"NUMERIC(15,4), a point typed is the decimal separator", Numero(db::ftBCD, 15, 4), 3, "12.34", "12,34", ""},
        // "12.345" is thousands in every box; a fourth digit after it makes
        // "12.3456", read as pasted: 12,3456, more decimals than the box has.
        {"NUMERIC(15,4), thousands typed", Numero(db::ftBCD, 15, 4), 3, "12.34567", "12.34567",
         "'12.34567' tem mais de 3 casas decimais para o campo 'Quantidade'."},
        {"NUMERIC(15,4), decimals", Numero(db::ftBCD, 15, 4), 3, "12,34567", "12,34567",
         "'12,34567' tem mais de 3 casas decimais para o campo 'Quantidade'."},
        {"NUMERIC(15,2) of 4 decimals", Numero(db::ftBCD, 15, 2), 4, "1,2345", "1,2345",
         "'1,2345' tem mais de 2 casas decimais para o campo 'Quantidade'."},
        {"INTEGER", Numero(db::ftInteger, 9, 0), 0, "12345678901", "12345678901",
         "'12345678901' tem mais de 9 dígitos para o campo 'Quantidade'."},
        // A whole-number box keeps the comma: leaving it refuses the fraction
        // in words, never reading 125.
        {"INTEGER keeps a comma", Numero(db::ftInteger, 9, 0), 0, "12,5", "12,5",
         "'12,5' não é um número inteiro para o campo 'Quantidade'."},
        {"DOUBLE, 15 digits in all", Numero(db::ftFloat, 15, -1), 2, "12345678901234,56", "12345678901234,56",
         "'12345678901234,56' tem mais de 13 dígitos antes da vírgula para o campo 'Quantidade'."},
        // A letter is kept as typed, as a paste keeps it, and refused in the
        // paste's words; dropped, "1a2" showed 12.
        {"INTEGER keeps a letter", Numero(db::ftInteger, 9, 0), 0, "1a2", "1a2",
         "'1a2' não é um número válido para o campo 'Quantidade'."},
        {"NUMERIC(15,4) keeps a letter", Numero(db::ftBCD, 15, 4), 3, "1,a5", "1,a5",
         "'1,a5' não é um número válido para o campo 'Quantidade'."},
        {"NUMERIC(15,4) keeps a blank and a symbol", Numero(db::ftBCD, 15, 4), 3, "R$ 12", "R$ 12",
         "'R$ 12' não é um número válido para o campo 'Quantidade'."},
        {"INTEGER, a box outside the number rule", Numero(db::ftInteger, 9, 0), -1, "12345678901", "123456789", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixa->setValidator(nullptr);
        caixa->setMaxLength(32767);
        if (c.casas >= 0) ui::SomenteNumeros(caixa, c.casas);
        ui::LimitarCaixa(caixa, c.coluna);
        EXPECT_EQ(Digitado(c.digitado).toStdString(), c.fica.toStdString());
        std::string recusa;
        try {
            ui::ConferirNumero(caixa);
        } catch (const rtl::EConvertError& e) {
            recusa = e.what();
        }
        EXPECT_EQ(recusa, c.recusa);
    }
}

// One rule for typed and pasted text: whatever is typed key by key into a
// number box it holds as a paste of the same text holds it, and leaving it
// refuses both in the same words; the keys that type nothing (Ctrl+A,
// Backspace, arrows, a Ctrl shortcut) keep their work and put no control
// character in the box.
TEST_F(LimiteCaixaTest, ATypedTextIsHeldAndRefusedAsTheSamePaste) {
    const struct {
        int casas;
        QString texto;
    } casos[] = {{0, "1a2"}, {2, "1a2"}, {2, "12,5x"}, {3, "abc"}, {2, "1 2"}};
    auto recusa = [this] {
        try {
            ui::ConferirNumero(caixa);
        } catch (const rtl::EConvertError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.casas) + " " + c.texto.toStdString());
        caixa->setValidator(nullptr);
        caixa->setMaxLength(32767);
        ui::SomenteNumeros(caixa, c.casas);
        ui::LimitarCaixa(caixa, Numero(db::ftBCD, 15, c.casas));
        caixa->setFocus();
        caixa->clear();
        caixa->insert(c.texto);
        const std::string colado = caixa->text().toStdString();
        const std::string recusaColado = recusa();
        EXPECT_EQ(Digitado(c.texto).toStdString(), colado);
        EXPECT_EQ(recusa(), recusaColado);
        EXPECT_EQ(recusaColado, "'" + c.texto.toStdString() + "' não é um número válido para o campo 'Quantidade'.");
    }
    ui::SomenteNumeros(caixa, 2);
    EXPECT_EQ(Digitado("1a2").toStdString(), "1a2");
    QTest::keyClick(caixa, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(caixa, Qt::Key_Left);
    QTest::keyClick(caixa, Qt::Key_Backspace);
    EXPECT_EQ(caixa->text().toStdString(), "12");
    QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(caixa->selectedText().toStdString(), "12");
    QTest::keyClicks(caixa, "7");
    EXPECT_EQ(caixa->text().toStdString(), "7");
    EXPECT_EQ(recusa(), "");
}

// The separator keys of a number box, as the program's edit control takes
// them, whatever the locale: "." types the decimal separator, a second
// separator goes to the decimals; a whole-number box takes "." and "," as
// typed (leaving it refuses a fraction in words). The box shows the number
// it gives: "1.234" is 1234 in every box, as pasted.
TEST_F(LimiteCaixaTest, ThePointKeyTypesTheDecimalSeparator) {
    const struct {
        int casas;
        QString digitado, fica;
        double numero;
    } casos[] = {
        {2, "1.5", "1,5", 1.5},
        {2, "10.50", "10,50", 10.5},
        // Thousands typed key by key keep their value, in money and in quantities.
        {2, "1.234,56", "1.234,56", 1234.56},
        {2, "1.234,5", "1.234,5", 1234.5},
        {2, "1.234.567,89", "1.234.567,89", 1234567.89},
        {2, "1.234", "1.234", 1234},
        {3, "1.234,5", "1.234,5", 1234.5},
        {3, "1.234", "1.234", 1234},
        {4, "12.503", "12.503", 12503},
        {4, "12.5034", "12,5034", 12.5034},
        {3, "1234.567", "1234,567", 1234.567},
        // A fourth digit in a group of thousands is kept, as pasted: the
        // text reads as no number (leaving the box refuses it).
        {2, "1.234.5678,9", "1.234.5678,9", -1},
        {2, "1,5", "1,5", 1.5},
        {4, "12.3456", "12,3456", 12.3456},
        // A full stop after a comma typed as such is the English form: kept
        // as typed and read as no number (leaving the box refuses it).
        {2, "7,25.9", "7,25.9", -1},
        {0, "1.5", "1.5", 1.5},
        {0, "10.50", "10.50", 10.5},
        {0, "1.234,5", "1.234,5", 1234.5},
        {0, "1,5", "1,5", 1.5},
        {0, "1.234", "1.234", 1234},
    };
    const QLocale antes;
    for (const char* local : {"C", "pt_BR"}) {
        QLocale::setDefault(QLocale(local));
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(local) + " " + std::to_string(c.casas) + " " + c.digitado.toStdString());
            caixa->setValidator(nullptr);
            ui::SomenteNumeros(caixa, c.casas);
            EXPECT_EQ(Digitado(c.digitado).toStdString(), c.fica.toStdString());
            EXPECT_EQ(ui::NumeroDaCaixa(caixa).value_or(-1), c.numero);
        }
    }
    QLocale::setDefault(antes);
    // A box of three digits before its decimals (a percentage) keeps the
    // thousands as typed and refuses them in words: it never shows another
    // number made of the decimals typed after.
    caixa->setValidator(nullptr);
    ui::SomenteNumeros(caixa, 2);
    ui::LimitarInteiros(caixa, 3);
    EXPECT_EQ(Digitado("1.234,56").toStdString(), "1.234,56");
    EXPECT_EQ(ui::RecusaDosLimites(caixa),
              "'1.234,56' tem mais de 3 dígitos antes da vírgula para o campo 'Quantidade'.");
    EXPECT_EQ(Digitado("12.5").toStdString(), "12,5");
    EXPECT_EQ(ui::RecusaDosLimites(caixa), "");
    // The thousands the program writes stay thousands; a read-only box is left alone.
    ui::SomenteNumeros(caixa, 2);
    caixa->setText("1.050,00");
    EXPECT_EQ(ui::NumeroDaCaixa(caixa).value_or(-1), 1050);
    caixa->setReadOnly(true);
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_Period);
    EXPECT_EQ(caixa->text(), "1.050,00");
    caixa->setReadOnly(false);
    caixa->clear();
    EXPECT_FALSE(ui::NumeroDaCaixa(caixa).has_value());
}

// A text pasted into a number box: "." between thousands stays; one "."
// that is not (as "10.50") is the decimal separator of a box with decimals;
// anything else is kept as it came, for leaving the box to refuse it in
// words (ConferirNumero), never dropped without a word.
TEST_F(LimiteCaixaTest, APastedPointIsReadAsTheBoxShowsIt) {
    const struct {
        int casas;
        QString colado, fica;
    } casos[] = {
        {2, "10.50", "10,50"}, {2, "1.234,50", "1.234,50"}, {2, "1.234", "1.234"},           {2, "1.2.3", "1.2.3"},
        {0, "1.234", "1.234"}, {0, "10.50", "10.50"},       {2, "12.345.678", "12.345.678"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.casas) + " " + c.colado.toStdString());
        caixa->setValidator(nullptr);
        caixa->clear();
        ui::SomenteNumeros(caixa, c.casas);
        caixa->setFocus();
        caixa->insert(c.colado);
        EXPECT_EQ(caixa->text().toStdString(), c.fica.toStdString());
    }
}

// The English form ("1,234.56") typed key by key or pasted into a box with
// decimals is kept as it came and read as no number; leaving the box refuses
// it in words (the focus and the text stay) and the order of its separators
// set right, it leaves with the number. Before the rule the full stop jumped
// to the decimals and "1,234.56" typed became 1,56; pasted, it was dropped
// without a word.
TEST_F(LimiteCaixaTest, TheEnglishFormIsKeptAndRefusedInWordsOnLeaving) {
    const struct {
        const char* nome;
        int casas;
        bool colar;
        QString texto, fica;
    } casos[] = {
        // Typed as pasted: the third decimal is kept too.
        {"typed, 2 decimals", 2, false, "1,234.56", "1,234.56"},
        {"pasted, 2 decimals", 2, true, "1,234.56", "1,234.56"},
        {"typed, 4 decimals", 4, false, "1,234.56", "1,234.56"},
        {"typed after a comma, the cursor at the end", 2, false, "12,5.3", "12,5.3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caixa->setValidator(nullptr);
        ui::SomenteNumeros(caixa, c.casas);
        caixa->setFocus();
        caixa->clear();
        if (c.colar)
            caixa->insert(c.texto);
        else
            QTest::keyClicks(caixa, c.texto);
        EXPECT_EQ(caixa->text().toStdString(), c.fica.toStdString());
        EXPECT_FALSE(ui::NumeroDaCaixa(caixa).has_value());
        EXPECT_THROW(ui::ConferirNumero(caixa), rtl::EConvertError);
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectExceptionBox("'" + c.fica.toStdString() + "' não é um número válido para o campo 'Quantidade'.");
        outra->setFocus();
        EXPECT_TRUE(dialogos.Done());
        EXPECT_TRUE(caixa->hasFocus());
        EXPECT_EQ(caixa->text().toStdString(), c.fica.toStdString());
        caixa->selectAll();
        QTest::keyClicks(caixa, "1.234,56");
        EXPECT_EQ(ui::NumeroDaCaixa(caixa).value_or(-1), 1234.56);
        outra->setFocus();
        EXPECT_TRUE(outra->hasFocus());
    }
}

// What a number box cannot store, typed or pasted, is kept as it came and
// refused in words when the box is left, the focus staying: a fraction in a
// whole-number box (in the box's own words where it has them), more decimals
// than the box stores, characters no number has, a sign a box without
// negatives does not take. What it can store leaves it as it reads (a whole
// number as its digits). Before,
// a whole-number box dropped the separators ("2,5" was 25) and a paste it
// could not take was dropped without a word.
TEST_F(LimiteCaixaTest, WhatABoxCannotStoreIsRefusedInWordsOnLeaving) {
    const std::string inteiras = "Este produto é vendido em unidades inteiras";
    const std::string inteirasRecusa = "Este produto é vendido em unidades inteiras para o campo 'Quantidade'.";
    const struct {
        int casas;
        std::string fracao;
        bool colar;
        QString texto;
        std::string recusa;  // empty: the box takes it
        double numero;
    } casos[] = {
        {0, inteiras, false, "2,5", inteirasRecusa, 2.5},
        {0, inteiras, true, "2,5", inteirasRecusa, 2.5},
        {0, inteiras, false, "1.234,56", inteirasRecusa, 1234.56},
        {0, inteiras, true, "12,3456", inteirasRecusa, 12.3456},
        {0, inteiras, false, "2.5", inteirasRecusa, 2.5},
        {0, "", false, "1,5", "'1,5' não é um número inteiro para o campo 'Quantidade'.", 1.5},
        {0, inteiras, false, "1.234", "", 1234},
        {0, inteiras, true, "2,0", "", 2},
        {2, "", true, "12,3456", "'12,3456' tem mais de 2 casas decimais para o campo 'Quantidade'.", 12.3456},
        {2, "", true, "12,3400", "", 12.34},
        {3, "", true, "1.234,5678", "'1.234,5678' tem mais de 3 casas decimais para o campo 'Quantidade'.", 1234.5678},
        {2, "", true, "R$ 12,50", "'R$ 12,50' não é um número válido para o campo 'Quantidade'.", -1},
        {2, "", true, "-5", "'-5' não é um número válido para o campo 'Quantidade'.", -5},
        // Typed as pasted: a key dropped here left another number in the box
        // ("-5" showed 5, "12,3456" 12,34, "1,2,3" 1,23).
        {2, "", false, "-5", "'-5' não é um número válido para o campo 'Quantidade'.", -5},
        {0, "", false, "-3", "'-3' não é um número válido para o campo 'Quantidade'.", -3},
        {0, inteiras, false, "-1", "'-1' não é um número válido para o campo 'Quantidade'.", -1},
        {2, "", false, "12,3456", "'12,3456' tem mais de 2 casas decimais para o campo 'Quantidade'.", 12.3456},
        {2, "", false, "5-", "'5-' não é um número válido para o campo 'Quantidade'.", -1},
        {0, "", false, "1,2,3", "'1,2,3' não é um número válido para o campo 'Quantidade'.", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.casas) + (c.colar ? " pasted " : " typed ") + c.texto.toStdString());
        caixa->setValidator(nullptr);
        ui::SomenteNumeros(caixa, c.casas, false, c.fracao);
        caixa->setFocus();
        caixa->clear();
        if (c.colar)
            caixa->insert(c.texto);
        else
            QTest::keyClicks(caixa, c.texto);
        EXPECT_EQ(caixa->text().toStdString(), c.texto.toStdString());
        EXPECT_EQ(ui::NumeroDaCaixa(caixa).value_or(-1), c.numero);
        ui::test::ScriptedDialogs dialogos;
        if (!c.recusa.empty()) dialogos.ExpectExceptionBox(c.recusa);
        outra->setFocus();
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(caixa->hasFocus(), !c.recusa.empty());
        // Refused, the text stays; a whole number taken is left as its digits.
        const QString fica = c.recusa.empty() && c.casas == 0 ? QString::number(c.numero) : c.texto;
        EXPECT_EQ(caixa->text().toStdString(), fica.toStdString());
        // A deletion is always taken: the clerk corrects the text.
        if (!c.recusa.empty()) {
            caixa->setFocus();
            caixa->end(false);
            QTest::keyClick(caixa, Qt::Key_Backspace);
            EXPECT_EQ(caixa->text().size(), c.texto.size() - 1);
            caixa->clear();
            outra->setFocus();
        }
    }
}

// A code box takes the whole code, typed or pasted, and refuses on leaving
// one its column cannot hold: in Portuguese, the focus and the text kept.
TEST_F(LimiteCaixaTest, ACodeBoxRefusesALongCodeOnLeaving) {
    ui::SomenteNumeros(caixa, 0);
    ui::CaixaCodigo(caixa, Numero(db::ftInteger, 9, 0), "cliente");
    ui::LimitarCaixa(caixa, Numero(db::ftInteger, 9, 0));  // bounding it again changes nothing
    outra->setFocus();
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::None, "Erro", "Código de cliente inválido: o código tem no máximo 9 dígitos.");
    EXPECT_EQ(Digitado("00000000412345"), "00000000412345");
    outra->setFocus();
    EXPECT_TRUE(caixa->hasFocus());
    EXPECT_EQ(caixa->text(), "00000000412345");
    EXPECT_TRUE(dialogos.Done());
    // Nine digits pass.
    Digitado("000000004");
    outra->setFocus();
    EXPECT_TRUE(outra->hasFocus());
    ui::ConferirCodigo(caixa);
    // A text column counts characters; a limit of its own bounds it further.
    ui::CaixaCodigo(outra, Texto(14), "produto", 6);
    outra->setText("ABCDEFG");
    dialogos.ExpectMessage(ui::MsgIcon::None, "Erro",
                           "Código de produto inválido: o código tem no máximo 6 caracteres.");
    EXPECT_THROW(ui::ConferirCodigo(outra), rtl::EAbort);
    EXPECT_TRUE(dialogos.Done());
}

// A code box takes digits only: a sign, a separator, a letter typed or
// pasted stays in it, as typed, and leaving it refuses the code in words
// that never repeat the text (a password typed into it by slip is neither
// shown nor logged), the focus kept. Before, a typed letter or sign was
// dropped ("-6" became code 6) and a pasted one was taken ("6a").
TEST_F(LimiteCaixaTest, ACodeBoxTakesDigitsOnlyAndNeverRepeatsTheText) {
    ui::SomenteNumeros(caixa, 0);
    ui::CaixaCodigo(caixa, Numero(db::ftInteger, 9, 0), "corretor");
    const char* const recusa = "Código de corretor inválido: o código tem somente dígitos.";
    for (const bool colado : {false, true})
        for (const QString texto : {"-6", "6a", "0,6", "1.500", "SupSenha77"}) {
            SCOPED_TRACE(texto.toStdString() + (colado ? " pasted" : " typed"));
            if (colado) {
                caixa->setFocus();
                caixa->clear();
                caixa->insert(texto);
            } else {
                Digitado(texto);
            }
            EXPECT_EQ(caixa->text(), texto);
            ui::test::ScriptedDialogs dialogos;
            dialogos.ExpectMessage(ui::MsgIcon::None, "Erro", recusa);
            outra->setFocus();
            EXPECT_TRUE(caixa->hasFocus());
            EXPECT_EQ(caixa->text(), texto);
            EXPECT_TRUE(dialogos.Done());
            EXPECT_EQ(ui::RecusaDoCodigo(caixa), recusa);
        }
    Digitado("6");
    EXPECT_EQ(ui::RecusaDoCodigo(caixa), "");
    outra->setFocus();
    EXPECT_TRUE(outra->hasFocus());
}

// A box of the program's own rule keeps it; a box that feeds two columns
// takes what both store; a percentage takes three digits before its decimals.
TEST_F(LimiteCaixaTest, RulesAddUp) {
    ui::SomenteNumeros(caixa, 3);
    ui::LimitarCaixa(caixa, Numero(db::ftBCD, 18, 3));
    ui::LimitarCaixa(caixa, Numero(db::ftBCD, 15, 4));
    EXPECT_EQ(Digitado("999999999999999").toStdString(), "999999999999999");
    EXPECT_EQ(ui::RecusaDosLimites(caixa),
              "'999999999999999' tem mais de 11 dígitos antes da vírgula para o campo 'Quantidade'.");
    ui::LimitarInteiros(caixa, 3);
    EXPECT_EQ(Digitado("1234,567").toStdString(), "1234,567");
    EXPECT_EQ(ui::RecusaDosLimites(caixa),
              "'1234,567' tem mais de 3 dígitos antes da vírgula para o campo 'Quantidade'.");
    EXPECT_EQ(Digitado("123,567").toStdString(), "123,567");
    EXPECT_EQ(ui::RecusaDosLimites(caixa), "");
    // A smaller limit the box already has stays.
    caixa->setValidator(nullptr);
    caixa->setMaxLength(20);
    ui::LimitarCaixa(caixa, Texto(22));
    EXPECT_EQ(caixa->maxLength(), 20);
    // A column that is not there changes nothing.
    ui::LimitarCaixa(caixa, db::TTamanhoColuna{});
    EXPECT_EQ(caixa->maxLength(), 20);
    EXPECT_EQ(caixa->validator(), nullptr);
}

// The name of a number input as the clerk reads it on the screen, and the
// refusal naming it. Each row builds a window the way a form lays its boxes
// out and names the box `caixa` it gives; the refusal of "1a2" in that box
// says the name (a box the screen names nowhere is refused without one,
// never by its object name). Before, no refusal named its box.
TEST(NomeDaCaixaTest, TheBoxIsNamedAsTheScreenShowsIt) {
    ui::test::EnsureApplication();
    const struct {
        const char* caso;
        std::function<QLineEdit*(QWidget& janela)> montar;
        std::string nome;
    } casos[] = {
        {"the label whose buddy it is, wherever it stands",
         [](QWidget& j) {
             auto* l = new QVBoxLayout(&j);
             auto* rotulo = new QLabel("&Volumes:", &j);
             l->addWidget(rotulo);
             l->addWidget(new QLabel("Espécie", &j));
             auto* c = new QLineEdit(&j);
             l->addWidget(c);
             rotulo->setBuddy(c);
             return c;
         },
         "Volumes"},
        {"the label at its left in a grid layout",
         [](QWidget& j) {
             auto* g = new QGridLayout(&j);
             g->addWidget(new QLabel("Frete:", &j), 0, 0);
             g->addWidget(new QLineEdit(&j), 0, 1);
             g->addWidget(new QLabel("Vr. Frete (R$):", &j), 1, 0);
             auto* c = new QLineEdit(&j);
             g->addWidget(c, 1, 1);
             return c;
         },
         "Vr. Frete (R$)"},
        {"the label of its row in a form layout",
         [](QWidget& j) {
             auto* f = new QFormLayout(&j);
             f->addRow("Prazo (dias):", new QLineEdit(&j));
             auto* c = new QLineEdit(&j);
             f->addRow("P&&D:", c);
             return c;
         },
         "P&D"},
        {"the label before it in a row inside a column",
         [](QWidget& j) {
             auto* v = new QVBoxLayout(&j);
             auto* h = new QHBoxLayout;
             v->addWidget(new QLineEdit(&j));
             v->addLayout(h);
             h->addWidget(new QLabel("<b>Desconto</b> %", &j));
             h->addSpacing(8);
             auto* c = new QLineEdit(&j);
             h->addWidget(c);
             return c;
         },
         "Desconto %"},
        {"the label above it, the box first in its own row",
         [](QWidget& j) {
             auto* v = new QVBoxLayout(&j);
             v->addWidget(new QLabel("Parcelas", &j));
             auto* h = new QHBoxLayout;
             v->addLayout(h);
             auto* c = new QLineEdit(&j);
             h->addWidget(c);
             h->addWidget(new QLineEdit(&j));
             return c;
         },
         "Parcelas"},
        {"the label at its left in a parent placing its children by hand",
         [](QWidget& j) {
             (new QLabel("Acima:", &j))->setGeometry(8, 0, 60, 16);
             (new QLabel("Valor:", &j))->setGeometry(8, 20, 40, 16);
             (new QLabel("Longe:", &j))->setGeometry(200, 60, 40, 16);
             auto* c = new QLineEdit(&j);
             c->setGeometry(56, 18, 75, 21);
             return c;
         },
         "Valor"},
        {"the group box that holds it",
         [](QWidget& j) {
             auto* l = new QVBoxLayout(&j);
             auto* grupo = new QGroupBox("&Acréscimo:", &j);
             l->addWidget(grupo);
             auto* g = new QVBoxLayout(grupo);
             auto* c = new QLineEdit(grupo);
             g->addWidget(c);
             return c;
         },
         "Acréscimo"},
        {"its accessible name",
         [](QWidget& j) {
             auto* l = new QVBoxLayout(&j);
             auto* c = new QLineEdit(&j);
             c->setObjectName("edtPercentual");
             c->setAccessibleName("Percentual");
             l->addWidget(c);
             return c;
         },
         "Percentual"},
        {"the box of a spin box, by the spin box's label",
         [](QWidget& j) {
             auto* g = new QGridLayout(&j);
             g->addWidget(new QLabel("Cópias:", &j), 0, 0);
             auto* s = new QSpinBox(&j);
             g->addWidget(s, 0, 1);
             return s->findChild<QLineEdit*>();
         },
         "Cópias"},
        {"a grid cell, by its column's title",
         [](QWidget& j) {
             auto* l = new QVBoxLayout(&j);
             l->addWidget(new QLabel("Itens:", &j));
             auto* t = new QTableWidget(2, 2, &j);
             t->setHorizontalHeaderLabels({"Descrição", "Qtde"});
             l->addWidget(t);
             j.show();
             const QModelIndex celula = t->model()->index(1, 1);
             t->setCurrentIndex(celula);
             t->edit(celula);
             return qobject_cast<QLineEdit*>(t->indexWidget(celula));
         },
         "Qtde"},
        {"a label that is another box's buddy names that box only",
         [](QWidget& j) {
             auto* g = new QGridLayout(&j);
             auto* rotulo = new QLabel("Outra:", &j);
             rotulo->setBuddy(new QLineEdit(&j));
             g->addWidget(rotulo, 0, 0);
             auto* c = new QLineEdit(&j);
             g->addWidget(c, 0, 1);
             return c;
         },
         ""},
        {"never its object name",
         [](QWidget& j) {
             auto* l = new QVBoxLayout(&j);
             auto* c = new QLineEdit(&j);
             c->setObjectName("edtVolume");
             l->addWidget(c);
             return c;
         },
         ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QWidget janela;
        QLineEdit* caixa = c.montar(janela);
        ASSERT_NE(caixa, nullptr);
        EXPECT_EQ(ui::NomeDaCaixa(caixa), c.nome);
        ui::SomenteNumeros(caixa, 0);
        caixa->setText("1a2");
        EXPECT_EQ(ui::RecusaDoNumero(caixa), c.nome.empty()
                                                 ? std::string("'1a2' não é um número válido")
                                                 : "'1a2' não é um número válido para o campo '" + c.nome + "'.");
    }
}

// Every kind of refusal of the number rule names the box in the same words:
// a text that is no number, a negative where none is taken, a fraction in a
// whole-number box (in the box's own words too), more decimals than it
// stores, more digits than its bounds take, by leaving the box or by the
// program's checks (ConferirNumero, RecusaDosLimites).
TEST_F(LimiteCaixaTest, EveryRefusalNamesTheBoxInTheSameWords) {
    const struct {
        int casas;
        std::string fracao;
        int inteiros;  // LimitarInteiros; 0: none
        QString texto;
        std::string recusa;
    } casos[] = {
        {2, "", 0, "1a2", "'1a2' não é um número válido para o campo 'Quantidade'."},
        {2, "", 0, "-1", "'-1' não é um número válido para o campo 'Quantidade'."},
        {0, "", 0, "2,5", "'2,5' não é um número inteiro para o campo 'Quantidade'."},
        {0, "Vendido em unidades inteiras.", 0, "2,5", "Vendido em unidades inteiras para o campo 'Quantidade'."},
        {2, "", 0, "1,234", "'1,234' tem mais de 2 casas decimais para o campo 'Quantidade'."},
        {2, "", 3, "1234,5", "'1234,5' tem mais de 3 dígitos antes da vírgula para o campo 'Quantidade'."},
        {0, "", 3, "1234", "'1234' tem mais de 3 dígitos para o campo 'Quantidade'."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        caixa->setValidator(nullptr);
        ui::SomenteNumeros(caixa, c.casas, false, c.fracao);
        if (c.inteiros > 0) ui::LimitarInteiros(caixa, c.inteiros);
        Digitado(c.texto);
        EXPECT_EQ(ui::RecusaDoNumero(caixa), c.recusa);
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectExceptionBox(c.recusa);
        outra->setFocus();
        EXPECT_TRUE(dialogos.Done());
        EXPECT_TRUE(caixa->hasFocus());
        caixa->clear();
        outra->setFocus();
    }
}

// A date box refuses, when left, a date that does not exist: in Portuguese,
// keeping the focus and the text; an empty box or a real date pass.
TEST_F(LimiteCaixaTest, ADateBoxRefusesADateThatDoesNotExist) {
    db::TTamanhoColuna data;
    data.tipo = db::ftDate;
    ui::LimitarCaixa(caixa, data);
    EXPECT_EQ(caixa->maxLength(), ui::kCaracteresData);
    outra->setFocus();  // the box is entered as a clerk enters it
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "Data inválida.");
    Digitado("31/02/2024");
    outra->setFocus();
    EXPECT_TRUE(caixa->hasFocus());
    EXPECT_EQ(caixa->text(), "31/02/2024");
    EXPECT_TRUE(dialogos.Done());
    for (const char* certo : {"29/02/2024", ""}) {
        Digitado(certo);
        outra->setFocus();
        EXPECT_TRUE(outra->hasFocus()) << certo;
    }
}

// A memo cut at its column's characters, whatever brings the text.
TEST_F(LimiteCaixaTest, AMemoIsCutAtItsLimit) {
    QPlainTextEdit memo;
    ui::LimitarTexto(&memo, 10);
    memo.insertPlainText("0123456789ABC");
    EXPECT_EQ(memo.toPlainText(), "0123456789");
    memo.setPlainText("abcdefghijklmno");
    EXPECT_EQ(memo.toPlainText(), "abcdefghij");
    ui::LimitarTexto(&memo, 5);
    EXPECT_EQ(memo.toPlainText(), "abcde");
}

}  // namespace
