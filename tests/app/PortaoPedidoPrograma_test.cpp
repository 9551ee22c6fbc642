// Whether a step may act on an order, as two stations meet it in the running
// program: a step's question answered after the other station changed the
// order acts on the order as stored then, or refuses in words saying what it
// is now and where. Each station is a program process of its own on the
// suite's database, driven by keys and clicks; the database is read after
// each step.
#include "PedidosJanelasProgramaBase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"
#include "ui/DialogService.h"

#include <unistd.h>

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;
using roderad::TfrmMain;
using roderad::TfrmPedido;

class PortaoPedidoProgramaTest : public PedidosJanelasProgramaTest {
protected:
    // The list of `entrada`, the order's row, a click on `botao`; `esperar`
    // scripts what the click shows.
    static void NaLista(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, E entrada, std::int32_t id,
                        const char* botao, std::vector<std::string>& falhas,
                        const std::function<void()>& esperar = {}) {
        dialogos.ExpectDialog("frmListaRoderad", [&falhas, id, botao, esperar](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the order is in the list");
                return d.reject();
            }
            if (esperar) esperar();
            QTest::mouseClick(Controle<QPushButton>(lista, botao), Qt::LeftButton);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(entrada)->trigger();
        QApplication::processEvents();
    }
    // The other station's process, run to its end: its failure in words, or none.
    static std::string OutraEstacao(const std::string& caso) {
        TProcessoPrograma estacao(caso);
        const auto linha = estacao.Linha("", std::chrono::seconds(150));
        const auto fim = estacao.Terminar(std::chrono::seconds(60));
        if (!linha || *linha != "feito")
            return "the other station: " + linha.value_or("no answer") + "\n" + estacao.Saida();
        if (fim != 0) return "the other station ended with an error\n" + estacao.Saida();
        return {};
    }
    // The other station's side: `passo` in its program; "feito" once every
    // prompt it expected came.
    [[noreturn]] static void LadoDaOutraEstacao(
        const std::function<void(ui::test::ScriptedDialogs&, TfrmMain&, std::vector<std::string>&)>& passo) {
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        const int codigo =
            Executar("0", "admin123", dialogos, [&](TfrmMain& principal) { passo(dialogos, principal, falhas); });
        for (const std::string& f : falhas) Avisar("falha " + f);
        if (falhas.empty() && dialogos.Done()) Avisar("feito");
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }
    // The quotes' list, the quote's row, "Aprovar orçamento", "Aprovar": its DAV made.
    static void AprovarPelaLista(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::int32_t orcamento,
                                 std::vector<std::string>& falhas) {
        dialogos.ExpectDialog("frmListaRoderad", [&dialogos, &falhas, orcamento](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, orcamento)) {
                falhas.push_back("the quote is in the list");
                return d.reject();
            }
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&dialogos](QDialog& a) {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                 "Pedido gerado com sucesso sob No.: ");
                QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                QApplication::processEvents();
                if (a.isVisible()) a.reject();
            });
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
        QApplication::processEvents();
    }
    // A quote awaiting approval, made and finalised by a program run of its own: its id.
    static std::int32_t NovoOrcamento() {
        std::int32_t orcamento = 0;
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        EXPECT_EQ(Executar("0", "admin123", dialogos,
                           [&](TfrmMain& principal) { orcamento = OrcamentoFinalizado(dialogos, principal, falhas); }),
                  0);
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        return orcamento;
    }
    static std::string Bloqueio(std::int32_t id) {
        return Texto("select coalesce(bloqueado, 'F') from roderad where id = :id", {{"id", id}});
    }
    static std::int32_t PedidoDoOrcamento(std::int32_t orcamento) {
        return Valor("select coalesce(max(id), 0) from roderad where pedido_id_orig = :id and status <> 'C'",
                     {{"id", orcamento}})
            .AsInteger();
    }
    // In the other station's process: the DAV whose id the case carries
    // cancelled through the DAV list's Cancelar, answered Sim.
    static void CancelarNaOutraEstacao() {
        if (!ProcessoDoPrograma()) return;
        const std::int32_t id = std::stoi(CasoDoPrograma());
        LadoDaOutraEstacao([id](ui::test::ScriptedDialogs& dialogos, TfrmMain& principal,
                                std::vector<std::string>& falhas) {
            NaLista(dialogos, principal, E::AbrirDAV, id, "btnCancelar", falhas, [&dialogos] {
                dialogos
                    .ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido",
                                   "Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita",
                                   ui::mrYes)
                    .ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido", "O Pedido foi cancelado com sucesso!");
            });
        });
    }
    // The demo's first open cash DAV of company 01 with goods items, unlocked: its id.
    static std::int32_t DavAbertoComItens() {
        return Valor(
                   "select first 1 p.id from roderad p where p.tipo = 'V' and p.status = 'A' and p.acodempresa = '01' "
                   "and p.formapgto = '00' and coalesce(p.bloqueado, 'F') <> 'T' and exists (select 1 from "
                   "itemspedido i where i.pedido_id = p.id and i.status = 'E') order by p.id")
            .AsInteger();
    }
};

