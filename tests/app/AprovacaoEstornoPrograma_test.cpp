// A quote's approval and an order's reversal as store staff meet them in the
// running program: a quote approved from its own window, or at another
// station while a window holds it, stays approved when that window closes and
// is never approved into a second order; an approval whose quote another
// station changed while its dialog was open is refused, and one made first
// leaves the quote as its DAV was made from it; an order merged into another
// one is not reversed, and a quote's reversal reserves no stock. Driven by
// keys and clicks through the program's own start (the other station in a
// process of its own), the database read after each step.
#include "PedidosJanelasProgramaBase.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/fmCancPedido.h"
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

const char* const kNaoAprovavel = "Não é possível aprovar um orçamento que não esteja aguardando pagamento ou aberto";
const char* const kAprovadoForaDaJanela =
    "Este orçamento foi aprovado fora desta janela e não pode mais ser alterado. Nada desta janela foi gravado: as "
    "alterações não salvas serão descartadas e a janela será fechada.";

class AprovacaoEstornoProgramaTest : public PedidosJanelasProgramaTest {
protected:
    static int PedidosDoOrcamento(std::int32_t orcamento) {
        return Valor("select count(*) from roderad where pedido_id_orig = :id", {{"id", orcamento}}).AsInteger();
    }

    // "Abrir Orçamento", the quote's row, "Editar": its window.
    static TfrmPedido* EditarOrcamento(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::int32_t id,
                                       std::vector<std::string>& falhas) {
        dialogos.ExpectDialog("frmListaRoderad", [&falhas, id](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the quote is in the list");
                return d.reject();
            }
            QTest::mouseClick(Controle<QPushButton>(lista, "btnEditar"), Qt::LeftButton);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
        QApplication::processEvents();
        TfrmPedido* j = Ativa<TfrmPedido>(principal);
        if (!j || Id(*j) != id) {
            falhas.push_back("Editar opens the quote's window");
            return nullptr;
        }
        return j;
    }
    // What a quote and the order made from it must agree on: the live items
    // (product, quantity, unit price), the total, the surcharge, the freight
    // and the payment method.
    static std::string Conteudo(std::int32_t id) {
        return Texto(
            "select (select list(produto_id || ' ' || qtde || ' ' || valorunit, ', ') from (select produto_id, qtde, "
            "valorunit from itemspedido where pedido_id = r.id and status <> 'C' order by item_id)) || ' | ' || "
            "r.valorpedido || ' ' || coalesce(r.nvaloracres, 0) || ' ' || coalesce(r.vr_frete, 0) || ' ' || "
            "r.formapgto from roderad r where r.id = :id",
            {{"id", id}});
    }
    static std::int32_t PedidoDoOrcamento(std::int32_t orcamento) {
        return Valor("select coalesce(max(id), 0) from roderad where pedido_id_orig = :id and status <> 'C'",
                     {{"id", orcamento}})
            .AsInteger();
    }
    // A file whose existence tells the other station's process to go on.
    static std::string Sinal(const std::string& nome) {
        const std::string caminho =
            (std::filesystem::temp_directory_path() / ("roderad-aprovacao-" + nome + "-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove(caminho);
        return caminho;
    }
    // Waits (the window's events going on) until the file exists; whether it does.
    static bool AguardarArquivo(const std::string& caminho) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(caminho) && std::chrono::steady_clock::now() < limite) QTest::qWait(2);
        return std::filesystem::exists(caminho);
    }

    // "Abrir Orçamento", the quote's row, "Aprovar orçamento": `aprovacao`
    // runs with the approval dialog and closes it.
    static void AprovacaoPelaLista(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::int32_t orcamento,
                                   std::vector<std::string>& falhas, std::function<void(QDialog&)> aprovacao) {
        dialogos.ExpectDialog("frmListaRoderad", [&dialogos, &falhas, orcamento, aprovacao](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, orcamento)) {
                falhas.push_back("the quote is in the list");
                return d.reject();
            }
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", aprovacao);
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
    }
    // Every column of the order but its window lock, one "NAME=value" line each.
    static std::string LinhaArmazenada(std::int32_t id) {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        std::vector<std::string> colunas;
        {
            db::Statement& st =
                db::Open(*d, tx,
                         "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = 'RODERAD' "
                         "and trim(rdb$field_name) not in ('BLOQUEADO', 'BLOQUEIO_CONEXAO') order by "
                         "rdb$field_position");
            while (st.Fetch()) colunas.push_back(st.AsString(0));
            st.Close();
        }
        std::string sql = "select ";
        for (std::size_t k = 0; k < colunas.size(); ++k)
            sql += (k ? ", cast(" : "cast(") + colunas[k] + " as varchar(4000))";
        db::Statement& st = db::Open(*d, tx, sql + " from roderad where id = :id", {{"id", id}});
        std::string r;
        if (st.Fetch())
            for (std::size_t k = 0; k < colunas.size(); ++k) {
                const int i = static_cast<int>(k);
                r += colunas[k] + "=" + (st.IsNull(i) ? std::string("<null>") : st.AsString(i)) + "\n";
            }
        st.Close();
        tx.Commit();
        return r;
    }
    static int Historico(std::int32_t id) {
        return Valor("select count(*) from roderad_hist where pedido_id = :id", {{"id", id}}).AsInteger();
    }
    // Station 2, a program in a process of its own, approves the quote from
    // the quotes' list; a failure said, or none.
    static std::string AprovarNaOutraEstacao(std::int32_t orcamento) {
        TProcessoPrograma estacao(std::to_string(orcamento));
        const auto linha = estacao.Linha("", std::chrono::seconds(150));
        const auto fim = estacao.Terminar(std::chrono::seconds(60));
        if (!linha || *linha != "feito") return "station 2: " + linha.value_or("no answer") + "\n" + estacao.Saida();
        if (fim != 0) return "station 2 ended with an error\n" + estacao.Saida();
        return {};
    }

    // "Abrir Orçamento", another quote's row, "Aprovar orçamento", and in the
    // approval dialog the quote's number typed and left: refused with `recusa`.
    static void AprovarDeNovo(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::int32_t orcamento,
                              const std::string& recusa, std::vector<std::string>& falhas) {
        const std::int32_t outro =
            Valor(
                "select first 1 id from roderad where tipo = 'O' and status in ('A', 'P') and acodempresa = '01' "
                "and pedido_id_orig is null and id <> :id order by id",
                {{"id", orcamento}})
                .AsInteger();
        dialogos.ExpectDialog("frmListaRoderad", [&dialogos, &falhas, outro, orcamento, recusa](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, outro)) {
                falhas.push_back("another quote is in the list");
                return d.reject();
            }
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&dialogos, &falhas, orcamento, recusa](QDialog& a) {
                auto* numero = Controle<QLineEdit>(a, "edtNumOrcamento");
                numero->setFocus();
                numero->selectAll();
                QTest::keyClicks(numero, QString::number(Numero(orcamento)));
                dialogos.ExpectExceptionBox(recusa);
                QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                QApplication::processEvents();
                if (Controle<QPushButton>(a, "btnAprovar")->isEnabled())
                    falhas.push_back("\"Aprovar\" stays disabled for the refused quote");
                a.reject();
            });
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
    }
};

