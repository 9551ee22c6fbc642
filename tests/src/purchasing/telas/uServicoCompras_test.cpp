#include "purchasing_telas/uServicoCompras.h"

#include "TelasComprasTeste.h"
#include "brevanto/uComprasIntf.h"
#include "db/Firebird.h"

namespace purchasing_telas {
namespace {

class ServicoComprasTest : public teste::TelasComprasTest {
protected:
    void TearDown() override {
        brevanto::RegistrarServicoCompras({});
        TelasComprasTest::TearDown();
    }
};

TEST_F(ServicoComprasTest, CotacaoAutomaticaEmTransacaoPropriaNaoTocaNoTrabalhoDoChamador) {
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
    EXPECT_TRUE(servico->ExisteSolicitacaoAberta("000555"));
    brevanto::Connection->Transaction().RollbackRetaining();
    EXPECT_FALSE(servico->ExisteSolicitacaoAberta("000555"));
}

}  // namespace
}  // namespace purchasing_telas
