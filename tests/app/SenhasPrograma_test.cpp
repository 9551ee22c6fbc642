// The program's password boxes against guessing, played through the program's
// start with keys and clicks: the logon, its "Alterar senha", "Senha do
// Supervisor" and the salesperson's password change. In each, wrong passwords
// are refused as before, but each one is counted for its account, written to
// the system log (read back from the database: the account, the box, the
// station, the logged user) and makes the next try wait longer; closing the
// box, or the program, and opening it again starts nothing afresh. The waits
// are recorded by the test's program options, never slept. Every box takes
// the longest password a change lets be set; while a box waits, its window
// is painted, says so and takes no input; a count that another transaction
// holds makes the try refused in words, never let through.
#include "JanelasProgramaBase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brevanto/uSenhas.h"
#include "forms/fmDlgAlterarSenha.h"
#include "forms/fmDlgLogon.h"
#include "forms/fmDlgSenhaVendedor.h"
#include "forms/qvCtrls.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "ui/CaixaSenha.h"
#include "ui/SenhaForm.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

const char* const kSenhaInvalidaLogon =
    "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente novamente";
const char* const kNovaSenhaVazia = "A nova senha não pode ficar em branco. Por favor, digite a nova senha";

// One system-log row.
struct TLinhaLog {
    int usuario = -1;
    int estacao = -1;
    std::string tipo;
    std::string texto;
};

class SenhasProgramaTest : public ProgramaJanelasTest {
protected:
    void SetUp() override {
        ProgramaJanelasTest::SetUp();
        Gravar("delete from senhas_falhas");
        // Each test reads only the wrong passwords it typed.
        Gravar("delete from log_sys where tipo = '01'");
    }

    // The system log's rows whose text starts so, in the order written.
    static std::vector<TLinhaLog> Log(const std::string& inicio) {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        std::vector<TLinhaLog> r;
        db::Statement& st =
            db::Open(*d, tx,
                     "select acodusuario, sestacao, tipo, observacoes from log_sys where observacoes starting with "
                     ":inicio order by id",
                     {{"inicio", inicio}});
        while (st.Fetch()) {
            TLinhaLog l;
            l.usuario = st.Value(0).IsNull() ? -1 : st.Value(0).AsInteger();
            l.estacao = st.Value(1).IsNull() ? -1 : st.Value(1).AsInteger();
            l.tipo = rtl::Trim(st.Value(2).AsString());
            l.texto = rtl::Trim(st.Value(3).AsString());
            r.push_back(l);
        }
        st.Close();
        tx.Commit();
        return r;
    }

    // The program started to its logon, played by `logon`; a main window
    // that shows is closed at once. The program's exit code.
    static int RodarLogon(ui::test::ScriptedDialogs& dialogos, std::function<void(forms::TfrmDlgLogon&)> logon) {
        EscreverConfig(CaminhoBanco());
        dialogos.Service().devolverAtivacao = true;
        dialogos.ExpectDialog("frmDlgLogon", [logon](QDialog& d) { logon(static_cast<forms::TfrmDlgLogon&>(d)); });
        roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
        opcoes.aoMostrarPrincipal = [](roderad::TfrmMain& principal) {
            QTimer::singleShot(0, &principal, [&principal] { principal.close(); });
        };
        return apptest::ProgramaTest::Executar(std::move(opcoes));
    }

    // A box emptied as the clerk does it: everything selected and deleted.
    static void Apagar(QLineEdit* campo) {
        Digitar(campo, "");
        Tecla(campo, Qt::Key_Backspace);
    }

    // The operator's code typed and left for the password.
    static void Operador(forms::TfrmDlgLogon& d, const char* codigo) {
        Digitar(d.edtCodigo, codigo);
        Tecla(d.edtCodigo, Qt::Key_Tab);
    }

