// The order window's header, totals and entry bar as a clerk meets them,
// through the program's own start: the broker the customer brings, the kind
// of fiscal document with its e-mail warning, the store credit, the sale type
// of personalization 10, the salesperson list and Alt+V, the down payment and
// the totals, the product search button, Alt+F3, the price-update footer, the
// focus of an empty product code and the bank of the instalments. Every step
// is keys and clicks; the database is read after each save, and a stored
// order is opened again to see that it shows what it holds.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/qvButton.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uJanelasPedido.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using roderad::TfrmMain;
using roderad::TfrmPedido;

// Demo customers the tests give a part to play: a company (with a state
// registration, so its documents are NF) with a broker and store credit, and
// no NF-e e-mail; a company with its NF-e e-mail; a person of class A with notes.
constexpr std::int32_t kClienteCorretor = 20;
constexpr std::int32_t kClienteComEmail = 25;
constexpr std::int32_t kClienteClasseA = 12;
constexpr const char* kObservacao = "Só entregar com o pedido assinado";

class CabecalhoPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        // The company issues NF-e and shows a customer's notes; salespeople keep no password.
        Gravar("update tabparam set emite_nfe = 'T', mostrar_obs_cliente_pedido = 'T', usarsenhaparavendedor = 'F'");
        Gravar("update cliente set corretor_id = 6, email_nfe = null where acodcliente = :c",
               {{"c", kClienteCorretor}});
        Gravar("update cliente set email_nfe = 'nfe@cliente25.com.br' where acodcliente = :c",
               {{"c", kClienteComEmail}});
        Gravar("update cliente set classe_abc = 'A', observacoes = :o where acodcliente = :c",
               {{"c", kClienteClasseA}, {"o", kObservacao}});
        // Store credit on the broker customer's CNPJ.
        Gravar(
            "insert into creditos (id, cpf_cnpj, vr_saldo, vr_ressarcivel) select 900, acgc, 150, 0 from cliente "
            "where acodcliente = :c",
            {{"c", kClienteCorretor}});
        // Two service products (type 3) and a product with the date of its last price update.
        Gravar("update produtos set tipoproduto = '3' where acodproduto in ('000021', '000022')");
        Gravar("update produtos set dult_atlz_preco = timestamp '2024-05-06 07:08:09' where acodproduto = '000012'");
        // An open purchase order of product 000012: 10 ordered, 2 arrived.
        Gravar(
            "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, acodusuario, acodfornecedor, "
            "nomecliente, dataemissao, valorpedido, nvalorbruto, tiponota, tipo_entrega, lfaturado, limpresso, "
            "bloqueado, modify) values (gen_id(roderad_idgen, 1), 777, 'C', 'A', '01', 1, 0, 1, 'COMPRA', "
            "timestamp '2024-03-04 10:00:00', 100, 100, 'C', 'B', 'F', 'F', 'F', 0)");
        Gravar(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, descricao, qtde, valorunit, "
            "desconto, vr_desconto, status, aunidade, datainclusao, quant_atend, nunid_trans, qtde_decimais_qtde, "
            "qtde_decimais_valorunit) select id, 1, '01', '000012', 'PRODUTO 000012', 10, 10, 0, 0, 'E', 'UN', "
            "current_timestamp, 2, 1, 0, 2 from roderad where tipo = 'C' and numero = 777");
    }

protected:
    // The stored order opened again by the program's own opening routine.
    static TfrmPedido* Reabrir(TfrmMain& principal, TfrmPedido& j) {
        const std::int32_t id = Id(j);
        j.Encerrar();
        QApplication::processEvents();
        principal.AbrirPedidoNaJanela('V', id, false);
        QApplication::processEvents();
        return JanelaAtiva(principal);
    }
    template <class T>
    static T* Caixa(TfrmPedido& j, const char* nome) {
        return j.findChild<T*>(nome);
    }
    static QString TextoDe(TfrmPedido& j, const char* nome) { return Caixa<QLineEdit>(j, nome)->text(); }
    // A label of the window showing the text.
    static QLabel* Rotulo(TfrmPedido& j, const QString& texto) {
        for (QLabel* l : j.findChildren<QLabel*>())
            if (l->text() == texto) return l;
        return nullptr;
    }
    // A company parameter set for one test and put back after it.
    struct TParametro {
        std::string volta;
        TParametro(const std::string& sql, std::string desfazer) : volta(std::move(desfazer)) { Gravar(sql); }
        ~TParametro() { Gravar(volta); }
    };
};

