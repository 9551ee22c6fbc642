// New documents and stored orders opened by id on a fresh database: the
// per-order lock between two stations, its override by a supervisor, and the
// captions and read-only mode of the opened order.
#include "roderad/pedido/uFabricaPedidos.h"

#include <gtest/gtest.h>

#include "brevanto/uWmsServicosIntf.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uConferenciaWmsPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

// The supervisor's password as scripted by the test.
class TSupervisorFake : public IAutorizacoesPedido {
public:
    // Empty stands for a supervisor who refuses, a name for the one who grants. It starts empty,
    // so a test must set it to get past the password.
    std::optional<std::string> resposta;
    int pedidos = 0;
    bool TemPermissao(const std::string&) override { return true; }
    // Never grants anything, so an opening that goes through despite a lock can only have been
    // authorised by the password request below.
    std::optional<TAutorizacao> Autorizar(const std::string&, const std::string&) override { return std::nullopt; }
    // What the last request said it authorises.
    std::string motivo;
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string& m) override {
        motivo = m;
        ++pedidos;
        return resposta;
    }
};

class FabricaPedidosTest : public brevanto::teste::ProdutosTest {
protected:
    static void SetUpTestSuite() {
        ProdutosTest::SetUpTestSuite();
        // The product that the saved orders below refer to in their single item.
        InserirProduto("7890", "1", 10.0);
    }
    void SetUp() override {
        supervisor_ = std::make_shared<TSupervisorFake>();
        abertura_.conexao = brevanto::Connection.get();
        // Stores the title and the text together and answers with the current value of the flag,
        // which starts as No. A test changes the flag between two openings to change the answer.
        abertura_.perguntar = [this](const std::string& texto, const std::string& titulo) {
            perguntas_.push_back(titulo + ": " + texto);
            return resposta_;
        };
        // The log type is put before the text, so the expected lines that start with "2 " check
        // both.
        abertura_.gravarLogProprio = [this](const std::string& texto, int tipo) {
            logs_.push_back(std::to_string(tipo) + " " + texto);
        };
    }
    // The connection is a parameter because it plays the part of the station: environments made
    // from two connections act as two stations on one database. Saving is bound to that same
    // connection, while the supervisor is shared by all of them.
    TAmbienteEditorPedido Ambiente(brevanto::TConnection& conexao) {
        TAmbienteEditorPedido a;
        a.usuarioCodigo = 7;
        a.autorizacoes = supervisor_;
        a.salvamento = std::make_shared<TSalvamentoPedido>(conexao);
        return a;
    }
    // A DAV saved by this station and released, as a closed window leaves it.
    std::int32_t DAVGravado(const char* tipo = "V") {
        auto editor = NovoDAV(Ambiente(*brevanto::Connection), false);
        // Any type other than "V" replaces the DAV editor with a DAT one before anything has been
        // saved, so no stray DAV is left in the database.
        if (std::string(tipo) != "V") editor = NovoDAT(Ambiente(*brevanto::Connection), false);
        editor->Documento().Cabecalho().NOMECLIENTE = "CLIENTE";
        TItemPedidoLinha i;
        i.ITEM_ID = 1;
        i.PRODUTO_ID = "7890";
        i.QTDE = 2;
        i.VALORUNIT = 10;
        i.ACODEMPRESA = "01";
        i.TIPOPRODUTO = "1";
        editor->Documento().AdicionarItem(i);
        editor->Salvar();
        // A new document has no id, so it can be read only after saving.
        const std::int32_t id = *editor->Documento().Cabecalho().ID;
        // Released explicitly so that the tests start from a free order and every lock they see
        // was taken by their own steps.
        TBloqueioPedido(brevanto::Connection->Database(), brevanto::Connection->Transaction()).DesbloquearPedido(id);
        return id;
    }

    std::shared_ptr<TSupervisorFake> supervisor_;
    TAmbienteAbertura abertura_;
    bool resposta_ = false;
    std::vector<std::string> perguntas_, logs_;
};