// Station 2, the quotes' list › Cancelar on a quote, "Deseja realmente
// cancelar…?" open; station 1 approves the quote (its DAV made). Station 2
// answers Sim: refused, naming the DAV; the quote stays approved and its DAV
// lives.
TEST_F(PortaoPedidoProgramaTest, AQuoteApprovedWhileItsCancelQuestionWasOpenIsNotCancelledAndNamesItsDAV) {
    if (ProcessoDoPrograma()) {
        const std::int32_t orcamento = std::stoi(CasoDoPrograma());
        LadoDaOutraEstacao(
            [orcamento](ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::vector<std::string>& falhas) {
                AprovarPelaLista(dialogos, principal, orcamento, falhas);
            });
    }

    const std::int32_t orcamento = NovoOrcamento();
    ASSERT_NE(orcamento, 0);
    ASSERT_EQ(Status(orcamento), "P");

    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::string outra;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           NaLista(dialogos, principal, E::AbrirOrcamento, orcamento, "btnCancelar", falhas, [&] {
                               dialogos
                                   .ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido",
                                                  "Deseja realmente cancelar o pedido? Esta operação não poderá ser "
                                                  "desfeita",
                                                  ui::mrYes)
                                   .WhileShown([&] {
                                       outra = OutraEstacao(std::to_string(orcamento));
                                       const std::int32_t dav = PedidoDoOrcamento(orcamento);
                                       dialogos.ExpectExceptionBox(rtl::Format(
                                           "O orçamento Nº %.10d foi aprovado (DAV Nº %.10d) e não pode ser "
                                           "cancelado.",
                                           Numero(orcamento), dav ? Numero(dav) : 0));
                                   });
                           });
                       }),
              0);
    EXPECT_EQ(outra, "");
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    const std::int32_t dav = PedidoDoOrcamento(orcamento);
    ASSERT_NE(dav, 0) << "station 1 made the DAV";
    EXPECT_EQ(Status(orcamento), "D") << "the quote stays approved";
    EXPECT_NE(Status(dav), "C") << "its DAV lives";
}

// Station 1, the DAV list › Editar on a finalised DAV, "Deseja reabrir o DAV
// … agora?" open; station 2 cancels the DAV (its goods given back). Station 1
// answers Sim: refused, saying it was cancelled and at which station; the DAV
// stays cancelled, no window opens and no goods are reserved again.
TEST_F(PortaoPedidoProgramaTest, ADAVCancelledWhileItsReopenQuestionWasOpenStaysCancelledAndTheClerkIsTold) {
    CancelarNaOutraEstacao();

    const std::int32_t id = DavAbertoComItens();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    Gravar("update roderad set status = 'P' where id = :id", {{"id", id}});
    const std::int32_t numero = Numero(id);
    auto historico = [id](const char* texto) {
        return Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes containing :t",
                     {{"id", id}, {"t", std::string(texto)}})
            .AsInteger();
    };

    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::string outra;
    bool janela = false;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           NaLista(dialogos, principal, E::AbrirDAV, id, "btnEditar", falhas, [&] {
                               dialogos
                                   .ExpectMessage(ui::MsgIcon::Warning, "Proteção de dados",
                                                  rtl::Format("Não é possível abrir um pedido que esteja finalizado "
                                                              "para alteração. Deseja reabrir o DAV Nº %.10d agora?",
                                                              numero),
                                                  ui::mrYes)
                                   .WhileShown([&] {
                                       outra = OutraEstacao(std::to_string(id));
                                       const rtl::Variant estacao =
                                           Valor("select estacao_status from roderad where id = :id", {{"id", id}});
                                       if (estacao.IsNull()) falhas.push_back("the cancelling station is recorded");
                                       dialogos.ExpectExceptionBox(rtl::Format(
                                           "O DAV Nº %.10d foi cancelado na estação %d e não pode ser reaberto.",
                                           numero, estacao.IsNull() ? 0 : estacao.AsInteger()));
                                   });
                           });
                           TfrmPedido* j = Janela<TfrmPedido>(principal);
                           janela = j && Id(*j) == id;
                       }),
              0);
    EXPECT_EQ(outra, "");
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_FALSE(janela) << "no window opens on the cancelled DAV";
    EXPECT_EQ(Status(id), "C");
    EXPECT_EQ(historico("ESTORNADO"), 0) << "nothing reversed it";
    EXPECT_EQ(Valor("select coalesce(sum(quant), 0) from estoq_reserv where pedido_id = :id", {{"id", id}}).AsDouble(),
              0.0)
        << "its goods stay given back";
}

