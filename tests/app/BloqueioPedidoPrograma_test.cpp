// An order's lock at several stations, as clerks meet it: each station is a
// copy of the program in a process of its own on one database (the test's
// program and others started by the test), driven by keys and clicks. The
// lock belongs to the window that took it: a read-only window and one opened
// over the lock ("Deseja abrí-lo mesmo assim?" Sim) close without releasing
// it, so the next station to open the order is still warned while the first
// clerk edits it; the first clerk's window releases it when it closes. The
// lock names the attachment that took it: while that program lives, no step
// frees it or offers to, and the refusal names its station; once the program
// is gone (killed, or ended while its row was held), the next opening takes
// the lock over and the next step frees it, by itself and logged. A step's
// right comes before anything about the lock.
#include "PedidoProgramaBase.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/CustomEdit.h"
#include "ov_api/uUtils.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "ui/DialogService.h"

#include <unistd.h>

using ui::test::Controle;

namespace pedido_teste {
namespace {

constexpr const char* kPerguntaBloqueado =
    "Acesso negado! \r\nNão é possível abrir mais de uma instância do pedido.\r\nDeseja abrí-lo mesmo assim?";
constexpr const char* kAlteradoSobBloqueio =
    "Este pedido foi alterado em outra estação depois que esta janela o abriu. Nada desta janela foi gravado: as "
    "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele está "
    "gravado.";

constexpr const char* kSendoAlterado =
    "Este pedido está sendo alterado em outra estação neste momento. Nada desta janela foi gravado: as alterações "
    "não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele ficou gravado.";

// A row held by a transaction of the test's own (an update not committed) on
// an attachment of its own, until Soltar.
class TLinhaPresa {
public:
    TLinhaPresa(std::unique_ptr<db::Database> banco, const std::string& sql, db::NamedValues valores)
        : banco_(std::move(banco)), tx_(*banco_, {"read_committed", "rec_version", "nowait"}) {
        tx_.Start();
        linhas_ = db::Run(*banco_, tx_, sql, std::move(valores));
    }
    ~TLinhaPresa() { Soltar(); }
    TLinhaPresa(const TLinhaPresa&) = delete;
    TLinhaPresa& operator=(const TLinhaPresa&) = delete;

