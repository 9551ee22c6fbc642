// The order lists' rules on a real database: who sees which orders, the
// filters (bound values), the supervisor's password for other statuses, what
// opening a row checks and logs, cancelling and reversing from the list; and
// the list window choosing a row.
#include "roderad/principal/uListaRoderad.h"
#include "roderad/principal/fmListaRoderad.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <set>
#include <tuple>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/CaixaDataCalendario.h"

namespace roderad {
namespace {

using ui::test::Controle;

using brevanto::teste::TPedidoTeste;

// Plays the user's rights and the supervisor. A test sets the answers beforehand and then reads
// what was requested. An empty optional means the request was refused or cancelled, which is the
// starting state of both answers.
class TAutorizacoesFalsas final : public IAutorizacoesPedido {
public:
    std::set<std::string> direitos;
    std::optional<TAutorizacao> resposta;
    std::optional<std::string> senhaSupervisor;
    // Keys for which a supervisor was asked, in order. Looking up a right with TemPermissao leaves
    // no trace here.
    std::vector<std::string> pedidas;
    int senhasPedidas = 0;
    bool TemPermissao(const std::string& chave) override { return direitos.count(chave) > 0; }
    // Records the key even when the answer is a refusal, so a test can tell "not asked" from
    // "asked and denied".
    std::optional<TAutorizacao> Autorizar(const std::string& chave, const std::string&) override {
        pedidas.push_back(chave);
        return resposta;
    }
    // What the last request said it authorises.
    std::string motivo;
    // Counts each request, granted or not. The password has its own answer, apart from the one
    // Autorizar gives.
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string& m) override {
        motivo = m;
        ++senhasPedidas;
        return senhaSupervisor;
    }
};

class ListaRoderadTest : public teste::PedidosTelaTest {
public:
    // The base fixture is set up first, because the lines below take the address of the
    // connection's database and transaction. The environment holds plain pointers to them and does
    // not own them.
    void SetUp() override {
        PedidosTelaTest::SetUp();
        autorizacoes = std::make_shared<TAutorizacoesFalsas>();
        ambiente.base.database = &brevanto::Connection->Database();
        ambiente.base.transacao = &brevanto::Connection->Transaction();
        ambiente.base.autorizacoes = autorizacoes;
        // The log callback writes into the fixture, so a list built from this environment must not
        // outlive it.
        ambiente.base.gravarLogAutorizacao = [this](const std::string& t) { logs.push_back(t); };
        ambiente.codUsuario = 7;
        // The same salesperson that Pedido uses by default, so an order created without further
        // arguments belongs to the current user.
        ambiente.codVendedor = 1;
    }

    // An order of this test, with its salesperson; returns its id.
    int Pedido(const std::string& tipo, const std::string& status, int vendedor = 1) {
        TPedidoTeste p;
        p.tipo = tipo;
        p.status = status;
        p.reservar = false;
        const int id = CriarPedido(p);
        // The salesperson is set by an update after the order exists, which allows values that
        // match no registered salesperson, such as 99 in a later test.
        ExecutarFora(rtl::Format("update roderad set vendedor_id = %d where id = %d", vendedor, id));
        // Remembers the order as one of this test's, so Listados can leave out whatever else the
        // database contains.
        meus.insert(id);
        return id;
    }
    // The ids of this test's orders that the search lists.
    std::set<int> Listados(TListaRoderad& lista, TFiltroLista filtro = Dia()) {
        std::set<int> ids;
        // Uses the real search and then keeps this test's orders. The result is a set, so order
        // and repetition in the list do not count here.
        for (const TLinhaLista& l : lista.Pesquisar(filtro))
            if (meus.count(l.id)) ids.insert(l.id);
        return ids;
    }
    // The single day that finds the fixture's orders. Both ends hold the same date and the search
    // still includes orders issued at some hour of that day.
    static TFiltroLista Dia() {
        TFiltroLista f;
        f.campo = TCampoFiltro::Data;
        f.inicio = f.fim = rtl::EncodeDate(2024, 3, 5);
        return f;
    }
    // Obtains a row as the list would give it, so the rights in force must allow the order to be
    // seen. If it is not listed, the test is marked as failed and an empty row with no useful id
    // is returned.
    TLinhaLista Linha(TListaRoderad& lista, int id) {
        TFiltroLista f;
        f.campo = TCampoFiltro::Numero;
        f.numero = id;  // numbers are the ids in this fixture
        // The id is compared again because a search by number can return several orders that share
        // it.
        for (const TLinhaLista& l : lista.Pesquisar(f))
            if (l.id == id) return l;
        ADD_FAILURE() << "order " << id << " not listed";
        return {};
    }
    // Reads the stored value directly from the table, so a check does not depend on the list under
    // test.
    static std::string Status(int id) { return Texto(rtl::Format("select status from roderad where id = %d", id)); }

