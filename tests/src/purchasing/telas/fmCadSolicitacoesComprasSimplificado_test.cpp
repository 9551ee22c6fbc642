/*
 * Drives the simplified purchase-request form as a user would and checks its boxes, its dialogs
 * and the rows it stores. A test builds the form with the fixture's surroundings, hands its
 * opening values to Preparar, changes the boxes and clicks Ok. Dialogs are scripted: the expected
 * question or error is registered before the click that raises it. A refused or unconfirmed Ok
 * leaves result() at 0 with the form open, while a complete one stores the request, approves it
 * and sends it to the quotation.
 */
#include "purchasing_telas/fmCadSolicitacoesComprasSimplificado.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "TelasComprasTeste.h"
#include "db/Firebird.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "ui/CaixaDataCalendario.h"

namespace purchasing_telas {
namespace {

class SolicitacaoSimplificadaTest : public teste::TelasComprasTest {
protected:
    // Counts through ValorFora and not through the shared transaction, which lets a test below
    // take the count as proof that the request was committed.
    static std::int64_t Contar(const std::string& sql) { return ValorFora(sql).AsInteger(); }
};

TEST_F(SolicitacaoSimplificadaTest, AbertaPeloMenuMostraProdutoNovo) {
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    p->SetFloat("produto_qtde", 1);
    p->SetString("msg", "Seja bem vindo!\r\nInforme os detalhes do item que deseja solicitar a compra");
    p->SetString("produto_unidade", "UN");
    frm.Preparar(p);
    // No product code was passed, so the form assumes a new product: the type Nova is offered as a
    // third choice, code and search are locked, and the description is typed by hand.
    EXPECT_EQ(frm.cboTipo->currentText().toStdString(), "Nova");
    EXPECT_EQ(frm.cboTipo->count(), 3);
    EXPECT_TRUE(frm.edtCodProduto->text().isEmpty());
    EXPECT_FALSE(frm.edtCodProduto->isEnabled());
    EXPECT_FALSE(frm.spdFindProduto->isEnabled());
    EXPECT_TRUE(frm.edtDescricaoProduto->isEnabled());
    EXPECT_EQ(frm.cboUnidade->currentText().toStdString(), "UN");
    EXPECT_DOUBLE_EQ(frm.edtQtde->GetAsFloat(), 1);
    EXPECT_EQ(frm.edtDescricao->Text(), "SOLICITAÇÃO PARA REPOSIÇÃO DE ESTOQUE");
    EXPECT_TRUE(frm.btnCancela->isEnabled());
    // The blinking alert needs the alerta_vermelho parameter, which is absent here.
    EXPECT_FALSE(frm.tmrAlerta->isActive());
}

TEST_F(SolicitacaoSimplificadaTest, ProdutoDoPedidoSoEmUnidadesInteirasEAlertaPisca) {
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    p->SetBoolean("alerta_vermelho", true);
    p->SetString("nome_solicitador", "PEDRO");
    p->SetString("produto_codigo", "000555");
    p->SetFloat("produto_qtde", 3);
    frm.Preparar(p);
    EXPECT_TRUE(frm.ProdutoCarregado());
    // 000555 has venda_frac 'F', so its quantity is limited to whole numbers.
    EXPECT_EQ(frm.edtQtde->EditStyle(), ui::esInteger);
    // With a registered product the type list is one shorter than the three offered without a
    // code.
    EXPECT_EQ(frm.cboTipo->count(), 2);
    EXPECT_EQ(frm.cboUnidade->currentText().toStdString(), "CX");
    EXPECT_EQ(frm.edtDescricaoProduto->Text(), "ARRUELA");
    EXPECT_FALSE(frm.edtNomeSolicitador->isEnabled());
    EXPECT_TRUE(frm.tmrAlerta->isActive());
    EXPECT_EQ(frm.tmrAlerta->interval(), 500);
    EXPECT_EQ(frm.lblInfo->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The timer's handler is called directly, so the change between red and dark red is tested
    // without waiting 500 ms for the event loop.
    frm.AlertaTimer();
    EXPECT_EQ(frm.lblInfo->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    frm.AlertaTimer();
    EXPECT_EQ(frm.lblInfo->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(SolicitacaoSimplificadaTest, DataLimiteAcompanhaANecessidadeEChecagensMantemOFormAberto) {
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    p->SetString("produto_codigo", "000555");
    frm.Preparar(p);
    // The limit starts one day after the need, so moving the need to two days past the limit
    // forces the exit handler to pull the limit along.
    frm.edtDhNecessidade->setDateTime(frm.edtDhLimite->dateTime().addDays(2));
    frm.DhNecessidadeExit();
    EXPECT_EQ(frm.edtDhLimite->dateTime(), frm.edtDhNecessidade->dateTime());
    // The limit is set back without calling the exit handler, so the wrong pair of dates is still
    // there when Ok checks it.
    frm.edtDhLimite->setDateTime(frm.edtDhNecessidade->dateTime().addDays(-1));

    dialogs.ExpectExceptionBox("A data da necessidade não pode ser maior que a data limite");
    frm.btnOk->click();
    frm.edtDhLimite->setDateTime(frm.edtDhNecessidade->dateTime());
    // Five characters, one below the minimum of six.
    frm.edtDescricao->SetText("ABCDE");
    dialogs.ExpectExceptionBox("Informe uma descrição com no mínimo 6 caracteres e tente novamente");
    frm.btnOk->click();
    EXPECT_EQ(frm.result(), 0);
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras"), 0);
}

// The boxes show the minute; a moment not retyped keeps its milliseconds (the
// end of the day), a day picked in the calendar keeps the time, and a text
// retyped is read as it stands.
TEST_F(SolicitacaoSimplificadaTest, DataEHoraComoDefinidasEscolhidasOuDigitadas) {
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    frm.Preparar(Parametros());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(frm.edtDhNecessidade->text(), hoje.toString("dd/MM/yyyy") + " 23:59");
    EXPECT_EQ(frm.edtDhNecessidade->dateTime(), QDateTime(hoje, QTime(23, 59, 59, 999)));
    EXPECT_EQ(frm.edtDhLimite->dateTime(), QDateTime(hoje.addDays(1), QTime(23, 59, 59, 999)));

    frm.edtDhNecessidade->AbrirCalendario();
    ASSERT_NE(frm.edtDhNecessidade->Calendario(), nullptr);
    // Emitting the calendar's signal stands for the user's click on a day: the date moves ten
    // days, and the time down to the milliseconds stays.
    Q_EMIT frm.edtDhNecessidade->Calendario()->clicked(hoje.addDays(10));
    EXPECT_EQ(frm.edtDhNecessidade->dateTime(), QDateTime(hoje.addDays(10), QTime(23, 59, 59, 999)));
    EXPECT_FALSE(frm.edtDhNecessidade->Calendario()->isVisible());

    struct {
        const char* texto;
        QDateTime esperado;
    } const casos[] = {
        {"05/03/2027 08:05", QDateTime(QDate(2027, 3, 5), QTime(8, 5))},
        {"29/02/2028 00:00", QDateTime(QDate(2028, 2, 29), QTime(0, 0))},
        {"29/02/2027 10:00", QDateTime()},
        {"05/03/2027 24:10", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        frm.edtDhNecessidade->setText(QString::fromUtf8(c.texto));
        EXPECT_EQ(frm.edtDhNecessidade->dateTime(), c.esperado);
        EXPECT_EQ(frm.edtDhNecessidade->text(), QString::fromUtf8(c.texto)) << "the text stays as typed";
    }
}

// The product bought in boxes of 12 (its first unit, the quotation's) and
// also in bags of 6: a request for 2 bags keeps its unit, and its quotation
// line asks for the same goods in boxes.
TEST_F(SolicitacaoSimplificadaTest, SimGravaAprovaEEnviaACotacao) {
    // The product rows are shared by the suite, so the change is undone in a destructor, which
    // also runs when the test leaves early. Being declared before the form, it is destroyed after
    // it.
    struct TUnidades {
        TUnidades() {
            ExecutarFora("update produtos_unidades set fator_conv = 12 where id = 1");
            ExecutarFora(
                "insert into produtos_unidades (id, acodproduto, unidade, fator_conv) values (3, '000555', "
                "'KG', 6)");
        }
        ~TUnidades() {
            ExecutarFora("delete from produtos_unidades where id = 3");
            ExecutarFora("update produtos_unidades set fator_conv = null where id = 1");
        }
    } unidades;
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    p->SetString("produto_codigo", "000555");
    p->SetString("nome_solicitador", "PEDRO");
    frm.Preparar(p);
    EXPECT_EQ(frm.cboUnidade->currentText().toStdString(), "CX") << "the product's first unit";
    // KG is picked in place of the proposed CX, to show that the user's choice reaches the stored
    // request.
    frm.cboUnidade->setCurrentIndex(frm.cboUnidade->findText("KG"));
    frm.edtQtde->SetAsFloat(2);
    dialogs.ExpectQuestion("Solicitação de Compra", "Confirma o envio da solicitação de compra?", ui::mrYes);
    frm.btnOk->click();
    EXPECT_EQ(frm.result(), ui::mrOk);
    // The joined columns read P for in process, A for approved, R for the type, then KG, PEDRO and
    // the quantity 2.
    EXPECT_EQ(ValorFora("select status || status_aprov || tipo || unidade_produto || nome_solicitador || ' ' || "
                        "cast(qtde as integer) from solicitacoes_compras")
                  .AsString(),
              "PARKGPEDRO 2")
        << "approved, sent to the quotation, the chosen unit kept";
    EXPECT_EQ(ValorFora("select status from cotacao").AsString(), "E");
    // 2 bags of 6 are 12 pieces, which is 1 box of 12.
    EXPECT_EQ(ValorFora("select aunidade || ' ' || cast(qtde as integer) from cotacao_itens").AsString(), "CX 1")
        << "the same goods in the quotation's unit";
}

TEST_F(SolicitacaoSimplificadaTest, SegundoSimDepoisDeFalhaNaCotacaoNaoCriaOutraSolicitacao) {
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    // A service is accepted as a request but refused by the quotation, so the failure comes after
    // the request was stored.
    p->SetString("produto_codigo", "000777");
    p->SetString("nome_solicitador", "PEDRO");
    frm.Preparar(p);
    const std::string recusa =
        "O item informado não pode ser adicionado à cotação, pois não é uma mercadoria. Código do produto: 000777";
    // The refusal says that the request stayed stored.
    const std::int64_t id = Contar("select gen_id(gen_solicitacoes_compras_id, 0) + 1 from rdb$database");
    const std::string mantida =
        "\r\nA solicitação de compra " + std::to_string(id) + " ficou gravada, mas não entrou na cotação.";
    dialogs.ExpectQuestion("Solicitação de Compra", "Confirma o envio da solicitação de compra?", ui::mrYes);
    dialogs.ExpectExceptionBox(recusa + "." + mantida);
    frm.btnOk->click();
    EXPECT_EQ(frm.result(), 0) << "the form stays open";
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras"), 1) << "the request is committed";
    EXPECT_EQ(Contar("select max(id) from solicitacoes_compras"), id);
    // The second Ok expects no confirmation question: the request already exists, and just the
    // quotation is tried again.
    dialogs.ExpectExceptionBox(recusa + "." + mantida);
    frm.btnOk->click();
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras"), 1);
    // A single approval event shows that the retry did not approve the request a second time.
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_eventos where tipo = '000005'"), 1);
}

TEST_F(SolicitacaoSimplificadaTest, SemSolicitanteOuComNaoNadaEGravado) {
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    p->SetString("produto_codigo", "000555");
    frm.Preparar(p);
    // The missing name is reported before the confirmation question is asked.
    dialogs.ExpectExceptionBox("Informe o nome do solicitante e tente novamente");
    frm.btnOk->click();
    frm.edtNomeSolicitador->SetText("PEDRO");
    dialogs.ExpectQuestion("Solicitação de Compra", "Confirma o envio da solicitação de compra?", ui::mrNo);
    frm.btnOk->click();
    EXPECT_EQ(frm.result(), 0) << "the form stays open";
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras"), 0);
}

// A quantity typed that the box refuses is refused in words by Ok, and no
// request is stored: a letter typed was dropped ("1a2" asked for 12), a digit
// past the column's digits was dropped as it was typed.
TEST_F(SolicitacaoSimplificadaTest, UmaQuantidadeQueACaixaRecusaNaoEGravada) {
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    auto p = Parametros();
    p->SetString("produto_codigo", "000555");
    p->SetString("nome_solicitador", "PEDRO");
    frm.Preparar(p);
    // The wording for too many digits depends on the box: one that takes decimals adds "antes da
    // vírgula", a whole-number box does not.
    const bool inteira = frm.edtQtde->EditStyle() == ui::esInteger;
    const struct {
        const char* digitado;
        std::string recusa;
    } casos[] = {
        {"1a2", "'1a2' não é um número válido para o campo 'Qtde'."},
        {"123456789012", std::string("'123456789012' tem mais de 11 dígitos") + (inteira ? "" : " antes da vírgula") +
                             " para o campo 'Qtde'."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        frm.edtQtde->SetText("");
        // Keys are sent one by one, as in typing, because SetText would not show what the box does
        // with each keystroke.
        QTest::keyClicks(frm.edtQtde, c.digitado);
        EXPECT_EQ(frm.edtQtde->Text(), c.digitado);
        // A new script per case lets Done() confirm that this case's own message was shown.
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectExceptionBox(c.recusa);
        frm.btnOk->click();
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(frm.result(), 0) << "the form stays open";
        EXPECT_EQ(frm.edtQtde->Text(), c.digitado);
    }
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras"), 0);
}

TEST_F(SolicitacaoSimplificadaTest, PesquisaDeProdutoSoComODireitoDoAmbiente) {
    ui::test::ScriptedDialogs dialogs;
    brevanto::TAmbienteCompras ambiente = Ambiente();
    // Ambiente() returns a copy, so removing the rights here does not touch other tests. Without
    // them the search is denied and not silently allowed.
    ambiente.permissoes = nullptr;  // no user's rights in these surroundings
    TfrmCadSolicitacoesComprasSimplificado frm(ambiente);
    try {
        frm.PesquisarProduto();
        ADD_FAILURE() << "searched";
    } catch (const core::ESecurityError& e) {
        EXPECT_EQ(std::string(e.what()), "Acesso negado");
    }
}

TEST_F(SolicitacaoSimplificadaTest, UnidadesLidasNaTransacaoDoAmbiente) {
    ui::test::ScriptedDialogs dialogs;
    {
        // ZZ stays uncommitted in the shared transaction, so another connection cannot see it.
        // TearDown's rollback removes it, which matters because unidades_medida is not among the
        // tables emptied there.
        db::Statement st(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                         "insert into unidades_medida (unidade) values ('ZZ')");
        st.Execute();
    }
    // The form works on raw pointers into this connection, so it is created first and outlives the
    // form.
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    brevanto::TAmbienteCompras ambiente = Ambiente();
    ambiente.database = &outra->Database();
    ambiente.transacao = &outra->Transaction();
    TfrmCadSolicitacoesComprasSimplificado frm(ambiente);
    EXPECT_EQ(frm.cboUnidade->findText("ZZ"), -1) << "pending in the process-wide transaction only";
    EXPECT_GE(frm.cboUnidade->findText("KG"), 0);
    // The same form on the default surroundings does find ZZ, which shows that the difference lies
    // in the transaction used.
    TfrmCadSolicitacoesComprasSimplificado padrao(Ambiente());
    EXPECT_GE(padrao.cboUnidade->findText("ZZ"), 0);
}

TEST_F(SolicitacaoSimplificadaTest, EnvioForcadoDesabilitaONao) {
    ForcarEnvio();
    ui::test::ScriptedDialogs dialogs;
    TfrmCadSolicitacoesComprasSimplificado frm(Ambiente());
    // The button is already disabled after construction, without Preparar, and keeps its caption.
    EXPECT_FALSE(frm.btnCancela->isEnabled());
    EXPECT_EQ(frm.btnCancela->text().toStdString(), "&Não");
}

}  // namespace
}  // namespace purchasing_telas
