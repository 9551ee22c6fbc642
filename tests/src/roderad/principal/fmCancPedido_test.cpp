/*
 * Drives the window that cancels or reverses a DAV as a user would, by typing a number and
 * clicking a button, and checks the database, the message boxes and the calls made to the outside
 * services. Two test doubles stand for the delivery platform and the goods-checking service; the
 * fixture registers factories for them, and both write to one shared list, so a test can check the
 * order of the calls. A third double answers questions about rights and authorisations. The window
 * takes its settings from "ambiente" when it is built, so a test changes those first, and it
 * scripts the expected boxes before the click that opens them.
 */
#include "roderad/principal/fmCancPedido.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <set>

#include "brevanto/dmConnection.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "brevanto/uWmsServicosIntf.h"
#include "forms/CustomEdit.h"
#include "ov_api/uBundle.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace roderad {
namespace {

using ui::test::Controle;

using brevanto::teste::TPedidoTeste;

// Stands for the user's rights and the supervisor's authorisation. Each key passed to Autorizar is
// kept in "pedidas", so a test can tell a refusal from a question that was never put.
class TAutorizacoesTeste final : public IAutorizacoesPedido {
public:
    std::set<std::string> direitos;
    // Empty means the authorisation is refused, which is how each test starts; a value is the
    // person who authorises.
    std::optional<TAutorizacao> resposta;
    std::vector<std::string> pedidas;
    bool TemPermissao(const std::string& chave) override { return direitos.count(chave) > 0; }
    std::optional<TAutorizacao> Autorizar(const std::string& chave, const std::string&) override {
        pedidas.push_back(chave);
        return resposta;
    }
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string&) override { return std::nullopt; }
};

// What the outside services were asked, in order.
std::vector<std::string>& Chamadas() {
    // One list for both doubles, static because the factories make a new object at each request
    // and the test holds none of them. It outlives a test, so SetUp clears it.
    static std::vector<std::string> c;
    return c;
}

// Stands for the delivery platform. Only the cancellation does anything: it records the call, then
// fails or succeeds as Falha() says.
class TRendivaTeste final : public brevanto::IRendivaServicos {
public:
    void SetOnMensagem(TMensagemEvent) override {}
    bool EnviarEntrega(std::int32_t, std::int64_t&) override { return false; }
    bool CancelarEntrega(std::int32_t pedidoId, std::int64_t& transacaoCancId) override {
        // Recorded before the failure is thrown, so a failed attempt is in the list as well.
        Chamadas().push_back("rendiva " + std::to_string(pedidoId));
        // The text of this exception is what the box shows after "NÃO FEITO."
        if (Falha()) throw std::runtime_error("O servidor retornou o seguinte erro: 500-Internal Server Error");
        // The number the success message quotes as the cancellation transaction.
        transacaoCancId = 77;
        return true;
    }
    // The platform's next answers are an error.
    static bool& Falha() {
        // Static for the same reason as the list of calls: the test cannot reach the object the
        // factory makes. SetUp sets it back to false, or one test's failure would carry over to
        // the next.
        static bool f = false;
        return f;
    }
};

