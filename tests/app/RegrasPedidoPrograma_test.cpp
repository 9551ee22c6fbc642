// The order rules as a clerk meets them in the running program: a customer
// code that names no customer, the salesperson an order needs, the quote's
// delivery term, the item checks of a quote's approval, cancelling a DAV that
// a window holds, closing a window by any way, the DAV list's right and the
// window's background, one authorisation per payment-method change, the names
// in the log lines, the stock reservations of the row picked, a quote closed
// with "Não" and a DAT's transfer prices and lock. Each is driven by keys and clicks through the program's
// own start, and the database is read after each save.
#include "JanelasProgramaBase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <memory>
#include <vector>

#include "forms/CustomEdit.h"
#include "report/QuickRep.h"
#include "report/Render.h"
#include "roderad/janela/fmDlgAprovarOrcamento.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/fmCancPedido.h"
#include "roderad/principal/uJanelasPedido.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;
using roderad::TfrmMain;
using roderad::TfrmPedido;

class RegrasPedidoProgramaTest : public ProgramaJanelasTest {
public:
    static void SetUpTestSuite() {
        ProgramaJanelasTest::SetUpTestSuite();
        Gravar("update tabparam set nmaiordescglobal = 5, usarsenhaparavendedor = 'F'");
        // The counters go on from the demo's documents, so a number names one document.
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where tipo "
            "= 'V'), ult_pedido_orcamento = (select coalesce(max(numero), 0) from roderad where tipo = 'O')");
    }

protected:
    static void Executar(const char* codigo, const char* senha, ui::test::ScriptedDialogs& dialogos,
                         std::function<void(TfrmMain&)> conduzir) {
        RodarPedidos(codigo, senha, dialogos, std::move(conduzir));
    }
    // A new document window of the menu entry; with a customer code, keyed in.
    static TfrmPedido* Novo(TfrmMain& principal, E entrada, std::int32_t cliente = 0) {
        Menu(principal, entrada);
        TfrmPedido* j = Ativa<TfrmPedido>(principal);
        if (j && cliente) DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        return j;
    }
    static std::string Texto(const std::string& sql, db::NamedValues valores = {}) {
        const rtl::Variant v = Valor(sql, std::move(valores));
        return v.IsNull() ? std::string("<null>") : rtl::Trim(v.AsString());
    }
    // A product of the demo with stock in the sales sector, as the station keys it (its bar code).
    static std::string Produto(int n = 0) {
        return Texto(
            "select first 1 skip " + std::to_string(n) +
            " p.acodproduto from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto where "
            "p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> 'T' "
            "and p.nprecovenda > 1 order by p.acodproduto");
    }
    static QString Barras(const std::string& produto) {
        return QString::fromStdString(
            Texto("select acodbarras from produtos where acodproduto = :p", {{"p", produto}}));
    }
    static void Cliente(TfrmPedido& j, std::int32_t cliente) {
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
    }
    // Keys an item in by its code; Enter in the quantity box posts it.
    static void Item(TfrmPedido& j, const std::string& produto, const QString& qtde = "1") {
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
        QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), qtde);
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
    }
    static std::int32_t Id(TfrmPedido& j) { return j.Editor().Documento().Cabecalho().ID.value_or(0); }
    static void Clicar(QToolBar* barra, QAction* acao) { apptest::ProgramaTest::Clicar(barra->widgetForAction(acao)); }
    static std::string Log(const std::string& fragmento) {
        return Texto(
            "select first 1 tipo || '|' || observacoes from log_sys where observacoes like :f order by id desc",
            {{"f", "%" + fragmento + "%"}});
    }
    // "Fechar"'s question; a stored document says it stays stored, and that
    // the closing finalises it as stored.
    static std::string PerguntaFechar(const char* documento = nullptr, std::int32_t numero = 0) {
        std::string t = "Deseja salvar as alterações realizadas?";
        if (documento)
            t += rtl::Format(
                "\r\n\r\n%s Nº %.6d já está gravado e continuará gravado: \"Não\" descarta apenas as "
                "alterações ainda não salvas. Ao fechar, %s é finalizado como estiver gravado.",
                documento, numero, std::string(documento) == "O orçamento" ? "o orçamento" : "o pedido");
        return t;
    }
    static std::string Foco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string("nothing");
    }
};

