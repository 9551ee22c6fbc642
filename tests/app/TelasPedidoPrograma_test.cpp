// The boxes and windows around an order as a clerk meets them in the running
// program: the supervisor's password prompt says a wrong password and starts
// at the user, as the authorisation box starts at the operator; a read-only
// order window greys what it cannot do and its keys do nothing; the keys that
// move through the order list move its current row, and the reopening
// question names the order; the approval dialog shows the number the new
// order would take as it stands when a quote is shown; a merge leaves a
// history line on each order it cancelled and on the order it made. Driven by
// keys and clicks through the program's own start, every prompt scripted, the
// database read back after each step.
#include "PedidosJanelasProgramaBase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <string>
#include <vector>

#include "forms/CustomEdit.h"
#include "forms/fmDlgCustomAutorizacao.h"
#include "forms/qvButton.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"
#include "ui/SenhaForm.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;
using roderad::TfrmMain;
using roderad::TfrmPedido;

class TelasPedidoProgramaTest : public PedidosJanelasProgramaTest {
protected:
    static int Janelas(TfrmMain& principal) {
        return static_cast<int>(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size());
    }
    // The DAVs' counter of the demo company: the last number given.
    static std::int32_t UltimoDAV() {
        return Valor("select ult_pedido_venda from ultimos_numeros where acodempresa = '01'").AsInteger();
    }
    // The order's history lines, oldest first, joined by " | ".
    static std::string Historico(std::int32_t id) {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement& st = db::Open(*d, tx,
                                     "select observacoes, status from roderad_hist where pedido_id = :id order by "
                                     "row_id",
                                     {{"id", id}});
        std::string r;
        while (st.Fetch())
            r += (r.empty() ? "" : " | ") + (st.Value(0).IsNull() ? std::string() : st.Value(0).AsString()) + " [" +
                 (st.Value(1).IsNull() ? std::string() : rtl::Trim(st.Value(1).AsString())) + "]";
        st.Close();
        tx.Commit();
        return r;
    }
};

// "Senha do Supervisor" (the list asks it for another status): it opens at
// the user list, as "Autorizar operação" opens at the operator's code, so the
// code typed out of habit and Enter land on the list and lead to the
// password; a wrong password says "Senha inválida..." and the box stays open
// for the right one, the wrong one selected so that the right one replaces it.
TEST_F(TelasPedidoProgramaTest, TheSupervisorsPasswordSaysAWrongPasswordAndStartsAtTheUser) {
    // The salesperson without the right to view a DAV (the demo gives him
    // that one), so that opening one asks "Autorizar operação".
    Gravar("delete from tabperm where acodusuario in (1, 100) and acodprograma = 'P_VISUAL_DAV'");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    bool pesquisou = false;
    std::string focoAutorizacao = "not shown";
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            Tecla(&lista, Qt::Key_F8);
            auto* status = Controle<QComboBox>(lista, "cboStatus");
            status->setCurrentIndex(status->findText("Aguardando Pagamento"));
            dialogos.ExpectDialog("frmSenha", [&](QDialog& s) {
                auto& senha = static_cast<ui::TfrmSenha&>(s);
                if (senha.windowTitle() != "Senha do Supervisor") falha("the title is \"Senha do Supervisor\"");
                if (QApplication::focusWidget() != senha.cboUsuario)
                    falha("the box opens at the user list, not at " +
                          (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                       : std::string("nothing")));
                // The operator's code, as in the other box, then Enter: on to the password.
                QTest::keyClicks(QApplication::focusWidget(), "0");
                Tecla(nullptr, Qt::Key_Return);
                if (QApplication::focusWidget() != senha.edtSenha) falha("Enter in the list goes to the password");
                if (!senha.edtSenha->text().isEmpty()) falha("the code did not land in the password");
                QTest::keyClicks(senha.edtSenha, "xyz");
                dialogos.ExpectError(roderad::kSenhaInvalida);
                Tecla(senha.edtSenha, Qt::Key_Return);
                if (!dialogos.Done()) falha("the wrong password is said");
                if (!senha.isVisible()) return falha("the box stays open after a wrong password");
                // The refused password is selected, as the desktop leaves it:
                // the right one typed next replaces it ("xyzadmin123" was refused too).
                if (QApplication::focusWidget() != senha.edtSenha) falha("the password box keeps the focus");
                if (senha.edtSenha->selectedText() != senha.edtSenha->text())
                    falha("the refused password is selected (\"" + senha.edtSenha->selectedText().toStdString() +
                          "\" of \"" + senha.edtSenha->text().toStdString() + "\")");
                QTest::keyClicks(QApplication::focusWidget(), "admin123");
                Tecla(senha.edtSenha, Qt::Key_Return);
                if (senha.isVisible()) {
                    falha("the right password closes the box");
                    senha.reject();
                }
            });
            Tecla(status, Qt::Key_Return);
            // The password given, the next search lists the status chosen.
            Tecla(status, Qt::Key_Return);
            lista.BuscarTodas();
            pesquisou = !lista.Linhas().empty();
            for (const roderad::TLinhaLista& l : lista.Linhas())
                if (l.status != "P") falha("the list shows only DAVs awaiting payment, not " + l.status);
            // Opening one for viewing asks the other box, which starts at the operator.
            if (pesquisou) {
                lista.SelecionarLinha(0);
                dialogos.ExpectDialog("frmDlgAutorizacao", [&](QDialog& a) {
                    QWidget* f = QApplication::focusWidget();
                    focoAutorizacao = f ? f->objectName().toStdString() : std::string("nothing");
                    a.reject();
                });
                dialogos.ExpectExceptionBox("Acesso negado!");
                Clicar(Controle<QPushButton>(lista, "btnOk"));
            }
            if (d.isVisible()) d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_TRUE(pesquisou) << "the search with the supervisor's password ran";
    EXPECT_EQ(focoAutorizacao, "edtCodigo");
}