// Abrir Orçamento › Editar, "Aprovar" › "Aprovar" in the quote's window: the
// DAV is made and the window takes the approved status. "Fechar" closes the
// window without finalising the approved quote again (no second "PEDIDO
// FINALIZADO"), and it stays approved; approving it again (its number typed
// in the approval dialog) is refused: one DAV, its goods reserved once.
TEST_F(AprovacaoEstornoProgramaTest, AQuoteApprovedFromItsWindowStaysApprovedWhenItClosesAndIsNotApprovedAgain) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0;
    std::string statusNaJanela;
    const std::string produto = Produto();
    const double reservadoAntes =
        Valor("select coalesce(sum(quant), 0) from estoq_reserv where acodproduto = :p", {{"p", produto}}).AsDouble();
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           orcamento = OrcamentoFinalizado(dialogos, principal, falhas);
                           if (!orcamento) return;
                           TfrmPedido* j = EditarOrcamento(dialogos, principal, orcamento, falhas);
                           if (!j) return;
                           if (!Controle<QAction>(j, "actAprovar")->isEnabled())
                               return falhas.push_back("\"Aprovar\" is enabled for the quote awaiting approval");
                           dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                               dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                                "Pedido gerado com sucesso sob No.: ");
                               QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                               a.reject();
                           });
                           Acao(*j, "actAprovar");
                           statusNaJanela = j->Editor().Documento().Cabecalho().STATUS;
                           if (Controle<QAction>(j, "actAprovar")->isEnabled())
                               falhas.push_back("\"Aprovar\" is disabled once the quote is approved");
                           Acao(*j, "actFecha");
                           QApplication::processEvents();
                           if (Janela<TfrmPedido>(principal)) falhas.push_back("the quote window closes");
                           AprovarDeNovo(dialogos, principal, orcamento, kNaoAprovavel, falhas);
                       }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(orcamento, 0);
    EXPECT_EQ(statusNaJanela, "D") << "the window holds the status the approval stored";
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", orcamento}}), "D");
    EXPECT_EQ(PedidosDoOrcamento(orcamento), 1);
    EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO FINALIZADO'",
                    {{"id", orcamento}})
                  .AsInteger(),
              1)
        << "the approved quote is not finalised again";
    EXPECT_DOUBLE_EQ(
        Valor("select coalesce(sum(quant), 0) from estoq_reserv where acodproduto = :p", {{"p", produto}}).AsDouble(),
        reservadoAntes + 1)
        << "the DAV's unit is reserved once";
}

// Another station's save holds the quote's row (its transaction, opened by
// the test, not committed) when the clerk presses "Aprovar" in the approval
// dialog: the refusal comes after one wait for the row, never two (the
// server's count of record waits of the program's attachment grows by one),
// and nothing is made.
TEST_F(AprovacaoEstornoProgramaTest, AQuoteRowAnotherTransactionHoldsCostsTheApprovalOneWait) {
    // The server's count of the attachment's waits for a record.
    auto esperas = [](std::int64_t conexao) {
        return Valor(
                   "select r.mon$record_waits from mon$attachments a join mon$record_stats r on r.mon$stat_id = "
                   "a.mon$stat_id where a.mon$attachment_id = :c",
                   {{"c", conexao}})
            .AsInt64();
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0;
    std::int64_t espera = -1;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           orcamento = OrcamentoFinalizado(dialogos, principal, falhas);
                           if (!orcamento) return;
                           // The program's attachment.
                           const std::int64_t conexao = brevanto::Connection->Database().AttachmentId();
                           AprovacaoPelaLista(dialogos, principal, orcamento, falhas, [&](QDialog& a) {
                               const std::unique_ptr<db::Database> outra = Conectar();
                               db::Transaction tx(*outra, {"read_committed", "rec_version", "nowait"});
                               tx.Start();
                               db::Run(*outra, tx, "update roderad set modify = coalesce(modify, 0) + 1 where id = :id",
                                       {{"id", orcamento}});
                               const std::int64_t antes = esperas(conexao);
                               dialogos.ExpectExceptionBox(
                                   "O orçamento está sendo alterado em outra estação neste momento. Nada foi "
                                   "aprovado e nenhum pedido foi gerado: feche a aprovação e abra-a novamente para "
                                   "ver o orçamento como ficou gravado antes de aprová-lo.");
                               QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                               QApplication::processEvents();
                               espera = esperas(conexao) - antes;
                               tx.Rollback();
                               a.reject();
                           });
                       }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(orcamento, 0);
    EXPECT_EQ(espera, 1) << "one wait for the held row";
    EXPECT_EQ(PedidosDoOrcamento(orcamento), 0);
    EXPECT_NE(Texto("select status from roderad where id = :id", {{"id", orcamento}}), "D") << "not approved";
}