// A code that names no customer (a scanned card's fourteen digits, a number
// beyond any code, a code not registered) is refused with a message and stays
// in the box as read; the order never becomes the consumer's. A registered
// code is then taken and stored with the first item.
TEST_F(RegrasPedidoProgramaTest, ACustomerCodeThatNamesNoCustomerIsRefusedAndStaysInTheBox) {
    const std::int32_t cliente = ClienteDemo();
    const std::int32_t semCadastro = Valor("select max(acodcliente) + 1 from cliente").AsInteger();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        if (!j) return falhas.push_back("no DAV window");
        struct Caso {
            const char* nome;
            QString codigo;
            bool longo;  // more digits than the customer's code holds
        };
        const Caso casos[] = {{"a scanned card's 14 digits", "12345678901234", true},
                              {"a number beyond any code", "99999999999", true},
                              {"a code not registered", QString::number(semCadastro), false}};
        for (const Caso& c : casos) {
            if (c.longo)
                dialogos.ExpectMessage(ui::MsgIcon::None, "Erro",
                                       "Código de cliente inválido: o código tem no máximo 9 dígitos.");
            else
                dialogos.ExpectExceptionBox("Cliente não cadastrado");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), c.codigo);
            if (!dialogos.Done()) return falhas.push_back(std::string(c.nome) + ": refused with a message");
            // The box takes the whole code; it stays as read.
            if (Controle<QLineEdit>(j, "dbeCliente")->text() != c.codigo)
                falhas.push_back(std::string(c.nome) + ": the box shows " +
                                 Controle<QLineEdit>(j, "dbeCliente")->text().toStdString());
            if (!Controle<QLineEdit>(j, "dbeCliente")->hasFocus())
                falhas.push_back(std::string(c.nome) + ": the focus is on " + Foco());
            if (j->Editor().Documento().Cabecalho().CLIENTE_ID)
                falhas.push_back(std::string(c.nome) + ": the order took a customer");
            if (Controle<QLineEdit>(j, "dbeNomeCliente")->text() == "CONSUMIDOR")
                falhas.push_back(std::string(c.nome) + ": the order became the consumer's");
        }
        Cliente(*j, cliente);
        Item(*j, Produto());
        id = Id(*j);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0) << "the item saves the DAV";
    EXPECT_EQ(Valor("select cliente_id from roderad where id = :id", {{"id", id}}).AsInteger(), cliente);
}

// An order without a salesperson (the administrator has none of his own, the
// customer names none) posts no item: the salesperson box takes the focus.
// Taken away after the first item, the salesperson stops the finalisation;
// given again, the DAV is finalised with him.
TEST_F(RegrasPedidoProgramaTest, NoItemIsPostedAndNoOrderFinalisedWithoutASalesperson) {
    const std::int32_t cliente = ClienteDemo();
    const rtl::Variant vendedorCliente =
        Valor("select vendedor_id from cliente where acodcliente = :c", {{"c", cliente}});
    Gravar("update cliente set vendedor_id = null where acodcliente = :c", {{"c", cliente}});
    struct TVolta {
        std::int32_t cliente;
        rtl::Variant vendedor;
        ~TVolta() {
            Gravar("update cliente set vendedor_id = :v where acodcliente = :c", {{"v", vendedor}, {"c", cliente}});
        }
    } volta{cliente, vendedorCliente};
    const std::string produto = Produto();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    std::string statusSemVendedor;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        if (!j) return falhas.push_back("no DAV window");
        if (!Controle<QLineEdit>(j, "dbeVendedor")->text().isEmpty())
            falhas.push_back("the administrator has no salesperson of his own");
        Cliente(*j, cliente);
        dialogos.ExpectExceptionBox("Escolha o vendedor antes de efetuar o lançamento");
        Item(*j, produto);
        if (!dialogos.Done()) return falhas.push_back("the item without a salesperson is refused with a message");
        if (j->Editor().Documento().TemItens() || Id(*j) != 0) falhas.push_back("nothing is posted nor saved");
        if (!Controle<QLineEdit>(j, "dbeVendedor")->hasFocus())
            falhas.push_back("the salesperson box takes the focus, not " + Foco());
        DigitarETab(Controle<QLineEdit>(j, "dbeVendedor"), "2");
        Item(*j, produto);
        id = Id(*j);
        if (id == 0) return falhas.push_back("with a salesperson the item saves the DAV");
        // The salesperson box emptied: F8 stops at the salesperson.
        Controle<QLineEdit>(j, "dbeVendedor")->setFocus(Qt::MouseFocusReason);
        Controle<QLineEdit>(j, "dbeVendedor")->selectAll();
        Tecla(Controle<QLineEdit>(j, "dbeVendedor"), Qt::Key_Delete);
        Tecla(Controle<QLineEdit>(j, "dbeVendedor"), Qt::Key_Tab);
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectExceptionBox("Vendedor não cadastrado e/ou é inválido.");
        Tecla(nullptr, Qt::Key_F8);
        statusSemVendedor = Texto("select status from roderad where id = :id", {{"id", id}});
        Digitar(Controle<QLineEdit>(j, "dbeVendedor"), "2");
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        // F8 in the salesperson box just typed: its check runs first.
        Tecla(Controle<QLineEdit>(j, "dbeVendedor"), Qt::Key_F8);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(statusSemVendedor, "A") << "not finalised without a salesperson";
    EXPECT_EQ(Texto("select status || '|' || vendedor_id from roderad where id = :id", {{"id", id}}), "P|2");
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 1);
}

