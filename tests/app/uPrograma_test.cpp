// The real program's main routine, in this process, on a fresh demo database:
// the settings file beside the executable names the database; the logon is
// played through its own widgets; the main window comes up with the operator
// and closes. A wrong database ends the program before the logon. A DAV is
// keyed in and finalised through the program's own menu and order window, and
// what it stored is read back from the database.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "ProgramaFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "ov_api/uUtils.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "support/support/TestDatabase.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

class ProgramaTest : public apptest::ProgramaTest {
protected:
    // Types into a field and leaves it for the next one (the exit handlers run).
    static void Digitar(QLineEdit* campo, const QString& texto, QWidget* proximo) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        proximo->setFocus();
    }
};

TEST_F(ProgramaTest, ADemoUserLogsOnAndTheMainWindowComesUp) {
    EscreverConfig(Db().Path());
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectDialog("frmDlgLogon", [](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();  // leaving the code box looks the operator up
        EXPECT_EQ(d.edtNomeUsuario->text().toStdString(), "VENDEDOR");
        d.edtSenha->setText("1234");
        d.btnOk->Click();
    });
    std::string operador, titulo;
    bool mostrada = false;
    roderad::TOpcoesPrograma opcoes;
    opcoes.aoMostrarPrincipal = [&](roderad::TfrmMain& janela) {
        mostrada = true;
        operador = Controle<QLabel>(janela, "pnlStatus1")->text().toStdString();
        titulo = janela.windowTitle().toStdString();
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            janela.grab().save(capturas + "/TfrmMain.png");
        QTimer::singleShot(0, &janela, [&janela] { janela.close(); });
    };
    EXPECT_EQ(Executar(std::move(opcoes)), 0);
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(operador, "Op: VENDEDOR");
    EXPECT_EQ(titulo, "Brevanto - Lançamento de Roderad de Venda e Orçamentos");
}

TEST_F(ProgramaTest, AWrongDatabaseEndsTheProgramWithoutALogon) {
    EscreverConfig("/nao/existe/roderad.fdb");
    ui::test::ScriptedDialogs dialogos;
    // The theme reader fails first; its error is shown, and nothing more runs.
    dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "");
    bool mostrada = false;
    roderad::TOpcoesPrograma opcoes;
    opcoes.aoMostrarPrincipal = [&](roderad::TfrmMain&) { mostrada = true; };
    EXPECT_EQ(Executar(std::move(opcoes)), 0);
    EXPECT_FALSE(mostrada);
}

TEST_F(ProgramaTest, ADAVKeyedInFromTheMenuIsFinalisedAndStored) {
    EscreverConfig(Db().Path());
    // A customer who may buy and a stocked product of the demo data.
    const std::int32_t cliente = ClienteDemo();
    const std::string produto =
        Valor(
            "select min(p.acodproduto) from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto "
            "where p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 10")
            .AsString();
    ASSERT_FALSE(produto.empty());
    // The station keys products in by their bar codes.
    const std::string codBarras =
        Valor("select acodbarras from produtos where acodproduto = :p", {{"p", produto}}).AsString();

    ui::test::ScriptedDialogs dialogos;
    Logon(dialogos);
    int janelasPedido = 0;
    std::int32_t id = 0;
    bool fechouAoFinalizar = false;
    std::string falha;
    roderad::TOpcoesPrograma opcoes;
    opcoes.aoMostrarPrincipal = [&](roderad::TfrmMain& principal) {
        QTimer::singleShot(0, &principal, [&] {
            QApplication::setActiveWindow(&principal);
            principal.Acao(roderad::TEntradaMenu::LancamentoDAV)->trigger();
            const QList<QMdiSubWindow*> subjanelas = Controle<QMdiArea>(principal, "mdiArea")->subWindowList();
            janelasPedido = static_cast<int>(subjanelas.size());
            auto* j = subjanelas.isEmpty() ? nullptr : qobject_cast<roderad::TfrmPedido*>(subjanelas.front()->widget());
            if (!j) {
                falha = "no order window in the main window";
                principal.close();
                return;
            }
            QPointer<roderad::TfrmPedido> janela(j);
            Digitar(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente),
                    Controle<QLineEdit>(j, "dbeNomeCliente"));
            Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), QString::fromStdString(codBarras),
                    Controle<QLineEdit>(j, "edtQtde"));
            Digitar(Controle<QLineEdit>(j, "edtQtde"), "2", Controle<QLineEdit>(j, "edtDesconto"));
            QTest::mouseClick(Controle<QPushButton>(j, "btnLancar"), Qt::LeftButton);
            if (const auto pedido = j->Editor().Documento().Cabecalho().ID) id = *pedido;
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Question, "Impressão de Pedido", "Deseja Imprimir o Pedido",
                                         ui::mrYes)
                // The machine has no printer: giving up leaves the order unprinted.
                .ExpectQuestion("Erro de impressão", "Não há nenhuma impressora instalada. Deseja tentar novamente?",
                                ui::mrNo);
            QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            QApplication::processEvents();
            fechouAoFinalizar = janela.isNull() || !janela->isVisible();
            principal.close();
        });
    };
    EXPECT_EQ(Executar(std::move(opcoes)), 0);
    ASSERT_TRUE(falha.empty()) << falha;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(janelasPedido, 1) << "the DAV opens as a sub-window of the main window";
    EXPECT_TRUE(fechouAoFinalizar);
    ASSERT_NE(id, 0) << "the first item saves the order";

    const db::NamedValues pedido{{"id", id}};
    EXPECT_EQ(Valor("select tipo from roderad where id = :id", pedido).AsString(), "V");
    EXPECT_EQ(Valor("select status from roderad where id = :id", pedido).AsString(), "P");
    EXPECT_EQ(Valor("select cliente_id from roderad where id = :id", pedido).AsInteger(), cliente);
    EXPECT_EQ(Valor("select bloqueado from roderad where id = :id", pedido).AsString(), "F");
    EXPECT_EQ(Valor("select estacao_id from roderad where id = :id", pedido).AsInteger(), 1);
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", pedido).AsInteger(), 1);
    EXPECT_EQ(Valor("select produto_id from itemspedido where pedido_id = :id", pedido).AsString(), produto);
    EXPECT_DOUBLE_EQ(Valor("select qtde from itemspedido where pedido_id = :id", pedido).AsDouble(), 2);
    EXPECT_EQ(
        Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO FINALIZADO'", pedido)
            .AsInteger(),
        1);
    EXPECT_NE(Valor("select coalesce(limpresso, 'F') from roderad where id = :id", pedido).AsString(), "T");
    EXPECT_EQ(
        Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO IMPRESSO'", pedido)
            .AsInteger(),
        0);
    EXPECT_GE(Valor("select count(*) from tbl_itens_separacao where pedido_id = :id and acodproduto = :p",
                    {{"id", id}, {"p", produto}})
                  .AsInteger(),
              1)
        << "the item goes to the picking queue";
    // The finalisation redid the reservations through the products object.
    EXPECT_DOUBLE_EQ(
        Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble(),
        2);
}

}  // namespace