// Station 1 has a quote open in its window, awaiting approval, and changes its
// payment method to 06 PIX; station 2 approves the quote from the quotes'
// list (its DAV paid as the quote was stored). Whatever station 1's window
// does next with the quote ("Fechar", F2, F8, a product posted, "Aprovar"),
// it writes nothing: it says in words that the quote was approved outside the
// window and that its changes are not kept, and closes. "Imprimir" refuses
// in words naming the DAV made from the quote, and the window stays until
// "Fechar". The quote stays as the approval left it in every column, with no
// history line added (no second "PEDIDO FINALIZADO"), and it and its DAV
// agree on everything the approval copied, the payment method included.
TEST_F(AprovacaoEstornoProgramaTest, AQuoteApprovedAtAnotherStationIsNeverWrittenByTheWindowStillHoldingIt) {
    if (ProcessoDoPrograma()) {
        // Station 2: approves the quote named from the quotes' list.
        const std::int32_t orcamento = std::stoi(CasoDoPrograma());
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        const int codigo = Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            AprovacaoPelaLista(dialogos, principal, orcamento, falhas, [&](QDialog& a) {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                 "Pedido gerado com sucesso sob No.: ");
                QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                a.reject();
            });
        });
        Avisar(!falhas.empty() ? "falha " + falhas.front() : dialogos.Done() ? "feito" : "falha prompts pendentes");
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    using TGesto = std::function<void(TfrmPedido&, ui::test::ScriptedDialogs&, std::vector<std::string>&)>;
    const TGesto fechar = [](TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", kAprovadoForaDaJanela);
        Acao(j, "actFecha");
    };
    struct Caso {
        const char* nome;
        TGesto gesto;
    } casos[] = {
        {"Fechar", fechar},
        {"F2",
         [](TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
             dialogos.ExpectExceptionBox(kAprovadoForaDaJanela);
             Controle<QLineEdit>(&j, "edtCodigoProduto")->setFocus();
             Tecla(nullptr, Qt::Key_F2);
         }},
        {"F8",
         [](TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
             dialogos
                 .ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                                 ui::mrYes)
                 .ExpectExceptionBox(kAprovadoForaDaJanela);
             Acao(j, "actFinaliza");
         }},
        {"a product posted",
         [](TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
             dialogos.ExpectExceptionBox(kAprovadoForaDaJanela);
             Item(j, Produto(1));
         }},
        {"Aprovar",
         [](TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::vector<std::string>&) {
             dialogos.ExpectExceptionBox(kAprovadoForaDaJanela);
             Acao(j, "actAprovar");
         }},
        {"Imprimir, then Fechar",
         [fechar](TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::vector<std::string>& falhas) {
             const std::int32_t orcamento = Id(j);
             const std::int32_t dav = PedidoDoOrcamento(orcamento);
             dialogos.ExpectExceptionBox(
                 rtl::Format("O orçamento Nº %.6d já foi aprovado e gerou o DAV Nº %.6d. Um orçamento aprovado não é "
                             "impresso nem enviado por e-mail: use o DAV Nº %.6d.",
                             Numero(orcamento), Numero(dav), Numero(dav)));
             Acao(j, "actImprimir");
             QApplication::processEvents();
             if (!j.isVisible()) return falhas.push_back("the refused print keeps the window");
             fechar(j, dialogos, falhas);
         }},
    };

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t orcamento = 0;
        std::string formaNaJanela, aprovado, depois;
        int historicoAprovado = -1;
        bool fechada = false;
        EXPECT_EQ(Executar("0", "admin123", dialogos,
                           [&](TfrmMain& principal) {
                               orcamento = OrcamentoFinalizado(dialogos, principal, falhas);
                               if (!orcamento) return;
                               TfrmPedido* j = EditarOrcamento(dialogos, principal, orcamento, falhas);
                               if (!j) return;
                               // 06 PIX chosen with the arrows and left with Tab.
                               QComboBox* lista = Controle<QComboBox>(j, "cboFormasPgto");
                               const int pix = lista->findText("06", Qt::MatchStartsWith);
                               if (pix < 0 || lista->currentIndex() == pix)
                                   return falhas.push_back("PIX is offered and not yet chosen");
                               lista->setFocus(Qt::TabFocusReason);
                               for (int k = 0; k < 20 && lista->currentIndex() != pix; ++k)
                                   Tecla(lista, lista->currentIndex() < pix ? Qt::Key_Down : Qt::Key_Up);
                               Tecla(lista, Qt::Key_Tab);
                               formaNaJanela = j->Editor().Documento().Cabecalho().FORMAPGTO;
                               // Station 2 approves it meanwhile.
                               if (const std::string f = AprovarNaOutraEstacao(orcamento); !f.empty())
                                   return falhas.push_back(f);
                               aprovado = LinhaArmazenada(orcamento);
                               historicoAprovado = Historico(orcamento);
                               const QPointer<TfrmPedido> janela(j);
                               caso.gesto(*j, dialogos, falhas);
                               QApplication::processEvents();
                               QApplication::processEvents();
                               fechada = !janela && !Janela<TfrmPedido>(principal);
                               depois = LinhaArmazenada(orcamento);
                           }),
                  0);
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(orcamento, 0);
        EXPECT_EQ(formaNaJanela, "06") << "the window holds the method changed";
        EXPECT_TRUE(fechada) << "the window closes";
        EXPECT_EQ(Status(orcamento), "D");
        ASSERT_NE(aprovado, "");
        EXPECT_EQ(depois, aprovado) << "every column of the quote as the approval left it";
        EXPECT_EQ(LinhaArmazenada(orcamento), aprovado);
        EXPECT_EQ(Historico(orcamento), historicoAprovado) << "no history line after the approval";
        EXPECT_EQ(PedidosDoOrcamento(orcamento), 1);
        const std::int32_t dav = PedidoDoOrcamento(orcamento);
        ASSERT_NE(dav, 0);
        EXPECT_NE(Texto("select formapgto from roderad where id = :id", {{"id", orcamento}}), "06");
        EXPECT_EQ(Conteudo(dav), Conteudo(orcamento)) << "the DAV and its quote agree";
    }
}