// The quote's delivery term ("Pzo Ent:") is checked where it is typed, with
// the item grid's message, and a number too long for an integer is refused,
// never stored wrapped; 0 to 365 days are taken.
TEST_F(RegrasPedidoProgramaTest, TheQuoteDeliveryTermIsCheckedWhereTyped) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoOrcamento, cliente);
        if (!j) return falhas.push_back("no quote window");
        struct Caso {
            std::string produto;
            QString prazo;
        };
        for (const Caso& c : {Caso{Produto(0), "30"}, Caso{Produto(1), "365"}}) {
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(c.produto));
            struct Recusa {
                QString recusado;
                const char* motivo;
            };
            for (const Recusa& r :
                 {Recusa{"366", "Valor inválido. Deve estar entre 0 (Imediata) e 365 (Dias)."},
                  Recusa{"99999999999", "'99999999999' tem mais de 9 dígitos para o campo 'Pzo Ent'."}}) {
                const QString& recusado = r.recusado;
                dialogos.ExpectExceptionBox(r.motivo);
                DigitarETab(Controle<QLineEdit>(j, "edtPrazoEntrega"), recusado);
                if (!dialogos.Done()) return falhas.push_back(recusado.toStdString() + " is refused where typed");
                if (!Controle<QLineEdit>(j, "edtPrazoEntrega")->hasFocus())
                    falhas.push_back(recusado.toStdString() + ": the box keeps the focus, not " + Foco());
            }
            DigitarETab(Controle<QLineEdit>(j, "edtPrazoEntrega"), c.prazo);
            if (!Controle<QLineEdit>(j, "edtCodSubst")->hasFocus())
                falhas.push_back(c.prazo.toStdString() + " is taken");
            Tecla(Controle<QLineEdit>(j, "edtCodSubst"), Qt::Key_Return);
        }
        id = Id(*j);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select list(prazo_entrega, ',') from (select prazo_entrega from itemspedido where pedido_id = "
                    ":id order by item_id)",
                    {{"id", id}}),
              "30,365");
}

