// Finalising, printing, the picking list, the e-mail and the WMS goods
// checking of an order on a fresh database, headless: the rows a finalisation
// leaves (status, history, log lines, merged orders), the checks that refuse
// it and leave the document as it was, and the calls that reach the
// document-output and WMS services (fakes of their interfaces).
#include "roderad/pedido/uFinalizacaoPedido.h"

#include <gtest/gtest.h>

#include "brevanto/uEstoqueIntf.h"
#include "brevanto/uWmsServicosIntf.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uConferenciaWmsPedido.h"
#include "roderad/pedido/uFabricaPedidos.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/Format.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/EditorTeste.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad::teste {
namespace {

// Stands in for the document output: it records the calls it gets in `chamadas`, in order, and
// answers from the two flags below. `CorpoEmail` is the exception: it records nothing, and its
// text is seen later as the last part of the `EnviarEmail` entry.
class TSaidaFake : public ISaidaDocumentosPedido {
public:
    // The answer `Imprimir` gives. False plays a print that was declined, after which the order
    // must stay unmarked: `limpresso` keeps "F" and no "PEDIDO IMPRESSO" history line appears.
    bool imprime = true;
    bool falhaRomaneio = false;
    std::vector<std::string> chamadas;
    bool Imprimir(TEditorPedido& editor) override {
        // The " *" suffix is added when the editor's printing flag is on at the moment of the
        // call. That lets a test prove the flag was set during the print, although it is off again
        // by the time the test can look.
        chamadas.push_back("imprimir " + std::to_string(editor.Pedido().GetNumero()) +
                           (editor.Pedido().GetImprimindo() ? " *" : ""));
        return imprime;
    }
    void ImprimirRomaneio(std::int32_t, bool completo) override {
        chamadas.push_back(completo ? "romaneio completo" : "romaneio parcial");
        // Thrown after the entry was recorded, so a failed picking list still shows in `chamadas`
        // as an attempt.
        if (falhaRomaneio) throw rtl::Exception("Impressora desligada");
    }
    // The finalisation code builds the e-mail from these three variables. The company's name and
    // the document's description become the subject, "LOJA - DAV Nº 1", and the customer's address
    // becomes the recipient. Changing a value here changes the string expected in
    // EmailComOPdfDoPedido.
    TEmailPedido DocumentoEmail(std::int32_t) override {
        chamadas.push_back("pdf");
        TEmailPedido e;
        e.anexo = "/tmp/DAV_1.pdf";
        e.variaveis = core::TBundle::Create();
        e.variaveis->SetString("Empresa.Fantasia", "LOJA");
        e.variaveis->SetString("Pedido.DescrComplTipo", "DAV Nº 1");
        e.variaveis->SetString("Cliente.Email", "c@x.br");
        return e;
    }
    // Puts the document type and one variable in the text, so the recorded message shows both that
    // the type was passed ("V" for a DAV) and that the bundle from `DocumentoEmail` reached this
    // call.
    std::string CorpoEmail(const std::string& tipo, const std::shared_ptr<core::IBundle>& v) override {
        return "<p>" + tipo + " " + v->GetString("Cliente.Email") + "</p>";
    }
    void EnviarEmail(const std::string& assunto, const std::string& anexo, const std::string& destinatario,
                     const std::string& mensagem) override {
        // The four arguments go into one entry separated by bars, so a single comparison checks
        // them all and their order.
        chamadas.push_back(assunto + "|" + anexo + "|" + destinatario + "|" + mensagem);
    }
};

// The WMS service as the order window sees it, scripted.
class TWmsFake : public brevanto::IWmsConferenciaMercadoriasServicos {
public:
    // Borrowed from the fixture, which owns the list. The recording methods use it without a null
    // check, so `SetUp` assigns it before the fake is registered as the service.
    std::vector<std::string>* chamadas = nullptr;
    // Makes `ProcessarConferencias` and `BloquearPedidoWms` throw once their call is recorded.
    // `DesbloquearPedidoWms` ignores it, so an unlock succeeds whatever the flag says.
    bool falhar = false;
    // The answer to whether an entry checking has finished. With true,
    // VerificarConferenciasEntrada moves the waiting item from "F" to "C".
    bool concluida = true;
    std::function<void(const std::string&)> mensagem;
    bool VerificarConferenciaEntrada(const std::string& id) override {
        chamadas->push_back("entrada " + id);
        return concluida;
    }
    // The two product calls leave no entry, so a test that compares the whole `chamadas` list does
    // not notice them.
    void ObterOuCriarProduto(const std::string&, const std::string&, std::string&, const std::string&,
                             const std::string&) override {}
    void AtualizarProduto(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
    bool ProcessarConferencias(std::int32_t id) override {
        // The message goes out before the call is recorded, which is why the expected lists have
        // "msg ..." ahead of "processar ...". The guard allows the fake to be used when no
        // callback was given through `SetOnMensagem`.
        if (mensagem) mensagem("Enviando o Pedido/OS para wms... ");
        chamadas->push_back("processar " + std::to_string(id));
        if (falhar) throw rtl::Exception("servidor fora do ar");
        return true;
    }
    bool BloquearPedidoWms(std::int32_t id) override {
        chamadas->push_back("bloquear " + std::to_string(id));
        if (falhar) throw rtl::Exception("servidor fora do ar");
        return true;
    }
    bool DesbloquearPedidoWms(std::int32_t id) override {
        chamadas->push_back("desbloquear " + std::to_string(id));
        return true;
    }
    void SetOnMensagem(std::function<void(const std::string&)> evento) override { mensagem = std::move(evento); }
};

// Plays the person at the counter: each permission is granted, `Autorizar` yields no
// authorisation, and a request for the supervisor's password gets whatever `resposta` holds. Tests
// steer the supervisor through that one field and count the requests in `pedidos`.
class TSupervisor : public IAutorizacoesPedido {
public:
    // The name of the supervisor who agreed; empty means refused or cancelled. The name ends up in
    // the log, as in "autorizado por: (MARIA)".
    std::optional<std::string> resposta;
    // Counts requests whether granted or refused, so one refusal followed by one grant gives 2,
    // and 0 proves that nobody was asked.
    int pedidos = 0;
    bool TemPermissao(const std::string&) override { return true; }
    std::optional<TAutorizacao> Autorizar(const std::string&, const std::string&) override { return std::nullopt; }
    // What the last request said it authorises.
    std::string motivo;
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string& m) override {
        motivo = m;
        ++pedidos;
        return resposta;
    }
};

// Wires an order editor to the fakes. The reservation hook, the progress window callbacks and the
// WMS fake all write to the one list `chamadas_`, so a test can check the order of steps across
// them; the document output keeps its own list in `saida_`. Tests take an editor from a factory
// with `Ambiente()`, save it through `Salvo`, and run a TFinalizacaoPedido built with
// `Finalizacao()`.
class FinalizacaoPedidoTest : public brevanto::teste::ProdutosTest {
protected:
    static void SetUpTestSuite() {
        ProdutosTest::SetUpTestSuite();
        // The product that `Item` posts. It is inserted once for the suite, after the base class
        // has done its own set-up, and must exist before an order with an item is saved.
        InserirProduto("7890", "1", 10.0);
    }
    void SetUp() override {
        // A fixed clock makes dates repeatable: `rtl::Now()` is 10 March 2026, 10:00, for the
        // whole test. SeparacaoDeUmPedidoEmAndamento relies on it, since its picking list dated 11
        // March must be later than the items.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0); });
        wms_ = std::make_shared<TWmsFake>();
        wms_->chamadas = &chamadas_;
        // The factory that the code under test uses to get its WMS service. It hands out the same
        // fake each time and records the end point read from the bundle, so a "servico ..." entry
        // shows both that a service was asked for and that `endPointWms` reached it.
        brevanto::RegistrarWmsConferenciaMercadoriasServicos(
            [this](const std::shared_ptr<brevanto::IConnectionSession>&, const std::shared_ptr<core::IBundle>& b) {
                chamadas_.push_back("servico " + b->GetString("server.end_point"));
                return wms_;
            });
        TAmbienteConferenciaWms a;
        a.conexao = brevanto::Connection.get();
        a.endPointWms = "http://127.0.0.1:9/";
        // The three callbacks tag their entries: "progresso" when the window opens, "msg" for a
        // text shown in it and "fim" when it closes. A "progresso" without its "fim" would show a
        // window left open.
        a.abrirProgresso = [this](const std::string& m) { chamadas_.push_back("progresso " + m); };
        a.fecharProgresso = [this] { chamadas_.push_back("fim"); };
        a.mostrarProgresso = [this](const std::string& m) { chamadas_.push_back("msg " + m); };
        // Built last because it takes the finished environment, callbacks included.
        // `Finalizacao()` then lends it out as a raw pointer.
        conferencia_ = std::make_unique<TConferenciaWmsPedido>(a);
    }
    void TearDown() override {
        // The registered factory captured `this`, and the registration outlives the fixture.
        // Replacing it with an empty function, and giving the clock back, keeps the next test from
        // calling into a destroyed object or seeing a frozen date.
        brevanto::RegistrarWmsConferenciaMercadoriasServicos({});
        rtl::SetClock({});
    }

