// The credit checks of the order header as the program wires them: a window
// opened through the program's own entry point, with the credit sources left
// to the program (the customer's account, its open orders and its situation
// read from the database), refuses a credit payment method to a customer
// without an approved account or with a blocked one, and asks the
// credit-limit question before an item that goes beyond the limit.
#include "roderad/janela/uCreditoPedido.h"
#include "JanelasPedidoTeste.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uLocalConfig.h"
#include "compartilhado/uEstoque.h"
#include "roderad/janela/uJanelaPedido.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/roderad/EditorTeste.h"

#include "roderad/janela/fmDlgMSGSituacaoFinanceira.h"
#include "roderad/janela/fmPedido.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace roderad::teste {
namespace {

class CreditoJanelaPedidoTest : public JanelasPedidoTest {
protected:
    static void SetUpTestSuite() {
        JanelasPedidoTest::SetUpTestSuite();
        compartilhado::TEstoqueFactory::Registrar();
        InserirProduto("7890", "1", 10.0);
        InserirEstoque("7890", 1, 500);
        InserirProduto("1234", "1", 10.0);
        InserirEstoque("1234", 1, 500);
        const char* clientes[] = {
            "10, 'SEM CONTA', '52998224725', 'F', 'SP'",
            "11, 'COM LIMITE', '52998224725', 'F', 'SP'",
            "12, 'CONTA BLOQUEADA', '52998224725', 'F', 'SP'",
            "13, 'EM PROTESTO', '52998224725', 'F', 'SP'",
        };
        for (const char* c : clientes)
            ExecutarFora(
                std::string("insert into cliente (acodcliente, anome, acpf, atipo, auf, acodempresa) values (") + c +
                ", '01')");
        ExecutarFora(
            "insert into contas (id, nome, tipo, cliente_id, limite, saldo, check_limite, bloqueada, acodempresa) "
            "values (1, 'COM LIMITE', 'C', 11, 100, 0, 'T', 'F', '01')");
        ExecutarFora(
            "insert into contas (id, nome, tipo, cliente_id, limite, saldo, check_limite, bloqueada, motivo, "
            "acodempresa) values (2, 'CONTA BLOQUEADA', 'C', 12, 100, 0, 'T', 'T', 'CHEQUE DEVOLVIDO', '01')");
        ExecutarFora(
            "insert into contas (id, nome, tipo, cliente_id, limite, saldo, check_limite, bloqueada, acodempresa) "
            "values (3, 'EM PROTESTO', 'C', 13, 100, 0, 'T', 'F', '01')");
        ExecutarFora(
            "insert into contasreceber (id, cliente_id, status, situacao, data_vencto) values (1, 13, 'A', 'P', "
            "timestamp '2030-01-01 00:00:00')");
        // The customers object reads the customer in the current company.
        ExecutarFora("insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA UM', 'SP')");
        brevanto::Empresas = std::make_unique<brevanto::TEmpresas>(BancoPadrao(), TransacaoPadrao());
        brevanto::Empresas->AbrirLista("", -1);
        brevanto::InstalarProvedorEmpresaAtual();
    }
    static void TearDownTestSuite() {
        brevanto::Empresas.reset();
        JanelasPedidoTest::TearDownTestSuite();
    }

    void SetUp() override {
        PrepararEstacao("roderad_credito_pedido_bv_config");
        NovoPrograma(Ambiente());
    }
    // The window's surroundings with credit control on; the credit sources
    // are left for the program to fill.
    TAmbienteJanelaPedido Ambiente() {
        TAmbienteJanelaPedido a;
        a.conexao = brevanto::Connection.get();
        a.usuarioSupervisor = true;
        a.criarAmbienteEditor = [this] {
            TAmbienteEditorPedido e;
            e.parametros.controlarCredito = true;
            e.produtos = std::make_shared<TProdutosPedido>(brevanto::Connection->Database(),
                                                           brevanto::Connection->Transaction());
            e.autorizacoes = std::make_shared<TAutorizacoesPedido>(
                [this](const std::string& chave) { return direitos.count(chave) > 0; }, true,
                std::make_shared<TUsuariosFake>());
            e.salvamento = std::make_shared<TSalvamentoPedido>(*brevanto::Connection);
            e.usuarioCodigo = 7;
            e.usuarioNome = "VENDEDOR";
            e.nomeVendedor = [] { return std::string("JOAO"); };
            return e;
        };
        a.config.cnpjEmpresa = "11222333000181";
        a.config.uf = "SP";
        a.config.impPedFinalizar = -1;
        a.config.vendedorUsuario = 1;  // a new order's salesperson: posting an item needs one
        a.listarFormasPgto = [](const std::string&, std::optional<std::int32_t>) {
            return std::vector<TItemFormaPgto>{{"01", "DINHEIRO"}, {"03", "CREDIARIO"}};
        };
        a.formaPgto = [](const std::string& codigo) {
            TFormaPgtoPedido f;
            f.codigo = codigo;
            f.descricao = codigo == "01" ? "DINHEIRO" : "CREDIARIO";
            f.aVista = codigo == "01";
            return std::optional<TFormaPgtoPedido>(f);
        };
        a.relogioMs = [] { return std::int64_t{1000000}; };
        a.senhaVendedor = [](std::optional<std::int32_t>, int& tempo) {
            tempo = 30000;
            return true;
        };
        a.mostrarJanela = [](QWidget* janela) {
            janela->show();
            janela->activateWindow();
            QApplication::setActiveWindow(janela);
        };
        return a;
    }