    std::int64_t Linhas() const { return linhas_; }
    void Soltar() {
        if (!solto_) tx_.Rollback();
        solto_ = true;
    }

private:
    std::unique_ptr<db::Database> banco_;
    db::Transaction tx_;
    std::int64_t linhas_ = 0;
    bool solto_ = false;
};

class BloqueioPedidoProgramaTest : public PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        PedidoProgramaTest::SetUpTestSuite();
        if (!ProcessoDoPrograma()) Gravar("update tabparam set usarsenhaparavendedor = 'F'");
    }

protected:
    // Whether the window is still among the main window's open windows.
    static bool Aberta(TfrmMain& principal, const QPointer<TfrmPedido>& j) {
        if (!j) return false;
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (s->widget() == j.data()) return true;
        return false;
    }
    static void Fechar(TfrmPedido& j) {
        Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFecha")));
        QApplication::processEvents();
    }
    static std::string Bloqueado(std::int32_t id) {
        return rtl::Trim(Texto("select coalesce(bloqueado, 'F') from roderad where id = :id", {{"id", id}}));
    }
    // The order's status and lock ("PT": finalised, locked).
    static std::string StatusEBloqueio(std::int32_t id) {
        return rtl::Trim(Texto("select status from roderad where id = :id", {{"id", id}})) + Bloqueado(id);
    }
    // An open cash DAV of the demo with items that no window holds.
    static std::int32_t DavLivre() {
        return Valor(
                   "select first 1 p.id from roderad p where p.tipo = 'V' and p.status = 'A' and "
                   "p.acodempresa = '01' and p.formapgto = '00' and coalesce(p.bloqueado, 'F') <> 'T' and exists "
                   "(select 1 from itemspedido i where i.pedido_id = p.id) order by p.id")
            .AsInteger();
    }
    // An open cash DAV with items that no window holds; once the demo's are
    // used up, a finalised one of the same kind opened again (a cash DAV
    // holds no instalments, and both statuses hold its goods reserved).
    static std::int32_t DavAberto() {
        const rtl::Variant livre = Valor(
            "select first 1 p.id from roderad p where p.tipo = 'V' and p.status = 'A' and p.acodempresa = '01' and "
            "p.formapgto = '00' and coalesce(p.bloqueado, 'F') <> 'T' and exists (select 1 from itemspedido i where "
            "i.pedido_id = p.id) order by p.id");
        if (!livre.IsNull()) return livre.AsInteger();
        const rtl::Variant finalizado = Valor(
            "select first 1 p.id from roderad p where p.tipo = 'V' and p.status = 'P' and p.acodempresa = '01' and "
            "p.formapgto = '00' and coalesce(p.bloqueado, 'F') <> 'T' and exists (select 1 from itemspedido i where "
            "i.pedido_id = p.id) order by p.id");
        if (finalizado.IsNull()) return 0;
        Gravar("update roderad set status = 'A' where id = :id", {{"id", finalizado.AsInteger()}});
        return finalizado.AsInteger();
    }
    // n open cash DAVs with items, no window holding them: those no window
    // ever left locked first; once the demo's are used up, finalised ones
    // and ones an earlier step left locked, opened again and unlocked.
    static std::vector<std::int32_t> DavsAbertos(int n) {
        std::vector<std::int32_t> ids;
        const std::string lista =
            Texto("select list(id, ',') from (select first " + std::to_string(n) +
                  " p.id from roderad p where p.tipo = 'V' and p.status in ('A', 'P') and p.acodempresa = '01' and "
                  "p.formapgto = '00' and exists (select 1 from itemspedido i where i.pedido_id = p.id) order by "
                  "iif(coalesce(p.bloqueado, 'F') = 'T', 1, 0), iif(p.status = 'A', 0, 1), p.id)");
        for (const std::string& id : rtl::SplitString(lista, ",")) {
            if (id.empty() || id == "<null>") continue;
            ids.push_back(std::stoi(id));
            Gravar("update roderad set status = 'A', bloqueado = 'F', bloqueio_conexao = null where id = :id",
                   {{"id", ids.back()}});
        }
        return ids;
    }
    // The system log's rows of the administrator freeing the DAV's lock.
    static int LogsDesbloqueio(std::int32_t numero) {
        return Valor("select count(*) from log_sys where tipo = '02' and observacoes = :o",
                     {{"o", rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", numero)}})
            .AsInteger();
    }
    // The refusal of a step on a DAV a live order window holds, naming where
    // it is (" na estação 1").
    static std::string RecusaEmJanela(std::int32_t numero, const std::string& acao, const std::string& onde) {
        return rtl::Format(
            "O DAV%.10d está aberto em uma janela de lançamento de pedidos%s (bloqueado) e não pode ser %s agora.\r\n"
            "Feche o pedido nessa janela e tente novamente.",
            numero, onde, acao);
    }
    // Whether the server lists no attachment of the process any more (its
    // program is gone), waiting for it up to a minute.
    static bool ConexoesEncerradas(pid_t pid) {
        for (int i = 0; i < 600; ++i) {
            if (Valor("select count(*) from mon$attachments where mon$remote_pid = :pid",
                      {{"pid", static_cast<std::int32_t>(pid)}})
                    .AsInteger() == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }
    // The attachment this process's program registered for its run.
    static std::string ConexaoDoPrograma() {
        return Texto(
            "select first 1 conexao from mon_attachments where mon_remote_pid = :pid and mon_detachment_timestamp is "
            "null order by mon_attachment_id desc",
            {{"pid", static_cast<std::int32_t>(::getpid())}});
    }
    // The last row of the system log so far.
    static std::int32_t UltimoLog() { return Valor("select coalesce(max(id), 0) from log_sys").AsInteger(); }
    // The system log's rows with this text after the row `desde` (written by
    // this test, when it is UltimoLog() at its start), as "type|user|station"
    // joined by ",".
    static std::string LogsComTexto(const std::string& texto, std::int32_t desde) {
        return Texto(
            "select coalesce(list(tipo || '|' || acodusuario || '|' || sestacao, ','), '') from (select tipo, "
            "acodusuario, sestacao from log_sys where observacoes = :o and id > :desde order by id)",
            {{"o", texto}, {"desde", desde}});
    }
    // This test program linked into a folder of its own beside the program's,
    // where it reads settings of its own: another station's copy of the
    // program. The folder goes with the object.
    struct TPastaEstacao {
        std::filesystem::path pasta, exe;
        explicit TPastaEstacao(const std::string& nome) {
            namespace fs = std::filesystem;
            pasta = fs::path(core::GetExeDir()) / (nome + "-" + std::to_string(::getpid()));
            fs::create_directories(pasta);
            exe = pasta / fs::path(rtl::ProgramFileName()).filename();
            std::error_code ec;
            fs::create_hard_link(rtl::ProgramFileName(), exe, ec);
            if (ec) fs::copy_file(rtl::ProgramFileName(), exe);
            fs::permissions(exe, fs::perms::owner_exec, fs::perm_options::add);
        }
        ~TPastaEstacao() {
            std::error_code ec;
            std::filesystem::remove_all(pasta, ec);
        }
        TPastaEstacao(const TPastaEstacao&) = delete;
        TPastaEstacao& operator=(const TPastaEstacao&) = delete;
    };

    // The refusal of a step on a DAV whose lock names no attachment the
    // server can speak for, asking whether to free it.
    static std::string PerguntaLiberar(std::int32_t numero, const std::string& acao) {
        return rtl::Format(
            "O DAV%.10d está aberto em uma janela de lançamento de pedidos (bloqueado) e não pode ser %s agora.\r\n"
            "Feche o pedido nessa janela e tente novamente.\r\n\r\nSe nenhuma janela o tem aberto (a estação que o "
            "abriu parou sem fechá-lo), o bloqueio pode ser liberado com a senha do supervisor. Deseja liberar o "
            "bloqueio agora?",
            numero, acao);
    }

    // A DAV in the DAV list, the button clicked; `esperar` scripts the prompts
    // that follow. Whatever opened from it stays open.
    static void NaListaDeDAVs(TfrmMain& principal, ui::test::ScriptedDialogs& dialogos,
                              std::vector<std::string>& falhas, std::int32_t id, const char* botao,
                              const std::function<void()>& esperar) {
        dialogos.ExpectDialog("frmListaRoderad", [&, id, botao, esperar](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back(std::string(botao) + ": the DAV is in its list");
                return d.reject();
            }
            esperar();
            QTest::mouseClick(Controle<QPushButton>(lista, botao), Qt::LeftButton);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(roderad::TEntradaMenu::AbrirDAV)->trigger();
        QApplication::processEvents();
    }

    // The DAV opened for editing in a window of the program (which takes its
    // lock) is closed by a post refused while a transaction of the test's own
    // holds the DAV's row: the window's lock is left. The row stays held
    // until the result lets it go; none, with the failure said, when that did
    // not happen as told.
    static std::unique_ptr<TLinhaPresa> FecharSobLinhaPresa(TfrmMain& principal, ui::test::ScriptedDialogs& dialogos,
                                                            std::vector<std::string>& falhas, std::int32_t id,
                                                            const std::string& produto,
                                                            std::vector<std::string>& estados) {
        principal.AbrirPedidoNaJanela('V', id, false);
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) {
            falhas.push_back("the DAV opens for editing");
            return nullptr;
        }
        estados.push_back("opened: " + StatusEBloqueio(id));
        auto presa = std::make_unique<TLinhaPresa>(Conectar(), "update roderad set modify = modify where id = :id",
                                                   db::NamedValues{{"id", id}});
        const QPointer<TfrmPedido> janela(j);
        dialogos.ExpectExceptionBox(kSendoAlterado);
        Lancar(*j, produto, "1");
        QApplication::processEvents();
        if (Aberta(principal, janela)) {
            falhas.push_back("the window refused on its held row closes");
            return nullptr;
        }
        estados.push_back("its window closed on the held row: " + StatusEBloqueio(id));
        return presa;
    }

    // The DAV list's Editar (the window it opens closed again, which
    // finalises the DAV), Cancelar and Estornar on the DAV, each with only
    // its own questions: no refusal of a lock.
    static void EditarCancelarEstornar(TfrmMain& principal, ui::test::ScriptedDialogs& dialogos,
                                       std::vector<std::string>& falhas, std::int32_t id,
                                       std::vector<std::string>& estados) {
        const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
        const bool finalizado = StatusEBloqueio(id).substr(0, 1) == "P";
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnEditar", [&] {
            if (finalizado)
                dialogos.ExpectMessage(ui::MsgIcon::Warning, "Proteção de dados",
                                       rtl::Format("Não é possível abrir um pedido que esteja finalizado para "
                                                   "alteração. Deseja reabrir o DAV Nº %.10d agora?",
                                                   numero),
                                       ui::mrYes);
        });
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) return falhas.push_back("Editar opens the DAV");
        estados.push_back("Editar: " + StatusEBloqueio(id));
        const QPointer<TfrmPedido> janela(j);
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Fechar(*j);
        if (Aberta(principal, janela)) return falhas.push_back("Editar's window closes");
        estados.push_back("Editar's window closed: " + StatusEBloqueio(id));
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar", [&] {
            dialogos
                .ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido",
                               "Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita", ui::mrYes)
                .ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido", "O Pedido foi cancelado com sucesso!");
        });
        estados.push_back("Cancelar: " + StatusEBloqueio(id));
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnEstornar", [&] {
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Estornar", "Confirma o estorno do pedido?", ui::mrYes);
        });
        estados.push_back("Estornar: " + StatusEBloqueio(id));
    }

    // Another station, logged on as the administrator (a supervisor: no
    // password is asked), opening the order the first station holds:
    //   "visualizar": read-only, over the lock (Sim), then "Fechar";
    //   "forcar": for editing, over the lock (Sim), then "Fechar" (which
    //             finalises it on the way out);
    //   "avisado": for editing, and the question must come (Não).
    // "feito" tells the test's side it did what it was told.
    static void OutraEstacao() {
        const std::vector<std::string> caso = rtl::SplitString(CasoDoPrograma(), "|");
        ui::test::ScriptedDialogs dialogos;
        const int codigo = RodarComPedidos(
            dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                if (caso.size() != 2) return Avisar("falha caso " + CasoDoPrograma());
                const std::string acao = caso[0];
                const std::int32_t id = std::stoi(caso[1]);
                dialogos.ExpectQuestion("Pedido bloqueado", kPerguntaBloqueado,
                                        acao == "avisado" ? ui::mrNo : ui::mrYes);
                principal.AbrirPedidoNaJanela('V', id, acao == "visualizar");
                QApplication::processEvents();
                TfrmPedido* j = JanelaAtiva(principal);
                if (acao == "avisado") {
                    if (j) return Avisar("falha uma janela abriu");
                    return Avisar(dialogos.Done() ? "feito" : "falha dialogos");
                }
                if (!j || Id(*j) != id) return Avisar("falha janela");
                const bool leitura = j->windowTitle().contains("(Somente Leitura)");
                if (leitura != (acao == "visualizar")) return Avisar("falha somente leitura");
                if (acao == "forcar")
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido",
                                                     "anote o Nº do Pedido");
                QPointer<TfrmPedido> janela(j);
                Fechar(*j);
                if (Aberta(principal, janela)) return Avisar("falha a janela continua aberta");
                Avisar(dialogos.Done() ? "feito" : "falha dialogos");
            });
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    // The program's side of a station that dies: it opens the DAV of its case
    // for editing (its window takes the lock) and finalises it ("Finalizar",
    // F8); at the
    // box that gives the number, the finalisation committed and the window
    // still open, it tells the test's side "finalizado" and stops there until
    // it is killed, as a station that loses its power.
    static void EstacaoQueMorre() {
        ui::test::ScriptedDialogs dialogos;
        class TParaNoNumero final : public ui::IDialogService {
        public:
            explicit TParaNoNumero(std::shared_ptr<ui::IDialogService> roteiro) : roteiro_(std::move(roteiro)) {}
            int ShowMessageBox(const ui::MessageBoxRequest& pedido) override {
                if (pedido.text.find("anote o Nº do Pedido") != std::string::npos) {
                    Avisar("finalizado");
                    for (;;) ::pause();
                }
                return roteiro_->ShowMessageBox(pedido);
            }
            ui::PasswordAnswer PromptPassword(const ui::PasswordRequest& pedido) override {
                return roteiro_->PromptPassword(pedido);
            }
            int ExecDialog(QDialog& dialogo) override { return roteiro_->ExecDialog(dialogo); }

        private:
            std::shared_ptr<ui::IDialogService> roteiro_;
        };
        ui::SetDialogService(std::make_shared<TParaNoNumero>(ui::GetDialogService()));
        const int codigo = RodarComPedidos(
            dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                const std::int32_t id = std::stoi(CasoDoPrograma());
                principal.AbrirPedidoNaJanela('V', id, false);
                QApplication::processEvents();
                TfrmPedido* j = JanelaAtiva(principal);
                if (!j || Id(*j) != id) return Avisar("falha janela");
                dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                        ui::mrYes);
                Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFinaliza")));
                Avisar("falha a finalização não deu o número do pedido");
            });
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    // The program's side of a station that holds a DAV and stops: it opens
    // the DAV of its case for editing (its window takes the lock), tells the
    // test's side "aberto" and stops there until it is killed.
    static void EstacaoQueSegura() {
        ui::test::ScriptedDialogs dialogos;
        const int codigo = RodarComPedidos(dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n",
                                           [&](TfrmMain& principal) {
                                               const std::int32_t id = std::stoi(CasoDoPrograma());
                                               principal.AbrirPedidoNaJanela('V', id, false);
                                               QApplication::processEvents();
                                               TfrmPedido* j = JanelaAtiva(principal);
                                               if (!j || Id(*j) != id) return Avisar("falha janela");
                                               Avisar("aberto");
                                               for (;;) ::pause();
                                           });
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    // The program's side of a station whose program goes while it holds a
    // DAV's lock; its case is "acao|id|produto":
    //   "morre":  the DAV opened for editing, "aberto" told, and the station
    //             stops there until it is killed;
    //   "presa":  the DAV's window closed by a post refused on its row,
    //             which a transaction of the station's own holds (the lock
    //             is left), and the program ends ("Sair") with the row still
    //             held;
    //   "livre":  the same, the row let go just before the program ends.
    // "feito" tells the test's side it did what it was told.
    static void EstacaoQueSeVai() {
        const std::vector<std::string> caso = rtl::SplitString(CasoDoPrograma(), "|");
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas, estados;
        std::unique_ptr<TLinhaPresa> presa;
        const int codigo = RodarComPedidos(
            dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                if (caso.size() != 3) return Avisar("falha caso " + CasoDoPrograma());
                const std::int32_t id = std::stoi(caso[1]);
                if (caso[0] == "morre") {
                    principal.AbrirPedidoNaJanela('V', id, false);
                    QApplication::processEvents();
                    TfrmPedido* j = JanelaAtiva(principal);
                    if (!j || Id(*j) != id) return Avisar("falha janela");
                    Avisar("aberto");
                    for (;;) ::pause();
                }
                presa = FecharSobLinhaPresa(principal, dialogos, falhas, id, caso[2], estados);
                if (!presa) return Avisar("falha " + (falhas.empty() ? std::string("linha presa") : falhas[0]));
                if (caso[0] == "livre") presa->Soltar();
                Avisar(dialogos.Done() ? "feito" : "falha dialogos");
            });
        // Only now, the program ended: the row goes free.
        presa.reset();
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    // Runs another station with the case and waits for it to end; a failure
    // said, or none when it did what it was told.
    static std::string RodarOutraEstacao(const std::string& caso) {
        TProcessoPrograma estacao(caso);
        const auto linha = estacao.Linha("", std::chrono::seconds(150));
        const auto fim = estacao.Terminar(std::chrono::seconds(60));
        if (!linha || *linha != "feito")
            return caso + ": the other station: " + linha.value_or("no answer") + "\n" + estacao.Saida();
        if (fim != 0) return caso + ": the other station ended with an error\n" + estacao.Saida();
        return {};
    }
};

