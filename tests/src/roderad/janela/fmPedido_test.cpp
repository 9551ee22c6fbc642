// The order window on a fresh database, driven through its own widgets under
// the offscreen platform: a DAV keyed in, saved after each item, finalised and
// reopened; what each of the five forms does differently; the customer checks
// of the DAV and the DAT; the keys; the salesperson-password protection with
// its idle time; the calculator and the checks of "Novo". Every write is read
// back from the database by another attachment.
#include "JanelasPedidoTeste.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "compartilhado/uEstoque.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uMesclagemPedidos.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/roderad/EditorTeste.h"

#include "roderad/janela/fmPedido.h"
#include "roderad/janela/uJanelaPedido.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>

#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <sstream>

#include "brevanto/uProductImagesIntf.h"
#include "forms/frProductThumbnailsView.h"
#include "forms/mxDCDBGridExport.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace roderad::teste {
namespace {

// The order window's item grid.
QTableView* Grade(QWidget& janela) { return janela.findChild<QTableView*>("dbgItems"); }

// The first eight digits, 11222333, are the base a DAT compares. Customer 12 (11222333000262)
// shares them and is accepted; customer 15 (99888777000166) does not and is refused.
constexpr const char* kCnpjEmpresa = "11222333000181";

// Fixture for the order window. Its lambdas capture this, so a test steers windows already open by
// changing direitos, exigirVendedor, tempoLiberacao or agoraMs, while parametros is copied when an
// editor's surroundings are made. Products, customers and stored orders stay in the database for
// the whole suite, which is why tests compare counts before and after instead of expecting fixed
// totals.
class JanelaPedidoTest : public JanelasPedidoTest {
protected:
    // The base is called first, by hand, because this static function hides it. The rows follow
    // once per suite: product 7890 sells at 10, 1234 at 4 and S100 at 50. S100 gets no stock row;
    // the tests post it as a service with a description of its own.
    static void SetUpTestSuite() {
        JanelasPedidoTest::SetUpTestSuite();
        compartilhado::TEstoqueFactory::Registrar();
        InserirProduto("7890", "1", 10.0);
        InserirEstoque("7890", 1, 500);
        // What a DAT carries it at.
        ExecutarFora("update produtos set nprecotransf = 6 where acodproduto = '7890'");
        InserirProduto("1234", "1", 4.0);
        InserirEstoque("1234", 1, 500);
        InserirProduto("S100", "2", 50.0);
        // Each string is pasted into the insert below, so it carries its own quotes and must
        // follow the column order code, name, CPF, CNPJ, person type, state. Between them the rows
        // cover a CPF, no document, a branch of the company, a buyer in state EX and another
        // company, which the customer checks tell apart.
        const char* clientes[] = {
            "10, 'JOAO DA SILVA', '52998224725', null, 'F', 'SP'",
            "11, 'SEM DOCUMENTO', null, null, 'F', 'SP'",
            "12, 'FILIAL NORTE', null, '11222333000262', 'J', 'SP'",
            "13, 'PESSOA FISICA', '52998224725', null, 'F', 'SP'",
            "14, 'FOREIGN BUYER', null, null, 'F', 'EX'",
            "15, 'OUTRA EMPRESA', null, '99888777000166', 'J', 'SP'",
        };
        for (const char* c : clientes)
            ExecutarFora(std::string("insert into cliente (acodcliente, anome, acpf, acgc, atipo, auf) values (") + c +
                         ")");
    }

    // The program is made last, on a prepared station and with the image lists in place, so that
    // its windows find both. A test needing other surroundings calls NovoPrograma again with a
    // changed copy.
    void SetUp() override {
        PrepararEstacao("roderad_janela_pedido_bv_config");
        ui::TImageLists::Criar();
        NovoPrograma(Ambiente());
    }
    // Builds fresh surroundings on each call. A test either changes the returned copy and passes
    // it to NovoPrograma, or changes Programa().Ambiente(), which reaches the windows opened
    // afterwards but not those already open.
    TAmbienteJanelaPedido Ambiente() {
        TAmbienteJanelaPedido a;
        a.conexao = brevanto::Connection.get();
        // A factory rather than a value: each call makes new product, authorisation and saving
        // objects on the shared connection. The parameters are copied at that moment, so a test
        // must set them before it opens the window.
        a.criarAmbienteEditor = [this] {
            TAmbienteEditorPedido e;
            e.parametros = parametros;
            e.produtos = std::make_shared<TProdutosPedido>(brevanto::Connection->Database(),
                                                           brevanto::Connection->Transaction());
            // The right is looked up in direitos when it is asked for, so inserting or erasing a
            // key takes effect without rebuilding anything. The user source is a fake.
            e.autorizacoes = std::make_shared<TAutorizacoesPedido>(
                [this](const std::string& chave) { return direitos.count(chave) > 0; }, false,
                std::make_shared<TUsuariosFake>());
            e.salvamento = std::make_shared<TSalvamentoPedido>(*brevanto::Connection);
            e.usuarioCodigo = 7;
            e.usuarioNome = "VENDEDOR";
            e.nomeVendedor = [] { return std::string("JOAO"); };
            // Throws while exigirVendedor is true, which lets a test make a save fail for a
            // business reason and then succeed on the next try by clearing the flag.
            e.verificarVendedorInformado = [this] {
                if (exigirVendedor) throw core::EValidationError("Escolha o vendedor antes de efetuar o lançamento");
            };
            return e;
        };
        a.config.cnpjEmpresa = kCnpjEmpresa;
        a.config.uf = "SP";
        a.config.impPedFinalizar = -1;
        // With 2, finalising asks its single confirmation and nothing about the picking list. The
        // picking-list test sets 0 and gets a second question.
        a.config.imprimirRomaneioAoFinalizar = 2;
        a.config.codCliente = 4;  // the service order is offered
        // The order counts: index 0 is cash and index 1 credit, and the instalment test picks the
        // credit method by index. A reopened order does not use this list but the methods of the
        // database.
        a.listarFormasPgto = [](const std::string&, std::optional<std::int32_t>) {
            return std::vector<TItemFormaPgto>{{"01", "DINHEIRO"}, {"03", "CREDIARIO"}};
        };
        // Any code but "01" answers as the credit method, which is not cash and so brings up the
        // instalment panel. The average limit of 90 days leaves room for the test's rows at 30, 60
        // and 90 days, whose average is 60.
        a.formaPgto = [](const std::string& codigo) {
            TFormaPgtoPedido f;
            f.codigo = codigo;
            f.descricao = codigo == "01" ? "DINHEIRO" : "CREDIARIO";
            f.aVista = codigo == "01";
            // The store's credit plan: instalments up to 90 days on average.
            if (!f.aVista) f.prazoMedMax = 90;
            return std::optional<TFormaPgtoPedido>(f);
        };
        // Knows codes 10 to 15, the rows inserted for the suite, and answers nullopt for the rest.
        // The name is made up from the code, so a test can tell it from the table: 10 gives
        // "CLIENTE 10" here and "JOAO DA SILVA" in the database.
        a.localizarCliente = [](std::int32_t codigo) -> std::optional<TClienteCadastro> {
            if (codigo < 10 || codigo > 15) return std::nullopt;
            TClienteCadastro c;
            c.codigo = codigo;
            c.nome = "CLIENTE " + std::to_string(codigo);
            return c;
        };
        // Printing leaves a line in chamadas instead of paper. An order not saved yet has number
        // 0, so a new DAV gives "imprimir V 0".
        a.imprimir = [this](TEditorPedido& e, const std::string& tipo) {
            chamadas.push_back("imprimir " + tipo + " " + std::to_string(e.Pedido().GetNumero()));
        };
        // Records the program name as it arrives and reports success; no process is started.
        a.iniciarProcesso = [this](const std::string& programa) {
            chamadas.push_back("processo " + programa);
            return true;
        };
        // The window's idle time runs on agoraMs, so a test moves time by adding to it and never
        // has to wait.
        a.relogioMs = [this] { return agoraMs; };
        // Accepts every time, counts the request and hands back the release time in milliseconds:
        // 30000 releases for 30 seconds, 0 not at all.
        a.senhaVendedor = [this](std::optional<std::int32_t>, int& tempo) {
            ++senhasPedidas;
            tempo = tempoLiberacao;
            return true;
        };
        // Activating matters as much as showing. Keyboard focus belongs to the active window, and
        // these tests depend on real focus changes: leaving a field is what runs its checks, and
        // focusWidget() is compared directly.
        a.mostrarJanela = [this](QWidget* janela) {
            ++janelasMostradas;
            janela->show();
            janela->activateWindow();
            QApplication::setActiveWindow(janela);
        };
        return a;
    }

    // Types into a field and leaves it for the next one (the exit handlers run).
    static void Digitar(QLineEdit* campo, const QString& texto, QWidget* proximo) {
        campo->setFocus();
        // Selecting first makes the typed text replace the old content. Typing keys, unlike
        // setText, goes through the same edit events as a user's input.
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        proximo->setFocus();
    }
    // Posts one item as a user does. Leaving the code field handles the product, leaving the
    // quantity accepts it, and the button posts. On an order without an ID the first successful
    // post also saves the order. Fields beyond code and quantity, such as a service description,
    // have to be filled separately before the button.
    static void Lancar(TfrmPedido& j, const char* codigo, const char* qtde) {
        Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), codigo, Controle<QLineEdit>(j, "edtQtde"));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), qtde, Controle<QLineEdit>(j, "edtDesconto"));
        QTest::mouseClick(Controle<QPushButton>(j, "btnLancar"), Qt::LeftButton);
    }
    // Leaves the code towards the name field on purpose: that direction runs the customer check,
    // while leaving towards the payment box asks nothing about an empty code.
    static void Cliente(TfrmPedido& j, const char* codigo) {
        Digitar(Controle<QLineEdit>(j, "dbeCliente"), codigo, Controle<QLineEdit>(j, "dbeNomeCliente"));
    }
    // Dereferences the optional ID, so call it only once the order is stored, which the first
    // posted item brings about.
    static std::string Id(TfrmPedido& j) { return std::to_string(*j.Editor().Documento().Cabecalho().ID); }
    // Reads one column of the order from the table, not from the window, so the value is what was
    // really written. A null comes back as "<null>", which keeps it apart from an empty text.
    static std::string Coluna(const std::string& coluna, const std::string& id) {
        const rtl::Variant v = ValorFora("select " + coluna + " from roderad where id = " + id);
        return v.IsNull() ? "<null>" : v.AsString();
    }
    // The question of "Fechar" (and of closing the window otherwise); a stored
    // document says it stays stored.
    static std::string PerguntaFechar(TfrmPedido& j, const char* documento = "O pedido") {
        // Builds the expected text from the editor's present state, so it has to be called before
        // the close it predicts. An order never stored gives this first sentence alone; a stored
        // one, say number 12, adds the paragraph naming it as 000012, and one not finalised but
        // still changeable adds the closing sentence as well.
        std::string t = "Deseja salvar as alterações realizadas?";
        if (j.Editor().Documento().Cabecalho().ID) {
            t += rtl::Format(
                "\r\n\r\n%s Nº %.6d já está gravado e continuará gravado: \"Não\" descarta apenas as alterações "
                "ainda não salvas.",
                documento, j.Editor().Documento().Cabecalho().NUMERO);
            // The closing finalises a document not finalised yet, as stored.
            if (!j.Editor().Estado().FFinalizado && j.Editor().PodeAlterar())
                t += rtl::Format(" Ao fechar, %s é finalizado como estiver gravado.",
                                 std::string(documento) == "O orçamento" ? "o orçamento" : "o pedido");
        }
        return t;
    }
    // Writes a picture when RODERAD_CAPTURAS names a directory; in an ordinary run it does
    // nothing.
    static void Capturar(QWidget& w, const char* nome) {
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            w.grab().save(capturas + "/" + nome);
    }

    // Copied into each editor's surroundings when they are made: change it before opening the
    // window.
    TParametrosPedido parametros;
    // Rights the user starts with. Tests insert or erase keys here, and the lookup sees the change
    // at once.
    std::set<std::string> direitos{"DARDESCUNIT", "P_FAZER_DAV", "P_ABRIR_DAV"};
    std::vector<std::string> chamadas;
    // The fake clock in milliseconds. Its starting value has no meaning of its own; tests just add
    // to it.
    std::int64_t agoraMs = 1000000;
    int tempoLiberacao = 30000;
    int senhasPedidas = 0;
    int janelasMostradas = 0;
    bool exigirVendedor = false;
    // Expected message boxes and dialogs with their answers, queued before the action that raises
    // them. Done() then tells whether what was queued has been shown, so tests check it after each
    // step to tie a box to its cause.
    ui::test::ScriptedDialogs dialogos;
};