// A customer brings its broker, its kind of document (NF for a registered
// state registration), its store credit and, without an NF-e e-mail, the
// blinking warning; the broker is changed with F3 and by code (a salesperson's
// code is refused); the first item stores it all, and the reopened order shows it.
TEST_F(CabecalhoPedidoProgramaTest, TheCustomerBringsItsBrokerNoteKindCreditAndEmailWarning) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        QLabel* aviso = Caixa<QLabel>(*j, "lblAvisoEmail");
        QComboBox* tipoNota = Caixa<QComboBox>(*j, "cboTipoNota");
        QLineEdit* corretor = Caixa<QLineEdit>(*j, "edtCodCorretor");
        if (!aviso || !tipoNota || !corretor)
            return falha("the broker, the note kind and the warning are on the window");
        if (tipoNota->currentText() != "CF" || tipoNota->isEnabled()) falha("a new DAV is CF, chosen with a customer");
        if (aviso->isVisible()) falha("a new DAV shows no e-mail warning");

        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(kClienteCorretor));
        if (corretor->text() != "00006" || TextoDe(*j, "edtNomeCorretor") != "ROBERTO SILVA CORRETOR")
            falha("the customer's broker is copied: " + corretor->text().toStdString() + " " +
                  TextoDe(*j, "edtNomeCorretor").toStdString());
        if (tipoNota->currentText() != "NF" || !tipoNota->isEnabled())
            falha("a customer with a state registration makes the DAV NF");
        if (TextoDe(*j, "edtVrCreditoDisponivel") != "150,00")
            falha("the store credit of the customer's CNPJ shows: " +
                  TextoDe(*j, "edtVrCreditoDisponivel").toStdString());
        if (!aviso->isVisible() ||
            aviso->text() != QString::fromUtf8("Atenção, o E-mail do cliente não foi informado!"))
            falha("the e-mail warning shows for a customer without an NF-e e-mail");
        // It blinks: hidden and shown again within a few seconds.
        auto espera = [&](bool visivel) {
            for (int k = 0; k < 30 && aviso->isVisible() != visivel; ++k) QTest::qWait(100);
            return aviso->isVisible() == visivel;
        };
        if (!espera(false) || !espera(true)) falha("the e-mail warning blinks");
        apptest::ProgramaTest::Capturar(*j, "DAV-cabecalho-cliente");
        // CF takes the warning away, NF brings it back.
        Escolher(tipoNota, "CF");
        if (j->Editor().Documento().Cabecalho().TIPONOTA != "C") falha("CF chosen makes the order's kind C");
        if (espera(true)) falha("CF takes the e-mail warning away");
        Escolher(tipoNota, "NF");
        if (!aviso->isVisible()) falha("NF brings the e-mail warning back");

        // F3 in the broker box: the broker search.
        dialogos.ExpectDialog("frmDlgPesquisaVendedor", Pesquisa(Qt::Key_F2, "7"));
        corretor->setFocus();
        Tecla(corretor, Qt::Key_F3);
        if (corretor->text() != "00007" || TextoDe(*j, "edtNomeCorretor") != "LUCIA HELENA CORRETORA")
            falha("F3 chooses the broker: " + corretor->text().toStdString());
        // A salesperson's code is no broker: refused, and the box keeps the focus.
        dialogos.ExpectExceptionBox("O código informado não corresponde a um corretor. Verifique e tente novamente.");
        DigitarETab(corretor, "2");
        if (!corretor->hasFocus()) falha("a refused broker keeps the focus (on " + Foco() + ")");
        if (j->Editor().Documento().Cabecalho().CORRETOR_ID != 7) falha("a refused broker leaves the order's");
        DigitarETab(corretor, "6");
        if (TextoDe(*j, "edtNomeCorretor") != "ROBERTO SILVA CORRETOR") falha("a typed broker shows its name");

        Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
        Lancar(*j, "000012");
        id = Id(*j);
        if (id == 0) return falha("the first item saves the DAV (focus on " + Foco() + ")");

        // Opened again, the order shows what it holds.
        TfrmPedido* r = Reabrir(principal, *j);
        if (!r || Id(*r) != id) return falha("the DAV opens again");
        if (TextoDe(*r, "edtCodCorretor") != "00006" || TextoDe(*r, "edtNomeCorretor") != "ROBERTO SILVA CORRETOR")
            falha("the reopened DAV shows its broker");
        if (Caixa<QComboBox>(*r, "cboTipoNota")->currentText() != "NF") falha("the reopened DAV shows NF");
        if (TextoDe(*r, "edtVrCreditoDisponivel") != "150,00") falha("the reopened DAV shows the store credit");

        // A customer with its NF-e e-mail: NF, no warning.
        TfrmPedido* outro = NovoDAV(principal);
        if (!outro) return falha("a second DAV");
        DigitarETab(Controle<QLineEdit>(outro, "dbeCliente"), QString::number(kClienteComEmail));
        if (Caixa<QComboBox>(*outro, "cboTipoNota")->currentText() != "NF" ||
            Caixa<QLabel>(*outro, "lblAvisoEmail")->isVisible())
            falha("a customer with its NF-e e-mail: NF without the warning");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select corretor_id || '|' || tiponota from roderad where id = :id", {{"id", id}}), "6|N");
}