// A quote whose item ran out of stock in the sales sector is not approved
// into a DAV (the order window would refuse the item); with the stock back it
// is, and the new DAV starts with a new order's defaults.
TEST_F(RegrasPedidoProgramaTest, QuoteApprovalChecksTheItemsAndGivesTheNewOrderItsDefaults) {
    const std::int32_t cliente = ClienteDemo();
    const std::string produto = Produto();
    const db::NamedValues p{{"p", produto}};
    const double estoque =
        Valor("select nestoqatual from produtos_estoque where acodproduto = :p and setor_id = 1", p).AsDouble();
    const double estoqueProduto = Valor("select nestoqatual from produtos where acodproduto = :p", p).AsDouble();
    auto devolverEstoque = [&] {
        Gravar("update produtos_estoque set nestoqatual = :e where acodproduto = :p and setor_id = 1",
               {{"e", estoque}, {"p", produto}});
        Gravar("update produtos set nestoqatual = :e where acodproduto = :p", {{"e", estoqueProduto}, {"p", produto}});
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0;
    int pedidosAposRecusa = -1;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoOrcamento, cliente);
        if (!j) return falhas.push_back("no quote window");
        Item(*j, produto, "2");
        orcamento = Id(*j);
        if (orcamento == 0) return falhas.push_back("the item saves the quote");
        dialogos
            .ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                            ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento", "anote o Nº do Orçamento");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        // The product's stock is sold meanwhile.
        Gravar("update produtos_estoque set nestoqatual = 0 where acodproduto = :p", p);
        Gravar("update produtos set nestoqatual = 0 where acodproduto = :p", p);
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, orcamento)) {
                falhas.push_back("the quote is in the list");
                return d.reject();
            }
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                auto& aprovar = static_cast<roderad::TfrmDlgAprovarOrcamento&>(a);
                dialogos.ExpectExceptionBox("Não há estoque disponível no setor p/ vendas.\r\nProduto: " + produto);
                QTest::mouseClick(Controle<QPushButton>(aprovar, "btnAprovar"), Qt::LeftButton);
                pedidosAposRecusa =
                    Valor("select count(*) from roderad where pedido_id_orig = :id", {{"id", orcamento}}).AsInteger();
                devolverEstoque();
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                 "Pedido gerado com sucesso sob No.: ");
                QTest::mouseClick(Controle<QPushButton>(aprovar, "btnAprovar"), Qt::LeftButton);
                a.reject();
            });
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
    });
    devolverEstoque();
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(orcamento, 0);
    EXPECT_EQ(pedidosAposRecusa, 0) << "the refused approval creates no order";
    const db::NamedValues o{{"id", orcamento}};
    EXPECT_EQ(Texto("select status from roderad where id = :id", o), "D");
    EXPECT_EQ(Texto("select tipo || '|' || acodbanco || '|' || faturado || '|' || domicilio || '|' || limpresso || '|' "
                    "|| flag_impressao || '|' || tipo_entrega || '|' || tipo_venda || '|' || cod_tabela_preco from "
                    "roderad where pedido_id_orig = :id",
                    o),
              "V|001|F|F|F|N|B|V|VP");
}

// Arquivo › Cancelar DAV (and the DAV list's "Cancelar") refuses a DAV that
// an order window holds, naming it; once the window closed it cancels. A window whose DAV was cancelled under it
// (elsewhere) closes, saying that what was typed is dropped, and finalises
// nothing.
TEST_F(RegrasPedidoProgramaTest, ADAVHeldByAWindowIsNotCancelledAndAWindowWhoseDAVWasCancelledCloses) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t aberto = 0, cancelado = 0;
    std::string statusComJanela;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        auto cancelar = [&](std::int32_t numero, std::function<void()> esperar) {
            dialogos.ExpectDialog("frmCancPedido", [&, numero, esperar](QDialog& d) {
                auto& canc = static_cast<roderad::TfrmCancPedido&>(d);
                Controle<forms::TqvEdit>(canc, "edtPedido")->setFocus();
                QTest::keyClicks(Controle<forms::TqvEdit>(canc, "edtPedido"), QString::number(numero));
                esperar();
                QTest::mouseClick(Controle<QPushButton>(canc, "btnCancelar"), Qt::LeftButton);
                d.reject();
            });
            Menu(principal, E::CancelarDAV);
        };
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falhas.push_back("no DAV window");
        Item(*j, Produto());
        aberto = Id(*j);
        const std::int32_t numero = j->Editor().Documento().Cabecalho().NUMERO;
        // The refusal names the station whose live window holds it and
        // offers nothing: the lock stays as it is.
        const std::string recusa = rtl::Format(
            "O DAV%.10d está aberto em uma janela de lançamento de pedidos na estação 1 (bloqueado) e não pode ser "
            "cancelado agora.\r\nFeche o pedido nessa janela e tente novamente.",
            numero);
        cancelar(numero, [&] { dialogos.ExpectExceptionBox(recusa); });
        // Nor from the DAV list.
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, aberto)) {
                falhas.push_back("the open DAV is in the list");
                return d.reject();
            }
            // Refused before it asks whether to cancel.
            dialogos.ExpectExceptionBox(recusa);
            AcaoDoMenu(lista, "&Cancelar")->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
        statusComJanela = Texto("select status from roderad where id = :id", {{"id", aberto}});
        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actFecha"));
        cancelar(numero, [&] {
            dialogos.ExpectMessage(ui::MsgIcon::Information, "Roderad", "O Pedido foi cancelado com sucesso!");
        });

        // Another DAV, cancelled elsewhere while its window is open (its lock overridden there).
        j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falhas.push_back("no second DAV window");
        Item(*j, Produto());
        cancelado = Id(*j);
        Gravar("update roderad set status = 'C', bloqueado = 'F' where id = :id", {{"id", cancelado}});
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(Produto(1)));
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                               "Este pedido foi cancelado fora desta janela. As alterações não salvas serão "
                               "descartadas.");
        Controle<QMdiArea>(principal, "mdiArea")->subWindowList().front()->close();
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty()) falhas.push_back("the window closes");
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(aberto, 0);
    ASSERT_NE(cancelado, 0);
    EXPECT_EQ(statusComJanela, "A") << "not cancelled while its window holds it";
    EXPECT_EQ(Texto("select status || bloqueado from roderad where id = :id", {{"id", aberto}}), "CF");
    EXPECT_EQ(Texto("select status || bloqueado from roderad where id = :id", {{"id", cancelado}}), "CF");
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", cancelado}}).AsInteger(), 1)
        << "the item typed under the cancelled DAV is not posted";
}