// Two stations on one quote awaiting approval, in both orders of events.
// Station 1 has the quote open in its window; station 2 opens its approval
// from the quotes' list.
// - Station 1 posts a second item while station 2's approval dialog is open
//   (its save stores the quote with two items), then station 2 presses
//   "Aprovar": refused in words, nothing made (no DAV, the quote awaiting
//   approval with the two items station 1 stored).
// - Station 2 presses "Aprovar" first: the DAV is made; then station 1's post
//   is refused in words and the quote stays approved as its DAV was made
//   from it.
// Either way a quote approved and its DAV agree: the DAV's live items, total,
// surcharge, freight and payment method are the quote's.
TEST_F(AprovacaoEstornoProgramaTest, AnApprovalMakesItsDAVFromTheQuoteAsStoredOrRefusesWhateverOrderTwoStationsActIn) {
    const char* const kAlterado =
        "O orçamento foi alterado em outra estação depois que esta aprovação o leu. Nada foi aprovado e nenhum pedido "
        "foi gerado: feche a aprovação e abra-a novamente para ver o orçamento como está gravado antes de aprová-lo.";
    if (ProcessoDoPrograma()) {
        // Station 1: "<order>|<quote id>|<signal files' stem>".
        const std::string caso = CasoDoPrograma();
        const std::size_t a = caso.find('|'), b = caso.find('|', a + 1);
        const std::string ordem = caso.substr(0, a);
        const std::int32_t orcamento = std::stoi(caso.substr(a + 1, b - a - 1));
        const std::string sinal = caso.substr(b + 1);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        const int codigo = Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = EditarOrcamento(dialogos, principal, orcamento, falhas);
            if (!j) return;
            Avisar("aberto " + j->Editor().Documento().Cabecalho().STATUS);
            if (!AguardarArquivo(sinal + ".lancar")) return falhas.push_back("told to post");
            // After the approval the post is refused as a change made outside
            // the window, which closes.
            const QPointer<TfrmPedido> janela(j);
            if (ordem == "aprovar") dialogos.ExpectExceptionBox(kAprovadoForaDaJanela);
            Item(*j, Produto(1));
            QApplication::processEvents();
            Avisar("lancado " + (janela ? std::to_string(j->Editor().Documento().QtdeItens()) : "fechada"));
            if (!AguardarArquivo(sinal + ".fechar")) return falhas.push_back("told to close");
            if (janela) {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento",
                                                 "anote o Nº do Orçamento");
                Acao(*j, "actFecha");
                QApplication::processEvents();
            }
            if (Janela<TfrmPedido>(principal)) falhas.push_back("the quote window closes");
        });
        for (const std::string& f : falhas) Avisar("falha " + f);
        Avisar(dialogos.Done() ? "fechado" : "fechado com prompts pendentes");
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    for (const std::string ordem : {"lancar", "aprovar"}) {
        SCOPED_TRACE(ordem == "lancar" ? "the post first" : "the approval first");
        // The quote, awaiting approval with one item.
        std::int32_t orcamento = 0;
        {
            ui::test::ScriptedDialogs dialogos;
            std::vector<std::string> falhas;
            EXPECT_EQ(
                Executar("0", "admin123", dialogos,
                         [&](TfrmMain& principal) { orcamento = OrcamentoFinalizado(dialogos, principal, falhas); }),
                0);
            for (const std::string& f : falhas) ADD_FAILURE() << f;
            EXPECT_TRUE(dialogos.Done());
        }
        ASSERT_NE(orcamento, 0);
        ASSERT_EQ(Status(orcamento), "P");
        const std::string umItem = Conteudo(orcamento);
        const std::string valorLido = rtl::FormatFloat(
            ",0.00", Valor("select valorpedido from roderad where id = :id", {{"id", orcamento}}).AsDouble());

        const std::string sinal = Sinal(ordem);
        TProcessoPrograma estacao1(ordem + "|" + std::to_string(orcamento) + "|" + sinal);
        const std::optional<std::string> aberto = estacao1.Linha("aberto ", std::chrono::seconds(90));
        ASSERT_TRUE(aberto) << estacao1.Saida();
        std::optional<std::string> lancado;
        auto lancar = [&] {
            std::ofstream(sinal + ".lancar") << "1";
            lancado = estacao1.Linha("lancado ", std::chrono::seconds(90));
        };

        // Station 2: the quotes' list, the quote's row, "Aprovar orçamento".
        std::string valorNaAprovacao;
        {
            ui::test::ScriptedDialogs dialogos;
            std::vector<std::string> falhas;
            EXPECT_EQ(
                Executar("0", "admin123", dialogos,
                         [&](TfrmMain& principal) {
                             AprovacaoPelaLista(dialogos, principal, orcamento, falhas, [&](QDialog& a) {
                                 valorNaAprovacao = Controle<QLineEdit>(a, "edtValorOrcamento")->text().toStdString();
                                 if (ordem == "lancar") {
                                     // Station 1 posts while the dialog is open.
                                     lancar();
                                     dialogos.ExpectExceptionBox(kAlterado);
                                 } else {
                                     dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                                      "Pedido gerado com sucesso sob No.: ");
                                 }
                                 QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                                 QApplication::processEvents();
                                 Capturar(a, QString::fromStdString("aprovacao-" + ordem));
                                 a.reject();
                             });
                         }),
                0);
            for (const std::string& f : falhas) ADD_FAILURE() << "station 2: " << f;
            EXPECT_TRUE(dialogos.Done());
        }
        // The approval first: station 1 posts after it committed.
        if (ordem == "aprovar") lancar();
        ASSERT_TRUE(lancado) << estacao1.Saida();
        std::ofstream(sinal + ".fechar") << "1";
        const std::optional<std::string> fechado = estacao1.Linha("fechado", std::chrono::seconds(90));
        ASSERT_TRUE(fechado) << estacao1.Saida();
        EXPECT_EQ(*fechado, "") << estacao1.Saida();
        EXPECT_EQ(estacao1.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << estacao1.Saida();
        for (const std::string& aviso : estacao1.Avisos()) EXPECT_NE(aviso.rfind("falha ", 0), 0u) << aviso;
        EXPECT_EQ(estacao1.Saida().find("Failure"), std::string::npos) << estacao1.Saida();
        std::filesystem::remove(sinal + ".lancar");
        std::filesystem::remove(sinal + ".fechar");

        const std::int32_t dav = PedidoDoOrcamento(orcamento);
        if (ordem == "lancar") {
            EXPECT_EQ(*lancado, "2") << "station 1's save stores the second item";
            EXPECT_EQ(PedidosDoOrcamento(orcamento), 0) << "the refused approval makes nothing";
            EXPECT_EQ(Status(orcamento), "P");
            EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", orcamento}}).AsInteger(),
                      2);
            EXPECT_NE(Conteudo(orcamento), umItem);
        } else {
            EXPECT_EQ(*lancado, "fechada") << "station 1's post is refused and its window closes";
            EXPECT_EQ(PedidosDoOrcamento(orcamento), 1);
            EXPECT_EQ(Status(orcamento), "D");
            EXPECT_EQ(Conteudo(orcamento), umItem) << "the approved quote as its DAV was made from it";
            ASSERT_NE(dav, 0);
            EXPECT_EQ(Conteudo(dav), Conteudo(orcamento)) << "the DAV agrees with the quote";
            EXPECT_EQ(Texto("select valorpedido from roderad where id = :id", {{"id", dav}}),
                      Texto("select valorpedido from roderad where id = :id", {{"id", orcamento}}));
        }
        EXPECT_EQ(valorNaAprovacao, valorLido) << "the dialog shows the quote as it read it";
    }
}