// The down payment: Alt+D goes to it, a value above the net is refused, a
// "." typed is its decimal comma; the next save stores it and the reopened
// order shows it. The totals panel shows the item discounts under their own
// label and the services; the IPI value shows for a company treated as an
// industry only.
TEST_F(CabecalhoPedidoProgramaTest, TheDownPaymentAndTheTotals) {
    // The down payment is typed on credit (a cash order takes none), the credit limit aside.
    const TParametro semCredito("update tabparam set controlar_credito = 'F'",
                                "update tabparam set controlar_credito = '" +
                                    Texto("select coalesce(controlar_credito, 'F') from tabparam") + "'");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        for (const char* texto : {"Valor Bruto:", "Total de Desconto Itens($):", "Valor Total dos Serviços:",
                                  "Valor Líquido:", "Valor Entra&da (Alt+D):"})
            if (QLabel* l = Rotulo(*j, QString::fromUtf8(texto)); !l || !l->isVisible())
                falha(std::string("the totals panel shows \"") + texto + "\"");
        if (QLabel* ipi = Rotulo(*j, "Valor IPI:"); !ipi || ipi->isVisible())
            falha("\"Valor IPI:\" is hidden for a company not treated as an industry");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
        // The service: its description box takes the focus; Enter there posts it.
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras("000021"));
        if (!Controle<QLineEdit>(j, "edtDescrServ")->hasFocus())
            return falha("a service opens its description (focus on " + Foco() + ")");
        Tecla(Controle<QLineEdit>(j, "edtDescrServ"), Qt::Key_Return);
        id = Id(*j);
        if (id == 0) return falha("the service saves the DAV");
        const double servico = j->Editor().Totais().Painel().vrServicos;
        if (servico <= 0 ||
            TextoDe(*j, "edtVrServicos") != QString::fromStdString(rtl::FormatFloat("#,##0.00", servico)))
            falha("the services' value shows: " + TextoDe(*j, "edtVrServicos").toStdString());
        const double liquido = j->Editor().Totais().Painel().valorLiquido;

        // On credit (a cash order takes no down payment): Alt+D, a value above
        // the net value: refused, the box keeps the focus.
        Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03");
        Tecla(nullptr, Qt::Key_Tab);
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::AltModifier);
        QLineEdit* entrada = Caixa<QLineEdit>(*j, "edtValorEntrada");
        if (!entrada->hasFocus()) return falha("Alt+D goes to the down payment (focus on " + Foco() + ")");
        dialogos.ExpectExceptionBox("O valor da entrada não pode ser superior ao valor do pedido");
        DigitarETab(entrada, QString::fromStdString(rtl::FormatFloat("0.00", liquido + 0.01)).replace('.', ','));
        if (!entrada->hasFocus()) falha("a refused down payment keeps the focus (on " + Foco() + ")");
        if (j->Editor().Documento().Cabecalho().NVALOR_ENT != 0) falha("a refused down payment is not the order's");
        // "1.5": the point is the decimal comma.
        Digitar(entrada, "1.5");
        if (entrada->text() != "1,5")
            falha("a point typed in the down payment is its comma: " + entrada->text().toStdString());
        Tecla(entrada, Qt::Key_Tab);
        if (std::abs(j->Editor().Documento().Cabecalho().NVALOR_ENT - 1.5) > 0.0001)
            falha("the down payment is the order's");
        // The next service saves it (a DAV holds either products or services);
        // the posting then takes the down payment off the window, saying so.
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Valores do pedido",
                               "Com o item lançado, a entrada de R$ 1,50 foi retirada (agora R$ 0,00).");
        Tecla(nullptr, Qt::Key_F7);
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras("000022"));
        Tecla(Controle<QLineEdit>(j, "edtDescrServ"), Qt::Key_Return);
        if (Grade(*j)->model()->rowCount() != 2) falha("the second service is posted (focus on " + Foco() + ")");
        const QString servicos = TextoDe(*j, "edtVrServicos");
        apptest::ProgramaTest::Capturar(*j, "DAV-totais");

        TfrmPedido* r = Reabrir(principal, *j);
        if (!r || Id(*r) != id) return falha("the DAV opens again");
        if (TextoDe(*r, "edtValorEntrada") != "1,50") falha("the reopened DAV shows its down payment");
        if (TextoDe(*r, "edtVrServicos") != servicos) falha("the reopened DAV shows its services");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_NEAR(Valor("select nvalor_ent from roderad where id = :id", {{"id", id}}).AsDouble(), 1.5, 0.0001);

    // A company treated as an industry shows the IPI of its items.
    const TParametro industria("update cademp set equiparada_industria = 'T'",
                               "update cademp set equiparada_industria = 'F'");
    const TParametro ipi("update produtos set nipi_venda = 10 where acodproduto = '000012'",
                         "update produtos set nipi_venda = 0 where acodproduto = '000012'");
    ui::test::ScriptedDialogs dialogosIpi;
    Executar("0", "admin123", dialogosIpi, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
        Lancar(*j, "000012");
        QLabel* rotulo = Rotulo(*j, "Valor IPI:");
        const double valorIpi = j->Editor().Totais().Painel().vrIPI;
        if (!rotulo || !rotulo->isVisible() || valorIpi <= 0 ||
            TextoDe(*j, "edtVrIPI") != QString::fromStdString(rtl::FormatFloat("#,##0.00", valorIpi)))
            falha("\"Valor IPI:\" shows the items' IPI: " + TextoDe(*j, "edtVrIPI").toStdString());
    });
    Conferir(falhas, dialogosIpi);
}