    TAmbienteListaRoderad ambiente;
    std::shared_ptr<TAutorizacoesFalsas> autorizacoes;
    std::vector<std::string> logs;
    std::set<int> meus;
};

// Two separate limits apply: open orders or those in analysis, and orders of the user's own
// salesperson. P_VER_TODOS_F11 lifts the first and PED_OUTROS_VEND the second; it takes both to
// see everything of a type.
TEST_F(ListaRoderadTest, WhoSeesWhichOrders) {
    // Together these orders differ in status, salesperson and type, so each limit has something to
    // leave out.
    const int aberto = Pedido("V", "A"), analise = Pedido("V", "I"), cancelado = Pedido("V", "C");
    const int finalizado = Pedido("V", "P"), outroVendedor = Pedido("V", "A", 2), preVenda = Pedido("P", "A");
    const int orcCancelado = Pedido("O", "C"), orcAberto = Pedido("O", "A");
    struct Caso {
        const char* nome;
        char tipo;
        std::set<std::string> direitos;
        std::optional<std::int32_t> vendedor;
        std::set<int> esperado;
    };
    // The third row shows that the rights are independent: with P_VER_TODOS_F11 alone, the
    // cancelled and finalised orders appear but the one of salesperson 2 does not. Quotes skip the
    // status limit, so a cancelled one is listed without a right.
    const std::vector<Caso> casos = {
        {"DAVs open or in analysis of the user's salesperson", 'V', {}, 1, {aberto, analise}},
        {"other salespeople's too", 'V', {"PED_OUTROS_VEND"}, 1, {aberto, analise, outroVendedor}},
        {"every status", 'V', {"P_VER_TODOS_F11"}, 1, {aberto, analise, cancelado, finalizado}},
        {"everything of the type",
         'V',
         {"P_VER_TODOS_F11", "PED_OUTROS_VEND"},
         1,
         {aberto, analise, cancelado, finalizado, outroVendedor}},
        {"a user without a salesperson sees nothing", 'V', {}, std::nullopt, {}},
        {"pre-sales", 'P', {}, 1, {preVenda}},
        {"quotes have no status restriction", 'O', {}, 1, {orcCancelado, orcAberto}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        autorizacoes->direitos = caso.direitos;
        // Set before the list is built. An empty value stands for a user linked to no salesperson,
        // who sees nothing, as opposed to one who sees everything.
        ambiente.codVendedor = caso.vendedor;
        TListaRoderad lista(caso.tipo, ambiente);
        EXPECT_EQ(Listados(lista), caso.esperado);
    }
}

TEST_F(ListaRoderadTest, FiltersBindWhatWasTyped) {
    // Both limits are lifted, so the filter alone decides what is found.
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    const int a = Pedido("V", "A"), b = Pedido("V", "B");
    // The doubled quote is how an SQL literal writes one apostrophe; the stored name is D'AVILA
    // SOUZA.
    ExecutarFora(rtl::Format(
        "update roderad set nomecliente = 'D''AVILA SOUZA', observacao = 'ENTREGAR CEDO' where id = %d", a));
    TListaRoderad lista('V', ambiente);
    TFiltroLista f;
    f.campo = TCampoFiltro::Nome;
    // Lower case and only part of the name, with an apostrophe in it. It must still match, so the
    // search ignores case and takes the text as a value.
    f.nome = "d'avila";
    EXPECT_EQ(Listados(lista, f), std::set<int>{a});
    // Joined into the statement's text, this would turn the condition into one that is true for
    // each row. As a bound value it is an ordinary name that no order has, so the result is empty.
    f.nome = "X' or 1=1 or nomecliente like '";
    EXPECT_TRUE(Listados(lista, f).empty());
    f.campo = TCampoFiltro::Observacao;
    f.observacao = "entregar";
    EXPECT_EQ(Listados(lista, f), std::set<int>{a});
    f.campo = TCampoFiltro::Status;
    // The filter holds a position in the list of statuses and not the stored letter. Position 2
    // finds orders with "B".
    f.status = 2;  // "Baixado"
    EXPECT_EQ(Listados(lista, f), std::set<int>{b});
    f.campo = TCampoFiltro::Numero;
    f.numero = b;
    EXPECT_EQ(Listados(lista, f), std::set<int>{b});
    f.campo = TCampoFiltro::Data;
    // The day after the orders were issued, so nothing may be found.
    f.inicio = f.fim = rtl::EncodeDate(2024, 3, 6);
    EXPECT_TRUE(Listados(lista, f).empty());
    f.campo = TCampoFiltro::Status;
    // A position outside the list of statuses is rejected with an error and is not treated as "no
    // filter".
    f.status = 9;
    EXPECT_THROW(lista.Pesquisar(f), core::EValidationError);
}

// Follows the password through its stages: refused, granted, in effect, and absent again in a new
// list.
TEST_F(ListaRoderadTest, AnotherStatusNeedsTheSupervisorsPasswordAndWidensOnlyTheNextSearch) {
    const int aberto = Pedido("V", "A"), cancelado = Pedido("V", "C");
    TListaRoderad lista('V', ambiente);
    EXPECT_FALSE(lista.VerTodos());
    TFiltroLista f;
    f.campo = TCampoFiltro::Status;
    f.status = 3;  // "Cancelado"
    // Refused: "Acesso negado" and the list stays limited.
    try {
        lista.Pesquisar(f);
        ADD_FAILURE() << "no refusal";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Acesso negado");
    }
    EXPECT_FALSE(lista.VerTodos());
    autorizacoes->senhaSupervisor = "SUPERVISOR";
    // The search that obtained the password still runs with the old limits, so asking for
    // cancelled orders brings the open one. Only from the following search does the chosen status
    // apply.
    EXPECT_EQ(Listados(lista, f), std::set<int>{aberto});  // this search: still "A" and "I"
    EXPECT_TRUE(lista.VerTodos());
    EXPECT_EQ(Listados(lista, f), std::set<int>{cancelado});
    // Position 0 stands for every status, and this list has already been widened.
    f.status = 0;
    EXPECT_EQ(Listados(lista, f), (std::set<int>{aberto, cancelado}));
    // One refused request and one granted. The two searches after the grant did not ask again.
    EXPECT_EQ(autorizacoes->senhasPedidas, 2);
    EXPECT_EQ(autorizacoes->motivo, "Ver na lista os pedidos de todos os status");
    // "Aberto" needs no password.
    TListaRoderad outra('V', ambiente);
    f.status = 1;
    EXPECT_EQ(Listados(outra, f), std::set<int>{aberto});
    EXPECT_EQ(autorizacoes->senhasPedidas, 2);
}

// Opening does not trust the status shown in the list: it reads the order again, then checks the
// right to view it. Each case sets what was listed, what is stored now, and who agrees.
TEST_F(ListaRoderadTest, OpeningChecksTheStatusReadAgainAndTheViewingRight) {
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    // The abbreviation is taken from the program itself, so the expected log text follows it.
    const std::string sigla = brevanto::TBaseRoderad::SiglaDoTipo("V");
    struct Caso {
        const char* nome;
        std::string statusListado;
        std::string statusAgora;  // changed at another station after the list was read
        bool somenteLeitura;
        std::set<std::string> direitos;
        bool concede;
        std::string erro;  // "" : opened
        std::string log;   // the authorisation's log line
        bool atualiza;
    };
    // The log texts keep a %.10d, filled in at the end with the id of the order created for the
    // case; id 42 would give 0000000042. Editing and viewing have different texts, and the viewing
    // one has no "DAV" before the number.
    const std::vector<Caso> casos = {
        {"cancelled meanwhile", "A", "C", false, {}, false, "Não é possível abrir um pedido já cancelado", "", true},
        {"at the till", "A", "X", true, {}, false, "O pedido está sendo baixado no caixa neste momento", "", true},
        {"settled: no check", "B", "B", false, {}, false, "", "", false},
        {"open with the viewing right", "A", "A", false, {"P_VISUAL_DAV"}, false, "", "", false},
        {"open, refused", "A", "A", true, {}, false, "Acesso negado!", "", false},
        {"open, authorised",
         "A",
         "A",
         false,
         {},
         true,
         "",
         "Autorizado abertura para edição (" + sigla + ") por 005-SUPERVISOR. Nº DAV = %.10d",
         false},
        {"finalised read-only, authorised",
         "P",
         "P",
         true,
         {},
         true,
         "",
         "Autorizado abertura para visualização (" + sigla + ") por 005-SUPERVISOR. Nº = %.10d",
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new order for each case, since opening or changing one would affect the next.
        const int id = Pedido("V", caso.statusListado);
        autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
        // The rights of the case are added to the two that make the order visible; without those a
        // finalised order could not be read from the list at all.
        autorizacoes->direitos.insert(caso.direitos.begin(), caso.direitos.end());
        // The answer is set again in each round, so a grant from one case does not carry over into
        // the next.
        autorizacoes->resposta =
            caso.concede ? std::optional<TAutorizacao>(TAutorizacao{5, "SUPERVISOR"}) : std::nullopt;
        logs.clear();
        TListaRoderad lista('V', ambiente);
        // The row has to be read before the status is changed, so that it carries the old value.
        const TLinhaLista linha = Linha(lista, id);
        // Plays the other station. In most cases the value is the same as before, and then the
        // list needs no refresh.
        ExecutarFora(rtl::Format("update roderad set status = '%s' where id = %d", caso.statusAgora, id));
        bool atualizou = false;
        if (caso.erro.empty()) {
            EXPECT_TRUE(lista.AbrirSelecionado(linha, caso.somenteLeitura, [&] { atualizou = true; }));
            EXPECT_EQ(lista.IdSelecionado(), id);
            EXPECT_EQ(lista.SomenteLeitura(), caso.somenteLeitura);
        } else {
            // Catches the common base class, so the message is compared whatever kind of error the
            // check raises.
            try {
                lista.AbrirSelecionado(linha, caso.somenteLeitura, [&] { atualizou = true; });
                ADD_FAILURE() << "opened";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), caso.erro);
            }
            // A failed opening must leave no order chosen, because the caller reads this id to
            // know what to open.
            EXPECT_EQ(lista.IdSelecionado(), 0);
        }
        // The refresh callback runs when the stored status no longer agrees with the row, which
        // happens here in the first two cases, even though both end in an error.
        EXPECT_EQ(atualizou, caso.atualiza);
        if (caso.log.empty())
            EXPECT_TRUE(logs.empty());
        else
            EXPECT_EQ(logs, std::vector<std::string>{rtl::Format(caso.log, id)});
    }
}

// A finalised order cannot be edited as it is, so opening it for changes offers to reverse it.
// Answering No leaves everything as it was, while Yes reverses the order and then opens it.
TEST_F(ListaRoderadTest, OpeningAFinalisedOrderForEditingReversesItAfterTheQuestion) {
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND", "P_ESTO_PEDI"};
    const int id = Pedido("V", "P");
    TListaRoderad lista('V', ambiente);
    // The row is read once and used for both attempts; this holds because the first answer leaves
    // the order finalised.
    const TLinhaLista linha = Linha(lista, id);
    const std::string pergunta = rtl::Format(
        "Não é possível abrir um pedido que esteja finalizado para alteração. Deseja reabrir o DAV Nº %.10d agora?",
        linha.numero);
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Proteção de dados", pergunta, ui::mrNo);
        // False means the user gave up, as opposed to an exception, which means the opening was
        // refused.
        EXPECT_FALSE(lista.AbrirSelecionado(linha, false));
        EXPECT_EQ(Status(id), "P");
    }
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Proteção de dados", pergunta, ui::mrYes);
        EXPECT_TRUE(lista.AbrirSelecionado(linha, false));
        EXPECT_EQ(lista.IdSelecionado(), id);
        EXPECT_EQ(Status(id), "A") << "reversed and committed";
    }
    // The right to reverse is enough: no supervisor was asked, even though the user lacks
    // P_VISUAL_DAV and the order is now open.
    EXPECT_TRUE(autorizacoes->pedidas.empty());
}

