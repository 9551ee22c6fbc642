// What an order's payments hold as a clerk meets them in the running
// program: a DAV finalised for its picking list whose instalment an item
// posted afterwards zeroes is stored open again, and every way of leaving the
// window (Fechar, the close button, Cancelar, the main window's "Sair", the
// station's SIGTERM) leaves it open or finalised with payments that add up;
// F8 with a product typed and not posted finalises the order the window
// shows; a cash method chosen after a card's instalment leaves neither the
// instalment nor its term; the credit-limit question and the supervisor's
// password of a method changed to credit hold no row of the order while the
// clerk reads them. Keys and clicks through the program's own start,
// every prompt scripted, the database read back after each step.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PedidoProgramaBase.h"
#include "devices/Printers.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;
using E = roderad::TEntradaMenu;

// A printer list of one printer whose raw jobs are counted: the picking list
// (the dot-matrix model) goes to it.
class TImpressoraRomaneio final : public devices::IPrinterSystem {
public:
    std::vector<std::string> PrinterNames() override { return {"ROMANEIO"}; }
    std::string DefaultPrinter() override { return "ROMANEIO"; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        std::lock_guard<std::mutex> trava(m_);
        ++trabalhos_;
        return std::make_unique<TTrabalho>();
    }
    int Trabalhos() const {
        std::lock_guard<std::mutex> trava(m_);
        return trabalhos_;
    }

private:
    class TTrabalho final : public devices::IRawPrintJob {
    public:
        void Write(std::string_view) override {}
        void Finish() override {}
        void Cancel() noexcept override {}
    };
    mutable std::mutex m_;
    int trabalhos_ = 0;
};

// Every prompt of the program goes on to the scripted service; before it is
// shown, `vigiar` looks at the database as another station would (the
// prompt's text, a password prompt's purpose or a dialog's name given).
class TCaixasVigiadas final : public ui::IDialogService {
public:
    TCaixasVigiadas(ui::IDialogService& caixas, std::function<void(const std::string&)> vigiar)
        : caixas_(caixas), vigiar_(std::move(vigiar)) {}
    int ShowMessageBox(const ui::MessageBoxRequest& pedido) override {
        vigiar_(pedido.text);
        return caixas_.ShowMessageBox(pedido);
    }
    ui::PasswordAnswer PromptPassword(const ui::PasswordRequest& pedido) override {
        vigiar_(pedido.purpose);
        return caixas_.PromptPassword(pedido);
    }
    int ExecDialog(QDialog& dialogo) override {
        vigiar_(dialogo.objectName().toStdString());
        return caixas_.ExecDialog(dialogo);
    }

private:
    ui::IDialogService& caixas_;
    std::function<void(const std::string&)> vigiar_;
};

class PagamentosPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set usarsenhaparavendedor = 'F', modelo_romaneio_separacao = 1");
    }

protected:
    void SetUp() override {
        ProgramaTest::SetUp();
        anterior_ = devices::SetPrinterSystem(impressora_);
    }
    void TearDown() override {
        devices::SetPrinterSystem(anterior_);
        ProgramaTest::TearDown();
    }

    static QLineEdit* Linha(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome); }
    static void Acionar(TfrmPedido& j, const char* acao) {
        QToolBar* barra = Controle<QToolBar>(j, "ToolBar");
        QWidget* botao = barra->widgetForAction(Controle<QAction>(j, acao));
        ASSERT_NE(botao, nullptr) << acao;
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
        QApplication::processEvents();
    }
    // The payment method of that code chosen and left with Tab.
    static bool Forma(TfrmPedido& j, const QString& codigo) {
        if (!Escolher(Controle<QComboBox>(j, "cboFormasPgto"), codigo)) return false;
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        return j.Editor().Documento().Cabecalho().FORMAPGTO == codigo.toStdString();
    }
    // One instalment in 30 days ("+"), then "Gera Parcelas": it takes what the
    // down payment leaves. The panel's mode is the user's kept one: the one
    // that generates the values is chosen first.
    static void ParcelaEm30Dias(TfrmPedido& j) {
        Clicar(Controle<QRadioButton>(j, "radCalcular"));
        if (j.Editor().Documento().QtdeParcelas() == 0) {
            DigitarETab(Linha(j, "edtQtdeDiasCheque"), "30");
            Clicar(Controle<QPushButton>(j, "btnAdicionarChq"));
        }
        Clicar(Controle<QPushButton>(j, "btnGerarParcelas"));
    }
    // The stored order's status and whether its down payment plus its
    // instalments equal its total ("status|sim" or "status|não").
    static std::string Pagamentos(std::int32_t id) {
        const double diferenca =
            Valor(
                "select p.nvalor_ent + coalesce((select sum(c.valor) from roderad_cheques c where c.pedido_id = "
                "p.id), 0) - p.valorpedido from roderad p where p.id = :id",
                {{"id", id}})
                .AsDouble();
        return rtl::Trim(Texto("select status from roderad where id = :id", {{"id", id}})) + "|" +
               (std::fabs(diferenca) < 0.005 ? "sim" : "não");
    }
    static std::int64_t Reaberturas(std::int32_t id) {
        return Valor(
                   "select count(*) from roderad_hist where pedido_id = :id and observacoes like 'PEDIDO "
                   "REABERTO: ENTRADA (%'",
                   {{"id", id}})
            .AsInt64();
    }

    std::shared_ptr<TImpressoraRomaneio> impressora_ = std::make_shared<TImpressoraRomaneio>();
    std::shared_ptr<devices::IPrinterSystem> anterior_;
};

