/*
 * Tests the purchasing service both as registered for the program and as built directly from an
 * environment. The queries for open requests run on the transaction the environment names, so they
 * see its pending rows, while the automatic quotation commits in a transaction of its own. Rows
 * left uncommitted on the process-wide connection, compared with what ValorFora can see, show
 * which transaction did the work. A service made through the registration asks its source for the
 * environment at the time of the call.
 */
#include "purchasing_telas/uServicoCompras.h"

#include <functional>

#include "TelasComprasTeste.h"
#include "brevanto/uComprasIntf.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"

namespace purchasing_telas {
namespace {

class ServicoComprasTest : public teste::TelasComprasTest {
protected:
    void TearDown() override {
        // The registration outlives a test, and one source below captures local variables by
        // reference. Clearing it keeps a later call from reaching variables that are gone.
        brevanto::RegistrarServicoCompras({});
        TelasComprasTest::TearDown();
    }
};

TEST_F(ServicoComprasTest, CotacaoAutomaticaEmTransacaoPropriaNaoTocaNoTrabalhoDoChamador) {
    // Registered without a source; the factory in brevanto then hands out the service.
    RegistrarServicoCompras();
    auto servico = brevanto::CriarServicoCompras();
    // Work of the caller, pending in the process-wide transaction.
    {
        db::Statement st(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                         "insert into solicitacoes_compras (id, codigo, status, status_aprov, codigo_produto, "
                         "acodempresa) values (90, 90, 'A', 'P', '000555', '01')");
        st.Execute();
    }
    servico->IncluirItemCotacaoAutomatica("000555", "PEDRO", "", 2);
    EXPECT_EQ(ValorFora("select status from cotacao").AsString(), "E") << "committed, moved to E";
    EXPECT_EQ(ValorFora("select count(*) from solicitacoes_compras").AsInteger(), 0)
        << "the caller's work stays pending";
    // The query reads the caller's transaction, so it finds row 90 although it was not committed.
    EXPECT_TRUE(servico->ExisteSolicitacaoAberta("000555"));
    // After the rollback the answer turns to false. Had the quotation step committed the caller's
    // transaction, row 90 would have survived.
    brevanto::Connection->Transaction().RollbackRetaining();
    EXPECT_FALSE(servico->ExisteSolicitacaoAberta("000555"));
}

TEST_F(ServicoComprasTest, ServicoSemBancoRecusaComAMensagemDeSempre) {
    auto servico = CriarServicoCompras(brevanto::TAmbienteCompras{});
    struct Caso {
        const char* nome;
        std::function<void()> chamar;
    } casos[] = {
        {"aberta", [&] { servico->ExisteSolicitacaoAberta("000555"); }},
        {"em processo", [&] { servico->ExisteSolicitacaoEmProcesso("000555"); }},
        {"cotacao", [&] { servico->IncluirItemCotacaoAutomatica("000555", "PEDRO", "", 1); }},
    };
    // ADD_FAILURE does not end the test, so the remaining calls are still tried when one raises
    // nothing; the trace names the call at fault.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.chamar();
            ADD_FAILURE() << "no error";
        } catch (const core::EOperacaoInvalida& e) {
            EXPECT_EQ(std::string(e.what()), "Sem conexão com o banco de dados");
        }
    }
    EXPECT_EQ(ValorFora("select count(*) from cotacao").AsInteger(), 0);
}

TEST_F(ServicoComprasTest, ServicoRegistradoUsaOAmbienteQueAFonteDaACadaOperacao) {
    // A second connection to the same database, with its own transaction, so pending row 91 is
    // invisible through it.
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    int lidos = 0;
    bool naOutra = true;
    // Captures by reference, so changing naOutra later alters what the same service receives, and
    // lidos counts the reads.
    RegistrarServicoCompras([&] {
        ++lidos;
        brevanto::TAmbienteCompras a = Ambiente();
        if (naOutra) {
            a.database = &outra->Database();
            a.transacao = &outra->Transaction();
        }
        return a;
    });
    // The order window keeps its service open for hours: what the program
    // reloads meanwhile (company parameters, user) must reach the next call.
    auto servico = brevanto::CriarServicoCompras();
    EXPECT_EQ(lidos, 0) << "nothing read when the service is made";
    {
        db::Statement st(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                         "insert into solicitacoes_compras (id, codigo, status, status_aprov, codigo_produto, "
                         "acodempresa) values (91, 91, 'A', 'P', '000555', '01')");
        st.Execute();
    }
    EXPECT_FALSE(servico->ExisteSolicitacaoAberta("000555")) << "pending in the process-wide transaction only";
    // One operation, one read: the counter goes from 0 to 1 here and to 2 after the next query.
    EXPECT_EQ(lidos, 1);
    naOutra = false;
    EXPECT_TRUE(servico->ExisteSolicitacaoAberta("000555")) << "the same service, on what the source gives now";
    EXPECT_EQ(lidos, 2);
    // Built from a fixed environment, without going through the registered source.
    EXPECT_TRUE(CriarServicoCompras(Ambiente())->ExisteSolicitacaoAberta("000555"));
}

}  // namespace
}  // namespace purchasing_telas