// For quotes there is no check of status or right: this one is cancelled, the user holds no right,
// and it still opens for editing.
TEST_F(ListaRoderadTest, TheQuoteListOpensAnyRow) {
    const int id = Pedido("O", "C");
    TListaRoderad lista('O', ambiente);
    EXPECT_TRUE(lista.AbrirSelecionado(Linha(lista, id), false));
    EXPECT_EQ(lista.IdSelecionado(), id);
}

// Covers an order settled after it was listed, one cancelled through a supervisor, and one
// cancelled by the user's own right, first answered No and then Yes.
TEST_F(ListaRoderadTest, CancellingChecksTheCurrentStatusAndLogsAnAuthorisation) {
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    const std::string pergunta = "Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita";
    const int baixado = Pedido("V", "A");
    TListaRoderad lista('V', ambiente);
    const TLinhaLista linhaBaixado = Linha(lista, baixado);
    // The row still says "A" while the table says "B", so only a fresh reading of the status can
    // stop the cancellation.
    ExecutarFora(rtl::Format("update roderad set status = 'B' where id = %d", baixado));
    {
        // Refused before it asks.
        ui::test::ScriptedDialogs dialogos;
        // The inner catch compares the message and throws the same exception again, so that the
        // outer macro can check its type. If nothing were thrown, the macro would report it.
        EXPECT_THROW(
            {
                try {
                    lista.Cancelar(linhaBaixado);
                } catch (const core::EValidationError& e) {
                    EXPECT_STREQ(e.what(), "Não é possível cancelar um pedido já baixado");
                    throw;
                }
            },
            core::EValidationError);
    }
    // Authorised: one log line, then the cancellation.
    const int id = Pedido("V", "A");
    // Gives the supervisor's approval; the code 5 appears in the log as "005".
    autorizacoes->resposta = TAutorizacao{5, "SUPERVISOR"};
    {
        ui::test::ScriptedDialogs dialogos;
        // The order of the script matters: first the question, then the message of success.
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido", pergunta, ui::mrYes)
            .ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido", "O Pedido foi cancelado com sucesso!");
        EXPECT_TRUE(lista.Cancelar(Linha(lista, id)));
    }
    EXPECT_EQ(Status(id), "C");
    EXPECT_EQ(logs, std::vector<std::string>{
                        rtl::Format("Autorizado cancelamento do DAV-ORC por 005-SUPERVISOR. Nº DAV = %.10d", id)});
    // With the right: no log line; No asked: nothing happens.
    logs.clear();
    // The rights object is shared with the list, so a right added now applies to the list that
    // already exists.
    autorizacoes->direitos.insert("P_CANC_PEDI");
    // A finalised order can be cancelled too; being settled is what prevents it.
    const int outro = Pedido("V", "P");
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido", pergunta, ui::mrNo);
        EXPECT_FALSE(lista.Cancelar(Linha(lista, outro)));
    }
    EXPECT_EQ(Status(outro), "P");
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar Pedido", pergunta, ui::mrYes)
            .ExpectMessage(ui::MsgIcon::Information, "Cancelar Pedido", "O Pedido foi cancelado com sucesso!");
        EXPECT_TRUE(lista.Cancelar(Linha(lista, outro)));
    }
    EXPECT_EQ(Status(outro), "C");
    // The log records only approvals given by someone else, so a user acting on their own right
    // leaves no line.
    EXPECT_TRUE(logs.empty());
}