// A DAV on credit with its instalment, finalised from "Sep. Merc." (the
// window stays open, the picking list printed); an item posted then zeroes
// the instalment and the save stores the order open again, with its reason in
// the history. Each way of leaving the window keeps the rule: the order stays
// open (closing says why) or, with the instalments made again, is finalised
// adding up. Nothing stored in "P" or later fails to add up at any point.
TEST_F(PagamentosPedidoProgramaTest, AFinalisedOrderWhosePaymentsStopAddingUpStaysOpenHoweverTheWindowIsLeft) {
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    enum class Saida { Fechar, BotaoFechar, Cancelar, Sair, Sigterm, ParcelasRefeitasFechar };
    struct Caso {
        const char* nome;
        Saida saida;
        const char* armazenado;  // status|adds up, once the window is gone
    };
    const Caso casos[] = {
        {"Fechar", Saida::Fechar, "A|não"},
        {"the close button", Saida::BotaoFechar, "A|não"},
        {"Cancelar", Saida::Cancelar, "A|não"},
        {"Sair", Saida::Sair, "A|não"},
        {"SIGTERM", Saida::Sigterm, "A|não"},
        {"instalments made again, Fechar", Saida::ParcelasRefeitasFechar, "P|sim"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string finalizado, aposItem;
        std::int64_t reaberturasAposItem = -1;
        const int trabalhosAntes = impressora_->Trabalhos();
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
            Lancar(*j, produtos[0], "1");
            id = Id(*j);
            if (id == 0) return falhas.push_back("the first item saves the DAV");
            if (!Forma(*j, "03")) return falhas.push_back("CREDIARIO is chosen");
            ParcelaEm30Dias(*j);
            if (std::fabs(j->Editor().Parcelas().TotalParcelas() - j->Editor().Totais().Painel().valorLiquido) > 0.005)
                falhas.push_back(
                    "the instalment takes the whole order: " + std::to_string(j->Editor().Documento().QtdeParcelas()) +
                    " instalment(s) of " + std::to_string(j->Editor().Parcelas().TotalParcelas()) + " for " +
                    std::to_string(j->Editor().Totais().Painel().valorLiquido));
            dialogos.ExpectQuestion("Romaneio de separação",
                                    "Não é possível imprimir o romaneio de separação de um pedido em andamento. "
                                    "Deseja finalizá-lo agora?",
                                    ui::mrYes);
            Acionar(*j, "actSepMerc");
            if (!dialogos.Done()) return falhas.push_back("Sep. Merc. asks to finalise");
            finalizado = Pagamentos(id);
            // Another item: the post zeroes the instalment, says so and saves.
            dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Valores do pedido",
                                             "Com o item lançado, as parcelas foram zeradas (somavam R$ ");
            Lancar(*j, produtos[1], "1");
            aposItem = Pagamentos(id);
            reaberturasAposItem = Reaberturas(id);
            if (!dialogos.Done()) return falhas.push_back("the post says only that the instalment was zeroed");
            const std::string naoFinalizado = rtl::Format("O pedido Nº %.6d não foi finalizado e ficou em aberto: ",
                                                          j->Editor().Documento().Cabecalho().NUMERO);
            QMdiArea* area = Controle<QMdiArea>(principal, "mdiArea");
            switch (caso.saida) {
                case Saida::Fechar:
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar", naoFinalizado);
                    Acionar(*j, "actFecha");
                    break;
                case Saida::BotaoFechar:
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar", naoFinalizado);
                    area->subWindowList().front()->close();
                    QApplication::processEvents();
                    break;
                case Saida::Cancelar:
                    dialogos.ExpectQuestion("Confirme", "Quer realmente cancelar?", ui::mrYes);
                    Acionar(*j, "actCancelar");
                    break;
                case Saida::Sair:
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar", naoFinalizado);
                    principal.Acao(E::Sair)->trigger();
                    QApplication::processEvents();
                    return;
                case Saida::Sigterm:
                    std::raise(SIGTERM);
                    QApplication::processEvents();
                    return;
                case Saida::ParcelasRefeitasFechar:
                    ParcelaEm30Dias(*j);
                    dialogos
                        .ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar",
                                                 "Deseja salvar as alterações realizadas?", ui::mrYes)
                        .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                    Acionar(*j, "actFecha");
                    break;
            }
            if (!area->subWindowList().isEmpty()) falhas.push_back("the window closes");
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0);
        EXPECT_EQ(finalizado, "P|sim") << "finalised for the picking list";
        EXPECT_EQ(impressora_->Trabalhos(), trabalhosAntes + 1) << "the picking list printed";
        EXPECT_EQ(aposItem, "A|não") << "stored open once the item zeroed the instalment";
        EXPECT_EQ(reaberturasAposItem, 1) << "the history says why";
        EXPECT_EQ(Pagamentos(id), caso.armazenado);
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 2);
        EXPECT_EQ(Texto("select bloqueado from roderad where id = :id", {{"id", id}}), "F");
    }
}