// Abrir Orçamento › the quote's row › "Aprovar orçamento" for a quote whose
// product had one unit left, which another station's order took while the
// approval dialog was open: "Aprovar" is refused for lack of stock, naming the
// product, and nothing is stored (no DAV, the quote still awaiting approval,
// the sector at zero with the unit reserved by the other order alone).
TEST_F(AprovacaoEstornoProgramaTest, AQuoteWhoseLastUnitAnotherOrderTookIsRefusedNamingTheProductAndStoresNothing) {
    const std::string produto = Produto(4);
    const db::NamedValues p{{"p", produto}};
    const auto setor = [&p](const char* coluna) {
        return Valor(std::string("select ") + coluna + " from produtos_estoque where acodproduto = :p and setor_id = 1",
                     p)
            .AsDouble();
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0;
    double reservadoAntes = 0;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           orcamento = OrcamentoFinalizado(dialogos, principal, falhas, produto);
                           if (!orcamento) return;
                           // The last unit of the sales sector.
                           Gravar(
                               "update produtos_estoque set nestoqatual = 1 where acodproduto = :p and "
                               "setor_id = 1",
                               p);
                           reservadoAntes = setor("nestoqreserv");
                           AprovacaoPelaLista(dialogos, principal, orcamento, falhas, [&](QDialog& a) {
                               // Another station's order takes the unit.
                               Gravar(
                                   "update produtos_estoque set nestoqatual = nestoqatual - 1, nestoqreserv "
                                   "= nestoqreserv + 1 where acodproduto = :p and setor_id = 1",
                                   p);
                               dialogos.ExpectExceptionBox(
                                   "Não há estoque disponível no setor p/ vendas.\r\nProduto: " + produto);
                               QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                               a.reject();
                           });
                       }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(orcamento, 0);
    EXPECT_EQ(PedidosDoOrcamento(orcamento), 0);
    EXPECT_EQ(Status(orcamento), "P");
    EXPECT_DOUBLE_EQ(setor("nestoqatual"), 0);
    EXPECT_DOUBLE_EQ(setor("nestoqreserv"), reservadoAntes + 1) << "the unit is the other order's alone";
}

// A DAV merged into another one (its window's "Mesclar") was cancelled by the
// merge: Arquivo › Cancelar DAV's › its number › "Estornar Pedido" refuses,
// naming the DAV it was merged into, and the unit stays reserved by that DAV
// alone.
TEST_F(AprovacaoEstornoProgramaTest, ADAVMergedIntoAnotherIsNotReversedAndTheClerkReadsWhichOne) {
    const std::int32_t cliente = ClienteDemo();
    const std::string produto = Produto(2);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t mesclado = 0, unificador = 0, numeroUnificador = 0;
    EXPECT_EQ(
        Executar(
            "0", "admin123", dialogos,
            [&](TfrmMain& principal) {
                TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
                if (!j) return falhas.push_back("no DAV window");
                Item(*j, produto);
                mesclado = Id(*j);
                if (!mesclado) return falhas.push_back("the item saves the DAV");
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                Acao(*j, "actFecha");
                QApplication::processEvents();
                // Finalised to be invoiced: it waits to be merged.
                Gravar("update roderad set status = 'U' where id = :id", {{"id", mesclado}});

                j = Novo(principal, E::LancamentoDAV, cliente);
                if (!j) return falhas.push_back("no second DAV window");
                dialogos.ExpectDialog("frmWizard_EscolheRoderad", [&](QDialog& w) {
                    auto* avancar = Controle<forms::TqvButton>(w, "btnAvancar");
                    for (int i = 0; i < 8 && w.isVisible(); ++i) {
                        avancar->Click();
                        QApplication::processEvents();
                    }
                    if (w.isVisible()) {
                        falhas.push_back("the merge wizard concludes");
                        w.reject();
                    }
                });
                Acao(*j, "actMesclar");
                unificador = Id(*j);
                numeroUnificador = j->Editor().Documento().Cabecalho().NUMERO;
                if (!unificador) return falhas.push_back("the merge saves the new DAV");
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                Acao(*j, "actFecha");
                QApplication::processEvents();

                dialogos.ExpectDialog("frmCancPedido", [&](QDialog& d) {
                    auto* numero = Controle<forms::TqvEdit>(d, "edtPedido");
                    numero->setFocus();
                    QTest::keyClicks(numero, QString::number(Numero(mesclado)));
                    dialogos.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
                        .ExpectExceptionBox(rtl::Format("Não é possível estornar este pedido: ele foi unificado "
                                                        "no DAV Nº %.10d, que ficou com os seus itens.",
                                                        numeroUnificador));
                    QTest::mouseClick(Controle<QPushButton>(d, "btnEstornar"), Qt::LeftButton);
                    d.reject();
                });
                Menu(principal, E::CancelarDAV);
            }),
        0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(mesclado, 0);
    ASSERT_NE(unificador, 0);
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", mesclado}}), "C");
    EXPECT_EQ(Valor("select count(*) from estoq_reserv where pedido_id = :id", {{"id", mesclado}}).AsInteger(), 0);
    EXPECT_EQ(Texto("select cast(sum(quant) as integer) from estoq_reserv where pedido_id = :id and acodproduto = :p",
                    {{"id", unificador}, {"p", produto}}),
              "1")
        << "the unit stays on the DAV that merged it";
}

// The DAV number typed into the cancel box is checked before it is read:
// a letter typed ("1a234" was DAV 1234, then cancelled) and a digit past the
// column's nine (dropped as typed; a number past them would wrap in the cast
// to the order's number: 2^32 + the number was that DAV) are refused in
// words by both buttons, and the DAV stays as stored.
TEST_F(AprovacaoEstornoProgramaTest, TheCancelBoxRefusesInWordsANumberItCannotTakeAndCancelsNothing) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    std::string status, historico;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
                           if (!j) return falhas.push_back("no DAV window");
                           Item(*j, Produto(2));
                           id = Id(*j);
                           if (!id) return falhas.push_back("the item saves the DAV");
                           dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido",
                                                            "anote o Nº do Pedido");
                           Acao(*j, "actFecha");
                           QApplication::processEvents();
                           status = Texto("select status from roderad where id = :id", {{"id", id}});
                           historico = Texto("select count(*) from roderad_hist where pedido_id = :id", {{"id", id}});
                           const QString numero = QString::number(Numero(id));
                           const QString comLetra = numero.left(1) + "a" + numero.mid(1);
                           const QString passado = QString::number((std::int64_t{1} << 32) + Numero(id));
                           dialogos.ExpectDialog("frmCancPedido", [&](QDialog& d) {
                               auto* caixa = Controle<forms::TqvEdit>(d, "edtPedido");
                               for (const QString& texto : {comLetra, passado}) {
                                   const std::string recusa =
                                       (texto == comLetra ? "'" + texto.toStdString() + "' não é um número válido"
                                                          : "'" + texto.toStdString() + "' tem mais de 9 dígitos") +
                                       " para o campo 'No do Pedido'.";
                                   caixa->setFocus();
                                   caixa->selectAll();
                                   QTest::keyClicks(caixa, texto);
                                   if (caixa->text() != texto)
                                       falhas.push_back("the box holds \"" + caixa->text().toStdString() +
                                                        "\", not \"" + texto.toStdString() + "\"");
                                   for (const char* botao : {"btnCancelar", "btnEstornar"}) {
                                       dialogos.ExpectExceptionBox(recusa);
                                       Controle<QPushButton>(d, botao)->click();
                                       QApplication::processEvents();
                                       if (!dialogos.Done())
                                           falhas.push_back(texto.toStdString() + ", " + botao + ": refused in words");
                                   }
                                   if (caixa->text() != texto || QApplication::focusWidget() != caixa)
                                       falhas.push_back(texto.toStdString() + ": the box keeps the text and the focus");
                               }
                               d.reject();
                           });
                           Menu(principal, E::CancelarDAV);
                       }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_FALSE(status.empty());
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), status);
    EXPECT_EQ(Texto("select count(*) from roderad_hist where pedido_id = :id", {{"id", id}}), historico);
}