    // Returned by value so a test can change parameters or hooks before moving it into a factory.
    // Calls share `supervisor_`, while each gets its own TSalvamentoPedido on the common
    // connection. The reservation hook records the order's id and ignores its second argument.
    TAmbienteEditorPedido Ambiente() {
        TAmbienteEditorPedido a;
        a.usuarioCodigo = 7;
        a.salvamento = std::make_shared<TSalvamentoPedido>(*brevanto::Connection);
        a.autorizacoes = supervisor_;
        a.refazerReservas = [this](std::int32_t id, bool) { chamadas_.push_back("reservas " + std::to_string(id)); };
        return a;
    }
    // The connection and the WMS checking are borrowed pointers that must outlive the
    // TFinalizacaoPedido built from them; the fixture holds the second in `conferencia_`. The
    // optional hooks stay empty here and are filled in by the tests that need them.
    TAmbienteFinalizacao Finalizacao() {
        TAmbienteFinalizacao f;
        f.conexao = brevanto::Connection.get();
        f.saida = saida_;
        f.conferenciaWms = conferencia_.get();
        return f;
    }
    static void Item(TEditorPedido& editor, double valor = 10) {
        TItemPedidoLinha i;
        // The next id follows the greatest in the document, so the first item of a new order is 1
        // and the second is 2. BloqueioEConferenciasDeEntradaNoWms looks its items up by those
        // numbers.
        i.ITEM_ID = editor.Documento().MaiorItemId() + 1;
        i.PRODUTO_ID = "7890";
        i.QTDE = 1;
        i.VALORUNIT = valor;
        i.ACODEMPRESA = "01";
        i.AUNIDADE = "UN";
        i.TIPOPRODUTO = "1";
        i.DATAINCLUSAO = rtl::Now();
        editor.Documento().AdicionarItem(i);
        // The totals have to be recalculated after the item is added, because the payment checks
        // compare against them: an order of 90 given another item of 10 must stand at 100 before
        // it is saved.
        editor.Totais().AtualizarTotais();
    }
    // A document of the type with one item, saved as after its first post.
    std::unique_ptr<TEditorPedido> Salvo(std::unique_ptr<TEditorPedido> editor, double valor = 10) {
        // The name shows up in the finalisation's log line, "Cliente: 00000 - CONSUMIDOR", so the
        // two texts must be changed together.
        editor->Documento().Cabecalho().NOMECLIENTE = "CONSUMIDOR";
        Item(*editor, valor);
        // Saving before handing the editor back gives the order a stored row and an ID, which
        // `Id`, `Status` and `Historico` depend on.
        editor->Salvar();
        return editor;
    }
    // Builds a payment method without reading one from the database. `prazoMax` is the longest
    // average term allowed: with 30, an instalment 45 days away needs the supervisor, while tests
    // about other rules pass 60 or 90 with a 30-day instalment to keep that question out of the
    // way.
    static TFormaPgtoPedido Forma(const std::string& codigo, bool aVista, int prazoMax = 0) {
        TFormaPgtoPedido f;
        f.codigo = codigo;
        f.descricao = "FORMA " + codigo;
        f.aVista = aVista;
        f.prazoMedMax = prazoMax;
        return f;
    }
    // The ID is dereferenced unchecked, so call this once the document has been saved.
    static std::string Id(TEditorPedido& e) { return std::to_string(*e.Documento().Cabecalho().ID); }
    // Queries the stored row and not the editor's copy. Several tests compare this with
    // `Cabecalho().STATUS`, because a failed finalisation has to leave both as they were.
    static std::string Status(TEditorPedido& e) {
        return ValorFora("select status from roderad where id = " + Id(e)).AsString();
    }
    // Counts history lines whose text matches exactly. Where the text holds amounts that vary, the
    // tests use their own query with LIKE.
    static std::int64_t Historico(TEditorPedido& e, const std::string& texto) {
        return Contagem("select count(*) from roderad_hist where pedido_id = " + Id(e) + " and observacoes = '" +
                        texto + "'");
    }

    // Declared first so that it is destroyed last: the WMS fake holds a pointer to it and the
    // callbacks inside `conferencia_` write to it.
    std::vector<std::string> chamadas_;
    std::shared_ptr<TWmsFake> wms_;
    std::shared_ptr<TSaidaFake> saida_ = std::make_shared<TSaidaFake>();
    std::shared_ptr<TSupervisor> supervisor_ = std::make_shared<TSupervisor>();
    std::unique_ptr<TConferenciaWmsPedido> conferencia_;
};

// The main road of a DAV: saved after its item, then F8.
TEST_F(FinalizacaoPedidoTest, DAVFinalizadoDeixaAsLinhasDoPedido) {
    auto editor = Salvo(NovoDAV(Ambiente(), false));
    editor->DefinirFormaPgto(Forma("00", true));
    editor->LogSysTemp().Adicionar("actDescontoPercExecute", "Desconto autorizado por: ANA");
    const auto logAntes = Contagem("select count(*) from log_sys");
    // Drops whatever the set-up and the first save recorded, so the comparison below covers the
    // finalisation alone.
    chamadas_.clear();
    TFinalizacaoPedido f(*editor, Finalizacao());
    ASSERT_TRUE(f.Finalizar());
    EXPECT_TRUE(editor->Estado().FFinalizado);
    EXPECT_TRUE(f.FecharAposFinalizar());
    EXPECT_EQ(Status(*editor), "P");
    EXPECT_EQ(ValorFora("select formapgto from roderad where id = " + Id(*editor)).AsString(), "00");
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 1);
    EXPECT_EQ(chamadas_, std::vector<std::string>{"reservas " + Id(*editor)});  // WMS off: nothing sent
    // The option's note and the finalisation line, both saying "Finalizado".
    EXPECT_EQ(Contagem("select count(*) from log_sys"), logAntes + 2);
    // The log writes the order number padded to ten digits, so 12 becomes 0000000012. The pattern
    // needs the same padding, and its closing % lets the option's note follow the amount.
    const std::string numero = rtl::Format("%.10d", editor->Documento().Cabecalho().NUMERO);
    EXPECT_EQ(Contagem("select count(*) from log_sys where observacoes like 'DAV Nº " + numero +
                       " Finalizado, Cliente: 00000 - CONSUMIDOR, Valor: 10,00%'"),
              2);
    // A later save in the same window says the order was finalised.
    editor->Documento().LinhaCabecalho().MarcarAlterada();
    editor->Salvar();
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 2);
}

