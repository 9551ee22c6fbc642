// The text print-job viewer under the offscreen platform: options, loading a
// Windows-1252 file, caret position, search, special characters, saving with
// CR LF, printing pages of 89, 90... lines to a PDF, a print error, and the
// text sent by e-mail (the status window on the screen while it waits).
#include "brevanto/uConfig.h"
#include "src/brevanto/ConexaoTeste.h"

#include "roderad/relatorios/fmDlgVisualizaRelatorio.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "forms/fmDlgStatus.h"
#include "forms/qvButton.h"
#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace roderad {

using ui::test::Controle;

namespace {

// Each test gets a folder of its own for its files and a script of answers for the dialogs the
// viewer opens.
class VisualizaRelatorioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        // The process id keeps test programs running side by side out of each other's folder.
        // Tests of one process share the name, which works because TearDown removes the folder
        // before the next SetUp creates it.
        pasta_ = std::filesystem::temp_directory_path() / ("visualiza_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override { std::filesystem::remove_all(pasta_); }
    // Writes the bytes exactly as given, so each test decides the encoding and the line ends
    // itself, and returns the full path for CarregarArquivo.
    std::string Arquivo(const std::string& nome, const std::string& bytes) {
        const std::string caminho = (pasta_ / nome).string();
        rtl::WriteFileBytes(caminho, bytes);
        return caminho;
    }
    // Reads a PDF back as text through the pdftotext program: the final "-" sends the text to
    // standard output and -layout keeps it as placed on the page. Pages end with a form feed,
    // which the print test counts. If the command can't be started the result is empty, so a
    // missing tool shows up as a failed comparison.
    static std::string PdfTexto(const std::string& pdf) {
        std::string texto;
        if (FILE* f = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) texto.append(buf, n);
            ::pclose(f);
        }
        return texto;
    }
    std::filesystem::path pasta_;
    ui::test::ScriptedDialogs dialogs_;
};

// The options are bits that add up. Across these tests 1 brings the save button, 2 the print
// button, 4 the display of special characters and 8 the file's path as the caption; 9 below is
// thus 8 + 1.
TEST_F(VisualizaRelatorioTest, OptionsDecideButtonsNoticeAndCaption) {
    const std::string arquivo = Arquivo("lista.txt", "A\r\n");
    {
        TfrmDlgVisualizaRelatorio d;
        d.SetOpcoes(2);
        d.CarregarArquivo(arquivo);
        d.show();
        // Despite its name, btnCancela is the button that prints: its caption is "Imprimir" and
        // the print tests click it.
        EXPECT_TRUE(d.btnCancela->isVisible());
        EXPECT_EQ(d.btnCancela->Caption(), "Imprimir");
        EXPECT_FALSE(Controle<forms::TqvButton>(d, "btnSalvar")->isVisible());
        EXPECT_FALSE(Controle<forms::TqvButton>(d, "btnEnviarEmail")->isVisible());
        EXPECT_FALSE(d.btnAjuda->isVisible());
        EXPECT_EQ(d.windowTitle(), "Visualizador de Arquivos");
        EXPECT_NE(Controle<QLabel>(d, "lblAvisoCaractEspec")->text().indexOf("não estão sendo exibidos"), -1);
        EXPECT_FALSE(Controle<QAction>(d, "mnuExibirCaractEspeciais")->isChecked());
    }
    {
        TfrmDlgVisualizaRelatorio d;
        d.SetOpcoes(9);
        d.CarregarArquivo(arquivo);
        d.show();
        EXPECT_FALSE(d.btnCancela->isVisible());
        EXPECT_TRUE(Controle<forms::TqvButton>(d, "btnSalvar")->isVisible());
        EXPECT_EQ(d.windowTitle().toStdString(), arquivo);
    }
    // Without the print button the save button stands where it would be.
    TfrmDlgVisualizaRelatorio soImprimir, soSalvar, ambos;
    soImprimir.SetOpcoes(2);
    soSalvar.SetOpcoes(1);
    ambos.SetOpcoes(3);
    // All three dialogs get the same size, and the pending events are processed so that their
    // layouts are settled before the button positions are compared.
    for (auto* d : {&soImprimir, &soSalvar, &ambos}) {
        d->resize(900, 600);
        d->show();
        QApplication::processEvents();
    }
    // Compares positions across two dialogs: the save button alone must have the x that the print
    // button has when it is alone.
    EXPECT_EQ(Controle<forms::TqvButton>(soSalvar, "btnSalvar")->x(), soImprimir.btnCancela->x());
    EXPECT_GT(Controle<forms::TqvButton>(ambos, "btnSalvar")->x(), ambos.btnCancela->x());
}

