// Errors a clerk meets in searches and boxes of the running program, said once
// and in Portuguese: the order list searched by a name or an observation as
// long as its column; a search that fails leaves the list as it was and is not
// repeated when the list becomes active again; an 8-digit "Cód. Município" in
// the customer registration is refused once and stays in its box; a date that
// does not exist is refused in words, never turned into another date (the
// order list's and the label dialog's); the calendars name months and weekdays
// in Portuguese.
#include "JanelasProgramaBase.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <set>

#include "forms/CustomEdit.h"
#include "forms/fmCadClientes.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "roderad/documentos/fmDlgEtiquetaConteudoGabinete.h"
#include "roderad/principal/fmCancPedido.h"
#include "rtl/CodePage.h"
#include "support/ui/Controle.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

class ErrosPesquisaProgramaTest : public ProgramaJanelasTest {
protected:
    static std::set<std::int32_t> Ids(const roderad::TfrmListaRoderad& lista) {
        std::set<std::int32_t> ids;
        for (const roderad::TLinhaLista& l : lista.Linhas()) ids.insert(l.id);
        return ids;
    }
    // The message boxes and questions among what the program showed.
    static std::vector<std::string> Avisos(ui::test::ScriptedDialogs& dialogos) {
        std::vector<std::string> r;
        for (const std::string& s : dialogos.Shown())
            if (s.rfind("dialog ", 0) != 0) r.push_back(s);
        return r;
    }
    // The list loses the activation to the main window and gets it back, as
    // after a message box or another window.
    static void Reativar(QWidget& lista, QWidget& outra) {
        QApplication::setActiveWindow(&outra);
        QApplication::processEvents();
        QApplication::setActiveWindow(&lista);
        QApplication::processEvents();
    }
};

// F7 with a customer's whole name (as long as the name column: 60 characters,
// as the demo's customer 2502)
// finds the order; F9 with a longer observation than its column takes only
// what the column holds, and the search runs without an error.
TEST_F(ErrosPesquisaProgramaTest, TheOrderListSearchesByANameOrObservationAsLongAsItsColumn) {
    // A customer's name as long as the column, stored in an order.
    const std::string nome = "COMÉRCIO DE PEÇAS E FERRAGENS IRMÃOS ALBUQUERQUE E FILHOS LT";
    ASSERT_EQ(rtl::Utf8Length(nome), 60u);
    const std::int32_t dav = PedidoDemo("V", "A");
    ASSERT_NE(dav, 0);
    Executar("update roderad set nomecliente = :n where id = :id", {{"n", nome}, {"id", dav}});

    struct TCaso {
        const char* nome;
        Qt::Key tecla;
        const char* caixa;
        QString digitado;
        int caracteresNaCaixa;
        bool achaOPedido;
    };
    const TCaso casos[] = {
        {"the whole 60-character name", Qt::Key_F7, "edtNome", QString::fromStdString(nome), 60, true},
        {"a name longer than the column", Qt::Key_F7, "edtNome", QString::fromStdString(nome) + "XYZ", 60, true},
        {"an observation of 330 characters", Qt::Key_F9, "edtObservacao", QString(330, QChar('A')), 320, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        int naCaixa = -1;
        std::set<std::int32_t> achados;
        Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
            dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
                auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                Tecla(&lista, caso.tecla);
                auto* caixa = Controle<QLineEdit>(lista, caso.caixa);
                EXPECT_TRUE(caixa->hasFocus());
                QTest::keyClicks(caixa, caso.digitado);
                naCaixa = static_cast<int>(caixa->text().size());
                Tecla(caixa, Qt::Key_Return);
                lista.BuscarTodas();
                achados = Ids(lista);
                Capturar(d, QString("TfrmListaRoderad_") + caso.caixa);
                d.reject();
            });
            principal.Acao(E::AbrirDAV)->trigger();
        });
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{}) << "no error box";
        EXPECT_EQ(naCaixa, caso.caracteresNaCaixa);
        EXPECT_EQ(achados.count(dav), caso.achaOPedido ? 1u : 0u);
    }
}

