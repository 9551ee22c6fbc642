// The send-by-e-mail dialogs under the offscreen platform against the fake
// SMTP server: the simplified layout, the checks at Ok, a failed send that
// keeps the dialog open and sendable, a successful one that closes it with the
// message as the server received it, the password never sent in the clear,
// and the order's hand-off with its temporary PDF removed afterwards.
#include "PedidoDocumentoTeste.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "src/brevanto/ConexaoTeste.h"

#include "roderad/documentos/fmDlgEnviarEmail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "forms/qvButton.h"
#include "net/NetErrors.h"
#include "ov_api/uBundle.h"
#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "roderad/documentos/uModelosImpressaoPedido.h"
#include "roderad/documentos/uSaidaDocumentosRoderad.h"
#include "roderad/pedido/uEnvioEmailPedido.h"
#include "roderad/pedido/uFinalizacaoPedido.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/StatusWindow.h"

namespace roderad {

using ui::test::Controle;

namespace {

// Preparar installs this as the message boundary, so Partes can cut a message without first
// reading the boundary from its headers.
const char* const kBoundary = "=_Part_TESTE";

// Undoes the transfer encoding so that bodies can be compared as UTF-8: "JO=C3=83O" becomes
// "JOÃO". An "=" with fewer than two characters after it is dropped, and a pair that does not
// start with a hex digit makes std::stoi throw.
std::string DecodificarQuotedPrintable(const std::string& texto) {
    std::string saida;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '=') {
            saida += texto[i];
        } else if (texto.compare(i, 3, "=\r\n") == 0) {
            i += 2;  // a soft line break
        } else if (i + 2 < texto.size()) {
            // The two hex digits make one byte: "C3" is 195. A letter outside ASCII is therefore
            // put together from several passes of the loop.
            saida += static_cast<char>(std::stoi(texto.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return saida;
}

// One part of the multipart message: its headers and its body, decoded.
struct TParte {
    // The raw header lines, without the blank line that ends them.
    std::string cabecalhos;
    std::string corpo;
};

// Walks from one boundary line to the next and decodes each body by the transfer encoding its
// headers name. Text before the first boundary, such as the message's own headers, is skipped; a
// message without the boundary gives an empty list.
std::vector<TParte> Partes(const std::string& mensagem) {
    std::vector<TParte> partes;
    const std::string marca = std::string("--") + kBoundary;
    std::size_t p = mensagem.find(marca + "\r\n");
    while (p != std::string::npos) {
        // Skips the marker and its line end: "--" and the 12 characters of the boundary make 14,
        // plus 2 for the CRLF, so the part begins 16 characters after p.
        const std::size_t inicio = p + marca.size() + 2;
        // The CRLF before a boundary belongs to the boundary, not to the body. Searching for it as
        // well keeps a stray line end out of the decoded part.
        const std::size_t fim = mensagem.find("\r\n" + marca, inicio);
        // A part with no boundary after it is cut off and is not returned, so the callers' checks
        // on the number of parts notice a truncated message.
        if (fim == std::string::npos) break;
        const std::string parte = mensagem.substr(inicio, fim - inicio);
        const std::size_t sep = parte.find("\r\n\r\n");
        TParte t;
        t.cabecalhos = parte.substr(0, sep);
        const std::string corpo = parte.substr(sep + 4);
        if (t.cabecalhos.find("quoted-printable") != std::string::npos)
            t.corpo = DecodificarQuotedPrintable(corpo);
        else if (t.cabecalhos.find("base64") != std::string::npos) {
            // Base64 bodies arrive wrapped in lines, so the line ends are removed before the text
            // is decoded as one run.
            std::string semQuebras;
            for (char c : corpo)
                if (c != '\r' && c != '\n') semQuebras += c;
            t.corpo = testsupport::FakeBase64Decode(semQuebras);
        } else
            t.corpo = corpo;
        partes.push_back(std::move(t));
        // fim + 2 is where the next marker starts, past its CRLF. The last marker is followed by
        // "--" instead of a line end, so the comparison fails there and the loop stops.
        p = mensagem.compare(fim + 2, marca.size() + 2, marca + "\r\n") == 0 ? fim + 2 : std::string::npos;
    }
    return partes;
}

// Records what the status window shows and whether it was closed.
class TStatusGravado final : public ui::IStatusWindowProvider, public ui::IStatusWindow {
public:
    // Holds the opening text and later changes in the order they came, so a test can compare the
    // whole sequence.
    std::vector<std::string> mensagens;
    // Goes up in Exibir and down in Fechar; 0 after a send means that each window opened was also
    // closed.
    int abertas = 0;
    void SetMensagem(const std::string& texto) override { mensagens.push_back(texto); }
    // One object plays both provider and window, so later texts land in the same list. The other
    // arguments are ignored, and the cancel handler is not called.
    ui::IStatusWindow* Exibir(const std::string& mensagem, bool, int, ui::StatusCancelHandler) override {
        mensagens.push_back(mensagem);
        ++abertas;
        return this;
    }
    void Fechar(ui::IStatusWindow* janela) override {
        // A null window does not count as a close, so the balance cannot be lowered by closing
        // something that was not opened.
        if (janela) --abertas;
    }
};

// Not derived from a gtest class, so it can be mixed into plain fixtures and database fixtures,
// which already have their own Test base. The fixture must call Preparar in SetUp and Limpar in
// TearDown.
class EnvioEmailBase {
protected:
    void Preparar() {
        // Qt needs an application object before the first widget is created.
        ui::test::EnsureApplication();
        // The process id keeps test processes running side by side apart. Tests within one process
        // reuse the path, which is why Limpar deletes the folder.
        pasta_ = std::filesystem::temp_directory_path() / ("enviar_email_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        core::TEmailEnvironment amb;
        // Reports a connection without looking for one, so the tests run on a machine with no
        // network; the servers they talk to are on the loopback address.
        amb.InternetConnected = [] { return true; };
        // Trusts the test authority, so that TLS to the fake server can be verified.
        amb.CaFile = testsupport::TestAuthority().CaFile;
        amb.NewBoundary = [] { return std::string(kBoundary); };
        amb.ConnectTimeoutMs = 5000;
        amb.ResponseTimeoutMs = 5000;
        // The environment is shared by the whole process. The old one has to be saved before the
        // replacement is set, or Limpar would put the test values back.
        anterior_ = core::GetEmailEnvironment();
        core::SetEmailEnvironment(amb);
    }
    void Limpar() {
        core::SetEmailEnvironment(anterior_);
        std::filesystem::remove_all(pasta_);
    }
    // Needs the folder made by Preparar and overwrites a file of the same name. The full path is
    // returned, ready for the attachment field.
    std::string Arquivo(const std::string& nome, const std::string& bytes) {
        const std::string caminho = (pasta_ / nome).string();
        rtl::WriteFileBytes(caminho, bytes);
        return caminho;
    }
    // An account without login or TLS. The port is a parameter because each fake server reports
    // its own; tests that need a login add it to the returned copy.
    static core::TSMTPData Conta(int porta) {
        core::TSMTPData c;
        c.Host = "127.0.0.1";
        c.Porta = porta;
        c.EmailRemetente = "loja@exemplo.com.br";
        c.NomeRemetente = "Loja";
        return c;
    }
    // Must be called before the click on Ok, because the message box appears while that click is
    // still running.
    void EsperarSucesso() {
        dialogs_.ExpectMessage(ui::MsgIcon::Information, "Enviar email", "Email enviado com sucesso");
    }
    // Captures a picture of the dialog when RODERAD_CAPTURAS names a folder.
    static void Capturar(QWidget& w, const char* nome) {
        // Without the variable nothing is written, so ordinary runs leave no pictures behind.
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            w.grab().save(capturas + "/" + nome + ".png");
    }

    std::filesystem::path pasta_;
    core::TEmailEnvironment anterior_;
    ui::test::ScriptedDialogs dialogs_;
};

class DlgEnviarEmailTest : public ::testing::Test, protected EnvioEmailBase {
protected:
    void SetUp() override { Preparar(); }
    void TearDown() override { Limpar(); }
};

TEST_F(DlgEnviarEmailTest, TheSimplifiedDialogShowsRecipientAndAttachmentOnly) {
    testsupport::FakeSmtpServer servidor;
    const std::string pdf = Arquivo("DAV_abc.pdf", "%PDF-1.4\n");
    // The callback runs while Executar is showing the dialog, so it has to end by closing it. The
    // cast relies on the object name to tell the dialog's class.
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgEnviarEmailSimplificado&>(dlg);
        EXPECT_EQ(d.windowTitle(), "Enviar Email");
        EXPECT_EQ(Controle<QLineEdit>(d, "edtDestinatario")->text(), "cliente@exemplo.com.br");
        // The subject and message fields are hidden in this layout but still carry the values that
        // will be sent, so their contents are checked as well.
        EXPECT_EQ(Controle<QLineEdit>(d, "edtAssunto")->text(), "LOJA - DAV");
        EXPECT_EQ(Controle<QPlainTextEdit>(d, "memMensagem")->toPlainText(), "<p>corpo</p>");
        EXPECT_EQ(Controle<QLineEdit>(d, "edtAnexo")->text().toStdString(), pdf);
        EXPECT_EQ(Controle<QLabel>(d, "lblDestinatario")->text(), "Destinatário");
        EXPECT_EQ(Controle<QLabel>(d, "lblAnexo")->text(), "Anexo");
        EXPECT_EQ(d.height(), 170);
        // isVisible is also false for a child of a window not yet shown. The next loop, which
        // expects visible controls in the same dialog, shows that these are hidden on purpose.
        for (QWidget* w : {Controle<QWidget>(d, "edtAssunto"), Controle<QWidget>(d, "memMensagem"),
                           Controle<QWidget>(d, "lblAssunto"), Controle<QWidget>(d, "lblMensagem"),
                           Controle<QWidget>(d, "spdSelecionarArquivo")})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        for (QWidget* w : {Controle<QWidget>(d, "edtDestinatario"), Controle<QWidget>(d, "edtAnexo"),
                           Controle<QWidget>(d, "spdVisualizarArquivo"), static_cast<QWidget*>(d.btnOk),
                           static_cast<QWidget*>(d.btnCancela)})
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // The attachment right under the recipient, the view button beside it.
        const int yDest = Controle<QLineEdit>(d, "edtDestinatario")->mapTo(&d, QPoint(0, 0)).y();
        // mapTo gives positions relative to the dialog, so fields can be compared even if they sit
        // in different containers.
        const int yAnexo = Controle<QLineEdit>(d, "edtAnexo")->mapTo(&d, QPoint(0, 0)).y();
        EXPECT_GT(yAnexo, yDest);
        // A gap under two field heights shows that the hidden subject and message rows leave no
        // empty space: with fields 24 high, the attachment must start less than 48 below the
        // recipient.
        EXPECT_LT(yAnexo - yDest, 2 * Controle<QLineEdit>(d, "edtDestinatario")->height());
        // Dividing by 10 allows for small differences in alignment: tops at 63 and 68 both give 6
        // and count as the same row.
        EXPECT_EQ(Controle<QToolButton>(d, "spdVisualizarArquivo")->mapTo(&d, QPoint(0, 0)).y() / 10, yAnexo / 10);
        EXPECT_GT(Controle<QToolButton>(d, "spdVisualizarArquivo")->mapTo(&d, QPoint(0, 0)).x(),
                  Controle<QLineEdit>(d, "edtAnexo")->mapTo(&d, QPoint(0, 0)).x());
        EXPECT_TRUE(Controle<QLineEdit>(d, "edtAnexo")->isReadOnly());
        // The field is for reading, so neither Tab nor a click should stop in it.
        EXPECT_EQ(Controle<QLineEdit>(d, "edtAnexo")->focusPolicy(), Qt::NoFocus);
        Capturar(d, "TfrmDlgEnviarEmailSimplificado");
        d.btnCancela->Click();
    });
    TfrmDlgEnviarEmailSimplificado::Executar(Conta(servidor.Port()), "LOJA - DAV", "<p>corpo</p>",
                                             "cliente@exemplo.com.br", pdf);
    // Opening and cancelling the dialog must not contact the server at all.
    EXPECT_EQ(servidor.Connections(), 0);
}

TEST_F(DlgEnviarEmailTest, TheFullDialogKeepsTheGivenTextsAndAnEmptyAttachment) {
    // Nothing listens for this test; the port is just a value, since Ok is not pressed.
    core::TSMTPData conta = Conta(25);
    conta.Usuario = "loja";
    TfrmDlgEnviarEmail d(nullptr, conta, "Assunto", "<p>m</p>", "a@b.com.br");
    // Shown without a modal loop, so the test can go on and work with the controls directly.
    d.show();
    EXPECT_EQ(d.objectName(), "frmDlgEnviarEmail");
    EXPECT_EQ(Controle<QLineEdit>(d, "edtAssunto")->text(), "Assunto");
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "memMensagem")->toPlainText(), "<p>m</p>");
    EXPECT_EQ(Controle<QLineEdit>(d, "edtDestinatario")->text(), "a@b.com.br");
    EXPECT_TRUE(Controle<QLineEdit>(d, "edtAnexo")->text().isEmpty());
    EXPECT_TRUE(Controle<QPlainTextEdit>(d, "memMensagem")->isVisible());
    EXPECT_TRUE(Controle<QToolButton>(d, "spdSelecionarArquivo")->isVisible());
    EXPECT_EQ(Controle<QToolButton>(d, "spdSelecionarArquivo")->text(), ". . .");
    EXPECT_EQ(d.Conta().Usuario, "loja");
    Capturar(d, "TfrmDlgEnviarEmail");
}

TEST_F(DlgEnviarEmailTest, AnInvalidRecipientKeepsTheDialogOpenAndSendsNothing) {
    testsupport::FakeSmtpServer servidor;
    TfrmDlgEnviarEmailSimplificado d(nullptr, Conta(servidor.Port()));
    // The attachment is valid, which leaves the recipient as the one thing that can be refused.
    Controle<QLineEdit>(d, "edtAnexo")->setText(QString::fromStdString(Arquivo("a.pdf", "%PDF-")));
    d.show();
    // In order: empty, blanks, no @, nothing after it, nothing before it, and a space inside the
    // name.
    for (const char* destinatario : {"", "   ", "cliente", "cliente@", "@exemplo.com.br", "cli ente@exemplo.com"}) {
        SCOPED_TRACE(destinatario);
        Controle<QLineEdit>(d, "edtDestinatario")->setText(destinatario);
        // Set again on each pass, since every address must bring up its own message.
        dialogs_.ExpectExceptionBox("Informe um email válido e tente novamente");
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible());
        // A closed dialog would carry another result, so this confirms that the refusal did not
        // end it.
        EXPECT_EQ(d.result(), ui::mrNone);
    }
    EXPECT_EQ(servidor.Connections(), 0);
}