TEST_F(VisualizaRelatorioTest, LoadsWindows1252AndShowsTheCaretPosition) {
    TfrmDlgVisualizaRelatorio d;
    // A file that does not exist leaves the text empty and raises nothing; an exception here would
    // end the test.
    d.CarregarArquivo((pasta_ / "nao_existe.txt").string());
    EXPECT_TRUE(Controle<QPlainTextEdit>(d, "Memo1")->toPlainText().isEmpty());
    // The byte C3 is "Ã" in Windows-1252 but would begin a two-byte character in UTF-8, so this
    // name tells whether the right encoding was used. The CR LF pairs become single line breaks,
    // and the last one adds no empty line.
    d.CarregarArquivo(Arquivo("a.txt", "PRIMEIRA LINHA\r\nJO\xC3O DA SILVA\r\n"));
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->toPlainText().toStdString(), "PRIMEIRA LINHA\nJOÃO DA SILVA");
    EXPECT_TRUE(Controle<QPlainTextEdit>(d, "Memo1")->isReadOnly());
    QTextCursor c = Controle<QPlainTextEdit>(d, "Memo1")->textCursor();
    c.setPosition(Controle<QPlainTextEdit>(d, "Memo1")->document()->findBlockByNumber(1).position() + 2);
    Controle<QPlainTextEdit>(d, "Memo1")->setTextCursor(c);
    EXPECT_EQ(Controle<QLabel>(d, "lblPosicao")->text(), "Linha: 2  Coluna: 3");
}

TEST_F(VisualizaRelatorioTest, SearchIgnoresCaseAndF3FindsTheNext) {
    TfrmDlgVisualizaRelatorio d;
    d.CarregarArquivo(Arquivo("b.txt", "um PARAFUSO\r\ndois\r\ntres parafuso\r\n"));
    d.show();
    // The answer is queued before the action is triggered, because the dialog opens and waits
    // inside trigger().
    dialogs_.ExpectDialog("dlgLocalizar", [](QDialog& dlg) {
        auto& q = static_cast<QInputDialog&>(dlg);
        EXPECT_EQ(q.windowTitle(), "Localizar");
        EXPECT_EQ(q.labelText(), "Texto a localizar:");
        q.setTextValue("parafuso");
        q.done(ui::mrOk);
    });
    Controle<QAction>(d, "actLocalizar")->trigger();
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->textCursor().selectedText(), "PARAFUSO");
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->textCursor().blockNumber(), 0);
    QTest::keyClick(Controle<QPlainTextEdit>(d, "Memo1"), Qt::Key_F3);
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->textCursor().selectedText(), "parafuso");
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->textCursor().blockNumber(), 2);
    // Not found again: the selection stays.
    d.LocalizarProximo();
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->textCursor().blockNumber(), 2);
}