// Another station holding the order's row at the moment of F8 (its own
// finalisation not yet committed), or having changed it since this document
// read it: nothing is written, the clerk reads why, and the window is told to
// drop its copy. Once the other station's transaction ends, a finalisation of
// a fresh copy goes through, once.
TEST_F(FinalizacaoPedidoTest, OutraEstacaoComOPedidoNadaGrava) {
    struct Caso {
        const char* nome;
        bool confirmar;  // the other station commits its change
        const char* mensagem;
    };
    const Caso casos[] = {
        {"writing it now", false,
         "Este pedido está sendo alterado em outra estação neste momento. Nada desta janela foi gravado: as "
         "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele "
         "ficou gravado."},
        {"changed it", true,
         "Este pedido foi alterado em outra estação depois que esta janela o abriu. Nada desta janela foi gravado: as "
         "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele "
         "está gravado."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int avisos = 0;
        TAmbienteEditorPedido a = Ambiente();
        // Counts how often the window is told that its copy is out of date. The test wants exactly
        // one call per refused finalisation, since a second one would try to drop the same window
        // twice.
        a.aoAlterarForaDaJanela = [&avisos] { ++avisos; };
        auto editor = Salvo(NovoDAV(a, false));
        editor->DefinirFormaPgto(Forma("00", true));
        const std::string id = Id(*editor);
        // A second attachment plays the other station. In the first case its transaction stays
        // open during `Finalizar`, holding the row's lock; in the second it commits first, leaving
        // the stored `modify` one higher than in the editor's copy. The two situations lead to
        // different messages.
        auto outra = Db().Connect();
        db::Transaction tx(*outra, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Run(*outra, tx, "update roderad set modify = modify + 1, observacao = 'OUTRA' where id = " + id);
        if (caso.confirmar) tx.Commit();
        TFinalizacaoPedido f(*editor, Finalizacao());
        try {
            f.Finalizar();
            // Reached when no exception came. Without it, a finalisation that wrongly went through
            // would pass this block unnoticed.
            ADD_FAILURE() << "finalised";
        } catch (const EPedidoAlteradoForaDaJanela& e) {
            EXPECT_EQ(std::string(e.what()), caso.mensagem);
        }
        EXPECT_EQ(avisos, 1);
        EXPECT_FALSE(editor->Estado().FFinalizado);
        // Ended only after the attempt, so that the lock was in force during it. It must also end
        // before the updates below, which touch the same row.
        if (!caso.confirmar) tx.Rollback();
        EXPECT_EQ(Status(*editor), "A");
        EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 0);
        EXPECT_EQ(ValorFora("select coalesce(observacao, '-') from roderad where id = " + id).AsString(),
                  caso.confirmar ? "OUTRA" : "-");
        // A copy read after the other station's transaction ended finalises it, once.
        ExecutarFora("update roderad set bloqueado = 'F' where id = " + id);
        // The first editor still exists and its window lock is on the order, so the lock was
        // cleared by hand just above. The order can then be opened again as if that window had
        // closed.
        TAmbienteAbertura abertura;
        abertura.conexao = brevanto::Connection.get();
        auto fresco = AbrirDAVPorId(Ambiente(), abertura, std::stoi(id), false);
        ASSERT_TRUE(fresco.editor);
        fresco.editor->DefinirFormaPgto(Forma("00", true));
        TFinalizacaoPedido g(*fresco.editor, Finalizacao());
        EXPECT_TRUE(g.Finalizar());
        // `editor` is used here just for its order id: the status read is the stored one that the
        // fresh copy wrote.
        EXPECT_EQ(Status(*editor), "P");
        EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 1);
        ExecutarFora("update roderad set bloqueado = 'F' where id = " + id);
    }
}

// Runs the same save and finalisation over each document type. With picking controlled, a DAV or a
// DAT ends in "S", waiting to be picked, while a pre-sale goes to "P" even then; the rest end in
// "P" with the control off.
TEST_F(FinalizacaoPedidoTest, StatusDeCadaDocumento) {
    struct Caso {
        const char* nome;
        // Each case brings its own factory because the factories take different arguments. The
        // environment is passed in and moved, so its parameters have to be set before this is
        // called.
        std::function<std::unique_ptr<TEditorPedido>(TAmbienteEditorPedido)> novo;
        std::string statusAntes;  // the stored status (what another window or the approval left)
        bool controlaSeparacao;
        std::string esperado;
        bool fechando = false;  // finalised as its window closes
    } casos[] = {
        {"DAV", [](TAmbienteEditorPedido a) { return NovoDAV(std::move(a), false); }, "A", false, "P"},
        {"DAV, picking controlled", [](TAmbienteEditorPedido a) { return NovoDAV(std::move(a), false); }, "A", true,
         "S"},
        {"pre-sale", [](TAmbienteEditorPedido a) { return NovaPreVenda(std::move(a), false); }, "A", true, "P"},
        {"quote", [](TAmbienteEditorPedido a) { return NovoOrcamento(std::move(a)); }, "A", false, "P"},
        {"service order", [](TAmbienteEditorPedido a) { return NovoServico(std::move(a)); }, "A", false, "P"},
        {"DAT", [](TAmbienteEditorPedido a) { return NovoDAT(std::move(a), false); }, "A", true, "S"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto a = Ambiente();
        a.parametros.controlaSeparacao = caso.controlaSeparacao;
        auto editor = Salvo(caso.novo(std::move(a)));
        // Changes the status behind the editor's back but leaves the `modify` counter alone, so
        // the finalisation does not take it for a change made at another station.
        ExecutarFora("update roderad set status = '" + caso.statusAntes + "' where id = " + Id(*editor));
        editor->Estado().FFechando = caso.fechando;
        TFinalizacaoPedido f(*editor, Finalizacao());
        ASSERT_TRUE(f.Finalizar());
        EXPECT_EQ(Status(*editor), caso.esperado);
    }
}

// Every column of the stored order but its window lock, one "NAME=value"
// line each, read by another attachment.
std::string LinhaArmazenada(const std::string& id) {
    auto d = brevanto::teste::ConexaoTest::Db().Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    std::vector<std::string> colunas;
    {
        // The column list comes from Firebird's system table, so a column added to the order later
        // is compared without touching this function. The names are trimmed because Firebird pads
        // them with spaces.
        db::Statement st(*d, tx,
                         "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = 'RODERAD' "
                         "and trim(rdb$field_name) not in ('BLOQUEADO', 'BLOQUEIO_CONEXAO') order by "
                         "rdb$field_position");
        st.Open();
        while (st.Fetch()) colunas.push_back(st.AsString(0));
        st.Close();
    }
    std::string sql = "select ";
    // Each column is cast to text so that numbers, dates and strings can be read the same way.
    // Columns ID and STATUS, for example, give "select cast(ID as varchar(4000)), cast(STATUS as
    // varchar(4000))".
    for (std::size_t k = 0; k < colunas.size(); ++k)
        sql += (k ? ", cast(" : "cast(") + colunas[k] + " as varchar(4000))";
    db::Statement st(*d, tx, sql + " from roderad where id = " + id);
    st.Open();
    std::string r;
    // With no such order the result is an empty string, which the caller rejects with ASSERT_NE;
    // two missing rows would otherwise compare as equal.
    if (st.Fetch())
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            const int i = static_cast<int>(k);
            // A null is written as "<null>" so that a column changed from null to an empty string
            // still shows as a difference.
            r += colunas[k] + "=" + (st.IsNull(i) ? std::string("<null>") : st.AsString(i)) + "\n";
        }
    st.Close();
    tx.Commit();
    return r;
}