// A cancelled quote reversed from the quotes' list ("Estornar") is open again
// and holds no stock reservation, even when its product has no free stock
// left.
TEST_F(AprovacaoEstornoProgramaTest, AQuotesReversalReservesNoStockAndIsNotRefusedForWantOfIt) {
    const std::string produto = Produto(3);
    const db::NamedValues p{{"p", produto}};
    const double estoque =
        Valor("select nestoqatual from produtos_estoque where acodproduto = :p and setor_id = 1", p).AsDouble();
    const double estoqueProduto = Valor("select nestoqatual from produtos where acodproduto = :p", p).AsDouble();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0;
    std::string statusCancelado;
    EXPECT_EQ(Executar("0", "admin123", dialogos,
                       [&](TfrmMain& principal) {
                           TfrmPedido* j = Novo(principal, E::LancamentoOrcamento, ClienteDemo());
                           if (!j) return falhas.push_back("no quote window");
                           Item(*j, produto, "2");
                           orcamento = Id(*j);
                           if (!orcamento) return falhas.push_back("the item saves the quote");
                           dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento",
                                                            "anote o Nº do Orçamento");
                           Acao(*j, "actFecha");
                           QApplication::processEvents();
                           auto naLista = [&](std::function<void(roderad::TfrmListaRoderad&)> passo) {
                               dialogos.ExpectDialog("frmListaRoderad", [&, passo](QDialog& d) {
                                   auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                                   if (EscolherLinha(lista, orcamento))
                                       passo(lista);
                                   else
                                       falhas.push_back("the quote is in the list");
                                   d.reject();
                               });
                               principal.Acao(E::AbrirOrcamento)->trigger();
                           };
                           naLista([&](roderad::TfrmListaRoderad& lista) {
                               dialogos
                                   .ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido",
                                                  "Deseja realmente cancelar o pedido? Esta operação não poderá ser "
                                                  "desfeita",
                                                  ui::mrYes)
                                   .ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido",
                                                  "O Pedido foi cancelado com sucesso!");
                               AcaoDoMenu(lista, "&Cancelar")->trigger();
                           });
                           statusCancelado = Texto("select status from roderad where id = :id", {{"id", orcamento}});
                           // The product's stock is sold meanwhile.
                           Gravar("update produtos_estoque set nestoqatual = 0 where acodproduto = :p", p);
                           Gravar("update produtos set nestoqatual = 0 where acodproduto = :p", p);
                           naLista([&](roderad::TfrmListaRoderad& lista) {
                               dialogos.ExpectMessage(ui::MsgIcon::Warning, "Estornar", "Confirma o estorno do pedido?",
                                                      ui::mrYes);
                               QTest::mouseClick(Controle<QPushButton>(lista, "btnEstornar"), Qt::LeftButton);
                           });
                       }),
              0);
    Gravar("update produtos_estoque set nestoqatual = :e where acodproduto = :p and setor_id = 1",
           {{"e", estoque}, {"p", produto}});
    Gravar("update produtos set nestoqatual = :e where acodproduto = :p", {{"e", estoqueProduto}, {"p", produto}});
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(orcamento, 0);
    EXPECT_EQ(statusCancelado, "C");
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", orcamento}}), "A");
    EXPECT_EQ(Valor("select count(*) from estoq_reserv where pedido_id = :id", {{"id", orcamento}}).AsInteger(), 0)
        << "a quote holds no reservation";
}

// A cancelled DAV whose product was sold meanwhile: "Estornar Pedido" is
// refused naming the DAV by the number staff know and the stock sector by its
// name (never the order's internal id or the sector's number), and the DAV
// stays cancelled with nothing reserved.
TEST_F(AprovacaoEstornoProgramaTest, AReversalRefusedForWantOfStockNamesTheDAVsNumberAndTheSectorsName) {
    const std::string produto = Produto(4);
    const db::NamedValues p{{"p", produto}};
    const double estoque =
        Valor("select nestoqatual from produtos_estoque where acodproduto = :p and setor_id = 1", p).AsDouble();
    const double estoqueProduto = Valor("select nestoqatual from produtos where acodproduto = :p", p).AsDouble();
    const std::string setor = Texto("select nome from setores_emp where id = 1");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t dav = 0;
    std::string statusCancelado;
    EXPECT_EQ(
        Executar(
            "0", "admin123", dialogos,
            [&](TfrmMain& principal) {
                TfrmPedido* j = Novo(principal, E::LancamentoDAV, ClienteDemo());
                if (!j) return falhas.push_back("no DAV window");
                Item(*j, produto, "2");
                dav = Id(*j);
                if (!dav) return falhas.push_back("the item saves the DAV");
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                Acao(*j, "actFecha");
                QApplication::processEvents();
                auto naJanela = [&](std::function<void(QDialog&)> passo) {
                    dialogos.ExpectDialog("frmCancPedido", [&, passo](QDialog& d) {
                        auto* numero = Controle<forms::TqvEdit>(d, "edtPedido");
                        numero->setFocus();
                        QTest::keyClicks(numero, QString::number(Numero(dav)));
                        passo(d);
                        d.reject();
                    });
                    Menu(principal, E::CancelarDAV);
                };
                naJanela([&](QDialog& d) {
                    dialogos.ExpectMessage(ui::MsgIcon::Information, "Roderad", "O Pedido foi cancelado com sucesso!");
                    QTest::mouseClick(Controle<QPushButton>(d, "btnCancelar"), Qt::LeftButton);
                });
                statusCancelado = Texto("select status from roderad where id = :id", {{"id", dav}});
                // The product's stock is sold meanwhile.
                Gravar("update produtos_estoque set nestoqatual = 0 where acodproduto = :p", p);
                Gravar("update produtos set nestoqatual = 0 where acodproduto = :p", p);
                naJanela([&](QDialog& d) {
                    dialogos.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
                        .ExpectExceptionBox(rtl::Format(
                            "Não é possível estornar o DAV Nº %.6d: não há quantidade suficiente do produto %s "
                            "no setor %s para reservá-lo novamente.",
                            Numero(dav), produto, setor));
                    QTest::mouseClick(Controle<QPushButton>(d, "btnEstornar"), Qt::LeftButton);
                });
            }),
        0);
    Gravar("update produtos_estoque set nestoqatual = :e where acodproduto = :p and setor_id = 1",
           {{"e", estoque}, {"p", produto}});
    Gravar("update produtos set nestoqatual = :e where acodproduto = :p", {{"e", estoqueProduto}, {"p", produto}});
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(dav, 0);
    EXPECT_EQ(statusCancelado, "C");
    EXPECT_NE(setor, "<null>");
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", dav}}), "C")
        << "the refused reversal keeps it";
    EXPECT_EQ(Valor("select count(*) from estoq_reserv where pedido_id = :id", {{"id", dav}}).AsInteger(), 0);
}