// The menu item flips the value 4 within the options and leaves the others alone: 2 becomes 6 and
// then 2 again, so the print option survives both changes.
TEST_F(VisualizaRelatorioTest, SpecialCharactersMenuTogglesTheOption) {
    TfrmDlgVisualizaRelatorio d;
    d.SetOpcoes(2);
    Controle<QAction>(d, "mnuExibirCaractEspeciais")->trigger();
    EXPECT_EQ(d.Opcoes(), 6);
    // Checks the document itself and not just the option number: the Qt flag is what makes tabs
    // and spaces visible.
    EXPECT_TRUE(Controle<QPlainTextEdit>(d, "Memo1")->document()->defaultTextOption().flags() &
                QTextOption::ShowTabsAndSpaces);
    EXPECT_NE(Controle<QLabel>(d, "lblAvisoCaractEspec")->text().indexOf("estão sendo exibidos. Para ocultá-los"), -1);
    Controle<QAction>(d, "mnuExibirCaractEspeciais")->trigger();
    EXPECT_EQ(d.Opcoes(), 2);
    EXPECT_FALSE(Controle<QPlainTextEdit>(d, "Memo1")->document()->defaultTextOption().flags() &
                 QTextOption::ShowTabsAndSpaces);
}

TEST_F(VisualizaRelatorioTest, SaveWritesTheLinesWithCrLfAlsoFromF2) {
    TfrmDlgVisualizaRelatorio d;
    d.SetOpcoes(1);
    // The source has bare LF line ends on purpose. The saved file must have CR LF and the same
    // single byte C3, which shows that the text is encoded back to Windows-1252 when written.
    d.CarregarArquivo(Arquivo("c.txt", "L1\nJO\xC3O\n"));
    const std::string destino = (pasta_ / "salvo.prn").string();
    // Takes the place of the file picker, so the test runs without a dialog and knows where the
    // file goes.
    d.EscolherArquivoSalvar = [&] { return destino; };
    d.show();
    Controle<forms::TqvButton>(d, "btnSalvar")->Click();
    EXPECT_EQ(rtl::ReadFileBytes(destino), "L1\r\nJO\xC3O\r\n");
    // Without this removal the file from the button click would still be there, and the check
    // after F2 would prove nothing.
    std::filesystem::remove(destino);
    QTest::keyClick(Controle<QPlainTextEdit>(d, "Memo1"), Qt::Key_F2);
    EXPECT_TRUE(std::filesystem::exists(destino));
    // Cancelled: nothing written.
    std::filesystem::remove(destino);
    // An empty name is how the picker reports that the user gave up.
    d.EscolherArquivoSalvar = [] { return std::string(); };
    d.Salvar();
    EXPECT_FALSE(std::filesystem::exists(destino));
}

TEST_F(VisualizaRelatorioTest, PrintsPagesOf89And90LinesFromColumn4) {
    std::string bytes;
    // Numbered lines let the test tell which line opens each page as well as how many there are.
    for (int i = 1; i <= 200; ++i) bytes += rtl::Format("LINHA %.3d", i) + "\r\n";
    TfrmDlgVisualizaRelatorio d;
    d.SetOpcoes(2);
    d.CarregarArquivo(Arquivo("d.txt", bytes));
    const std::string pdf = (pasta_ / "impresso.pdf").string();
    // Takes the place of the printer setup: the job goes to a PDF that the test can read back, and
    // returning true lets printing go on.
    d.ConfigurarImpressora = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    d.show();
    d.btnCancela->Click();
    EXPECT_TRUE(d.isVisible());
    const std::string texto = PdfTexto(pdf);
    // Both vectors start with one entry, for the page before the first form feed, and grow
    // together, so the same index means the same page in each.
    std::vector<int> porPagina(1, 0);
    std::vector<std::string> primeiras(1);
    std::size_t pos = 0;
    while (pos < texto.size()) {
        // A form feed closes a page. The one after the last page leaves a final entry with no
        // lines, which is why empty pages are dropped from the end before the comparison.
        if (texto[pos] == '\f') {
            porPagina.push_back(0);
            primeiras.emplace_back();
            ++pos;
            continue;
        }
        // A line ends at a line break or at a form feed, whichever comes first; text with neither
        // runs to the end.
        std::size_t fim = texto.find_first_of("\n\f", pos);
        if (fim == std::string::npos) fim = texto.size();
        const std::string linha = texto.substr(pos, fim - pos);
        if (linha.find("LINHA") != std::string::npos) {
            if (porPagina.back() == 0) primeiras.back() = rtl::Trim(linha);
            ++porPagina.back();
        }
        // A line break is skipped here, but a form feed is left in place for the top of the loop,
        // which has to see it to open the next page.
        pos = fim < texto.size() && texto[fim] == '\n' ? fim + 1 : fim;
    }
    while (!porPagina.empty() && porPagina.back() == 0) porPagina.pop_back();
    EXPECT_EQ(porPagina, (std::vector<int>{89, 90, 21})) << texto.substr(0, 400);
    // Stops the test here if pages are missing, since the next two checks index the second and
    // third.
    ASSERT_GE(primeiras.size(), 3u);
    EXPECT_EQ(primeiras[1], "LINHA 090");
    EXPECT_EQ(primeiras[2], "LINHA 180");
    EXPECT_TRUE(TImpressoraTextoPagina::NovaPaginaAntes(90));
    EXPECT_FALSE(TImpressoraTextoPagina::NovaPaginaAntes(89));
}

