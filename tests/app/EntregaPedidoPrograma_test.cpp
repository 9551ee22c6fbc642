// The delivery side of the DAV window as a clerk uses it, through the
// program's own start: the delivery type, the address by CEP, the customer's
// registered addresses walked with Ctrl+E, the carrier by its search, the
// freight and volumes, the change for an own delivery, the presence and
// intermediary indicators with the finalisation's check and the hand-off of an
// own delivery to a fake delivery platform on 127.0.0.1. Every save is read
// back from the database, the order is opened again and its boxes read, and
// the printed receipt is read from a serial line (a pseudo-terminal).
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "app/uPrograma.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PedidoProgramaBase.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/fmDlgStatus.h"
#include "ov_api/uConsultaCep.h"
#include "roderad/janela/fmDlgShowInfo.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uJanelasPedido.h"
#include "rtl/Format.h"
#include "support/net/AutoridadeTeste.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestTls.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;

// A serial line the program prints on: the slave side of a pseudo-terminal,
// whose master side a thread reads.
class TLinhaSerial {
public:
    TLinhaSerial() {
        char nome[256] = {};
        if (::openpty(&master_, &escravo_, nome, nullptr, nullptr) != 0) return;
        nome_ = nome;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        leitor_ = std::thread([this] {
            while (!fim_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 100) > 0) Ler();
            }
        });
    }
    ~TLinhaSerial() {
        fim_ = true;
        if (leitor_.joinable()) leitor_.join();
        if (master_ >= 0) ::close(master_);
        if (escravo_ >= 0) ::close(escravo_);
    }
    const std::string& Nome() const { return nome_; }
    // What was printed so far.
    std::string Lido() {
        ::usleep(300000);
        fim_ = true;
        if (leitor_.joinable()) leitor_.join();
        Ler();
        return lido_;
    }

private:
    void Ler() {
        char buf[4096];
        for (;;) {
            const ssize_t r = ::read(master_, buf, sizeof buf);
            if (r <= 0) break;
            lido_.append(buf, static_cast<std::size_t>(r));
        }
    }
    int master_ = -1, escravo_ = -1;
    std::string nome_, lido_;
    std::atomic<bool> fim_{false};
    std::thread leitor_;
};

class EntregaPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        VendedoresSemSenhaEEntregaPropria();
    }

protected:
    // Runs the program as the demo salesperson with the station settings
    // given (the keys of "Miscelaneas", then further sections). The station
    // asks no postal-code web service.
    static void ExecutarNaEstacao(ui::test::ScriptedDialogs& dialogos, const std::string& miscelaneas,
                                  const std::string& secoes, std::function<void(TfrmMain&)> conduzir) {
        EXPECT_EQ(RodarComPedidos(dialogos, "1", "1234", "[Miscelaneas]\nconsultar_cep_auto=0\n" + miscelaneas + secoes,
                                  std::move(conduzir)),
                  0);
    }
    static std::string Aparado(const std::string& sql, db::NamedValues valores = {}) {
        return rtl::Trim(Texto(sql, std::move(valores)));
    }
    template <class T>
    static T* Caixa(QWidget& janela, const char* nome) {
        T* c = janela.findChild<T*>(nome);
        if (!c) ADD_FAILURE() << "no box " << nome;
        return c;
    }
    static QLineEdit* Linha(QWidget& janela, const char* nome) { return Caixa<QLineEdit>(janela, nome); }
    static QComboBox* Lista(QWidget& janela, const char* nome) { return Caixa<QComboBox>(janela, nome); }
    // The current entry of a list moved with the arrow keys to the one whose code is `codigo`.
    static void EscolherCodigo(QComboBox* lista, const QString& codigo) {
        lista->setFocus(Qt::OtherFocusReason);
        const int alvo = lista->findData(codigo);
        ASSERT_GE(alvo, 0) << codigo.toStdString();
        for (int n = 0; n < 12 && lista->currentIndex() != alvo; ++n)
            QTest::keyClick(lista, lista->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
        QApplication::processEvents();
    }
    // The payment method chosen with the mouse; the salesperson needs the supervisor's password.
    static void FormaPgto(ui::test::ScriptedDialogs& dialogos, TfrmPedido& j, const char* codigo) {
        const int k = Controle<QComboBox>(j, "cboFormasPgto")->findText(codigo, Qt::MatchStartsWith);
        ASSERT_GE(k, 0) << codigo << " is offered";
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        QTest::mousePress(Controle<QComboBox>(j, "cboFormasPgto"), Qt::LeftButton);
        QApplication::processEvents();
        QAbstractItemView* vista = Controle<QComboBox>(j, "cboFormasPgto")->view();
        const QPoint ponto = vista->visualRect(vista->model()->index(k, 0)).center();
        QTest::mouseMove(vista->viewport(), ponto);
        vista->setCurrentIndex(vista->model()->index(k, 0));
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
        EXPECT_EQ(j.Editor().Documento().Cabecalho().FORMAPGTO, codigo);
    }
    // Keys a product in by its bar code and posts it with Enter (the order is saved).
    static void LancarItem(TfrmPedido& j) {
        const std::string barras = Aparado(
            "select first 1 p.acodbarras from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto "
            "where p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> "
            "'T' and p.nprecovenda > 1 order by p.acodproduto");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), QString::fromStdString(barras));
        QTest::keyClick(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        QApplication::processEvents();
    }
    // The n-th demo customer a DAV may be keyed for.
    static std::int32_t ClienteDemo(int n) {
        return Valor("select first 1 skip " + std::to_string(n) +
                     " acodcliente from cliente where coalesce(bloqueado, 'F') <> 'T' and coalesce(linativo, 'F') <> "
                     "'T' and coalesce(auf, '') <> 'EX' and (acpf is not null or acgc is not null) and acodcliente < "
                     "2000 order by acodcliente")
            .AsInteger();
    }
};