TEST_F(DlgEnviarEmailTest, AnAttachmentThatIsGoneIsRefused) {
    testsupport::FakeSmtpServer servidor;
    const std::string pdf = Arquivo("b.pdf", "%PDF-");
    TfrmDlgEnviarEmailSimplificado d(nullptr, Conta(servidor.Port()));
    Controle<QLineEdit>(d, "edtDestinatario")->setText("cliente@exemplo.com.br");
    Controle<QLineEdit>(d, "edtAnexo")->setText(QString::fromStdString(pdf));
    d.show();
    // Deleted after the field was filled and the dialog shown, so the refusal proves that the file
    // is checked when Ok is pressed, not when it is chosen.
    std::filesystem::remove(pdf);
    dialogs_.ExpectExceptionBox("O arquivo de anexo não existe ou é inválido. Verifique e tente novamente");
    d.btnOk->Click();
    // A folder is not a file either.
    Controle<QLineEdit>(d, "edtAnexo")->setText(QString::fromStdString(pasta_.string()));
    dialogs_.ExpectExceptionBox("O arquivo de anexo não existe ou é inválido. Verifique e tente novamente");
    d.btnOk->Click();
    EXPECT_TRUE(d.isVisible());
    // Both refusals come before any connection is opened.
    EXPECT_EQ(servidor.Connections(), 0);
}

