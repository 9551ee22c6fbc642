// A row another transaction holds (an update not committed, in a transaction
// the test opens) while a station with the default settings looks a product
// up and posts: the station waits a few seconds at most, then the program's
// refusal comes in words, nothing of the refused post is stored, and once the
// row is given back the post is stored once. The order's own row held while
// its window posts: one box, the window closes as it says (its lock left until
// the row is free), and the order's items keep numbers without a gap.
#include "PedidoProgramaBase.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/Run.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"

namespace espera_teste {
namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;
using ui::test::Controle;

// Longer than a station may wait on a held row; well within the script's watch.
constexpr auto kLimite = std::chrono::seconds(10);

// A row held by a transaction of the test's own (an update not committed) on
// an attachment of its own, until Soltar. Should a station freeze on it, a
// guard gives it back after half a minute, so the station goes on and the test
// fails on the time it took instead of stopping.
class TLinhaPresa {
public:
    TLinhaPresa(std::unique_ptr<db::Database> banco, const std::string& sql, db::NamedValues valores)
        : banco_(std::move(banco)), tx_(*banco_, {"read_committed", "rec_version", "nowait"}) {
        tx_.Start();
        linhas_ = db::Run(*banco_, tx_, sql, std::move(valores));
        guarda_ = std::thread([this] {
            std::unique_lock<std::mutex> trava(mutex_);
            if (!solta_.wait_for(trava, std::chrono::seconds(30), [this] { return solto_; })) Devolver();
        });
    }
    ~TLinhaPresa() {
        Soltar();
        guarda_.join();
    }
    TLinhaPresa(const TLinhaPresa&) = delete;
    TLinhaPresa& operator=(const TLinhaPresa&) = delete;

    std::int64_t Linhas() const { return linhas_; }
    void Soltar() {
        {
            std::lock_guard<std::mutex> trava(mutex_);
            if (!solto_) Devolver();
        }
        solta_.notify_all();
    }

private:
    void Devolver() {
        solto_ = true;
        tx_.Rollback();
    }

    std::unique_ptr<db::Database> banco_;
    db::Transaction tx_;
    std::int64_t linhas_ = 0;
    std::mutex mutex_;
    std::condition_variable solta_;
    bool solto_ = false;
    std::thread guarda_;
};

class EsperaLinhaPresaProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        PedidoProgramaTest::SetUpTestSuite();
        if (ProcessoDoPrograma()) return;
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
    }

protected:
    static std::unique_ptr<TLinhaPresa> Prender(const std::string& sql, db::NamedValues valores = {}) {
        auto presa = std::make_unique<TLinhaPresa>(Conectar(), sql, std::move(valores));
        EXPECT_GT(presa->Linhas(), 0) << sql;
        return presa;
    }
    // The seconds a step took, run on the station.
    template <typename F>
    static double Segundos(F&& passo) {
        const auto inicio = std::chrono::steady_clock::now();
        passo();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    static std::string Itens(std::int32_t id) {
        return Texto(
            "select list(item_id || ':' || produto_id || ':' || status, ',') from (select item_id, produto_id, status "
            "from itemspedido where pedido_id = :id order by item_id)",
            {{"id", id}});
    }
    static std::string Reservas(std::int32_t id) {
        return Texto(
            "select list(acodproduto || '=' || quant, ',') from (select acodproduto, cast(sum(quant) as integer) quant "
            "from "
            "estoq_reserv where pedido_id = :id group by acodproduto order by acodproduto)",
            {{"id", id}});
    }
    static bool Aberta(TfrmMain& principal, const QPointer<TfrmPedido>& j) {
        if (!j) return false;
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (s->widget() == j.data()) return true;
        return false;
    }
};