// A finalised DAV on instalments opened for viewing ("Visualizar" in the
// list): "Novo", "Salvar (F2)", "Finaliza (F8)", "Limpar" and "Gera Parcelas"
// are greyed, and F8, F10 and F2 ask nothing and change nothing.
TEST_F(TelasPedidoProgramaTest, AReadOnlyWindowGreysWhatItCannotDoAndItsKeysDoNothing) {
    const std::int32_t cliente = ClienteDemo();
    const std::string produto = Produto(1);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    std::string antes, depois;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falha("no DAV window");
        Item(*j, produto);
        id = Id(*j);
        if (!id) return falha("the item saves the DAV");
        // On credit ("03"), one instalment in 30 days.
        auto* formas = Controle<QComboBox>(j, "cboFormasPgto");
        const int alvo = formas->findText("03", Qt::MatchStartsWith);
        if (alvo < 0) return falha("the method 03 is offered");
        formas->setFocus(Qt::OtherFocusReason);
        for (int k = 0; k < 40 && formas->currentIndex() != alvo; ++k)
            QTest::keyClick(formas, formas->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
        Tecla(formas, Qt::Key_Tab);
        if (j->Editor().Documento().Cabecalho().FORMAPGTO != "03") return falha("the method 03 is chosen");
        Clicar(Controle<QRadioButton>(j, "radCalcular"));
        if (j->Editor().Documento().QtdeParcelas() == 0) {
            DigitarETab(Controle<QLineEdit>(j, "edtQtdeDiasCheque"), "30");
            Clicar(Controle<QPushButton>(j, "btnAdicionarChq"));
        }
        Clicar(Controle<QPushButton>(j, "btnGerarParcelas"));
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        if (Janelas(principal) != 0) return falha("finalising closes the window");
        if (Texto("select status from roderad where id = :id", {{"id", id}}) != "P") return falha("finalised");
        if (Valor("select count(*) from roderad_cheques where pedido_id = :id", {{"id", id}}).AsInteger() == 0)
            return falha("the instalment is stored");
        antes = Texto(
            "select status || '|' || modify || '|' || valorpedido || '|' || (select count(*) from roderad_hist h "
            "where h.pedido_id = p.id) || '|' || (select count(*) from roderad_cheques c where c.pedido_id = p.id) "
            "from roderad p where p.id = :id",
            {{"id", id}});

        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falha("the DAV is in the list");
                return d.reject();
            }
            Clicar(Controle<QPushButton>(lista, "btnOk"));
            if (d.isVisible()) {
                falha("\"Visualizar\" opens it");
                d.reject();
            }
        });
        principal.Acao(E::AbrirDAV)->trigger();
        QApplication::processEvents();
        TfrmPedido* leitura = Ativa<TfrmPedido>(principal);
        if (!leitura || Id(*leitura) != id) return falha("the DAV opens for viewing");
        if (!leitura->windowTitle().contains("(Somente Leitura)")) falha("the title says read-only");
        for (const char* nome : {"actNew", "actSalvar", "actFinaliza", "actCancelar"})
            if (Controle<QAction>(leitura, nome)->isEnabled()) falha(std::string(nome) + " is greyed");
        for (const char* nome : {"btnLimparCheques", "btnGerarParcelas", "btnAdicionarChq"}) {
            auto* b = Controle<QPushButton>(leitura, nome);
            if (!b->isVisible()) falha(std::string(nome) + " shows (the DAV is on instalments)");
            if (b->isEnabled()) falha(std::string(nome) + " is greyed");
        }
        // The keys ask nothing (the script expects no prompt) and open nothing.
        Controle<QLineEdit>(leitura, "edtCodigoProduto")->setFocus();
        for (Qt::Key k : {Qt::Key_F8, Qt::Key_F10, Qt::Key_F2}) Tecla(nullptr, k);
        if (Janelas(principal) != 1) falha("the keys open no other window");
        if (!dialogos.Done()) falha("the keys ask nothing");
        Acao(*leitura, "actFecha");
        QApplication::processEvents();
        if (Janelas(principal) != 0) falha("\"Fechar\" closes the read-only window");
        depois = Texto(
            "select status || '|' || modify || '|' || valorpedido || '|' || (select count(*) from roderad_hist h "
            "where h.pedido_id = p.id) || '|' || (select count(*) from roderad_cheques c where c.pedido_id = p.id) "
            "from roderad p where p.id = :id",
            {{"id", id}});
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(depois, antes) << "viewing changed nothing of the stored DAV";
}