// Station A opens a stored DAV for editing and holds it. Station B views it
// read-only and closes; then opens it anyway over the lock and closes: the
// lock stays A's both times, and a third opener is still warned. A's
// "Fechar" releases it.
TEST_F(BloqueioPedidoProgramaTest, ALockBelongsToTheWindowThatTookIt) {
    if (ProcessoDoPrograma()) OutraEstacao();
    const std::int32_t desde = UltimoLog();
    const std::int32_t id = DavLivre();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> bloqueios;
    bool fechada = false;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        principal.AbrirPedidoNaJanela('V', id, false);
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) return falhas.push_back("station A opens the DAV for editing");
        bloqueios.push_back("opened by A: " + Bloqueado(id));
        for (const char* caso : {"visualizar", "forcar", "avisado"}) {
            if (const std::string f = RodarOutraEstacao(std::string(caso) + "|" + std::to_string(id)); !f.empty())
                falhas.push_back(f);
            bloqueios.push_back(std::string("after B's ") + caso + ": " + Bloqueado(id));
        }
        // B finalised the order on closing while A holds it: Editar in the
        // DAV list refuses to reopen it before asking, naming A's station,
        // and it stays finalised.
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the DAV is in its list");
                return d.reject();
            }
            dialogos.ExpectExceptionBox(
                RecusaEmJanela(Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger(), "reaberto",
                               " na estação 1"));
            QTest::mouseClick(Controle<QPushButton>(lista, "btnEditar"), Qt::LeftButton);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(roderad::TEntradaMenu::AbrirDAV)->trigger();
        QApplication::processEvents();
        bloqueios.push_back(
            "after the list's Editar: " + rtl::Trim(Texto("select status from roderad where id = :id", {{"id", id}})) +
            Bloqueado(id));
        // A's "Fechar" stores nothing over B's finalisation, says so, and
        // gives the lock back.
        QPointer<TfrmPedido> janela(j);
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", kAlteradoSobBloqueio);
        Fechar(*j);
        fechada = !Aberta(principal, janela);
        bloqueios.push_back("A closed: " + Bloqueado(id));
    });
    Conferir(falhas, dialogos);
    EXPECT_TRUE(fechada) << "A's window closes";
    EXPECT_EQ(bloqueios,
              (std::vector<std::string>{"opened by A: T", "after B's visualizar: T", "after B's forcar: T",
                                        "after B's avisado: T", "after the list's Editar: PT", "A closed: F"}));
    // B's two openings over the lock say what they did: it freed nothing.
    const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
    EXPECT_EQ(LogsComTexto(rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", numero), desde), "");
    EXPECT_EQ(LogsComTexto(rtl::Format("Pedido bloqueado aberto mesmo assim: DAV%.10d, aberto em outra janela na "
                                       "estação 1, por: ADMINISTRADOR; o bloqueio continua com a outra janela",
                                       numero),
                           desde),
              "02|0|1,02|0|1");
}

}  // namespace
}  // namespace pedido_teste

