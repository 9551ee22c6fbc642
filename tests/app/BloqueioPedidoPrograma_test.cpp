// An order's lock at several stations, as clerks meet it: each station is a
// copy of the program in a process of its own on one database (the test's
// program and others started by the test), driven by keys and clicks. The
// lock belongs to the window that took it: a read-only window and one opened
// over the lock ("Deseja abrí-lo mesmo assim?" Sim) close without releasing
// it, so the next station to open the order is still warned while the first
// clerk edits it; the first clerk's window releases it when it closes. A
// lock whose window never closed (its station died) is freed by a supervisor
// from the refusal of the step that met it, never silently.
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
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/CustomEdit.h"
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
    // The system log's rows of the administrator freeing the DAV's lock.
    static int LogsDesbloqueio(std::int32_t numero) {
        return Valor("select count(*) from log_sys where tipo = '02' and observacoes = :o",
                     {{"o", rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", numero)}})
            .AsInteger();
    }
    // The refusal of a step on a DAV an order window holds, asking whether to
    // free the lock.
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
        // DAV list refuses to reopen it before asking (and offers to free the
        // lock, declined), and it stays finalised.
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the DAV is in its list");
                return d.reject();
            }
            dialogos.ExpectMessage(
                ui::MsgIcon::Warning, "Pedido bloqueado",
                PerguntaLiberar(Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger(),
                                "reaberto"),
                ui::mrNo);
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
}

}  // namespace
}  // namespace pedido_teste

namespace pedido_teste {
namespace {

// A station finalises a DAV ("Finalizar", F8) and dies (SIGKILL) before its window
// closes: the DAV stays finalised and locked with no window. While that
// window lived, Arquivo › Cancelar DAV refused both to reverse and to cancel
// it, offering to free the lock (declined: nothing changes). Once the station
// is dead, a salesperson's "Estornar Pedido" frees the lock with the
// supervisor's password, as the refusal says, and reverses the DAV; the
// order's history and the system log name who freed it.
TEST_F(BloqueioPedidoProgramaTest, ALockLeftByAStationThatDiedIsFreedByASupervisor) {
    if (ProcessoDoPrograma()) EstacaoQueMorre();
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
                dialogos.ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, acao),
                                       ui::mrNo);
            });
            estados.push_back(std::string(botao) + ", its window open: " + StatusEBloqueio(id));
        }
        if (!dialogos.Done()) return falhas.push_back("the refusals while the window lives");
        // The station dies.
        estacao.Sinal(SIGKILL);
        estacao.Terminar(std::chrono::seconds(30));
        estados.push_back("its station killed: " + StatusEBloqueio(id));
        cancelarDav("btnEstornar", [&] {
            dialogos
                .ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, "estornado"),
                               ui::mrYes)
                .ExpectPasswordFor("Liberar o bloqueio do pedido aberto em uma janela", std::string("ADMINISTRADOR"),
                                   {"admin123"})
                .ExpectMessage(ui::MsgIcon::Information, "Pedido bloqueado",
                               rtl::Format("O bloqueio do DAV%.10d foi liberado.", numero))
                .ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
                .ExpectMessage(ui::MsgIcon::Information, "Roderad", "O Pedido foi estornado com sucesso!");
        });
        estados.push_back("freed and reversed: " + StatusEBloqueio(id));
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"finalised, its window open: PT", "btnEstornar, its window open: PT",
                                                 "btnCancelar, its window open: PT", "its station killed: PT",
                                                 "freed and reversed: AF"}));
    EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = "
                    "'BLOQUEIO LIBERADO POR ADMINISTRADOR' and usuario_id = 1",
                    {{"id", id}})
                  .AsInteger(),
              1);
    const std::string log = rtl::Format("Desbloqueio de pedido: DAV%.10d feito por: ADMINISTRADOR", numero);
    EXPECT_EQ(Texto("select list(tipo || '|' || acodusuario, ',') from log_sys where observacoes = :o", {{"o", log}}),
              "02|1")
        << log;
}

// The DAV list's Editar and Cancelar on a finalised DAV whose lock no window
// holds (a station that stopped left it) free it as their refusal says, before
// they ask anything else: a supervisor logged on frees it without typing the
// password. Editar then
// reopens the DAV into a window of its own, which holds the lock until it
// closes; Cancelar cancels it.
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
                dialogos
                    .ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, caso.acao),
                                   ui::mrYes)
                    .ExpectMessage(ui::MsgIcon::Information, "Pedido bloqueado",
                                   rtl::Format("O bloqueio do DAV%.10d foi liberado.", numero));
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
                else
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
// opening over the lock takes none and its window closes leaving it, and the
// DAV list's Cancelar is refused, before it asks; the lock still names the
// other station's attachment.
TEST_F(BloqueioPedidoProgramaTest, ALockAnotherStationTookIsNeverGivenBackOrTakenOver) {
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
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar", [&] {
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, "cancelado"),
                                   ui::mrNo);
        });
        estados.push_back("Cancelar: " + StatusEBloqueio(id));
        dono = Texto("select bloqueio_conexao from roderad where id = :id", {{"id", id}});
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "its window closed on the held row: AT",
                                                 "another station's window took it: AT", "opened over the lock: AT",
                                                 "its window closed: PT", "Cancelar: PT"}));
    EXPECT_EQ(dono, std::to_string(outraConexao)) << "the lock still names the other station's attachment";
}

// The DAV list's Cancelar and Estornar on a DAV an order window holds refuse
// before they ask: the refusal (offering to free the lock, declined) is the
// first and only prompt, and the DAV stays as it was. Cancelar meets a window
// of this station; Estornar a cancelled DAV another station's window holds.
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
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnCancelar", [&] {
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, "cancelado"),
                                   ui::mrNo);
        });
        estados.push_back("Cancelar: " + StatusEBloqueio(id));
        const QPointer<TfrmPedido> janela(j);
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Fechar(*j);
        if (Aberta(principal, janela)) return falhas.push_back("the window closes");
        estados.push_back("closed: " + StatusEBloqueio(id));
        // Cancelled, and held by another station's window.
        Gravar("update roderad set status = 'C', bloqueado = 'T' where id = :id", {{"id", id}});
        NaListaDeDAVs(principal, dialogos, falhas, id, "btnEstornar", [&] {
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Pedido bloqueado", PerguntaLiberar(numero, "estornado"),
                                   ui::mrNo);
        });
        estados.push_back("Estornar: " + StatusEBloqueio(id));
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(estados, (std::vector<std::string>{"opened: AT", "Cancelar: AT", "closed: PF", "Estornar: CT"}));
}

}  // namespace
}  // namespace pedido_teste