// An approved quote is never written again, so it and the DAV made from it
// keep agreeing on everything the approval copied. A window that read it
// approved (opened on it, or after its own "Aprovar") has a save of any
// column refused in words, while it closes too, and its finalisation; one
// that read it before the approval (at another station) is told that it was
// approved outside the window, as a change made there, even with nothing to
// save. Nothing is written either way: every stored column stays as the
// approval left it, and no history line is added.
TEST_F(FinalizacaoPedidoTest, AnApprovedQuoteIsNeverWrittenAgainWhateverItsWindowRead) {
    // Turns a change of one header field into a whole `alterar` step: the header is put into
    // editing first, then `f` is applied. The returned lambda copies `f`, since it runs long after
    // `coluna` has returned.
    auto coluna = [](std::function<void(TPedidoCabecalho&)> f) {
        return [f](TEditorPedido& e) {
            e.Documento().EditarCabecalho();
            f(e.Documento().Cabecalho());
        };
    };
    // For finalising a quote with nothing changed in it, which must be refused just the same.
    const std::function<void(TEditorPedido&)> nada = [](TEditorPedido&) {};
    const std::function<void(TEditorPedido&)> item = [](TEditorPedido& e) { Item(e, 5); };
    const std::function<void(TEditorPedido&)> formaPgto = coluna([](TPedidoCabecalho& c) { c.FORMAPGTO = "06"; });
    const char* const recusa = "Não é permitido alterar um orçamento aprovado.";
    const char* const foraDaJanela =
        "Este orçamento foi aprovado fora desta janela e não pode mais ser alterado. Nada desta janela foi gravado: "
        "as alterações não salvas serão descartadas e a janela será fechada.";
    struct Caso {
        const char* nome;
        // Decides which refusal is expected. True means the window knew of the approval and gets
        // `recusa`; false means it still believes the quote is open and gets `foraDaJanela`.
        bool leuAprovado;  // the window read the quote approved
        std::function<void(TEditorPedido&)> alterar;
        bool finalizar;  // else a save
        bool fechando;
        const char* mensagem;
    } casos[] = {
        {"payment method, saved as its window closes", true, formaPgto, false, true, recusa},
        {"payment method, F2", true, formaPgto, false, false, recusa},
        {"validity", true, coluna([](TPedidoCabecalho& c) { c.VALIDADE = 30; }), false, true, recusa},
        {"a note", true, coluna([](TPedidoCabecalho& c) { c.OBSERVACAO = "ENTREGAR DE MANHA"; }), false, true, recusa},
        {"customer's name", true, coluna([](TPedidoCabecalho& c) { c.NOMECLIENTE = "OUTRO NOME"; }), false, true,
         recusa},
        {"salesperson", true, coluna([](TPedidoCabecalho& c) { c.VENDEDOR_ID = 12; }), false, true, recusa},
        {"commercial conditions", true,
         coluna([](TPedidoCabecalho& c) { c.CONDICOES_COMERCIALIZACAO = "A VISTA, SEM DESCONTO"; }), false, true,
         recusa},
        {"down payment", true, coluna([](TPedidoCabecalho& c) { c.NVALOR_ENT = 3; }), false, true, recusa},
        {"an item posted", true, item, false, false, recusa},
        {"finalised again as it stands, its window closing", true, nada, true, true, recusa},
        {"F8 with the payment method changed", true, formaPgto, true, false, recusa},
        {"approved elsewhere: finalised as its window closes", false, nada, true, true, foraDaJanela},
        {"approved elsewhere: payment method, saved as its window closes", false, formaPgto, false, true, foraDaJanela},
        {"approved elsewhere: a note, F2", false,
         coluna([](TPedidoCabecalho& c) { c.OBSERVACAO = "ENTREGAR DE MANHA"; }), false, false, foraDaJanela},
        {"approved elsewhere: an item posted", false, item, false, false, foraDaJanela},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto editor = Salvo(NovoOrcamento(Ambiente()));
        // Makes sure the new quote is not approved already, otherwise the update below would
        // change nothing and the cases would prove little.
        ASSERT_NE(editor->Documento().Cabecalho().STATUS, "D");
        // The approval: its status alone, the change counter as it was.
        ExecutarFora("update roderad set status = 'D', data_aceite = current_timestamp where id = " + Id(*editor));
        if (caso.leuAprovado) {
            // As the window takes it after its own "Aprovar", or reads it on opening.
            auto& linha = editor->Documento().LinhaCabecalho();
            // Both the current values and those read from the database get the status. Setting
            // just the current one would make the approval look like an unsaved change made in
            // this window.
            linha.atual.STATUS = "D";
            linha.original->STATUS = "D";
        }
        // Taken after the approval and before the case's change, so any difference found at the
        // end was written by the refused save or finalisation.
        const std::string armazenado = LinhaArmazenada(Id(*editor));
        ASSERT_NE(armazenado, "");
        const auto historico = Contagem("select count(*) from roderad_hist where pedido_id = " + Id(*editor));
        caso.alterar(*editor);
        editor->Estado().FFechando = caso.fechando;
        // Stays empty when nothing is thrown, and the comparison with the expected message then
        // fails. An exception of a type other than the two caught here leaves the test body and
        // fails it too.
        std::string mensagem;
        bool foraDaJanelaLancada = false;
        try {
            if (caso.finalizar) {
                TFinalizacaoPedido f(*editor, Finalizacao());
                f.Finalizar();
            } else {
                editor->Salvar();
            }
        } catch (const EPedidoAlteradoForaDaJanela& e) {
            mensagem = e.what();
            foraDaJanelaLancada = true;
        } catch (const EPedidoNaoAlteravel& e) {
            mensagem = e.what();
        }
        EXPECT_EQ(mensagem, caso.mensagem);
        // The type of the exception matters as well as its words: EPedidoAlteradoForaDaJanela
        // tells the window to discard its copy, while EPedidoNaoAlteravel is a plain refusal.
        EXPECT_EQ(foraDaJanelaLancada, !caso.leuAprovado) << "a window that read it before drops its copy";
        EXPECT_EQ(LinhaArmazenada(Id(*editor)), armazenado) << "every column as the approval left it";
        EXPECT_EQ(Contagem("select count(*) from roderad_hist where pedido_id = " + Id(*editor)), historico);
    }
}

// Refusals before anything is written leave the stored order and the
// document as they were.
TEST_F(FinalizacaoPedidoTest, RecusasNaoGravamNada) {
    struct Caso {
        const char* nome;
        std::function<void(TEditorPedido&)> preparar;
        std::string mensagem;
    } casos[] = {
        {"settled at the till meanwhile",
         [](TEditorPedido& e) { ExecutarFora("update roderad set status = 'B' where id = " + Id(e)); },
         "Não é possível alterar um pedido que não esteja em aberto"},
        {"cancelled meanwhile",
         [](TEditorPedido& e) { ExecutarFora("update roderad set status = 'C' where id = " + Id(e)); },
         "Não é possível alterar um pedido já cancelado"},
        {"instalments that do not match",
         [](TEditorPedido& e) {
             // The order's total is 10, so a single instalment of 50 and no down payment cannot
             // match it. The 60-day limit leaves a 30-day instalment within the allowed term, so
             // the amount is the reason for the refusal.
             e.DefinirFormaPgto(Forma("03", false, 60));
             TParcelaPedido p;
             p.DATA = rtl::Now() + 30;
             p.VALOR = 50;
             e.Documento().AdicionarParcela(p);
             e.Documento().Cabecalho().NVALOR_ENT = 0;
         },
         "O valor das parcelas mais o valor da entrada não estão conferindo com o valor total do pedido"},
        {"carrier without the address", [](TEditorPedido& e) { e.Documento().Cabecalho().TIPO_ENTREGA = "T"; },
         "Informe todos os campos obrigatórios do endereço"},
        {"payment 82 without own delivery",
         [](TEditorPedido& e) {
             // Method 82 goes through with delivery type "E" in
             // EntregaNaPlataformaComErroSoMostra. Type "B" here is what makes it refused.
             e.DefinirFormaPgto(Forma("82", true));
             e.Documento().Cabecalho().TIPO_ENTREGA = "B";
         },
         "A forma de pagamento selecionada só é permitida para entrega própria"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto editor = Salvo(NovoDAV(Ambiente(), false));
        caso.preparar(*editor);
        // Both values are read after `preparar`, because some cases edit the document and others
        // the stored row. What is checked is that `Finalizar` adds no change of its own to either.
        const std::string statusDoc = editor->Documento().Cabecalho().STATUS;
        const auto modify = ValorFora("select modify from roderad where id = " + Id(*editor)).AsInteger();
        TFinalizacaoPedido f(*editor, Finalizacao());
        try {
            f.Finalizar();
            ADD_FAILURE() << "finalised";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), caso.mensagem);
        }
        EXPECT_FALSE(editor->Estado().FFinalizado);
        EXPECT_EQ(editor->Documento().Cabecalho().STATUS, statusDoc);
        EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 0);
        EXPECT_EQ(ValorFora("select modify from roderad where id = " + Id(*editor)).AsInteger(), modify);
    }
}

TEST_F(FinalizacaoPedidoTest, PrazoMedioPedeSupervisor) {
    auto editor = Salvo(NovoDAV(Ambiente(), false), 90);
    editor->DefinirFormaPgto(Forma("03", false, 30));
    TParcelaPedido p;
    // With a single instalment the average term is simply its own distance, 45 days against the 30
    // allowed by the method. The amount equals the order's total of 90, so the term is the one
    // thing left to object to.
    p.DATA = rtl::Date() + 45;
    p.VALOR = 90;
    editor->Documento().AdicionarParcela(p);
    ASSERT_EQ(editor->Parcelas().PrazoMedio(), 45);
    {
        // No answer from the supervisor counts as a refusal, which stops the finalisation with an
        // error and leaves the order open.
        supervisor_->resposta.reset();
        TFinalizacaoPedido f(*editor, Finalizacao());
        try {
            f.Finalizar();
            ADD_FAILURE() << "finalised";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), "Prazo médio não autorizado");
        }
        EXPECT_EQ(Status(*editor), "A");
    }
    supervisor_->resposta = "MARIA";
    TFinalizacaoPedido f(*editor, Finalizacao());
    ASSERT_TRUE(f.Finalizar());
    // One request from the refused attempt and one from the granted attempt: a refusal is not
    // remembered, and trying again asks again.
    EXPECT_EQ(supervisor_->pedidos, 2);
    EXPECT_EQ(Contagem("select count(*) from log_sys where observacoes like '%Finalizado%Obs.: Opção (Prazo Médio): "
                       "prazo maior que o permitido autorizado por: (MARIA)'"),
              1);
    // The instalment row went with the finalisation, with its id.
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where valor = 90 and pedido_id = " + Id(*editor)), 1);
    // The database gives the instalment its id, and the save has to copy it back to the document.
    // Otherwise a later save could not tell which stored row the instalment is.
    EXPECT_GT(editor->Documento().LinhasParcelas().front().atual.ID, 0);
}