// Stands for the goods-checking service. It records the address it was built with next to the
// order, which shows that the configured end point reached it.
class TWmsTeste final : public brevanto::IWmsConferenciaMercadoriasServicos {
public:
    explicit TWmsTeste(std::string endPoint) : endPoint_(std::move(endPoint)) {}
    bool VerificarConferenciaEntrada(const std::string&) override { return false; }
    void ObterOuCriarProduto(const std::string&, const std::string&, std::string&, const std::string&,
                             const std::string&) override {}
    void AtualizarProduto(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
    bool CancelarPedidoWms(std::int32_t pedidoId) override {
        Chamadas().push_back("wms " + std::to_string(pedidoId) + " " + endPoint_);
        return true;
    }

private:
    std::string endPoint_;
};

// Sets up the database, the doubles and the settings for each test. Both integrations start on and
// no right is granted, so a test states only where it differs.
class CancPedidoTest : public teste::PedidosTelaTest {
public:
    void SetUp() override {
        // The base comes first: the connection used further down has to be there before its
        // database and transaction are taken.
        PedidosTelaTest::SetUp();
        Chamadas().clear();
        TRendivaTeste::Falha() = false;
        // The factory ignores the session it is given and makes a fresh double each time.
        brevanto::RegistrarRendivaServicos(
            [](const std::shared_ptr<brevanto::IConnectionSession>&) { return std::make_shared<TRendivaTeste>(); });
        brevanto::RegistrarWmsConferenciaMercadoriasServicos(
            [](const std::shared_ptr<brevanto::IConnectionSession>&, const std::shared_ptr<core::IBundle>& cfg) {
                // The address comes from the configuration bundle and not from "ambiente"
                // directly, so the window has to have copied it there.
                return std::make_shared<TWmsTeste>(cfg->GetString("server.end_point"));
            });
        autorizacoes = std::make_shared<TAutorizacoesTeste>();
        // Plain pointers into the shared connection, which has to outlive any window built from
        // these settings.
        ambiente.database = &brevanto::Connection->Database();
        ambiente.transacao = &brevanto::Connection->Transaction();
        ambiente.integracaoRendiva = true;
        ambiente.conferenciaWms = true;
        // Nothing connects to this address; it only has to come back unchanged in the recorded
        // call.
        ambiente.endPointWms = "http://127.0.0.1:1/wms";
        ambiente.autorizacoes = autorizacoes;
        // Keeps the authorisation log lines in memory. The function captures the fixture, so it
        // must not be called after the test ends.
        ambiente.gravarLogAutorizacao = [this](const std::string& t) { logs.push_back(t); };
    }
    void TearDown() override {
        // Empty functions take the doubles out again, before the base is torn down, so that later
        // tests do not get them.
        brevanto::RegistrarRendivaServicos({});
        brevanto::RegistrarWmsConferenciaMercadoriasServicos({});
        PedidosTelaTest::TearDown();
    }

    // Asks the database for the status, so the checks do not rest on what the window shows.
    static std::string Status(int id) { return Texto(rtl::Format("select status from roderad where id = %d", id)); }

    TAmbienteCancPedido ambiente;
    std::shared_ptr<TAutorizacoesTeste> autorizacoes;
    std::vector<std::string> logs;
};

TEST_F(CancPedidoTest, CancellingADavCommitsAndCancelsItsDeliveryAndGoodsChecking) {
    ui::TImageLists::Criar();
    const int id = CriarPedido({.numero = 4101, .status = "P"});
    TfrmCancPedido janela(ambiente);
    EXPECT_FALSE(Controle<QPushButton>(janela, "btnEstornar")->isHidden());
    Controle<forms::TqvEdit>(janela, "edtPedido")->SetAsInteger(4101);
    // Saves a picture of the window only when the variable names a folder; otherwise the test
    // leaves no file.
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        janela.grab().save(capturas + "/TfrmCancPedido.png");
    ui::test::ScriptedDialogs dialogs;
    // The box has to be scripted before the click, because the click returns only when the whole
    // cancellation, its message included, is over.
    dialogs.ExpectMessage(ui::MsgIcon::Information, ui::ApplicationTitle(),
                          "O Pedido foi cancelado com sucesso!\r\n\r\nServiços externos:\r\n"
                          "- Plataforma Rendiva: feito. Entrega cancelada. Transação de Cancelamento No.: 77\r\n"
                          "- Conferência de mercadorias (WMS): feito. Pedido cancelado no WMS.");
    Controle<QPushButton>(janela, "btnCancelar")->click();
    EXPECT_EQ(Status(id), "C") << "committed: another station sees it";
    // The platform is asked before the WMS, once each.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"rendiva " + std::to_string(id),
                                                    "wms " + std::to_string(id) + " http://127.0.0.1:1/wms"}));
}