namespace pedido_teste {
namespace {

// A station finalises a DAV ("Finalizar", F8) and dies (SIGKILL) before its window
// closes: the DAV stays finalised and locked with no window. While that
// window lived, Arquivo › Cancelar DAV refused both to reverse and to cancel
// it, naming the station, and offered nothing. Once the station is dead, a
// salesperson's "Estornar Pedido" asks only its own question: the dead
// station's lock goes back by itself and the DAV is reversed; the order's
// history and the system log say whose lock was freed and who met it.
TEST_F(BloqueioPedidoProgramaTest, ALockLeftByAStationThatDiedGoesBackByItself) {
    if (ProcessoDoPrograma()) EstacaoQueMorre();
    const std::int32_t desde = UltimoLog();
    const std::int32_t id = DavLivre();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
    // The salespeople may cancel and reverse DAVs (no authorisation asked).
    for (const char* chave : {"P_CANC_PEDI", "P_ESTO_PEDI"})
        Gravar(
            "update or insert into tabperm (acodusuario, acodprograma, lacessar, lincluir, lgravar, lconsultar, "
            "limprimir) values (100, :chave, 'T', 'T', 'T', 'T', 'T') matching (acodusuario, acodprograma)",
            {{"chave", chave}});
    TProcessoPrograma estacao(std::to_string(id));
    if (const auto linha = estacao.Linha("", std::chrono::seconds(150)); linha != "finalizado") {
        estacao.Terminar(std::chrono::seconds(60));
        FAIL() << "the station finalises the DAV: " << linha.value_or("no answer") << "\n" << estacao.Saida();
    }
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados{"finalised, its window open: " + StatusEBloqueio(id)};
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        // Arquivo › Cancelar DAV, the DAV's number typed, the button clicked.
        auto cancelarDav = [&](const char* botao, const std::function<void()>& esperar) {
            dialogos.ExpectDialog("frmCancPedido", [&, botao, esperar](QDialog& d) {
                auto* numeroPedido = Controle<forms::TqvEdit>(d, "edtPedido");
                numeroPedido->setFocus();
                QTest::keyClicks(numeroPedido, QString::number(numero));
                esperar();
                QTest::mouseClick(Controle<QPushButton>(d, botao), Qt::LeftButton);
                d.reject();
            });
            Menu(principal, roderad::TEntradaMenu::CancelarDAV);
        };
        for (const auto& [botao, acao] : {std::pair{"btnEstornar", "estornado"}, {"btnCancelar", "cancelado"}}) {
            cancelarDav(botao, [&, acao = acao] {
                dialogos.ExpectExceptionBox(RecusaEmJanela(numero, acao, " na estação 1"));
            });
            estados.push_back(std::string(botao) + ", its window open: " + StatusEBloqueio(id));
        }
        if (!dialogos.Done()) return falhas.push_back("the refusals while the window lives");
        // The station dies.
        const pid_t pid = estacao.Pid();
        estacao.Sinal(SIGKILL);
        estacao.Terminar(std::chrono::seconds(30));
        if (!ConexoesEncerradas(pid)) return falhas.push_back("the server lets the killed station's attachment go");
        estados.push_back("its station killed: " + StatusEBloqueio(id));
        cancelarDav("btnEstornar", [&] {
            dialogos.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
                .ExpectMessage(ui::MsgIcon::Information, "Roderad", "O Pedido foi estornado com sucesso!");
        });
        estados.push_back("freed and reversed: " + StatusEBloqueio(id));
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"finalised, its window open: PT", "btnEstornar, its window open: PT",
                                                 "btnCancelar, its window open: PT", "its station killed: PT",
                                                 "freed and reversed: AF"}));
    EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = "
                    "'BLOQUEIO LIBERADO: DEIXADO PELA ESTAÇÃO 1, DESCONECTADA' and usuario_id = 1",
                    {{"id", id}})
                  .AsInteger(),
              1);
    const std::string log =
        rtl::Format("Desbloqueio de pedido: DAV%.10d deixado pela estação 1, que não está mais conectada", numero);
    EXPECT_EQ(LogsComTexto(log, desde), "02|1|1") << log;
    EXPECT_EQ(LogsComTexto(rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", numero), desde), "");
}

// The DAV list's Editar and Cancelar on a finalised DAV whose lock names no
// attachment (taken before locks named one: nothing tells whether a window
// holds it) ask their own question and check their right first; then they
// offer to free it, and a supervisor logged on frees it without typing the
// password. Editar then reopens the DAV into a window of its own, which
// holds the lock until it closes; Cancelar cancels it.
TEST_F(BloqueioPedidoProgramaTest, TheDAVListFreesALockNoWindowHolds) {
    struct Caso {
        const char* botao;
        const char* acao;
        std::vector<std::string> estados;
    };
    const std::vector<Caso> casos{{"btnEditar", "reaberto", {"AT", "closed: PF"}},
                                  {"btnCancelar", "cancelado", {"CF"}}};
    const std::int32_t primeiro = DavLivre();
    ASSERT_NE(primeiro, 0) << "the demo has an open cash DAV with items";
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.botao);
            // A finalised DAV a dead station left locked.
            const std::int32_t id = DavLivre();
            if (id == 0) return falhas.push_back(std::string(caso.botao) + ": an open DAV");
            Gravar("update roderad set status = 'P', bloqueado = 'T' where id = :id", {{"id", id}});
            const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
            const int logsAntes = LogsDesbloqueio(numero);
            std::vector<std::string> estados;
            dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
                auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                if (!EscolherLinha(lista, id)) {
                    falhas.push_back(std::string(caso.botao) + ": the DAV is in its list");
                    return d.reject();
                }
                if (std::string(caso.botao) == "btnCancelar")
                    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido",
                                           "Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita",
                                           ui::mrYes);
                if (std::string(caso.botao) == "btnEditar")
                    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Proteção de dados",
                                           rtl::Format("Não é possível abrir um pedido que esteja finalizado para "
                                                       "alteração. Deseja reabrir o DAV Nº %.10d agora?",
                                                       numero),
                                           ui::mrYes);
                dialogos
                    .ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, caso.acao),
                                   ui::mrYes)
                    .ExpectMessage(ui::MsgIcon::Information, "Pedido bloqueado",
                                   rtl::Format("O bloqueio do DAV%.10d foi liberado.", numero));
                if (std::string(caso.botao) != "btnEditar")
                    dialogos.ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido",
                                           "O Pedido foi cancelado com sucesso!");
                QTest::mouseClick(Controle<QPushButton>(lista, caso.botao), Qt::LeftButton);
                if (d.isVisible()) d.reject();
            });
            principal.Acao(roderad::TEntradaMenu::AbrirDAV)->trigger();
            QApplication::processEvents();
            estados.push_back(StatusEBloqueio(id));
            if (TfrmPedido* j = JanelaAtiva(principal); j && Id(*j) == id) {
                QPointer<TfrmPedido> janela(j);
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                Fechar(*j);
                if (Aberta(principal, janela)) falhas.push_back(std::string(caso.botao) + ": the window closes");
                estados.push_back("closed: " + StatusEBloqueio(id));
            }
            if (!dialogos.Done()) falhas.push_back(std::string(caso.botao) + ": the prompts");
            EXPECT_EQ(estados, caso.estados);
            EXPECT_EQ(LogsDesbloqueio(numero), logsAntes + 1);
        }
    });
    Conferir(falhas, dialogos);
}