    // The DAV list opened from the main menu, asked for the DAVs of another
    // status: "Senha do Supervisor" shows, played by `senha`; then an error box
    // when `negado` (the box gave no supervisor).
    static void PedirSupervisorNaLista(ui::test::ScriptedDialogs& dialogos, roderad::TfrmMain& principal,
                                       std::function<void(ui::TfrmSenha&)> senha, bool negado) {
        dialogos.ExpectDialog("frmListaRoderad", [&dialogos, senha, negado](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            Tecla(&lista, Qt::Key_F8);
            auto* status = Controle<QComboBox>(lista, "cboStatus");
            status->setCurrentIndex(status->findText("Aguardando Pagamento"));
            dialogos.ExpectDialog("frmSenha", [&dialogos, senha, negado](QDialog& s) {
                senha(static_cast<ui::TfrmSenha&>(s));
                if (negado) dialogos.ExpectExceptionBox("Acesso negado");
            });
            Tecla(status, Qt::Key_Return);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
        QApplication::processEvents();
    }

    // A wrong password typed into "Senha do Supervisor" and Enter.
    static void SenhaErrada(ui::test::ScriptedDialogs& dialogos, ui::TfrmSenha& s) {
        Digitar(s.edtSenha, "xyz987");
        dialogos.ExpectError(roderad::kSenhaInvalida);
        Tecla(s.edtSenha, Qt::Key_Return);
    }

    // The salesperson's password change opened from the main menu for
    // salesperson 001, played by `passo`, then cancelled.
    static void AlterarSenhaVendedor(ui::test::ScriptedDialogs& dialogos, roderad::TfrmMain& principal,
                                     std::function<void(forms::TfrmDlgAlteracaoSenhaVendedor&)> passo) {
        dialogos.ExpectDialog("frmDlgAlteracaoSenhaVendedor", [passo](QDialog& d) {
            auto& a = static_cast<forms::TfrmDlgAlteracaoSenhaVendedor&>(d);
            Digitar(a.edtCodVendedor, "1");
            Tecla(a.edtCodVendedor, Qt::Key_Tab);
            passo(a);
            if (a.isVisible()) Clicar(a.btnCancela);
        });
        Menu(principal, E::AlterarSenhaVendedor);
    }
    static void AnteriorErrada(ui::test::ScriptedDialogs& dialogos, forms::TfrmDlgAlteracaoSenhaVendedor& a) {
        Digitar(a.edtSenhaAnterior, "xyz987");
        Digitar(a.edtNovaSenha, "nova");
        Digitar(a.edtConfirmacao, "nova");
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha",
                               "Senha anterior não confere. Tente novamente ou contate o administrador");
        Clicar(a.btnOk);
    }
};

// Each box: three wrong passwords, the box closed (or the program ended) and
// opened again, one wrong password more and then the right one. The waits
// grow across the reopening (none before the first two tries, then 1, 2 and
// 4 seconds), and each wrong password is a system-log row of type 01 with
// the account, the box and station 1, written by the program the clerk sees.
TEST_F(SenhasProgramaTest, EveryPasswordBoxCountsSlowsAndLogsWrongPasswordsAcrossReopenings) {
    struct Caso {
        const char* nome;
        // Plays the three wrong passwords, the reopening, one more and the right one.
        std::function<void(ui::test::ScriptedDialogs&, std::vector<std::string>& falhas)> jogar;
        // The start of the system-log rows, and of the n-th's text after it.
        std::string inicioLog;
        std::function<std::string(int n)> texto;
        // The row's user: the logged user, or before the logon the account's.
        int usuarioDaLinha;
    };
    const std::vector<Caso> casos = {
        {"logon",
         [](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>& falhas) {
             // Three wrong passwords end the logon and the program.
             EXPECT_EQ(RodarLogon(dialogos,
                                  [&dialogos](forms::TfrmDlgLogon& d) {
                                      Operador(d, "1");
                                      for (int i = 0; i < 3; ++i) {
                                          dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kSenhaInvalidaLogon);
                                          Digitar(d.edtSenha, "xyz987");
                                          Clicar(d.btnOk);
                                      }
                                  }),
                       0);
             if (EsperasSenha() != std::vector<int>{1000}) falhas.push_back("the third try waits 1 s");
             // The program started again: the logon goes on counting.
             bool logado = false;
             RodarLogon(dialogos, [&](forms::TfrmDlgLogon& d) {
                 Operador(d, "1");
                 dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kSenhaInvalidaLogon);
                 Digitar(d.edtSenha, "xyz987");
                 Clicar(d.btnOk);
                 Digitar(d.edtSenha, "1234");
                 Clicar(d.btnOk);
                 logado = !d.isVisible();
             });
             if (!logado) falhas.push_back("the right password logs on");
         },
         "Senha incorreta em \"Acesso ao Sistema\"",
         [](int n) {
             return "Senha incorreta em \"Acesso ao Sistema\": usuário 001-VENDEDOR, " + std::to_string(n) +
                    " tentativa(s) errada(s) seguida(s)";
         },
         1},
        {"the logon's password change",
         [](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>& falhas) {
             // The store whose logon shows "Alterar senha" and "Esqueci minha senha".
             const rtl::Variant antes = Valor("select cod_cliente from tabparam");
             Gravar("update tabparam set cod_cliente = 4");
             auto anteriorErrada = [&dialogos](forms::TfrmDlgAlterarSenha& a) {
                 Digitar(a.edtSenhaAnterior, "xyz987");
                 Apagar(a.edtNovaSenha);
                 Digitar(a.edtConfirmacao, "outra");
                 // Only the old password is said, nothing of the new one.
                 dialogos.ExpectWarning("Senha anterior não confere");
                 Clicar(a.btnOk);
             };
             bool logado = false;
             RodarLogon(dialogos, [&](forms::TfrmDlgLogon& d) {
                 Operador(d, "1");
                 if (!d.hypAlterarSenha->isVisible() || !d.hypAlterarSenha->isEnabled())
                     return falhas.push_back("\"Alterar senha\" is offered");
                 dialogos.ExpectDialog("frmDlgAlterarSenha", [&](QDialog& dlg) {
                     auto& a = static_cast<forms::TfrmDlgAlterarSenha&>(dlg);
                     for (int i = 0; i < 3; ++i) anteriorErrada(a);
                     Clicar(a.btnCancela);
                 });
                 Clicar(d.hypAlterarSenha);
                 if (EsperasSenha() != std::vector<int>{1000}) falhas.push_back("the third try waits 1 s");
                 dialogos.ExpectDialog("frmDlgAlterarSenha", [&](QDialog& dlg) {
                     auto& a = static_cast<forms::TfrmDlgAlterarSenha&>(dlg);
                     anteriorErrada(a);
                     // The right old password: now the new one is looked at.
                     Digitar(a.edtSenhaAnterior, "1234");
                     Apagar(a.edtNovaSenha);
                     Apagar(a.edtConfirmacao);
                     dialogos.ExpectWarning(kNovaSenhaVazia);
                     Clicar(a.btnOk);
                     if (!a.isVisible()) return falhas.push_back("an empty new password is refused");
                     Digitar(a.edtNovaSenha, "nova");
                     Digitar(a.edtConfirmacao, "outra");
                     dialogos.ExpectWarning(
                         "A senha não foi confirmada exatamente. Por favor, assegure-se de que a nova senha e a "
                         "confirmação são exatamente iguais");
                     Clicar(a.btnOk);
                     Clicar(a.btnCancela);
                 });
                 Clicar(d.hypAlterarSenha);
                 Digitar(d.edtSenha, "1234");
                 Clicar(d.btnOk);
                 logado = !d.isVisible();
             });
             Gravar("update tabparam set cod_cliente = :v", {{"v", antes}});
             if (!logado) falhas.push_back("the password is still 1234");
         },
         "Senha incorreta em \"Alteração de Senha\"",
         [](int n) {
             return "Senha incorreta em \"Alteração de Senha\": usuário 001-VENDEDOR, " + std::to_string(n) +
                    " tentativa(s) errada(s) seguida(s)";
         },
         1},
        {"the supervisor's password",
         [](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>& falhas) {
             EXPECT_EQ(Rodar(dialogos, "1", "1234",
                             [&](roderad::TfrmMain& principal) {
                                 PedirSupervisorNaLista(
                                     dialogos, principal,
                                     [&](ui::TfrmSenha& s) {
                                         // Only the README's supervisor is offered.
                                         std::vector<std::string> oferecidos;
                                         for (int i = 0; i < s.cboUsuario->count(); ++i)
                                             oferecidos.push_back(s.cboUsuario->itemText(i).toStdString());
                                         std::string lista;
                                         for (const std::string& o : oferecidos) lista += " " + o;
                                         if (oferecidos != std::vector<std::string>{"ADMINISTRADOR"})
                                             falhas.push_back("the box offers only ADMINISTRADOR, not" + lista);
                                         for (int i = 0; i < 3; ++i) SenhaErrada(dialogos, s);
                                         if (s.isVisible()) {
                                             falhas.push_back("three wrong passwords close the box");
                                             s.reject();
                                         }
                                     },
                                     true);
                                 if (EsperasSenha() != std::vector<int>{1000})
                                     falhas.push_back("the third try waits 1 s");
                                 PedirSupervisorNaLista(
                                     dialogos, principal,
                                     [&](ui::TfrmSenha& s) {
                                         SenhaErrada(dialogos, s);
                                         Digitar(s.edtSenha, "admin123");
                                         Tecla(s.edtSenha, Qt::Key_Return);
                                         if (s.isVisible()) {
                                             falhas.push_back("the right password closes the box");
                                             s.reject();
                                         }
                                     },
                                     false);
                             }),
                       0);
         },
         "Senha incorreta em \"Senha do Supervisor\"",
         [](int n) {
             return "Senha incorreta em \"Senha do Supervisor\": usuário 000-ADMINISTRADOR, " + std::to_string(n) +
                    " tentativa(s) errada(s) seguida(s)";
         },
         1},
        {"the salesperson's password",
         [](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>& falhas) {
             // The store that asks salespeople for their passwords.
             const std::string antes = Texto("select usarsenhaparavendedor from tabparam");
             Gravar("update tabparam set usarsenhaparavendedor = 'T'");
             EXPECT_EQ(
                 Rodar(dialogos, "0", "admin123",
                       [&](roderad::TfrmMain& principal) {
                           AlterarSenhaVendedor(dialogos, principal, [&](forms::TfrmDlgAlteracaoSenhaVendedor& a) {
                               for (int i = 0; i < 3; ++i) AnteriorErrada(dialogos, a);
                           });
                           if (EsperasSenha() != std::vector<int>{1000}) falhas.push_back("the third try waits 1 s");
                           AlterarSenhaVendedor(dialogos, principal, [&](forms::TfrmDlgAlteracaoSenhaVendedor& a) {
                               AnteriorErrada(dialogos, a);
                               Digitar(a.edtSenhaAnterior, "1234");
                               Apagar(a.edtNovaSenha);
                               Apagar(a.edtConfirmacao);
                               dialogos.ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha", kNovaSenhaVazia);
                               Clicar(a.btnOk);
                               if (!a.isVisible()) falhas.push_back("an empty new password is refused");
                           });
                       }),
                 0);
             Gravar("update tabparam set usarsenhaparavendedor = :v",
                    {{"v", antes.empty() ? rtl::Variant::Null() : rtl::Variant(antes)}});
             if (!brevanto::TSenhas::Conferir("1234",
                                              Valor("select asenha from vendedores where acodvendedor = 1").AsString()))
                 falhas.push_back("the salesperson's password is still 1234");
         },
         "Tentativa de alteração de senha do vendedor 001-CARLOS EDUARDO LIMA",
         [](int) {
             return std::string(
                 "Tentativa de alteração de senha do vendedor 001-CARLOS EDUARDO LIMA malsucedida: Senha anterior não "
                 "confere");
         },
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsperasSenha().clear();
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        c.jogar(dialogos, falhas);
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(EsperasSenha(), (std::vector<int>{1000, 2000, 4000}))
            << "no wait before the first two tries, then 1, 2 and 4 seconds, the box closed and opened again";
        const std::vector<TLinhaLog> log = Log(c.inicioLog);
        EXPECT_EQ(log.size(), 4u) << "one system-log row per wrong password";
        for (std::size_t i = 0; i < log.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            EXPECT_EQ(log[i].tipo, "01");
            EXPECT_EQ(log[i].estacao, 1);
            EXPECT_EQ(log[i].usuario, c.usuarioDaLinha);
            EXPECT_EQ(log[i].texto, c.texto(static_cast<int>(i) + 1));
            EXPECT_EQ(log[i].texto.find("xyz987"), std::string::npos) << "no password is logged";
        }
        EXPECT_EQ(Valor("select count(*) from senhas_falhas").AsInteger(), 0) << "the right password cleared it";
    }
}