// The quote search of the approval dialog ("Pesquisa Roderad") by "Nome
// Cliente": a customer's whole name (as long as the name column: 60
// characters) finds the quote without an error; a longer text stops at the
// column's length and finds it too.
TEST_F(ErrosPesquisaProgramaTest, TheQuoteSearchFindsAWholeNameAsLongAsItsColumn) {
    const std::string nome = "DISTRIBUIDORA DOS MATERIAIS ELÉTRICOS E HIDRÁULICOS SÃO JOÃO";
    ASSERT_EQ(rtl::Utf8Length(nome), 60u);
    const std::int32_t orc =
        Valor(
            "select first 1 id from roderad where tipo = 'O' and status = 'P' and acodempresa = '01' and "
            "lfaturado = 'F' order by id")
            .AsInteger();
    ASSERT_NE(orc, 0) << "the demo has a quote awaiting approval";
    Executar("update roderad set nomecliente = :n where id = :id", {{"n", nome}, {"id", orc}});
    const std::int32_t numero = Numero(orc);

    struct TCaso {
        const char* nome;
        QString digitado;
    };
    const TCaso casos[] = {
        {"the whole 60-character name", QString::fromStdString(nome)},
        {"a name longer than the column", QString::fromStdString(nome) + "XYZ"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        QString naCaixa;
        std::set<int> numeros;
        Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
            PesquisaDaAprovacao(dialogos, principal, orc, [&](forms::TfrmDlgPesquisa& pesquisa) {
                Tecla(pesquisa.edtWhat, Qt::Key_F3);  // "Nome Cliente"
                Digitar(pesquisa.edtWhat, caso.digitado);
                naCaixa = pesquisa.edtWhat->text();
                Tecla(pesquisa.edtWhat, Qt::Key_Return);
                const QAbstractItemModel* m = pesquisa.DBGrid1->model();
                for (int r = 0; r < m->rowCount(); ++r)
                    for (int c = 0; c < m->columnCount(); ++c)
                        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Número"))
                            numeros.insert(m->index(r, c).data().toString().toInt());
                Capturar(pesquisa, "frmDlgPesquisaPedidoVenda_nome");
                pesquisa.reject();
            });
        });
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{}) << "no error box";
        EXPECT_EQ(naCaixa.toStdString(), nome);
        EXPECT_EQ(numeros.count(numero), 1u) << "the quote is found";
    }
}

// A search that fails (the supervisor's password not given for another
// status) says so once, in Portuguese; the rows shown before stay, and the
// list becoming active again does not repeat the search. Another search runs.
TEST_F(ErrosPesquisaProgramaTest, AFailedListSearchIsSaidOnceAndNotRepeatedOnActivation) {
    ui::test::ScriptedDialogs dialogos;
    std::set<std::int32_t> antes, depois, reativada;
    bool outraPesquisa = false;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            // Every order of the salesperson, by name.
            Tecla(&lista, Qt::Key_F7);
            QTest::keyClicks(Controle<QLineEdit>(lista, "edtNome"), "%");
            Tecla(Controle<QLineEdit>(lista, "edtNome"), Qt::Key_Return);
            lista.BuscarTodas();
            antes = Ids(lista);
            // "Cancelado" needs the supervisor's password, not given.
            Tecla(&lista, Qt::Key_F8);
            Controle<QComboBox>(lista, "cboStatus")->setCurrentIndex(3);
            dialogos.ExpectPasswordFor("Ver na lista os pedidos de todos os status", std::nullopt, {})
                .ExpectMessage(ui::MsgIcon::Error, "Roderad", "Acesso negado.");
            Tecla(Controle<QComboBox>(lista, "cboStatus"), Qt::Key_Return);
            depois = Ids(lista);
            // Active again, as when the message box closes: no second search.
            Reativar(lista, principal);
            Reativar(lista, principal);
            reativada = Ids(lista);
            // The status "Aberto" needs no password: it is searched.
            Controle<QComboBox>(lista, "cboStatus")->setCurrentIndex(1);
            Tecla(Controle<QComboBox>(lista, "cboStatus"), Qt::Key_Return);
            outraPesquisa = true;
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_FALSE(antes.empty()) << "the salesperson has orders in the demo";
    EXPECT_EQ(depois, antes) << "the failed search left the list as it was";
    EXPECT_EQ(reativada, antes);
    EXPECT_TRUE(outraPesquisa);
    EXPECT_EQ(Avisos(dialogos), (std::vector<std::string>{
                                    "password prompt \"Ver na lista os pedidos de todos os status\"",
                                    "message box [error] \"Roderad\": \"Acesso negado.\"",
                                }));
}