// The platform failing does not keep the WMS from being asked, and the one
// box says which was done, which was not and where to ask again.
TEST_F(CancPedidoTest, EveryOutsideServiceIsAskedAndOneBoxSaysWhatEachDid) {
    const int id = CriarPedido({.numero = 4102, .status = "P"});
    // The platform throws. The order must still end as cancelled, and the failure becomes one line
    // of the box, with a warning icon instead of an information one.
    TRendivaTeste::Falha() = true;
    TfrmCancPedido janela(ambiente);
    Controle<forms::TqvEdit>(janela, "edtPedido")->SetAsInteger(4102);
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(
        ui::MsgIcon::Warning, ui::ApplicationTitle(),
        "O Pedido foi cancelado com sucesso!\r\n\r\nServiços externos:\r\n"
        "- Plataforma Rendiva: NÃO FEITO. O servidor retornou o seguinte erro: 500-Internal Server Error\r\n"
        "- Conferência de mercadorias (WMS): feito. Pedido cancelado no WMS.\r\n\r\n"
        "O que não foi feito pode ser pedido novamente: selecione o pedido na lista de pedidos e use \"Cancelar\".");
    Controle<QPushButton>(janela, "btnCancelar")->click();
    EXPECT_EQ(Status(id), "C");
    // The failed platform call is in the list too, followed by the WMS one.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"rendiva " + std::to_string(id),
                                                    "wms " + std::to_string(id) + " http://127.0.0.1:1/wms"}));
}

// A reversal whose platform step failed says to ask again with "Estornar
// Pedido" (the list's "Cancelar" would cancel the sale). Asked again, the open
// DAV is not reversed a second time: the question says it is reversed
// already, and only the outside services are asked.
TEST_F(CancPedidoTest, AReversalsFailedOutsideStepIsAskedAgainWithEstornarPedidoAlone) {
    const int id = CriarPedido({.numero = 4105, .status = "C"});
    // Gives the order a transaction number on the delivery platform, in place of a delivery really
    // sent.
    ExecutarFora(rtl::Format("update roderad set rendiva_transacao_id = 55 where id = %d", id));
    autorizacoes->resposta = TAutorizacao{12, "MARIA"};
    TRendivaTeste::Falha() = true;
    TfrmCancPedido janela(ambiente);
    Controle<forms::TqvEdit>(janela, "edtPedido")->SetAsInteger(4105);
    {
        // The script lives in its own block, so it ends before the second round sets up another.
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
            .ExpectMessage(
                ui::MsgIcon::Warning, ui::ApplicationTitle(),
                "O Pedido foi estornado com sucesso!\r\n\r\nServiços externos:\r\n"
                "- Plataforma Rendiva: NÃO FEITO. O servidor retornou o seguinte erro: 500-Internal Server Error\r\n"
                "- Conferência de mercadorias (WMS): feito. Pedido cancelado no WMS.\r\n\r\n"
                "O que não foi feito pode ser pedido novamente: em \"Cancelar DAV\", informe o número do pedido e use "
                "\"Estornar Pedido\".");
        Controle<QPushButton>(janela, "btnEstornar")->click();
    }
    // The reversal stands although an outside step failed: the order is open again.
    EXPECT_EQ(Status(id), "A");
    // Taken after the first reversal, so any row added by the second round would show.
    const int historico = Contar(rtl::Format("select count(*) from roderad_hist where pedido_id = %d", id));
    // The second round starts with a working platform and an empty list, so the calls checked at
    // the end belong to it alone.
    TRendivaTeste::Falha() = false;
    Chamadas().clear();
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs
            .ExpectQuestion("Estornar",
                            "O pedido já está estornado. Deseja pedir novamente o cancelamento aos serviços externos "
                            "(plataforma de entregas e conferência de mercadorias)?",
                            ui::mrYes)
            .ExpectMessage(ui::MsgIcon::Information, ui::ApplicationTitle(),
                           "O pedido já estava estornado.\r\n\r\nServiços externos:\r\n"
                           "- Plataforma Rendiva: feito. Entrega cancelada. Transação de Cancelamento No.: 77\r\n"
                           "- Conferência de mercadorias (WMS): feito. Pedido cancelado no WMS.");
        Controle<QPushButton>(janela, "btnEstornar")->click();
    }
    EXPECT_EQ(Status(id), "A");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad_hist where pedido_id = %d", id)), historico)
        << "nothing reversed a second time";
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"rendiva " + std::to_string(id),
                                                    "wms " + std::to_string(id) + " http://127.0.0.1:1/wms"}));
}