// A service order's totals count its services whatever their product type
// among the services' ("2" and "3"): a service of type "2" shows its value
// in "Valor Total dos Serviços".
TEST_F(CabecalhoPedidoProgramaTest, TheServicesTotalCountsEveryServiceType) {
    struct TCaso {
        const char* produto;
        const char* tipo;
    };
    const TCaso casos[] = {{"000010", "2"}, {"000021", "3"}};
    // Service orders are offered to the personalization that works with them.
    const TParametro personalizacao("update tabparam set cod_cliente = 4", "update tabparam set cod_cliente = 0");
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.produto);
        ASSERT_EQ(Texto("select tipoproduto from produtos where acodproduto = :p", {{"p", std::string(caso.produto)}}),
                  caso.tipo);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        auto falha = [&](const std::string& f) { falhas.push_back(f); };
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            Menu(principal, roderad::TEntradaMenu::LancamentoServico);
            TfrmPedido* j = JanelaAtiva(principal);
            if (!j) return falha("no service order window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
            Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(caso.produto));
            if (!Controle<QLineEdit>(j, "edtDescrServ")->hasFocus())
                return falha("a service opens its description (focus on " + Foco() + ")");
            Tecla(Controle<QLineEdit>(j, "edtDescrServ"), Qt::Key_Return);
            const auto& linhas = j->Editor().Documento().LinhasItens();
            if (linhas.size() != 1) return falha("the service is posted");
            const double valor = j->Editor().Pedido().GetValorLiquidoItem(linhas.front().atual);
            if (valor <= 0) return falha("the service has a value");
            const QString esperado = QString::fromStdString(rtl::FormatFloat("#,##0.00", valor));
            if (TextoDe(*j, "edtVrServicos") != esperado)
                falha("\"Valor Total dos Serviços\" shows " + TextoDe(*j, "edtVrServicos").toStdString() + ", not " +
                      esperado.toStdString());
            apptest::ProgramaTest::Capturar(*j, std::string("OS-servico-tipo-") + caso.tipo);
        });
        Conferir(falhas, dialogos);
    }
}