// "Cód. Município" with 8 digits: the 7-digit message once, the focus and the
// text stay in the box, no database error; the stored code is untouched.
TEST_F(ErrosPesquisaProgramaTest, AnEightDigitCityCodeIsRefusedOnceAndStaysInItsBox) {
    const std::string antes = Texto("select cod_municipio from cliente where acodcliente = 1");
    ui::test::ScriptedDialogs dialogos;
    bool focoNaCaixa = false;
    QString texto;
    std::vector<std::string> avisos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Digitar(c->edtCodigo, "1");
        Tecla(c->edtCodigo, Qt::Key_Tab);
        c->PageControl1->setCurrentIndex(1);  // "Endereços"
        auto* municipio = Controle<QLineEdit>(*c->fmeEndereco1, "edtCod_Municipio");
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "7(sete) dígitos");
        DigitarETab(municipio, "12345678");
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        focoNaCaixa = QApplication::focusWidget() == municipio;
        texto = municipio->text();
        avisos = Avisos(dialogos);
        // Leaving again: refused again, once.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "7(sete) dígitos");
        Tecla(municipio, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), municipio);
        EXPECT_EQ(Avisos(dialogos).size(), 2u);
        // The customer's own code is taken: the focus moves on.
        DigitarETab(municipio, QString::fromStdString(antes));
        EXPECT_NE(QApplication::focusWidget(), municipio);
        EXPECT_EQ(Avisos(dialogos).size(), 2u);
        Capturar(principal, "TfrmCadClientes_municipio");
        dialogos.Service().script.clear();
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Há dados ainda não gravados. Quer gravá-los agora?",
                               ui::mrNo);
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) s->close();
        QApplication::processEvents();
    });
    ASSERT_EQ(avisos.size(), 1u) << ::testing::PrintToString(avisos);
    EXPECT_NE(avisos[0].find("O código do município deve ter 7(sete) dígitos"), std::string::npos) << avisos[0];
    EXPECT_TRUE(focoNaCaixa);
    EXPECT_EQ(texto.toStdString(), "12345678");
    EXPECT_EQ(Texto("select cod_municipio from cliente where acodcliente = 1"), antes);
}

// "Cancelar DAV" › search › "Data Emissão" with a date that does not exist:
// "Data inválida", in Portuguese.
TEST_F(ErrosPesquisaProgramaTest, TheOrderSearchRefusesADateThatDoesNotExistInPortuguese) {
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmCancPedido", [&](QDialog& d) {
            dialogos.ExpectDialog("frmDlgPesquisaPedido", [&](QDialog& p) {
                auto& pesquisa = static_cast<forms::TfrmDlgPesquisa&>(p);
                pesquisa.cboCampo->setCurrentIndex(2);  // "Data Emissão"
                pesquisa.edtWhat->SetText("31/02/2026");
                dialogos.ExpectMessage(ui::MsgIcon::Error, "Roderad", "Data inválida.");
                pesquisa.btnPesquisar->Click();
                p.reject();
            });
            QTest::mouseClick(Controle<QToolButton>(d, "SpeedButton1"), Qt::LeftButton);
            d.reject();
        });
        principal.Acao(E::CancelarDAV)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{"message box [error] \"Roderad\": \"Data inválida.\""});
}