TEST_F(ListaRoderadTest, ReversingACancelledOrderAsksAndNeedsTheRight) {
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    const int aberto = Pedido("V", "A");
    TListaRoderad lista('V', ambiente);
    // An order that is not cancelled is rejected at once. No dialog has been scripted at this
    // point, so the refusal comes before the question.
    EXPECT_THROW(lista.Estornar(Linha(lista, aberto)), core::EValidationError);
    const int id = Pedido("V", "C");
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Estornar", "Confirma o estorno do pedido?", ui::mrYes);
        // Here the question does come first: the user answers Yes and the missing right is found
        // afterwards. No supervisor's answer was prepared, so the request is refused and the order
        // stays cancelled.
        EXPECT_THROW(lista.Estornar(Linha(lista, id)), core::EValidationError);  // no right, refused
    }
    EXPECT_EQ(Status(id), "C");
    autorizacoes->direitos.insert("P_ESTO_PEDI");
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Estornar", "Confirma o estorno do pedido?", ui::mrYes);
        EXPECT_TRUE(lista.Estornar(Linha(lista, id)));
    }
    // A reversed order goes back to open, whichever status it had before it was cancelled.
    EXPECT_EQ(Status(id), "A");
}

TEST_F(ListaRoderadTest, TheWindowListsChoosesAndReturnsTheRow) {
    // With the right to view DAVs, opening the row needs no supervisor, so no dialog has to be
    // scripted.
    autorizacoes->direitos = {"P_VISUAL_DAV", "PED_OUTROS_VEND"};
    const int id = Pedido("V", "A");
    // The window takes the environment when it is constructed, so the user must be changed before
    // that.
    ambiente.codUsuario = 0;
    TfrmListaRoderad w('V', ambiente);
    EXPECT_EQ(w.windowTitle().toStdString(), "Lista de Roderad");
    // The dates are set to the day of the fixture's orders before searching.
    Controle<ui::TCaixaDataCalendario>(w, "dtpInicio")->setDate(QDate(2024, 3, 5));
    Controle<ui::TCaixaDataCalendario>(w, "dtpFim")->setDate(QDate(2024, 3, 5));
    w.btnAtualizarClick();
    // The position is looked up by id, since the list may hold other orders of the same day. It
    // stays at -1 if the order is absent, which the assertion below catches before it is used.
    int linha = -1;
    for (std::size_t i = 0; i < w.Linhas().size(); ++i)
        if (w.Linhas()[i].id == id) linha = static_cast<int>(i);
    ASSERT_GE(linha, 0);
    EXPECT_FALSE(Controle<QTableView>(w, "dbgResultados")->isColumnHidden(1)) << "the # column is shown to user 0";
    w.SelecionarLinha(linha);
    EXPECT_TRUE(Controle<QPushButton>(w, "btnEditar")->isEnabled());
    // Reversing is meant for cancelled orders, so the button stays off for an open one.
    EXPECT_FALSE(Controle<QPushButton>(w, "btnEstornar")->isEnabled());
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty()) {
        w.show();
        w.resize(1180, 600);  // the offscreen screen is smaller than a station's
        w.grab().save(capturas + "/TfrmListaRoderad.png");
        // Hidden again so that the rest runs the same way whether or not a picture was taken.
        w.hide();
    }
    // Opens the chosen row as the user would. On success the window closes as accepted, and the
    // caller reads the id and the read-only flag from it.
    w.actAbrirExecute();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.IdSelecionado(), id);
    EXPECT_FALSE(w.SomenteLeitura());
}