// The window's close button and the main window's "Sair" ask what "Fechar"
// asks; an item typed and not posted is posted on "Sim", dropped on "Não"
// (after asking), and "Cancelar" keeps the window with the item typed.
TEST_F(RegrasPedidoProgramaTest, EveryWayOfClosingAsksAndNeverDropsATypedItemSilently) {
    const std::int32_t cliente = ClienteDemo();
    struct Caso {
        const char* nome;
        bool sair;  // the main window's "Sair", else the window's close button
        int resposta;
        int itens;  // stored
        const char* status;
    };
    const Caso casos[] = {{"close button, Cancelar", false, ui::mrCancel, 1, "A"},
                          {"close button, Sim", false, ui::mrYes, 2, "P"},
                          {"Sair, Não", true, ui::mrNo, 1, "P"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
            if (!j) return falhas.push_back("no DAV window");
            Item(*j, Produto(0));
            id = Id(*j);
            if (id == 0) return falhas.push_back("the first item saves the DAV");
            const QString digitado = Barras(Produto(1));
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), digitado);
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                                   PerguntaFechar("O pedido", j->Editor().Documento().Cabecalho().NUMERO), c.resposta);
            if (c.resposta != ui::mrCancel)
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            if (c.sair)
                principal.Acao(E::Sair)->trigger();
            else
                Controle<QMdiArea>(principal, "mdiArea")->subWindowList().front()->close();
            QApplication::processEvents();
            if (c.resposta == ui::mrCancel && (Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty() ||
                                               Controle<QLineEdit>(j, "edtCodigoProduto")->text() != digitado))
                falhas.push_back("Cancelar keeps the window with the item typed");
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0);
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), c.itens);
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), c.status);
    }
}

// A click on the order window's background, or on its delivery-address line,
// opens nothing; "Abrir (F11)" in the window asks for the right the main menu
// asks (P_ABRIR_DAV): refused, no list; authorised, the list, logged.
TEST_F(RegrasPedidoProgramaTest, TheDAVListOpensOnlyByF11AndWithItsRight) {
    Gravar("delete from tabperm where acodusuario = 100 and acodprograma = 'P_ABRIR_DAV'");
    struct TVolta {
        ~TVolta() {
            Gravar(
                "insert into tabperm (acodusuario, acodprograma, lacessar, lincluir, lgravar, lconsultar, limprimir) "
                "values (100, 'P_ABRIR_DAV', 'T', 'T', 'T', 'T', 'T')");
        }
    } volta;
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, ClienteDemo());
        if (!j) return falhas.push_back("no DAV window");
        // A point of the window's own background.
        QPoint fundo(-1, -1);
        for (int y = 2; y < j->height() && fundo.x() < 0; y += 4)
            for (int x = 2; x < j->width() && fundo.x() < 0; x += 4)
                if (!j->childAt(x, y)) fundo = QPoint(x, y);
        if (fundo.x() < 0) return falhas.push_back("the window shows some background");
        QTest::mouseClick(j, Qt::LeftButton, {}, fundo);
        QTest::mouseClick(j->findChild<QWidget*>("fmeEndereco1"), Qt::LeftButton);
        QApplication::processEvents();
        if (Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size() != 1)
            falhas.push_back("a click opens no window");
        dialogos.ExpectDialog("frmDlgAutorizacao", QDialog::Rejected).ExpectExceptionBox("Acesso negado!");
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F11);
        if (!dialogos.Done()) falhas.push_back("F11 without the right is refused");
        dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin())
            .ExpectDialog("frmListaRoderad", QDialog::Rejected);
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F11);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Log("Autorizado acesso a tela de abertura de DAV por 000-ADMINISTRADOR"),
              "08|Autorizado acesso a tela de abertura de DAV por 000-ADMINISTRADOR");
}