TEST_F(FinalizacaoPedidoTest, EntradaMaiorSemParcelasPergunta) {
    auto editor = Salvo(NovoDAV(Ambiente(), false), 90);
    editor->DefinirFormaPgto(Forma("02", false, 60));
    // A down payment of 100 against a total of 90, with no instalments. For this method the
    // mismatch is put to the clerk as a question: No makes `Finalizar` return false without an
    // exception, Yes lets the order through as it stands.
    editor->Documento().Cabecalho().NVALOR_ENT = 100;
    {
        // Kept in a block of its own so that this script has ended before the next one, with the
        // other answer, is set up.
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectQuestion("Finalizar",
                                "Atenção! O valor das parcelas mais o valor da entrada não estão conferindo com o "
                                "valor total do pedido. Confirma?",
                                ui::mrNo);
        TFinalizacaoPedido f(*editor, Finalizacao());
        EXPECT_FALSE(f.Finalizar());
        EXPECT_EQ(Status(*editor), "A");
    }
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectQuestion("Finalizar",
                            "Atenção! O valor das parcelas mais o valor da entrada não estão conferindo com o valor "
                            "total do pedido. Confirma?",
                            ui::mrYes);
    TFinalizacaoPedido f(*editor, Finalizacao());
    EXPECT_TRUE(f.Finalizar());
    EXPECT_EQ(Status(*editor), "P");
}

TEST_F(FinalizacaoPedidoTest, FormaAVistaApagaAsParcelas) {
    auto editor = Salvo(NovoDAV(Ambiente(), false));
    TParcelaPedido p;
    p.DATA = rtl::Date() + 30;
    p.VALOR = 10;
    editor->Documento().AdicionarParcela(p);
    editor->Documento().LinhaCabecalho().MarcarAlterada();
    editor->Salvar();
    // Confirms that the instalment is in the database first, so the zero at the end means a stored
    // row was deleted and not that none was ever written.
    ASSERT_EQ(Contagem("select count(*) from roderad_cheques where pedido_id = " + Id(*editor)), 1);
    editor->DefinirFormaPgto(Forma("00", true, 60));
    TFinalizacaoPedido f(*editor, Finalizacao());
    ASSERT_TRUE(f.Finalizar());
    EXPECT_TRUE(editor->Documento().LinhasParcelas().empty());
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where pedido_id = " + Id(*editor)), 0);
}

// A failure while applying rolls everything back and leaves what the user had.
TEST_F(FinalizacaoPedidoTest, FalhaAoAplicarDesfazTudo) {
    auto a = Ambiente();
    a.refazerReservas = [](std::int32_t, bool) { throw rtl::Exception("Estoque insuficiente"); };
    auto editor = NovoDAV(std::move(a), false);
    editor->Documento().Cabecalho().NOMECLIENTE = "CONSUMIDOR";
    Item(*editor);
    // The save reserves nothing (nothing asks it to); the finalisation does, and fails.
    editor->Salvar();
    TFinalizacaoPedido f(*editor, Finalizacao());
    EXPECT_THROW(f.Finalizar(), rtl::Exception);
    EXPECT_EQ(Status(*editor), "A");
    // Checked beside the stored status because a database rollback does not touch the editor's
    // copy. Left at "P" in memory, the order would look finalised in the window and a later save
    // could store that.
    EXPECT_EQ(editor->Documento().Cabecalho().STATUS, "A");
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 0);
    EXPECT_FALSE(editor->Estado().FFinalizado);
}

TEST_F(FinalizacaoPedidoTest, ImprimirMarcaSoQuandoImprimiu) {
    auto editor = Salvo(NovoDAV(Ambiente(), false));
    TFinalizacaoPedido f(*editor, Finalizacao());
    try {
        f.Imprimir();
        ADD_FAILURE() << "printed an order in progress";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()), "Não é possível realizar operação se o DAV não tiver finalizado");
    }
    // The refusal comes before the output service is reached, so no document of an open order is
    // produced.
    EXPECT_TRUE(saida_->chamadas.empty());
    ASSERT_TRUE(f.Finalizar());
    // Declined (no printer): nothing marked.
    saida_->imprime = false;
    f.Imprimir();
    EXPECT_EQ(ValorFora("select limpresso from roderad where id = " + Id(*editor)).AsString(), "F");
    EXPECT_EQ(Historico(*editor, "PEDIDO IMPRESSO"), 0);
    saida_->imprime = true;
    f.Imprimir();
    EXPECT_EQ(ValorFora("select limpresso from roderad where id = " + Id(*editor)).AsString(), "T");
    EXPECT_EQ(Historico(*editor, "PEDIDO IMPRESSO"), 1);
    // The history line keeps the order's status at the time of printing, here "P".
    EXPECT_EQ(
        ValorFora("select first 1 status from roderad_hist where observacoes = 'PEDIDO IMPRESSO' and pedido_id = " +
                  Id(*editor))
            .AsString(),
        "P");
    const std::string n = std::to_string(editor->Documento().Cabecalho().NUMERO);
    // Two entries for three calls to `Imprimir`, as the one made before finalising never got this
    // far. Both carry the mark of the printing flag, including the print that was declined.
    EXPECT_EQ(saida_->chamadas, (std::vector<std::string>{"imprimir " + n + " *", "imprimir " + n + " *"}));
    // The flag has to go off again after a print, whatever its outcome, because this same editor
    // stays in use.
    EXPECT_FALSE(editor->Pedido().GetImprimindo());
}

TEST_F(FinalizacaoPedidoTest, EmailComOPdfDoPedido) {
    auto editor = Salvo(NovoDAV(Ambiente(), false));
    TFinalizacaoPedido f(*editor, Finalizacao());
    EXPECT_THROW(f.EnviarEmail(), core::EValidationError);
    ASSERT_TRUE(f.Finalizar());
    // The number of stored instalments is compared before and after, since sending an e-mail must
    // neither add nor remove any.
    const auto parcelas = Contagem("select count(*) from roderad_cheques where pedido_id = " + Id(*editor));
    f.EnviarEmail();
    EXPECT_EQ(saida_->chamadas,
              (std::vector<std::string>{"pdf", "LOJA - DAV Nº 1|/tmp/DAV_1.pdf|c@x.br|<p>V c@x.br</p>"}));
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where pedido_id = " + Id(*editor)), parcelas);
}

TEST_F(FinalizacaoPedidoTest, SeparacaoDeUmPedidoEmAndamento) {
    auto editor = Salvo(NovoDAV(Ambiente(), false));
    TFinalizacaoPedido f(*editor, Finalizacao());
    EXPECT_TRUE(f.TemItensSemRomaneio());
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectQuestion("Romaneio de separação",
                                "Não é possível imprimir o romaneio de separação de um pedido em andamento. Deseja "
                                "finalizá-lo agora?",
                                ui::mrNo);
        // No (the default button) is said in words before the silent end.
        dialogos.ExpectMessage(ui::MsgIcon::Information, "Romaneio de separação",
                               "O romaneio de separação não foi impresso: o pedido continua em andamento. Para "
                               "imprimi-lo, finalize o pedido.");
        // EAbort ends the action without an error box of its own. The clerk has already been told
        // in the message scripted above.
        EXPECT_THROW(f.SepararMercadorias(), rtl::EAbort);
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(Status(*editor), "A");
    }
    int aposRomaneio = 0;
    auto fin = Finalizacao();
    // Counts the runs of the hook called after a picking list. It reaches 2 by the end, although
    // the second list fails in the printer.
    fin.aposImprimirRomaneio = [&] { ++aposRomaneio; };
    bool ofertas = false;
    fin.aposFinalizarDocumento = [&](TEditorPedido&) { ofertas = true; };
    TFinalizacaoPedido g(*editor, fin);
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectQuestion("Romaneio de separação",
                            "Não é possível imprimir o romaneio de separação de um pedido em andamento. Deseja "
                            "finalizá-lo agora?",
                            ui::mrYes);
    g.SepararMercadorias();
    EXPECT_EQ(Status(*editor), "P");
    EXPECT_FALSE(ofertas);  // the print offers are skipped
    EXPECT_FALSE(g.FinalizandoParaRomaneio());
    // The order had no picking list yet, so the complete one is printed. `ImprimirRomaneio(false)`
    // further down asks for the partial one.
    EXPECT_EQ(saida_->chamadas, std::vector<std::string>{"romaneio completo"});
    EXPECT_EQ(aposRomaneio, 1);
    // A picking list printed after every item was added.
    ExecutarFora("update roderad set dh_ult_imp_rom = '2026-03-11 00:00:00' where id = " + Id(*editor));
    // The list's date, 11 March, is later than the item's inclusion at 10:00 on 10 March. Each
    // item therefore counts as already on a picking list.
    EXPECT_FALSE(g.TemItensSemRomaneio());
    // A printer error is shown, not raised; the hook still runs.
    saida_->falhaRomaneio = true;
    dialogos.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "Impressora desligada");
    g.ImprimirRomaneio(false);
    EXPECT_EQ(aposRomaneio, 2);
}