// A window refused on its DAV's held row closes and leaves its lock. The
// same station (one whose transaction reads past a held row, so it can open
// the DAV while the row is still held) opens the DAV again over that lock
// ("Deseja abrí-lo mesmo assim?" Sim): the new window takes the lock over and
// gives it back when it closes, the row free by then. The DAV list's Editar,
// Cancelar and Estornar then go without any refusal.
TEST_F(BloqueioPedidoProgramaTest, TheForcedOpeningAtTheSameStationTakesOverTheLockAWindowLeft) {
    const std::int32_t id = DavAberto();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados;
    Executar(
        "0", "admin123", dialogos,
        [&](TfrmMain& principal) {
            {
                const std::unique_ptr<TLinhaPresa> presa =
                    FecharSobLinhaPresa(principal, dialogos, falhas, id, produtos[0], estados);
                if (!presa) return;
                dialogos.ExpectQuestion("Pedido bloqueado", kPerguntaBloqueado, ui::mrYes);
                principal.AbrirPedidoNaJanela('V', id, false);
                QApplication::processEvents();
                TfrmPedido* j = JanelaAtiva(principal);
                if (!j || Id(*j) != id) return falhas.push_back("the forced opening opens the DAV");
                estados.push_back("opened over the lock, the row held: " + StatusEBloqueio(id));
                presa->Soltar();
                estados.push_back("the row free: " + StatusEBloqueio(id));
                const QPointer<TfrmPedido> janela(j);
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                Fechar(*j);
                if (Aberta(principal, janela)) return falhas.push_back("the forced opening's window closes");
                estados.push_back("its window closed: " + StatusEBloqueio(id));
            }
            EditarCancelarEstornar(principal, dialogos, falhas, id, estados);
        },
        "[Transaction]\nParams=read_committed,rec_version,nowait\n");
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "its window closed on the held row: AT",
                                                 "opened over the lock, the row held: AT", "the row free: AT",
                                                 "its window closed: PF", "Editar: AT", "Editar's window closed: PF",
                                                 "Cancelar: CF", "Estornar: AF"}));
}