// Alt+V: a salesperson cannot choose another salesperson until the
// supervisor's password unlocks the code and the list; the salesperson chosen
// then is stored with the order.
TEST_F(CabecalhoPedidoProgramaTest, AltVUnlocksTheSalespersonWithTheSupervisorsPassword) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        if (Controle<QLineEdit>(j, "dbeVendedor")->isEnabled() || Controle<QComboBox>(j, "dlcbVendedor")->isEnabled())
            falha("the salesperson is locked for a user with a salesperson code of his own");
        if (Controle<QComboBox>(j, "dlcbVendedor")->currentText() != "CARLOS")
            falha("the list shows the salesperson by nickname");
        // Refused: still locked.
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {});
        Tecla(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_V, Qt::AltModifier);
        if (Controle<QLineEdit>(j, "dbeVendedor")->isEnabled())
            falha("a refused password leaves the salesperson locked");
        // Given: unlocked, the focus in the code.
        dialogos.ExpectPasswordFor("Mudar o vendedor do pedido", std::string("ADMINISTRADOR"), {"admin123"});
        Tecla(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_V, Qt::AltModifier);
        if (!Controle<QLineEdit>(j, "dbeVendedor")->isEnabled() ||
            !Controle<QComboBox>(j, "dlcbVendedor")->isEnabled() || !Controle<QLineEdit>(j, "dbeVendedor")->hasFocus())
            return falha("Alt+V unlocks the salesperson (focus on " + Foco() + ")");
        // MARIA from the list.
        if (!Escolher(Controle<QComboBox>(j, "dlcbVendedor"), "MARIA"))
            return falha("MARIA is in the salesperson list");
        if (Controle<QLineEdit>(j, "dbeVendedor")->text().toInt() != 2)
            falha("the list's choice shows its code: " + Controle<QLineEdit>(j, "dbeVendedor")->text().toStdString());
        Tecla(nullptr, Qt::Key_F7);
        Lancar(*j, "000012");
        id = Id(*j);
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Valor("select vendedor_id from roderad where id = :id", {{"id", id}}).AsInteger(), 2);
}

