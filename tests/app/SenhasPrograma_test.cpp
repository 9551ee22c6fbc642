// The program's password boxes against guessing, played through the program's
// start with keys and clicks: the logon, its "Alterar senha", "Senha do
// Supervisor" and the salesperson's password change. In each, wrong passwords
// are refused as before, but each one is counted for its account, written to
// the system log (read back from the database: the account, the box, the
// station, the logged user) and makes the next try wait longer; closing the
// box, or the program, and opening it again starts nothing afresh. The waits
// are recorded by the test's program options, never slept.
#include "JanelasProgramaBase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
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
        int usuarioLogado;  // the row's user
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
         0},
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
         0},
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
            EXPECT_EQ(log[i].usuario, c.usuarioLogado);
            EXPECT_EQ(log[i].texto, c.texto(static_cast<int>(i) + 1));
            EXPECT_EQ(log[i].texto.find("xyz987"), std::string::npos) << "no password is logged";
        }
        EXPECT_EQ(Valor("select count(*) from senhas_falhas").AsInteger(), 0) << "the right password cleared it";
    }
}

}  // namespace
}  // namespace janelas_teste