// A home delivery of the demo salesperson: own delivery, the address by CEP
// with its number and reference point typed, the change for the deliverer,
// the carrier by its search, freight, volumes and their kind; the item saves
// every column, the finalisation keeps them, the receipt printed on the
// station's serial printer shows the delivery address and the freight, and the
// order opened again shows every box as keyed.
TEST_F(EntregaPedidoProgramaTest, AHomeDeliveryKeyedByCepIsStoredShownAgainAndPrinted) {
    const std::int32_t cliente = ClienteDemo(0);
    ASSERT_NE(cliente, 0);
    const std::string ruaCep = Aparado(
        "select coalesce(t.tipo || ' ', '') || c.alogradouro from ceps c left join tipos_lograd t on t.id = "
        "c.tipo_id where c.acep = '60060000'");
    TLinhaSerial impressora;
    ASSERT_FALSE(impressora.Nome().empty());
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    ExecutarNaEstacao(
        dialogos, "Imp_Ped_Finalizar=0\nUsarModeloPedidoLocal=1\nModeloPedido=2\n",
        "[ImpressoraRoderad]\nTipo_Comunicacao=0\nPorta=" + impressora.Nome() + "\n", [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falha("no DAV window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
            FormaPgto(dialogos, *j, "82");

            // Ctrl+E: the delivery type; "Entrega Própria" with the arrow keys.
            Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
            QComboBox* tipo = Lista(*j, "cboTipoEntrega");
            if (!tipo) return;
            if (!tipo->hasFocus()) falha("Ctrl+E puts the focus on the delivery type (focus on " + Foco() + ")");
            EscolherCodigo(tipo, "E");
            if (j->Editor().Documento().Cabecalho().TIPO_ENTREGA != "E") falha("the delivery type is own delivery");
            // The customer's registered address came with it.
            if (j->Editor().Documento().Cabecalho().AENDERECO.empty())
                falha("own delivery takes the customer's address");

            // The address by CEP, then the number and the reference point.
            QLineEdit* cep = Linha(*j, "edtCEP");
            QLineEdit* numero = Linha(*j, "edtNumero");
            QLineEdit* referencia = Linha(*j, "edtPontoReferencia");
            QLineEdit* rua = Linha(*j, "edtEndereco");
            QLineEdit* bairro = Linha(*j, "edtBairro");
            QComboBox* uf = Lista(*j, "lkEditUF");
            QComboBox* cidade = Lista(*j, "dlcbCidade");
            if (!cep || !numero || !referencia || !rua || !bairro || !uf || !cidade) return;
            DigitarETab(cep, "60060000");
            if (rua->text().toStdString() != ruaCep || bairro->text() != "CENTRO" || uf->currentData() != "CE" ||
                cidade->currentText() != "FORTALEZA")
                falha("the CEP fills street, district, state and city: " + rua->text().toStdString() + " / " +
                      bairro->text().toStdString() + " / " + uf->currentData().toString().toStdString() + " / " +
                      cidade->currentText().toStdString());
            DigitarETab(numero, "250");
            DigitarETab(referencia, "portao azul");
            if (referencia->text() != "PORTAO AZUL") falha("the reference point is in capitals");
            DigitarETab(Linha(*j, "edtVrTrocoPara"), "100,00");
            Capturar(*j, "DAV-entrega");

            // The carrier page: the carrier by its search (F3), freight, volumes and their kind.
            Pagina(*j, "Transportadora");
            QLineEdit* transportador = Linha(*j, "edtTransportador");
            if (!transportador) return;
            transportador->setFocus(Qt::MouseFocusReason);
            dialogos.ExpectDialog("frmDlgPesquisaForn", Pesquisa(Qt::Key_unknown, "EXPRESSO"));
            Tecla(transportador, Qt::Key_F3);
            if (Linha(*j, "edtNomeTransportador")->text() != "EXPRESSO SERTAO")
                falha("the carrier's name shows: " + Linha(*j, "edtNomeTransportador")->text().toStdString());
            const double liquidoAntes = j->Editor().Totais().Painel().valorLiquido;
            // "Sem Ocorrência de Transporte" becomes paid by the addressee once there is freight.
            EscolherCodigo(Lista(*j, "cboTipoFrete"), "9");
            DigitarETab(Linha(*j, "edtVrFrete"), "15,50");
            if (Lista(*j, "cboTipoFrete")->currentData() != "1") falha("a freight makes the freight type 1");
            DigitarETab(Linha(*j, "edtVolume"), "3");
            DigitarETab(Linha(*j, "edtEspecie"), "CAIXAS");
            if (std::abs(j->Editor().Totais().Painel().valorLiquido - liquidoAntes - 15.5) > 0.001)
                falha("the freight goes into the net value");
            Capturar(*j, "DAV-transportadora");

            // The item saves the order.
            LancarItem(*j);
            if (const auto v = j->Editor().Documento().Cabecalho().ID) id = *v;
            if (id == 0) return falha("the item saves the DAV (focus on " + Foco() + ")");

            // Finalised with F8; the receipt printed.
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Question, "Impressão de Pedido", "Deseja Imprimir o Pedido",
                                         ui::mrYes);
            QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            QApplication::processEvents();
            if (Aparado("select status from roderad where id = :id", {{"id", id}}) != "P")
                falha("the DAV is finalised");

            // Opened again: every box as keyed.
            principal.AbrirPedidoNaJanela('V', id, true);
            QApplication::processEvents();
            TfrmPedido* r = JanelaAtiva(principal);
            if (!r || r->Editor().Documento().Cabecalho().ID != id || !r->windowTitle().contains("Somente Leitura"))
                return falha("the DAV opens again, read-only");
            const std::pair<const char*, QString> caixas[] = {
                {"edtCEP", "60060000"},
                {"edtEndereco", QString::fromStdString(ruaCep)},
                {"edtNumero", "250"},
                {"edtBairro", "CENTRO"},
                {"edtPontoReferencia", "PORTAO AZUL"},
                {"edtCod_Municipio", "2304400"},
                {"edtVrTrocoPara", "100,00"},
                {"edtTransportador", "7"},
                {"edtNomeTransportador", "EXPRESSO SERTAO"},
                {"edtVrFrete", "15,50"},
                {"edtVolume", "3"},
                {"edtEspecie", "CAIXAS"},
            };
            for (const auto& [nome, esperado] : caixas)
                if (QLineEdit* e = Linha(*r, nome); e && e->text() != esperado)
                    falha(std::string("reopened, ") + nome + " shows \"" + e->text().toStdString() + "\", not \"" +
                          esperado.toStdString() + "\"");
            const std::pair<const char*, QString> listas[] = {
                {"cboTipoEntrega", "E"}, {"lkEditUF", "CE"}, {"dlcbCidade", "FORTALEZA"}, {"cboTipoFrete", "1"}};
            for (const auto& [nome, esperado] : listas)
                if (QComboBox* c = Lista(*r, nome); c && c->currentData().toString() != esperado)
                    falha(std::string("reopened, ") + nome + " shows " + c->currentData().toString().toStdString());
            if (Linha(*r, "edtPesoBruto")->text() !=
                QString::fromStdString(rtl::FormatFloat(
                    "#,##0.000", Valor("select peso_bruto from roderad where id = :id", {{"id", id}}).AsDouble())))
                falha("reopened, the gross weight shows the stored one");
            Capturar(*r, "DAV-entrega-reaberto");
        });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);

    // What the save and the finalisation stored.
    const db::NamedValues p{{"id", id}};
    EXPECT_EQ(Aparado("select tipo_entrega || '|' || formapgto || '|' || transp_id || '|' || tipo_frete || '|' || "
                      "volume || '|' || especie_nota || '|' || domicilio from roderad where id = :id",
                      p),
              "E|82|7|1|3|CAIXAS|F");
    EXPECT_DOUBLE_EQ(Valor("select vr_frete from roderad where id = :id", p).AsDouble(), 15.5);
    EXPECT_DOUBLE_EQ(Valor("select vr_troco_para from roderad where id = :id", p).AsDouble(), 100);
    EXPECT_NEAR(
        Valor("select valorpedido - nvalorbruto + nvalordesc + nvalordescit from roderad where id = :id", p).AsDouble(),
        15.5, 0.001)
        << "the net value holds the freight";
    EXPECT_EQ(
        Aparado("select e.acep || '|' || e.aendereco || '|' || e.nnumero || '|' || e.abairro || '|' || e.acidade "
                "|| '|' || e.auf || '|' || e.cod_municipio || '|' || e.aponto_referencia || '|' || e.cod_pais from "
                "roderad r join enderecos e on e.id = r.end_entrega_id where r.id = :id",
                p),
        "60060000|" + ruaCep + "|250|CENTRO|FORTALEZA|CE|2304400|PORTAO AZUL|1058");

    // The receipt shows the delivery address and the freight.
    // (The address line wraps at the roll's width, widened with blanks.)
    std::string impresso;
    for (const char ch : impressora.Lido())
        if (ch != ' ' || impresso.empty() || impresso.back() != ' ') impresso += ch;
    EXPECT_NE(impresso.find("Endere\xe7o: " + ruaCep + ", 250, CENTRO,"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("FORTALEZA, CE (PORTAO AZUL)"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("Valor Frete : 15,50"), std::string::npos) << impresso;
}

// The CEP of a delivery address that the postal-code table lacks, looked up in
// a postal-code service that answers badly: silent, dribbling its answer,
// redirecting from https to a plain port, or with an error. While the program
// waits, its window answers (it processes the events it gets) and the status
// window says which service it waits for; the look-up ends within its limit;
// the clerk is told why in words; the address boxes stay empty for typing,
// nothing of the answer is stored, and what the clerk then types is kept.
TEST_F(EntregaPedidoProgramaTest, AFailedCepLookUpIsBoundedToldInWordsAndLeavesTheAddressForTyping) {
    using testsupport::FakeHttpReply;
    using testsupport::FakeHttpRequest;
    using testsupport::FakeHttpServer;
    const std::string resposta =
        R"({"cep":"%s","logradouro":"Rua do Redirecionamento","complemento":"","bairro":"Centro",)"
        R"("localidade":"Fortaleza","uf":"CE","ibge":"2304400"})";
    // The plain port a redirect points at: it must never be asked.
    FakeHttpServer claro([&resposta](const FakeHttpRequest&) {
        FakeHttpReply r;
        r.Headers = {{"Content-Type", "application/json"}};
        r.Body = resposta;
        return r;
    });
    // While the program waits for the service: a call queued to the program
    // must run, and the status window on the screen must name the service.
    std::atomic<bool> respondeu{false};
    std::atomic<bool> respondeuNaEspera{false};
    std::mutex trava;
    std::string statusNaEspera;
    auto esperar = [&] {
        respondeu = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                std::lock_guard<std::mutex> g(trava);
                statusNaEspera.clear();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* st = qobject_cast<forms::TfrmDlgStatus*>(w); st && st->isVisible())
                        statusNaEspera = st->Label1->text().toStdString();
                respondeu = true;
            },
            Qt::QueuedConnection);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!respondeu && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        respondeuNaEspera = respondeu.load();
    };
    struct Caso {
        const char* nome;
        std::string cep;
        bool tls;
        std::function<FakeHttpReply()> resposta;
        std::string motivo;  // a piece of the words the clerk reads
        bool esperaVisivel;  // the service takes its time: the window is watched meanwhile
    };
    const std::string destinoClaro = claro.BaseUrl();
    const Caso casos[] = {
        {"silent", "60999111", false,
         [] {
             FakeHttpReply r;
             r.DelayMs = 20000;  // cut short when the server stops
             return r;
         },
         "Tempo esgotado aguardando resposta do servidor", true},
        {"dribbling", "60999112", false,
         [&resposta] {
             FakeHttpReply r;
             r.Headers = {{"Content-Type", "application/json"}};
             r.Body = rtl::Format(resposta.c_str(), "60999112");
             r.DribbleMs = 40;  // about ten seconds for the whole answer
             return r;
         },
         "Tempo esgotado aguardando resposta do servidor", true},
        {"redirect from https to http", "60999113", true,
         [&destinoClaro] {
             FakeHttpReply r;
             r.Status = 307;
             r.Reason = "Temporary Redirect";
             r.Headers = {{"Location", destinoClaro + "/ws/60999113/json"}};
             return r;
         },
         "para um endereço sem conexão segura (http://127.0.0.1:", false},
        {"error status", "60999114", false,
         [] {
             FakeHttpReply r;
             r.Status = 500;
             r.Reason = "Internal Server Error";
             return r;
         },
         "respondeu com erro: 500 Internal Server Error", false},
    };
    const core::TCepServiceSettings padrao = core::GetCepServiceSettings();
    const std::int32_t cliente = ClienteDemo(0);
    ASSERT_NE(cliente, 0);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    EXPECT_EQ(RodarComPedidos(
                  dialogos, "1", "1234", "[Miscelaneas]\nImp_Ped_Finalizar=-1\nconsultar_cep_auto=1\n",
                  [&](TfrmMain& principal) {
                      TfrmPedido* j = NovoDAV(principal);
                      if (!j) return falha("no DAV window");
                      DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
                      Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                      Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
                      QComboBox* tipo = Lista(*j, "cboTipoEntrega");
                      if (!tipo) return;
                      EscolherCodigo(tipo, "E");
                      QLineEdit* cep = Linha(*j, "edtCEP");
                      QLineEdit* rua = Linha(*j, "edtEndereco");
                      QLineEdit* bairro = Linha(*j, "edtBairro");
                      if (!cep || !rua || !bairro) return;
                      for (const Caso& c : casos) {
                          SCOPED_TRACE(c.nome);
                          FakeHttpServer servico(
                              [&](const FakeHttpRequest&) {
                                  if (c.esperaVisivel) esperar();
                                  return c.resposta();
                              },
                              c.tls);
                          core::TCepServiceSettings s;
                          s.BaseUrl = servico.BaseUrl();
                          s.ConnectTimeoutMs = 2000;
                          s.ReadTimeoutMs = 5000;
                          s.TotalTimeoutMs = 1500;
                          s.CaFile = testsupport::TestAuthority().CaFile;
                          core::SetCepServiceSettings(s);
                          statusNaEspera.clear();
                          respondeuNaEspera = false;
                          dialogos.ExpectMessageContaining(
                              ui::MsgIcon::Warning, "Aviso",
                              "Não foi possível consultar o CEP " + c.cep + " no serviço de consulta de CEP: ");
                          const auto inicio = std::chrono::steady_clock::now();
                          DigitarETab(cep, QString::fromStdString(c.cep));
                          const auto gasto = std::chrono::steady_clock::now() - inicio;
                          const auto& mostrados = dialogos.Shown();
                          if (mostrados.empty() || mostrados.back().find(c.motivo) == std::string::npos)
                              falha(std::string(c.nome) + ": the box does not say why: " +
                                    (mostrados.empty() ? std::string() : mostrados.back()));
                          if (gasto > std::chrono::seconds(6))
                              falha(std::string(c.nome) + ": the look-up was not bounded");
                          if (c.esperaVisivel) {
                              if (!respondeuNaEspera)
                                  falha(std::string(c.nome) +
                                        ": the window processed no event while the service was waited for");
                              std::lock_guard<std::mutex> g(trava);
                              if (statusNaEspera !=
                                  "Aguarde. Consultando o CEP " + c.cep + " no serviço de consulta de CEP...")
                                  falha(std::string(c.nome) + ": the status window showed \"" + statusNaEspera + "\"");
                          }
                          if (!rua->text().isEmpty() || !bairro->text().isEmpty() || rua->isReadOnly())
                              falha(std::string(c.nome) + ": the address is not left empty for typing");
                          if (j->Editor().Documento().Cabecalho().ACEP != c.cep)
                              falha(std::string(c.nome) + ": the typed CEP is not kept");
                      }
                      // The clerk types the street the service did not give.
                      DigitarETab(rua, "RUA DIGITADA");
                      if (j->Editor().Documento().Cabecalho().AENDERECO != "RUA DIGITADA")
                          falha("the typed street is kept: " + j->Editor().Documento().Cabecalho().AENDERECO);
                  }),
              0);
    core::SetCepServiceSettings(padrao);
    Conferir(falhas, dialogos);
    EXPECT_TRUE(claro.Requests().empty()) << "the redirect to a plain port was followed";
    EXPECT_EQ(Aparado("select count(*) from ceps_ce where acep starting with '609991'"), "0")
        << "a failed look-up stored an address";
    EXPECT_EQ(Aparado("select count(*) from ceps where acep starting with '609991'"), "0");
}