// The DAV list with every DAV awaiting payment: Ctrl+End, Ctrl+Home and
// PageDown move the current row (and the selection) where they scroll, and
// "Editar" acts on that row: its question names the DAV by its number.
TEST_F(TelasPedidoProgramaTest, TheListsKeysMoveItsCurrentRowAndTheReopeningQuestionNamesTheDAV) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t ultimo = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            auto* grade = Controle<QTableView>(lista, "dbgResultados");
            Tecla(&lista, Qt::Key_F8);
            auto* status = Controle<QComboBox>(lista, "cboStatus");
            status->setCurrentIndex(status->findText("Aguardando Pagamento"));
            Tecla(status, Qt::Key_Return);
            lista.BuscarTodas();
            const int n = static_cast<int>(lista.Linhas().size());
            if (n < 3) {
                falha("the demo has three DAVs awaiting payment");
                return d.reject();
            }
            grade->setFocus(Qt::TabFocusReason);
            lista.SelecionarLinha(0);
            auto linhaAtual = [&] { return lista.LinhaAtual() ? lista.LinhaAtual()->id : 0; };
            auto selecionada = [&] {
                const QModelIndexList s = grade->selectionModel()->selectedRows();
                return s.size() == 1 ? s.front().row() : -1;
            };
            Tecla(grade, Qt::Key_End, Qt::ControlModifier);
            if (linhaAtual() != lista.Linhas().back().id || selecionada() != n - 1)
                falha("Ctrl+End makes the last row current and selected");
            Tecla(grade, Qt::Key_Home, Qt::ControlModifier);
            if (linhaAtual() != lista.Linhas().front().id || selecionada() != 0)
                falha("Ctrl+Home makes the first row current and selected");
            Tecla(grade, Qt::Key_PageDown);
            if (grade->currentIndex().row() <= 0 || selecionada() != grade->currentIndex().row())
                falha("PageDown moves the current row down");
            // "Editar" on the last row asks about that DAV.
            Tecla(grade, Qt::Key_End, Qt::ControlModifier);
            ultimo = lista.Linhas().back().id;
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Proteção de dados",
                                   rtl::Format("Não é possível abrir um pedido que esteja finalizado para alteração. "
                                               "Deseja reabrir o DAV Nº %.10d agora?",
                                               lista.Linhas().back().numero),
                                   ui::mrNo);
            Clicar(Controle<QPushButton>(lista, "btnEditar"));
            if (d.isVisible()) d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(ultimo, 0);
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", ultimo}}), "P") << "No reopens nothing";
}