// A quote keyed in a window that still holds it (its first save took the
// lock) is approved from the quotes' list: the lock is the quote window's, so
// the DAV made from it starts unlocked and opens for editing at once, with no
// "Pedido bloqueado" question and no supervisor.
TEST_F(AprovacaoEstornoProgramaTest, AnOrderMadeFromAQuoteAWindowHoldsStartsUnlocked) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0, dav = 0;
    std::string bloqueioOrcamento, bloqueioDAV;
    bool abriu = false;
    EXPECT_EQ(
        Executar(
            "0", "admin123", dialogos,
            [&](TfrmMain& principal) {
                TfrmPedido* j = Novo(principal, E::LancamentoOrcamento, ClienteDemo());
                if (!j) return falhas.push_back("no quote window");
                Item(*j, Produto());
                orcamento = Id(*j);
                if (orcamento == 0) return falhas.push_back("the item saves the quote");
                bloqueioOrcamento = Texto("select bloqueado from roderad where id = :id", {{"id", orcamento}});
                // Approved from the list while its window holds it.
                AprovacaoPelaLista(dialogos, principal, orcamento, falhas, [&](QDialog& a) {
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                     "Pedido gerado com sucesso sob No.: ");
                    QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                    a.reject();
                });
                QApplication::processEvents();
                dav =
                    Valor("select first 1 id from roderad where pedido_id_orig = :id", {{"id", orcamento}}).AsInteger();
                if (dav == 0) return falhas.push_back("the approval makes a DAV");
                bloqueioDAV = Texto("select coalesce(bloqueado, 'F') from roderad where id = :id", {{"id", dav}});
                // The new DAV opens for editing with no question.
                principal.AbrirPedidoNaJanela('V', dav, false);
                QApplication::processEvents();
                TfrmPedido* n = Ativa<TfrmPedido>(principal);
                abriu = n && Id(*n) == dav && !n->windowTitle().contains("Somente Leitura");
            }),
        0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(dav, 0);
    EXPECT_EQ(bloqueioOrcamento, "T") << "the quote's window holds its quote";
    EXPECT_EQ(bloqueioDAV, "F") << "the DAV starts unlocked";
    EXPECT_TRUE(abriu) << "the DAV opens for editing";
}