// Follows one DAV through its whole life: opened, stored by the first item, extended by the
// second, finalised by F8, reopened and added to. On the way the status goes from A to P and stays
// P, while the lock is T as long as a window holds the order and F once it has closed.
TEST_F(JanelaPedidoTest, DAVLancadoSalvoFinalizadoEReaberto) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle().toStdString(), "Lançamento de DAV (Documento Auxiliar de Venda)");
    EXPECT_EQ(Controle<QComboBox>(j, "cboFormasPgto")->count(), 2);
    EXPECT_EQ(j->Editor().Documento().Cabecalho().ACODNATOPE, "5102");
    EXPECT_EQ(j->Editor().Documento().Cabecalho().ACODBANCO, "001");

    // The customer comes before the items, since a DAV is refused without one.
    Cliente(*j, "10");
    EXPECT_EQ(j->Editor().Documento().Cabecalho().CLIENTE_ID, 10);
    Lancar(*j, "7890", "2");
    ASSERT_TRUE(dialogos.Done());
    ASSERT_TRUE(j->Editor().Documento().Cabecalho().ID.has_value()) << "the first item saves the order";
    const std::string id = Id(*j);
    EXPECT_EQ(Coluna("tipo", id), "V");
    EXPECT_EQ(Coluna("status", id), "A");
    EXPECT_EQ(Coluna("cliente_id", id), "10");
    EXPECT_EQ(Coluna("formapgto", id), "01");
    // The lock is written with the first save, so from here on another window finds the order
    // taken.
    EXPECT_EQ(Coluna("bloqueado", id), "T");
    const std::int32_t numero = j->Editor().Documento().Cabecalho().NUMERO;
    EXPECT_GT(numero, 0);
    // The last-number column for this type must agree with the number the order received; a
    // difference would mean the counter and the order were not written together.
    EXPECT_EQ(ValorFora("select ult_pedido_venda from ultimos_numeros").AsInteger(), numero);

    // The second post goes into the order already stored and is written at once, as item 2 of the
    // same id.
    Lancar(*j, "1234", "3");
    EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = " + id), 2);
    EXPECT_DOUBLE_EQ(ValorFora("select qtde from itemspedido where item_id = 2 and pedido_id = " + id).AsDouble(), 3);
    EXPECT_EQ(Grade(*j)->model()->rowCount(), 2);
    EXPECT_EQ(Grade(*j)->model()->index(1, 1).data().toString().toStdString(), "1234");
    // The footer repeats the net value; comparing the two controls catches one being refreshed
    // without the other.
    EXPECT_EQ(Controle<QLabel>(j, "lblRodapeTotal")->text().toStdString(),
              j->findChild<QLineEdit*>("edtValorLiquido")->text().toStdString());
    EXPECT_EQ(Controle<QLineEdit>(j, "edtCodigoProduto")->text().toStdString(), "")
        << "the entry bar is emptied after a post";
    Capturar(*j, "TfrmPedido.png");

    // F8: the confirmation, the finalisation, the window closes and releases the lock.
    QPointer<TfrmPedido> janela(j);
    dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes);
    // A window that deletes itself on closing would leave j dangling for the isVisible() check
    // below. With the attribute off, the test owns the window and deletes it.
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(Coluna("status", id), "P");
    EXPECT_EQ(Coluna("bloqueado", id), "F");
    delete j;

    // Reopened by id: the lock taken again, the items in the grid.
    TfrmPedido* r = Programa().Abrir(std::stoi(id));
    ASSERT_NE(r, nullptr);
    // The caption ends at the number (no blank where the read-only mark would go).
    EXPECT_EQ(r->windowTitle().toStdString(), rtl::Format("Pedido de Venda Nº %.6d", numero));
    // Both items come back from the table, so the earlier posts did not just live in the first
    // window.
    EXPECT_EQ(Grade(*r)->model()->rowCount(), 2);
    EXPECT_EQ(Controle<QLineEdit>(r, "dbeCliente")->text().toStdString(), "10");
    EXPECT_EQ(Coluna("bloqueado", id), "T");
    Lancar(*r, "7890", "1");  // rule "S": the same product adds to its row
    // Row 1 held 2 and the new post adds 1, giving 3 in the same row instead of a third item.
    EXPECT_DOUBLE_EQ(ValorFora("select qtde from itemspedido where item_id = 1 and pedido_id = " + id).AsDouble(), 3);
    // No question is queued: the post was already saved, so there is nothing left to lose on
    // closing.
    r->close();
    EXPECT_EQ(Coluna("bloqueado", id), "F");
    EXPECT_EQ(Coluna("status", id), "P");
    EXPECT_TRUE(dialogos.Done());
}

// A stored order opens with the payment methods of the database, its own
// method selected, and the instalment panel only for a method that is not cash.
TEST_F(JanelaPedidoTest, PedidoReabertoMostraAsFormasDoBancoComADoPedido) {
    // "update or insert ... matching" writes the row whether or not the code already exists, so
    // the test does not depend on what earlier tests left in the shared table.
    ExecutarFora(
        "update or insert into formas_pgto (codigo, descricao, flags, a_vista, linativo) "
        "values ('01', 'DINHEIRO', 0, 'T', 'F') matching (codigo)");
    ExecutarFora(
        "update or insert into formas_pgto (codigo, descricao, flags, a_vista, linativo) "
        "values ('03', 'CREDIARIO', 0, 'F', 'F') matching (codigo)");
    ExecutarFora(
        "update or insert into formas_pgto (codigo, descricao, flags, a_vista, linativo) "
        "values ('04', 'INATIVA', 0, 'F', 'T') matching (codigo)");
    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_NE(j, nullptr);
    Cliente(*j, "10");
    Lancar(*j, "7890", "1");
    ASSERT_TRUE(j->Editor().Documento().Cabecalho().ID.has_value());
    const std::string id = Id(*j);
    dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes);
    // Finalising closes the window and releases the order, so the loop below can open it again
    // without the question about a locked order.
    Controle<QAction>(j, "actFinaliza")->trigger();
    ASSERT_TRUE(dialogos.Done());

    // Three of the methods in the table are expected: "00" comes with the schema, "01" and "03"
    // were written above. "04" was stored as inactive and must not be listed.
    const std::vector<std::string> esperadas{"00 - DINHEIRO", "01 - DINHEIRO", "03 - CREDIARIO"};
    struct Caso {
        const char* forma;
        const char* selecionada;
        bool painelParcelas;
    } casos[] = {{"01", "01 - DINHEIRO", false}, {"03", "03 - CREDIARIO", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma);
        // The method is changed behind the program's back between two openings, so each pass shows
        // what the opening reads from the table and not what a window remembered.
        ExecutarFora(std::string("update roderad set formapgto = '") + c.forma + "' where id = " + id);
        TfrmPedido* r = Programa().Abrir(std::stoi(id));
        ASSERT_NE(r, nullptr);
        std::vector<std::string> lista;
        for (int k = 0; k < Controle<QComboBox>(r, "cboFormasPgto")->count(); ++k)
            lista.push_back(Controle<QComboBox>(r, "cboFormasPgto")->itemText(k).toStdString());
        EXPECT_EQ(lista, esperadas) << "the database's active methods, not the new-order list";
        EXPECT_EQ(Controle<QComboBox>(r, "cboFormasPgto")->currentText().toStdString(), c.selecionada);
        // The panel follows the method's cash flag: "01" is cash and hides it, "03" is not and
        // shows it.
        EXPECT_EQ(r->PainelParcelasVisivel(), c.painelParcelas);
        EXPECT_EQ(r->Editor().Documento().Cabecalho().FORMAPGTO, c.forma);
        r->close();
        EXPECT_TRUE(dialogos.Done());
    }
}

// A stored order reopened: its payment method is read once (the window takes
// the opening's), and the note's editor is made when its page is first shown,
// with the stored note, in its place in the focus chain, and without changing
// the room the pages take.
TEST_F(JanelaPedidoTest, PedidoReabertoLeAFormaUmaVezEFazAObservacaoAoMostrarSuaPagina) {
    ExecutarFora(
        "update or insert into formas_pgto (codigo, descricao, flags, a_vista, linativo) "
        "values ('03', 'CREDIARIO', 0, 'F', 'F') matching (codigo)");
    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_NE(j, nullptr);
    Cliente(*j, "10");
    Lancar(*j, "7890", "1");
    ASSERT_TRUE(j->Editor().Documento().Cabecalho().ID.has_value());
    const std::string id = Id(*j);
    dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes);
    Controle<QAction>(j, "actFinaliza")->trigger();
    ASSERT_TRUE(dialogos.Done());
    ExecutarFora("update roderad set formapgto = '03', observacao = 'ENTREGAR NA PORTARIA' where id = " + id);

    TAmbienteJanelaPedido a = Ambiente();
    int lidas = 0;
    // Wraps the payment-method lookup to count its calls. The capture copies the old function
    // before the assignment replaces it; calling a.formaPgto from inside instead would go back to
    // this wrapper.
    a.formaPgto = [&lidas, ler = a.formaPgto](const std::string& codigo) {
        ++lidas;
        return ler(codigo);
    };
    // The new program must exist before the order is opened, as its windows take their
    // surroundings from it. The count therefore covers this one opening.
    NovoPrograma(a);
    TfrmPedido* r = Programa().Abrir(std::stoi(id));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(lidas, 1) << "the window keeps the method the opening read";
    EXPECT_EQ(Controle<QComboBox>(r, "cboFormasPgto")->currentText().toStdString(), "03 - CREDIARIO");
    EXPECT_TRUE(r->PainelParcelasVisivel());

    EXPECT_EQ(Controle<QPlainTextEdit>(r, "memObservacao"), nullptr) << "made when its page is first shown";
    // Taken before the note's editor exists and compared after, so a page that grows when its
    // editor is made, and with it shifts the window's layout, is noticed.
    const QSize antes = Controle<QTabWidget>(r, "pgcEntrega")->sizeHint();
    // Showing the page is what creates the editor. Any test that needs the note has to select this
    // page first, or the lookup gives null.
    Controle<QTabWidget>(r, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(r, "tsObservacao"));
    ASSERT_NE(Controle<QPlainTextEdit>(r, "memObservacao"), nullptr);
    EXPECT_TRUE(Controle<QPlainTextEdit>(r, "memObservacao")->isVisible());
    EXPECT_EQ(Controle<QPlainTextEdit>(r, "memObservacao")->toPlainText().toStdString(), "ENTREGAR NA PORTARIA");
    EXPECT_EQ(Controle<QTabWidget>(r, "pgcEntrega")->sizeHint(), antes) << "the pages take the same room either way";
    // The first control that takes focus after the delivery side's pages (the
    // intermediary code, the last of them) is the note.
    auto* intermediador = r->findChild<QLineEdit*>("edtCodIntermed");
    ASSERT_NE(intermediador, nullptr);
    // Qt's focus chain also holds widgets that cannot take focus, such as labels and containers.
    // The walk steps over those to find where Tab would really land.
    QWidget* proximo = intermediador->nextInFocusChain();
    while (proximo && proximo->focusPolicy() == Qt::NoFocus) proximo = proximo->nextInFocusChain();
    EXPECT_EQ(proximo, Controle<QPlainTextEdit>(r, "memObservacao"));

    Controle<QPlainTextEdit>(r, "memObservacao")->setFocus();
    // The cursor goes to the end so that the typed " 2" is appended to the stored note and not put
    // before it. The header must follow each key without waiting for the field to be left.
    Controle<QPlainTextEdit>(r, "memObservacao")->moveCursor(QTextCursor::End);
    QTest::keyClicks(Controle<QPlainTextEdit>(r, "memObservacao"), " 2");
    EXPECT_EQ(r->Editor().Documento().Cabecalho().OBSERVACAO, "ENTREGAR NA PORTARIA 2");
    // Showing the page again keeps the same editor.
    QPlainTextEdit* memo = Controle<QPlainTextEdit>(r, "memObservacao");
    // Leaves the page and returns. A second editor made on the way back would lose the cursor and
    // put two controls under one name, hence the pointer comparison.
    Controle<QTabWidget>(r, "pgcEntrega")->setCurrentIndex(0);
    Controle<QTabWidget>(r, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(r, "tsObservacao"));
    EXPECT_EQ(Controle<QPlainTextEdit>(r, "memObservacao"), memo);
    // The note typed is a change: closing asks, and Yes keeps it.
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", PerguntaFechar(*r), ui::mrYes);
    r->close();
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Coluna("observacao", id), "ENTREGAR NA PORTARIA 2");
}