// Stepping through the payment methods with the arrows asks nothing; leaving
// the box confirms the one change with one supervisor's password, which the
// next save stores and logs once.
TEST_F(RegrasPedidoProgramaTest, ArrowKeysThroughThePaymentMethodsAreOneChangeAndOneAuthorisation) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    std::string escolhida;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falhas.push_back("no DAV window");
        QComboBox* lista = Controle<QComboBox>(j, "cboFormasPgto");
        lista->setFocus(Qt::TabFocusReason);
        const int inicio = lista->currentIndex();
        if (lista->count() - inicio < 3) return falhas.push_back("the list offers three methods after the first");
        for (int k = 0; k < 3; ++k) Tecla(lista, Qt::Key_Down);
        if (!dialogos.Done()) falhas.push_back("the arrows ask nothing");
        escolhida = lista->currentText().left(2).toStdString();
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        Tecla(lista, Qt::Key_Tab);
        if (j->Editor().Documento().Cabecalho().FORMAPGTO != escolhida)
            falhas.push_back("the method stepped to is the order's");
        Tecla(nullptr, Qt::Key_F7);
        Item(*j, Produto());
        id = Id(*j);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select formapgto from roderad where id = :id", {{"id", id}}), escolhida);
    const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
    EXPECT_EQ(Valor("select count(*) from log_sys where observacoes like :f",
                    {{"f", rtl::Format("DAV Nº %.10d %%autorizado por: (ADMINISTRADOR)%%", numero)}})
                  .AsInteger(),
              1);
}

// Log lines name who authorised or did what they record, and quote a
// product's description without its padding: the unit discount unlocked for
// the salesperson (on the order's first item, before the order has a number,
// the line says "novo"), the subtotal discount a supervisor gives himself, the lock
// of an order overridden by a supervisor.
TEST_F(RegrasPedidoProgramaTest, LogLinesNameWhoDidItAndTrimTheDescriptions) {
    const std::int32_t cliente = ClienteDemo();
    const std::string produto = Produto();
    const std::string descricao =
        Texto("select trim(adescricao) from produtos where acodproduto = :p", {{"p", produto}});
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
        dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin());
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        Tecla(Controle<QLineEdit>(j, "edtDesconto"), Qt::Key_Return);
        id = Id(*j);
    });
    EXPECT_EQ(Log("Autorizado acesso ao desconto unit%item " + produto),
              "08|" + rtl::Format("Autorizado acesso ao desconto unitário do item %s-%s do DAV por 000-ADMINISTRADOR. "
                                  "Nº DAV = novo.",
                                  produto, descricao));
    ASSERT_NE(id, 0);

    // The administrator: a subtotal discount within the company's limit, and an order locked by a window.
    const std::int32_t travado = Valor(
                                     "select first 1 id from roderad where tipo = 'V' and status = 'A' and "
                                     "acodempresa = '01' and id <> :id order by id",
                                     {{"id", id}})
                                     .AsInteger();
    ASSERT_NE(travado, 0);
    Gravar("update roderad set bloqueado = 'T' where id = :id", {{"id", travado}});
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falhas.push_back("no second DAV window");
        Item(*j, produto);
        const std::int32_t segundo = Id(*j);
        dialogos.ExpectDialog("frmObterNumero", [](QDialog& dlg) {
            auto* e = dlg.findChild<QLineEdit*>();
            e->selectAll();
            QTest::keyClicks(e, "3");
            QTest::keyClick(e, Qt::Key_Return);
        });
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        if (Texto("select status from roderad where id = :id", {{"id", segundo}}) != "P")
            falhas.push_back("the second DAV is finalised");
        dialogos.ExpectQuestion("Pedido bloqueado",
                                "Acesso negado! \r\nNão é possível abrir mais de uma instância do pedido.\r\nDeseja "
                                "abrí-lo mesmo assim?",
                                ui::mrYes);
        principal.AbrirPedidoNaJanela('V', travado, false);
        QApplication::processEvents();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    const std::string desconto = Log("Desconto Sub Total: 3,00%");
    EXPECT_NE(desconto.find("autorizado por: (ADMINISTRADOR)"), std::string::npos) << desconto;
    // The opening over the lock freed nothing, and its line says so.
    const std::int32_t numeroTravado =
        Valor("select numero from roderad where id = :id", {{"id", travado}}).AsInteger();
    EXPECT_EQ(Log(rtl::Format("Desbloqueio de pedido: DAV%.10d", numeroTravado)), "<null>");
    EXPECT_EQ(Log("Pedido bloqueado aberto mesmo assim: "),
              "02|" + rtl::Format("Pedido bloqueado aberto mesmo assim: DAV%.10d, aberto em outra janela, por: "
                                  "ADMINISTRADOR; o bloqueio continua com a outra janela",
                                  numeroTravado));
}