// The invoicing status column is wide enough for its heading and for its
// longest text in the bold font of rows with pending conferences.
TEST_F(ListaRoderadTest, TheInvoicingStatusColumnFitsItsHeadingAndTexts) {
    TfrmListaRoderad w('V', ambiente);
    w.show();
    // The column is found by its heading, so that moving columns does not break the test; -1 means
    // it was not found.
    int coluna = -1;
    auto* modelo = Controle<QTableView>(w, "dbgResultados")->model();
    for (int i = 0; i < modelo->columnCount(); ++i)
        if (modelo->headerData(i, Qt::Horizontal).toString() == "Status Fat.") coluna = i;
    ASSERT_GE(coluna, 0);
    // Bold text is wider than normal text in the same font, so the width is measured for the more
    // demanding of the two.
    QFont negrito = Controle<QTableView>(w, "dbgResultados")->font();
    negrito.setBold(true);
    const int largura = Controle<QTableView>(w, "dbgResultados")->columnWidth(coluna);
    // The text must fit with six pixels to spare, which leaves room for the margins of the cell.
    EXPECT_GT(largura, QFontMetrics(negrito).horizontalAdvance("Ag. Faturamento") + 6);
    EXPECT_GT(largura, QFontMetrics(Controle<QTableView>(w, "dbgResultados")->horizontalHeader()->font())
                               .horizontalAdvance("Status Fat.") +
                           6);
    w.hide();
}

// The list's statement as it was first written: every row made unique by
// "distinct" over the reference joins and a grouped count of the items awaiting
// the WMS entry conference. The statement in use must give the same rows.
constexpr const char* kSqlListaAnterior =
    "with it_conferencia_entrada as (\n"
    " select\n"
    "  i.pedido_id, cast(count(*) as integer) qtd_reg\n"
    " from\n"
    "  itemspedido i\n"
    " where\n"
    "  i.conferencia_id_ent_wms is not null\n"
    "  and i.status = 'F'\n"
    " group by 1\n"
    " )\n"
    "select distinct p.id, p.numero, p.nomecliente, p.dataemissao, \n"
    " p.status, v.aapelido, p.valorpedido, p.formapgto, p.cliente_id, \n"
    " p.acodbanco, pu.pedido_id, pu2.pedido_id_orig, p.observacao, p.lfaturado, \n"
    " f.descricao desc_pgto, p.tipo, p.rendiva_transacao_id, p.rendiva_transacao_canc_id, \n"
    " 'T' enviar_email, 'T' aprovar_orcamento, coalesce(icf.qtd_reg, 0) conf_ent_pend \n"
    "from \n"
    " pedidos p left join vendedores v on (p.vendedor_id = v.acodvendedor) \n"
    " left join formas_pgto f on (p.formapgto = f.codigo) \n"
    " left join roderad_unificados pu on (p.id = pu.pedido_id) \n"
    " left join roderad_unificados pu2 on (p.id = pu2.pedido_id_orig) \n"
    " left join it_conferencia_entrada icf on (p.id = icf.pedido_id) \n";

using TLinhasBrutas = std::vector<std::vector<std::string>>;

// Runs a statement with the parameters of a built query and returns the rows as text, to let two
// statements be compared value by value. The flag reports whether the numbers came in rising
// order, with equal neighbours allowed: 5, 7, 7 passes and 7, 5 does not.
TLinhasBrutas Executar(const std::string& sql, const TConsultaLista& c, bool& emOrdemDeNumero) {
    auto& banco = brevanto::Connection->Database();
    // A read-only transaction of its own, so the comparison does not touch the one the program is
    // using.
    db::Transaction tx(banco, {"read_committed", "rec_version", "nowait", "read"});
    tx.Start();
    db::Statement st(banco, tx, sql);
    // Parameters are bound by name, which lets both statements use the same list even though their
    // text differs.
    for (const auto& [nome, valor] : c.parametros) st.SetParam(nome, valor);
    st.Open();
    TLinhasBrutas r;
    emOrdemDeNumero = true;
    while (st.Fetch()) {
        std::vector<std::string> l;
        // Both statements return 21 columns in the same order. A null is written as a visible
        // mark, so it cannot be mistaken for an empty text.
        for (int i = 0; i < 21; ++i) l.push_back(st.Value(i).IsNull() ? "<null>" : st.Value(i).AsString());
        // Column 1 is the order number. It is compared with the row before it, before the new row
        // is stored.
        if (!r.empty() && std::stoi(r.back()[1]) > std::stoi(l[1])) emOrdemDeNumero = false;
        r.push_back(std::move(l));
    }
    st.Close();
    tx.Commit();
    return r;
}