TEST_F(VisualizaRelatorioTest, PrintErrorIsShownAndTheDialogStaysOpen) {
    TfrmDlgVisualizaRelatorio d;
    d.SetOpcoes(2);
    d.CarregarArquivo(Arquivo("e.txt", "X\r\n"));
    // The lambda needs its return type spelled out: a body that just throws would be deduced as
    // void and would not fit a function returning bool.
    d.ConfigurarImpressora = [](QPrinter&) -> bool { throw rtl::Exception("Impressora desligada"); };
    d.show();
    dialogs_.ExpectError("Impressora desligada");
    d.btnCancela->Click();
    EXPECT_TRUE(d.isVisible());
    // No result has been set, so the error did not close the dialog as accepted or cancelled.
    EXPECT_EQ(d.result(), 0);
}

TEST_F(VisualizaRelatorioTest, ExecutarShowsTheFileModally) {
    const std::string arquivo = Arquivo("f.txt", "CONTEUDO\r\n");
    // The checks run inside Executar, while its modal loop waits, and compare the dialog with the
    // arguments passed below. The click on btnOk ends that loop; without it Executar would not
    // return.
    dialogs_.ExpectDialog("frmDlgVisualizaRelatorio", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgVisualizaRelatorio&>(dlg);
        EXPECT_EQ(d.MargemDireita(), 137);
        EXPECT_EQ(d.Opcoes(), 2);
        EXPECT_EQ(d.NomeArquivo(), arquivo);
        EXPECT_EQ(Controle<QPlainTextEdit>(d, "Memo1")->toPlainText(), "CONTEUDO");
        d.btnOk->Click();
    });
    TfrmDlgVisualizaRelatorio::Executar(arquivo, 137, 2, {});
}