// The entry bar: the search button fills the code; the footer shows the
// product's last price update; Alt+F3 in the quantity lists the product's open
// purchase orders. With a credit method the instalments show their bank list:
// the bank chosen is stored and shown again, and Tab out of an empty code goes
// to it.
TEST_F(CabecalhoPedidoProgramaTest, TheEntryBarAndTheBankOfTheInstalments) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        // The search button: the product search fills the code, the quantity takes the focus.
        dialogos.ExpectDialog("frmDlgPesquisaProduto", Pesquisa(Qt::Key_F2, "000012"));
        Clicar(Controle<QToolButton>(j, "spdFindProduto"));
        if (Controle<QLineEdit>(j, "edtDescricao")->text().trimmed() != "PRODUTO 000012" ||
            !Controle<QLineEdit>(j, "edtQtde")->hasFocus())
            falha("the search button fills the entry bar (focus on " + Foco() + ", description " +
                  Controle<QLineEdit>(j, "edtDescricao")->text().toStdString() + ")");
        if (Rodape(*j) != QString::fromUtf8("Data ult. atlz preço: 06/05/2024 07:08:09"))
            falha("the footer shows the last price update: " + Rodape(*j).toStdString());
        // Alt+F3: purchase order 000777, 8 still to come from supplier 1.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "", "TOTAL:       8,00");
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_F3, Qt::AltModifier);
        if (!dialogos.Done()) falha("Alt+F3 lists the open purchase orders");
        const std::string mostrado = dialogos.Shown().empty() ? std::string() : dialogos.Shown().back();
        if (mostrado.find("000777") == std::string::npos || mostrado.find("0001-") == std::string::npos)
            falha("the purchase order's number and supplier are listed: " + mostrado);
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        id = Id(*j);
        if (id == 0) return falha("the item saves the DAV");
        // A product without purchase orders.
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras("000002"));
        if (!Controle<QLineEdit>(j, "edtQtde")->hasFocus() ||
            Controle<QLineEdit>(j, "edtDescricao")->text().trimmed() != "PRODUTO 000002")
            falha("product 000002 is entered (focus on " + Foco() + ", description " +
                  Controle<QLineEdit>(j, "edtDescricao")->text().toStdString() + ")");
        dialogos.ExpectMessage(ui::MsgIcon::Information, "",
                               "Não há pedidos de compra aberto que contenha este produto");
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_F3, Qt::AltModifier);
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);

        // The credit method: the instalments and their bank, the new order's "001".
        if (!Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03")) return falha("CREDIARIO is offered");
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        if (!Controle<QComboBox>(j, "dlcbBanco") || !Controle<QComboBox>(j, "dlcbBanco")->isVisible())
            return falha("the instalments show their bank list");
        if (Controle<QComboBox>(j, "dlcbBanco")->currentText() != "BANCO DO BRASIL")
            falha("the new order's bank 001 shows by name");
        Escolher(Controle<QComboBox>(j, "dlcbBanco"), "BRADESCO");
        if (j->Editor().Documento().Cabecalho().ACODBANCO != "237") falha("the bank chosen is the order's");
        // Tab out of an empty product code leaves the entry bar for the bank.
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Controle<QLineEdit>(j, "edtCodigoProduto")->clear();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_Tab);
        if (!Controle<QComboBox>(j, "dlcbBanco")->hasFocus())
            falha("an empty product code goes on to the bank (focus on " + Foco() + ")");
        apptest::ProgramaTest::Capturar(*j, "DAV-parcelas-banco");
        Tecla(nullptr, Qt::Key_F7);
        Lancar(*j, "000012");
        TfrmPedido* r = Reabrir(principal, *j);
        if (!r || !Controle<QComboBox>(r, "dlcbBanco") ||
            Controle<QComboBox>(r, "dlcbBanco")->currentText() != "BRADESCO")
            falha("the reopened DAV shows its bank");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select trim(acodbanco) from roderad where id = :id", {{"id", id}}), "237");
}

// With Enter as Tab, Enter on "0" in the product code goes to the
// instalments' days.
TEST_F(CabecalhoPedidoProgramaTest, EnterOnZeroInTheProductCodeGoesToTheInstalments) {
    const TParametro tabEnter("update tabparam set ltab_enter = 'T'", "update tabparam set ltab_enter = 'F'");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        if (!Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03")) return falhas.push_back("CREDIARIO is offered");
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), "0");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_Return);
        if (!Controle<QLineEdit>(j, "edtQtdeDiasCheque")->hasFocus())
            falhas.push_back("Enter on \"0\" goes to the instalment days (focus on " + Foco() + ")");
    });
    Conferir(falhas, dialogos);
}