// Runs the old and the new statement with the same filters over data chosen to trip a rewrite:
// joins that would repeat a row, references that lead nowhere, and counts with items that must be
// left out.
TEST_F(ListaRoderadTest, TheStatementGivesTheRowsOfTheOneFirstWritten) {
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    // A merging order with two merged orders; a merged order; items awaiting
    // the WMS entry conference (two), one already checked, one without a
    // conference; orders of another salesperson, of an unknown payment method,
    // of an unknown salesperson, a repeated number.
    const int unificador = Pedido("V", "U"), unificado1 = Pedido("V", "C"), unificado2 = Pedido("V", "C");
    // Salespeople 2 and 99 test the join in two ways: one belongs to somebody else, the other is
    // not registered. In both cases the order must stay in the list.
    const int conferencia = Pedido("V", "P"), outro = Pedido("V", "A", 2), semVendedor = Pedido("V", "A", 99);
    const int repetido = Pedido("V", "A");
    ExecutarFora(rtl::Format("insert into roderad_unificados (pedido_id, pedido_id_orig) values (%d, %d)", unificador,
                             unificado1));
    ExecutarFora(rtl::Format("insert into roderad_unificados (pedido_id, pedido_id_orig) values (%d, %d)", unificador,
                             unificado2));
    // Of the four items, only the first two have status "F" together with a conference. The third
    // has another status and the fourth no conference, so the expected count is 2.
    for (auto [item, status, conf] : {std::tuple{1, "F", "'C1'"}, std::tuple{2, "F", "'C2'"},
                                      std::tuple{3, "E", "'C3'"}, std::tuple{4, "F", "null"}})
        ExecutarFora(rtl::Format(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, status, "
            "conferencia_id_ent_wms) values (%d, %d, '01', 'P0005', 1, 1, '%s', %s)",
            conferencia, item + 100, status, conf));
    // No payment method has this code, so the description has to come back empty without the order
    // disappearing.
    ExecutarFora(rtl::Format("update roderad set formapgto = 'ZZ' where id = %d", outro));
    // Gives a second order the number of the merging one. A search by that number must return
    // both, and their order relative to each other is not fixed.
    ExecutarFora(rtl::Format("update roderad set numero = %d where id = %d", unificador, repetido));
    (void)semVendedor;

    TListaRoderad lista('V', ambiente);
    // By day, by status with position 0 for every one, by number and by name.
    std::vector<TFiltroLista> filtros(4);
    filtros[0] = Dia();
    filtros[1].campo = TCampoFiltro::Status;
    filtros[1].status = 0;
    filtros[2].campo = TCampoFiltro::Numero;
    filtros[2].numero = unificador;
    filtros[3].campo = TCampoFiltro::Nome;
    filtros[3].nome = "CLIENTE";
    for (std::size_t i = 0; i < filtros.size(); ++i) {
        SCOPED_TRACE("filter " + std::to_string(i));
        const TConsultaLista c = lista.MontarConsulta(filtros[i]);
        // Marks where the shared part begins. What comes before it is the part that was rewritten;
        // the conditions and the ordering come after it.
        const std::size_t onde = c.sql.find("\nwhere ");
        ASSERT_NE(onde, std::string::npos);
        bool ordemNova = false, ordemAnterior = false;
        TLinhasBrutas nova = Executar(c.sql, c, ordemNova);
        // Joins the old beginning to the new conditions. One is added to skip the line break,
        // since the old text already ends with one.
        TLinhasBrutas anterior = Executar(kSqlListaAnterior + c.sql.substr(onde + 1), c, ordemAnterior);
        EXPECT_TRUE(ordemNova) << "ordered by number";
        // Two empty results would be equal and prove nothing, so at least one row is required.
        ASSERT_FALSE(nova.empty());
        // Orders of one number may come in either order.
        std::sort(nova.begin(), nova.end());
        // Both lists are sorted by their full contents, so that rows sharing a number line up and
        // only real differences remain.
        std::sort(anterior.begin(), anterior.end());
        EXPECT_EQ(nova, anterior);
        // The reference columns and the count came through.
        for (const auto& l : nova) {
            const int id = std::stoi(l[0]);
            if (id == unificador) {
                EXPECT_EQ(l[10], std::to_string(unificador));
            }
            if (id == unificado1) {
                EXPECT_EQ(l[11], std::to_string(unificado1));
            }
            if (id == conferencia) {
                EXPECT_EQ(l[20], "2");
            }
        }
    }
    // The rules' reading of it.
    const std::vector<TLinhaLista> linhas = lista.Pesquisar(filtros[2]);
    ASSERT_EQ(linhas.size(), 2u);
    for (const TLinhaLista& l : linhas) {
        SCOPED_TRACE(l.id);
        if (l.id == unificador) {
            EXPECT_EQ(l.pedidoIdUnificado, unificador);
        } else {
            // The second order has the same number but takes part in no merge, so the field must
            // be empty and not zero.
            EXPECT_FALSE(l.pedidoIdUnificado.has_value());
        }
    }
}