// The hidden e-mail operation: the general account, the recipient asked for,
// and the password only over verified TLS.
class VisualizaRelatorioEmail : public brevanto::teste::ConexaoTest {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        // Conta updates the settings row and does not create one, so a row must exist. The count
        // keeps SetUp from inserting a second one when an earlier test has left it there.
        if (ValorFora("select count(*) from tabparam").AsInteger() == 0)
            ExecutarFora("insert into tabparam (acodempresa) values ('01')");
        core::TEmailEnvironment amb;
        // The program's e-mail surroundings are replaced: the connection check says yes, messages
        // are collected in avisos_, and the test authority's certificate file lets the fake
        // server's certificate be verified.
        amb.InternetConnected = [] { return true; };
        amb.ShowInformation = [this](const std::string& texto, const std::string&) { avisos_.push_back(texto); };
        amb.CaFile = testsupport::TestAuthority().CaFile;
        anterior_ = core::GetEmailEnvironment();
        core::SetEmailEnvironment(amb);
    }
    void TearDown() override {
        // The replaced environment holds a function that points to this fixture, so the previous
        // one is put back before the fixture is destroyed.
        core::SetEmailEnvironment(anterior_);
        brevanto::Config.reset();
    }
    // Writes the general account into the database and then builds new settings, in that order,
    // because the account is read from the loaded settings. The port comes from the fake server,
    // which therefore has to be running first.
    void Conta(int porta, int criptografia, bool autentica) {
        ExecutarFora(
            rtl::Format("update tabparam set smtpserver_geral = '127.0.0.1', smtpserverport_geral = %d, "
                        "email_geral = 'loja@exemplo.com.br', usuarioemail_geral = 'loja', senhaemail_geral "
                        "= 'segredo', tipocriptografia_geral = %d, requer_autenticacao_geral = '%s'",
                        porta, criptografia, autentica ? "T" : "F"));
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
    }
    // Queues the answer to the recipient question, so it must be called before EnviarEmail, which
    // opens that dialog and waits for it.
    void Destinatario(const char* endereco) {
        dialogs_.ExpectDialog("dlgDestinatario", [endereco](QDialog& dlg) {
            auto& q = static_cast<QInputDialog&>(dlg);
            EXPECT_EQ(q.windowTitle(), "Destinatário");
            EXPECT_EQ(q.labelText(), "Enviar por email");
            q.setTextValue(endereco);
            q.done(ui::mrOk);
        });
    }
    ui::test::ScriptedDialogs dialogs_;
    std::vector<std::string> avisos_;
    core::TEmailEnvironment anterior_;
};

TEST_F(VisualizaRelatorioEmail, SendsTheTextOverVerifiedTls) {
    testsupport::FakeSmtpOptions so;
    so.Tls = testsupport::FakeSmtpTls::StartTls;
    so.AuthMechanisms = {"PLAIN"};
    so.User = "loja";
    so.Password = "segredo";
    testsupport::FakeSmtpServer servidor(so);
    // Type 1 goes with the server's StartTls, and the account authenticates with the user and
    // password the server expects.
    Conta(servidor.Port(), 1, true);
    TfrmDlgVisualizaRelatorio d;
    // The viewer takes its account from this function; a viewer without it refuses to send, as a
    // later test shows.
    d.ContaEmail = [] { return ContaEmailGeral(*brevanto::Config); };
    Controle<QPlainTextEdit>(d, "Memo1")->setPlainText("LINHA DO RELATORIO");
    Destinatario("cliente@exemplo.com.br");
    d.EnviarEmail();
    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    // Looks at the moment of authentication: the connection was already encrypted when the
    // password was sent.
    EXPECT_TRUE(sessoes[0].TlsAtAuth);
    EXPECT_TRUE(sessoes[0].Delivered);
    EXPECT_NE(sessoes[0].Data.find("Relacionamento com o Cliente"), std::string::npos);
    EXPECT_EQ(avisos_, std::vector<std::string>{"Email enviado com sucesso"});
}