// A password as long as a change lets be set.
std::string SenhaMaisLonga() {
    std::string s;
    while (static_cast<int>(s.size()) < ui::kTamanhoMaximoSenha) s += "Ab3-";
    s.resize(static_cast<std::size_t>(ui::kTamanhoMaximoSenha));
    return s;
}

// A change refuses in words a new password one character longer than the
// boxes take, and stores the longest one; the logon's box, "Senha do
// Supervisor" and the salesperson's change take it whole.
TEST_F(SenhasProgramaTest, EveryPasswordBoxTakesTheLongestPasswordAChangeLetsBeSet) {
    const std::string longa = SenhaMaisLonga();
    const QString qlonga = QString::fromStdString(longa);
    const rtl::Variant senhaAdmin = Valor("select asenha from usuarios where acodusuario = 0");
    const rtl::Variant senhaVendedor = Valor("select asenha from vendedores where acodvendedor = 1");
    const rtl::Variant cliente = Valor("select cod_cliente from tabparam");
    const rtl::Variant usarSenhaVendedor = Valor("select usarsenhaparavendedor from tabparam");
    // The store whose logon shows "Alterar senha", and that asks salespeople for passwords.
    Gravar("update tabparam set cod_cliente = 4, usarsenhaparavendedor = 'T'");
    std::vector<std::string> falhas;
    ui::test::ScriptedDialogs dialogos;

    // The administrator changes his own password at the logon, then logs on with it.
    bool logado = false;
    RodarLogon(dialogos, [&](forms::TfrmDlgLogon& d) {
        Operador(d, "0");
        dialogos.ExpectDialog("frmDlgAlterarSenha", [&](QDialog& dlg) {
            auto& a = static_cast<forms::TfrmDlgAlterarSenha&>(dlg);
            Digitar(a.edtSenhaAnterior, "admin123");
            Digitar(a.edtNovaSenha, qlonga + "x");
            Digitar(a.edtConfirmacao, qlonga + "x");
            dialogos.ExpectWarning(ui::kNovaSenhaLonga);
            Clicar(a.btnOk);
            if (!a.isVisible()) return falhas.push_back("the logon's change refuses 129 characters");
            Digitar(a.edtNovaSenha, qlonga);
            Digitar(a.edtConfirmacao, qlonga);
            Clicar(a.btnOk);
            if (a.isVisible()) {
                falhas.push_back("the logon's change takes 128 characters");
                Clicar(a.btnCancela);
            }
        });
        Clicar(d.hypAlterarSenha);
        Digitar(d.edtSenha, qlonga);
        if (d.edtSenha->text() != qlonga) falhas.push_back("the logon's box keeps the whole password");
        Clicar(d.btnOk);
        logado = !d.isVisible();
    });
    if (!logado) falhas.push_back("the longest password logs the administrator on");
    if (!brevanto::TSenhas::Conferir(longa, Valor("select asenha from usuarios where acodusuario = 0").AsString()))
        falhas.push_back("the administrator's password is the longest one");

    // A clerk asks for the supervisor, who types it; and the salesperson's change.
    EXPECT_EQ(Rodar(dialogos, "1", "1234",
                    [&](roderad::TfrmMain& principal) {
                        PedirSupervisorNaLista(
                            dialogos, principal,
                            [&](ui::TfrmSenha& s) {
                                Digitar(s.edtSenha, qlonga);
                                if (s.edtSenha->text() != qlonga)
                                    falhas.push_back("\"Senha do Supervisor\" keeps the whole password");
                                Tecla(s.edtSenha, Qt::Key_Return);
                                if (s.isVisible()) {
                                    falhas.push_back("\"Senha do Supervisor\" takes the administrator's password");
                                    s.reject();
                                }
                            },
                            false);
                        AlterarSenhaVendedor(dialogos, principal, [&](forms::TfrmDlgAlteracaoSenhaVendedor& a) {
                            Digitar(a.edtSenhaAnterior, "1234");
                            Digitar(a.edtNovaSenha, qlonga + "x");
                            Digitar(a.edtConfirmacao, qlonga + "x");
                            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha", ui::kNovaSenhaLonga);
                            Clicar(a.btnOk);
                            if (!a.isVisible())
                                return falhas.push_back("the salesperson's change refuses 129 characters");
                            Digitar(a.edtNovaSenha, qlonga);
                            Digitar(a.edtConfirmacao, qlonga);
                            Clicar(a.btnOk);
                            if (a.isVisible()) falhas.push_back("the salesperson's change takes 128 characters");
                        });
                    }),
              0);
    if (!brevanto::TSenhas::Conferir(longa, Valor("select asenha from vendedores where acodvendedor = 1").AsString()))
        falhas.push_back("the salesperson's password is the longest one");

    Gravar("update usuarios set asenha = :s where acodusuario = 0", {{"s", senhaAdmin}});
    Gravar("update vendedores set asenha = :s where acodvendedor = 1", {{"s", senhaVendedor}});
    Gravar("update tabparam set cod_cliente = :c, usarsenhaparavendedor = :u",
           {{"c", cliente}, {"u", usarSenhaVendedor}});
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
}