TEST_F(JanelaPedidoTest, CincoFormularios) {
    // One row per document type. Type T needs customer 12, a branch with the same CNPJ base, and
    // type S a service product. contador names the column of ultimos_numeros that the type draws
    // its number from. A default QColor means the background is not checked, which is the case for
    // the DAV.
    struct Caso {
        const char* tipo;
        const char* cliente;
        const char* produto;
        const char* contador;
        std::string titulo;
        QColor cor;
        bool formaPgto, estoque, imprimir, validade;
    } casos[] = {
        {"V", "10", "7890", "ult_pedido_venda", "Lançamento de DAV (Documento Auxiliar de Venda)", QColor(), true, true,
         true, false},
        {"P", "10", "7890", "ult_pre_venda", "Lançamento de Pré-venda", QColor(0xE9, 0xFC, 0xF2), true, true, true,
         false},
        {"O", "10", "7890", "ult_pedido_orcamento", "Lançamento de Orçamento", QColor(0xF8, 0xF0, 0xE9), true, true,
         true, true},
        {"S", "10", "S100", "ult_pedido_os", "Lançamento de Serviço", QColor(0xB9, 0xDB, 0xBD), true, false, true,
         false},
        {"T", "12", "7890", "ult_dat", "Lançamento de DAT (Documento Auxiliar de Transferência)",
         QColor(0xCE, 0xDA, 0xC9), false, true, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        TfrmPedido* j = Programa().AbrirNovo(c.tipo);
        ASSERT_NE(j, nullptr);
        j->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(j->windowTitle().toStdString(), c.titulo);
        if (c.cor.isValid()) {
            EXPECT_EQ(j->palette().color(QPalette::Window), c.cor);
        }
        // The flags say which parts a form leaves out: the DAT has no payment box and no print
        // action, the service order no stock group, and just the quote shows the validity.
        EXPECT_EQ(Controle<QComboBox>(j, "cboFormasPgto")->isVisible(), c.formaPgto);
        EXPECT_EQ(Controle<QGroupBox>(j, "grpEstoque")->isVisible(), c.estoque);
        EXPECT_EQ(Controle<QAction>(j, "actImprimir")->isVisible(), c.imprimir);
        EXPECT_EQ(Controle<QLineEdit>(j, "dbeValidade")->isVisible(), c.validade);
        EXPECT_EQ(j->Editor().Documento().Cabecalho().TIPO, c.tipo);
        Cliente(*j, c.cliente);
        // The service order takes a free description, and it has to be in place before Lancar,
        // which ends by posting.
        if (std::string(c.tipo) == "S")
            Digitar(Controle<QLineEdit>(j, "edtDescrServ"), "TROCA DE OLEO", Controle<QLineEdit>(j, "edtQtde"));
        Lancar(*j, c.produto, "1");
        ASSERT_TRUE(dialogos.Done());
        ASSERT_TRUE(j->Editor().Documento().Cabecalho().ID.has_value());
        const std::string id = Id(*j);
        EXPECT_EQ(Coluna("tipo", id), c.tipo);
        // Product 7890 sells at 10 and has a transfer price of 6, so a value of 6 proves that the
        // DAT took the second one.
        if (std::string(c.tipo) == "T") {
            EXPECT_DOUBLE_EQ(ValorFora("select valorunit from itemspedido where pedido_id = " + id).AsDouble(), 6)
                << "at its transfer price";
        }
        // Each type has a counter of its own. Reading the column named in the row catches a form
        // that draws its number from another type's counter.
        EXPECT_EQ(ValorFora(std::string("select ") + c.contador + " from ultimos_numeros").AsInteger(),
                  j->Editor().Documento().Cabecalho().NUMERO);
        // A quote is worded as being saved, the other types as being finalised, but both end the
        // same way: status P, lock released, window closed.
        const bool orcamento = std::string(c.tipo) == "O";
        dialogos.ExpectQuestion(orcamento ? "Salvar orçamento" : "Finalizar Pedido",
                                orcamento ? "Confirma o fechamento da janela de lançamento de orçamento?"
                                          : "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes);
        Controle<QAction>(j, "actFinaliza")->trigger();
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(Coluna("status", id), "P");
        EXPECT_EQ(Coluna("bloqueado", id), "F");
        EXPECT_FALSE(j->isVisible());
        delete j;
    }
}

// Works through who may be the customer of each type, then through leaving the code empty. The
// loop opens a new window per case, so a refused customer cannot influence the next one. The
// second half shows that the same empty code is questioned or not depending on where the focus
// goes.
TEST_F(JanelaPedidoTest, ChecagemDoClienteDoDAVEDoDAT) {
    // An empty erro means the customer is accepted. Customers 11 and 14 both lack documents, and
    // just the one in state EX passes for a DAV; 11 passes on a pre-sale, which makes no such
    // check.
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* codigo;
        std::string erro;  // empty: accepted
    } casos[] = {
        {"DAV customer without CPF and CNPJ", "V", "11", "Não é possível lançar um DAV para cliente sem CPF/CNPJ"},
        {"DAV foreign customer without documents", "V", "14", ""},
        {"DAV customer with CPF", "V", "10", ""},
        {"DAT natural person", "T", "13", "Só é permitido lançar um DAT para empresas com o mesmo CNPJ base"},
        {"DAT another company", "T", "15", "Só é permitido lançar um DAT para empresas com o mesmo CNPJ base"},
        {"DAT addressee without documents", "T", "11", "Não é possível lançar um DAT para destinatário sem CPF/CNPJ"},
        {"DAT branch of the same company", "T", "12", ""},
        {"pre-sale checks nothing of its own", "P", "11", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmPedido* j = Programa().AbrirNovo(c.tipo);
        // Queued before the customer is typed, because the check runs, and the box appears, while
        // the field is being left.
        if (!c.erro.empty()) dialogos.ExpectExceptionBox(c.erro);
        Cliente(*j, c.codigo);
        EXPECT_TRUE(dialogos.Done());
        if (c.erro.empty()) {
            EXPECT_EQ(j->Editor().Documento().Cabecalho().CLIENTE_ID, std::stoi(c.codigo));
        } else {
            // After a refusal the user must be back on the code, and the header must not keep the
            // refused customer, or a later save would store it.
            EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(j, "dbeCliente"))
                << "the focus goes back to the customer code";
            EXPECT_FALSE(j->Editor().Documento().Cabecalho().CLIENTE_ID.has_value());
        }
        // A customer given is something to keep: closing asks; No drops it.
        if (c.erro.empty())
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Deseja salvar as alterações realizadas?", ui::mrNo);
        j->setAttribute(Qt::WA_DeleteOnClose, false);
        j->close();
        EXPECT_TRUE(dialogos.Done());
        delete j;
    }

    // An empty code: the DAV asks to register a customer; towards the payment box it asks nothing.
    TfrmPedido* j = Programa().AbrirNovo("V");
    // The order of these two focus changes is the case itself: from the empty code straight to the
    // payment box, which must stay silent.
    Controle<QLineEdit>(j, "dbeCliente")->setFocus();
    Controle<QComboBox>(j, "cboFormasPgto")->setFocus();
    EXPECT_TRUE(dialogos.Done());
    dialogos
        .ExpectQuestion("Confirmação", "Código de cliente não encontrado.\r\n\r\nDeseja cadastra um novo cliente?",
                        ui::mrNo)
        .ExpectExceptionBox("Não é possível lançar um DAV sem informar o cliente");
    Controle<QLineEdit>(j, "dbeCliente")->setFocus();
    // Towards the name field the empty code first brings the offer to register a customer;
    // answered No, the refusal follows. Both boxes come from this one focus change, in the queued
    // order.
    Controle<QLineEdit>(j, "dbeNomeCliente")->setFocus();
    EXPECT_TRUE(dialogos.Done());
    // Yes: the quick registration gives the customer.
    Programa().Ambiente().cadastrarCliente = [] { return std::make_optional(std::make_pair(10, std::string("JOAO"))); };
    // A new window is needed because the one above copied its surroundings before the registration
    // function was set.
    TfrmPedido* k = Programa().AbrirNovo("V");
    dialogos.ExpectQuestion("Confirmação", "Código de cliente não encontrado.\r\n\r\nDeseja cadastra um novo cliente?",
                            ui::mrYes);
    Controle<QLineEdit>(k, "dbeCliente")->setFocus();
    Controle<QLineEdit>(k, "dbeNomeCliente")->setFocus();
    EXPECT_TRUE(dialogos.Done());
    // The registration returned the pair (10, "JOAO"). The code has to reach the header as well as
    // the box, otherwise the screen and the stored order would disagree.
    EXPECT_EQ(k->Editor().Documento().Cabecalho().CLIENTE_ID, 10);
    EXPECT_EQ(Controle<QLineEdit>(k, "dbeCliente")->text().toStdString(), "10");
    // Emptying the code leaves the order without a customer.
    dialogos
        .ExpectQuestion("Confirmação", "Código de cliente não encontrado.\r\n\r\nDeseja cadastra um novo cliente?",
                        ui::mrNo)
        .ExpectExceptionBox("Não é possível lançar um DAV sem informar o cliente");
    Controle<QLineEdit>(k, "dbeCliente")->setFocus();
    Controle<QLineEdit>(k, "dbeCliente")->clear();
    Controle<QLineEdit>(k, "dbeNomeCliente")->setFocus();
    EXPECT_TRUE(dialogos.Done());
    // Gives the order customer 10 again, so that the next step has something to drop. Without it
    // the final check would pass on a header that was empty already.
    Digitar(Controle<QLineEdit>(k, "dbeCliente"), "10", Controle<QComboBox>(k, "cboFormasPgto"));
    Controle<QLineEdit>(k, "dbeCliente")->setFocus();
    Controle<QLineEdit>(k, "dbeCliente")->clear();
    Controle<QComboBox>(k, "cboFormasPgto")->setFocus();  // towards the payment box nothing is asked
    // Nothing is asked in this direction, but the emptied code still has to clear the customer
    // from the header.
    EXPECT_FALSE(k->Editor().Documento().Cabecalho().CLIENTE_ID.has_value());
    EXPECT_TRUE(dialogos.Done());
}

TEST_F(JanelaPedidoTest, Teclas) {
    // Set before AbrirNovo, since the window copies its surroundings when it is made. It makes
    // Enter move on to the next field, which is checked further down.
    Programa().Ambiente().tabEnter = true;
    TfrmPedido* j = Programa().AbrirNovo("V");
    // A reference into the open window's header: the test reads key effects through it and also
    // writes STATUS directly. It must not be used once the window is deleted.
    auto& cab = j->Editor().Documento().Cabecalho();
    Cliente(*j, "10");
    // F12 toggles home delivery; F7 goes to the product code.
    Controle<QLineEdit>(j, "dbeCliente")->setFocus();
    // Each press flips DOMICILIO between "T" and "F"; the check box has to follow the header.
    QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F12);
    EXPECT_EQ(cab.DOMICILIO, "T");
    EXPECT_TRUE(Controle<QCheckBox>(j, "chkDomicilio")->isChecked());
    QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F12);
    EXPECT_EQ(cab.DOMICILIO, "F");
    QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
    EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(j, "edtCodigoProduto"));
    // Keys with Shift are ignored.
    QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(cab.DOMICILIO, "F");
    // F4 prints.
    QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F4);
    EXPECT_EQ(chamadas, std::vector<std::string>{"imprimir V 0"});
    // Enter moves to the next field.
    Controle<QLineEdit>(j, "dbeCliente")->setFocus();
    QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), Controle<QLineEdit>(j, "dbeCliente"));
    // A cancelled order ignores every function key.
    for (const char* status : {"C", "B", "X"}) {
        SCOPED_TRACE(status);
        // The status is changed in memory only, nothing is stored. PodeAlterar() must answer false
        // for each of these codes, and F12 must then leave the delivery flag as it was.
        cab.STATUS = status;
        EXPECT_FALSE(j->PodeAlterar());
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F12);
        EXPECT_EQ(cab.DOMICILIO, "F");
    }
    // An empty status makes the order changeable again, so the close below asks its usual question
    // about the customer already given.
    cab.STATUS = "";
    EXPECT_TRUE(j->PodeAlterar());
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Deseja salvar as alterações realizadas?", ui::mrNo);
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    j->close();
    delete j;

    // A quote does not print with F4.
    chamadas.clear();
    TfrmPedido* o = Programa().AbrirNovo("O");
    QTest::keyClick(Controle<QLineEdit>(o, "edtCodigoProduto"), Qt::Key_F4);
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(dialogos.Done());
}

// The salesperson password as the window's editor holds it.
bool SenhaExigida(TfrmPedido& j) { return j.Editor().Estado().FSenhaVendedorExigida; }

// One tick of the salesperson password's idle-time timer.
void TicarProtecaoSenha(TfrmPedido& j) {
    // Fires the timer's signal by name, so its handler runs now, without an event loop or a real
    // delay; how much time has passed comes from agoraMs. The assertion ends this helper only, not
    // the calling test, but the failure is still recorded.
    ASSERT_TRUE(QMetaObject::invokeMethod(Controle<QTimer>(&j, "tmrProtecaoSenhaVendedor"), "timeout"));
}

// Walks the password through its three states on the fake clock: asked for at the first post,
// released for 30 seconds, required again after that time without input. A release time of 0 at
// the end never leaves the first state.
TEST_F(JanelaPedidoTest, SenhaDoVendedorComTempoOcioso) {
    // Set before the window is opened, because the editor takes a copy of the parameters.
    parametros.usarSenhaParaVendedor = true;
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "10");
    EXPECT_TRUE(SenhaExigida(*j));
    Lancar(*j, "7890", "1");
    // The first post asks once and receives 30000 ms, which starts the timer. The next post falls
    // within that time and must not ask again.
    EXPECT_EQ(senhasPedidas, 1);
    EXPECT_FALSE(SenhaExigida(*j));
    EXPECT_TRUE(Controle<QTimer>(j, "tmrProtecaoSenhaVendedor")->isActive());
    Lancar(*j, "1234", "1");
    EXPECT_EQ(senhasPedidas, 1) << "released for 30 s";

    // Input anywhere in the application restarts the idle time.
    agoraMs += 20000;
    // This key comes 20 s after the release and restarts the count. The tick 29 s later is 49 s
    // from the release but 29 s from the last input, so the order stays released; one more second
    // makes 30 and locks it.
    QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_A);
    agoraMs += 29000;
    TicarProtecaoSenha(*j);
    EXPECT_FALSE(SenhaExigida(*j));
    agoraMs += 1000;  // 30 s idle
    TicarProtecaoSenha(*j);
    EXPECT_TRUE(SenhaExigida(*j));
    // Once the password is required again there is nothing left to time, so the timer stops until
    // the next release.
    EXPECT_FALSE(Controle<QTimer>(j, "tmrProtecaoSenhaVendedor")->isActive());
    // Removes the letter typed above just to restart the idle time, before a real code is entered.
    Controle<QLineEdit>(j, "edtCodigoProduto")->clear();
    Lancar(*j, "7890", "1");
    EXPECT_EQ(senhasPedidas, 2);

    // A release time of zero keeps the password required.
    tempoLiberacao = 0;
    agoraMs += 60000;
    // 60 s without input is past the limit of 30 s, so this tick requires the password again. The
    // post that follows asks for the third time and gets 0 ms, after which it stays required.
    TicarProtecaoSenha(*j);
    Lancar(*j, "7890", "1");
    EXPECT_EQ(senhasPedidas, 3);
    EXPECT_TRUE(SenhaExigida(*j));
    EXPECT_TRUE(dialogos.Done());
}