// "Listar Reservas de Estoque" lists the row's own order: the other company's
// DAV with the same number and its products stay out.
TEST_F(RegrasPedidoProgramaTest, TheReservationListIsTheRowsOwnOrder) {
    const std::int32_t dav = PedidoDemo("V", "P");
    ASSERT_NE(dav, 0);
    const std::int32_t outro = CopiarParaOutraEmpresa(dav, "CLIENTE DA OUTRA EMPRESA");
    const std::string alheio = Texto(
        "select first 1 acodproduto from produtos where tipoproduto = '1' and acodproduto not in (select produto_id "
        "from itemspedido where pedido_id = :id) order by acodproduto",
        {{"id", dav}});
    Gravar("update itemspedido set produto_id = :p where pedido_id = :id", {{"p", alheio}, {"id", outro}});
    std::vector<std::string> esperados;
    for (const std::string& p : rtl::SplitString(
             Texto("select list(produto_id, ',') from (select distinct produto_id from itemspedido where pedido_id = "
                   ":id and status <> 'C' order by produto_id)",
                   {{"id", dav}}),
             ","))
        esperados.push_back(p);
    auto preview = std::make_shared<TPreviewTextos>("qdbtProduto");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        // The program's start sets its own preview.
        auto anterior = report::SetPreviewInterface(preview);
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, dav))
                falhas.push_back("the DAV is in the list");
            else
                AcaoDoMenu(lista, "Listar Reservas de Estoque")->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
        report::SetPreviewInterface(anterior);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    std::sort(preview->textos.begin(), preview->textos.end());
    EXPECT_EQ(preview->textos, esperados);
    EXPECT_EQ(std::count(preview->textos.begin(), preview->textos.end(), alheio), 0);
}

// A quote closed with "Não": a stored quote stays stored (finalised on the
// way out, as every order window does) and the question says so; what was
// typed since the last save is dropped. A quote never saved leaves nothing.
TEST_F(RegrasPedidoProgramaTest, AQuoteClosedWithNaoKeepsWhatWasStoredAndTheQuestionSaysSo) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    const int orcamentosAntes = Valor("select count(*) from roderad where tipo = 'O'").AsInteger();
    int orcamentosSemItem = -1;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoOrcamento, cliente);
        if (!j) return falhas.push_back("no quote window");
        Item(*j, Produto());
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the quote");
        Controle<QTabWidget>(j, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(j, "tsObservacao"));
        QApplication::processEvents();
        Controle<QPlainTextEdit>(j, "memObservacao")->setFocus();
        QTest::keyClicks(Controle<QPlainTextEdit>(j, "memObservacao"), "retirar amanha");
        dialogos
            .ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                           PerguntaFechar("O orçamento", j->Editor().Documento().Cabecalho().NUMERO), ui::mrNo)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento", "anote o Nº do Orçamento");
        Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actFecha"));
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falhas.push_back("the quote window closes");

        // A quote with a customer and nothing else.
        j = Novo(principal, E::LancamentoOrcamento, cliente);
        if (!j) return falhas.push_back("no second quote window");
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", PerguntaFechar(), ui::mrNo);
        Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actFecha"));
        QApplication::processEvents();
        orcamentosSemItem = Valor("select count(*) from roderad where tipo = 'O'").AsInteger();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select status || '|' || coalesce(observacao, '') from roderad where id = :id", {{"id", id}}),
              "P|");
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 1);
    EXPECT_EQ(orcamentosSemItem, orcamentosAntes + 1) << "the quote without items leaves nothing";
}