// Orders merged into this one are cancelled once; one settled meanwhile is left.
TEST_F(FinalizacaoPedidoTest, PedidosUnificadosCanceladosUmaVez) {
    auto origem1 = Salvo(NovoDAV(Ambiente(), false));
    auto origem2 = Salvo(NovoDAV(Ambiente(), false));
    // Both orders are marked as being merged, and the second is then settled. That leaves one
    // order the merge may cancel and one it must not touch.
    ExecutarFora("update roderad set status = 'U' where id in (" + Id(*origem1) + ", " + Id(*origem2) + ")");
    ExecutarFora("update roderad set status = 'B' where id = " + Id(*origem2));  // settled at the till meanwhile
    auto editor = NovoDAV(Ambiente(), false);
    editor->Documento().Cabecalho().NOMECLIENTE = "CONSUMIDOR";
    Item(*editor);
    for (auto* o : {origem1.get(), origem2.get()}) {
        TPedidoUnificado u;
        u.PEDIDO_ID_ORIG = *o->Documento().Cabecalho().ID;
        // The line is put in by hand as a new one, with no original values, so that `Salvar`
        // inserts it. The cancelling of the merged orders happens in that same save, before any
        // finalisation.
        editor->Documento().LinhasUnificados().push_back({u, std::nullopt, TEstadoLinha::Inserida});
    }
    const auto log6 = Contagem("select count(*) from log_sys where tipo = '06'");
    editor->Salvar();
    EXPECT_EQ(Contagem("select count(*) from roderad_unificados where pedido_id = " + Id(*editor)), 2);
    EXPECT_GT(*editor->Documento().LinhasUnificados().front().atual.ID, 0);
    EXPECT_EQ(Status(*origem1), "C");
    EXPECT_EQ(Status(*origem2), "B");
    // One line for two merged orders, because the settled one is skipped and so gets no
    // cancellation entry.
    EXPECT_EQ(Contagem("select count(*) from log_sys where tipo = '06'"), log6 + 1);
    // The text pads the two numbers differently: ten digits for the cancelled order and six for
    // the one that absorbed it. Numbers 12 and 14 would read 0000000012 and 000014. The trailing
    // space is part of the stored text.
    EXPECT_EQ(Contagem("select count(*) from log_sys where observacoes = '" +
                       rtl::Format("Pedido Nº %.10d Cancelado automaticamente pelo pedido unificado Nº %.6d ",
                                   origem1->Documento().Cabecalho().NUMERO, editor->Documento().Cabecalho().NUMERO) +
                       "'"),
              1);
    // Later saves and the finalisation find it cancelled and leave it.
    TFinalizacaoPedido f(*editor, Finalizacao());
    ASSERT_TRUE(f.Finalizar());
    EXPECT_EQ(Contagem("select count(*) from log_sys where tipo = '06'"), log6 + 1);
    EXPECT_EQ(Status(*origem2), "B");
}

// With the company's WMS checking on, the finalisation hands the order to the
// WMS in a session of its own; a WMS error reaches the caller, the order stays finalised.
TEST_F(FinalizacaoPedidoTest, FinalizarEnviaParaOWms) {
    auto a = Ambiente();
    a.parametros.usaConferenciaWms = true;
    auto editor = Salvo(NovoDAV(std::move(a), false));
    chamadas_.clear();
    TFinalizacaoPedido f(*editor, Finalizacao());
    ASSERT_TRUE(f.Finalizar());
    const std::string id = Id(*editor);
    // The order matters: reservations come first, within the finalisation, and the WMS is
    // contacted afterwards. The progress window opens before the service is created and closes
    // once the order is processed.
    EXPECT_EQ(chamadas_,
              (std::vector<std::string>{
                  "reservas " + id, "progresso Enviando o pedido para conferência de mercadorias...",
                  "servico http://127.0.0.1:9/", "msg Enviando o Pedido/OS para wms... ", "processar " + id, "fim"}));

    auto b = Ambiente();
    b.parametros.usaConferenciaWms = true;
    auto outro = Salvo(NovoDAV(std::move(b), false));
    // The fake throws from now on. The next order shows that such an error becomes a warning while
    // `Finalizar` still returns true, as its rows are already stored.
    wms_->falhar = true;
    TFinalizacaoPedido g(*outro, Finalizacao());
    {
        // The finalisation stands; one box says the WMS did not take it.
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Serviços externos",
                                         "- Conferência de mercadorias (WMS): NÃO FEITO. Ocorreu um erro tentando "
                                         "processar as conferências do Roderad/OS. Erro: servidor fora do ar");
        EXPECT_TRUE(g.Finalizar());
    }
    EXPECT_EQ(Status(*outro), "P");
    EXPECT_TRUE(outro->Estado().FFinalizado);
    // The quote sends nothing.
    auto c = Ambiente();
    c.parametros.usaConferenciaWms = true;
    auto orcamento = Salvo(NovoOrcamento(std::move(c)));
    chamadas_.clear();
    TFinalizacaoPedido h(*orcamento, Finalizacao());
    ASSERT_TRUE(h.Finalizar());
    // googletest evaluates the streamed text only when the check fails, so `front()` is not called
    // on the empty list.
    EXPECT_TRUE(chamadas_.empty()) << chamadas_.front();
}

TEST_F(FinalizacaoPedidoTest, EntregaNaPlataformaComErroSoMostra) {
    auto a = Ambiente();
    a.parametros.temIntegracaoRendiva = true;
    auto editor = Salvo(NovoDAV(std::move(a), false));
    // A reference to the editor's own header, used again after the finalisation for the number and
    // the id. The street and number set through it satisfy the address check for this kind of
    // delivery, and method 82 accepts type "E".
    auto& c = editor->Documento().Cabecalho();
    c.TIPO_ENTREGA = "E";
    c.AENDERECO = "RUA DOIS";
    c.NNUMERO = 5;
    editor->DefinirFormaPgto(Forma("82", true));
    auto fin = Finalizacao();
    std::vector<std::int32_t> enviados;
    // The return type is spelled out because the body only throws: a deduced `void` would not fit
    // a hook that returns bool. The id is recorded first, which proves that the attempt was made
    // once.
    fin.enviarEntregaPlataforma = [&](std::int32_t id, std::int64_t&) -> bool {
        enviados.push_back(id);
        throw rtl::Exception("sem resposta");
    };
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Serviços externos",
                           rtl::Format("O pedido Nº %.6d foi finalizado.\r\n\r\nServiços externos:\r\n"
                                       "- Plataforma Rendiva: NÃO FEITO. sem resposta\r\n\r\n"
                                       "O que não foi feito pode ser feito novamente na lista de pedidos: \"Enviar "
                                       "para plataforma Rendiva\" e \"Processar Conferências de Entrada\".",
                                       c.NUMERO));
    TFinalizacaoPedido f(*editor, fin);
    ASSERT_TRUE(f.Finalizar());
    EXPECT_EQ(enviados, std::vector<std::int32_t>{*c.ID});
    EXPECT_EQ(Status(*editor), "P");
    // The delivery address was stored with the order even though the platform refused it, so
    // sending can be repeated later from the order list.
    EXPECT_FALSE(ValorFora("select end_entrega_id from roderad where id = " + Id(*editor)).IsNull());
}