TEST_F(DlgEnviarEmailTest, AFailedSendKeepsTheDialogOpenAndSendableAgain) {
    testsupport::FakeSmtpOptions so;
    // The server refuses this one address and accepts others, so the same server can serve the
    // corrected attempt.
    so.RejectRecipient = "recusado@exemplo.com.br";
    testsupport::FakeSmtpServer servidor(so);
    const std::string pdf = Arquivo("c.pdf", "%PDF-1.4 c\n");
    TfrmDlgEnviarEmailSimplificado d(nullptr, Conta(servidor.Port()));
    Controle<QLineEdit>(d, "edtDestinatario")->setText("recusado@exemplo.com.br");
    Controle<QLineEdit>(d, "edtAssunto")->setText("Assunto");
    Controle<QPlainTextEdit>(d, "memMensagem")->setPlainText("<p>x</p>");
    Controle<QLineEdit>(d, "edtAnexo")->setText(QString::fromStdString(pdf));
    d.show();
    // Matched in part because the rest of the text can depend on the server's reply.
    dialogs_.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "recusou o envio");
    d.btnOk->Click();
    EXPECT_TRUE(d.isVisible());
    // After the failure the attachment, its file and the message must be as they were, or the
    // second Ok would send something else.
    EXPECT_EQ(Controle<QLineEdit>(d, "edtAnexo")->text().toStdString(), pdf);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(Controle<QPlainTextEdit>(d, "memMensagem")->toPlainText(), "<p>x</p>");
    // The user corrects the address and presses Ok again.
    Controle<QLineEdit>(d, "edtDestinatario")->setText("cliente@exemplo.com.br");
    EsperarSucesso();
    d.btnOk->Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), ui::mrOk);
    const auto sessoes = servidor.Sessions();
    // Each Ok made its own connection. The first reached the server and was refused there, which
    // sets it apart from the local checks that open none.
    ASSERT_EQ(sessoes.size(), 2u);
    EXPECT_FALSE(sessoes[0].Delivered);
    EXPECT_TRUE(sessoes[1].Delivered);
}

