// The registration windows of the main menu (every window on the base of the
// row-by-row registrations, found by that base) when the station lost its
// connection to the database (its attachment deleted from mon$attachments by
// another connection): a record being edited, "Fechar" › "Sim" cannot save
// it, so one box tells the clerk the connection was lost and what was not
// saved, the window closes, and "Sair" ends the program.
#include "JanelasProgramaBase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "db/DataSet.h"
#include "forms/fmToolBarForm.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/LimiteCaixa.h"

namespace {

using E = roderad::TEntradaMenu;

class CadastrosSemConexaoProgramaTest : public janelas_teste::ProgramaJanelasTest {
protected:
    // The server ends the program's attachment, at the test's asking through
    // an attachment of its own.
    static void EncerrarConexaoDoPrograma() {
        brevanto::TConnection& c = *brevanto::Connection;
        const std::int64_t anexo =
            db::ReadValue(c.Database(), c.Transaction(), "select current_connection from rdb$database").AsInt64();
        Gravar("delete from mon$attachments where mon$attachment_id = :id", {{"id", anexo}});
    }

    struct TCadastro {
        E entrada;
        std::string titulo;
    };
    // The menu entries whose window is a registration window (by its base),
    // each opened once as the clerk opens it.
    static std::vector<TCadastro> CadastrosDoMenu() {
        std::vector<TCadastro> achados;
        ui::test::ScriptedDialogs dialogos;
        Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
            QMdiArea* area = ui::test::Controle<QMdiArea>(principal, "mdiArea");
            for (const auto& [entrada, abre] : janelas_teste::OQueAbre()) {
                if (!abre.janela) continue;
                QAction* acao = principal.Acao(entrada);
                if (!acao || !acao->isVisible() || !acao->isEnabled()) continue;
                acao->trigger();
                QApplication::processEvents();
                QMdiSubWindow* s = area->activeSubWindow();
                if (!s && !area->subWindowList().isEmpty()) s = area->subWindowList().back();
                if (!s) {
                    ADD_FAILURE() << roderad::TRegrasMenuPrincipal::Titulo(entrada) << " opened no window";
                    continue;
                }
                if (auto* cadastro = qobject_cast<forms::TfrmToolBarForm*>(s->widget()))
                    achados.push_back({entrada, cadastro->windowTitle().toStdString()});
                if (auto* pedido = qobject_cast<roderad::TfrmPedido*>(s->widget())) pedido->Encerrar();
                for (QMdiSubWindow* aberta : area->subWindowList()) aberta->close();
                QApplication::processEvents();
            }
        });
        EXPECT_TRUE(dialogos.Done());
        return achados;
    }

    // The box of the window where a clerk types a record's key: where the
    // window puts the focus when it opens, else its first box; and the first
    // text box after it (not a code or number box).
    static QLineEdit* PrimeiraCaixa(forms::TfrmToolBarForm& j, bool chave) {
        auto serve = [&](QWidget* w) {
            auto* e = qobject_cast<QLineEdit*>(w);
            return e && j.isAncestorOf(e) && e->isVisible() && e->isEnabled() && !e->isReadOnly();
        };
        QWidget* inicio = serve(j.focusWidget()) ? j.focusWidget() : nullptr;
        for (QWidget* w = j.nextInFocusChain(); !inicio && w && w != &j; w = w->nextInFocusChain())
            if (serve(w)) inicio = w;
        if (!inicio || chave) return static_cast<QLineEdit*>(inicio);
        for (QWidget* w = inicio->nextInFocusChain(); w && w != inicio; w = w->nextInFocusChain()) {
            if (!serve(w)) continue;
            auto* e = static_cast<QLineEdit*>(w);
            if (!ui::EhCaixaCodigo(e) && !ui::CaixaDeNumero(e) && e->inputMask().isEmpty()) return e;
        }
        return nullptr;
    }

    // A stored record of the window edited as a clerk edits one: its key
    // typed (the demo's first record, code 1), then its first text box typed
    // into and left. The box's name.
    static std::string EditarRegistro(forms::TfrmToolBarForm& j, const std::string& texto) {
        QLineEdit* codigo = PrimeiraCaixa(j, true);
        if (!codigo) {
            ADD_FAILURE() << "no key box";
            return {};
        }
        DigitarETab(codigo, "1");
        QLineEdit* caixa = PrimeiraCaixa(j, false);
        if (!caixa) {
            ADD_FAILURE() << "no text box";
            return {};
        }
        DigitarETab(caixa, QString::fromStdString(texto));
        return caixa->objectName().toStdString();
    }
};