    static void Digitar(QLineEdit* campo, const QString& texto, QWidget* proximo) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        proximo->setFocus();
    }
    static void Cliente(TfrmPedido& j, const char* codigo) {
        Digitar(Controle<QLineEdit>(j, "dbeCliente"), codigo, Controle<QLineEdit>(j, "dbeNomeCliente"));
    }
    // Chooses a payment method in the list and leaves it.
    static void FormaPgto(TfrmPedido& j, int indice) {
        Controle<QComboBox>(j, "cboFormasPgto")->setFocus();
        Controle<QComboBox>(j, "cboFormasPgto")->setCurrentIndex(indice);
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
    }
    static void Lancar(TfrmPedido& j, const char* codigo, const char* qtde) {
        Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), codigo, Controle<QLineEdit>(j, "edtQtde"));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), qtde, Controle<QLineEdit>(j, "edtDesconto"));
        QTest::mouseClick(Controle<QPushButton>(j, "btnLancar"), Qt::LeftButton);
    }

    std::set<std::string> direitos{"DARDESCUNIT", "P_FAZER_DAV", "P_ABRIR_DAV"};
    ui::test::ScriptedDialogs dialogos;
};

TEST_F(CreditoJanelaPedidoTest, ACreditMethodNeedsAnApprovedAndUnblockedAccount) {
    struct Caso {
        const char* cliente;
        const char* recusa;
    };
    const Caso casos[] = {
        {"10", "Falta aprovar o crédito do cliente"},
        {"12", "Conta bloqueada.\r\nMotivo: CHEQUE DEVOLVIDO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cliente);
        TfrmPedido* j = Programa().AbrirNovo("V");
        Cliente(*j, c.cliente);
        EXPECT_TRUE(dialogos.Done());
        dialogos.ExpectExceptionBox(c.recusa);
        FormaPgto(*j, 1);
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "01") << "the method before the refusal";
        delete j;
    }
    // A cash method passes without an account.
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "10");
    FormaPgto(*j, 0);
    EXPECT_TRUE(dialogos.Done());
    delete j;
}

TEST_F(CreditoJanelaPedidoTest, AnItemBeyondTheLimitAsksBeforeItIsPosted) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "11");
    FormaPgto(*j, 1);  // an approved account in good standing: accepted
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "03");

    const char* pergunta =
        "O limite do cliente para compras a prazo foi ultrapassado. Verifique os pedidos pendentes. Deseja "
        "continuar mesmo assim?";
    // 20 x 10,00 goes beyond the limit of 100,00: "No" posts nothing.
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", pergunta, ui::mrNo);
    Lancar(*j, "7890", "20");
    EXPECT_TRUE(dialogos.Done());
    EXPECT_FALSE(j->Editor().Documento().TemItens());
    EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(j, "dbeCliente")) << "the customer code takes the focus";

    // Leaving the customer code reloads the methods: the credit one is chosen
    // again. Within the limit nothing is asked.
    FormaPgto(*j, 1);
    ASSERT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "03");
    Lancar(*j, "7890", "5");
    EXPECT_TRUE(dialogos.Done());
    EXPECT_TRUE(j->Editor().Documento().TemItens());

    // "Yes" (the supervisor is logged on) posts it.
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", pergunta, ui::mrYes);
    Lancar(*j, "1234", "20");
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(j->Editor().Documento().QtdeItens(), 2);
    delete j;
}

TEST_F(CreditoJanelaPedidoTest, ACustomerNotInGoodStandingNeedsTheSituationDialogsYes) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "13");
    auto situacao = [&](int resposta) {
        dialogos.ExpectDialog("frmDlgMSGSituacaoFinanceira", [resposta](QDialog& d) {
            auto& dlg = static_cast<TfrmDlgMSGSituacaoFinanceira&>(d);
            EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTitulosProtesto")->text().toStdString(), "1");
            EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTitulosAtraso")->text().toStdString(), "0");
            d.done(resposta);
        });
    };
    // "&Não": refused, the cash method stays.
    situacao(ui::mrCancel);
    dialogos.ExpectExceptionBox("Acesso negado");
    FormaPgto(*j, 1);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "01");
    // "&Sim" and the supervisor (logged on): accepted, and the grant noted for the save.
    QApplication::setActiveWindow(j);
    situacao(ui::mrOk);
    FormaPgto(*j, 1);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "03");
    bool anotado = false;
    for (const auto& [opcao, texto] : j->Editor().LogSysTemp().Itens())
        anotado = anotado || (opcao == "Check_ContaCliente" &&
                              texto == "Opção (Checa conta cliente inadimplente). Venda autorizada por: ()");
    EXPECT_TRUE(anotado);
    delete j;
}