TEST_F(DlgEnviarEmailTest, AServerThatIsDownIsShownAndTheDialogStays) {
    int porta = 0;
    {
        // The server lives just inside this block. Leaving it closes the port, so the number kept
        // in porta is one that was free a moment ago and has no listener.
        testsupport::FakeSmtpServer fechado;
        porta = fechado.Port();
    }
    const std::string pdf = Arquivo("d.pdf", "%PDF-");
    TfrmDlgEnviarEmailSimplificado d(nullptr, Conta(porta));
    Controle<QLineEdit>(d, "edtDestinatario")->setText("cliente@exemplo.com.br");
    Controle<QLineEdit>(d, "edtAnexo")->setText(QString::fromStdString(pdf));
    d.show();
    auto status = std::make_shared<TStatusGravado>();
    // The provider is global, so it is reset right after the click, before the checks. The test's
    // own pointer keeps the recorder alive to be read.
    ui::SetStatusWindowProvider(status);
    // The message has to name the host, so that the user can tell which server did not answer.
    dialogs_.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "127.0.0.1");
    d.btnOk->Click();
    ui::SetStatusWindowProvider(nullptr);
    EXPECT_EQ(status->mensagens, std::vector<std::string>{"Aguarde. Enviando e-mail..."});
    // The waiting window must be closed on the failure path too, not just after a successful send.
    EXPECT_EQ(status->abertas, 0);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // A busy cursor left on the override stack would stay over the whole application after the
    // failed send.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    d.btnCancela->Click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DlgEnviarEmailTest, ASuccessfulSendClosesTheDialogWithTheWholeMessageDelivered) {
    testsupport::FakeSmtpServer servidor;
    // Bytes above 127 and line feeds would be altered by a text conversion, so an equal copy at
    // the far end proves that the attachment travels as binary.
    const std::string bytesPdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\nconteudo do pedido\n";
    const std::string pdf = Arquivo("DAV_xyz.pdf", bytesPdf);
    // The accents test the encoding of the body, and the ready-made "&amp;" must arrive as it is,
    // not escaped a second time.
    const std::string corpo = "<html><body><p>Prezado, JOÃO &amp; CIA.</p><p>pedido Nº DAV0000001234</p></body></html>";
    auto status = std::make_shared<TStatusGravado>();
    ui::SetStatusWindowProvider(status);
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgEnviarEmailSimplificado&>(dlg);
        // Queued inside the callback, just before the click, because the success box appears while
        // the dialog's script is running.
        EsperarSucesso();
        d.btnOk->Click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    TfrmDlgEnviarEmailSimplificado::Executar(Conta(servidor.Port()), "LOJA - DAV", corpo, "cliente@exemplo.com.br",
                                             pdf);
    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    const auto& s = sessoes[0];
    EXPECT_TRUE(s.Delivered);
    EXPECT_EQ(s.MailFrom, "loja@exemplo.com.br");
    EXPECT_EQ(s.Recipients, std::vector<std::string>{"cliente@exemplo.com.br"});
    // The line ends on both sides make this match a complete header line, not a piece of a longer
    // one.
    EXPECT_NE(s.Data.find("\r\nSubject: LOJA - DAV\r\n"), std::string::npos);
    EXPECT_NE(s.Data.find("\r\nTo: cliente@exemplo.com.br\r\n"), std::string::npos);
    const auto partes = Partes(s.Data);
    ASSERT_EQ(partes.size(), 2u) << s.Data;
    EXPECT_NE(partes[0].cabecalhos.find("text/html"), std::string::npos);
    EXPECT_EQ(partes[0].corpo, corpo);
    EXPECT_NE(partes[1].cabecalhos.find("filename=\"DAV_xyz.pdf\""), std::string::npos);
    EXPECT_NE(partes[1].cabecalhos.find("application/pdf"), std::string::npos);
    // Compares the decoded attachment byte by byte with what was written to disk.
    EXPECT_EQ(partes[1].corpo, bytesPdf);
    // The dialog does not remove the file it was given.
    EXPECT_TRUE(std::filesystem::exists(pdf));
    ui::SetStatusWindowProvider(nullptr);
    EXPECT_EQ(status->mensagens, std::vector<std::string>{"Aguarde. Enviando e-mail..."});
    EXPECT_EQ(status->abertas, 0);
}

// An empty attachment field is accepted, unlike a path to a file that is gone, which is refused.
TEST_F(DlgEnviarEmailTest, WithoutAttachmentOnlyTheBodyGoes) {
    testsupport::FakeSmtpServer servidor;
    TfrmDlgEnviarEmail d(nullptr, Conta(servidor.Port()), "S", "<p>b</p>", "cliente@exemplo.com.br");
    d.show();
    EsperarSucesso();
    d.btnOk->Click();
    EXPECT_EQ(d.result(), ui::mrOk);
    ASSERT_EQ(servidor.Sessions().size(), 1u);
    const auto partes = Partes(servidor.Sessions()[0].Data);
    // The message is still multipart with a single part, which is why Partes can read it.
    ASSERT_EQ(partes.size(), 1u);
    EXPECT_EQ(partes[0].corpo, "<p>b</p>");
}