// With the record being edited, "Fechar" › "Sim": on a live connection the
// record is saved and the window closes without more; on a lost one, one box
// says what was not saved and the window closes. Either way "Sair" ends the
// program, and a window opened afterwards shows what is stored.
TEST_F(CadastrosSemConexaoProgramaTest, ARegistrationWindowClosesOnSimSavingOrSayingWhatWasNotSaved) {
    const std::vector<TCadastro> cadastros = CadastrosDoMenu();
    ASSERT_FALSE(cadastros.empty()) << "no registration window found in the menu";
    std::vector<std::string> titulos;
    for (const TCadastro& cadastro : cadastros) titulos.push_back(cadastro.titulo);
    // "Cadastro de Clientes" is among those found by their base.
    EXPECT_NE(std::find(titulos.begin(), titulos.end(), "Cadastro de Clientes"), titulos.end())
        << rtl::JoinStrings(titulos, " | ");
    struct Caso {
        const char* nome;
        bool perderConexao;
        const char* texto;  // typed into the record
    };
    const Caso casos[] = {{"connection lost", true, "SEM CONEXAO"}, {"connection live", false, "COM CONEXAO"}};
    for (const TCadastro& cadastro : cadastros) {
        std::string guardado;  // the box's text before the cases
        for (const Caso& caso : casos) {
            SCOPED_TRACE(cadastro.titulo + ", " + caso.nome);
            ui::test::ScriptedDialogs dialogos;
            bool editando = false, fechou = false, saiu = false;
            std::string caixa, mostrado;
            EXPECT_EQ(
                Rodar(dialogos, "0", "admin123",
                      [&](roderad::TfrmMain& principal) {
                          Menu(principal, cadastro.entrada);
                          QPointer<forms::TfrmToolBarForm> j = Ativa<forms::TfrmToolBarForm>(principal);
                          ASSERT_TRUE(j);
                          if (guardado.empty() && PrimeiraCaixa(*j, true)) {
                              DigitarETab(PrimeiraCaixa(*j, true), "1");
                              if (QLineEdit* c = PrimeiraCaixa(*j, false)) guardado = c->text().toStdString();
                          }
                          caixa = EditarRegistro(*j, caso.texto);
                          editando = j->DataSet() &&
                                     (j->DataSet()->State() == db::dsInsert || j->DataSet()->State() == db::dsEdit);
                          if (caso.perderConexao) EncerrarConexaoDoPrograma();
                          dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                                                 "Há dados ainda não gravados. Quer gravá-los agora?", ui::mrYes);
                          if (caso.perderConexao)
                              dialogos.ExpectMessage(
                                  ui::MsgIcon::Warning, "Fechar",
                                  "A conexão com o banco de dados foi perdida. As alterações de \"" + cadastro.titulo +
                                      "\" que não tinham sido gravadas foram perdidas. A janela será "
                                      "fechada; verifique a rede e entre no programa novamente.");
                          j->tbFechar->trigger();
                          QApplication::processEvents();
                          EXPECT_TRUE(dialogos.Done());
                          fechou = !j || !j->isVisible();
                          QPointer<roderad::TfrmMain> p = &principal;
                          Menu(principal, E::Sair);
                          QApplication::processEvents();
                          saiu = !p || !p->isVisible();
                      }),
                0);
            EXPECT_TRUE(editando) << "typing into " << caixa << " did not edit the record";
            EXPECT_TRUE(fechou) << "the registration window stayed open";
            EXPECT_TRUE(saiu) << "the program stayed open";
            EXPECT_TRUE(dialogos.Done());
            // What is stored: what "Sim" saved, or what was there before.
            ui::test::ScriptedDialogs leitura;
            Rodar(leitura, "0", "admin123", [&](roderad::TfrmMain& principal) {
                Menu(principal, cadastro.entrada);
                QPointer<forms::TfrmToolBarForm> j = Ativa<forms::TfrmToolBarForm>(principal);
                ASSERT_TRUE(j);
                DigitarETab(PrimeiraCaixa(*j, true), "1");
                if (QLineEdit* c = j->findChild<QLineEdit*>(QString::fromStdString(caixa)))
                    mostrado = c->text().toStdString();
            });
            EXPECT_EQ(mostrado, caso.perderConexao ? guardado : std::string(caso.texto));
            EXPECT_TRUE(leitura.Done());
        }
    }
}

}  // namespace
