#pragma once
// The real program in the test's process, as a clerk meets it: the settings
// file beside the executable names the suite's fresh demo database, the
// program starts through its own routine (the same registrations, installations
// and windows as the executable), the logon is played through its own widgets,
// and a script drives the main window with keys and clicks. Every prompt goes
// through the scripted dialog service; what was stored is read back with an
// attachment of the test's own.
//
//   class MinhaJanelaTest : public apptest::ProgramaTest {};
//   TEST_F(MinhaJanelaTest, Algo) {
//       ui::test::ScriptedDialogs dialogos;
//       EXPECT_EQ(Rodar(dialogos, [&](roderad::TfrmMain& principal) {
//           Menu(principal, roderad::TEntradaMenu::LancamentoDAV);
//           auto* pedido = Ativa<roderad::TfrmPedido>(principal);
//           ...
//       }), 0);
//   }
//
// The screen is 1366x768 (the offscreen platform's screen, unless the caller
// chose another platform). With RODERAD_CAPTURAS set, Capturar saves PNG
// pictures there. A script that leaves windows open gets them closed after it;
// a main window that will not close, or a script still running after two
// minutes (a test that walks whole windows may give its scripts more), fails
// the test and ends the program's event loops.
//
// The program in a process of its own (TProcessoPrograma), as a station runs
// it: a new process of this test executable runs the same test again on the
// suite's database, and there nothing reaches the database before the
// program's own start, so the database client library sets itself up after the
// application object, as in the program (in this process the suite's set-up
// reached it first, and the library sets itself up once per process). On
// that side ProcessoDoPrograma() is true and the test runs the program with
// Rodar; FinalizarProcessoDoPrograma ends the process with the program's exit
// code, as the program's main returns it. The test's side reads what the
// program's side printed (Avisar), signals it and waits for its end.
//
//   if (ProcessoDoPrograma()) {
//       ui::test::ScriptedDialogs dialogos;
//       FinalizarProcessoDoPrograma(dialogos, Rodar(dialogos, [&](roderad::TfrmMain& principal) {
//           ...
//           Avisar("pronto");
//           DeixarAberto();  // the program waits to be ended from outside
//       }));
//   }
//   TProcessoPrograma programa;
//   ASSERT_TRUE(programa.Linha("pronto", std::chrono::seconds(90))) << programa.Saida();
//   programa.Sinal(SIGTERM);
//   EXPECT_EQ(programa.Terminar(std::chrono::seconds(30)), 0) << programa.Saida();
#include "db/Firebird.h"
#include "db/Run.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "brevanto/uLocalConfig.h"
#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgAutorizacao.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "ov_api/uUtils.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "rtl/StrUtils.h"
#include "support/support/TestDatabase.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/Aplicacao.h"

namespace apptest {

class ProgramaTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        UsarTelaPadrao();
        // These stations have no printer: a print server that is not there,
        // so the print queues other suites create meanwhile are not seen.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        FotosDemoNoCache();
        // The program's own process works on the suite's database as the
        // test's side made it, and reaches no database before the program.
        if (ProcessoDoPrograma()) return;
        DatabaseTest::SetUpTestSuiteFrom(VarianteDemo(), [](db::Database& d) { dbcreate::GenerateDemoData(d, 1); });
    }

    // The demo's data is made once per test program and day, and each suite
    // starts from a copy of it: what the demo writes is this program's code
    // (the executable's identity) and its dates are today's.
    static std::string VarianteDemo() {
        struct stat exe {};
        ::stat("/proc/self/exe", &exe);
        const std::time_t agora = std::time(nullptr);
        std::tm hoje{};
        ::localtime_r(&agora, &hoje);
        char dia[16];
        std::strftime(dia, sizeof dia, "%Y%m%d", &hoje);
        return "demo1-" + std::string(dia) + "-" + std::to_string(exe.st_dev) + "-" + std::to_string(exe.st_ino) + "-" +
               std::to_string(exe.st_size) + "-" + std::to_string(exe.st_mtim.tv_sec) + "-" +
               std::to_string(exe.st_mtim.tv_nsec);
    }

    // The offscreen platform with one 1366x768 screen.
    static void UsarTelaPadrao() {
        const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
        if (!plataforma.isEmpty() && plataforma != "offscreen") return;
        const std::string arquivo = (std::filesystem::temp_directory_path() / "roderad-tela-1366x768.json").string();
        std::ofstream(arquivo, std::ios::trunc)
            << R"({"windowFrameMargins": false, "screens": [{"name": "Tela", "x": 0, "y": 0, "width": 1366, "height": 768,)"
            << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(arquivo));
    }