// "Aprovar orçamento" shows as "Novo número" the number the DAV would take
// when it shows a quote: after a DAV was made from one quote and another
// station took two numbers meanwhile, the next quote shows the number after
// those, and the DAV it makes takes it.
TEST_F(TelasPedidoProgramaTest, TheApprovalDialogShowsTheNumberTheDAVWouldTakeWhenItShowsAQuote) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t primeiro = 0, segundo = 0, feito1 = 0, feito2 = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        primeiro = OrcamentoFinalizado(dialogos, principal, falhas);
        segundo = OrcamentoFinalizado(dialogos, principal, falhas);
        if (!primeiro || !segundo) return;
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, primeiro)) {
                falha("the first quote is in the list");
                return d.reject();
            }
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                auto* novo = Controle<QLineEdit>(a, "edtNumPedido");
                feito1 = UltimoDAV() + 1;
                if (novo->text() != QString::fromStdString(rtl::Format("%.10d", feito1)))
                    falha("the first quote shows the next DAV's number " + rtl::Format("%.10d", feito1) + ", not \"" +
                          novo->text().toStdString() + "\"");
                dialogos.ExpectMessage(ui::MsgIcon::Information, "Aprovar orçamento",
                                       rtl::Format("Pedido gerado com sucesso sob No.: %.10d", feito1));
                Clicar(Controle<QPushButton>(a, "btnAprovar"));
                // Another station makes two DAVs meanwhile.
                Gravar("update ultimos_numeros set ult_pedido_venda = ult_pedido_venda + 2 where acodempresa = '01'");
                feito2 = feito1 + 3;
                DigitarETab(Controle<QLineEdit>(a, "edtNumOrcamento"), QString::number(Numero(segundo)));
                if (novo->text() != QString::fromStdString(rtl::Format("%.10d", feito2)))
                    falha("the second quote shows the number after the other station's, " +
                          rtl::Format("%.10d", feito2) + ", not \"" + novo->text().toStdString() + "\"");
                dialogos.ExpectMessage(ui::MsgIcon::Information, "Aprovar orçamento",
                                       rtl::Format("Pedido gerado com sucesso sob No.: %.10d", feito2));
                Clicar(Controle<QPushButton>(a, "btnAprovar"));
                a.reject();
            });
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(
        Valor("select numero from roderad where pedido_id_orig = :id and tipo = 'V'", {{"id", primeiro}}).AsInteger(),
        feito1);
    EXPECT_EQ(
        Valor("select numero from roderad where pedido_id_orig = :id and tipo = 'V'", {{"id", segundo}}).AsInteger(),
        feito2);
}

// Two DAVs waiting to be merged, merged into a new DAV ("Mesclar"): each one's
// history says that it was merged into the new DAV and cancelled, and the new
// DAV's history names the DAVs merged into it.
TEST_F(TelasPedidoProgramaTest, AMergeWritesWhereEachMergedDAVWentIntoTheHistories) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::vector<std::int32_t> mesclados;
    std::int32_t unificador = 0, numeroUnificador = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (int n = 0; n < 2; ++n) {
            TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
            if (!j) return falha("no DAV window");
            Item(*j, Produto(2 + n));
            if (!Id(*j)) return falha("the item saves the DAV");
            mesclados.push_back(Id(*j));
            dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Acao(*j, "actFecha");
            QApplication::processEvents();
            // Finalised to be invoiced: it waits to be merged.
            Gravar("update roderad set status = 'U' where id = :id", {{"id", mesclados.back()}});
        }
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falha("no merging DAV window");
        dialogos.ExpectDialog("frmWizard_EscolheRoderad", [&](QDialog& w) {
            auto* avancar = Controle<forms::TqvButton>(w, "btnAvancar");
            for (int i = 0; i < 8 && w.isVisible(); ++i) {
                avancar->Click();
                QApplication::processEvents();
            }
            if (w.isVisible()) {
                falha("the merge wizard concludes");
                w.reject();
            }
        });
        Acao(*j, "actMesclar");
        unificador = Id(*j);
        numeroUnificador = j->Editor().Documento().Cabecalho().NUMERO;
        if (!unificador) return falha("the merge saves the new DAV");
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Acao(*j, "actFecha");
        QApplication::processEvents();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(mesclados.size(), 2u);
    ASSERT_NE(unificador, 0);
    const std::string linha = rtl::Format("MESCLADO NO DAV Nº %.10d, CANCELADO [C]", numeroUnificador);
    for (std::int32_t m : mesclados) {
        SCOPED_TRACE("merged DAV " + std::to_string(Numero(m)));
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", m}}), "C");
        EXPECT_NE(Historico(m).find(linha), std::string::npos) << Historico(m);
    }
    // Every order the merge linked, in the order it linked them.
    std::string nomes;
    {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement& st = db::Open(*d, tx,
                                     "select r.numero from roderad_unificados u join roderad r on r.id = "
                                     "u.pedido_id_orig where u.pedido_id = :id order by u.id",
                                     {{"id", unificador}});
        while (st.Fetch()) nomes += (nomes.empty() ? "" : ", ") + rtl::Format("DAV Nº %.10d", st.Value(0).AsInteger());
        st.Close();
        tx.Commit();
    }
    for (std::int32_t m : mesclados)
        EXPECT_NE(nomes.find(rtl::Format("DAV Nº %.10d", Numero(m))), std::string::npos) << nomes;
    EXPECT_NE(Historico(unificador).find("PEDIDOS MESCLADOS NESTE: " + nomes + " ["), std::string::npos)
        << Historico(unificador);
}

}  // namespace
}  // namespace janelas_teste