// Every field of a row comes as stored and an absent one empty, alike from the
// rules' search and from the window, which reads a batch at a time; the grid
// shows them formatted.
TEST_F(ListaRoderadTest, TheRowsCarryEveryFieldAsStored) {
    // The order left blank has no salesperson, so it can be seen only with the right to see those
    // of others.
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    ExecutarFora("insert into vendedores (acodvendedor, anome, aapelido) values (41, 'VENDEDOR 41', 'ZECA')");
    const int cheio = Pedido("V", "A", 41), vazio = Pedido("V", "I", 41);
    // Fills the fields with accents, an apostrophe, cents and a time of day, where a conversion
    // would be most likely to lose something.
    ExecutarFora(
        rtl::Format("update roderad set nomecliente = 'JOÃO D''ÁVILA', dataemissao = '2024-03-05 14:30:15', "
                    "valorpedido = 1234.56, cliente_id = 2, observacao = 'ENTREGAR À TARDE', lfaturado = "
                    "'T', rendiva_transacao_id = 4321 where id = %d",
                    cheio));
    // Everything that may be empty is set to null. The id, number, type and status are left, since
    // the search needs them.
    ExecutarFora(
        rtl::Format("update roderad set nomecliente = null, dataemissao = null, valorpedido = null, "
                    "formapgto = null, cliente_id = null, observacao = null, rendiva_transacao_id = null, "
                    "vendedor_id = null where id = %d",
                    vazio));
    // One link serves both rows: the full order is the one that merges, and the blank one is the
    // one merged into it.
    ExecutarFora(
        rtl::Format("insert into roderad_unificados (pedido_id, pedido_id_orig) values (%d, %d)", cheio, vazio));
    ExecutarFora(
        rtl::Format("insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, "
                    "status, conferencia_id_ent_wms) values (%d, 1, '01', 'P0005', 1, 1, 'F', 'C9')",
                    cheio));

    TLinhaLista a;
    a.id = a.numero = cheio;
    a.nomeCliente = "JOÃO D'ÁVILA";
    // Date and time of day are encoded separately and added up to one value.
    a.dataEmissao = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 30, 15, 0);
    a.status = "A";
    a.apelido = "ZECA";
    a.valorPedido = 1234.56;
    // Payment method and type are not part of the update above; they come from the way the fixture
    // creates an order.
    a.formaPgto = "03";
    a.clienteId = 2;
    a.observacao = "ENTREGAR À TARDE";
    a.faturado = true;
    a.descPgto = "CREDIARIO";
    a.tipo = "V";
    a.pedidoIdUnificado = cheio;
    a.rendivaTransacaoId = 4321;
    a.conferenciasPendentes = 1;
    // Fields not assigned here keep their defaults, which is what a null in the table must turn
    // into.
    TLinhaLista b;
    b.id = b.numero = vazio;
    b.status = "I";
    b.tipo = "V";
    b.pedidoIdOrigem = vazio;  // merged into another

    // The list and the window are two separate readers of the same orders, and their rows have to
    // agree.
    TListaRoderad lista('V', ambiente);
    TfrmListaRoderad w('V', ambiente);
    for (const TLinhaLista& esperada : {a, b}) {
        SCOPED_TRACE(esperada.id);
        // The value of the filter type is also its position in the combo box, so the two must be
        // kept in the same order.
        Controle<QComboBox>(w, "cboCampo")->setCurrentIndex(static_cast<int>(TCampoFiltro::Numero));
        Controle<QLineEdit>(w, "edtPedido_Id")->setText(QString::number(esperada.id));
        w.btnAtualizarClick();
        // The two orders have different numbers, so a search by one of them must give a single
        // row.
        ASSERT_EQ(w.Linhas().size(), 1u);
        // The same checks run on the row from the rules and on the one from the window.
        for (const TLinhaLista& l : {Linha(lista, esperada.id), w.Linhas().front()}) {
            EXPECT_EQ(l.id, esperada.id);
            EXPECT_EQ(l.numero, esperada.numero);
            EXPECT_EQ(l.nomeCliente, esperada.nomeCliente);
            // The date is a sum of two fractions, so it is compared with a small tolerance and not
            // for exact equality.
            EXPECT_NEAR(l.dataEmissao, esperada.dataEmissao, 1e-9);
            EXPECT_EQ(l.status, esperada.status);
            EXPECT_EQ(l.apelido, esperada.apelido);
            EXPECT_EQ(l.valorPedido, esperada.valorPedido);
            EXPECT_EQ(l.formaPgto, esperada.formaPgto);
            EXPECT_EQ(l.clienteId, esperada.clienteId);
            EXPECT_EQ(l.observacao, esperada.observacao);
            EXPECT_EQ(l.faturado, esperada.faturado);
            EXPECT_EQ(l.descPgto, esperada.descPgto);
            EXPECT_EQ(l.tipo, esperada.tipo);
            EXPECT_EQ(l.pedidoIdUnificado, esperada.pedidoIdUnificado);
            EXPECT_EQ(l.pedidoIdOrigem, esperada.pedidoIdOrigem);
            EXPECT_EQ(l.rendivaTransacaoId, esperada.rendivaTransacaoId);
            EXPECT_EQ(l.conferenciasPendentes, esperada.conferenciasPendentes);
        }
    }
    // The grid's texts of the full row.
    Controle<QLineEdit>(w, "edtPedido_Id")->setText(QString::number(cheio));
    // The loop ended on the blank order, so the full one is searched again to put it in row 0.
    w.btnAtualizarClick();
    const QAbstractItemModel* m = Controle<QTableView>(w, "dbgResultados")->model();
    std::vector<std::string> textos;
    for (int c = 0; c < m->columnCount(); ++c) textos.push_back(m->index(0, c).data().toString().toStdString());
    // One text for each column, in the order shown. The number is padded to six digits, so 42
    // would read 000042; the amount uses a dot for thousands and a comma for cents; the date is
    // shown without its time.
    const std::vector<std::string> esperados = {"\u2709",
                                                std::to_string(cheio),
                                                rtl::Format("%.6d", cheio),
                                                "JOÃO D'ÁVILA",
                                                "ZECA",
                                                "05/03/2024",
                                                "1.234,56",
                                                brevanto::TBaseRoderad::DescricaoDoStatus("A", false),
                                                "Faturado",
                                                "ENTREGAR À TARDE",
                                                "CREDIARIO"};
    EXPECT_EQ(textos, esperados);
}