// F8 with a product typed in the entry bar and not posted: the product is
// posted first, so the order finalised and stored holds it and its total is
// the one the window showed; nothing more is asked when the window closes.
TEST_F(PagamentosPedidoProgramaTest, F8WithAProductTypedAndNotPostedFinalisesWhatTheWindowShows) {
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    struct Caso {
        const char* nome;
        bool tab;  // the code box left with Tab (the product looked up), else F8 straight from it
    };
    const Caso casos[] = {{"code typed, F8 in its box", false}, {"code typed and left, F8", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        double totalComUmItem = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
            Lancar(*j, produtos[0], "1");
            id = Id(*j);
            if (id == 0) return falhas.push_back("the first item saves the DAV");
            totalComUmItem = Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble();
            QLineEdit* codigo = Linha(*j, "edtCodigoProduto");
            if (caso.tab)
                DigitarETab(codigo, Barras(produtos[1]));
            else
                Digitar(codigo, Barras(produtos[1]));
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Tecla(nullptr, Qt::Key_F8);
            if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
                falhas.push_back("F8 closes the window, asking nothing more");
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0);
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 2)
            << "the product typed is in the order";
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
        EXPECT_GT(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(),
                  totalComUmItem + 0.5)
            << "the stored total counts the product typed";
        EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO FINALIZADO'",
                        {{"id", id}})
                      .AsInteger(),
                  1);
    }
}