// A window refused on its DAV's held row closes and leaves its lock; no
// window of the station opens the DAV again. Once the row is free, the lock
// goes back as the station's next step meets the DAV: the DAV list's Editar,
// Cancelar and Estornar go without any refusal.
TEST_F(BloqueioPedidoProgramaTest, ALockAWindowLeftOnAHeldRowGoesBackOnceTheRowIsFree) {
    const std::int32_t id = DavAberto();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        if (!FecharSobLinhaPresa(principal, dialogos, falhas, id, produtos[0], estados)) return;  // the row let go
        EditarCancelarEstornar(principal, dialogos, falhas, id, estados);
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "its window closed on the held row: AT", "Editar: AT",
                                                 "Editar's window closed: PF", "Cancelar: CF", "Estornar: AF"}));
}

// A window refused on its DAV's held row closes and leaves its lock, and the
// clerk does nothing more at that station. Once the row is free the station
// gives the lock back by itself: the column reads free for every station.
TEST_F(BloqueioPedidoProgramaTest, ALockAWindowLeftGoesBackByItselfOnceTheRowIsFree) {
    const std::int32_t id = DavAberto();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        if (!FecharSobLinhaPresa(principal, dialogos, falhas, id, produtos[0], estados)) return;  // the row let go
        // Left alone; the test gives up after a minute.
        for (int i = 0; i < 600 && Bloqueado(id) != "F"; ++i) QTest::qWait(100);
        estados.push_back("the row free, the station left alone: " + StatusEBloqueio(id));
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "its window closed on the held row: AT",
                                                 "the row free, the station left alone: AF"}));
}