// What the screen showed during a wait after wrong passwords.
struct TTelaNaEspera {
    bool achada = false;        // the box's window is on the screen
    std::string aviso;          // the notice's text
    bool avisoPintado = false;  // the notice was painted before the time passed
    bool habilitada = true;     // the window took input
    bool tecladoMudou = false;  // keys typed meanwhile reached the box
};

// Sees the notice painted.
class TPinturaAviso final : public QObject {
public:
    bool pintado = false;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && objeto->objectName() == "lblAguardeSenha") pintado = true;
        return false;
    }
};

// Each box: while the third try waits, the box's window shows "Aguarde 1 s…"
// over it, painted, and takes no key; afterwards it takes them again.
TEST_F(SenhasProgramaTest, WhileABoxWaitsItsWindowIsPaintedSaysThatItWaitsAndTakesNoInput) {
    struct Caso {
        const char* nome;
        const char* janela;  // the box's window
        const char* caixa;   // its password box
        std::function<void(ui::test::ScriptedDialogs&, std::vector<std::string>&)> jogar;
    };
    TPinturaAviso pintura;
    // The painting is watched from the program's first window on.
    auto vigiar = [&pintura] { qApp->installEventFilter(&pintura); };
    const std::vector<Caso> casos = {
        {"logon", "frmDlgLogon", "edtSenha",
         [&](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
             RodarLogon(dialogos, [&](forms::TfrmDlgLogon& d) {
                 vigiar();
                 Operador(d, "1");
                 for (int i = 0; i < 3; ++i) {
                     dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kSenhaInvalidaLogon);
                     Digitar(d.edtSenha, "xyz987");
                     Clicar(d.btnOk);
                 }
             });
         }},
        {"the supervisor's password", "frmSenha", "edtSenha",
         [&](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
             Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
                 vigiar();
                 PedirSupervisorNaLista(
                     dialogos, principal,
                     [&](ui::TfrmSenha& s) {
                         for (int i = 0; i < 3; ++i) SenhaErrada(dialogos, s);
                         if (s.isVisible()) s.reject();
                     },
                     true);
             });
         }},
        {"the salesperson's password change", "frmDlgAlteracaoSenhaVendedor", "edtSenhaAnterior",
         [&](ui::test::ScriptedDialogs& dialogos, std::vector<std::string>& falhas) {
             const rtl::Variant antes = Valor("select usarsenhaparavendedor from tabparam");
             Gravar("update tabparam set usarsenhaparavendedor = 'T'");
             Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
                 vigiar();
                 AlterarSenhaVendedor(dialogos, principal, [&](forms::TfrmDlgAlteracaoSenhaVendedor& a) {
                     for (int i = 0; i < 3; ++i) AnteriorErrada(dialogos, a);
                     // The wait is over: the window takes keys again, and the notice is gone.
                     if (!a.isEnabled() || !a.edtSenhaAnterior->isEnabled())
                         falhas.push_back("the window takes input again after the wait");
                     if (a.findChild<QLabel*>("lblAguardeSenha")) falhas.push_back("the notice goes after the wait");
                     Digitar(a.edtSenhaAnterior, "ab");
                     if (a.edtSenhaAnterior->text() != "ab") falhas.push_back("the box takes keys after the wait");
                 });
             });
             Gravar("update tabparam set usarsenhaparavendedor = :v", {{"v", antes}});
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Gravar("delete from senhas_falhas");
        EsperasSenha().clear();
        pintura.pintado = false;
        std::vector<TTelaNaEspera> telas;
        NaEsperaSenha() = [&](int) {
            TTelaNaEspera t;
            QWidget* janela = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == c.janela) janela = w;
            if (janela) {
                t.achada = true;
                t.habilitada = janela->isEnabled();
                if (auto* aviso = janela->findChild<QLabel*>("lblAguardeSenha"))
                    if (aviso->isVisible()) t.aviso = aviso->text().toStdString();
                t.avisoPintado = pintura.pintado;
                if (auto* senha = janela->findChild<QLineEdit*>(c.caixa)) {
                    const QString antes = senha->text();
                    QTest::keyClicks(senha, "zz");
                    QTest::keyClick(senha, Qt::Key_Return);
                    t.tecladoMudou = senha->text() != antes;
                }
            }
            telas.push_back(t);
        };
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        c.jogar(dialogos, falhas);
        NaEsperaSenha() = nullptr;
        // The program's application object went with the program.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&pintura);
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(EsperasSenha(), std::vector<int>{1000}) << "the third try waits 1 s";
        ASSERT_EQ(telas.size(), 1u);
        EXPECT_TRUE(telas[0].achada) << "the box's window is on the screen while it waits";
        EXPECT_EQ(telas[0].aviso, "Aguarde 1 s…") << "the window says that it waits";
        EXPECT_TRUE(telas[0].avisoPintado) << "the window is painted while it waits";
        EXPECT_FALSE(telas[0].habilitada) << "the window takes no input while it waits";
        EXPECT_FALSE(telas[0].tecladoMudou) << "keys typed while it waits reach no box";
    }
    Gravar("delete from senhas_falhas");
}