// A card with a 30-day instalment, then back to cash: the instalment panel
// hides, the instalment and the average term go (saying so), and F8 finalises the cash
// order without asking for a supervisor; no instalment is stored.
TEST_F(PagamentosPedidoProgramaTest, CashAfterACardInstalmentLeavesNoInstalmentNorTerm) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produtos[0], "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the first item saves the DAV");
        if (!Forma(*j, "04")) return falhas.push_back("the credit card is chosen");
        ParcelaEm30Dias(*j);
        if (j->Editor().Documento().QtdeParcelas() != 1 || j->Editor().Totais().Painel().prazoMedio != 30)
            falhas.push_back("the card's instalment in 30 days makes a 30-day term");
        dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Valores do pedido",
                                         "Com a troca da forma de pagamento, as parcelas (1, somando R$ ");
        if (!Forma(*j, "00")) return falhas.push_back("cash is chosen again");
        if (j->Editor().Documento().QtdeParcelas() != 0) falhas.push_back("cash keeps no instalment");
        if (j->Editor().Totais().Painel().prazoMedio != 0 || j->Editor().Parcelas().PrazoMedio() != 0)
            falhas.push_back("cash keeps no average term");
        if (Controle<QTableView>(j, "dbgCheques")->model()->rowCount() != 0)
            falhas.push_back("the instalment grid is empty");
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(nullptr, Qt::Key_F8);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select status || '|' || formapgto from roderad where id = :id", {{"id", id}}), "P|00");
    EXPECT_EQ(Valor("select count(*) from roderad_cheques where pedido_id = :id", {{"id", id}}).AsInteger(), 0);
    EXPECT_EQ(Valor("select count(*) from log_sys where observacoes like '%Prazo Médio%'").AsInteger(), 0);
}

// A stored DAV of a customer whose credit limit (500,00) its total passes,
// its payment method changed to CREDIARIO, F2: the limit question and the
// supervisor's password come before the save locks or writes anything, so
// while the clerk reads each of them another station changes the order's row
// at once (a transaction that does not wait); after the answers the new
// method is stored once.
TEST_F(PagamentosPedidoProgramaTest, TheCreditLimitQuestionHoldsNoRowWhileTheClerkReadsIt) {
    const std::int32_t cliente = 20;  // credit limit 500,00
    const std::string produto = Texto(
        "select first 1 p.acodproduto from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto "
        "where p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 5 and coalesce(p.linativo, 'F') <> 'T' "
        "and p.nprecovenda > 700 order by p.acodproduto");
    ASSERT_NE(produto, "<null>");
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    // Each prompt shown once the order is stored, and whether another
    // station could change the order's row at that moment.
    std::vector<std::string> vistos;
    auto vigiar = [&](const std::string& texto) {
        if (id == 0) return;
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        bool livre = true;
        try {
            db::Run(*d, tx, "update roderad set modify = modify where id = :id", {{"id", id}});
        } catch (const db::EDatabaseError& e) {
            if (!e.IsUpdateConflict()) throw;
            livre = false;
        }
        vistos.push_back(texto + (livre ? " | livre" : " | preso"));
    };
    // Made last, so the watch it carries goes with it, before what it writes to.
    ui::test::ScriptedDialogs dialogos;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        ui::SetDialogService(std::make_shared<TCaixasVigiadas>(dialogos.Service(), vigiar));
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        Lancar(*j, produto, "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the first item saves the DAV");
        // The salesperson unlocks the method and changes it with the supervisor's password.
        dialogos.ExpectPasswordFor("Alterar a forma de pagamento", std::string("ADMINISTRADOR"), {"admin123"})
            .ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F, Qt::ControlModifier);
        if (!Forma(*j, "03")) return falhas.push_back("CREDIARIO is chosen");
        ParcelaEm30Dias(*j);
        dialogos
            .ExpectMessage(ui::MsgIcon::Warning, "Aviso",
                           "O limite do cliente para compras a prazo foi ultrapassado. Verifique os pedidos "
                           "pendentes. Deseja continuar mesmo assim?",
                           ui::mrYes)
            .ExpectPasswordFor("Venda acima do limite de crédito do cliente", std::string("ADMINISTRADOR"),
                               {"admin123"});
        vistos.clear();
        Tecla(nullptr, Qt::Key_F2);
        if (!dialogos.Done()) falhas.push_back("F2 asks the credit limit and the supervisor's password");
        if (j->Editor().AlteracoesPendentes()) falhas.push_back("F2 saves the change");
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(vistos, (std::vector<std::string>{"O limite do cliente para compras a prazo foi ultrapassado. Verifique "
                                                "os pedidos pendentes. Deseja continuar mesmo assim? | livre",
                                                "Venda acima do limite de crédito do cliente | livre"}));
    EXPECT_EQ(Texto("select formapgto from roderad where id = :id", {{"id", id}}), "03");
    EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes starting with 'FORMA DE "
                    "PGTO ALTERADA: 03-'",
                    {{"id", id}})
                  .AsInteger(),
              1);
}

}  // namespace