// Checks the actions that leave the window: the calculator, a new order and the DAV list. Each is
// tried with and without what it needs, a configured program or a right, and the counters show
// whether anything was started or opened.
TEST_F(JanelaPedidoTest, CalculadoraENovo) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    // No program is set yet, so Alt+C has to say so and start nothing.
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Calculadora",
                           "Nenhuma calculadora foi configurada nesta estação.");
    Controle<QLineEdit>(j, "dbeCliente")->setFocus();
    QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(dialogos.Done());
    Programa().Ambiente().programaCalculadora = "/usr/bin/galculator; rm -rf /";
    // The window copied its surroundings when it was made: a new window sees the setting.
    TfrmPedido* k = Programa().AbrirNovo("V");
    // Two windows so far, j and k. The later checks compare against this count to see whether F10
    // opened another.
    EXPECT_EQ(janelasMostradas, 2);
    Controle<QLineEdit>(k, "dbeCliente")->setFocus();
    QTest::keyClick(Controle<QLineEdit>(k, "dbeCliente"), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(chamadas, std::vector<std::string>{"processo /usr/bin/galculator; rm -rf /"})
        << "the whole name is the program: no shell parses it";

    // "Novo (F10)" checks the right as the main menu does.
    direitos.erase("P_FAZER_DAV");
    // The right is taken away while window k is open. The refusal shows that F10 looks it up at
    // the key press and not when the window was made.
    dialogos.ExpectExceptionBox("Acesso negado!");
    QTest::keyClick(Controle<QLineEdit>(k, "dbeCliente"), Qt::Key_F10);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(janelasMostradas, 2);
    direitos.insert("P_FAZER_DAV");
    // With the right restored the same key in the same window opens the third window, so the
    // earlier refusal left nothing behind.
    QTest::keyClick(Controle<QLineEdit>(k, "dbeCliente"), Qt::Key_F10);
    EXPECT_EQ(janelasMostradas, 3);
    EXPECT_TRUE(dialogos.Done());

    // "Abrir (F11)" opens the DAV list after the same checks; a click on the
    // window's background (or on the delivery address) opens nothing.
    int listas = 0;
    Programa().Ambiente().abrirListaDAV = [&] { ++listas; };
    TfrmPedido* m = Programa().AbrirNovo("O");  // whatever the window's type
    Controle<QLineEdit>(m, "dbeCliente")->setFocus();
    QTest::keyClick(Controle<QLineEdit>(m, "dbeCliente"), Qt::Key_F11);
    QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(m->findChild<QWidget*>("fmeEndereco1"), Qt::LeftButton);
    // One F11 and two clicks were made; a count of 1 means neither click was taken for the button.
    EXPECT_EQ(listas, 1);
    direitos.erase("P_ABRIR_DAV");
    dialogos.ExpectExceptionBox("Acesso negado!");  // no supervisor authorises
    // The list callback is still set, so an unchanged count shows that the rights check comes
    // before the list is opened.
    QTest::keyClick(Controle<QLineEdit>(m, "dbeCliente"), Qt::Key_F11);
    EXPECT_EQ(listas, 1);
    EXPECT_TRUE(dialogos.Done());
}

// Covers who holds an order and what closing does to it: a second window is turned away, Fechar is
// cancelled and then confirmed, and a read-only opening comes and goes without touching the stored
// status.
TEST_F(JanelaPedidoTest, BloqueioFecharESomenteLeitura) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "10");
    Lancar(*j, "7890", "1");
    ASSERT_TRUE(j->Editor().Documento().Cabecalho().ID.has_value());
    const std::string id = Id(*j);
    EXPECT_EQ(Coluna("bloqueado", id), "T");

    // A second window for the order held by the first asks, and No opens nothing.
    std::vector<std::string> perguntas;
    // Replaces the question itself, so no message box is involved: it notes the caption and
    // answers No, which makes Abrir return null.
    Programa().Ambiente().perguntar = [&](const std::string&, const std::string& titulo) {
        perguntas.push_back(titulo);
        return false;
    };
    EXPECT_EQ(Programa().Abrir(std::stoi(id)), nullptr);
    EXPECT_EQ(perguntas, std::vector<std::string>{"Pedido bloqueado"});

    // "Fechar": a header changed after the last save asks; Cancel stays, Yes
    // saves, and the order is finalised on the way out and released.
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    // The note's editor exists only after its page has been shown, so this line has to come before
    // the text is set.
    Controle<QTabWidget>(j, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(j, "tsObservacao"));
    Controle<QPlainTextEdit>(j, "memObservacao")->setPlainText("ENTREGA A TARDE");
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", PerguntaFechar(*j), ui::mrCancel);
    Controle<QAction>(j, "actFecha")->trigger();
    EXPECT_TRUE(j->isVisible()) << "Cancel stays";
    // After Cancel the closing flag must be down again; the next Fechar has to begin as if the
    // first had never happened.
    EXPECT_FALSE(j->Editor().Estado().FFechando);
    // The expected text is built again from the current state. Nothing was saved by the cancelled
    // attempt, so the order is still unfinalised and the sentence about finalising still belongs
    // to it.
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", PerguntaFechar(*j), ui::mrYes);
    Controle<QAction>(j, "actFecha")->trigger();
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(Coluna("observacao", id), "ENTREGA A TARDE");
    // One confirmed close did three things: it stored the note, finalised the order from A to P
    // and released the lock.
    EXPECT_EQ(Coluna("status", id), "P");
    EXPECT_EQ(Coluna("bloqueado", id), "F");
    delete j;

    // Read-only: no posting, and closing finalises nothing.
    ExecutarFora("update roderad set status = 'A' where id = " + id);
    // The second argument opens the order read-only. The status was put back to A just before, so
    // a close that wrongly finalised would show as P.
    TfrmPedido* r = Programa().Abrir(std::stoi(id), true);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->windowTitle().toStdString().find("(Somente Leitura)"), std::string::npos);
    EXPECT_FALSE(Controle<QPushButton>(r, "btnLancar")->isEnabled());
    // The button is disabled, so the method is called directly to prove that it refuses by itself
    // and does not rely on the button.
    EsperarErro<app::EValidationError>([&] { r->Lancar(); }, "Não é possivel adicionar itens. Pedido somente leitura");
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(r->close());
    EXPECT_EQ(Coluna("status", id), "A");
    // A read-only window leaves no lock behind, so the order stays free for others.
    EXPECT_EQ(Coluna("bloqueado", id), "F");
    EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = " + id), 1);
    delete r;
    EXPECT_TRUE(dialogos.Done());
}

TEST_F(JanelaPedidoTest, ClientesEFormasDoBancoERomaneio) {
    // The customer and payment-method steps on the program's own lookups.
    ExecutarFora(
        "insert into cliente (acodcliente, anome, acpf, atipo, auf, linativo) values (20, 'CLIENTE "
        "INATIVO', '52998224725', 'F', 'SP', 'T')");
    // Takes the three test lookups out of the surroundings, which makes the window use its own
    // queries on the database. The values checked below come from the tables and differ from what
    // the fixture's functions would have given.
    TAmbienteJanelaPedido a = Ambiente();
    a.localizarCliente = nullptr;
    a.formaPgto = nullptr;
    a.listarFormasPgto = nullptr;
    // With 0 instead of the fixture's 2, finalising goes on to offer the picking list.
    a.config.imprimirRomaneioAoFinalizar = 0;
    NovoPrograma(a);
    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_GE(Controle<QComboBox>(j, "cboFormasPgto")->count(), 1);
    EXPECT_EQ(Controle<QComboBox>(j, "cboFormasPgto")->itemText(0).toStdString(),
              "00 - DINHEIRO");  // the schema's cash method
    ASSERT_NE(j->Editor().FormaPgto(), std::nullopt);
    EXPECT_EQ(j->Editor().FormaPgto()->descricao, "DINHEIRO");
    // The new order starts on the first method of the list. From the database that is "00", where
    // the fixture's list would have given "01".
    EXPECT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "00");
    dialogos.ExpectExceptionBox("Atenção! O cliente selecionado está inativo");
    // Customer 20 has a valid CPF, so the inactive flag alone is the reason for the refusal.
    // Customer 10, typed next, is taken in the same window.
    Cliente(*j, "20");
    EXPECT_TRUE(dialogos.Done());
    Cliente(*j, "10");
    // The name is the one stored in the table; the fixture's lookup would have returned "CLIENTE
    // 10".
    EXPECT_EQ(j->Editor().Documento().Cabecalho().NOMECLIENTE, "JOAO DA SILVA");
    Lancar(*j, "7890", "1");
    const std::string id = Id(*j);

    // Finalising offers the picking list while an item is newer than its last print.
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    // Both boxes come from one trigger, so they are queued together and in this order: the
    // confirmation, then the picking list. Answering No to the second must not stop the
    // finalisation.
    dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
        .ExpectQuestion("Impressão de Pedido", "Deseja Imprimir o Romaneio de Separação?", ui::mrNo);
    Controle<QAction>(j, "actFinaliza")->trigger();
    EXPECT_TRUE(dialogos.Done());
    delete j;
    // A last print dated far in the future is later than any item, so nothing is waiting to be
    // printed. The status goes back to A in the same statement.
    ExecutarFora("update roderad set dh_ult_imp_rom = timestamp '2030-01-01 00:00:00', status = 'A' where id = " + id);
    TfrmPedido* r = Programa().Abrir(std::stoi(id));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->TemItensSemRomaneio());
    // Changed by another attachment while the window is open, and the next call already answers
    // differently: TemItensSemRomaneio reads the table each time and keeps no answer.
    ExecutarFora("update roderad set dh_ult_imp_rom = null where id = " + id);
    EXPECT_TRUE(r->TemItensSemRomaneio());
    EXPECT_TRUE(dialogos.Done());
}

// A save refused by a business rule must cost nothing: no row, no number, and the window stays
// with its order. The second half removes the reason and posts again in the same window.
TEST_F(JanelaPedidoTest, SalvamentoRecusadoMantemOPedidoNaJanela) {
    exigirVendedor = true;
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "10");
    // Taken after the window is open and before the refused post. The suite shares its database,
    // so later checks compare with these values; coalesce turns a counter never used into 0.
    const auto pedidos = Contagem("select count(*) from roderad");
    const auto numero = ValorFora("select coalesce(max(ult_pedido_venda), 0) from ultimos_numeros").AsInteger();
    dialogos.ExpectExceptionBox("Escolha o vendedor antes de efetuar o lançamento");
    Lancar(*j, "7890", "2");
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Contagem("select count(*) from roderad"), pedidos) << "nothing stored";
    EXPECT_EQ(ValorFora("select coalesce(max(ult_pedido_venda), 0) from ultimos_numeros").AsInteger(), numero)
        << "no number consumed";
    // The header must not keep an ID from the failed attempt, or the next save would treat the
    // order as already stored.
    EXPECT_FALSE(j->Editor().Documento().Cabecalho().ID.has_value());
    EXPECT_TRUE(j->isVisible());

    // The retry, once the reason is gone, stores the order with the next number.
    exigirVendedor = false;
    Lancar(*j, "1234", "1");
    ASSERT_TRUE(j->Editor().Documento().Cabecalho().ID.has_value());
    EXPECT_EQ(Contagem("select count(*) from roderad"), pedidos + 1);
    // The number follows directly on the one read at the start, so the refused attempt left no gap
    // in the sequence.
    EXPECT_EQ(j->Editor().Documento().Cabecalho().NUMERO, numero + 1);
    // Compares the stored rows with the items the document holds, so it does not matter here how
    // many there are, only that table and window agree.
    EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = " + Id(*j)),
              j->Editor().Documento().QtdeItens());
    EXPECT_TRUE(dialogos.Done());
}

TEST_F(JanelaPedidoTest, VendedorDoUsuario) {
    // Set before the window is opened; it fills the salesperson of new orders. The box shows the
    // code with five digits, 12 as "00012", while the header holds the plain number.
    Programa().Ambiente().config.vendedorUsuario = 12;
    TfrmPedido* j = Programa().AbrirNovo("V");
    EXPECT_EQ(j->Editor().Documento().Cabecalho().VENDEDOR_ID, 12);
    EXPECT_EQ(Controle<QLineEdit>(j, "dbeVendedor")->text().toStdString(), "00012");
    EXPECT_FALSE(Controle<QLineEdit>(j, "dbeVendedor")->isEnabled()) << "another salesperson only with PED_OUTROS_VEND";
    direitos.insert("PED_OUTROS_VEND");
    // The right decides whether the box is enabled, and that is settled when a window opens. A new
    // window is therefore opened for each case.
    TfrmPedido* k = Programa().AbrirNovo("V");
    EXPECT_TRUE(Controle<QLineEdit>(k, "dbeVendedor")->isEnabled());
    Programa().Ambiente().config.vendedorUsuario.reset();
    // Without a code for the user, the box is enabled and the header's salesperson is left unset
    // instead of becoming 0.
    TfrmPedido* m = Programa().AbrirNovo("V");
    EXPECT_TRUE(Controle<QLineEdit>(m, "dbeVendedor")->isEnabled())
        << "a user without a salesperson code always chooses";
    EXPECT_FALSE(m->Editor().Documento().Cabecalho().VENDEDOR_ID.has_value());
}