// The station's default settings: a product's stock row held while the
// clerk looks the product up (Tab in its code), then while the clerk posts
// another product (the save reserves it), then the order counters held while
// a new DAV's first post takes its number. Each time a box in words within
// seconds; nothing of the refused post is stored; once the row is given back
// the same keys store the post once.
TEST_F(EsperaLinhaPresaProgramaTest, LinhaPresaPorOutraTransacaoRecusaEmSegundosEGravaDepois) {
    const std::vector<std::string> produtos = Produtos(3);
    ASSERT_EQ(produtos.size(), 3u);
    const std::string configuracao = Texto("select reservar_pedido_no_salvar from tabparam");
    Gravar("update tabparam set reservar_pedido_no_salvar = 'T'");
    const std::string sqlEstoque =
        "update produtos_estoque set nestoqatual = nestoqatual where acodproduto = :p and setor_id = 1";
    const std::int64_t pedidosAntes = Valor("select count(*) from roderad").AsInt64();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0, idNovo = 0;
    double consulta = 0, lancamento = 0, numero = 0;
    std::string itensRecusado, reservasRecusado, itensNovoRecusado;
    std::int64_t pedidosRecusado = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("F10 opens a DAV");
        DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
        QLineEdit* codigo = Controle<QLineEdit>(*j, "edtCodigoProduto");
        QLineEdit* qtde = Controle<QLineEdit>(*j, "edtQtde");

        // The look-up.
        {
            auto presa = Prender(sqlEstoque, {{"p", produtos[0]}});
            dialogos.ExpectExceptionBox(rtl::Format(
                "O estoque do produto %s está sendo movimentado por outra estação neste momento. Tente novamente.",
                Barras(produtos[0]).toStdString()));
            consulta = Segundos([&] { DigitarETab(codigo, Barras(produtos[0])); });
        }
        Lancar(*j, produtos[0], "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the first post stores the DAV");

        // The post of a product whose stock row is held.
        DigitarETab(codigo, Barras(produtos[1]));
        Digitar(qtde, "1");
        {
            auto presa = Prender(sqlEstoque, {{"p", produtos[1]}});
            dialogos.ExpectExceptionBox(
                rtl::Format("O estoque do produto %s está sendo movimentado por outra estação neste momento. Tente "
                            "novamente.",
                            produtos[1]));
            lancamento = Segundos([&] { Tecla(qtde, Qt::Key_Return); });
            itensRecusado = Itens(id);
            reservasRecusado = Reservas(id);
        }
        Lancar(*j, produtos[1], "1");

        // A new DAV's first post while the order counters are held.
        TfrmPedido* novo = NovoDAV(principal);
        if (!novo || novo == j) return falhas.push_back("F10 opens a second DAV");
        DigitarETab(Controle<QLineEdit>(*novo, "dbeCliente"), QString::number(ClienteDemo()));
        DigitarETab(Controle<QLineEdit>(*novo, "edtCodigoProduto"), Barras(produtos[2]));
        Digitar(Controle<QLineEdit>(*novo, "edtQtde"), "1");
        {
            auto presa = Prender("update ultimos_numeros set ult_pedido_venda = ult_pedido_venda");
            dialogos.ExpectExceptionBox(
                "Não foi possível obter o próximo número (ult_pedido_venda): outra estação está usando o mesmo "
                "contador neste momento. Tente novamente.");
            numero = Segundos([&] { Tecla(Controle<QLineEdit>(*novo, "edtQtde"), Qt::Key_Return); });
            pedidosRecusado = Valor("select count(*) from roderad").AsInt64();
        }
        Tecla(nullptr, Qt::Key_F2);
        idNovo = Id(*novo);
        itensNovoRecusado = idNovo ? Itens(idNovo) : "<no order>";
    });
    Conferir(falhas, dialogos);
    EXPECT_LT(consulta, std::chrono::duration<double>(kLimite).count()) << "the look-up";
    EXPECT_LT(lancamento, std::chrono::duration<double>(kLimite).count()) << "the post";
    EXPECT_LT(numero, std::chrono::duration<double>(kLimite).count()) << "the new DAV's first post";
    // Nothing of the refused posts stored.
    EXPECT_EQ(itensRecusado, "1:" + produtos[0] + ":E");
    EXPECT_EQ(reservasRecusado, produtos[0] + "=1");
    EXPECT_EQ(pedidosRecusado, pedidosAntes + 1);
    // Each stored once afterwards.
    EXPECT_EQ(Itens(id), "1:" + produtos[0] + ":E,2:" + produtos[1] + ":E");
    EXPECT_EQ(Reservas(id), produtos[0] + "=1," + produtos[1] + "=1");
    EXPECT_EQ(itensNovoRecusado, "1:" + produtos[2] + ":E");
    EXPECT_EQ(Valor("select count(*) from roderad").AsInt64(), pedidosAntes + 2);
    Gravar("update tabparam set reservar_pedido_no_salvar = :v", {{"v", configuracao}});
}