TEST_F(DlgEnviarEmailTest, ChoosingAndViewingTheAttachment) {
    TfrmDlgEnviarEmail d(nullptr, Conta(25));
    d.show();
    std::vector<std::string> abertos;
    // Replaces the action that opens the file, so no viewer is started and the test can see which
    // path was asked for.
    d.SetAbrirArquivo([&](const std::string& a) { abertos.push_back(a); });
    dialogs_.ExpectExceptionBox("Impossível realizar operação. Informe um arquivo válido e tente novamente");
    Controle<QToolButton>(d, "spdVisualizarArquivo")->click();
    // With no attachment the click must stop at the message, without calling the opener with an
    // empty path.
    EXPECT_TRUE(abertos.empty());

    const std::string escolhido = Arquivo("escolhido.pdf", "%PDF-");
    dialogs_.ExpectDialog("dlgOpenAnexo", [&](QDialog& dlg) {
        auto& f = static_cast<QFileDialog&>(dlg);
        // The user types the file's name and confirms.
        auto* nome = f.findChild<QLineEdit*>("fileNameEdit");
        // This is the name of the edit inside Qt's own file dialog; the dialog of the platform
        // would have no such child, and the test would stop here.
        ASSERT_TRUE(nome);
        f.setDirectory(QString::fromStdString(pasta_.string()));
        nome->setText(QString::fromStdString(escolhido));
        dlg.done(ui::mrOk);
    });
    Controle<QToolButton>(d, "spdSelecionarArquivo")->click();
    EXPECT_EQ(Controle<QLineEdit>(d, "edtAnexo")->text().toStdString(), escolhido);
    // Cancelling the file dialog keeps the attachment.
    dialogs_.ExpectDialog("dlgOpenAnexo", ui::mrCancel);
    Controle<QToolButton>(d, "spdSelecionarArquivo")->click();
    EXPECT_EQ(Controle<QLineEdit>(d, "edtAnexo")->text().toStdString(), escolhido);

    Controle<QToolButton>(d, "spdVisualizarArquivo")->click();
    // A single entry shows that the refused click at the start added nothing and that the last one
    // passed on the chosen path.
    EXPECT_EQ(abertos, std::vector<std::string>{escolhido});
}