// An approved quote may be opened but not changed. The test makes and stores one, marks it
// approved in the table, then tries to post an item and to close the window with that item still
// typed in.
TEST_F(JanelaPedidoTest, OrcamentoAprovado) {
    TfrmPedido* j = Programa().AbrirNovo("O");
    Cliente(*j, "10");
    Lancar(*j, "7890", "1");
    const std::string id = Id(*j);
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogos.ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                            ui::mrYes);
    Controle<QAction>(j, "actFinaliza")->trigger();
    delete j;
    // Approval is set straight in the table, status D, so the test does not depend on the approval
    // function.
    ExecutarFora("update roderad set status = 'D' where id = " + id);

    TfrmPedido* r = Programa().Abrir(std::stoi(id));
    ASSERT_NE(r, nullptr);
    // Searching from position 0 and expecting 0 is a "starts with" test; the number after the
    // prefix varies from run to run.
    EXPECT_EQ(r->windowTitle().toStdString().rfind("Orçamento Nº ", 0), 0u);
    dialogos.ExpectExceptionBox("Não é permitido alterar um orçamento aprovado.");
    Lancar(*r, "1234", "1");
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = " + id), 1);
    // Closing drops the item typed and refused, saying so, and neither
    // saves nor finalises the approved quote: it keeps its status and gets no
    // history line.
    const auto historico = Contagem("select count(*) from roderad_hist where pedido_id = " + id);
    // Closing offers no choice here, just a notice that the changes are dropped, so the answer is
    // Ok and close() still returns true.
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                           rtl::Format("O orçamento Nº %.6d está aprovado e não pode mais ser alterado. As alterações "
                                       "não salvas serão descartadas.",
                                       r->Editor().Documento().Cabecalho().NUMERO),
                           ui::mrOk);
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(r->close());
    EXPECT_EQ(Coluna("status", id), "D");
    // The history count was taken before closing. An equal count shows that the close did not go
    // through the save or finalise steps, which the status alone would not prove.
    EXPECT_EQ(Contagem("select count(*) from roderad_hist where pedido_id = " + id), historico);
    delete r;
    EXPECT_TRUE(dialogos.Done());
}

TEST_F(JanelaPedidoTest, CancelarEFecharSemItens) {
    TfrmPedido* j = Programa().AbrirNovo("V");
    // A QPointer turns null when its window is destroyed, so it can be asked about the window
    // after the plain pointer has become invalid.
    QPointer<TfrmPedido> janela(j);
    dialogos.ExpectQuestion("Confirme", "Quer realmente cancelar?", ui::mrNo);
    Controle<QAction>(j, "actCancelar")->trigger();
    EXPECT_TRUE(j->isVisible());
    dialogos.ExpectQuestion("Confirme", "Quer realmente cancelar?", ui::mrYes);
    // Counted before the confirmed cancel: an order that was never stored must leave no row
    // behind.
    const auto antes = Contagem("select count(*) from roderad");
    Controle<QAction>(j, "actCancelar")->trigger();
    // A window that deletes itself on closing does so by a posted event. No event loop runs in the
    // test, so that event is delivered by hand; without this line the pointer would not be null
    // yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "the window closed and was freed";
    EXPECT_EQ(Contagem("select count(*) from roderad"), antes);

    // Closing a window without items finalises nothing and asks nothing.
    TfrmPedido* k = Programa().AbrirNovo("P");
    k->setAttribute(Qt::WA_DeleteOnClose, false);
    // No box is queued: an order without items or customer has nothing to keep, so closing it
    // neither asks nor stores.
    EXPECT_TRUE(k->close());
    EXPECT_EQ(Contagem("select count(*) from roderad"), antes);
    delete k;
    EXPECT_TRUE(dialogos.Done());
}

// ---- tool bar, instalment panel, delivery address, quote panel and the further buttons --------------------