// Personalization 10: the customer's "Tipo de Venda" is asked; resale
// prices the items at price A and is stored as "A".
TEST_F(CabecalhoPedidoProgramaTest, TheSaleTypeOfPersonalization10) {
    const TParametro personalizacao("update tabparam set cod_cliente = 10", "update tabparam set cod_cliente = 0");
    const double precoA = Valor("select npreco_a from produtos where acodproduto = '000012'").AsDouble();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        // "Revenda", and the dialog closed with "Cancela": the choice counts whatever closes it.
        dialogos.ExpectDialog("frmDlgTipoVenda", [](QDialog& d) {
            auto* varejo = d.findChild<QRadioButton*>("radVarejo");
            varejo->setFocus();
            QTest::keyClick(varejo, Qt::Key_Down);
            d.reject();
        });
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        Tecla(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_F7);
        // The product comes at its own price A.
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras("000012"));
        if (Controle<QLineEdit>(j, "edtValorUnit")->text() !=
            QString::fromStdString(rtl::FormatFloat("#,##0.00", precoA)))
            falhas.push_back("resale loads price A, not " +
                             Controle<QLineEdit>(j, "edtValorUnit")->text().toStdString());
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        id = Id(*j);
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select tipo_venda from roderad where id = :id", {{"id", id}}), "A");
}

// A consumer quote with items gets a customer of class A: its notes are
// shown, the items are priced again at price A and saved; with the salesperson
// locked to the customer's, the customer's salesperson comes and stays locked.
TEST_F(CabecalhoPedidoProgramaTest, AConsumerOrderGetsACustomerAndItsPrices) {
    const TParametro travar("update tabparam set travar_vdr_cliente = 'T'",
                            "update tabparam set travar_vdr_cliente = 'F'");
    const double precoA = Valor("select npreco_a from produtos where acodproduto = '000012'").AsDouble();
    const double preco = Valor("select nprecovenda from produtos where acodproduto = '000012'").AsDouble();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        Menu(principal, roderad::TEntradaMenu::LancamentoOrcamento);
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) return falhas.push_back("no quote window");
        // The consumer: through the empty code; the name box offers "CONSUMIDOR" to type over.
        Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_Tab);
        if (!Controle<QLineEdit>(j, "dbeNomeCliente")->hasFocus() ||
            Controle<QLineEdit>(j, "dbeNomeCliente")->selectedText() != "CONSUMIDOR")
            falhas.push_back("the consumer's name is CONSUMIDOR, selected (focus on " + Foco() + ", \"" +
                             Controle<QLineEdit>(j, "dbeNomeCliente")->selectedText().toStdString() + "\")");
        // An item needs a salesperson: the administrator, who has none of his own, chooses one.
        if (!Controle<QLineEdit>(j, "dbeVendedor")->isEnabled())
            falhas.push_back("the administrator chooses the salesperson");
        DigitarETab(Controle<QLineEdit>(j, "dbeVendedor"), "2");
        Tecla(nullptr, Qt::Key_F7);
        Lancar(*j, "000012");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the consumer's item saves the quote (focus on " + Foco() + ")");
        if (std::abs(j->Editor().Documento().LinhasItens().front().atual.VALORUNIT - preco) > 0.005)
            falhas.push_back("the consumer pays the retail price");
        dialogos.ExpectMessage(
            ui::MsgIcon::Information, "Observação do cliente",
            std::string("Atenção! No cadastro do cliente consta a seguinte observação: \r\n") + kObservacao);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(kClienteClasseA));
        if (Controle<QLineEdit>(j, "dbeVendedor")->isEnabled() ||
            Controle<QLineEdit>(j, "dbeVendedor")->text().toInt() == 0)
            falhas.push_back("the order keeps a salesperson, locked by the customer");
        if (TextoDe(*j, "edtValorPedido") != QString::fromStdString(rtl::FormatFloat("#,##0.00", precoA)))
            falhas.push_back("the totals show the new prices: " + TextoDe(*j, "edtValorPedido").toStdString());
        apptest::ProgramaTest::Capturar(*j, "Orcamento-cabecalho");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_NEAR(Valor("select valorunit from itemspedido where pedido_id = :id", {{"id", id}}).AsDouble(), precoA,
                0.005);
    EXPECT_EQ(Valor("select cliente_id from roderad where id = :id", {{"id", id}}).AsInteger(), kClienteClasseA);
}