// A search of many rows: the window shows the first page at once, reads the
// rest while idle or when the grid scrolls to the end, and a commit of the
// program's transaction meanwhile loses nothing.
TEST_F(ListaRoderadTest, TheWindowShowsTheFirstRowsAndReadsTheRestAfterwards) {
    autorizacoes->direitos = {"P_VER_TODOS_F11", "PED_OUTROS_VEND"};
    // Large enough to need three reads: the first page of 100, a batch of 500 and a last one of
    // 130.
    constexpr int kTotal = 730;
    {
        // The rows are inserted and committed over a connection of their own, so they are visible
        // to the program's connection as ordinary stored data.
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement st(*d, tx);
        st.SetParamCheck(false);  // the block's own variable is no parameter
        // The counter is raised before the insert, so ids and numbers run from 90001 to 90730. The
        // day differs from that of the other orders, so the counts below include only these.
        st.SetSQL(rtl::Format(
            "execute block as declare i integer = 0; begin while (i < %d) do begin i = i + 1; insert into roderad "
            "(id, numero, tipo, status, acodempresa, nomecliente, dataemissao, valorpedido, formapgto, lfaturado, "
            "vendedor_id) values (90000 + :i, 90000 + :i, 'V', 'A', '01', 'CLIENTE ' || :i, timestamp "
            "'2024-04-10 10:00:00', 1, '03', 'F', 1); end end",
            kTotal));
        st.Execute();
        tx.Commit();
    }
    TfrmListaRoderad w('V', ambiente);
    Controle<ui::TCaixaDataCalendario>(w, "dtpInicio")->setDate(QDate(2024, 4, 10));
    Controle<ui::TCaixaDataCalendario>(w, "dtpFim")->setDate(QDate(2024, 4, 10));
    w.btnAtualizarClick();
    // The search returns with the first page alone, and LendoLinhas tells that more is to come.
    ASSERT_EQ(w.Linhas().size(), 100u);
    EXPECT_TRUE(w.LendoLinhas());
    EXPECT_EQ(w.Linhas().front().numero, 90001);
    EXPECT_EQ(Controle<QTableView>(w, "dbgResultados")->model()->rowCount(), 100);

    // The program's transaction commits meanwhile; the rest still comes, in
    // order, when the window is idle.
    brevanto::Connection->Transaction().Commit();
    brevanto::Connection->Transaction().Start();
    // Each pass lets the window do some of its idle reading. The limit of 100 passes makes the
    // test fail, not hang, if the reading does not finish.
    for (int i = 0; i < 100 && w.LendoLinhas(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(w.LendoLinhas());
    ASSERT_EQ(w.Linhas().size(), static_cast<std::size_t>(kTotal));
    // Position i must hold number 90001 + i, so this finds a row that was lost, repeated or out of
    // place where the two batches meet.
    for (std::size_t i = 0; i < w.Linhas().size(); ++i) ASSERT_EQ(w.Linhas()[i].numero, 90001 + int(i));
    EXPECT_EQ(Controle<QLabel>(w, "pnlStatus0")->text().toStdString(), "Qtde: 00730");
    EXPECT_EQ(Controle<QTableView>(w, "dbgResultados")->model()->rowCount(), kTotal);

    // A row far down stays chosen across a new search: it is chosen again when
    // its batch arrives.
    w.SelecionarLinha(650);
    w.btnAtualizarClick();
    // No events are processed between the search and this line, so idle reading has not added rows
    // yet. The grid must shrink to the first page as well.
    ASSERT_EQ(w.Linhas().size(), 100u);
    EXPECT_EQ(Controle<QTableView>(w, "dbgResultados")->model()->rowCount(), 100);
    for (std::size_t i = 0; i < w.Linhas().size(); ++i) ASSERT_EQ(w.Linhas()[i].numero, 90001 + int(i));
    // Reads what is left in one go, without waiting for the window to be idle.
    w.BuscarTodas();
    ASSERT_EQ(w.Linhas().size(), static_cast<std::size_t>(kTotal));
    EXPECT_EQ(Controle<QTableView>(w, "dbgResultados")->model()->rowCount(), kTotal);
    for (std::size_t i = 0; i < w.Linhas().size(); ++i) ASSERT_EQ(w.Linhas()[i].numero, 90001 + int(i));
    // Checks that a row is chosen before reading its id.
    ASSERT_NE(w.LinhaAtual(), nullptr);
    EXPECT_EQ(w.LinhaAtual()->id, 90651);

    // Scrolling to the end asks for the next batch at once.
    w.btnAtualizarClick();
    auto* modelo = Controle<QTableView>(w, "dbgResultados")->model();
    ASSERT_TRUE(modelo->canFetchMore(QModelIndex()));
    // This is the call Qt's view makes when scrolled to the end. It brings one batch: 100 + 500 =
    // 600 rows.
    modelo->fetchMore(QModelIndex());
    EXPECT_EQ(w.Linhas().size(), 600u);
    EXPECT_EQ(modelo->rowCount(), 600);
    // The last batch is a short one of 130 rows. With 730 read, the model must report that nothing
    // is left, or the view would go on asking.
    modelo->fetchMore(QModelIndex());
    EXPECT_EQ(w.Linhas().size(), static_cast<std::size_t>(kTotal));
    EXPECT_FALSE(modelo->canFetchMore(QModelIndex()));
    EXPECT_EQ(Controle<QLabel>(w, "pnlStatus0")->text().toStdString(), "Qtde: 00730");
}

}  // namespace
}  // namespace roderad