// A window refused on its DAV's held row closes and leaves its lock; a
// supervisor frees it elsewhere and another station's window takes the DAV.
// The first station neither gives that lock back nor takes it over: its
// opening over the lock takes none (and logs that it freed nothing) and its
// window closes leaving it, and the DAV list's Cancelar is refused, naming
// the other station, before it asks; the lock still names the other
// station's attachment.
TEST_F(BloqueioPedidoProgramaTest, ALockAnotherStationTookIsNeverGivenBackOrTakenOver) {
    const std::int32_t desde = UltimoLog();
    const std::int32_t id = DavAberto();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados;
    std::int64_t outraConexao = 0;
    std::string dono;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        if (!FecharSobLinhaPresa(principal, dialogos, falhas, id, produtos[0], estados)) return;  // the row let go
        // Freed by a supervisor, then taken by another station's window
        // (the attachment stays, as that station runs).
        Gravar("update roderad set bloqueado = 'F', bloqueio_conexao = null where id = :id", {{"id", id}});
        const std::unique_ptr<db::Database> outra = Conectar();
        {
            db::Transaction tx(*outra, {"read_committed", "rec_version", "nowait"});
            tx.Start();
            db::Run(*outra, tx,
                    "update roderad set bloqueado = 'T', bloqueio_conexao = current_connection where id = :id and "
                    "bloqueado is distinct from 'T'",
                    {{"id", id}});
            outraConexao = db::ReadValue(*outra, tx, "select current_connection from rdb$database").AsInt64();
            // That station's program registered its run, as a program does.
            db::Run(*outra, tx,
                    "insert into mon_attachments (mon_attachment_id, mon_attachment_timestamp, conexao, estacao_id, "
                    "usuario_bd) values (gen_id(gen_mon_attachments_id, 1), current_timestamp, current_connection, "
                    "2, current_user)");
            tx.Commit();
        }
        estados.push_back("another station's window took it: " + StatusEBloqueio(id));
        dialogos.ExpectQuestion("Pedido bloqueado", kPerguntaBloqueado, ui::mrYes);
        principal.AbrirPedidoNaJanela('V', id, false);
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) return falhas.push_back("the forced opening opens the DAV");
        estados.push_back("opened over the lock: " + StatusEBloqueio(id));
        const QPointer<TfrmPedido> janela(j);
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Fechar(*j);
        if (Aberta(principal, janela)) return falhas.push_back("the forced opening's window closes");
        estados.push_back("its window closed: " + StatusEBloqueio(id));
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar",
                      [&] { dialogos.ExpectExceptionBox(RecusaEmJanela(numero, "cancelado", " na estação 2")); });
        estados.push_back("Cancelar: " + StatusEBloqueio(id));
        dono = Texto("select bloqueio_conexao from roderad where id = :id", {{"id", id}});
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "its window closed on the held row: AT",
                                                 "another station's window took it: AT", "opened over the lock: AT",
                                                 "its window closed: PT", "Cancelar: PT"}));
    EXPECT_EQ(dono, std::to_string(outraConexao)) << "the lock still names the other station's attachment";
    EXPECT_EQ(LogsComTexto(rtl::Format("Pedido bloqueado aberto mesmo assim: DAV%.10d, aberto em outra janela na "
                                       "estação 2, por: ADMINISTRADOR; o bloqueio continua com a outra janela",
                                       numero),
                           desde),
              "02|0|1");
}

// The DAV list's Cancelar on a DAV a live order window holds (of this
// station) refuses before it asks: the refusal, naming the station, is the
// first and only prompt, and the DAV stays as it was. Estornar on a cancelled
// DAV whose lock names no attachment asks its own question first: declined,
// nothing is asked about the lock and nothing changes.
TEST_F(BloqueioPedidoProgramaTest, TheDAVListRefusesBeforeItAsks) {
    const std::int32_t id = DavAberto();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        principal.AbrirPedidoNaJanela('V', id, false);
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) return falhas.push_back("the DAV opens for editing");
        estados.push_back("opened: " + StatusEBloqueio(id));
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar",
                      [&] { dialogos.ExpectExceptionBox(RecusaEmJanela(numero, "cancelado", " na estação 1")); });
        estados.push_back("Cancelar: " + StatusEBloqueio(id));
        const QPointer<TfrmPedido> janela(j);
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Fechar(*j);
        if (Aberta(principal, janela)) return falhas.push_back("the window closes");
        estados.push_back("closed: " + StatusEBloqueio(id));
        // Cancelled, and locked without naming an attachment.
        Gravar("update roderad set status = 'C', bloqueado = 'T', bloqueio_conexao = null where id = :id",
               {{"id", id}});
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnEstornar", [&] {
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Estornar", "Confirma o estorno do pedido?", ui::mrNo);
        });
        estados.push_back("Estornar: " + StatusEBloqueio(id));
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "Cancelar: AT", "closed: PF", "Estornar: CT"}));
}