// A finalised DAV; station 2 cancels it through the DAV list while station
// 1's program runs. Station 1 then starts its picking on its own
// connection (the warehouse's follow-up window that offers the step is not
// part of this program, so the step is called as that window would): refused,
// saying it was cancelled and at which station; nothing of the step is
// written, even once station 1 commits.
TEST_F(PortaoPedidoProgramaTest, APickingStartedOnAnOrderAnotherStationCancelledIsRefusedInWordsAndWritesNothing) {
    CancelarNaOutraEstacao();

    const std::int32_t id = DavAbertoComItens();
    ASSERT_NE(id, 0) << "the demo has an open cash DAV with items";
    Gravar("update roderad set status = 'P', cd_usu_sep = null where id = :id", {{"id", id}});
    const std::int32_t numero = Numero(id);
    auto separacao = [id] {
        return Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes containing 'SEPARAÇÃO'",
                     {{"id", id}})
            .AsInteger();
    };

    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::string outra, recusa, esperada;
    EXPECT_EQ(
        Executar(
            "0", "admin123", dialogos,
            [&](TfrmMain&) {
                outra = OutraEstacao(std::to_string(id));
                const rtl::Variant estacao = Valor("select estacao_status from roderad where id = :id", {{"id", id}});
                if (estacao.IsNull()) falhas.push_back("the cancelling station is recorded");
                esperada = rtl::Format(
                    "O Pedido/OS informado não está Aguardando Separação: o DAV Nº %.10d foi cancelado na "
                    "estação %d e não pode ser posto em separação.",
                    numero, estacao.IsNull() ? 0 : estacao.AsInteger());
                db::Transaction& tx = brevanto::Connection->Transaction();
                try {
                    brevanto::TBaseRoderad::IniciarSeparacao("V", numero, 11, brevanto::Connection->Database(), tx);
                    falhas.push_back("the picking started on the cancelled order");
                } catch (const std::exception& e) {
                    recusa = e.what();
                }
                // Whatever the step left in the station's transaction is committed.
                tx.CommitRetaining();
            }),
        0);
    EXPECT_EQ(outra, "");
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(recusa, esperada);
    EXPECT_EQ(Status(id), "C");
    EXPECT_EQ(Texto("select cd_usu_sep from roderad where id = :id", {{"id", id}}), "<null>");
    EXPECT_EQ(separacao(), 0) << "no history line of the picking";
}

// Station 1 edits a quote, a product code typed and not posted, and closes
// it (Fechar): "Deseja salvar…?" open, station 2 approves the quote. Station 1
// answers Não: the box says the quote was approved and the window closes, as
// it says, giving its lock back; the quote stays approved.
TEST_F(PortaoPedidoProgramaTest, AWindowWhoseQuoteWasApprovedWhileItsCloseQuestionWasOpenClosesAsItSays) {
    if (ProcessoDoPrograma()) {
        const std::int32_t orcamento = std::stoi(CasoDoPrograma());
        LadoDaOutraEstacao(
            [orcamento](ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::vector<std::string>& falhas) {
                AprovarPelaLista(dialogos, principal, orcamento, falhas);
            });
    }
    const std::int32_t orcamento = NovoOrcamento();
    ASSERT_NE(orcamento, 0);

    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::string outra;
    bool fechada = false;
    std::string bloqueioAberta;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           NaLista(dialogos, principal, E::AbrirOrcamento, orcamento, "btnEditar", falhas);
                           TfrmPedido* j = Janela<TfrmPedido>(principal);
                           if (!j || Id(*j) != orcamento) return falhas.push_back("Editar opens the quote");
                           bloqueioAberta = Bloqueio(orcamento);
                           const QPointer<TfrmPedido> janela(j);
                           QTest::keyClicks(Controle<QLineEdit>(j, "edtCodigoProduto"), CodigoBarras(Produto(1)));
                           dialogos
                               .ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar",
                                                        "Deseja salvar as alterações realizadas?", ui::mrNo)
                               .WhileShown([&] {
                                   outra = OutraEstacao(std::to_string(orcamento));
                                   dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar", "aprovado");
                               });
                           Acao(*j, "actFecha");
                           QApplication::processEvents();
                           QApplication::processEvents();
                           fechada = janela.isNull() || !janela->isVisible();
                       }),
              0);
    EXPECT_EQ(outra, "");
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(bloqueioAberta, "T") << "the window held the quote";
    EXPECT_TRUE(fechada) << "the window closes as its box says";
    EXPECT_EQ(Status(orcamento), "D");
    EXPECT_EQ(Bloqueio(orcamento), "F") << "its lock went back with it";
    EXPECT_NE(PedidoDoOrcamento(orcamento), 0);
}