// The customer's registered addresses: Ctrl+E on the delivery type copies
// each in turn and starts again after the last; "..." shows the chosen one;
// the change for the deliverer is refused for a counter sale; F12 marks the
// home delivery; the item stores the address last copied.
TEST_F(EntregaPedidoProgramaTest, CtrlEWalksTheCustomersAddresses) {
    const std::int32_t cliente = ClienteDemo(1);
    ASSERT_NE(cliente, 0);
    const db::NamedValues c{{"c", cliente}};
    Gravar(
        "update cliente set aendereco2 = 'RUA DA COBRANCA', nnumero2 = 77, abairro2 = 'ALDEOTA', acidade2 = "
        "'FORTALEZA', auf2 = 'CE', acep2 = '60325000', cod_municipio2 = '2304400', cod_pais2 = '1058' where "
        "acodcliente = :c",
        c);
    Gravar(
        "insert into enderecos (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, cod_municipio, auf, "
        "aponto_referencia) values (gen_id(gen_enderecos_id, 1), '1058', '01310100', 'AV. PAULISTA', 'SAO PAULO', "
        "'BELA VISTA', 1000, '3550308', 'SP', 'CONJ 12')");
    Gravar(
        "insert into cliente_enderecos (id, cliente_id, endereco_id, descricao) values ((select coalesce(max(id), 0) "
        "+ 1 from cliente_enderecos), :c, (select max(id) from enderecos), 'ESCRITORIO')",
        c);
    std::vector<std::string> esperadas;
    {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement& st = db::Open(
            *d, tx,
            "select descricao, aendereco from (select 'Principal' descricao, aendereco, abairro, acidade from cliente "
            "where acodcliente = :c union select 'Cobrança', aendereco2, abairro2, acidade2 from cliente where "
            "acodcliente = :c union select descricao, aendereco, abairro, acidade from cliente_enderecos ce inner "
            "join enderecos e on (ce.endereco_id = e.id) where cliente_id = :c) e where e.abairro is not null and "
            "acidade is not null",
            c);
        while (st.Fetch()) esperadas.push_back(rtl::Trim(st.Value(1).AsString()));
        st.Close();
        tx.Commit();
    }
    ASSERT_EQ(esperadas.size(), 3u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    std::string ultima;
    ExecutarNaEstacao(dialogos, "", "", [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        QComboBox* enderecos = Lista(*j, "dlcbEnderecos");
        QLineEdit* rua = Linha(*j, "edtEndereco");
        if (!enderecos || !rua) return;
        if (enderecos->count() != 3) falha("the list holds the customer's three addresses");
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
        // Four presses: the three addresses, then the first again.
        for (std::size_t k = 0; k < 4; ++k) {
            Tecla(nullptr, Qt::Key_E, Qt::ControlModifier);
            const std::string esperada = esperadas[k % esperadas.size()];
            if (rua->text().toStdString() != esperada || j->Editor().Documento().Cabecalho().AENDERECO != esperada)
                falha("Ctrl+E " + std::to_string(k + 1) + " copies " + esperada + ", not " + rua->text().toStdString());
            if (enderecos->currentIndex() != static_cast<int>(k % esperadas.size()))
                falha("Ctrl+E " + std::to_string(k + 1) + " chooses the address in the list");
        }
        ultima = esperadas[0];
        // "..." shows the chosen address.
        dialogos.ExpectDialog("frmDlgShowInfo", [&](QDialog& d) {
            auto& info = static_cast<roderad::TfrmDlgShowInfo&>(d);
            if (!info.windowTitle().startsWith("Endereço de Entrega: "))
                falha("the text dialog's caption: " + info.windowTitle().toStdString());
            if (!Controle<QPlainTextEdit>(info, "memInformacoes")
                     ->toPlainText()
                     .contains(QString::fromStdString(ultima), Qt::CaseInsensitive))
                falha("the text dialog shows the address: " +
                      Controle<QPlainTextEdit>(info, "memInformacoes")->toPlainText().toStdString());
            d.reject();
        });
        Clicar(Caixa<QToolButton>(*j, "spdMostrarEndereco"));

        // A counter sale sends no change: the box goes back to zero.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                         "Só é possível informar um valor de envio para troco se o tipo de entrega "
                                         "for 4. Entrega Própria");
        QLineEdit* troco = Linha(*j, "edtVrTrocoPara");
        DigitarETab(troco, "50,00");
        if (troco->text() != "0,00" || j->Editor().Documento().Cabecalho().VR_TROCO_PARA != 0)
            falha("the refused change is 0: " + troco->text().toStdString());

        // F12: home delivery.
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F12);
        if (!Controle<QCheckBox>(j, "chkDomicilio")->isChecked()) falha("F12 marks the home delivery");
        LancarItem(*j);
        if (const auto v = j->Editor().Documento().Cabecalho().ID) id = *v;
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0) << "the item saves the DAV";
    const db::NamedValues p{{"id", id}};
    EXPECT_EQ(Aparado("select r.tipo_entrega || '|' || r.domicilio || '|' || e.aendereco from roderad r join enderecos "
                      "e on e.id = r.end_entrega_id where r.id = :id",
                      p),
              "B|T|" + ultima);
    EXPECT_DOUBLE_EQ(Valor("select vr_troco_para from roderad where id = :id", p).AsDouble(), 0);
}