TEST_F(JanelaPedidoTest, BarraDeFerramentasComAsFigurasDaListaCompartilhada) {
    // Frees the lists that SetUp created, to show the fallback: a tool bar of plain texts with no
    // icons.
    ui::TImageLists::Liberar();
    TfrmPedido* semListas = Programa().AbrirNovo("V");
    EXPECT_EQ(Controle<QToolBar>(semListas, "ToolBar")->toolButtonStyle(), Qt::ToolButtonTextOnly)
        << "without the shared lists: texts";
    EXPECT_TRUE(Controle<QAction>(semListas, "actNew")->icon().isNull());
    delete semListas;

    // The lists are made again before the second window, which then takes its pictures from them.
    ui::TImageLists::Criar();
    TfrmPedido* j = Programa().AbrirNovo("V");
    EXPECT_EQ(Controle<QToolBar>(j, "ToolBar")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    std::set<int> figuras;
    int botoes = 0;
    for (QAction* a : Controle<QToolBar>(j, "ToolBar")->actions()) {
        if (a->isSeparator()) continue;
        SCOPED_TRACE(a->objectName().toStdString());
        ++botoes;
        ASSERT_FALSE(a->icon().isNull());
        // Each action carries the index of its picture as a dynamic property. The test fetches
        // that picture from the shared list and compares it with what the button really shows.
        const int indice = a->property("ImageIndex").toInt();
        figuras.insert(indice);
        QImage esperada;
        ASSERT_TRUE(ui::ImageLists()->imgIconesPedido.GetBitmap(indice, esperada));
        // Both sides are converted to the same pixel format first, because images in different
        // formats do not compare equal even when they look the same.
        EXPECT_EQ(a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  esperada.convertToFormat(QImage::Format_ARGB32));
        EXPECT_FALSE(a->iconText().isEmpty()) << "the caption stays under the picture";
        EXPECT_EQ(a->toolTip(), a->text());
    }
    // The set drops repeated indices, so equal sizes mean that no two buttons share a picture.
    EXPECT_EQ(static_cast<int>(figuras.size()), botoes) << "one picture per button";
    EXPECT_EQ(Controle<QAction>(j, "actFinaliza")->property("ImageIndex").toInt(), ui::TImageLists::ipdFinaliza);
    EXPECT_EQ(Controle<QAction>(j, "actFecha")->property("ImageIndex").toInt(), ui::TImageLists::ipdFechar);
    EXPECT_TRUE(dialogos.Done());
}

// Takes the instalment panel through its three modes on one order of 20,00: cheques typed one by
// one, rows made automatically, and rows with calculated values. It ends by finalising, which
// stores the rows, and by deleting the window, after which the last mode used has been kept.
TEST_F(JanelaPedidoTest, PainelDeParcelasNaTela) {
    std::vector<int> modosGravados;
    TAmbienteJanelaPedido a = Ambiente();
    a.usuarioSupervisor = true;  // changes the payment method without a password
    // The mode is read through this function and written through the next one. 1 starts the panel
    // with radLancar checked.
    a.lerTipoLancamentoCheques = [] { return 1; };
    a.gravarTipoLancamentoCheques = [&](int modo) { modosGravados.push_back(modo); };
    NovoPrograma(a);
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "10");
    EXPECT_FALSE(j->PainelParcelasVisivel()) << "a cash method has no instalments";
    EXPECT_EQ(Controle<QGroupBox>(j, "pnlCheques"), nullptr) << "the panel is made when first needed";
    EXPECT_EQ(j->TipoLancamentoCheques(), 1) << "the mode kept for the user";

    Controle<QComboBox>(j, "cboFormasPgto")->setFocus();
    // Choosing in the box is not enough: the method is applied once the focus leaves it for the
    // product code. Index 1 is the credit method "03".
    Controle<QComboBox>(j, "cboFormasPgto")->setCurrentIndex(1);
    Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(j->Editor().Documento().Cabecalho().FORMAPGTO, "03");
    // Null before the credit method was chosen and present now; a cash order never builds the
    // panel.
    ASSERT_NE(Controle<QGroupBox>(j, "pnlCheques"), nullptr);
    EXPECT_TRUE(Controle<QGroupBox>(j, "pnlCheques")->isVisible()) << "a credit method shows the instalment panel";
    EXPECT_TRUE(Controle<QRadioButton>(j, "radLancar")->isChecked());
    EXPECT_TRUE(Controle<QLineEdit>(j, "edtValorCheque")->isEnabled());
    EXPECT_FALSE(Controle<QPushButton>(j, "btnGerarParcelas")->isEnabled());
    Lancar(*j, "7890", "2");
    ASSERT_TRUE(dialogos.Done());
    // Two units of product 7890 at 10,00. This total is the limit for the instalments below.
    EXPECT_EQ(j->findChild<QLineEdit*>("edtSubtotal")->text().toStdString(), "20,00");

    // Cheque mode: the days give the due date; "+" adds the typed value.
    Digitar(Controle<QLineEdit>(j, "edtQtdeDiasCheque"), "30", Controle<QLineEdit>(j, "edtValorCheque"));
    // 09/04/2026 is 30 days after 10/03/2026, the current day that the expected dates in this test
    // rest on.
    EXPECT_EQ(Controle<QLineEdit>(j, "edtDataCheque")->text().toStdString(), "09/04/2026");
    Digitar(Controle<QLineEdit>(j, "edtValorCheque"), "20", Controle<QPushButton>(j, "btnAdicionarChq"));
    QTest::mouseClick(Controle<QPushButton>(j, "btnAdicionarChq"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    // Columns are due date, value and days. The model pointer is kept to the end of the test, so
    // clearing or rebuilding the rows must not replace the model.
    QAbstractItemModel* parcelas = Controle<QTableView>(j, "dbgCheques")->model();
    ASSERT_EQ(parcelas->rowCount(), 1);
    EXPECT_EQ(parcelas->index(0, 0).data().toString().toStdString(), "09/04/2026");
    EXPECT_EQ(parcelas->index(0, 1).data().toString().toStdString(), "20,00");
    EXPECT_EQ(parcelas->index(0, 2).data().toInt(), 30);
    EXPECT_EQ(Controle<QLineEdit>(j, "edtParcelado")->text().toStdString(), "20,00");
    EXPECT_EQ(Controle<QLineEdit>(j, "edtPrzMedio")->text().toStdString(), "30");
    EXPECT_EQ(Controle<QLineEdit>(j, "edtValorCheque")->text().toStdString(), "0,00") << "the value box is reset";

    // A value above the order total is refused and nothing is added.
    Digitar(Controle<QLineEdit>(j, "edtQtdeDiasCheque"), "45", Controle<QLineEdit>(j, "edtValorCheque"));
    // The 20,00 already entered cover the whole order, so even 1,00 more is too much: 21,00
    // against 20,00.
    Digitar(Controle<QLineEdit>(j, "edtValorCheque"), "1", Controle<QPushButton>(j, "btnAdicionarChq"));
    dialogos.ExpectExceptionBox("Valor do pgto excede o valor da venda");
    QTest::mouseClick(Controle<QPushButton>(j, "btnAdicionarChq"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(parcelas->rowCount(), 1);

    QTest::mouseClick(Controle<QPushButton>(j, "btnLimparCheques"), Qt::LeftButton);
    EXPECT_EQ(parcelas->rowCount(), 0);
    EXPECT_EQ(Controle<QLineEdit>(j, "edtParcelado")->text().toStdString(), "0,00");

    // Automatic mode: three rows 30 days apart from the date box, value 0 (the
    // automatic-days box sets the date box from the days box, here 0: today).
    Digitar(Controle<QLineEdit>(j, "edtQtdeDiasCheque"), "0", Controle<QLineEdit>(j, "edtValorCheque"));
    // In this mode the same places on the panel ask for other things: the count of instalments
    // replaces the days, the interval replaces the date, and the value box is locked because the
    // rows start at 0.
    QTest::mouseClick(Controle<QRadioButton>(j, "radAuto"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLabel>(j, "lblDiasCheque")->text().toStdString(), "Parcelas:");
    EXPECT_EQ(Controle<QLabel>(j, "lblDataCheque")->text().toStdString(), "Dias:");
    EXPECT_TRUE(Controle<QLineEdit>(j, "edtQtdeParcelas")->isVisible());
    EXPECT_FALSE(Controle<QLineEdit>(j, "edtDataCheque")->isVisible());
    EXPECT_FALSE(Controle<QLineEdit>(j, "edtValorCheque")->isEnabled());
    // The count's up-down, or the Up and Down keys in it, step it by one, from 0 to 999.
    auto* qtdeParcelas = Controle<QLineEdit>(j, "edtQtdeParcelas");
    // Text before, key pressed, text after. The last two pairs stand on the limits: Down at 0 and
    // Up at 999 must leave the number as it is.
    const struct {
        const char* texto;
        Qt::Key tecla;
        const char* depois;
    } passos[] = {
        {"1", Qt::Key_Up, "2"}, {"1", Qt::Key_Down, "0"}, {"0", Qt::Key_Down, "0"}, {"999", Qt::Key_Up, "999"}};
    for (const auto& p : passos) {
        // The field itself is given as the next one, so the focus does not leave it and the arrow
        // key acts on the text just typed.
        Digitar(qtdeParcelas, p.texto, qtdeParcelas);
        QTest::keyClick(qtdeParcelas, p.tecla);
        EXPECT_EQ(qtdeParcelas->text().toStdString(), p.depois) << p.texto << " " << p.tecla;
    }
    QTest::mouseClick(
        qtdeParcelas->parentWidget()->findChild<QWidget*>("udQtdeParcelas")->findChildren<QToolButton*>().value(0),
        Qt::LeftButton);
    EXPECT_EQ(qtdeParcelas->text().toStdString(), "999") << "the up arrow stops at 999";
    Digitar(qtdeParcelas, "3", Controle<QLineEdit>(j, "edtDiasAuto"));
    Digitar(Controle<QLineEdit>(j, "edtDiasAuto"), "30", Controle<QLineEdit>(j, "edtQtdeParcelas"));
    QTest::mouseClick(Controle<QPushButton>(j, "btnAdicionarChq"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    ASSERT_EQ(parcelas->rowCount(), 3);
    // Counted from 10/03/2026: 30 days give 09/04, 60 give 09/05 and 90 give 08/06. The interval
    // is in days, not months, which is why the last row falls on the 8th.
    EXPECT_EQ(parcelas->index(0, 0).data().toString().toStdString(), "09/04/2026");
    EXPECT_EQ(parcelas->index(1, 0).data().toString().toStdString(), "09/05/2026");
    EXPECT_EQ(parcelas->index(2, 0).data().toString().toStdString(), "08/06/2026");

    // Interest mode refuses a due date already entered in this window.
    QTest::mouseClick(Controle<QRadioButton>(j, "radCalcular"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLabel>(j, "lblDataCheque")->text().toStdString(), "Data Vencto:");
    EXPECT_TRUE(Controle<QLineEdit>(j, "edtDataCheque")->isVisible());
    // 30 days lead to 09/04/2026 again, the date of the first automatic row, so the row is refused
    // and the three rows stay.
    Digitar(Controle<QLineEdit>(j, "edtQtdeDiasCheque"), "30", Controle<QLineEdit>(j, "edtDataCheque"));
    dialogos.ExpectExceptionBox("Prazo já lançado!");
    QTest::mouseClick(Controle<QPushButton>(j, "btnAdicionarChq"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(parcelas->rowCount(), 3);

    // "Gera Parcelas": equal values, the remainder on the last row.
    QTest::mouseClick(Controle<QPushButton>(j, "btnGerarParcelas"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    // 20,00 divided by 3 is 6,666..., cut to 6,66. Two rows take 13,32 and the last takes the
    // rest, 6,68, so the sum is exactly 20,00. Rounding up to 6,67 would leave 6,66 for the last
    // row instead.
    EXPECT_EQ(parcelas->index(0, 1).data().toString().toStdString(), "6,66");
    EXPECT_EQ(parcelas->index(1, 1).data().toString().toStdString(), "6,66");
    EXPECT_EQ(parcelas->index(2, 1).data().toString().toStdString(), "6,68");
    EXPECT_EQ(Controle<QLineEdit>(j, "edtParcelado")->text().toStdString(), "20,00");
    // The average of 30, 60 and 90 days, within the 90 days that the credit method allows.
    EXPECT_EQ(Controle<QLineEdit>(j, "edtPrzMedio")->text().toStdString(), "60");
    Capturar(*j, "TfrmPedido_parcelas.png");

    // A value edited in the grid changes the row and the total.
    ASSERT_TRUE(parcelas->flags(parcelas->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(parcelas->flags(parcelas->index(0, 0)) & Qt::ItemIsEditable);
    // 7,66 + 6,66 + 6,68 makes 21,00, so the total follows an edit in the grid. The line after the
    // check restores 6,66, because the order is finalised below with instalments that have to add
    // up to 20,00.
    ASSERT_TRUE(parcelas->setData(parcelas->index(0, 1), "7,66", Qt::EditRole));
    EXPECT_EQ(Controle<QLineEdit>(j, "edtParcelado")->text().toStdString(), "21,00");
    ASSERT_TRUE(parcelas->setData(parcelas->index(0, 1), "6,66", Qt::EditRole));

    // Finalising stores the rows with the order.
    const std::string id = Id(*j);
    j->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes);
    Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
    QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where pedido_id = " + id), 3);
    // Compared with a small tolerance since the sum is read as a floating-point number.
    EXPECT_NEAR(ValorFora("select sum(valor) from roderad_cheques where pedido_id = " + id).AsDouble(), 20.0, 1e-9);
    delete j;
    // Checked after the window is gone. The single entry shows that going through three modes did
    // not write each one: radCalcular, selected last, is stored as 0.
    EXPECT_EQ(modosGravados, std::vector<int>{0}) << "the last mode is kept for the next window";
}

// A new delivery address can be entered from the window as long as the order has no registered
// customer. The first half takes the address into a pre-sale, the second shows the button disabled
// and the method refusing on a DAV with customer 10.
TEST_F(JanelaPedidoTest, EnderecoDeEntregaNovoSoSemClienteCadastrado) {
    ExecutarFora(
        "insert into enderecos (id, acep, aendereco, acidade, abairro, nnumero, auf) values (901, '01001000', "
        "'PRACA DA SE', 'SAO PAULO', 'SE', 12, 'SP')");
    int chamadasEndereco = 0;
    TAmbienteJanelaPedido a = Ambiente();
    // Stands in for the address form: it hands back the id of the row inserted above and reports
    // success. The customer must arrive empty, as the button is meant for orders without one.
    a.cadastrarEndereco = [&](std::optional<std::int32_t> cliente, std::int32_t& id) {
        ++chamadasEndereco;
        EXPECT_FALSE(cliente.has_value());
        id = 901;
        return true;
    };
    NovoPrograma(a);

    TfrmPedido* p = Programa().AbrirNovo("P");
    auto* mais = p->findChild<QToolButton*>("spdAdicionarEndereco");
    ASSERT_NE(mais, nullptr);
    EXPECT_EQ(mais->text().toStdString(), "+");
    EXPECT_TRUE(mais->isEnabled());
    QTest::mouseClick(mais, Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(chamadasEndereco, 1);
    // The form returns just an id; city and the rest are looked up from the address row, so the
    // frame below shows stored data and not typed text.
    EXPECT_EQ(p->Editor().Documento().Cabecalho().END_ENTREGA_ID, 901);
    EXPECT_EQ(p->Editor().Documento().Cabecalho().ACIDADE, "SAO PAULO");
    // The delivery address frame shows the address.
    const std::pair<const char*, const char*> caixas[] = {
        {"edtCEP", "01001000"}, {"edtEndereco", "PRACA DA SE"}, {"edtNumero", "12"}, {"edtBairro", "SE"}};
    for (const auto& [nome, texto] : caixas) {
        auto* caixa = p->findChild<QLineEdit*>(nome);
        ASSERT_NE(caixa, nullptr) << nome;
        EXPECT_EQ(caixa->text().toStdString(), texto) << nome;
    }
    auto* uf = p->findChild<QComboBox*>("lkEditUF");
    ASSERT_NE(uf, nullptr);
    // Reads the state from the item's data and not from its visible text.
    EXPECT_EQ(uf->currentData().toString().toStdString(), "SP");

    // With a registered customer the button does nothing.
    TfrmPedido* v = Programa().AbrirNovo("V");
    Cliente(*v, "10");
    EXPECT_FALSE(v->findChild<QToolButton*>("spdAdicionarEndereco")->isEnabled());
    // Called directly because a disabled button cannot be clicked. The unchanged count and the
    // missing address show that the method checks the customer itself.
    v->AdicionarEndereco();
    EXPECT_EQ(chamadasEndereco, 1);
    EXPECT_FALSE(v->Editor().Documento().Cabecalho().END_ENTREGA_ID.has_value());
    EXPECT_TRUE(dialogos.Done());
}

// Follows a quote's commercial conditions from typing to reopening, together with its validity,
// print variant and an item's substitute code, and ends with the approval. Most of it runs in one
// window, so the order of steps matters: the conditions are typed before the quote is first
// stored.
TEST_F(JanelaPedidoTest, CondicoesDoOrcamentoEAprovacao) {
    std::vector<std::int32_t> aprovados;
    TAmbienteJanelaPedido a = Ambiente();
    a.aprovarOrcamento = [&](std::int32_t numero) { aprovados.push_back(numero); };
    NovoPrograma(a);

    TfrmPedido* v = Programa().AbrirNovo("V");
    // A DAV does not build these controls at all, so the lookup gives null; they are not merely
    // hidden.
    EXPECT_EQ(Controle<QPushButton>(v, "btnCondComerc"), nullptr) << "only a quote has commercial conditions";
    EXPECT_EQ(Controle<QPlainTextEdit>(v, "memCondicoes"), nullptr);
    delete v;

    TfrmPedido* o = Programa().AbrirNovo("O");
    EXPECT_EQ(Controle<QTabWidget>(o, "pgcEntrega")->currentIndex(), 1) << "the carrier page is active";
    EXPECT_TRUE(Controle<QPushButton>(o, "btnCondComerc")->isVisible());
    EXPECT_FALSE(Controle<QFrame>(o, "pnlCondComerc")->isVisible());
    QTest::mouseClick(Controle<QPushButton>(o, "btnCondComerc"), Qt::LeftButton);
    EXPECT_TRUE(Controle<QFrame>(o, "pnlCondComerc")->isVisible());
    EXPECT_TRUE(Controle<QPlainTextEdit>(o, "memCondicoes")->hasFocus());
    // Empties whatever text the quote opened with, so the comparison below covers just what is
    // typed here.
    Controle<QPlainTextEdit>(o, "memCondicoes")->clear();
    QTest::keyClicks(Controle<QPlainTextEdit>(o, "memCondicoes"), "ENTREGA EM 10 DIAS");
    EXPECT_EQ(o->Editor().Documento().Cabecalho().CONDICOES_COMERCIALIZACAO, "ENTREGA EM 10 DIAS");
    QTest::mouseClick(Controle<QPushButton>(o, "btnOKCondComerc"), Qt::LeftButton);
    EXPECT_FALSE(Controle<QFrame>(o, "pnlCondComerc")->isVisible());

    // F8 is "Salvar (F8)" first; declined, the carrier page's F8 opens the conditions.
    dialogos.ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                            ui::mrNo);
    Controle<QLineEdit>(o, "edtCodigoProduto")->setFocus();
    // F8 has two meanings here and saving goes first. Only after the answer No does the key open
    // the conditions panel, with the focus in its text.
    QTest::keyClick(Controle<QLineEdit>(o, "edtCodigoProduto"), Qt::Key_F8);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_TRUE(Controle<QFrame>(o, "pnlCondComerc")->isVisible());
    EXPECT_TRUE(Controle<QPlainTextEdit>(o, "memCondicoes")->hasFocus());
    QTest::mouseClick(Controle<QPushButton>(o, "btnOKCondComerc"), Qt::LeftButton);
    EXPECT_EQ(Controle<QPushButton>(o, "btnCondComerc")->text().toStdString(), "Condições de Comercialização (F8)");
    // Ctrl+Enter breaks the line of the conditions.
    QTest::mouseClick(Controle<QPushButton>(o, "btnCondComerc"), Qt::LeftButton);
    Controle<QPlainTextEdit>(o, "memCondicoes")->moveCursor(QTextCursor::End);
    QTest::keyClick(Controle<QPlainTextEdit>(o, "memCondicoes"), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(Controle<QPlainTextEdit>(o, "memCondicoes"), "PAGAMENTO NA ENTREGA");
    EXPECT_EQ(o->Editor().Documento().Cabecalho().CONDICOES_COMERCIALIZACAO,
              "ENTREGA EM 10 DIAS\nPAGAMENTO NA ENTREGA");
    QTest::mouseClick(Controle<QPushButton>(o, "btnOKCondComerc"), Qt::LeftButton);

    // "Aprovar" waits for a saved quote offered for approval.
    EXPECT_FALSE(Controle<QAction>(o, "actAprovar")->isEnabled());
    // Triggering a disabled action has no effect in Qt, so the list of approved quotes must stay
    // empty.
    Controle<QAction>(o, "actAprovar")->trigger();
    EXPECT_TRUE(aprovados.empty());
    Cliente(*o, "10");
    // The quote's validity, print variant and an item's substitute code are stored with it.
    Digitar(Controle<QLineEdit>(o, "dbeValidade"), "15", Controle<QLineEdit>(o, "edtCodigoProduto"));
    Controle<QComboBox>(o, "rgTipoImpressao")->setFocus();
    // Two steps down from the first entry reach index 2, which the header keeps as "C"; the
    // reopened quote is checked for the same index.
    QTest::keyClick(Controle<QComboBox>(o, "rgTipoImpressao"), Qt::Key_Down);
    QTest::keyClick(Controle<QComboBox>(o, "rgTipoImpressao"), Qt::Key_Down);
    EXPECT_EQ(o->Editor().Documento().Cabecalho().FLAG_IMPRESSAO, "C");
    // Typed field by field instead of through Lancar, because the substitute code has to be in its
    // box before the item is posted.
    Digitar(Controle<QLineEdit>(o, "edtCodigoProduto"), "1234", Controle<QLineEdit>(o, "edtQtde"));
    Digitar(Controle<QLineEdit>(o, "edtQtde"), "1", Controle<QLineEdit>(o, "edtCodSubst"));
    Digitar(Controle<QLineEdit>(o, "edtCodSubst"), "ABC-9", Controle<QLineEdit>(o, "edtQtde"));
    QTest::mouseClick(Controle<QPushButton>(o, "btnLancar"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    const std::string id = Id(*o);
    EXPECT_EQ(ValorFora("select cod_substituido from itemspedido where pedido_id = " + id).AsString(), "ABC-9");
    // Kept now, while the window still exists, for the check on the approval at the end.
    const std::int32_t numero = o->Editor().Documento().Cabecalho().NUMERO;
    o->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogos.ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                            ui::mrYes);
    QTest::keyClick(Controle<QLineEdit>(o, "edtCodigoProduto"), Qt::Key_F8);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(Coluna("status", id), "P");
    EXPECT_EQ(Coluna("condicoes_comercializacao", id), "ENTREGA EM 10 DIAS\nPAGAMENTO NA ENTREGA");
    EXPECT_EQ(Coluna("validade", id), "15");
    EXPECT_EQ(Coluna("flag_impressao", id), "C");
    delete o;

    // A new window reads everything from the database, so the checks that follow cover the stored
    // values and not what the first window remembered.
    TfrmPedido* r = Programa().Abrir(std::stoi(id));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Controle<QPlainTextEdit>(r, "memCondicoes")->toPlainText().toStdString(),
              "ENTREGA EM 10 DIAS\nPAGAMENTO NA ENTREGA")
        << "read back when reopened";
    EXPECT_EQ(Controle<QLineEdit>(r, "dbeValidade")->text().toStdString(), "15");
    EXPECT_EQ(Controle<QComboBox>(r, "rgTipoImpressao")->currentIndex(), 2);
    EXPECT_EQ(r->Editor().Documento().LinhasItens().at(0).atual.COD_SUBSTITUIDO, "ABC-9");
    EXPECT_TRUE(Controle<QAction>(r, "actAprovar")->isVisible());
    // The quote is now saved and has status P, so the action that was disabled on the new quote is
    // enabled.
    EXPECT_TRUE(Controle<QAction>(r, "actAprovar")->isEnabled());
    Controle<QAction>(r, "actAprovar")->trigger();
    // The function receives the quote's number, not its id.
    EXPECT_EQ(aprovados, std::vector<std::int32_t>{numero});
    EXPECT_TRUE(dialogos.Done());
}

// Information, store stock, photos and export all act on what is selected, and the source depends
// on the focus: with the item grid focused it is the current row's product, otherwise the product
// in the entry bar. The recording functions show which one was taken.
TEST_F(JanelaPedidoTest, InformacoesEstoqueDasLojasFotosEExportacao) {
    std::vector<std::int32_t> informados;
    std::vector<std::string> consultados;
    std::vector<std::pair<std::string, int>> fotos;
    // The process id in the name keeps test runs going on at the same time from writing to the
    // same file.
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("roderad_janela_itens_" + std::to_string(::getpid()) + ".csv"))
            .string();
    TAmbienteJanelaPedido a = Ambiente();
    a.infoPedido = [&](std::int32_t id) { informados.push_back(id); };
    a.consultarEstoqueLojas = [&](const std::string& codigo) { consultados.push_back(codigo); };
    a.visualizarFotos = [&](const brevanto::TProductImageData& d, int foto) { fotos.emplace_back(d.codigo, foto); };
    // Writes the CSV straight to the chosen path, where a user would be asked for a file, and
    // returns true for done.
    a.exportarGrade = [&](forms::TmxDCDBGridExport& exportador) {
        exportador.Exportar(forms::TFormatoExportacao::Csv, arquivo);
        return true;
    };
    NovoPrograma(a);

    TfrmPedido* j = Programa().AbrirNovo("V");
    EXPECT_FALSE(Controle<QAction>(j, "actInfoPedido")->isEnabled()) << "nothing stored yet";
    EXPECT_FALSE(Controle<QAction>(j, "actFotos")->isEnabled());
    Cliente(*j, "10");
    // The store stock of an empty grid, and of an entry bar without a product.
    Grade(*j)->setFocus();
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Consultar estoque das lojas",
                           "Não foi selecionado nenhum item para realizar a consulta do estoque nas lojas");
    // The grid has the focus but no row, so a message says that no item is selected. The next
    // attempt, from an entry bar without a product, fails differently, and neither one reaches the
    // stock function.
    Controle<QAction>(j, "actEstoqueLojas")->trigger();
    ASSERT_TRUE(dialogos.Done());
    Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
    dialogos.ExpectExceptionBox("Informe um produto válido e tente novamente");
    Controle<QAction>(j, "actEstoqueLojas")->trigger();
    ASSERT_TRUE(dialogos.Done());
    EXPECT_TRUE(consultados.empty());

    Lancar(*j, "7890", "2");
    Lancar(*j, "1234", "1");
    ASSERT_TRUE(dialogos.Done());
    EXPECT_TRUE(Controle<QAction>(j, "actInfoPedido")->isEnabled());
    Controle<QAction>(j, "actInfoPedido")->trigger();
    EXPECT_EQ(informados, std::vector<std::int32_t>{*j->Editor().Documento().Cabecalho().ID});

    // With the grid focused the buttons take the current item's product.
    Grade(*j)->setFocus();
    // Row 1 is the second item, product 1234. The entry bar was emptied by the post, so this code
    // can come from the grid alone.
    Grade(*j)->setCurrentIndex(Grade(*j)->model()->index(1, 0));
    Controle<QAction>(j, "actEstoqueLojas")->trigger();
    EXPECT_EQ(consultados, std::vector<std::string>{"1234"});
    // Asking for the stock also brings its page to the front.
    EXPECT_EQ(Controle<QTabWidget>(j, "pgcEntrega")->currentWidget(), Controle<QWidget>(j, "tsEstoqueLojas"));
    EXPECT_TRUE(Controle<QAction>(j, "actFotos")->isEnabled());
    Controle<QAction>(j, "actFotos")->trigger();
    ASSERT_EQ(fotos.size(), 1u);
    EXPECT_EQ(fotos[0], std::make_pair(std::string("1234"), 1));

    // The entry bar's product when the grid is not focused.
    Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), "7890", Controle<QLineEdit>(j, "edtQtde"));
    // The entry bar holds 7890 while the grid's current row is still 1234, so the answer shows
    // which of the two the focus selected.
    Controle<QAction>(j, "actEstoqueLojas")->trigger();
    EXPECT_EQ(consultados.back(), "7890");
    ASSERT_TRUE(dialogos.Done());

    // "Exportar" of the item grid's menu writes the grid's rows.
    j->AtualizarAcoes();
    ASSERT_TRUE(Controle<QAction>(j, "actExportar")->isEnabled());
    Controle<QAction>(j, "actExportar")->trigger();
    ASSERT_TRUE(dialogos.Done());
    // Opened in binary mode so that the line ends are compared exactly as written, "\r\n"
    // included.
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream texto;
    texto << in.rdbuf();
    const std::string csv = texto.str();
    // The grid's columns as it shows them.
    EXPECT_EQ(csv.rfind("Nº Item;Produto;REF;Descrição;Qtde;Un;Valor Unit;(%) Desc;($) Desc;Total;Ult. Compra;Cod. "
                        "OM ;Classificação Fiscal;Localização;Marca;Ped. Compra;Item Ped. Compra;Status\r\n",
                        0),
              0u)
        << csv;
    EXPECT_NE(csv.find("0001;7890;"), std::string::npos) << csv;
    EXPECT_NE(csv.find("0002;1234;"), std::string::npos) << csv;
    // The first item's total, 2 units at 10,00, with a decimal comma as in the grid.
    EXPECT_NE(csv.find("20,00"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Regular/Emitido"), std::string::npos) << csv;
    std::filesystem::remove(arquivo);
}

// A DAV takes over the items of a quote by its number. Two refusals come first, for the customer
// and for the salesperson, and each is put right before the next attempt in the same window. After
// loading, the action is disabled because the order has items.
TEST_F(JanelaPedidoTest, MenuDaGradeCarregaItensDeUmOrcamento) {
    direitos.insert("CARR_IT_ORC_DAV");
    TfrmPedido* o = Programa().AbrirNovo("O");
    Cliente(*o, "10");
    Lancar(*o, "1234", "3");
    ASSERT_TRUE(dialogos.Done());
    // Read before the window is deleted; the quote itself is already stored by its first item.
    const std::int32_t numero = o->Editor().Documento().Cabecalho().NUMERO;
    delete o;

    std::int32_t pedido = 0;
    TAmbienteJanelaPedido a = Ambiente();
    // Answers with whatever pedido holds when it is called. The variable is captured by reference
    // and gets the quote's number later, just before the successful attempt.
    a.obterNumOrcamento = [&](std::int32_t& n) {
        n = pedido;
        return true;
    };
    NovoPrograma(a);
    TfrmPedido* j = Programa().AbrirNovo("V");
    // A DAV needs its customer first.
    dialogos.ExpectExceptionBox("Informe um cliente válido e tente novamente.");
    Controle<QAction>(j, "actCarregarOrcamento")->trigger();
    ASSERT_TRUE(dialogos.Done());

    Cliente(*j, "10");
    // ... and a registered salesperson.
    dialogos.ExpectExceptionBox("Vendedor não cadastrado e/ou é inválido.");
    Controle<QAction>(j, "actCarregarOrcamento")->trigger();
    ASSERT_TRUE(dialogos.Done());
    ExecutarFora("insert into vendedores (acodvendedor, anome, atipo_vendedor, inativo) values (31, 'ANA', 'V', 'F')");
    // The salesperson is typed after being inserted, and leaving the field puts 31 into the
    // header.
    Digitar(Controle<QLineEdit>(j, "dbeVendedor"), "31", Controle<QLineEdit>(j, "dbeNomeCliente"));
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(j->Editor().Documento().Cabecalho().VENDEDOR_ID, 31);
    j->AtualizarAcoes();
    EXPECT_TRUE(Controle<QAction>(j, "actCarregarOrcamento")->isEnabled());
    pedido = numero;
    Controle<QAction>(j, "actCarregarOrcamento")->trigger();
    ASSERT_TRUE(dialogos.Done());
    ASSERT_EQ(Grade(*j)->model()->rowCount(), 1);
    EXPECT_EQ(Grade(*j)->model()->index(0, 1).data().toString().toStdString(), "1234");
    // Loading the items also stored the order, otherwise there would be no ID to read here. The
    // quantity 3 below is the quote's own.
    const std::string id = Id(*j);
    EXPECT_DOUBLE_EQ(ValorFora("select qtde from itemspedido where pedido_id = " + id).AsDouble(), 3);
    j->AtualizarAcoes();
    EXPECT_FALSE(Controle<QAction>(j, "actCarregarOrcamento")->isEnabled())
        << "only an order without items takes a quote's items";

    // The menu holds the grid's entries.
    QStringList entradas;
    for (QAction* e : Controle<QMenu>(j, "mnuItens")->actions())
        if (!e->isSeparator()) entradas << e->text();
    // Compares the texts in menu order, separators left out, so an entry added, removed or moved
    // has to be changed here too.
    EXPECT_EQ(entradas, (QStringList{QString::fromUtf8("Carregar itens de um orçamento"), "Copiar para todos",
                                     "Listagem de Roderad Participantes", "Exportar"}));
    EXPECT_EQ(Grade(*j)->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(dialogos.Done());
}

// Two stored orders of customer 10 are merged into a new one. Units of the same product are added
// up and the lower price is used; the sources end as cancelled and are linked to the new order.
// The second half reopens the result and reads the list of the orders that went into it.
TEST_F(JanelaPedidoTest, MesclarPedidosDoClienteNaJanela) {
    // Two of the customer's orders waiting to be merged: the same product at 10,00 (2) and 12,00 (1).
    TfrmPedido* p1 = Programa().AbrirNovo("V");
    Cliente(*p1, "10");
    Lancar(*p1, "7890", "2");
    const std::string id1 = Id(*p1);
    TfrmPedido* p2 = Programa().AbrirNovo("V");
    Cliente(*p2, "10");
    Lancar(*p2, "7890", "1");
    const std::string id2 = Id(*p2);
    ASSERT_TRUE(dialogos.Done());
    delete p1;
    delete p2;
    // Gives the second order a different price, so the result shows which of the two the merge
    // used.
    ExecutarFora("update itemspedido set valorunit = 12 where pedido_id = " + id2);
    // Puts both orders into the state waiting for a merge and clears their locks by hand, their
    // windows having been deleted and not closed.
    ExecutarFora("update roderad set status = 'U', bloqueado = 'F' where id in (" + id1 + ", " + id2 + ")");

    std::vector<std::int32_t> escolhidos{std::stoi(id1), std::stoi(id2)};
    TAmbienteJanelaPedido a = Ambiente();
    a.usuarioSupervisor = true;
    // Stands in for the selection dialog: it checks that the window passed its own customer, then
    // picks both orders and asks for the lower price.
    a.escolherPedidosMesclagem = [&](std::int32_t cliente, const std::string&, std::vector<std::int32_t>& pedidos,
                                     int& tipoPreco) {
        EXPECT_EQ(cliente, 10);
        pedidos = escolhidos;
        tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Menor);
        return true;
    };
    NovoPrograma(a);

    TfrmPedido* j = Programa().AbrirNovo("V");
    EXPECT_TRUE(Controle<QAction>(j, "actMesclar")->isEnabled());
    dialogos.ExpectExceptionBox("Escolha um cliente e tente novamente!");
    // Tried without a customer first: the choice of orders depends on one, so the merge stops
    // before it.
    Controle<QAction>(j, "actMesclar")->trigger();
    ASSERT_TRUE(dialogos.Done());
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Roderad Unificados", "Este pedido não é um pedido unificado. ");
    Controle<QAction>(j, "actParticipantes")->trigger();
    ASSERT_TRUE(dialogos.Done());

    Cliente(*j, "10");
    Controle<QAction>(j, "actMesclar")->trigger();
    ASSERT_TRUE(dialogos.Done());
    ASSERT_EQ(Grade(*j)->model()->rowCount(), 1);
    EXPECT_EQ(Grade(*j)->model()->index(0, 1).data().toString().toStdString(), "7890");
    const std::string id = Id(*j);
    // 2 and 1 units of the same product become one row of 3, at the lower of 10,00 and 12,00.
    EXPECT_DOUBLE_EQ(ValorFora("select qtde from itemspedido where pedido_id = " + id).AsDouble(), 3);
    EXPECT_DOUBLE_EQ(ValorFora("select valorunit from itemspedido where pedido_id = " + id).AsDouble(), 10);
    EXPECT_EQ(Contagem("select count(*) from roderad_unificados where pedido_id = " + id), 2);
    // Both sources are cancelled by the merge, so the same goods are not sold twice, and each has
    // its row in roderad_unificados.
    EXPECT_EQ(Coluna("status", id1), "C");
    EXPECT_EQ(Coluna("status", id2), "C");
    EXPECT_FALSE(Controle<QAction>(j, "actMesclar")->isEnabled()) << "an order with items merges nothing";
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Roderad Unificados",
                           "Opção indisponível no momente, salve ou finalize o pedido e tente novamente!");
    // The window that made the merge cannot list the merged orders yet; the order has to be stored
    // and opened again first.
    Controle<QAction>(j, "actParticipantes")->trigger();
    ASSERT_TRUE(dialogos.Done());
    delete j;

    // The window was deleted without closing, so the lock is cleared here and Abrir does not ask
    // about a locked order.
    ExecutarFora("update roderad set bloqueado = 'F' where id = " + id);
    TfrmPedido* r = Programa().Abrir(std::stoi(id));
    ASSERT_NE(r, nullptr);
    // Opened again, its own dialog lists the merged orders: number, issue date and value.
    std::vector<std::string> linhas;
    dialogos.ExpectDialog("frmDlgRoderadParticipantes", [&linhas](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Roderad Unificados");
        // If the grid were not found, linhas would stay empty and the comparison at the end would
        // fail. The dialog is accepted either way, so the test does not hang.
        auto* grade = d.findChild<QTableWidget*>("grdPedidos");
        if (grade)
            for (int l = 0; l < grade->rowCount(); ++l)
                linhas.push_back(grade->item(l, 0)->text().toStdString() + " " +
                                 grade->item(l, 2)->text().toStdString());
        d.accept();
    });
    Controle<QAction>(r, "actParticipantes")->trigger();
    EXPECT_TRUE(dialogos.Done());
    // Both lists are sorted because the order of the rows in the dialog is not what is being
    // tested.
    std::sort(linhas.begin(), linhas.end());
    std::vector<std::string> esperadas;
    for (const std::string& o : {id1, id2})
        esperadas.push_back(
            rtl::Format("%.10d", std::stoi(Coluna("numero", o))) + " " +
            rtl::FormatFloat("##,##0.00", ValorFora("select valorpedido from roderad where id = " + o).AsDouble()));
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(linhas, esperadas);
}

// "Copiar para todos" is offered on the customer's purchase-order column
// only: the current item's number goes into every item, saved by the next save.
TEST_F(JanelaPedidoTest, CopiarPedidoDeCompraParaTodosPeloMenu) {
    InserirProduto("S200", "2", 30.0);
    TfrmPedido* j = Programa().AbrirNovo("V");
    Cliente(*j, "10");
    // The description box appears once a service code has been entered, so here the code comes
    // first and the description after it. Lancar is not used because it would post before the
    // description is typed.
    for (auto [servico, descricao] : {std::pair{"S100", "TROCA DE OLEO"}, std::pair{"S200", "ALINHAMENTO"}}) {
        Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), servico, Controle<QLineEdit>(j, "edtQtde"));
        ASSERT_TRUE(Controle<QLineEdit>(j, "edtDescrServ")->isVisible()) << "a service takes a free description";
        Digitar(Controle<QLineEdit>(j, "edtDescrServ"), descricao, Controle<QLineEdit>(j, "edtQtde"));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), "1", Controle<QLineEdit>(j, "edtDesconto"));
        QTest::mouseClick(Controle<QPushButton>(j, "btnLancar"), Qt::LeftButton);
    }
    ASSERT_TRUE(dialogos.Done());
    QAbstractItemModel* itens = Grade(*j)->model();
    ASSERT_EQ(itens->rowCount(), 2);
    // Finds a column by its caption, so moving columns does not break the test; -1 means there is
    // none, which the assertions below catch.
    auto coluna = [itens](const QString& titulo) {
        for (int c = 0; c < itens->columnCount(); ++c)
            if (itens->headerData(c, Qt::Horizontal).toString() == titulo) return c;
        return -1;
    };
    const int descricao = coluna(QString::fromUtf8("Descrição")), pedido = coluna("Ped. Compra");
    ASSERT_GE(descricao, 0);
    ASSERT_GE(pedido, 0);
    EXPECT_EQ(itens->index(1, descricao).data().toString().toStdString(), "ALINHAMENTO");
    // The first item's purchase order, typed into its cell, is saved at once.
    ASSERT_TRUE(itens->flags(itens->index(0, pedido)) & Qt::ItemIsEditable);
    // Writing the cell through the model is what the grid's own editor does. The value is then
    // read from the table without a save by the test.
    ASSERT_TRUE(itens->setData(itens->index(0, pedido), "PC-7/A", Qt::EditRole));
    ASSERT_TRUE(dialogos.Done());
    const std::string id = Id(*j);
    EXPECT_EQ(ValorFora("select num_ped_cpr from itemspedido where item_id = 1 and pedido_id = " + id).AsString(),
              "PC-7/A");
    // Not on the description column.
    Grade(*j)->setCurrentIndex(itens->index(0, descricao));
    // Whether the entry is offered depends on the current column, and that is worked out again
    // when the actions are refreshed; each change of cell needs this call before the check.
    j->AtualizarAcoes();
    EXPECT_FALSE(Controle<QAction>(j, "actCopiarParaTodos")->isVisible());
    Grade(*j)->setCurrentIndex(itens->index(0, pedido));
    j->AtualizarAcoes();
    ASSERT_TRUE(Controle<QAction>(j, "actCopiarParaTodos")->isVisible());
    ASSERT_TRUE(Controle<QAction>(j, "actCopiarParaTodos")->isEnabled());
    Controle<QAction>(j, "actCopiarParaTodos")->trigger();
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(itens->index(1, pedido).data().toString().toStdString(), "PC-7/A");
    // The copy touches the purchase-order column alone; the second item keeps its own description.
    EXPECT_EQ(itens->index(1, descricao).data().toString().toStdString(), "ALINHAMENTO");
    EXPECT_TRUE(ValorFora("select num_ped_cpr from itemspedido where item_id = 2 and pedido_id = " + id).IsNull())
        << "the copy is written by the next save";
    // Until this save the copied number exists in the document only, which the null read just
    // above shows.
    j->Editor().Salvar();
    EXPECT_EQ(ValorFora("select num_ped_cpr from itemspedido where item_id = 2 and pedido_id = " + id).AsString(),
              "PC-7/A");
}

TEST_F(JanelaPedidoTest, EmailPeloAmbienteDaJanela) {
    // Without the program's e-mail the action does nothing.
    TfrmPedido* j = Programa().AbrirNovo("V");
    // No e-mail function is set, and the trigger must pass without a box or an exception.
    Controle<QAction>(j, "actEmail")->trigger();
    EXPECT_TRUE(dialogos.Done());
    // Records the call, then refuses like a real rule would. The exception has to end as an error
    // box in the window, which stays open, and must not escape from the action.
    Programa().Ambiente().enviarEmail = [this](TEditorPedido& e) {
        chamadas.push_back("email " + e.Formulario().Tipo());
        throw core::EValidationError("Não é possível realizar operação se o DAV não tiver finalizado");
    };
    // A new window, since the first one copied its surroundings before the function was set.
    TfrmPedido* k = Programa().AbrirNovo("V");
    dialogos.ExpectExceptionBox("Não é possível realizar operação se o DAV não tiver finalizado");
    Controle<QAction>(k, "actEmail")->trigger();
    EXPECT_EQ(chamadas, std::vector<std::string>{"email V"});
    EXPECT_TRUE(k->isVisible());
    EXPECT_TRUE(dialogos.Done());
}

// A photo service that answers at once with `fotos` pictures of any product.
struct ServicoFotos : brevanto::IProductImagesProviderFactory {
    // How many photos each product has; 2 fills two thumbnails and leaves the third empty.
    int fotos = 2;
    std::vector<std::string> pedidos;  // "<id>:<first only>:<server>"
    std::vector<std::string> limpos;

    // Keeps a reference to the service that made it and writes its requests there, so the service
    // must outlive it.
    struct Provider : brevanto::IProductImagesProvider {
        ServicoFotos& s;
        bool servidor;
        TOnImagem img;
        TOnErro erro;
        Provider(ServicoFotos& sv, bool srv) : s(sv), servidor(srv) {}
        void SetOnImagem(TOnImagem h) override { img = std::move(h); }
        void SetOnErro(TOnErro h) override { erro = std::move(h); }
        // Logs the request, then delivers the photos before returning, so a test can check them
        // without waiting. Photo numbers start at 1: with 2 photos a full load delivers 1 and 2, a
        // first-only load just 1. The handler has to be set before this is called.
        void Carregar(const std::string& id, bool primeira) override {
            s.pedidos.push_back(id + ":" + (primeira ? "1" : "0") + ":" + (servidor ? "1" : "0"));
            QImage imagem(20, 10, QImage::Format_RGB32);
            imagem.fill(Qt::blue);
            QByteArray bytes;
            // Encodes a small blue picture as JPG in memory, so the thumbnails receive real image
            // bytes to decode.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            imagem.save(&buffer, "JPG");
            for (int i = 1; i <= (primeira ? std::min(1, s.fotos) : s.fotos); ++i) img(*this, {i, bytes.toStdString()});
        }
    };
    // The first argument is ignored; the second is kept to show in the log whether the server was
    // asked for.
    std::unique_ptr<brevanto::IProductImagesProvider> CriarProvider(bool, bool usarServidor) override {
        return std::make_unique<Provider>(*this, usarServidor);
    }
    void LimparCacheProduto(const std::string& id) override { limpos.push_back(id); }
};

// The product thumbnails beside the entry bar: loaded when a product code is
// typed, cleared with the entry, a click opening the photo viewer at that
// photo, and "Limpar cache" of their menu reloading them.
TEST_F(JanelaPedidoTest, MiniaturasDoProdutoNaBarraDeEntrada) {
    InserirProduto("5555", "1", 7.0);
    InserirEstoque("5555", 1, 100);
    // The photos are looked up by product_id, not by the product code. 5555 gets one here; 7890
    // has none and serves as the product without photos at the end.
    ExecutarFora("update produtos set product_id = 'P-5555' where acodproduto = '5555'");
    auto servico = std::make_shared<ServicoFotos>();
    brevanto::RegistrarProductImagesProviderFactory(servico);
    // The temporary stream closes at the end of this statement, so the settings are in the file
    // before the next line drops the ones already loaded and they are read again.
    std::ofstream(ini_) << "[Dispositivos]\nUsarCodBarras=0\n[Miscelaneas]\nTipoPreVisualizacaoImagensProduto=1\n";
    brevanto::LiberarLocalConfig();
    std::vector<std::pair<std::string, int>> fotos;
    TAmbienteJanelaPedido a = Ambiente();
    a.visualizarFotos = [&](const brevanto::TProductImageData& d, int foto) { fotos.emplace_back(d.codigo, foto); };
    NovoPrograma(a);
    // The service is registered globally. Its removal sits in a destructor so that it also happens
    // when an assertion leaves the test early, and later tests do not meet this service.
    struct Fim {
        ~Fim() { brevanto::RegistrarProductImagesProviderFactory(nullptr); }
    } fim;

    TfrmPedido* j = Programa().AbrirNovo("V");
    ASSERT_NE(j, nullptr);
    ASSERT_NE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails"), nullptr);
    EXPECT_TRUE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->isVisible());
    Cliente(*j, "10");
    // No product entered: a click has nothing to show.
    Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
    dialogos.ExpectExceptionBox("Informe um item válido e tente novamente");
    // The first thumbnail is clicked with no product entered, which must give the error box and
    // not open the viewer.
    QTest::mouseClick(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->imgThumbnail[0], Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());

    Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), "5555", Controle<QLineEdit>(j, "edtQtde"));
    ASSERT_TRUE(dialogos.Done());
    // One request for id P-5555, for all photos and not from the server; the format is the one
    // noted at pedidos.
    EXPECT_EQ(servico->pedidos, std::vector<std::string>{"P-5555:0:0"});
    EXPECT_TRUE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->TemFoto(1));
    EXPECT_TRUE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->TemFoto(2));
    EXPECT_FALSE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->TemFoto(3));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone once the photos are in";
    Capturar(*j, "TfrmPedido_miniaturas.png");

    QTest::mouseClick(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->imgThumbnail[1], Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    ASSERT_EQ(fotos.size(), 1u);
    // The thumbnail at index 1 is photo number 2, as photos count from 1. The viewer receives the
    // product code, not the photo id.
    EXPECT_EQ(fotos[0], std::make_pair(std::string("5555"), 2));

    ASSERT_NE(Controle<QAction>(j, "mnuClearCache"), nullptr);
    EXPECT_EQ(Controle<QAction>(j, "mnuClearCache")->text().toStdString(), "Limpar cache");
    Controle<QAction>(j, "mnuClearCache")->trigger();
    ASSERT_TRUE(dialogos.Done());
    EXPECT_EQ(servico->limpos, std::vector<std::string>{"P-5555"});
    // One load when the code was typed and one after the cache was cleared.
    EXPECT_EQ(servico->pedidos.size(), 2u) << "the photos are loaded again";

    // Posting empties the entry bar and the thumbnails with it.
    Digitar(Controle<QLineEdit>(j, "edtQtde"), "1", Controle<QLineEdit>(j, "edtDesconto"));
    QTest::mouseClick(Controle<QPushButton>(j, "btnLancar"), Qt::LeftButton);
    ASSERT_TRUE(dialogos.Done());
    EXPECT_FALSE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->TemFoto(1));

    // A product the photo server does not know: nothing asked, no photos,
    // and its cache has nothing to clear.
    Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), "7890", Controle<QLineEdit>(j, "edtQtde"));
    ASSERT_TRUE(dialogos.Done());
    // Still two requests: without a product_id the service is not asked at all.
    EXPECT_EQ(servico->pedidos.size(), 2u);
    EXPECT_FALSE(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->TemFoto(1));
    Controle<QAction>(j, "mnuClearCache")->trigger();
    // The notice is read from the thumbnails frame itself; no message box is queued for it.
    EXPECT_EQ(Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->UltimoAlerta(),
              "Não existem fotos em cache vinculadas ao produto");
    EXPECT_EQ(servico->limpos.size(), 1u);
    EXPECT_TRUE(dialogos.Done());
    // The window goes before the destructor of fim unregisters the photo service.
    delete j;
}

}  // namespace
}  // namespace roderad::teste