// A server that answers the message slowly: while the viewer waits for it,
// the status window "Aguarde. Enviando e-mail..." is on the screen, painted;
// it is gone after the send.
TEST_F(VisualizaRelatorioEmail, TheStatusWindowIsOnTheScreenWhileTheServerIsSlow) {
    // What the screen showed of the status window (filled on this thread, read
    // on the fake server's).
    class TTela : public QObject {
    public:
        // The lock covers the three fields below, which the window's thread writes and the
        // server's thread reads during the delay.
        std::mutex trava;
        bool pintada = false;
        bool oculta = false;
        std::string mensagem;

    protected:
        // Installed on the application, the filter sees events of all its widgets and ignores
        // those that are not the status window. It returns false in every case, so it watches
        // without swallowing an event.
        bool eventFilter(QObject* objeto, QEvent* evento) override {
            auto* janela = qobject_cast<forms::TfrmDlgStatus*>(objeto);
            if (!janela) return false;
            std::lock_guard<std::mutex> g(trava);
            // A paint event alone does not prove that anything reached the screen; the native
            // window must also be exposed.
            if (evento->type() == QEvent::Paint && janela->windowHandle() && janela->windowHandle()->isExposed()) {
                mensagem = janela->Label1->text().toStdString();
                pintada = true;
            } else if (evento->type() == QEvent::Hide) {
                oculta = true;
            }
            return false;
        }
    } tela;
    bool vistaNaEspera = false;
    std::string mensagemNaEspera;
    testsupport::FakeSmtpOptions so;
    so.DataReplyDelayMs = 1500;
    // Runs while the server holds back its reply, and copies what the screen shows at that moment.
    // The variables it fills are declared before the server, so they outlive it.
    so.WhileSlow = [&] {
        std::lock_guard<std::mutex> g(tela.trava);
        // Painted and not hidden since: a window that flashed by before the wait does not count.
        vistaNaEspera = tela.pintada && !tela.oculta;
        mensagemNaEspera = tela.mensagem;
    };
    testsupport::FakeSmtpServer servidor(so);
    // No encryption and no authentication, so the exchange holds nothing but the slow reply.
    Conta(servidor.Port(), 0, false);
    // Makes the status window available to the program. It is a global setting, which the call
    // with nullptr after the send takes back.
    forms::TfrmDlgStatus::Instalar();
    TfrmDlgVisualizaRelatorio d;
    d.ContaEmail = [] { return ContaEmailGeral(*brevanto::Config); };
    Controle<QPlainTextEdit>(d, "Memo1")->setPlainText("LINHA DO RELATORIO");
    Destinatario("cliente@exemplo.com.br");
    // The filter is in place just for the send, so the state it records belongs to that operation.
    qApp->installEventFilter(&tela);
    d.EnviarEmail();
    qApp->removeEventFilter(&tela);
    ui::SetStatusWindowProvider(nullptr);
    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    EXPECT_TRUE(sessoes[0].Delivered);
    std::lock_guard<std::mutex> g(tela.trava);
    EXPECT_TRUE(vistaNaEspera) << "the status window was not painted on the screen while the server was slow";
    EXPECT_EQ(mensagemNaEspera, "Aguarde. Enviando e-mail...");
    EXPECT_TRUE(tela.oculta) << "the status window stayed after the send";
}

// ContaEmail is not set and no recipient answer is queued: the refusal has to come before the
// dialog would open.
TEST_F(VisualizaRelatorioEmail, WithoutAnAccountNothingIsAskedOrSent) {
    TfrmDlgVisualizaRelatorio d;
    Controle<QPlainTextEdit>(d, "Memo1")->setPlainText("X");
    EXPECT_THROW(d.EnviarEmail(), core::EOperacaoInvalida);
    EXPECT_TRUE(avisos_.empty());
}

TEST_F(VisualizaRelatorioEmail, AnAuthenticatingAccountWithoutTlsNeverSendsThePasswordInTheClear) {
    testsupport::FakeSmtpOptions so;
    so.AuthMechanisms = {"PLAIN"};
    so.User = "loja";
    so.Password = "segredo";
    testsupport::FakeSmtpServer servidor(so);
    Conta(servidor.Port(), 0, true);
    TfrmDlgVisualizaRelatorio d;
    d.ContaEmail = [] { return ContaEmailGeral(*brevanto::Config); };
    Controle<QPlainTextEdit>(d, "Memo1")->setPlainText("X");
    Destinatario("cliente@exemplo.com.br");
    // The account demands authentication but has no encryption, while the server offers PLAIN.
    // Sending must fail, and the loop below checks that no session got as far as AUTH or a
    // delivery. If no connection was made the loop has nothing to check and this line carries the
    // test.
    EXPECT_ANY_THROW(d.EnviarEmail());
    for (const auto& s : servidor.Sessions()) {
        EXPECT_TRUE(std::find(s.Verbs.begin(), s.Verbs.end(), "AUTH") == s.Verbs.end());
        EXPECT_FALSE(s.Delivered);
    }
}

}  // namespace
}  // namespace roderad