// The login of an account without TLS goes only over a verified STARTTLS.
TEST_F(DlgEnviarEmailTest, AnAuthenticatingAccountSendsOnlyOverVerifiedTls) {
    // One row of the table: the server's TLS, whether the message should arrive, whether its
    // certificate is trusted, and how the error should begin. The last two have defaults, so just
    // the certificate case fills them in.
    struct Caso {
        const char* nome;
        testsupport::FakeSmtpTls tls;
        bool entregue;
        bool confiavel = true;
        std::string erro = MsgServidorSemConexaoSegura;
    };
    const Caso casos[] = {
        {"server without TLS", testsupport::FakeSmtpTls::None, false},
        {"server with STARTTLS", testsupport::FakeSmtpTls::StartTls, true},
        // A certificate nobody trusts is told as such, not as a server without TLS.
        {"STARTTLS with an untrusted certificate", testsupport::FakeSmtpTls::StartTls, false, false,
         "Falha na conexão segura (TLS) com o servidor 127.0.0.1:"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starts from the environment set by Preparar and changes the authority alone, so the
        // fixed boundary and the timeouts stay. Limpar restores the earlier environment after the
        // test.
        core::TEmailEnvironment amb = core::GetEmailEnvironment();
        // The other authority did not sign the server's certificate, so the handshake must fail
        // even though the server offers STARTTLS.
        amb.CaFile = c.confiavel ? testsupport::TestAuthority().CaFile : testsupport::TestAuthority().OtherCaFile;
        core::SetEmailEnvironment(amb);
        testsupport::FakeSmtpOptions so;
        so.Tls = c.tls;
        so.AuthMechanisms = {"PLAIN", "LOGIN"};
        so.User = "loja";
        so.Password = "segredo";
        testsupport::FakeSmtpServer servidor(so);
        core::TSMTPData conta = Conta(servidor.Port());
        conta.RequerAutenticacao = true;
        // The account does not ask for TLS. It is the need to log in that makes an encrypted
        // connection a condition.
        conta.UsarTLS = false;
        conta.Usuario = "loja";
        conta.Senha = "segredo";
        if (c.entregue) {
            EXPECT_NO_THROW(EnviarEmailConta(conta, "cliente@exemplo.com.br", "S", "<p>b</p>", nullptr, false));
        } else {
            try {
                EnviarEmailConta(conta, "cliente@exemplo.com.br", "S", "<p>b</p>", nullptr, false);
                // Reached when the send does not throw, which would mean that it went through
                // without a verified connection.
                ADD_FAILURE() << "sent";
            } catch (const net::ETlsError& e) {
                // rfind with position 0 tests for a prefix, because the end of the TLS message
                // varies with the cause.
                EXPECT_EQ(std::string(e.what()).rfind(c.erro, 0), 0u) << e.what();
            }
        }
        const auto sessoes = servidor.Sessions();
        // The refused cases also leave a session: the client has to connect before it can learn
        // what the server offers.
        ASSERT_EQ(sessoes.size(), 1u);
        EXPECT_EQ(sessoes[0].Delivered, c.entregue);
        const bool autenticou =
            std::find(sessoes[0].Verbs.begin(), sessoes[0].Verbs.end(), "AUTH") != sessoes[0].Verbs.end();
        // Where the send is refused, AUTH must be absent from the commands received. An error
        // raised after the login would come too late to protect the password.
        EXPECT_EQ(autenticou, c.entregue);
        if (autenticou) {
            // Checks the moment of the login itself, not just that TLS was used at some point in
            // the session.
            EXPECT_TRUE(sessoes[0].TlsAtAuth);
        }
    }
    // An account without login still sends in the clear when it has no TLS.
    testsupport::FakeSmtpServer simples;
    // Without a login there is no password to protect, so a server without TLS is accepted.
    EXPECT_NO_THROW(EnviarEmailConta(Conta(simples.Port()), "cliente@exemplo.com.br", "S", "b", nullptr, false));
    EXPECT_TRUE(simples.Sessions().at(0).Delivered);
}

TEST_F(DlgEnviarEmailTest, TheSecureConnectionMessageReachesTheUserFromTheDialog) {
    testsupport::FakeSmtpOptions so;
    so.AuthMechanisms = {"PLAIN"};
    so.User = "loja";
    so.Password = "segredo";
    // Offers a login but no TLS, so the account below meets the refusal through the dialog instead
    // of a direct call to EnviarEmailConta.
    testsupport::FakeSmtpServer servidor(so);
    core::TSMTPData conta = Conta(servidor.Port());
    conta.RequerAutenticacao = true;
    conta.Usuario = "loja";
    conta.Senha = "segredo";
    TfrmDlgEnviarEmailSimplificado d(nullptr, conta);
    Controle<QLineEdit>(d, "edtDestinatario")->setText("cliente@exemplo.com.br");
    d.show();
    dialogs_.ExpectExceptionBox(MsgServidorSemConexaoSegura);
    d.btnOk->Click();
    EXPECT_TRUE(d.isVisible());
}

// The hand-off of a stored order through the program's document output: the
// general account of the company, the order's subject, recipient and body,
// the PDF attached and removed once the dialog is gone.
class SaidaEmailTeste final : public ISaidaDocumentosPedido {
public:
    // Path of the file handed over as the order's attachment. Each hand-off deletes it, so a test
    // that makes a second one has to create a new file first.
    std::string pdf;
    std::map<std::string, std::string> variaveis;
    // Its body and sending read no business object.
    TSaidaDocumentosRoderad real{TContextoPrograma{}};
    bool Imprimir(TEditorPedido&) override { return false; }
    void ImprimirRomaneio(std::int32_t, bool) override {}
    // Makes DocumentoEmail return a document without variables, to reach the refusal of such an
    // output.
    bool semVariaveis = false;
    // Ignores the order's id and answers from the fields, so no stored order is needed.
    TEmailPedido DocumentoEmail(std::int32_t) override {
        TEmailPedido e;
        e.anexo = pdf;
        // The attachment is already set at this point, so the caller receives a file it must
        // remove even though it refuses the document.
        if (semVariaveis) return e;
        e.variaveis = core::TBundle::Create();
        for (const auto& [chave, valor] : variaveis) e.variaveis->SetString(chave, valor);
        return e;
    }
    // Body and sending go to the program's own output; what this class makes up is the document
    // and its variables.
    std::string CorpoEmail(const std::string& tipo, const std::shared_ptr<core::IBundle>& v) override {
        return real.CorpoEmail(tipo, v);
    }
    void EnviarEmail(const std::string& assunto, const std::string& anexo, const std::string& destinatario,
                     const std::string& mensagem) override {
        real.EnviarEmail(assunto, anexo, destinatario, mensagem);
    }
};

class EnvioEmailPedidoTest : public brevanto::teste::ConexaoTest, protected EnvioEmailBase {
protected:
    void SetUp() override {
        Preparar();
        // The row may already be there from an earlier test. ContaGeral updates the table without
        // inserting, so one row has to exist or the account would not be stored.
        if (ValorFora("select count(*) from tabparam").AsInteger() == 0)
            ExecutarFora("insert into tabparam (acodempresa) values ('01')");
        saida_.pdf = Arquivo("DAV_q1w2.pdf", "%PDF-1.4\nDAV0000001234\n");
        // The "&" and the accent in the customer's name let the tests see the escaping and the
        // encoding of the body.
        saida_.variaveis = {{"Pedido.Tipo", "V"},
                            {"Pedido.DescrTipo", "DAV"},
                            {"Pedido.DescrComplTipo", "Documento Auxiliar de Venda"},
                            {"Pedido.Numero", "1234"},
                            {"Pedido.NomeCliente", "JOÃO & FILHOS"},
                            {"Pedido.NomeVendedor", "MARIA"},
                            {"Cliente.Email", "joao@exemplo.com.br"},
                            {"Empresa.Fantasia", "LOJA DE TINTAS"},
                            {"Empresa.Telefones", "(11) 3333-4444"}};
    }
    void TearDown() override {
        Limpar();
        // Config is global and was built over this fixture's connection, so it must not outlast
        // the test.
        brevanto::Config.reset();
    }
    // Stores the fake server's port as that of the company's general account, then builds and
    // loads a new Config. Loading has to follow the update, or the dialog would get the earlier
    // account.
    void ContaGeral(int porta) {
        ExecutarFora(
            rtl::Format("update tabparam set smtpserver_geral = '127.0.0.1', smtpserverport_geral = %d, "
                        "email_geral = 'loja@exemplo.com.br', usuarioemail_geral = '', senhaemail_geral = '', "
                        "tipocriptografia_geral = 0, requer_autenticacao_geral = 'F'",
                        porta));
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
    }
    SaidaEmailTeste saida_;
};

TEST_F(EnvioEmailPedidoTest, TheOrderGoesWithItsBodyAndThePdfIsRemovedAfterwards) {
    testsupport::FakeSmtpServer servidor;
    ContaGeral(servidor.Port());
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgEnviarEmailSimplificado&>(dlg);
        EXPECT_EQ(Controle<QLineEdit>(d, "edtDestinatario")->text(), "joao@exemplo.com.br");
        // The subject joins Empresa.Fantasia and Pedido.DescrComplTipo with " - " between them.
        EXPECT_EQ(Controle<QLineEdit>(d, "edtAssunto")->text().toStdString(),
                  "LOJA DE TINTAS - Documento Auxiliar de Venda");
        EXPECT_EQ(Controle<QLineEdit>(d, "edtAnexo")->text().toStdString(), saida_.pdf);
        EXPECT_EQ(d.Conta().Host, "127.0.0.1");
        EXPECT_EQ(d.Conta().Porta, servidor.Port());
        EsperarSucesso();
        d.btnOk->Click();
    });
    EnviarPedidoPorEmail(saida_, 1);
    // The hand-off deletes the file, not the dialog: used on its own, the dialog leaves the
    // attachment in place.
    EXPECT_FALSE(std::filesystem::exists(saida_.pdf));
    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    EXPECT_EQ(sessoes[0].Recipients, std::vector<std::string>{"joao@exemplo.com.br"});
    const auto partes = Partes(sessoes[0].Data);
    ASSERT_EQ(partes.size(), 2u);
    EXPECT_NE(partes[0].corpo.find("<p>Prezado, JOÃO &amp; FILHOS.</p>"), std::string::npos);
    // The number 1234 is padded with zeros to ten digits and follows the type's DAV.
    EXPECT_NE(partes[0].corpo.find("pedido Nº DAV0000001234"), std::string::npos);
    // The trade name is stored in capitals and shown with a capital at the start of each word,
    // "De" included.
    EXPECT_NE(partes[0].corpo.find("<p>Loja De Tintas</p>"), std::string::npos);
    // A "<#" left in the text would be a template tag that was not replaced.
    EXPECT_EQ(partes[0].corpo.find("<#"), std::string::npos);
    EXPECT_EQ(partes[1].corpo.rfind("%PDF-", 0), 0u);
    EXPECT_NE(partes[1].corpo.find("DAV0000001234"), std::string::npos);
}