// A company that requires a broker refuses the item of an order without one
// and sends the clerk to the broker; under the price policy an order with
// items keeps its customer.
TEST_F(CabecalhoPedidoProgramaTest, TheRequiredBrokerAndThePricePolicy) {
    const TParametro corretor("update tabparam set exigir_corretor_pedido = 'T', verificarpoliticadeprecos = 'T'",
                              "update tabparam set exigir_corretor_pedido = 'F', verificarpoliticadeprecos = 'F'");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        Tecla(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_F7);
        dialogos.ExpectExceptionBox("Escolha o corretor e tente novamente");
        Lancar(*j, "000012");
        QLineEdit* caixa = Caixa<QLineEdit>(*j, "edtCodCorretor");
        if (j->Editor().Documento().TemItens()) falhas.push_back("an order without a broker takes no item");
        if (!caixa->hasFocus()) falhas.push_back("the refusal goes to the broker (focus on " + Foco() + ")");
        DigitarETab(caixa, "7");
        Tecla(nullptr, Qt::Key_F7);
        Lancar(*j, "000012");
        id = Id(*j);
        if (id == 0) return falhas.push_back("with a broker the item is posted");
        dialogos.ExpectExceptionBox(
            "Atenção! Devido a política de preços, não é possível alterar o cliente se já tiver items lançados");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "8");
        if (Controle<QLineEdit>(j, "dbeCliente")->text() != "4" || !Controle<QLineEdit>(j, "dbeCliente")->hasFocus())
            falhas.push_back("the order keeps its customer: " +
                             Controle<QLineEdit>(j, "dbeCliente")->text().toStdString());
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select cliente_id || '|' || corretor_id from roderad where id = :id", {{"id", id}}), "4|7");
}

// With the customers' own payment methods: a customer without any is told to
// have them registered; a customer with a default method gets it, with the
// instalments, the list taking the focus; once chosen, a salesperson keeps it
// until the supervisor unlocks the list (Ctrl+F).
TEST_F(CabecalhoPedidoProgramaTest, TheCustomersOwnPaymentMethods) {
    const TParametro fpCliente("update tabparam set usar_fp_cliente = 'T'",
                               "update tabparam set usar_fp_cliente = 'F'");
    const TParametro formas("insert into cliente_formas_pgto (id, cliente_id, pgto_id) values (901, 8, '03')",
                            "delete from cliente_formas_pgto where id = 901");
    const TParametro padrao("update cliente set pagamento = '03' where acodcliente = 8",
                            "update cliente set pagamento = null where acodcliente = 8");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        dialogos.ExpectMessage(ui::MsgIcon::Error, "Aviso",
                               "Formas de Pagamento do cliente ainda não definidas. Por favor, entre em contato com o "
                               "setor financeiro e solicite a atualização do cadastro");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        if (!Controle<QLineEdit>(j, "dbeCliente")->hasFocus())
            falhas.push_back("the customer code takes the focus (on " + Foco() + ")");

        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "8");
        if (!Controle<QComboBox>(j, "cboFormasPgto")->currentText().startsWith("03") ||
            !Controle<QComboBox>(j, "cboFormasPgto")->hasFocus())
            return falhas.push_back("the customer's default method is chosen, the list focused: " +
                                    Controle<QComboBox>(j, "cboFormasPgto")->currentText().toStdString() +
                                    " (focus on " + Foco() + ")");
        if (!Controle<QGroupBox>(j, "pnlCheques") || !Controle<QGroupBox>(j, "pnlCheques")->isVisible())
            falhas.push_back("a credit method shows the instalments");
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        if (Controle<QComboBox>(j, "cboFormasPgto")->isEnabled())
            falhas.push_back("the salesperson keeps the customer's default method");
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        Tecla(nullptr, Qt::Key_F, Qt::ControlModifier);
        if (!Controle<QComboBox>(j, "cboFormasPgto")->isEnabled()) falhas.push_back("Ctrl+F unlocks the list");
    });
    Conferir(falhas, dialogos);
}

}  // namespace