// The order's own row held by another transaction while its window posts,
// at a station with the default settings (its save waits a few seconds for
// the row) and at one whose transaction does not wait (its save meets the
// row's lock at once and tries again a few times): one box says that the
// window closes, and it closes; nothing of the post is stored, and the
// window's lock, which meets the same row, is left. The order changed and
// committed by another station instead: the same closing, and the lock goes
// back. Opened again once the row is free, the order opens without a question
// (a lock left goes back first), its window holds the lock, and it takes the
// same post as its second item.
TEST_F(EsperaLinhaPresaProgramaTest, PedidoPresoPorOutraTransacaoFechaAJanelaComUmaMensagem) {
    const std::string sendoAlterado =
        "Este pedido está sendo alterado em outra estação neste momento. Nada desta janela foi gravado: as "
        "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele "
        "ficou gravado.";
    const std::string alterado =
        "Este pedido foi alterado em outra estação depois que esta janela o abriu. Nada desta janela foi gravado: as "
        "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele "
        "está gravado.";
    struct TCaso {
        const char* nome;
        const char* estacao;  // the station's own settings
        bool presa;           // the row held while the window posts; else changed and committed before
        std::string caixa;
        const char* bloqueado;  // after the window closed
    };
    const TCaso casos[] = {
        {"default settings", "", true, sendoAlterado, "T"},
        {"a transaction that does not wait", "[Transaction]\nParams=read_committed,rec_version,nowait\n", true,
         sendoAlterado, "T"},
        {"changed and committed elsewhere", "", false, alterado, "F"},
    };
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        double lancamento = 0;
        bool aberta = true;
        std::string itensRecusado, bloqueado, bloqueadoReaberto;
        Executar(
            "1", "1234", dialogos,
            [&](TfrmMain& principal) {
                TfrmPedido* j = NovoDAV(principal);
                if (!j) return falhas.push_back("F10 opens a DAV");
                DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
                Lancar(*j, produtos[0], "1");
                id = Id(*j);
                if (id == 0) return falhas.push_back("the first post stores the DAV");
                const QPointer<TfrmPedido> janela(j);
                {
                    std::unique_ptr<TLinhaPresa> presa;
                    if (caso.presa)
                        presa = Prender("update roderad set modify = modify where id = :id", {{"id", id}});
                    else
                        Gravar("update roderad set modify = modify + 1 where id = :id", {{"id", id}});
                    dialogos.ExpectExceptionBox(caso.caixa);
                    lancamento = Segundos([&] { Lancar(*j, produtos[1], "1"); });
                    QApplication::processEvents();
                    aberta = Aberta(principal, janela);
                    itensRecusado = Itens(id);
                    bloqueado = Texto("select bloqueado from roderad where id = :id", {{"id", id}});
                }
                if (aberta) return;
                // The lock left goes back as the DAV opens again, its row free
                // now: no question, and the new window holds it.
                principal.AbrirPedidoNaJanela('V', id, false);
                QApplication::processEvents();
                TfrmPedido* outra = JanelaAtiva(principal);
                if (!outra || Id(*outra) != id) return falhas.push_back("the DAV opens again");
                bloqueadoReaberto = Texto("select bloqueado from roderad where id = :id", {{"id", id}});
                Lancar(*outra, produtos[1], "1");
            },
            caso.estacao);
        Conferir(falhas, dialogos);
        EXPECT_LT(lancamento, std::chrono::duration<double>(kLimite).count());
        EXPECT_FALSE(aberta) << "the window closes as its box says";
        EXPECT_EQ(itensRecusado, "1:" + produtos[0] + ":E");
        EXPECT_EQ(bloqueado, caso.bloqueado);
        EXPECT_EQ(bloqueadoReaberto, "T") << "the window opened again holds the lock";
        EXPECT_EQ(Itens(id), "1:" + produtos[0] + ":E,2:" + produtos[1] + ":E");
    }
}

}  // namespace
}  // namespace espera_teste