TEST_F(EnvioEmailPedidoTest, CancellingRemovesThePdfToo) {
    testsupport::FakeSmtpServer servidor;
    ContaGeral(servidor.Port());
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", ui::mrCancel);
    EnviarPedidoPorEmail(saida_, 1);
    EXPECT_FALSE(std::filesystem::exists(saida_.pdf));
    EXPECT_EQ(servidor.Connections(), 0);
}

TEST_F(EnvioEmailPedidoTest, ABodyThatFailsLeavesNoPdfAndOpensNoDialog) {
    testsupport::FakeSmtpServer servidor;
    ContaGeral(servidor.Port());
    // No body exists for this type, so the failure comes after the PDF was handed over and before
    // a dialog is opened.
    saida_.variaveis["Pedido.Tipo"] = "Z";
    EXPECT_THROW(EnviarPedidoPorEmail(saida_, 1), rtl::Exception);
    EXPECT_FALSE(std::filesystem::exists(saida_.pdf));
    // The window's path passes the type it edits.
    saida_.pdf = Arquivo("DAV_r2.pdf", "%PDF-");
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", ui::mrCancel);
    // The variables still say "Z". The type given here takes precedence, so the body is found and
    // the dialog opens.
    EnviarPedidoPorEmail(saida_, 1, "V");
    EXPECT_FALSE(std::filesystem::exists(saida_.pdf));
    // An output that gives no variables: refused, and the PDF goes too.
    saida_.pdf = Arquivo("DAV_s3.pdf", "%PDF-");
    saida_.semVariaveis = true;
    // The refusal has its own exception type, and the file made for this attempt must be gone all
    // the same.
    EXPECT_THROW(EnviarPedidoPorEmail(saida_, 1, "V"), core::EValidationError);
    EXPECT_FALSE(std::filesystem::exists(saida_.pdf));
}