// "Sit. Cliente" on the tool bar: the customer's account and situation read
// from the database, one message for each customer, and the limit labels of
// the window filled from the account.
TEST_F(CreditoJanelaPedidoTest, SitClienteShowsTheSituationAndTheLimits) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(Controle<QAction>(j, "actSitCliente")->isVisible());
    EXPECT_TRUE(Controle<QGroupBox>(j, "grpLimite")->isVisible());

    // Without a customer: the code takes the focus.
    dialogos.ExpectExceptionBox("Informe o cliente");
    Controle<QAction>(j, "actSitCliente")->trigger();
    ASSERT_TRUE(dialogos.Done());
    EXPECT_TRUE(Controle<QLineEdit>(j, "dbeCliente")->hasFocus());
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteTotal")->text().toStdString(), "0,00");

    struct Caso {
        const char* cliente;
        ui::MsgIcon icone;
        const char* titulo;  // nullptr: the program's title
        const char* inicio;  // the start of the message
        const char* limiteTotal;
        const char* limiteParcial;
    } casos[] = {
        {"10", ui::MsgIcon::Error, "Aviso", "Falta aprovar o crédito do cliente", "0,00", "0,00"},
        {"11", ui::MsgIcon::None, nullptr, "Este cliente está em boa situação!", "100,00", "100,00"},
        {"12", ui::MsgIcon::Warning, "Aviso", "Conta bloqueada.\r\nMotivo: CHEQUE DEVOLVIDO", "100,00", "100,00"},
        {"13", ui::MsgIcon::Warning, "Aviso", "O Cliente não está em boa situação com a empresa:\r\n", "100,00",
         "100,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cliente);
        Cliente(*j, c.cliente);
        ASSERT_TRUE(dialogos.Done());
        dialogos.ExpectMessageContaining(c.icone, c.titulo ? c.titulo : ui::ApplicationTitle(), c.inicio);
        Controle<QAction>(j, "actSitCliente")->trigger();
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(Controle<QLabel>(j, "lblLimiteTotal")->text().toStdString(), c.limiteTotal);
        EXPECT_EQ(Controle<QLabel>(j, "lblLimiteParcial")->text().toStdString(), c.limiteParcial);
    }
    delete j;
}

// The limit labels follow the account after each item: the open orders and
// the available limit, red once nothing is left.
TEST_F(CreditoJanelaPedidoTest, LimitLabelsFollowTheAccountAfterAnItem) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_NE(j, nullptr);
    Cliente(*j, "11");
    Lancar(*j, "7890", "1");
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteTotal")->text().toStdString(), "100,00");
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteParcial")->text().toStdString(), "100,00");
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteParcial")->palette().color(QPalette::WindowText),
              Controle<QGroupBox>(j, "grpLimite")->palette().color(QPalette::WindowText));
    ExecutarFora("update contas set saldo = 100 where id = 1");
    Lancar(*j, "1234", "1");
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteParcial")->text().toStdString(), "0,00");
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteParcial")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Controle<QLabel>(j, "lblLimiteDisponivel")->palette().color(QPalette::WindowText), QColor(Qt::red));
    ExecutarFora("update contas set saldo = 0 where id = 1");
    delete j;
}

// The open-order figures come from the transaction of the connection the
// sources were made over: an open order on credit that this connection wrote
// and has not committed yet counts there, and nowhere else.
TEST_F(CreditoJanelaPedidoTest, OpenOrdersAreReadInTheSourcesTransaction) {
    ExecutarFora(
        "insert into formas_pgto (codigo, descricao, flags, a_vista, tipo_doc) values ('71', 'CREDIARIO 71', 9, "
        "'F', 'C')");
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    outra->Database().ExecuteImmediate(
        outra->Transaction(),
        "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
        "valorpedido, nvalor_ent, formapgto) values (7101, 7101, 'V', 'P', '01', 11, 'COM LIMITE', "
        "'2026-03-10 09:00:00', 80, 20, '71')");
    const TFontesCredito daOutra = FontesCreditoBanco(*outra, TConfigCredito::Padrao(brevanto::Config.get()));
    EXPECT_EQ(daOutra.qtdePedidosEmAberto(11), 1);
    EXPECT_DOUBLE_EQ(daOutra.valorPedidosEmAberto(11), 80.0);
    EXPECT_DOUBLE_EQ(daOutra.saldoEmAberto(11, std::nullopt), 60.0);
    EXPECT_DOUBLE_EQ(daOutra.saldoEmAberto(11, 7101), 0.0) << "the order itself left out";
    const TFontesCredito doPrograma =
        FontesCreditoBanco(*brevanto::Connection, TConfigCredito::Padrao(brevanto::Config.get()));
    EXPECT_EQ(doPrograma.qtdePedidosEmAberto(11), 0);
    EXPECT_DOUBLE_EQ(doPrograma.valorPedidosEmAberto(11), 0.0);
    outra->Transaction().Rollback();
}

}  // namespace
}  // namespace roderad::teste