// Holds an account's count of wrong passwords in a transaction of another
// attachment, as another station counting that account at that moment, until
// Soltar (or a minute at most).
class TContagemPresa {
public:
    TContagemPresa(std::function<std::unique_ptr<db::Database>()> conectar, int usuario) {
        fio_ = std::thread([this, conectar, usuario] {
            auto d = conectar();
            db::Transaction tx(*d, {"read_committed", "rec_version", "wait"});
            tx.Start();
            db::Run(*d, tx, "update senhas_falhas set ultima = current_timestamp where tipo = 'U' and codigo = :c",
                    {{"c", usuario}});
            std::unique_lock<std::mutex> l(trava_);
            presa_ = true;
            cv_.notify_all();
            cv_.wait_for(l, std::chrono::minutes(1), [this] { return soltar_; });
            tx.Rollback();
        });
        std::unique_lock<std::mutex> l(trava_);
        cv_.wait(l, [this] { return presa_; });
    }
    ~TContagemPresa() { Soltar(); }
    void Soltar() {
        {
            std::lock_guard<std::mutex> l(trava_);
            soltar_ = true;
        }
        cv_.notify_all();
        if (fio_.joinable()) fio_.join();
    }

private:
    std::mutex trava_;
    std::condition_variable cv_;
    bool presa_ = false;
    bool soltar_ = false;
    std::thread fio_;
};