// Station 1 (the administrator, in a copy of the program of its own) holds
// a DAV in its window; at station 2 a salesperson without the rights to cancel
// and to open a DAV from the list opens the DAV list. While station 1 lives,
// Cancelar is refused in words naming station 1 before anything is asked, and
// Editar (authorised) asks whether to open it anyway (Não): the lock stays
// station 1's. Station 1 is killed: Cancelar asks its own question and the
// salesperson's right, whose authorisation is refused ("Acesso negado!"):
// nothing about the lock is asked and the lock stays. Authorised by the
// administrator, the dead station's lock goes back by itself, logged, and the
// DAV is cancelled.
TEST_F(BloqueioPedidoProgramaTest, TheRightComesBeforeTheLockAndALiveStationsLockIsNeverFreed) {
    if (ProcessoDoPrograma()) EstacaoQueSegura();
    const std::int32_t desde = UltimoLog();
    const std::vector<std::int32_t> davs = DavsAbertos(1);
    ASSERT_EQ(davs.size(), 1u) << "the demo has an open cash DAV with items";
    const std::int32_t id = davs[0];
    const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
    // The salesperson's own DAV, and no right to cancel one nor to open one
    // from the list (the demo gives him that one).
    Gravar("update roderad set vendedor_id = 1 where id = :id", {{"id", id}});
    Gravar("delete from tabperm where acodusuario in (1, 100) and acodprograma in ('P_CANC_PEDI', 'P_VISUAL_DAV')");
    const TPastaEstacao pasta("estacao-1");
    TProcessoPrograma estacao(std::to_string(id), pasta.exe.string());
    if (const auto linha = estacao.Linha("", std::chrono::seconds(150)); linha != "aberto") {
        estacao.Terminar(std::chrono::seconds(60));
        FAIL() << "station 1 opens the DAV: " << linha.value_or("no answer") << "\n" << estacao.Saida();
    }
    const std::string daEstacao1 = Texto("select bloqueio_conexao from roderad where id = :id", {{"id", id}});
    auto estado = [&] {
        const std::string dono = Texto("select bloqueio_conexao from roderad where id = :id", {{"id", id}});
        return StatusEBloqueio(id) + (dono == daEstacao1 ? " station 1's" : "");
    };
    const std::string perguntaCancelar = "Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita";
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::string> estados{"station 1 holds it: " + estado()};
    Executar(
        "1", "1234", dialogos,
        [&](TfrmMain& principal) {
            NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar",
                          [&] { dialogos.ExpectExceptionBox(RecusaEmJanela(numero, "cancelado", " na estação 1")); });
            estados.push_back("Cancelar, station 1 alive: " + estado());
            // Editar: the salesperson's right to open a DAV from the list (the
            // administrator authorises), then the opening asks; Não.
            NaListaDeDAVs(principal, dialogos, falhas, id, "btnEditar", [&] {
                dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin())
                    .ExpectQuestion("Pedido bloqueado", kPerguntaBloqueado, ui::mrNo);
            });
            if (TfrmPedido* j = JanelaAtiva(principal); j && Id(*j) == id) falhas.push_back("Editar opened the DAV");
            estados.push_back("Editar, station 1 alive: " + estado());
            // Station 1 dies.
            const pid_t pid = estacao.Pid();
            estacao.Sinal(SIGKILL);
            estacao.Terminar(std::chrono::seconds(30));
            if (!ConexoesEncerradas(pid)) return falhas.push_back("the server lets station 1's attachment go");
            estados.push_back("station 1 killed: " + estado());
            NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar", [&] {
                dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido", perguntaCancelar, ui::mrYes)
                    .ExpectDialog("frmDlgAutorizacao", QDialog::Rejected)
                    .ExpectExceptionBox("Acesso negado!");
            });
            estados.push_back("Cancelar, the authorisation refused: " + estado());
            NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar", [&] {
                dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido", perguntaCancelar, ui::mrYes)
                    .ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin())
                    .ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido", "O Pedido foi cancelado com sucesso!");
            });
            estados.push_back("Cancelar, authorised: " + estado());
        },
        "[Estacao]\nID=2\n");
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{
                           "station 1 holds it: AT station 1's", "Cancelar, station 1 alive: AT station 1's",
                           "Editar, station 1 alive: AT station 1's", "station 1 killed: AT station 1's",
                           "Cancelar, the authorisation refused: AT station 1's", "Cancelar, authorised: CF"}));
    // Freed by itself at station 2, where the salesperson met it.
    EXPECT_EQ(
        LogsComTexto(
            rtl::Format("Desbloqueio de pedido: DAV%.10d deixado pela estação 1, que não está mais conectada", numero),
            desde),
        "02|1|2");
    EXPECT_EQ(LogsComTexto(rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", numero), desde), "");
}

// A station's program goes while its window holds a DAV's lock: killed, or
// ended ("Sair") after the window had to leave the lock on a row another
// transaction held. Ended with the row still held, the lock stays, naming an
// attachment that is gone; ended once the row was free, "Sair" gave it back.
// At the same station, restarted, opening each DAV for editing asks nothing:
// the window takes a gone program's lock over (logged) and gives it back on
// closing.
TEST_F(BloqueioPedidoProgramaTest, TheLockOfAProgramThatIsGoneIsTakenOverByTheNextOpening) {
    if (ProcessoDoPrograma()) EstacaoQueSeVai();
    const std::int32_t desde = UltimoLog();
    struct Caso {
        const char* acao;
        std::int32_t id = 0;
        std::int32_t numero = 0;
        std::vector<std::string> estados;
    };
    std::vector<Caso> casos{{"morre", 0, 0, {}}, {"presa", 0, 0, {}}, {"livre", 0, 0, {}}};
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    const std::vector<std::int32_t> davs = DavsAbertos(static_cast<int>(casos.size()));
    ASSERT_EQ(davs.size(), casos.size()) << "the demo has open cash DAVs with items";
    std::vector<std::string> falhas;
    for (Caso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        caso.id = davs[static_cast<std::size_t>(&caso - casos.data())];
        caso.numero = Valor("select numero from roderad where id = :id", {{"id", caso.id}}).AsInteger();
        TProcessoPrograma estacao(std::string(caso.acao) + "|" + std::to_string(caso.id) + "|" + produtos[0]);
        const pid_t pid = estacao.Pid();
        const bool morre = std::string(caso.acao) == "morre";
        const auto linha = estacao.Linha("", std::chrono::seconds(150));
        if (linha != (morre ? "aberto" : "feito")) {
            estacao.Terminar(std::chrono::seconds(60));
            FAIL() << "the station: " << linha.value_or("no answer") << "\n" << estacao.Saida();
        }
        if (morre) estacao.Sinal(SIGKILL);
        const auto fim = estacao.Terminar(std::chrono::seconds(60));
        if (!morre && fim != 0) ADD_FAILURE() << "the station ends by itself\n" << estacao.Saida();
        ASSERT_TRUE(ConexoesEncerradas(pid)) << "the server lets the station's attachment go";
        caso.estados.push_back("gone: " + StatusEBloqueio(caso.id));
    }
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        const std::string minha = ConexaoDoPrograma();
        for (Caso& caso : casos) {
            principal.AbrirPedidoNaJanela('V', caso.id, false);
            QApplication::processEvents();
            TfrmPedido* j = JanelaAtiva(principal);
            if (!j || Id(*j) != caso.id) return falhas.push_back(std::string(caso.acao) + ": the DAV opens");
            const std::string dono = Texto("select bloqueio_conexao from roderad where id = :id", {{"id", caso.id}});
            caso.estados.push_back("opened: " + StatusEBloqueio(caso.id) + (dono == minha ? " mine" : ""));
            const QPointer<TfrmPedido> janela(j);
            dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Fechar(*j);
            if (Aberta(principal, janela)) return falhas.push_back(std::string(caso.acao) + ": the window closes");
            caso.estados.push_back("closed: " + StatusEBloqueio(caso.id));
        }
    });
    Conferir(falhas, dialogos);
    const std::map<std::string, std::vector<std::string>> esperados{
        {"morre", {"gone: AT", "opened: AT mine", "closed: PF"}},
        {"presa", {"gone: AT", "opened: AT mine", "closed: PF"}},
        {"livre", {"gone: AF", "opened: AT mine", "closed: PF"}}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        EXPECT_EQ(caso.estados, esperados.at(caso.acao));
        const bool assumido = std::string(caso.acao) != "livre";
        EXPECT_EQ(
            LogsComTexto(
                rtl::Format("Bloqueio de pedido assumido: DAV%.10d deixado pela estação 1, que não está mais conectada",
                            caso.numero),
                desde),
            assumido ? "02|0|1" : "");
        EXPECT_EQ(
            LogsComTexto(rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", caso.numero), desde),
            "");
    }
}

}  // namespace
}  // namespace pedido_teste