TEST_F(FinalizacaoPedidoTest, BloqueioEConferenciasDeEntradaNoWms) {
    auto editor = Salvo(NovoDAV(Ambiente(), false));
    const auto id = *editor->Documento().Cabecalho().ID;
    // Not sent yet: no lock.
    conferencia_->AoAbrirPedido(id, true);
    EXPECT_FALSE(conferencia_->BloqueadoWms());
    // The WMS order id is what makes the order lockable: before it is set, `AoAbrirPedido` has
    // nothing to lock. The next call shows that the company's setting must be on as well.
    ExecutarFora("update roderad set order_id_wms = 'W1' where id = " + Id(*editor));
    conferencia_->AoAbrirPedido(id, false);  // the company's checking off
    EXPECT_FALSE(conferencia_->BloqueadoWms());
    chamadas_.clear();
    conferencia_->AoAbrirPedido(id, true);
    EXPECT_TRUE(conferencia_->BloqueadoWms());
    conferencia_->AoFecharPedido(id, true);
    EXPECT_FALSE(conferencia_->BloqueadoWms());
    // Locking and unlocking each open and close their own progress window and ask for a service of
    // their own, so "servico" and "fim" appear twice.
    EXPECT_EQ(chamadas_,
              (std::vector<std::string>{"progresso Bloqueando a conferência das mercadorias no servidor WMS...",
                                        "servico http://127.0.0.1:9/", "bloquear " + Id(*editor), "fim",
                                        "progresso Desbloqueando a conferência das mercadorias no servidor WMS...",
                                        "servico http://127.0.0.1:9/", "desbloquear " + Id(*editor), "fim"}));
    // A lock error is shown, never raised.
    wms_->falhar = true;
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "servidor fora do ar");
        conferencia_->BloquearConferenciaWms(id);
        EXPECT_FALSE(conferencia_->BloqueadoWms());
    }
    // With the first argument true the second one decides: 0 shows the action and 7 hides it.
    EXPECT_FALSE(TConferenciaWmsPedido::ProcessarVisivel(true, 7));
    EXPECT_TRUE(TConferenciaWmsPedido::ProcessarVisivel(true, 0));

    // Entry checkings: one item waiting ("F") whose checking finished, one already "C".
    Item(*editor);
    editor->Documento().LocalizarItem(1)->atual.STATUS = "F";
    editor->Documento().LocalizarItem(1)->atual.CONFERENCIA_ID_ENT_WMS = "CE-1";
    editor->Documento().LocalizarItem(2)->atual.STATUS = "C";
    // The first item is already stored, so its new status must be marked to be written. The second
    // one has just been added and goes in with this save anyway.
    editor->Documento().LocalizarItem(1)->MarcarAlterada();
    editor->Salvar();
    chamadas_.clear();
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Processo de cancelamento de itens",
                           "Existe(m) 2 item(ns) em processo de cancelamento...\r\nQtde de itens conferidos: 1\r\nQtde "
                           "de itens não conferidos: 0");
    const auto r = conferencia_->VerificarConferenciasEntrada(*editor);
    // Both items are in the cancellation process, but the one already at "C" needs no further
    // look. That leaves one item to ask the WMS about; the fake says its checking has finished, so
    // 1 is counted as checked and 0 as unchecked.
    EXPECT_EQ(r.emProcesso, 2);
    EXPECT_EQ(r.conferidos, 1);
    EXPECT_EQ(editor->Documento().LocalizarItem(1)->atual.STATUS, "C");
    // Searches for the entry and does not compare the whole list, because the progress and service
    // calls around it are not the point here.
    EXPECT_NE(std::find(chamadas_.begin(), chamadas_.end(), "entrada CE-1"), chamadas_.end());
    EXPECT_EQ(ValorFora("select status from itemspedido where item_id = 1 and pedido_id = " + Id(*editor)).AsString(),
              "C");
}

// Once finalised, an order's down payment plus its instalments equal its
// total. A later save that breaks it (an item posted, which zeroes the
// instalments; instalments cleared) stores the order open again with a
// history line saying why, and the editor no longer counts it finalised; a
// save that keeps it, or an order that takes no instalments, stays finalised.
TEST_F(FinalizacaoPedidoTest, UmPedidoFinalizadoCujosPagamentosDeixamDeConferirVoltaParaAberto) {
    // Each case finalises an order of 90 whose payments are accepted, edits it, saves it once and
    // says whether it should still be finalised. Posting an item of 10 brings the total to 100.
    struct Caso {
        const char* nome;
        TFormaPgtoPedido forma;
        double entrada, parcela;  // the down payment and the instalment before finalising (0: none)
        std::function<void(TEditorPedido&)> editar;
        std::string status;     // stored after the save
        std::string historico;  // the reopening's line ("": none)
    } casos[] = {
        {"an item posted zeroes the instalment", Forma("03", false, 90), 0, 90,
         [](TEditorPedido& e) {
             Item(e, 10);
             e.Parcelas().ZerarParcelas();
         },
         "A", "PEDIDO REABERTO: ENTRADA (0,00) MAIS PARCELAS (0,00) DIFERENTE DO TOTAL (100,00)"},
        {"a down payment and an item posted", Forma("04", false, 90), 30, 60,
         [](TEditorPedido& e) {
             // Before finalising, 30 down and 60 in one instalment match the 90. Afterwards the
             // total is 100 and the instalment is zero, so the history line compares 30,00 and
             // 0,00 with 100,00.
             Item(e, 10);
             e.Parcelas().ZerarParcelas();
         },
         "A", "PEDIDO REABERTO: ENTRADA (30,00) MAIS PARCELAS (0,00) DIFERENTE DO TOTAL (100,00)"},
        {"the instalments cleared", Forma("03", false, 90), 0, 90,
         [](TEditorPedido& e) { e.Parcelas().LimparParcelas(); }, "A",
         "PEDIDO REABERTO: ENTRADA (0,00) MAIS PARCELAS (0,00) DIFERENTE DO TOTAL (90,00)"},
        {"an item posted and the instalment made again", Forma("03", false, 90), 0, 90,
         [](TEditorPedido& e) {
             Item(e, 10);
             e.Parcelas().ZerarParcelas();
             // Making the instalments again takes the new total into account, so 0 down plus 100
             // in instalments matches 100 and the order stays finalised.
             e.Parcelas().GerarParcelas();
         },
         "P", ""},
        {"a cash order takes no instalments", Forma("00", true), 0, 0, [](TEditorPedido& e) { Item(e, 10); }, "P", ""},
        {"method 02 without instalments", Forma("02", false, 60), 0, 0, [](TEditorPedido& e) { Item(e, 10); }, "P", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto editor = Salvo(NovoDAV(Ambiente(), false), 90);
        editor->DefinirFormaPgto(caso.forma);
        editor->Documento().Cabecalho().NVALOR_ENT = caso.entrada;
        if (caso.parcela > 0) {
            TParcelaPedido p;
            p.DATA = rtl::Date() + 30;
            p.VALOR = caso.parcela;
            editor->Documento().AdicionarParcela(p);
        }
        {
            TFinalizacaoPedido f(*editor, Finalizacao());
            ASSERT_TRUE(f.Finalizar());
        }
        ASSERT_EQ(Status(*editor), "P");
        // As the window posts an item into it: the save of the post.
        caso.editar(*editor);
        // Switched on for the length of the save, as in the window, and off again so that it does
        // not colour later saves.
        editor->Estado().FLancandoItem = true;
        editor->Salvar();
        editor->Estado().FLancandoItem = false;
        EXPECT_EQ(Status(*editor), caso.status);
        EXPECT_EQ(editor->Documento().Cabecalho().STATUS, caso.status);
        EXPECT_EQ(editor->Estado().FFinalizado, caso.status == "P");
        // Looks for a reopening with any text, so a line with the wrong amounts is still counted.
        // The exact wording is checked separately below.
        const auto reaberturas =
            Contagem("select count(*) from roderad_hist where observacoes like 'PEDIDO REABERTO:%' and pedido_id = " +
                     Id(*editor));
        EXPECT_EQ(reaberturas, caso.historico.empty() ? 0 : 1);
        if (!caso.historico.empty()) {
            EXPECT_EQ(Historico(*editor, caso.historico), 1);
            EXPECT_EQ(ValorFora("select first 1 status from roderad_hist where observacoes like 'PEDIDO REABERTO:%' "
                                "and pedido_id = " +
                                Id(*editor))
                          .AsString(),
                      "A");
        }
        // Whatever the case, what is stored finalised adds up.
        if (caso.status == "P" && !caso.forma.aVista && caso.forma.codigo != "02") {
            // Down payment plus stored instalments minus the total, which must be zero to within
            // half a cent. For the regenerated instalment that is 0 + 100 - 100. The `coalesce`
            // turns the null sum of an order without instalments into 0.
            EXPECT_NEAR(ValorFora("select p.nvalor_ent + coalesce((select sum(valor) from roderad_cheques c where "
                                  "c.pedido_id = p.id), 0) - p.valorpedido from roderad p where p.id = " +
                                  Id(*editor))
                            .AsDouble(),
                        0, 0.005);
        }
    }
}

// A finalisation that would store payments that do not add up is refused in
// words, after the clerk's Yes to the cheques' question; while the window
// closes, the order is left open instead, saying so, and the window may close.
TEST_F(FinalizacaoPedidoTest, FinalizarComPagamentosQueNaoConferem) {
    auto editor = Salvo(NovoDAV(Ambiente(), false), 90);
    editor->DefinirFormaPgto(Forma("01", false, 90));
    TParcelaPedido p;
    p.DATA = rtl::Date() + 30;
    // One instalment of 40 against a total of 90 leaves 50 uncovered.
    p.VALOR = 40;
    editor->Documento().AdicionarParcela(p);
    const std::string divergencia =
        "A entrada (0,00) mais as parcelas (40,00) não conferem com o total do pedido (90,00).";
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectQuestion("Alerta", "ATENÇÃO! Os cheques ainda não foram gerados corretamente. Confirma?",
                                ui::mrYes);
        TFinalizacaoPedido f(*editor, Finalizacao());
        try {
            f.Finalizar();
            ADD_FAILURE() << "finalised";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), divergencia + " Gere as parcelas novamente para finalizar.");
        }
        // Tells the closing window whether it may go on without a finalisation. Here the window
        // was not closing, so the refusal must not be read as leave to close.
        EXPECT_FALSE(f.SemFinalizarAoFechar());
        EXPECT_TRUE(dialogos.Done());
    }
    EXPECT_EQ(Status(*editor), "A");
    EXPECT_EQ(editor->Documento().Cabecalho().STATUS, "A");
    EXPECT_FALSE(editor->Estado().FFinalizado);
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 0);

    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(
        ui::MsgIcon::Warning, "Fechar",
        rtl::Format("O pedido Nº %.6d não foi finalizado e ficou em aberto: ", editor->Documento().Cabecalho().NUMERO) +
            divergencia);
    // The same mismatch now takes the other path: the cheques' question is not asked, one warning
    // names the order, and `Finalizar` returns false instead of throwing, which would have kept
    // the window from closing.
    editor->Estado().FFechando = true;
    TFinalizacaoPedido f(*editor, Finalizacao());
    EXPECT_FALSE(f.Finalizar());
    EXPECT_TRUE(f.SemFinalizarAoFechar());
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Status(*editor), "A");
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 0);
    // An order stored finalised whose window holds payments that do not add
    // up closes without finalising it again and without a word: it stays as stored.
    ExecutarFora("update roderad set status = 'P' where id = " + Id(*editor));
    // Only the stored row was set to "P"; the editor still has its instalment of 40. Writing
    // anything now would replace a finalised order with payments that do not match.
    TFinalizacaoPedido g(*editor, Finalizacao());
    EXPECT_FALSE(g.Finalizar());
    EXPECT_TRUE(g.SemFinalizarAoFechar());
    EXPECT_EQ(Status(*editor), "P");
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 0);
}