// A DAT for the demo's branch (2501, the company's CNPJ base, a class-A
// customer) carries its goods at their transfer price: a product not yet in it
// shows its transfer price with four decimals, no discount and no price table
// named (000013 set to 12,35; 000012 at the demo's own), and each item is
// stored at it. The DAT takes no lock: not while it is keyed (after its first
// save), nor once its window closed.
TEST_F(RegrasPedidoProgramaTest, ADATCarriesItsGoodsAtTheirTransferPriceAndTakesNoLock) {
    ASSERT_EQ(Texto("select atipo from cliente where acodcliente = 2501"), "J");
    Gravar("update produtos set nprecotransf = 12.35 where acodproduto = '000013'");
    const double transferencia12 = Valor("select nprecotransf from produtos where acodproduto = '000012'").AsDouble();
    ASSERT_GT(transferencia12, 0) << "the demo's own transfer price";
    const double venda12 = Valor("select nprecovenda from produtos where acodproduto = '000012'").AsDouble();
    ASSERT_LT(transferencia12, venda12);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    struct Oferta {
        std::string produto;
        QString valorUnit, desconto, tabela;
    };
    std::vector<Oferta> ofertas;
    std::string bloqueioAoLancar;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAT, 2501);
        if (!j) return falhas.push_back("no DAT window");
        for (const auto& [produto, qtde] : {std::pair{"000013", "2"}, std::pair{"000012", "1"}}) {
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
            ofertas.push_back({produto, Controle<QLineEdit>(j, "edtValorUnit")->text(),
                               Controle<QLineEdit>(j, "edtDesconto")->text(),
                               Controle<QLabel>(j, "pnlTabelaPreco")->text()});
            QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), qtde);
            Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
            if (id == 0) {
                id = Id(*j);
                bloqueioAoLancar = Texto("select coalesce(bloqueado, 'F') from roderad where id = :id", {{"id", id}});
            }
        }
        if (id == 0) return falhas.push_back("the first item saves the DAT");
        // "Fechar" finalises it (a DAT tells no number and prints nothing).
        Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actFecha"));
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falhas.push_back("the DAT window closes");
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(ofertas.size(), 2u);
    EXPECT_EQ(ofertas[0].valorUnit.toStdString(), "12,3500");
    EXPECT_EQ(ofertas[1].valorUnit.toStdString(), rtl::FormatFloat("0.0000", transferencia12));
    for (const Oferta& o : ofertas) {
        SCOPED_TRACE(o.produto);
        EXPECT_EQ(rtl::StrToFloat(o.desconto.toStdString()), 0) << o.desconto.toStdString();
        EXPECT_EQ(o.tabela.toStdString(), "") << "no price table named";
    }
    ASSERT_NE(id, 0);
    EXPECT_EQ(bloqueioAoLancar, "F") << "a DAT being keyed is not locked";
    EXPECT_EQ(Texto("select tipo || status || coalesce(bloqueado, 'F') from roderad where id = :id", {{"id", id}}),
              "TPF");
    EXPECT_EQ(Valor("select count(*) from itemspedido i join produtos p on p.acodproduto = i.produto_id where "
                    "i.pedido_id = :id and i.valorunit = p.nprecotransf and i.desconto = 0",
                    {{"id", id}})
                  .AsInteger(),
              2)
        << "each item stored at its product's transfer price";
    EXPECT_DOUBLE_EQ(
        Valor("select valorunit from itemspedido where pedido_id = :id and produto_id = '000013'", {{"id", id}})
            .AsDouble(),
        12.35);
    EXPECT_NEAR(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(),
                24.70 + transferencia12, 0.001);
}

}  // namespace
}  // namespace janelas_teste