// The whole hand-off of a stored DAV through the program's document output:
// its PDF, its variables and its body, the simplified dialog and the server.
class EnvioEmailPedidoGravadoTest : public test::DocumentosTest, protected EnvioEmailBase {
public:
    // Hides the base version, so it prepares the common rows itself. They come first because the
    // update below needs customer 7 to exist.
    static void SetUpTestSuite() {
        PrepararDocumentos();
        // The statements run in order, so the seller and the product are stored before the order
        // and the item that refer to them. The item's 2 × 1.5 gives the order's value of 3.
        for (const char* sql : {
                 "update CLIENTE set AEMAIL = 'compras@cliente.test' where ACODCLIENTE = 7",
                 "insert into VENDEDORES (ACODVENDEDOR, ANOME) values (3, 'ANA <VENDEDORA>')",
                 "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, TIPOPRODUTO, ADESCRICAO, AUNIDADE) values "
                 "('P1', '01', '0', 'PARAFUSO', 'UN')",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, CLIENTE_ID, NOMECLIENTE, VENDEDOR_ID, "
                 "FORMAPGTO, VALORPEDIDO, NVALORBRUTO, DATAEMISSAO) values (601, 'V', 'F', 4321, '01', 7, "
                 "'CLIENTE & FILHOS', 3, '01', 3, 3, '2026-03-10 09:30:00')",
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(601, 1, 'P1', '01', 'PARAFUSO SEXTAVADO', 'UN', 2, 1.5, 0, 0, 'D', 0, 'E')",
             })
            ExecutarFora(sql);
    }

protected:
    void SetUp() override {
        // Must run before TMPDIR is changed: pasta_ is worked out here from the old value and so
        // stays outside the folder that the tests expect to find empty.
        Preparar();
        anteriorConfig_ = brevanto::ArquivoConfigLocal;
        // Points the local settings at a file in a new folder, so those of the machine running the
        // tests have no influence.
        brevanto::ArquivoConfigLocal = ini_.filePath("bv_config.ini").toStdString();
        brevanto::LiberarLocalConfig();
        ASSERT_TRUE(tmp_.isValid());
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        if (const char* t = std::getenv("TMPDIR")) anteriorTmp_ = t;
        // Sends the program's temporary files to a folder of this test alone, where anything left
        // behind can be seen.
        setenv("TMPDIR", tmp_.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again, since an empty value is not the
        // same as an absent one.
        if (anteriorTmp_)
            setenv("TMPDIR", anteriorTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        brevanto::Config.reset();
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal = anteriorConfig_;
        Limpar();
        DocumentosTest::TearDown();
    }
    static void ContaGeral(int porta) {
        ExecutarFora(
            rtl::Format("update TABPARAM set SMTPSERVER_GERAL = '127.0.0.1', SMTPSERVERPORT_GERAL = %d, "
                        "EMAIL_GERAL = 'loja@exemplo.com.br', TIPOCRIPTOGRAFIA_GERAL = 0, "
                        "REQUER_AUTENTICACAO_GERAL = 'F', MODELO_PEDIDO_EMAIL = 0",
                        porta));
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
    }
    // Lists the names left in the redirected folder; subfolders are named, but their contents are
    // not.
    std::vector<std::string> Temporarios() const {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(tmp_.path().toStdString()))
            r.push_back(e.path().filename().string());
        return r;
    }
    // Has pdftotext write to its standard output and collects it. The path goes between single
    // quotes, so it must not contain one. If the tool cannot be run the result is an empty text,
    // and the checks on its content fail.
    static std::string TextoPdf(const std::string& arquivo) {
        std::string texto;
        if (FILE* f = ::popen(("pdftotext -layout '" + arquivo + "' -").c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) texto.append(buf, n);
            ::pclose(f);
        }
        return texto;
    }

    QTemporaryDir ini_, tmp_;
    std::string anteriorConfig_;
    // Empty when TMPDIR was not set, which TearDown needs to know.
    std::optional<std::string> anteriorTmp_;
};

TEST_F(EnvioEmailPedidoGravadoTest, TheStoredDavGoesWithItsPdfAndNothingStaysInTheTemporaryFolder) {
    testsupport::FakeSmtpServer servidor;
    ContaGeral(servidor.Port());
    // The program's own output this time: the PDF and the variables come from the stored order
    // 601.
    TSaidaDocumentosRoderad saidaPrograma(teste::ContextoDoTeste());
    std::string anexo;
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgEnviarEmailSimplificado&>(dlg);
        anexo = Controle<QLineEdit>(d, "edtAnexo")->text().toStdString();
        // The file has to exist while the dialog is open, as the send reads it from disk. Its name
        // is kept because it is not known beforehand.
        EXPECT_TRUE(std::filesystem::exists(anexo));
        EXPECT_EQ(std::filesystem::path(anexo).filename().string().substr(0, 3), "DAV");
        EXPECT_EQ(Controle<QLineEdit>(d, "edtDestinatario")->text(), "compras@cliente.test");
        EsperarSucesso();
        d.btnOk->Click();
    });
    EnviarPedidoPorEmail(saidaPrograma, 601);
    EXPECT_FALSE(std::filesystem::exists(anexo));
    // Covers the whole folder, so a leftover other than the attachment itself is noticed too.
    EXPECT_TRUE(Temporarios().empty());

    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    EXPECT_EQ(sessoes[0].Recipients, std::vector<std::string>{"compras@cliente.test"});
    EXPECT_NE(sessoes[0].Data.find("\r\nSubject: LOJA FANTASIA - DAV (Pedido)\r\n"), std::string::npos);
    const auto partes = Partes(sessoes[0].Data);
    ASSERT_EQ(partes.size(), 2u);
    const std::string& html = partes[0].corpo;
    EXPECT_NE(html.find("<p>Prezado, CLIENTE &amp; FILHOS.</p>"), std::string::npos);
    EXPECT_NE(html.find("pedido Nº DAV0000004321"), std::string::npos);
    // The angle brackets in the seller's name must arrive escaped, or a mail reader would take
    // them for a tag.
    EXPECT_NE(html.find("<p>ANA &lt;VENDEDORA&gt;</p>"), std::string::npos);
    EXPECT_NE(html.find("<p>Loja Fantasia</p>"), std::string::npos);
    EXPECT_EQ(html.find("<#"), std::string::npos);
    const std::string& pdf = partes[1].corpo;
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // The original PDF is already deleted, so the copy the server received is written out for
    // pdftotext. It goes to pasta_, outside the watched folder.
    const std::string copia = (pasta_ / "recebido.pdf").string();
    rtl::WriteFileBytes(copia, pdf);
    const std::string texto = TextoPdf(copia);
    EXPECT_NE(texto.find("0000004321"), std::string::npos) << texto;
    // This is the item's own description; the product is registered simply as PARAFUSO, so the
    // text shows that the PDF uses the order's line.
    EXPECT_NE(texto.find("PARAFUSO SEXTAVADO"), std::string::npos);
}

TEST_F(EnvioEmailPedidoGravadoTest, CancelledOrFailedTheTemporaryFolderIsLeftEmpty) {
    testsupport::FakeSmtpServer servidor;
    ContaGeral(servidor.Port());
    TSaidaDocumentosRoderad saidaPrograma(teste::ContextoDoTeste());
    dialogs_.ExpectDialog("frmDlgEnviarEmailSimplificado", ui::mrCancel);
    EnviarPedidoPorEmail(saidaPrograma, 601);
    EXPECT_TRUE(Temporarios().empty());
    EXPECT_EQ(servidor.Connections(), 0);
    // An order deleted after the list was shown: no file, no dialog.
    try {
        // No order has this id. The error must come before a file is created, as the folder is
        // checked once more below.
        EnviarPedidoPorEmail(saidaPrograma, 699);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Pedido (id.: 699) não encontrado");
    }
    EXPECT_TRUE(Temporarios().empty());
}

}  // namespace
}  // namespace roderad