protected:
    void SetUp() override { EsperasSenha().clear(); }
    void TearDown() override {
        argumentos_.clear();
        EsperasSenha().clear();
        NaEsperaSenha() = nullptr;
        LimiteEtapaWms() = 0;
        LimiteDoRoteiroMs() = kLimiteDoRoteiroMs;
        std::filesystem::remove(Arquivo());
        brevanto::LiberarLocalConfig();
        // What a test's fake servers answered for the photos stays with that
        // test: the next one starts again from the demo's photos.
        FotosDemoNoCache();
    }

    // The test program's photo cache (its own folder, never the user's) holds
    // the demo's photos and nothing else, as the demo station has them
    // (scripts/run): the windows read them there and ask no photo server,
    // whatever fake server a test sets as the WMS.
    static void FotosDemoNoCache() {
        namespace fs = std::filesystem;
        const char* cache = std::getenv("XDG_CACHE_HOME");
        if (!cache || std::string(cache).rfind("/tmp/", 0) != 0) return;
        std::error_code ec;
        fs::remove_all(fs::path(cache) / "roderad", ec);
        const fs::path raiz = fs::path(cache) / "roderad" / "bvimages";
        for (const auto& f : fs::directory_iterator(std::string(RODERAD_FONTES) + "/db/demo/fotos")) {
            const std::string nome = f.path().stem().string();  // <code>-<n>
            const std::size_t traco = nome.rfind('-');
            if (f.path().extension() != ".jpg" || traco == std::string::npos) continue;
            const fs::path pasta = raiz / ("demo-" + nome.substr(0, traco));
            fs::create_directories(pasta);
            std::ifstream in(f.path(), std::ios::binary);
            const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string n = nome.substr(traco + 1);
            const std::string json =
                "{\"data\":\"" + QByteArray::fromStdString(jpeg).toBase64().toStdString() + "\",\"index\":" + n + "}";
            for (const std::string& arquivo : {n + ".json", n + "_thumbnail.json"})
                std::ofstream(pasta / arquivo, std::ios::trunc) << json;
        }
    }

    // ---- the program -----------------------------------------------------------------------------

    static std::string Arquivo() { return core::IncludeBackslash(core::GetExeDir()) + "bv_config.ini"; }

    // The station settings beside the program, for the given database path;
    // `extra` is appended as it stands (more sections or keys). The station
    // is number 1 unless `extra` has a section "[Estacao]" of its own.
    static void EscreverConfig(const std::string& caminho, const std::string& extra = "") {
        std::string usuario, senha;
        for (const std::string& linha : testsupport::ConnectionParams()) {
            const auto eq = linha.find('=');
            if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
            if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
        }
        std::ofstream out(Arquivo(), std::ios::binary);
        out << "[Data Location]\nservername=localhost\nbrevanto=" << caminho << "\nuser_name=" << usuario
            << "\npassword=" << senha << "\n"
            << (extra.find("[Estacao]") == std::string::npos ? "[Estacao]\nID=1\n" : "") << extra;
    }

    // Scripts the logon of a demo user, typed into the logon's own boxes.
    static void Logon(ui::test::ScriptedDialogs& dialogos, const std::string& codigo = "1",
                      const std::string& senha = "1234") {
        dialogos.ExpectDialog("frmDlgLogon", [codigo, senha](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
            d.edtCodigo->setFocus();
            d.edtCodigo->SetText(codigo);
            d.edtSenha->setFocus();  // leaving the code box looks the operator up
            d.edtSenha->setText(QString::fromStdString(senha));
            d.btnOk->Click();
        });
    }

    // The supervisor's authorisation dialog answered by the demo's
    // administrator (0 / admin123), typed into its own boxes.
    static std::function<void(QDialog&)> AutorizacaoAdmin() {
        return [](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgAutorizacao&>(dlg);
            d.edtCodigo->setFocus();
            QTest::keyClicks(d.edtCodigo, "0");
            d.edtSenha->setFocus();
            QTest::keyClicks(d.edtSenha, "admin123");
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        };
    }

    // The options every test run of the program has: the waits after wrong
    // passwords are recorded (EsperasSenha), never slept; a test may look at
    // the screen while one lasts (NaEsperaSenha).
    static roderad::TOpcoesPrograma OpcoesDeTeste() {
        roderad::TOpcoesPrograma opcoes;
        opcoes.esperaSenha = [](int ms) {
            EsperasSenha().push_back(ms);
            if (NaEsperaSenha()) NaEsperaSenha()(ms);
        };
        opcoes.limiteEtapaWmsMs = LimiteEtapaWms();
        return opcoes;
    }
    // The time a test gives one whole operation at the WMS (0: the program's);
    // back to 0 after each test.
    static int& LimiteEtapaWms() {
        static int ms = 0;
        return ms;
    }
    // How long a script may run before it counts as hung; back to two
    // minutes after each test.
    static constexpr int kLimiteDoRoteiroMs = 120000;
    static int& LimiteDoRoteiroMs() {
        static int ms = kLimiteDoRoteiroMs;
        return ms;
    }
    // Called during each wait after wrong passwords, once the program shows
    // it, with its milliseconds; none by default.
    static std::function<void(int)>& NaEsperaSenha() {
        static std::function<void(int)> f;
        return f;
    }
    // The waits the program asked for after wrong passwords, in milliseconds,
    // since the test began.
    static std::vector<int>& EsperasSenha() {
        static std::vector<int> esperas;
        return esperas;
    }

    // The program started with the command-line arguments given (after its
    // name) by the last ArgumentosDoPrograma of the test; none by default.
    static int Executar(roderad::TOpcoesPrograma opcoes) {
        std::vector<std::string> textos{"roderad"};
        textos.insert(textos.end(), argumentos_.begin(), argumentos_.end());
        std::vector<char*> argv;
        for (std::string& t : textos) argv.push_back(t.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(textos.size());
        return roderad::ExecutarPrograma(argc, argv.data(), std::move(opcoes));
    }
    static void ArgumentosDoPrograma(std::vector<std::string> argumentos) { argumentos_ = std::move(argumentos); }

    // Starts the program on the suite's database, logs on as the given user and
    // runs the script once the main window is shown; then closes what is left.
    // The program's exit code.
    static int Rodar(ui::test::ScriptedDialogs& dialogos, std::function<void(roderad::TfrmMain&)> roteiro,
                     const std::string& codigo = "1", const std::string& senha = "1234",
                     const std::string& configExtra = "") {
        EscreverConfig(CaminhoBanco(), configExtra);
        deixarAberto_ = false;
        // As on a desktop, a dialog that closes gives the activation back.
        dialogos.Service().devolverAtivacao = true;
        Logon(dialogos, codigo, senha);
        roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
        opcoes.aoMostrarPrincipal = [roteiro = std::move(roteiro)](roderad::TfrmMain& principal) {
            auto* vigia = new QTimer(&principal);
            vigia->setSingleShot(true);
            const int limite = LimiteDoRoteiroMs();
            QObject::connect(vigia, &QTimer::timeout, [limite] {
                ADD_FAILURE() << "the script was still running after " << limite / 1000 << " s";
                QCoreApplication::exit(0);
            });
            vigia->start(limite);
            QTimer::singleShot(0, &principal, [&principal, roteiro] {
                QApplication::setActiveWindow(&principal);
                QPointer<roderad::TfrmMain> janela(&principal);
                if (roteiro) roteiro(principal);
                // A script that ended the program from outside, or that waits
                // for it, leaves the rest to the program.
                if (!janela || ProgramaEncerrando() || deixarAberto_) return;
                janela->close();
                if (janela->isVisible()) {
                    ADD_FAILURE() << "the main window did not close after the script";
                    QCoreApplication::exit(0);
                }
            });
        };
        return Executar(std::move(opcoes));
    }

    // Runs the program as that user with the station's extra settings;
    // `conduzir` drives the main window, and the order windows it leaves open
    // are let go without their closing steps. The program's exit code.
    static int RodarComPedidos(ui::test::ScriptedDialogs& dialogos, const std::string& codigo, const std::string& senha,
                               const std::string& configExtra, std::function<void(roderad::TfrmMain&)> conduzir) {
        return Rodar(
            dialogos,
            [conduzir = std::move(conduzir)](roderad::TfrmMain& principal) {
                conduzir(principal);
                for (QMdiSubWindow* s : ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
                    if (auto* j = qobject_cast<roderad::TfrmPedido*>(s->widget())) j->Encerrar();
            },
            codigo, senha, configExtra);
    }

    // Runs the program logged on as the user, offering no print when an order
    // is finalised; order windows left open are let go without their closing steps.
    static void RodarPedidos(const std::string& codigo, const std::string& senha, ui::test::ScriptedDialogs& dialogos,
                             std::function<void(roderad::TfrmMain&)> conduzir) {
        EXPECT_EQ(
            RodarComPedidos(dialogos, codigo, senha, "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", std::move(conduzir)), 0);
    }

    // Whether the program got SIGTERM or SIGHUP and is on its way out.
    static bool ProgramaEncerrando() {
        auto* app = dynamic_cast<ui::TAplicacao*>(QCoreApplication::instance());
        return app && app->SinalRecebido() != 0;
    }

    // Called by a script: the program stays open after it, in its main event
    // loop, until it is ended from outside (the two-minute watch still runs).
    static void DeixarAberto() { deixarAberto_ = true; }

    // The suite's database: the one the test's side made, in the program's
    // own process.
    static std::string CaminhoBanco() {
        return ProcessoDoPrograma() ? std::string(std::getenv(kBancoDoProcesso)) : Db().Path();
    }

    // ---- the program in a process of its own -------------------------------------------------------

    static constexpr const char* kBancoDoProcesso = "RODERAD_PROGRAMA_BANCO";
    static constexpr const char* kCasoDoProcesso = "RODERAD_PROGRAMA_CASO";
    static constexpr const char* kAviso = "programa: ";

    // Whether this process is the program's own, started by TProcessoPrograma.
    static bool ProcessoDoPrograma() { return std::getenv(kBancoDoProcesso) != nullptr; }
    // The case the test's side named for it ("" when none).
    static std::string CasoDoPrograma() {
        const char* caso = std::getenv(kCasoDoProcesso);
        return caso ? caso : "";
    }
    // A line for the test's side.
    static void Avisar(const std::string& linha) {
        std::fflush(stdout);
        const std::string texto = kAviso + linha + "\n";
        for (std::size_t feito = 0; feito < texto.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, texto.data() + feito, texto.size() - feito);
            if (n <= 0) break;
            feito += static_cast<std::size_t>(n);
        }
    }
    // Ends the program's process as the program's main returns: every prompt
    // the program showed is told to the test's side first ("prompt ...").
    [[noreturn]] static void FinalizarProcessoDoPrograma(ui::test::ScriptedDialogs& dialogos, int codigo) {
        for (const std::string& visto : dialogos.Service().shown) Avisar("prompt " + visto);
        std::fflush(stdout);
        std::exit(codigo);
    }

    // The test's side of a program in a process of its own: the same test of
    // this executable, run again with the suite's database and the case named
    // in its environment. What the process prints is kept (Saida); a process
    // still running when the object goes is killed. `executavel` is this test
    // executable under another name (a link in another folder, where the
    // program reads settings of its own); by default itself.
    class TProcessoPrograma {
    public:
        explicit TProcessoPrograma(const std::string& caso = "", const std::string& executavel = "/proc/self/exe") {
            const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string filtro = std::string("--gtest_filter=") + teste->test_suite_name() + "." + teste->name();
            std::vector<std::string> ambiente;
            for (char** e = environ; *e; ++e) {
                const std::string linha = *e;
                if (linha.rfind(std::string(kBancoDoProcesso) + "=", 0) != 0 &&
                    linha.rfind(std::string(kCasoDoProcesso) + "=", 0) != 0)
                    ambiente.push_back(linha);
            }
            ambiente.push_back(std::string(kBancoDoProcesso) + "=" + Db().Path());
            ambiente.push_back(std::string(kCasoDoProcesso) + "=" + caso);
            std::vector<char*> envp;
            for (std::string& linha : ambiente) envp.push_back(linha.data());
            envp.push_back(nullptr);
            std::string exe = executavel, brief = "--gtest_brief=1";
            std::string filtroArg = filtro;
            char* argv[] = {exe.data(), filtroArg.data(), brief.data(), nullptr};

            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) {
                ADD_FAILURE() << "no pipe for the program's process";
                return;
            }
            leitura_ = fds[0];
            posix_spawn_file_actions_t acoes;
            posix_spawn_file_actions_init(&acoes);
            posix_spawn_file_actions_adddup2(&acoes, fds[1], STDOUT_FILENO);
            if (::posix_spawn(&pid_, exe.c_str(), &acoes, nullptr, argv, envp.data()) != 0) {
                ADD_FAILURE() << "the program's process did not start";
                pid_ = -1;
            }
            posix_spawn_file_actions_destroy(&acoes);
            ::close(fds[1]);
        }
        ~TProcessoPrograma() {
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            if (leitura_ >= 0) ::close(leitura_);
        }
        TProcessoPrograma(const TProcessoPrograma&) = delete;
        TProcessoPrograma& operator=(const TProcessoPrograma&) = delete;

        pid_t Pid() const { return pid_ > 0 ? pid_ : pidFinal_; }
        // Everything the process printed so far.
        const std::string& Saida() const { return saida_; }

        // Waits up to `limite` for a line from Avisar that starts with
        // `inicio`: the rest of that line; none when the time ran out or the
        // process ended first.
        std::optional<std::string> Linha(const std::string& inicio, std::chrono::milliseconds limite) {
            const auto fim = std::chrono::steady_clock::now() + limite;
            for (;;) {
                for (const std::string& linha : Avisos())
                    if (linha.rfind(inicio, 0) == 0 && usadas_.insert(linha).second) return linha.substr(inicio.size());
                const auto resta =
                    std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
                if (resta.count() <= 0 || !Ler(resta)) return std::nullopt;
            }
        }
        // Every line from Avisar so far, without its mark.
        std::vector<std::string> Avisos() const {
            std::vector<std::string> linhas;
            std::size_t i = 0;
            while (i < saida_.size()) {
                const std::size_t fim = saida_.find('\n', i);
                if (fim == std::string::npos) break;
                const std::string linha = saida_.substr(i, fim - i);
                if (linha.rfind(kAviso, 0) == 0) linhas.push_back(linha.substr(std::string(kAviso).size()));
                i = fim + 1;
            }
            return linhas;
        }

        // Sends the signal to the process, as the station's shutdown does.
        void Sinal(int sinal) {
            if (pid_ > 0) ::kill(pid_, sinal);
        }
        // Waits up to `limite` for the process to end: its exit code; none
        // when it did not end by itself (it is killed then) or a signal ended it.
        std::optional<int> Terminar(std::chrono::milliseconds limite) {
            if (pid_ <= 0) return std::nullopt;
            const auto fim = std::chrono::steady_clock::now() + limite;
            int status = 0;
            for (;;) {
                const pid_t r = ::waitpid(pid_, &status, WNOHANG);
                if (r == pid_) break;
                if (std::chrono::steady_clock::now() >= fim) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, nullptr, 0);
                    pidFinal_ = pid_;
                    pid_ = -1;
                    while (Ler(std::chrono::milliseconds(0))) {
                    }
                    return std::nullopt;
                }
                Ler(std::chrono::milliseconds(50));
            }
            pidFinal_ = pid_;
            pid_ = -1;
            while (Ler(std::chrono::milliseconds(0))) {
            }
            if (!WIFEXITED(status)) return std::nullopt;
            return WEXITSTATUS(status);
        }

        // The lines the process wrote into the program's log.
        std::vector<std::string> LinhasDoLog() const {
            std::vector<std::string> linhas;
            std::ifstream in(rtl::ChangeFileExt(rtl::ProgramFileName(), ".log"), std::ios::binary);
            // The process id stands right-aligned in five places: "[  812]".
            std::string marca = std::to_string(Pid()) + "]";
            if (marca.size() < 6) marca.insert(0, 6 - marca.size(), ' ');
            marca.insert(0, "[");
            for (std::string linha; std::getline(in, linha);) {
                if (!linha.empty() && linha.back() == '\r') linha.pop_back();
                if (linha.find(marca) != std::string::npos) linhas.push_back(linha);
            }
            return linhas;
        }

    private:
        // Reads what is there, waiting up to `espera`: false when nothing
        // more will come (the process closed its output) or nothing came.
        bool Ler(std::chrono::milliseconds espera) {
            if (leitura_ < 0) return false;
            pollfd p = {leitura_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(espera.count())) <= 0) return false;
            char buf[4096];
            const ssize_t n = ::read(leitura_, buf, sizeof buf);
            if (n <= 0) {
                ::close(leitura_);
                leitura_ = -1;
                return false;
            }
            saida_.append(buf, static_cast<std::size_t>(n));
            return true;
        }

        pid_t pid_ = -1;
        pid_t pidFinal_ = -1;
        int leitura_ = -1;
        std::string saida_;
        std::set<std::string> usadas_;
    };

    // ---- the windows -----------------------------------------------------------------------------

    // Triggers a main-window menu entry as a click on it would.
    static void Menu(roderad::TfrmMain& principal, roderad::TEntradaMenu entrada) {
        QAction* acao = principal.Acao(entrada);
        ASSERT_NE(acao, nullptr) << "menu entry " << static_cast<int>(entrada) << " is not in the main window";
        ASSERT_TRUE(acao->isEnabled()) << acao->text().toStdString() << " is disabled";
        acao->trigger();
        QApplication::processEvents();
    }

    // The widget of the active sub-window (the last one opened when none is
    // active), as T; nullptr when there is none or it is of another class.
    template <class T>
    static T* Ativa(roderad::TfrmMain& principal) {
        QMdiArea* area = ui::test::Controle<QMdiArea>(principal, "mdiArea");
        QMdiSubWindow* s = area->activeSubWindow();
        if (!s && !area->subWindowList().isEmpty()) s = area->subWindowList().back();
        return s ? qobject_cast<T*>(s->widget()) : nullptr;
    }

    // Lets go the order windows left open, without their closing steps (no
    // finalisation, no question): what a script leaves typed is not saved.
    static void EncerrarJanelasPedido(roderad::TfrmMain& principal) {
        for (QMdiSubWindow* s : ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (auto* j = qobject_cast<roderad::TfrmPedido*>(s->widget())) j->Encerrar();
    }

    // ---- keys and clicks -------------------------------------------------------------------------

    // Gives a box the focus as a click on it would, and types into it (what was
    // there is selected first, so the text replaces it).
    static void Digitar(QWidget* campo, const QString& texto) {
        campo->setFocus(Qt::MouseFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
        QTest::keyClicks(campo, texto);
    }
    // Types into a box and leaves it with Tab (its exit checks run).
    static void DigitarETab(QWidget* campo, const QString& texto) {
        Digitar(campo, texto);
        Tecla(campo, Qt::Key_Tab);
    }
    // A key (with modifiers) on the widget, or on the one that has the focus.
    static void Tecla(QWidget* alvo, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        if (!alvo) alvo = QApplication::focusWidget();
        ASSERT_NE(alvo, nullptr) << "no widget has the focus";
        QTest::keyClick(alvo, static_cast<Qt::Key>(tecla), mods);
        QApplication::processEvents();
    }
    static void Clicar(QWidget* alvo, Qt::MouseButton botao = Qt::LeftButton) {
        ASSERT_NE(alvo, nullptr);
        QTest::mouseClick(alvo, botao);
        QApplication::processEvents();
    }

    // ---- the database and the pictures -----------------------------------------------------------

    // The DAV list's row of order `id`, found by its number as a clerk finds
    // it ("Numero Pedido", the number typed, Atualizar) and selected; false
    // when the list does not show it.
    static bool EscolherLinha(roderad::TfrmListaRoderad& lista, std::int32_t id) {
        ui::test::Controle<QComboBox>(lista, "cboCampo")->setCurrentIndex(0);  // "Numero Pedido"
        QLineEdit* numero = ui::test::Controle<QLineEdit>(lista, "edtPedido_Id");
        numero->setFocus();
        numero->clear();
        QTest::keyClicks(numero,
                         QString::number(Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger()));
        lista.btnAtualizarClick();
        lista.BuscarTodas();
        for (std::size_t i = 0; i < lista.Linhas().size(); ++i)
            if (lista.Linhas()[i].id == id) {
                lista.SelecionarLinha(static_cast<int>(i));
                return true;
            }
        return false;
    }

    // An attachment of the test's own to the suite's database.
    static std::unique_ptr<db::Database> Conectar() {
        auto d = std::make_unique<db::Database>("localhost:" + CaminhoBanco(), testsupport::ConnectionParams());
        d->Connect();
        return d;
    }
    // One value read by an attachment of the test's own (it sees what the
    // program committed).
    static rtl::Variant Valor(const std::string& sql, db::NamedValues valores = {}) {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        rtl::Variant v = db::ReadValue(*d, tx, sql, std::move(valores));
        tx.Commit();
        return v;
    }
    // Up to n goods of the demo in stock in the sales sector (20 or more),
    // active and priced, by code.
    static std::vector<std::string> ProdutosEmEstoque(int n) {
        std::vector<std::string> r;
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement& st = db::Open(*d, tx,
                                     "select first 8 p.acodproduto from produtos p join produtos_estoque e on "
                                     "e.acodproduto = p.acodproduto where p.tipoproduto = '1' and e.setor_id = 1 and "
                                     "e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> 'T' and p.nprecovenda > 1 "
                                     "order by p.acodproduto");
        while (st.Fetch() && static_cast<int>(r.size()) < n) r.push_back(st.Value(0).AsString());
        st.Close();
        tx.Commit();
        return r;
    }
    // The product's bar code, as the test stations key products in.
    static QString CodigoBarras(const std::string& produto) {
        const rtl::Variant v = Valor("select acodbarras from produtos where acodproduto = :p", {{"p", produto}});
        return v.IsNull() ? QString() : QString::fromStdString(v.AsString()).trimmed();
    }
    // The first demo customer a clerk can key a DAV for: not blocked, active,
    // with a CPF or CNPJ and not abroad.
    static std::int32_t ClienteDemo() {
        return Valor(
                   "select min(acodcliente) from cliente where coalesce(bloqueado, 'F') <> 'T' and "
                   "coalesce(linativo, 'F') <> 'T' and coalesce(auf, '') <> 'EX' and (acpf is not null or acgc is "
                   "not null)")
            .AsInteger();
    }
    // A statement run and committed by an attachment of the test's own (the
    // suite's own set-up data).
    static void Gravar(const std::string& sql, db::NamedValues valores = {}) {
        auto d = Conectar();
        db::Transaction tx(*d);
        tx.Start();
        db::Run(*d, tx, sql, valores);
        tx.Commit();
    }

    // Saves a picture of the widget as <name>.png in RODERAD_CAPTURAS, if set.
    static void Capturar(QWidget& w, const std::string& nome) {
        const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS");
        if (pasta.isEmpty()) return;
        QDir().mkpath(pasta);
        w.grab().save(pasta + "/" + QString::fromStdString(nome) + ".png");
    }

private:
    static inline bool deixarAberto_ = false;
    static inline std::vector<std::string> argumentos_;
};

}  // namespace apptest
