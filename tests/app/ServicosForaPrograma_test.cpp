// An order window cut off from what it works with: a WMS that accepts and
// never answers (one operation's requests share one time limit, and
// "Cancelar" ends them all), and a connection to the database the server
// ended (its attachment deleted from mon$attachments by another connection):
// the station can still close its order window and leave, "Fechar",
// "Cancelar" › "Sim" and the main window's "Sair" each telling the clerk,
// once, that the connection was lost and what was not saved.
#include "PedidoProgramaBase.h"

#include <QAction>
#include <QMdiArea>
#include <QPointer>

#include "brevanto/dmConnection.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgStatus.h"
#include "forms/qvButton.h"
#include "forms/qvCtrls.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "support/net/AutoridadeTeste.h"
#include "support/net/FakeHttpServer.h"
#include "support/ui/Controle.h"

namespace pedido_teste {
namespace {

using ui::test::Controle;

// Plays the clerk at a wait: when a status window shows "Cancelar", notes
// it and, when told to, clicks it once the program is back in its wait loop
// (a queued call runs there).
class TClicarCancelar : public QObject {
public:
    explicit TClicarCancelar(bool clicar) : clicar_(clicar) { qApp->installEventFilter(this); }
    ~TClicarCancelar() override { qApp->removeEventFilter(this); }
    int vistos = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::Show) return false;
        auto* botao = qobject_cast<forms::TqvButton*>(objeto);
        if (!botao || !qobject_cast<forms::TfrmDlgStatus*>(botao->window()) || botao->Caption() != "Cancelar")
            return false;
        ++vistos;
        if (!clicar_) return false;
        QPointer<forms::TqvButton> b = botao;
        QMetaObject::invokeMethod(
            qApp,
            [b] {
                if (b && b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool clicar_;
};

class ServicosForaProgramaTest : public PedidoProgramaTest {
protected:
    // An open DAV of the demo paid in cash, unlocked, whose picking-queue
    // rows were all processed.
    static std::int32_t DAVAberto() {
        const std::int32_t id =
            Valor(
                "select first 1 r.id from roderad r where r.tipo = 'V' and r.status = 'A' and r.acodempresa = '01' "
                "and coalesce(r.lfaturado, 'F') <> 'T' and r.formapgto = '00' and exists (select 1 from "
                "itemspedido i where i.pedido_id = r.id and i.status = 'E') and not exists (select 1 from "
                "roderad_unificados u where u.pedido_id = r.id) order by r.id")
                .AsInteger();
        Gravar("update roderad set bloqueado = 'F' where id = :id", {{"id", id}});
        Gravar("update tbl_itens_separacao set processado = 'T' where pedido_id = :id", {{"id", id}});
        return id;
    }
    // The server ends the program's attachment, at the test's asking through
    // an attachment of its own.
    static void EncerrarConexaoDoPrograma() {
        brevanto::TConnection& c = *brevanto::Connection;
        const std::int64_t anexo =
            db::ReadValue(c.Database(), c.Transaction(), "select current_connection from rdb$database").AsInt64();
        Gravar("delete from mon$attachments where mon$attachment_id = :id", {{"id", anexo}});
    }
};

// "Process. Conf." sends a DAV of three items the WMS does not know yet
// (its first send: each item's product looked up, the order created) to a
// WMS that accepts and never answers. Each request allows itself half a
// minute; the operation as a whole has a shorter limit (long enough for the
// first request to reach the WMS on a loaded machine), or the clerk presses
// "Cancelar" while it waits: either way the first request is the only one
// the WMS sees, the clerk is told the sending was not done, and the queue
// rows stay to be sent again.
TEST_F(ServicosForaProgramaTest, AWmsOperationEndsAsAWholeAtItsLimitOrAtCancelar) {
    struct Caso {
        const char* nome;
        int limiteMs;  // the operation's limit (0: the program's)
        bool cancelar;
        const char* erro;  // part of the error box
    };
    const Caso casos[] = {
        {"a short limit for the whole operation", 8000, false, "está fora do ar"},
        {"Cancelar", 0, true, "foi cancelada"},
    };
    testsupport::ConfiarNaAutoridadeDeTeste autoridade;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        testsupport::FakeHttpsServer wms([](const testsupport::FakeHttpRequest&) {
            testsupport::FakeHttpReply r;
            r.DelayMs = 120000;  // cut short when the server stops
            return r;
        });
        const std::int32_t id = DAVAberto();
        ASSERT_NE(id, 0);
        Gravar("update roderad set order_id_wms = null where id = :id", {{"id", id}});
        Gravar("update itemspedido set status = 'E' where pedido_id = :id", {{"id", id}});
        Gravar("delete from tbl_itens_separacao where pedido_id = :id", {{"id", id}});
        Gravar(
            "insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, tipo, op_type, processado, "
            "status) values (:id, null, null, 0, 'S', 'N', 'F', 'E')",
            {{"id", id}});
        Gravar(
            "insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, tipo, op_type, processado, "
            "status) select pedido_id, item_id, produto_id, qtde, 'S', 'I', 'F', 'E' from itemspedido where "
            "pedido_id = :id and status = 'E' rows 3",
            {{"id", id}});
        Gravar(
            "update tabparam set tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T', end_point_wms = :u, "
            "api_key_wms = 'chave'",
            {{"u", wms.BaseUrl() + "/"}});
        const std::string fila =
            Texto("select count(*) from tbl_itens_separacao where pedido_id = :id and processado = 'F'", {{"id", id}});
        LimiteEtapaWms() = caso.limiteMs;
        int cancelarVisto = 0;
        ui::test::ScriptedDialogs dialogos;
        EXPECT_EQ(Rodar(
                      dialogos,
                      [&](TfrmMain& principal) {
                          TfrmPedido* j = AbrirDAV(dialogos, principal, id);
                          ASSERT_NE(j, nullptr);
                          ASSERT_TRUE(dialogos.Done());
                          // The clerk presses "Cancelar" when the wait shows it.
                          TClicarCancelar clerk(caso.cancelar);
                          dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", caso.erro);
                          Controle<QAction>(*j, "actProcessConf")->trigger();
                          QApplication::processEvents();
                          EXPECT_TRUE(dialogos.Done());
                          cancelarVisto = clerk.vistos;
                          EncerrarJanelasPedido(principal);
                      },
                      "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n"),
                  0);
        EXPECT_TRUE(dialogos.Done());
        EXPECT_GE(cancelarVisto, 1) << "the wait showed no Cancelar";
        // The first request may not have been read whole when "Cancelar" ended it.
        if (caso.cancelar)
            EXPECT_LE(wms.Requests().size(), 1u) << "requests after the operation ended reached the WMS";
        else
            EXPECT_EQ(wms.Requests().size(), 1u) << "requests after the operation ended reached the WMS";
        EXPECT_EQ(
            Texto("select count(*) from tbl_itens_separacao where pedido_id = :id and processado = 'F'", {{"id", id}}),
            fila)
            << "queue rows were marked sent";
        Gravar("update tabparam set tem_integracao_wms = 'F', tem_conferencia_mercadorias_wms = 'F'");
        Gravar("update roderad set bloqueado = 'F' where id = :id", {{"id", id}});
    }
}

TEST_F(ServicosForaProgramaTest, AStationThatLostItsConnectionClosesItsOrderAndLeavesSayingWhatWasNotSaved) {
    struct Caso {
        const char* nome;
        bool digitarProduto;  // a product typed in the entry bar and not posted
        enum { Fechar, Cancelar, Sair } gesto;
        const char* perdido;  // what the box says was not saved
    };
    const Caso casos[] = {
        {"Fechar", false, Caso::Fechar, " O pedido Nº %.6d está gravado, mas não foi finalizado."},
        {"Fechar with a product typed", true, Caso::Fechar,
         " As alterações do pedido Nº %.6d que não tinham sido salvas foram perdidas."},
        {"Cancelar, Sim", true, Caso::Cancelar, " O pedido Nº %.6d está gravado, mas não foi finalizado."},
        {"Sair with a product typed", true, Caso::Sair,
         " As alterações do pedido Nº %.6d que não tinham sido salvas foram perdidas."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::int32_t id = DAVAberto();
        ASSERT_NE(id, 0);
        const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
        const std::string status = Texto("select status from roderad where id = :id", {{"id", id}});
        const std::string produto = Produtos(1).front();
        ui::test::ScriptedDialogs dialogos;
        bool fechou = false, saiu = false;
        EXPECT_EQ(Rodar(
                      dialogos,
                      [&](TfrmMain& principal) {
                          QPointer<TfrmPedido> j = AbrirDAV(dialogos, principal, id);
                          ASSERT_TRUE(j);
                          ASSERT_TRUE(dialogos.Done());
                          if (caso.digitarProduto)
                              QTest::keyClicks(Controle<QLineEdit>(*j, "edtCodigoProduto"), Barras(produto));
                          EncerrarConexaoDoPrograma();
                          const std::string aviso = rtl::Format(
                              "A conexão com o banco de dados foi perdida.%s A "
                              "janela será fechada; verifique a rede e entre no "
                              "programa novamente.",
                              rtl::Format(caso.perdido, numero));
                          if (caso.gesto == Caso::Cancelar)
                              dialogos.ExpectQuestion("Confirme", "Quer realmente cancelar?", ui::mrYes);
                          dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", aviso);
                          if (caso.gesto == Caso::Sair) {
                              QPointer<TfrmMain> p = &principal;
                              Menu(principal, roderad::TEntradaMenu::Sair);
                              QApplication::processEvents();
                              saiu = !p || !p->isVisible();
                          } else {
                              Controle<QAction>(*j, caso.gesto == Caso::Fechar ? "actFecha" : "actCancelar")->trigger();
                              QApplication::processEvents();
                          }
                          EXPECT_TRUE(dialogos.Done());
                          fechou = !j || !j->isVisible();
                          if (caso.gesto != Caso::Sair) {
                              // The program itself closes as well.
                              Menu(principal, roderad::TEntradaMenu::Sair);
                              saiu = true;
                          }
                      },
                      "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n"),
                  0);
        EXPECT_TRUE(fechou) << "the order window stayed open";
        EXPECT_TRUE(saiu) << "the program stayed open";
        EXPECT_TRUE(dialogos.Done());
        // Nothing was written for the order meanwhile.
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), status);
        Gravar("update roderad set bloqueado = 'F' where id = :id", {{"id", id}});
    }
}

}  // namespace
}  // namespace pedido_teste