// A cash method chosen after a card's instalment leaves no instalment and no
// average term: the finalisation asks no supervisor for the card's term.
TEST_F(FinalizacaoPedidoTest, DinheiroDepoisDoCartaoNaoDeixaParcelasNemPrazo) {
    auto editor = Salvo(NovoDAV(Ambiente(), false), 90);
    editor->DefinirFormaPgto(Forma("04", false, 0));
    TParcelaPedido p;
    p.DATA = rtl::Date() + 30;
    p.VALOR = 90;
    editor->Documento().AdicionarParcela(p);
    // Brings the totals panel up to date with the instalment in place, so that the zeros checked
    // on it further down come from discarding the instalment and not from a panel that was never
    // filled.
    editor->Parcelas().AtualizarResumoParcelas();
    ASSERT_EQ(editor->Parcelas().PrazoMedio(), 30);
    editor->DefinirFormaPgto(Forma("00", true));
    // Choosing the cash method and discarding the instalments are separate steps, taken here in
    // that order. Afterwards the list, the average term and the panel must all agree that nothing
    // is left.
    editor->Parcelas().DescartarParcelas();
    EXPECT_EQ(editor->Documento().QtdeParcelas(), 0);
    EXPECT_EQ(editor->Parcelas().PrazoMedio(), 0);
    EXPECT_EQ(editor->Totais().Painel().prazoMedio, 0);
    EXPECT_EQ(editor->Totais().Painel().parcelado, 0);
    // With no answer ready, a question to the supervisor would be refused and stop the
    // finalisation. The request count of 0 then confirms that none was made.
    supervisor_->resposta.reset();
    TFinalizacaoPedido f(*editor, Finalizacao());
    ASSERT_TRUE(f.Finalizar());
    EXPECT_EQ(supervisor_->pedidos, 0);
    EXPECT_EQ(Status(*editor), "P");
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where pedido_id = " + Id(*editor)), 0);
}

// What a finalisation asks (the exchange-credit write-off, the credit limit
// of a changed payment method) it asks before it locks or writes anything:
// while each question is open, another station changes the order's row at
// once, its transaction not waiting. Tried again after a stock conflict, it
// asks nothing again, and the exchange is written off once, with the
// finalisation's rows.
TEST_F(FinalizacaoPedidoTest, PerguntasAntesDeGravarEUmaVezSo) {
    ExecutarFora("insert into trocas (id, cliente_id, status) values (71, 50, 'A')");
    ExecutarFora("insert into trocas_items (troca_id, tipo, quant, preco) values (71, 'E', 1, 5)");
    auto a = Ambiente();
    // The first reservation fails with a stock conflict and the second goes through, which forces
    // exactly one new attempt; hence the expected count of 2.
    int conflitos = 1, reservas = 0;
    a.refazerReservas = [&](std::int32_t, bool) {
        ++reservas;
        if (conflitos == 0) return;
        --conflitos;
        throw brevanto::EConflitoEstoque("lock conflict on no wait transaction", "");
    };
    std::vector<std::string> perguntas;
    // Filled in once the order is saved, because `livre` needs its id while the hooks that call it
    // must be in the environment before the editor is created. They must therefore not run earlier
    // than that.
    TEditorPedido* e = nullptr;
    auto livre = [&] {
        // Tries an update that changes no value, from outside the finalisation. It succeeds only
        // if nobody holds the row, so " livre" in the list proves that the question was asked
        // before any lock was taken.
        return AlteravelFora("update roderad set modify = modify where id = " + Id(*e)) ? " livre" : " preso";
    };
    a.verificarLimiteCredito = [&](double) { perguntas.push_back(std::string("limite") + livre()); };
    auto editor = Salvo(NovoDAV(std::move(a), false), 90);
    e = editor.get();
    editor->Documento().EditarCabecalho();
    editor->Documento().Cabecalho().CLIENTE_ID = 50;
    // Changing the payment method is what brings the credit limit check into this finalisation.
    // The 90 in one 30-day instalment matches the total and keeps within the 60 days, so no other
    // question gets in between.
    editor->DefinirFormaPgto(Forma("03", false, 60));
    TParcelaPedido p;
    p.DATA = rtl::Date() + 30;
    p.VALOR = 90;
    editor->Documento().AdicionarParcela(p);
    editor->Parcelas().AtualizarResumoParcelas();
    TAmbienteFinalizacao f = Finalizacao();
    // The hook works in two stages: it asks at once and returns the write-off as a function to be
    // run later in the finalisation's own transaction. A rolled back attempt so undoes the
    // write-off with everything else. `cliente` is captured by value because the hook has returned
    // by then.
    f.baixarCreditoTroca = [&](std::int32_t cliente, double) -> std::function<void(db::Transaction&)> {
        perguntas.push_back("troca" + std::string(livre()));
        return [cliente](db::Transaction& tx) { BaixarCreditoTroca(*BancoPadrao(), tx, cliente); };
    };
    ASSERT_TRUE(TFinalizacaoPedido(*editor, f).Finalizar());
    // One entry per question although there were two attempts: the answers are kept for the retry.
    EXPECT_EQ(perguntas, (std::vector<std::string>{"troca livre", "limite livre"}));
    EXPECT_EQ(reservas, 2);
    EXPECT_EQ(Status(*editor), "P");
    EXPECT_EQ(ValorFora("select status from trocas where id = 71").AsString(), "B");
    EXPECT_EQ(Historico(*editor, "PEDIDO FINALIZADO"), 1);
}

}  // namespace
}  // namespace roderad::teste