TEST_F(CancPedidoTest, OnlyDavsAreFoundAndRefusalsChangeNothing) {
    // A pre-sale under its own number: the window must not find it, though the order exists.
    CriarPedido({.numero = 4201, .tipo = "P", .status = "P"});
    const int cancelado = CriarPedido({.numero = 4202, .status = "C"});
    struct Caso {
        const char* nome;
        int numero;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"number 0", 0, "Pedido não encontrado"},
        {"a pre-sale's number", 4201, "Pedido não encontrado"},
        {"an already cancelled DAV", 4202, "Este(a) DAV (Pedido) já está cancelado(a)."},
    };
    // One window serves all the cases, so a refusal must also leave it ready for the next number.
    TfrmCancPedido janela(ambiente);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle<forms::TqvEdit>(janela, "edtPedido")->SetAsInteger(c.numero);
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectExceptionBox(c.mensagem);
        Controle<QPushButton>(janela, "btnCancelar")->click();
    }
    // The already cancelled order keeps its status, and no outside service was asked in any of the
    // cases.
    EXPECT_EQ(Status(cancelado), "C");
    EXPECT_TRUE(Chamadas().empty());
}

// A number typed that the box refuses is refused in words by the button that
// reads it, and no DAV is cancelled: a letter typed was dropped ("43a01" was
// DAV 4301), a digit past the column's nine was dropped as it was typed, and
// a number past them would wrap in the cast to the order's number (2^32 +
// 4301 is 4301).
TEST_F(CancPedidoTest, ANumberTheBoxRefusesCancelsNothing) {
    const int id = CriarPedido({.numero = 4301, .status = "P"});
    struct Caso {
        const char* digitado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"43a01", "'43a01' não é um número válido para o campo 'No do Pedido'."},
        {"4294971597", "'4294971597' tem mais de 9 dígitos para o campo 'No do Pedido'."},
    };
    TfrmCancPedido janela(ambiente);
    auto* caixa = Controle<forms::TqvEdit>(janela, "edtPedido");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        caixa->SetText("");
        // Types key by key, since setting a number directly would not show what the box does with
        // a letter or a tenth digit.
        QTest::keyClicks(caixa, c.digitado);
        EXPECT_EQ(caixa->Text(), c.digitado);
        // Both buttons read the same box, so both have to refuse it.
        for (const char* botao : {"btnCancelar", "btnEstornar"}) {
            ui::test::ScriptedDialogs dialogs;
            dialogs.ExpectExceptionBox(c.mensagem);
            Controle<QPushButton>(janela, botao)->click();
            // Checks the box was really shown; a button doing nothing would otherwise pass here.
            EXPECT_TRUE(dialogs.Done()) << botao;
        }
        // What was typed stays in the box for the user to correct.
        EXPECT_EQ(caixa->Text(), c.digitado);
    }
    EXPECT_EQ(Status(id), "P");
    EXPECT_TRUE(Chamadas().empty());
    // The number is refused before any authorisation is asked for.
    EXPECT_TRUE(autorizacoes->pedidas.empty());
}