// A station saves a new quote (its window takes the lock) and is killed. The
// quote's opening at another station gives the dead station's lock back by
// itself, as a DAV's and a pre-sale's do: its window takes it over and gives it
// back on closing.
TEST_F(PortaoPedidoProgramaTest, AQuotesLockLeftByAStationThatWasKilledGoesBackAsADAVsDoes) {
    if (ProcessoDoPrograma()) {
        ui::test::ScriptedDialogs dialogos;
        const int codigo = Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = Novo(principal, E::LancamentoOrcamento, ClienteDemo());
            if (!j) return Avisar("falha no quote window");
            Item(*j, Produto());
            Avisar("salvo " + std::to_string(Id(*j)));
            // The window stays open, holding the quote, until the station is killed.
            for (;;) QTest::qWait(50);
        });
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }
    TProcessoPrograma estacao;
    const std::optional<std::string> salvo = estacao.Linha("salvo ", std::chrono::seconds(150));
    ASSERT_TRUE(salvo) << estacao.Saida();
    const std::int32_t orcamento = std::stoi(*salvo);
    ASSERT_NE(orcamento, 0);
    EXPECT_EQ(Bloqueio(orcamento), "T") << "the saving window took the lock\n" << estacao.Saida();
    const pid_t pid = estacao.Pid();
    estacao.Sinal(SIGKILL);
    estacao.Terminar(std::chrono::seconds(30));
    bool encerrada = false;
    for (int i = 0; i < 600 && !encerrada; ++i) {
        encerrada = Valor("select count(*) from mon$attachments where mon$remote_pid = :pid",
                          {{"pid", static_cast<std::int32_t>(pid)}})
                        .AsInteger() == 0;
        if (!encerrada) QTest::qWait(100);
    }
    ASSERT_TRUE(encerrada) << "the server lets the killed station's attachment go";
    ASSERT_EQ(Bloqueio(orcamento), "T") << "the dead station's lock is still there";

    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::string aberta, fechada;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           NaLista(dialogos, principal, E::AbrirOrcamento, orcamento, "btnEditar", falhas);
                           TfrmPedido* j = Janela<TfrmPedido>(principal);
                           if (!j || Id(*j) != orcamento) return falhas.push_back("Editar opens the quote");
                           aberta = Bloqueio(orcamento) +
                                    Texto(
                                        "select iif(r.bloqueio_conexao = (select first 1 m.conexao from "
                                        "mon_attachments m where m.mon_remote_pid = :pid order by "
                                        "m.mon_attachment_id desc), 'own', 'other') from roderad r where r.id = :id",
                                        {{"id", orcamento}, {"pid", static_cast<std::int32_t>(::getpid())}});
                           dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento",
                                                            "anote o Nº do Orçamento");
                           Acao(*j, "actFecha");
                           QApplication::processEvents();
                           fechada = Bloqueio(orcamento);
                       }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(aberta, "Town") << "the opening took the dead station's lock over";
    EXPECT_EQ(fechada, "F") << "its window gave it back on closing";
}

// The quotes' list's "Enviar e-mail" cell on an approved quote refuses as its
// order window does, naming the DAV made from it: nothing is mailed.
TEST_F(PortaoPedidoProgramaTest, TheQuoteListsMailCellRefusesAnApprovedQuoteNamingItsDAV) {
    const std::int32_t orcamento = NovoOrcamento();
    ASSERT_NE(orcamento, 0);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           AprovarPelaLista(dialogos, principal, orcamento, falhas);
                           const std::int32_t dav = PedidoDoOrcamento(orcamento);
                           if (dav == 0) return falhas.push_back("the approval makes a DAV");
                           const std::string numeroDav = rtl::Format("DAV Nº %.6d", Numero(dav));
                           dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
                               auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                               if (!EscolherLinha(lista, orcamento)) {
                                   falhas.push_back("the quote is in the list");
                                   return d.reject();
                               }
                               dialogos.ExpectExceptionBox(rtl::Format(
                                   "O orçamento Nº %.6d já foi aprovado e gerou o %s. Um orçamento aprovado não é "
                                   "impresso nem enviado por e-mail: use o %s.",
                                   Numero(orcamento), numeroDav, numeroDav));
                               lista.dbgResultadosCellClick(0);  // the row's "Enviar e-mail"
                               d.reject();
                           });
                           principal.Acao(E::AbrirOrcamento)->trigger();
                           QApplication::processEvents();
                       }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Status(orcamento), "D");
}

}  // namespace
}  // namespace janelas_teste