// A DAV opened again shows what a new order for the same customer shows of
// its credit (the five limit labels) and of its registered addresses (the
// entries of "Endereços cadastrados"), whether opened to edit or to view.
TEST_F(EntregaPedidoProgramaTest, AReopenedDAVShowsTheCustomersLimitsAndAddressesAsANewOrderDoes) {
    const std::int32_t cliente =
        Valor(
            "select first 1 c.acodcliente from cliente c join contas k on k.cliente_id = c.acodcliente where "
            "k.limite > 0 and coalesce(k.bloqueada, 'F') <> 'T' and coalesce(c.bloqueado, 'F') <> 'T' and "
            "coalesce(c.linativo, 'F') <> 'T' and c.abairro is not null and c.acidade is not null and (c.acpf is "
            "not null or c.acgc is not null) and coalesce(c.auf, '') <> 'EX' order by c.acodcliente")
            .AsInteger();
    ASSERT_NE(cliente, 0) << "a demo customer with a credit limit";
    struct TVisto {
        std::vector<std::string> limites, enderecos;
        std::string escolhido;  // the entry of the list the delivery address is
    };
    auto ler = [](TfrmPedido& j) {
        TVisto v;
        for (const char* nome :
             {"lblLimiteTotal", "lblLimiteParcial", "lblQtdPedPendentes", "lblVrPedPendentes", "lblLimiteDisponivel"})
            v.limites.push_back(Controle<QLabel>(j, nome)->text().toStdString());
        if (QComboBox* l = j.findChild<QComboBox*>("dlcbEnderecos")) {
            for (int i = 0; i < l->count(); ++i) v.enderecos.push_back(l->itemText(i).toStdString());
            v.escolhido = l->currentText().toStdString();
        }
        return v;
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    TVisto novo, editado, visto;
    ExecutarNaEstacao(dialogos, "", "", [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        // Own delivery to the customer's registered address.
        FormaPgto(dialogos, *j, "82");
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
        if (QComboBox* tipo = Lista(*j, "cboTipoEntrega")) EscolherCodigo(tipo, "E");
        if (j->Editor().Documento().Cabecalho().AENDERECO.empty())
            falhas.push_back("own delivery takes the customer's address");
        LancarItem(*j);
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the DAV (focus on " + Foco() + ")");
        novo = ler(*j);
        apptest::ProgramaTest::Capturar(*j, "DAV-limites-novo");
        j->Encerrar();
        QApplication::processEvents();
        for (bool somenteLeitura : {false, true}) {
            principal.AbrirPedidoNaJanela('V', id, somenteLeitura);
            QApplication::processEvents();
            TfrmPedido* r = JanelaAtiva(principal);
            if (!r || Id(*r) != id) return falhas.push_back("the DAV opens again");
            (somenteLeitura ? visto : editado) = ler(*r);
            apptest::ProgramaTest::Capturar(*r, somenteLeitura ? "DAV-limites-visto" : "DAV-limites-reaberto");
            r->Encerrar();
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_NE(novo.limites.front(), "0,00") << "the new order shows the customer's limit";
    EXPECT_FALSE(novo.enderecos.empty()) << "the new order lists the customer's addresses";
    EXPECT_FALSE(novo.escolhido.empty()) << "the new order shows which registered address it delivers to";
    EXPECT_EQ(editado.escolhido, novo.escolhido) << "opened to edit";
    EXPECT_EQ(visto.escolhido, novo.escolhido) << "opened to view";
    EXPECT_EQ(editado.limites, novo.limites) << "opened to edit";
    EXPECT_EQ(editado.enderecos, novo.enderecos) << "opened to edit";
    EXPECT_EQ(visto.limites, novo.limites) << "opened to view";
    EXPECT_EQ(visto.enderecos, novo.enderecos) << "opened to view";
}

// Sold over the Internet: the presence indicator "2" makes the sale one of a
// marketplace, and the finalisation asks for its intermediary on the
// intermediary page (its search refused to a salesperson without the right to
// view suppliers, its code typed); the DAV is then finalised and its own
// delivery goes to the delivery platform (a fake one on 127.0.0.1), whose
// transaction number the order keeps.
//
// The WMS goods checking fails all along: the platform is asked all the same,
// and one box says what each did. Cancelled from the DAV list while the
// platform fails, the order says so in one box, and Cancelar on the cancelled
// order asks the platform again, which then takes it.
TEST_F(EntregaPedidoProgramaTest, AnInternetSaleNeedsItsIntermediaryAndGoesToTheDeliveryPlatform) {
    const std::int32_t cliente = ClienteDemo(2);
    ASSERT_NE(cliente, 0);
    std::atomic<int> cancelamentos{0};
    // Both speak TLS: the program sends their keys only over https.
    testsupport::ConfiarNaAutoridadeDeTeste autoridade;
    testsupport::FakeHttpsServer plataforma([&](const testsupport::FakeHttpRequest& q) {
        testsupport::FakeHttpReply r;
        r.Headers = {{"Content-Type", "application/json"}};
        if (q.Target.find("/canceled/") != std::string::npos) {
            if (++cancelamentos == 1) {
                r.Status = 500;
                r.Reason = "Internal Server Error";
                r.Body = "{}";
            } else {
                r.Body = "{\"resultCode\":0,\"transaction_id\":8765,\"resultMsg\":\"OK\"}";
            }
            return r;
        }
        r.Body = "{\"resultCode\":0,\"transaction_id\":4321,\"resultMsg\":\"OK\"}";
        return r;
    });
    testsupport::FakeHttpsServer wms([](const testsupport::FakeHttpRequest&) {
        testsupport::FakeHttpReply r;
        r.Status = 500;
        r.Reason = "Internal Server Error";
        r.Headers = {{"Content-Type", "application/json"}};
        r.Body = "{\"message\":\"falha do servidor\"}";
        return r;
    });
    Gravar(
        "update tabparam set tem_integracao_rendiva = 'T', end_point_rendiva = :url, api_key_rendiva = 'chave', "
        "tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T', end_point_wms = :wms, "
        "api_key_wms = 'chave'",
        {{"url", plataforma.BaseUrl() + "/"}, {"wms", wms.BaseUrl() + "/"}});
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    ExecutarNaEstacao(dialogos, "Imp_Ped_Finalizar=-1\n", "", [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        FormaPgto(dialogos, *j, "82");
        // Sold over the Internet.
        EscolherCodigo(Controle<QComboBox>(j, "cboIndPres"), "2");
        QComboBox* indicador = Lista(*j, "cboIndIntermed");
        if (!indicador) return;
        if (indicador->currentData() != "1") falha("an Internet sale is made on a marketplace");
        // Own delivery to the customer's address, with the number typed.
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
        EscolherCodigo(Lista(*j, "cboTipoEntrega"), "E");
        DigitarETab(Linha(*j, "edtNumero"), "10");
        LancarItem(*j);
        if (const auto v = j->Editor().Documento().Cabecalho().ID) id = *v;
        if (id == 0) return falha("the item saves the DAV (focus on " + Foco() + ")");

        // F8: the intermediary is asked for on its page.
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(
                ui::MsgIcon::Error, "Roderad",
                "Para operações em site ou plataforma de terceiros o intermediador da transação deve ser informado");
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        QApplication::processEvents();
        QLineEdit* codigo = Linha(*j, "edtCodIntermed");
        if (!codigo) return;
        if (!codigo->hasFocus() || !Controle<QTabWidget>(j, "pgcEntrega")->currentWidget()->isAncestorOf(codigo))
            return falha("the refusal shows the intermediary code (focus on " + Foco() + ")");
        // The search of a saved order needs the right to view suppliers, which
        // the salesperson has not; the code is typed instead.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "Acesso negado");
        Tecla(codigo, Qt::Key_F3);
        DigitarETab(codigo, "1");
        if (Linha(*j, "edtNomeIntermed")->text() != "DISTRIBUIDORA NORDESTE PECAS LTDA" ||
            Linha(*j, "edtCpfCnpjIntermed")->text() != "12.345.678/0001-95")
            falha("the intermediary's name and CNPJ show: " + Linha(*j, "edtNomeIntermed")->text().toStdString() + " " +
                  Linha(*j, "edtCpfCnpjIntermed")->text().toStdString());
        Capturar(*j, "DAV-intermediador");

        // F8 again: finalised; the WMS fails, the delivery platform takes it,
        // and one box says both.
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Warning, "Serviços externos",
                                     "- Plataforma Rendiva: feito. Entrega enviada. Transação No.: 4321")
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Tecla(nullptr, Qt::Key_F8);
        QApplication::processEvents();
        const auto& vistos = dialogos.Shown();
        if (std::none_of(vistos.begin(), vistos.end(), [](const std::string& v) {
                return v.find("Conferência de mercadorias (WMS): NÃO FEITO.") != std::string::npos;
            }))
            falha("the same box says the WMS failed");

        // Opened again, the intermediary page shows what was stored.
        principal.AbrirPedidoNaJanela('V', id, true);
        QApplication::processEvents();
        TfrmPedido* r = JanelaAtiva(principal);
        if (!r || r->Editor().Documento().Cabecalho().ID != id || !r->windowTitle().contains("Somente Leitura"))
            return falha("the DAV opens again, read-only");
        if (Controle<QComboBox>(r, "cboIndPres")->currentData() != "2" ||
            Lista(*r, "cboIndIntermed")->currentData() != "1" || Linha(*r, "edtCodIntermed")->text() != "1" ||
            Linha(*r, "edtNomeIntermed")->text() != "DISTRIBUIDORA NORDESTE PECAS LTDA" ||
            Linha(*r, "edtCpfCnpjIntermed")->text() != "12.345.678/0001-95")
            falha("reopened, the presence and intermediary boxes show what was stored");
        r->Encerrar();
        QApplication::processEvents();
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);

    // Cancelled from the DAV list (by the administrator, who sees every
    // status) while the platform fails: one box says the order is cancelled
    // here and what each outside service did.
    EXPECT_EQ(RodarComPedidos(
                  dialogos, "0", "admin123", "[Miscelaneas]\nconsultar_cep_auto=0\n",
                  [&](TfrmMain& principal) {
                      auto naLista = [&](const std::function<void()>& esperar) {
                          dialogos.ExpectDialog("frmListaRoderad", [&, esperar](QDialog& d) {
                              auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                              if (!EscolherLinha(lista, id)) {
                                  falha("the DAV is in the list");
                                  return d.reject();
                              }
                              esperar();
                              QTest::mouseClick(Controle<QPushButton>(lista, "btnCancelar"), Qt::LeftButton);
                              if (d.isVisible()) d.reject();
                          });
                          principal.Acao(roderad::TEntradaMenu::AbrirDAV)->trigger();
                          QApplication::processEvents();
                      };
                      naLista([&] {
                          dialogos
                              .ExpectMessage(
                                  ui::MsgIcon::Warning, "Cancelar Pedido",
                                  "Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita",
                                  ui::mrYes)
                              .ExpectMessageContaining(
                                  ui::MsgIcon::Warning, "Cancelar Pedido",
                                  "O Pedido foi cancelado com sucesso!\r\n\r\nServiços externos:\r\n"
                                  "- Plataforma Rendiva: NÃO FEITO. O servidor retornou o seguinte erro: 500");
                      });
                      if (Aparado("select status from roderad where id = :id", {{"id", id}}) != "C")
                          falha("the DAV is cancelled");
                      // Cancelar on the cancelled order asks the platform again.
                      naLista([&] {
                          dialogos
                              .ExpectQuestion(
                                  "Cancelar Pedido",
                                  "O pedido já está cancelado. Deseja pedir novamente o cancelamento aos serviços "
                                  "externos (plataforma de entregas e conferência de mercadorias)?",
                                  ui::mrYes)
                              .ExpectMessageContaining(
                                  ui::MsgIcon::Warning, "Cancelar Pedido",
                                  "O pedido já estava cancelado.\r\n\r\nServiços externos:\r\n"
                                  "- Plataforma Rendiva: feito. Entrega cancelada. Transação de Cancelamento "
                                  "No.: 8765");
                      });
                  }),
              0);
    Gravar(
        "update tabparam set tem_integracao_rendiva = 'F', tem_integracao_wms = 'F', "
        "tem_conferencia_mercadorias_wms = 'F'");
    Conferir(falhas, dialogos);
    const db::NamedValues p{{"id", id}};
    EXPECT_EQ(Aparado("select status || '|' || ind_pres || '|' || ind_intermed || '|' || acodintermed || '|' || "
                      "rendiva_transacao_id || '|' || rendiva_transacao_canc_id from roderad where id = :id",
                      p),
              "C|2|1|1|4321|8765");
    const std::vector<testsupport::FakeHttpRequest> pedidos = plataforma.Requests();
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].Method, "POST");
    EXPECT_NE(pedidos[0].Target.find("/orders/delivery/new/"), std::string::npos) << pedidos[0].Target;
    EXPECT_NE(pedidos[2].Target.find("/orders/delivery/canceled/"), std::string::npos) << pedidos[2].Target;
    EXPECT_FALSE(wms.Requests().empty()) << "the WMS was asked";
}

}  // namespace