TEST_F(CancPedidoTest, ReversingAsksFirstAndNeedsTheReversalRight) {
    // The order has one receivable, which tells a refused reversal (it stays) from a completed one
    // (it is gone).
    const int id = CriarPedido({.numero = 4301, .status = "C", .titulos = {{"A", 0}}});
    TfrmCancPedido janela(ambiente);
    Controle<forms::TqvEdit>(janela, "edtPedido")->SetAsInteger(4301);
    {
        // The question comes before the check of rights, so a No leaves the list of authorisations
        // empty.
        SCOPED_TRACE("answered No: nothing asked or changed");
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrNo);
        Controle<QPushButton>(janela, "btnEstornar")->click();
        EXPECT_TRUE(autorizacoes->pedidas.empty());
    }
    {
        SCOPED_TRACE("no right and the authorisation refused");
        ui::test::ScriptedDialogs dialogs;
        // The user lacks the right and "resposta" is still empty, so the supervisor is asked once,
        // for the reversal key, and the refusal ends it.
        dialogs.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
            .ExpectExceptionBox("Acesso negado!");
        Controle<QPushButton>(janela, "btnEstornar")->click();
        EXPECT_EQ(autorizacoes->pedidas, (std::vector<std::string>{"P_ESTO_PEDI"}));
    }
    EXPECT_EQ(Status(id), "C");
    // Neither refusal touched the receivable.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d", id)), 1);
    EXPECT_TRUE(Chamadas().empty());
    {
        SCOPED_TRACE("authorised: logged, reversed, outside services cancelled");
        // From here on the supervisor agrees. The same window is used, so the earlier refusals
        // must not have left it blocked.
        autorizacoes->resposta = TAutorizacao{12, "MARIA"};
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, ui::ApplicationTitle(),
                                     "O Pedido foi estornado com sucesso!\r\n\r\nServiços externos:");
        Controle<QPushButton>(janela, "btnEstornar")->click();
    }
    // The number of the person authorising is padded to three digits and the order's to ten.
    EXPECT_EQ(logs, (std::vector<std::string>{"Autorizado estorno do DAV-ORC por 012-MARIA. Nº DAV = 0000004301"}));
    EXPECT_EQ(Status(id), "A");
    // The reversal removes the receivable along with reopening the order.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d", id)), 0);
    EXPECT_EQ(Chamadas().size(), 2u);
}

TEST_F(CancPedidoTest, AUserWithTheRightIsNotAskedForAnAuthorisation) {
    const int id = CriarPedido({.numero = 4401, .status = "C"});
    // With the right held, no supervisor is asked and no log line is written.
    autorizacoes->direitos = {"P_ESTO_PEDI"};
    // With both integrations off, the box must end at the success sentence, without the part on
    // outside services.
    ambiente.integracaoRendiva = false;
    ambiente.conferenciaWms = false;
    TfrmCancPedido janela(ambiente);
    Controle<forms::TqvEdit>(janela, "edtPedido")->SetAsInteger(4401);
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
        .ExpectMessage(ui::MsgIcon::Information, ui::ApplicationTitle(), "O Pedido foi estornado com sucesso!");
    Controle<QPushButton>(janela, "btnEstornar")->click();
    EXPECT_EQ(Status(id), "A");
    EXPECT_TRUE(autorizacoes->pedidas.empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(Chamadas().empty()) << "services the company does not use are not called";
}

TEST_F(CancPedidoTest, PersonalizationThreeOffersOnlyCancellation) {
    // Set before the window is built, which is when the button is hidden.
    ambiente.codCliente = 3;
    TfrmCancPedido janela(ambiente);
    // Uses isHidden because the window is never shown: until it is, isVisible is false for all its
    // children, hidden or not.
    EXPECT_TRUE(Controle<QPushButton>(janela, "btnEstornar")->isHidden());
    EXPECT_FALSE(Controle<QPushButton>(janela, "btnCancelar")->isHidden());
}

}  // namespace
}  // namespace roderad