// The order list's date: 31/02/2026 typed stays as typed and is refused in
// words when the box is left (once: the list becoming active again searches
// nothing); a date that exists is taken; the calendar names the month and the
// weekdays in Portuguese and its day is the box's date.
TEST_F(ErrosPesquisaProgramaTest, TheListsDateRefusesAnImpossibleDateAndItsCalendarSpeaksPortuguese) {
    ui::test::ScriptedDialogs dialogos;
    QString digitado, depoisDoCalendario, mes;
    QStringList dias;
    bool focoNaCaixa = false, linhasIguais = false;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            Tecla(&lista, Qt::Key_F6);
            QWidget* inicio = Controle<QWidget>(lista, "dtpInicio");
            const std::set<std::int32_t> antes = Ids(lista);
            Tecla(inicio, Qt::Key_Home);
            Tecla(inicio, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(inicio, "31/02/2026");
            dialogos.ExpectMessage(ui::MsgIcon::Error, "Roderad", "Data inválida.");
            Tecla(inicio, Qt::Key_Tab);
            Capturar(d, "TfrmListaRoderad_data");
            digitado = inicio->property("text").toString();
            focoNaCaixa = QApplication::focusWidget() == inicio;
            Reativar(lista, principal);
            linhasIguais = Ids(lista) == antes;
            // A date that exists, then the calendar on it.
            Tecla(inicio, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(inicio, "10/02/2026");
            Tecla(inicio, Qt::Key_F4);
            auto* calendario = lista.findChild<QCalendarWidget*>();
            ASSERT_NE(calendario, nullptr);
            ASSERT_TRUE(calendario->isVisible());
            mes = Controle<QToolButton>(*calendario, "qt_calendar_monthbutton")->text();
            const QAbstractItemModel* modelo = Controle<QTableView>(*calendario, "qt_calendar_calendarview")->model();
            for (int c = 0; c < modelo->columnCount(); ++c) dias << modelo->index(0, c).data().toString();
            Capturar(*calendario, "TfrmListaRoderad_calendario");
            calendario->setSelectedDate(QDate(2026, 2, 20));
            Tecla(Controle<QTableView>(*calendario, "qt_calendar_calendarview"), Qt::Key_Return);
            depoisDoCalendario = inicio->property("text").toString();
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{"message box [error] \"Roderad\": \"Data inválida.\""});
    EXPECT_EQ(digitado.toStdString(), "31/02/2026") << "the text stays as typed";
    EXPECT_TRUE(focoNaCaixa);
    EXPECT_TRUE(linhasIguais);
    EXPECT_EQ(mes.toStdString(), "fevereiro");
    EXPECT_EQ(dias.join(" ").toStdString(), "dom. seg. ter. qua. qui. sex. sáb.");
    EXPECT_EQ(depoisDoCalendario.toStdString(), "20/02/2026");
}

// The order list's period whose start is after its end is refused in words,
// as the reports' periods are (once: the list becoming active again searches
// nothing), with the focus on the start; the rows shown stay.
TEST_F(ErrosPesquisaProgramaTest, TheListsPeriodEndingBeforeItStartsIsRefusedInWords) {
    ui::test::ScriptedDialogs dialogos;
    bool focoNoInicio = false, linhasIguais = false;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            Tecla(&lista, Qt::Key_F6);
            QWidget* inicio = Controle<QWidget>(lista, "dtpInicio");
            QWidget* fim = Controle<QWidget>(lista, "dtpFim");
            const std::set<std::int32_t> antes = Ids(lista);
            Tecla(inicio, Qt::Key_Home);
            Tecla(inicio, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(inicio, "20/02/2026");
            fim->setFocus();
            Tecla(fim, Qt::Key_Home);
            Tecla(fim, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(fim, "10/02/2026");
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", "A data inicial não pode ser maior que a final!");
            QTest::mouseClick(Controle<QPushButton>(lista, "btnAtualizar"), Qt::LeftButton);
            QApplication::processEvents();
            focoNoInicio = QApplication::focusWidget() == inicio;
            Reativar(lista, principal);
            linhasIguais = Ids(lista) == antes;
            Capturar(d, "TfrmListaRoderad_periodo");
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos),
              std::vector<std::string>{
                  "message box [warning] \"Aviso\": \"A data inicial não pode ser maior que a final!\""});
    EXPECT_TRUE(focoNoInicio);
    EXPECT_TRUE(linhasIguais);
}

// The label dialog's date ("Etiquetas"): 31/02/2026 typed stays as typed and
// is refused in words when the box is left, by a click on OK (nothing is
// printed) or by Ctrl+Enter from the box; the calendar speaks Portuguese; a
// date that exists is the one the label prints.
TEST_F(ErrosPesquisaProgramaTest, TheLabelDialogsDateRefusesAnImpossibleDateAndPrintsTheDateTyped) {
    class TPreviewEtiqueta : public report::TQRPreviewInterface {
    public:
        std::vector<std::string> textos;
        void Show(report::TQRPrinter& p) override { ShowModal(p); }
        void ShowModal(report::TQRPrinter& p) override {
            for (const auto* item : p.Pages()->ItemsOf(1, "QRStringsBand1", "qrlData_Numero1"))
                textos.push_back(item->Text);
        }
    };
    auto preview = std::make_shared<TPreviewEtiqueta>();
    ui::test::ScriptedDialogs dialogos;
    QString digitado, mes;
    bool focoNaCaixa = false, focoAposClique = false, focoAposCtrlEnter = false;
    std::size_t impressasAntes = 99;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        auto anterior = report::SetPreviewInterface(preview);
        dialogos.ExpectDialog("frmDlgEtiquetaConteudoGabinete", [&](QDialog& d) {
            auto& etiquetas = static_cast<roderad::TfrmDlgEtiquetaConteudoGabinete&>(d);
            QWidget* data = Controle<QWidget>(d, "edtData");
            dialogos.ExpectMessage(ui::MsgIcon::Error, "Roderad", "Data inválida.");
            DigitarETab(data, "31/02/2026");
            Capturar(d, "TfrmDlgEtiquetaConteudoGabinete_data");
            digitado = data->property("text").toString();
            focoNaCaixa = QApplication::focusWidget() == data;
            // OK clicked: the box is not left, nothing prints.
            dialogos.ExpectMessage(ui::MsgIcon::Error, "Roderad", "Data inválida.");
            Clicar(etiquetas.btnOk);
            focoAposClique = QApplication::focusWidget() == data;
            // Ctrl+Enter from the box presses OK without leaving it.
            dialogos.ExpectMessage(ui::MsgIcon::Error, "Roderad", "Data inválida.");
            Tecla(data, Qt::Key_Return, Qt::ControlModifier);
            focoAposCtrlEnter = QApplication::focusWidget() == data;
            impressasAntes = preview->textos.size();
            // The calendar, on a date that exists.
            Digitar(data, "10/02/2026");
            Tecla(data, Qt::Key_F4);
            if (auto* calendario = d.findChild<QCalendarWidget*>()) {
                mes = Controle<QToolButton>(*calendario, "qt_calendar_monthbutton")->text();
                Tecla(calendario, Qt::Key_Escape);
                calendario->hide();
            }
            data->setFocus();
            Clicar(etiquetas.btnOk);
            d.reject();
        });
        principal.Acao(E::Etiquetas)->trigger();
        report::SetPreviewInterface(anterior);
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>(3, "message box [error] \"Roderad\": \"Data inválida.\""));
    EXPECT_EQ(digitado.toStdString(), "31/02/2026") << "the text stays as typed";
    EXPECT_TRUE(focoNaCaixa);
    EXPECT_TRUE(focoAposClique);
    EXPECT_TRUE(focoAposCtrlEnter);
    EXPECT_EQ(impressasAntes, 0u) << "no label printed with a date that does not exist";
    EXPECT_EQ(mes.toStdString(), "fevereiro");
    EXPECT_EQ(preview->textos, std::vector<std::string>{"N\u00B0 Pedido: 000000 - Data: 10/02/2026"});
}

}  // namespace
}  // namespace janelas_teste