// None of the new documents has an id and all of them start in status "A" and marked as new. They
// differ in type and in two flags: warranty follows the argument, true only for the DAV here, and
// the quote flag is set only by the quote factory.
TEST_F(FabricaPedidosTest, NovosDocumentos) {
    struct Caso {
        const char* nome;
        // The factories don't share one signature, as some take a flag and others don't, so each
        // is wrapped to take the environment alone.
        std::function<std::unique_ptr<TEditorPedido>(TAmbienteEditorPedido)> criar;
        std::string tipo;
        bool garantia, orcamento;
    } casos[] = {
        {"DAV", [](TAmbienteEditorPedido a) { return NovoDAV(std::move(a), true); }, "V", true, false},
        {"pre-sale", [](TAmbienteEditorPedido a) { return NovaPreVenda(std::move(a), false); }, "P", false, false},
        {"DAT", [](TAmbienteEditorPedido a) { return NovoDAT(std::move(a), false); }, "T", false, false},
        {"quote", [](TAmbienteEditorPedido a) { return NovoOrcamento(std::move(a)); }, "O", false, true},
        {"service", [](TAmbienteEditorPedido a) { return NovoServico(std::move(a)); }, "S", false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto editor = caso.criar(Ambiente(*brevanto::Connection));
        EXPECT_EQ(editor->Documento().Cabecalho().TIPO, caso.tipo);
        EXPECT_EQ(editor->Documento().Cabecalho().STATUS, "A");
        EXPECT_FALSE(editor->Documento().Cabecalho().ID);
        EXPECT_TRUE(editor->Estado().FNovoDocumento);
        EXPECT_EQ(editor->Estado().FGarantia, caso.garantia);
        EXPECT_EQ(editor->Estado().FOrcamento, caso.orcamento);
    }
}

TEST_F(FabricaPedidosTest, AbrirComBloqueioEntreDuasEstacoes) {
    const std::int32_t id = DAVGravado();
    // A second connection to the same database acts as the other station.
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    // The copy keeps the callbacks of the first station, so questions and log lines of both land
    // in the same lists. Only the connection is replaced.
    TAmbienteAbertura aberturaOutra = abertura_;
    aberturaOutra.conexao = outra.get();

    auto primeira = AbrirDAVPorId(Ambiente(*brevanto::Connection), abertura_, id, false);
    ASSERT_TRUE(primeira.editor);
    EXPECT_TRUE(perguntas_.empty());
    EXPECT_TRUE(primeira.editor->Estado().FDetemBloqueio) << "the first opening took the lock";
    EXPECT_EQ(ValorFora("select bloqueado from roderad where id = " + std::to_string(id)).AsString(), "T");
    EXPECT_EQ(primeira.editor->Documento().QtdeItens(), 1);
    EXPECT_EQ(primeira.editor->Documento().Cabecalho().NOMECLIENTE, "CLIENTE");

    // The second station is told and, answering No, opens nothing.
    auto segunda = AbrirDAVPorId(Ambiente(*outra), aberturaOutra, id, false);
    EXPECT_FALSE(segunda.editor);
    // Stops the test here if no question came, because the next line reads the first one.
    ASSERT_EQ(perguntas_.size(), 1u);
    EXPECT_EQ(perguntas_[0],
              "Pedido bloqueado: Acesso negado! \r\nNão é possível abrir mais de uma instância do pedido.\r\n"
              "Deseja abrí-lo mesmo assim?");
    // Answering No ends the opening before any password is asked for.
    EXPECT_EQ(supervisor_->pedidos, 0);

    // Yes, and the supervisor refuses: "Acesso negado".
    resposta_ = true;
    // Here the supervisor's answer is still empty. Unlike a plain No, which returns without an
    // editor, the refusal raises an error, and nothing is logged because nothing was opened.
    EXPECT_THROW(AbrirDAVPorId(Ambiente(*outra), aberturaOutra, id, false), core::EOperacaoInvalida);
    EXPECT_TRUE(logs_.empty());

    // Yes, and a supervisor grants it: opened, with the override logged.
    supervisor_->resposta = "MARIA";
    auto forcada = AbrirDAVPorId(Ambiente(*outra), aberturaOutra, id, false);
    ASSERT_TRUE(forcada.editor);
    ASSERT_EQ(logs_.size(), 1u);
    // The number is padded with zeros to ten digits, so order 12 would appear as DAV0000000012.
    const std::string numero = rtl::Format("%.10d", forcada.editor->Documento().Cabecalho().NUMERO);
    // It freed nothing, and the line says so.
    EXPECT_EQ(logs_[0], "2 Pedido bloqueado aberto mesmo assim: DAV" + numero +
                            ", aberto em outra janela, por: MARIA; o bloqueio continua com a outra janela");
    // The override opens it without taking the first window's lock.
    EXPECT_FALSE(forcada.editor->Estado().FDetemBloqueio);
    EXPECT_EQ(ValorFora("select bloqueado from roderad where id = " + std::to_string(id)).AsString(), "T");
}

// The lock is settled between connections in the order's own row, so only one request gets true
// until it is released.
TEST_F(FabricaPedidosTest, SoUmaEstacaoTomaOBloqueio) {
    const std::int32_t id = DAVGravado();
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    TBloqueioPedido a(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    TBloqueioPedido b(outra->Database(), outra->Transaction());
    EXPECT_TRUE(a.BloquearPedido(id));
    EXPECT_FALSE(b.BloquearPedido(id));
    // The holder gets false as well when it asks again. The result means that this call took the
    // lock, not that the caller has it.
    EXPECT_FALSE(a.BloquearPedido(id));
    std::string documento;
    EXPECT_TRUE(b.LerBloqueioPedido(id, documento));
    EXPECT_EQ(documento.substr(0, 3), "DAV");
    // Three letters of the type and ten digits of the number make 13 characters.
    EXPECT_EQ(documento.size(), 13u);
    a.DesbloquearPedido(id);
    EXPECT_TRUE(b.BloquearPedido(id));
    // Given a value beforehand to show that the output stays untouched when the order doesn't
    // exist. Locking such an order fails too, without an exception.
    std::string nada = "antes";
    EXPECT_FALSE(b.LerBloqueioPedido(-5, nada));
    EXPECT_EQ(nada, "antes");
    EXPECT_FALSE(b.BloquearPedido(-5));
}

// Who holds an order's lock, as the server tells it: free; this attachment;
// another attachment alive (named by the station its program registered);
// one that is gone; one the lock does not name. A gone holder's lock is
// taken over by the next opening for editing without a question, logged.
TEST_F(FabricaPedidosTest, QuemDetemOBloqueio) {
    const std::int32_t id = DAVGravado();
    db::Database& banco = brevanto::Connection->Database();
    db::Transaction& tx = brevanto::Connection->Transaction();
    // Ties a station number to the connection that runs the statement, because current_connection
    // is evaluated there. That is why the connection is passed in and not taken from the fixture.
    auto registrar = [](brevanto::TConnection& c, int estacao) {
        db::Run(c.Database(), c.Transaction(),
                "insert into mon_attachments (mon_attachment_id, conexao, estacao_id, usuario_bd) values "
                "(gen_id(gen_mon_attachments_id, 1), current_connection, :e, current_user)",
                {{"e", estacao}});
        // Makes the row visible to the other connection and keeps this transaction usable for the
        // statements that follow.
        c.Transaction().CommitRetaining();
    };
    // Reduces the lock to one string: who holds it, then where it is open. The second part is
    // empty for a free order, and for a named holder it reads like " na estação 3".
    auto ler = [&] {
        const TBloqueioAtual b = LerBloqueioAtual(banco, tx, id);
        // Indexed by the numeric value of the owner, so the names must stay in the order of that
        // enumeration. A value inserted in the middle would shift every name after it.
        static const char* const nomes[] = {"livre", "esta conexao", "outra viva", "encerrada", "desconhecido"};
        return std::string(nomes[static_cast<int>(b.dono)]) + OndeEstaAberto(b);
    };
    EXPECT_EQ(ler(), "livre");
    registrar(*brevanto::Connection, 3);
    TBloqueioPedido(banco, tx).BloquearPedido(id);
    EXPECT_EQ(ler(), "esta conexao na estação 3");
    TBloqueioPedido(banco, tx).DesbloquearPedido(id);

    auto outra = brevanto::teste::NovaConexao(Db().Name());
    registrar(*outra, 2);
    // The object is a temporary, yet the lock outlasts it, because it is kept in the database and
    // not in the object.
    EXPECT_TRUE(TBloqueioPedido(outra->Database(), outra->Transaction()).BloquearPedido(id));
    EXPECT_EQ(ler(), "outra viva na estação 2");
    // The refusal for a live window is the general refusal with the holder's station filled in, so
    // the two texts must match.
    EXPECT_EQ(RecusaPedidoEmJanelaViva(LerBloqueioAtual(banco, tx, id), "cancelado"),
              RecusaPedidoEmJanela(LerBloqueioAtual(banco, tx, id).documento, "cancelado", " na estação 2"));
    outra.reset();  // its program ends
    // The lock and the station are still on record after the connection closed. What changed is
    // that the server no longer lists the attachment, and this is what separates a lock left
    // behind from one in use.
    EXPECT_EQ(ler(), "encerrada na estação 2");

    // The next opening for editing takes it over, asking nothing.
    auto aberto = AbrirDAVPorId(Ambiente(*brevanto::Connection), abertura_, id, false);
    ASSERT_TRUE(aberto.editor);
    // The same opening against a live holder would ask first. Here it goes straight on, and the
    // opened editor owns the lock, with the log line as the only trace of the takeover.
    EXPECT_TRUE(perguntas_.empty());
    EXPECT_TRUE(aberto.editor->Estado().FDetemBloqueio);
    EXPECT_EQ(ler(), "esta conexao na estação 3");
    const std::string documento = LerBloqueioAtual(banco, tx, id).documento;
    EXPECT_EQ(logs_, std::vector<std::string>{"2 Bloqueio de pedido assumido: " + documento +
                                              " deixado pela estação 2, que não está mais conectada"});
    // Released before the next step, which writes the lock columns by hand.
    TBloqueioPedido(banco, tx).DesbloquearPedido(id);

    // A lock that names no attachment: nothing tells who holds it.
    db::Run(banco, tx, "update roderad set bloqueado = 'T', bloqueio_conexao = null where id = :id", {{"id", id}});
    tx.CommitRetaining();
    EXPECT_EQ(ler(), "desconhecido");
    db::Run(banco, tx, "update roderad set bloqueado = 'F' where id = :id", {{"id", id}});
    tx.CommitRetaining();
}

TEST_F(FabricaPedidosTest, TitulosESomenteLeitura) {
    const std::int32_t dav = DAVGravado();
    // The last argument asks for read-only. It shows in the title and in the document, and the
    // lock column stays "F".
    auto lido = AbrirDAVPorId(Ambiente(*brevanto::Connection), abertura_, dav, true);
    ASSERT_TRUE(lido.editor);
    const auto numero = lido.editor->Documento().Cabecalho().NUMERO;
    // The title pads the number to six digits, unlike the ten used in the lock and log texts.
    EXPECT_EQ(lido.titulo, rtl::Format("Pedido de Venda Nº %.6d (Somente Leitura)", numero));
    EXPECT_TRUE(lido.editor->Documento().SomenteLeitura());
    // A read-only opening takes no lock.
    EXPECT_FALSE(lido.editor->Estado().FDetemBloqueio);
    EXPECT_EQ(ValorFora("select bloqueado from roderad where id = " + std::to_string(dav)).AsString(), "F");

    // A DAT opened this way can be edited and still takes no lock: the row reads "F" although the
    // document is not read-only.
    const std::int32_t dat = DAVGravado("T");
    auto aberto = AbrirDATPorId(Ambiente(*brevanto::Connection), abertura_, dat);
    ASSERT_TRUE(aberto.editor);
    EXPECT_EQ(aberto.titulo, rtl::Format("Pedido de Venda Nº %.6d", aberto.editor->Documento().Cabecalho().NUMERO));
    EXPECT_FALSE(aberto.editor->Documento().SomenteLeitura());
    EXPECT_EQ(ValorFora("select bloqueado from roderad where id = " + std::to_string(dat)).AsString(), "F");

    EXPECT_THROW(AbrirServicoPorId(Ambiente(*brevanto::Connection), abertura_, -1), core::ERecNotFoundError);
    try {
        AbrirDAVPorId(Ambiente(*brevanto::Connection), abertura_, -1, false);
        // Reached only if no exception came; without it the test would pass in silence when the
        // opening of a missing order succeeds.
        ADD_FAILURE();
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível encontrar o pedido");
    }
}

// Opening a stored DAV brings its instalments and merged orders, the
// customer with its store credit, the payment-method list with the order's
// method chosen, and the WMS lock of an order already sent to the WMS.
TEST_F(FabricaPedidosTest, AbrirTrazClienteFormasParcelasEBloqueioWms) {
    ExecutarFora(
        "update or insert into formas_pgto (codigo, descricao, flags, linativo) values ('03', 'BOLETO', 0, "
        "'F') matching (codigo)");
    const std::int32_t id = DAVGravado();
    const std::string sid = std::to_string(id);
    // Sets the columns the opening reacts to: the customer to look up, the payment method to
    // select, and the WMS order id that marks the order as already sent.
    ExecutarFora("update roderad set cliente_id = 42, formapgto = '03', order_id_wms = 'W9' where id = " + sid);
    ExecutarFora("insert into roderad_cheques (id, pedido_id, acodempresa, data, valor) values (9001, " + sid +
                 ", '01', '2026-04-10', 20)");
    // The order is recorded as merged with itself, which is enough to have one row to load.
    ExecutarFora("insert into roderad_unificados (id, pedido_id, pedido_id_orig) values (9001, " + sid + ", " + sid +
                 ")");
    std::vector<std::string> chamadas;
    // The registration is global and the factory holds a reference to a local list. It is
    // therefore undone right after the opening, before that list goes out of scope.
    brevanto::RegistrarWmsConferenciaMercadoriasServicos(
        [&](const std::shared_ptr<brevanto::IConnectionSession>&, const std::shared_ptr<core::IBundle>&) {
            struct TWms : brevanto::IWmsConferenciaMercadoriasServicos {
                std::vector<std::string>* c = nullptr;
                bool VerificarConferenciaEntrada(const std::string&) override { return false; }
                void ObterOuCriarProduto(const std::string&, const std::string&, std::string&, const std::string&,
                                         const std::string&) override {}
                void AtualizarProduto(const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&) override {}
                // Only this call matters to the test; it records the order it was asked to lock
                // and reports success.
                bool BloquearPedidoWms(std::int32_t p) override {
                    c->push_back("bloquear " + std::to_string(p));
                    return true;
                }
            };
            auto w = std::make_shared<TWms>();
            w->c = &chamadas;
            return w;
        });
    TConferenciaWmsPedido conferencia(
        TAmbienteConferenciaWms{brevanto::Connection.get(), "http://127.0.0.1:9/", "", {}, {}, {}});
    // The opening environment holds a bare pointer to this local object, which must stay alive for
    // as long as the environment is used.
    abertura_.conferenciaWms = &conferencia;
    // Answers for any code with the same name. The CPF is a single space, which must count as
    // missing so that the CNPJ is used for the store credit.
    abertura_.localizarCliente = [](std::int32_t codigo) {
        TClienteCadastro c;
        c.codigo = codigo;
        c.nome = "CLIENTE CADASTRADO";
        c.acpf = " ";
        c.acgc = "12345678000199";
        return std::optional<TClienteCadastro>(c);
    };
    std::vector<std::string> documentos;
    abertura_.saldoCredito = [&](const std::string& documento) {
        documentos.push_back(documento);
        return 150.0;
    };
    abertura_.formaPgto = [](const std::string& codigo) {
        TFormaPgtoPedido f;
        f.codigo = codigo;
        f.aVista = codigo == "00";
        return std::optional<TFormaPgtoPedido>(f);
    };
    auto a = Ambiente(*brevanto::Connection);
    // The WMS check is switched on for this environment, so the opening has reason to contact the
    // service for an order already sent.
    a.parametros.usaConferenciaWms = true;
    auto aberto = AbrirDAVPorId(std::move(a), abertura_, id, false);
    brevanto::RegistrarWmsConferenciaMercadoriasServicos({});
    ASSERT_TRUE(aberto.editor);
    TEditorPedido& e = *aberto.editor;
    EXPECT_EQ(e.Documento().Cabecalho().NOMECLIENTE, "CLIENTE");  // the order's own name stays
    ASSERT_TRUE(e.Cliente());
    EXPECT_EQ(e.Cliente()->codigo, 42);
    EXPECT_EQ(documentos, std::vector<std::string>{"12345678000199"});  // no CPF: the CNPJ
    EXPECT_DOUBLE_EQ(e.Pedido().GetCreditoDisponivel(), 150.0);
    EXPECT_FALSE(aberto.adicionarEndereco);
    // A negative index would mean that no method was found, so this is checked before the index is
    // used on the list.
    ASSERT_GE(aberto.indiceFormaPgto, 0);
    EXPECT_EQ(aberto.formasPgto[aberto.indiceFormaPgto].codigo, "03");
    EXPECT_EQ(e.Pedido().GetCodigoFormaPgto(), "03");
    EXPECT_TRUE(aberto.painelParcelas);
    ASSERT_EQ(e.Documento().QtdeParcelas(), 1);
    EXPECT_EQ(e.Documento().LinhasParcelas()[0].atual.ID, 9001);
    // The total comes from the one stored instalment of 20, not from the items, which are 2 units
    // at 10 and happen to give the same figure.
    EXPECT_DOUBLE_EQ(e.Parcelas().TotalParcelas(), 20.0);
    ASSERT_EQ(e.Documento().LinhasUnificados().size(), 1u);
    // A row read from the database arrives marked as unchanged, which sets it apart from one added
    // in the window.
    EXPECT_EQ(e.Documento().LinhasUnificados()[0].estado, TEstadoLinha::Inalterada);
    // The exact list shows that the WMS was asked once, and for this order. The conference object
    // remembers the result, as the last check confirms.
    EXPECT_EQ(chamadas, std::vector<std::string>{"bloquear " + sid});
    EXPECT_TRUE(conferencia.BloqueadoWms());
}

}  // namespace
}  // namespace roderad::teste