// What every store's order is held to (a quantity up to 1.000.000, an item's
// and the order's value up to R$ 99.999.999,99) holds on every path that
// makes an order or writes its items without the item entry: the approval of
// a quote with the catalogue's prices (a quote of 100.000 units at 994,30,
// R$ 99.430.000,00, its product raised to 1.100,00 since: R$ 110.000.000,00)
// and with the quote's own prices (a quote stored with those values by an
// earlier version), the load of that quote into a new DAV ("Carregar itens de
// um orçamento"), and the merge ("Mesclar") of two waiting DAVs of 600.000
// units each of one product. Each is refused in words naming the bound and
// what passes it, and nothing is stored: no order, item, picking or
// reservation row, no merge link, every order's status as it was (the quotes
// still awaiting approval, the merged DAVs still waiting). Before, the
// approvals made a DAV of R$ 110.000.000,00 that no save took again, and the
// load and the merge left their items in the window for a save to refuse.
TEST_F(AprovacaoEstornoProgramaTest, EveryPathThatWouldMakeAnOrderPastTheBoundsRefusesNamingItAndStoresNothing) {
    const std::string produto = Produto(5);
    const db::NamedValues p{{"p", produto}};
    const std::int32_t cliente = ClienteDemo();
    // Everything a refused path must leave as it was.
    const auto estado = [] {
        return Texto(
            "select (select count(*) from roderad) || ' ' || (select count(*) from itemspedido) || ' ' || (select "
            "count(*) from tbl_itens_separacao) || ' ' || (select count(*) from roderad_unificados) || ' ' || "
            "(select count(*) || '/' || coalesce(sum(quant), 0) from estoq_reserv) || ' ' || (select list(id || "
            "status || modify, ',') from (select id, status, coalesce(modify, 0) modify from roderad order by id)) "
            "from rdb$database");
    };
    // One item and the totals as an order would hold them (no discount, IPI, surcharge or freight).
    const auto armazenar = [](std::int32_t id, double qtde, double unit) {
        Gravar(
            "update itemspedido set qtde = :q, valorunit = :u, desconto = 0, vr_desconto = 0, npercipi = 0 where "
            "pedido_id = :id",
            {{"q", qtde}, {"u", unit}, {"id", id}});
        Gravar(
            "update roderad set nvalorbruto = :v, valorpedido = :v, nvalordescit = 0, nvalordesc = 0, nvaloracres = "
            "0, vr_frete = 0, nvaloripi = 0 where id = :id",
            {{"v", qtde * unit}, {"id", id}});
    };
    const auto itemDe = [](std::int32_t id) {
        return Valor("select min(item_id) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger();
    };
    const std::string kItem110 =
        "O total máximo de um item é R$ 99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" dá R$ 110.000.000,00.";
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t dentro = 0, fora = 0;
    std::vector<std::int32_t> aMesclar;
    EXPECT_EQ(
        Executar(
            "0", "admin123", dialogos,
            [&](TfrmMain& principal) {
                dentro = OrcamentoFinalizado(dialogos, principal, falhas, produto);
                fora = OrcamentoFinalizado(dialogos, principal, falhas, produto);
                if (!dentro || !fora) return;
                armazenar(dentro, 100000, 994.30);
                armazenar(fora, 100000, 1100);
                for (int k = 0; k < 2; ++k) {
                    TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
                    if (!j) return falhas.push_back("no DAV window");
                    Item(*j, produto);
                    const std::int32_t id = Id(*j);
                    if (!id) return falhas.push_back("the item saves the DAV");
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido",
                                                     "anote o Nº do Pedido");
                    Acao(*j, "actFecha");
                    QApplication::processEvents();
                    armazenar(id, 600000, 100);
                    // Finalised to be invoiced: it waits to be merged.
                    Gravar("update roderad set status = 'U' where id = :id", {{"id", id}});
                    aMesclar.push_back(id);
                }
                // Stock for any of these quantities, so only the bounds can refuse them.
                Gravar("update produtos_estoque set nestoqatual = 10000000 where acodproduto = :p", p);
                Gravar(
                    "update produtos p set nestoqatual = (select sum(e.nestoqatual) from produtos_estoque e where "
                    "e.acodproduto = p.acodproduto and e.acodempresa = p.acodempresa) where p.acodproduto = :p",
                    p);
                // The product's prices raised elsewhere.
                Gravar(
                    "update produtos set nprecovenda = 1100, nprecovendaliq = 1100, npreco_a = 1100, npreco_b = 1100 "
                    "where acodproduto = :p",
                    p);

                struct TCaso {
                    std::string nome;
                    std::function<void()> executar;
                };
                const auto aprovar = [&](std::int32_t orcamento, bool atualizados, const std::string& mensagem) {
                    AprovacaoPelaLista(
                        dialogos, principal, orcamento, falhas,
                        [&dialogos, &falhas, atualizados, mensagem](QDialog& a) {
                            if (atualizados) {
                                auto* preco = Controle<QComboBox>(a, "cboTipoPrecoOrcamento");
                                preco->setFocus();
                                QTest::keyClick(preco, Qt::Key_Down);
                                if (Controle<QLineEdit>(a, "edtValorEstimado")->text() != "110.000.000,00")
                                    falhas.push_back("the estimate shows 110.000.000,00, not " +
                                                     Controle<QLineEdit>(a, "edtValorEstimado")->text().toStdString());
                            }
                            dialogos.ExpectExceptionBox(mensagem);
                            QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                            a.reject();
                        });
                    QApplication::processEvents();
                };
                const std::vector<TCaso> casos = {
                    {"the approval with the catalogue's prices",
                     [&] {
                         aprovar(dentro, true,
                                 rtl::Format("Não é possível aprovar o orçamento Nº %.10d com os preços atualizados: o "
                                             "pedido gerado passaria do limite de um pedido. Item %.4d (produto %s): "
                                             "%s Nada foi aprovado e nenhum pedido foi gerado.",
                                             Numero(dentro), itemDe(dentro), produto, kItem110));
                     }},
                    {"the approval with the quote's prices",
                     [&] {
                         aprovar(
                             fora, false,
                             rtl::Format("Não é possível aprovar o orçamento Nº %.10d com os preços do orçamento: o "
                                         "pedido gerado passaria do limite de um pedido. Item %.4d (produto %s): "
                                         "%s Nada foi aprovado e nenhum pedido foi gerado.",
                                         Numero(fora), itemDe(fora), produto, kItem110));
                     }},
                    {"the load of a quote into a new DAV",
                     [&] {
                         TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
                         if (!j) return falhas.push_back("no DAV window to load into");
                         dialogos.ExpectDialog("frmDlgObterNumOrcamento", [&](QDialog& d) {
                             auto* numero = Controle<QLineEdit>(d, "edtNumOrcamento");
                             numero->setFocus();
                             QTest::keyClicks(numero, QString::number(Numero(fora)));
                             QTest::mouseClick(Controle<QPushButton>(d, "btnOk"), Qt::LeftButton);
                             if (d.isVisible()) d.accept();
                         });
                         dialogos.ExpectExceptionBox(
                             rtl::Format("Não é possível carregar os itens do orçamento Nº %.10d: o pedido passaria do "
                                         "limite de um pedido. Item %.4d (produto %s): %s Nenhum item foi carregado.",
                                         Numero(fora), itemDe(fora), produto, kItem110));
                         QAction* carregar = Controle<QAction>(j, "actCarregarOrcamento");
                         if (!carregar->isEnabled()) falhas.push_back("\"Carregar itens de um orçamento\" is enabled");
                         carregar->trigger();
                         QApplication::processEvents();
                         if (Id(*j) != 0) falhas.push_back("the load stores no DAV");
                         if (j->Editor().Documento().TemItens()) falhas.push_back("the load posts no item");
                         EncerrarJanelasPedido(principal);
                     }},
                    {"the merge of two waiting DAVs",
                     [&] {
                         TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
                         if (!j) return falhas.push_back("no DAV window to merge into");
                         dialogos.ExpectDialog("frmWizard_EscolheRoderad", [&](QDialog& w) {
                             auto* avancar = Controle<forms::TqvButton>(w, "btnAvancar");
                             for (int i = 0; i < 8 && w.isVisible(); ++i) {
                                 avancar->Click();
                                 QApplication::processEvents();
                             }
                             if (w.isVisible()) {
                                 falhas.push_back("the merge wizard concludes");
                                 w.reject();
                             }
                         });
                         dialogos.ExpectMessageContaining(
                             ui::MsgIcon::Error, ui::ApplicationTitle(),
                             "(produto " + produto +
                                 "): A quantidade máxima de um item é 1.000.000. Nada foi mesclado.");
                         Acao(*j, "actMesclar");
                         QApplication::processEvents();
                         if (Id(*j) != 0) falhas.push_back("the merge stores no DAV");
                         if (j->Editor().Documento().TemItens()) falhas.push_back("the window holds no merged item");
                         EncerrarJanelasPedido(principal);
                     }},
                };
                for (const TCaso& c : casos) {
                    const std::string antes = estado();
                    c.executar();
                    QApplication::processEvents();
                    if (!dialogos.Done()) falhas.push_back(c.nome + ": refused in words naming the bound");
                    if (estado() != antes) falhas.push_back(c.nome + ": nothing is stored");
                }
            }),
        0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(dentro, 0);
    ASSERT_NE(fora, 0);
    EXPECT_EQ(PedidosDoOrcamento(dentro), 0);
    EXPECT_EQ(PedidosDoOrcamento(fora), 0);
    EXPECT_EQ(Status(dentro), "P");
    EXPECT_EQ(Status(fora), "P");
    for (std::int32_t id : aMesclar) {
        EXPECT_EQ(Status(id), "U") << "the DAV still waits to be merged";
        // Gone from the customer's waiting orders, for the tests that come after.
        Gravar("update roderad set status = 'C' where id = :id", {{"id", id}});
    }
}

}  // namespace
}  // namespace janelas_teste