// A password typed at the logon while another transaction holds that user's
// count: the try is refused in words once the wait for the row ends, whether
// the password is wrong (then counted and logged all the same) or right (not
// let through); once the row is free the right password logs on.
TEST_F(SenhasProgramaTest, ATryWhileAnotherTransactionHoldsTheCountIsRefusedInWordsAndNeverLetThrough) {
    const std::string ocupada =
        "A tentativa não foi aceita: outra estação está registrando tentativas de senha do usuário 001-VENDEDOR "
        "neste momento. Tente novamente em alguns segundos.";
    struct Caso {
        const char* nome;
        const char* senha;
        std::vector<std::string> log;  // the wrong passwords logged
        std::vector<int> esperas;
    };
    const std::vector<Caso> casos = {
        {"a wrong password",
         "xyz987",
         {"Senha incorreta em \"Acesso ao Sistema\": usuário 001-VENDEDOR, 2 tentativa(s) errada(s) seguida(s)"},
         {1000}},
        {"the right password", "1234", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Gravar("delete from senhas_falhas");
        Gravar("delete from log_sys where tipo = '01'");
        // One wrong password before, committed.
        Gravar("insert into senhas_falhas (tipo, codigo, falhas, ultima) values ('U', 1, 1, current_timestamp)");
        EsperasSenha().clear();
        ui::test::ScriptedDialogs dialogos;
        bool entrouPresa = false, logado = false;
        RodarLogon(dialogos, [&](forms::TfrmDlgLogon& d) {
            Operador(d, "1");
            {
                TContagemPresa presa([] { return Conectar(); }, 1);
                dialogos.ExpectExceptionBox(ocupada);
                Digitar(d.edtSenha, c.senha);
                Clicar(d.btnOk);
                entrouPresa = !d.isVisible();
            }
            if (entrouPresa) return;
            Digitar(d.edtSenha, "1234");
            Clicar(d.btnOk);
            logado = !d.isVisible();
        });
        EXPECT_FALSE(entrouPresa) << "no password is let through while the count is held";
        EXPECT_TRUE(logado) << "the right password logs on once the count is free";
        EXPECT_TRUE(dialogos.Done());
        std::vector<std::string> log;
        for (const TLinhaLog& l : Log("Senha incorreta")) log.push_back(l.texto);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(EsperasSenha(), c.esperas);
        EXPECT_EQ(Valor("select count(*) from senhas_falhas").AsInteger(), 0) << "the right password cleared it";
    }
}

}  // namespace
}  // namespace janelas_teste
