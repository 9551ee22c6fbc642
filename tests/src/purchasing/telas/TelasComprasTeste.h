/*
 * Prepares what a purchase-request screen needs before it can be built: rows in the database, a
 * logged user and company, a loaded global configuration and a running Qt application. The rows
 * are inserted once per suite; the global objects are set before each test and taken down after
 * it. Tests derive from the fixture, get their surroundings from Ambiente() and fill the bundle
 * from Parametros() to open a screen.
 */
#pragma once
// The database and surroundings of the purchase-request screen tests: one
// registered product kept in stock (000555, sold in whole units, unit "CX"),
// a service (000777), the user MARIA logged in, the company parameters with
// automatic approval and quotation.
#include <gtest/gtest.h>

#include <string>

#include "ConexaoTeste.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "ov_api/uBundle.h"
#include "purchasing/uAmbienteCompras.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace purchasing_telas::teste {

class TelasComprasTest : public brevanto::teste::ConexaoTest {
protected:
    static void SetUpTestSuite() {
        PrepararBanco({});
        ExecutarFora(
            "insert into tabparam (acodempresa, tipo_inc_forn_auto_cotacao, dias_validade_cotacao, "
            "aprovar_solicit_compra_auto, enviar_solic_cmp_auto_cotacao) values ('01', 0, 5, 'T', 'T')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, inativo) values (21, 'MARIA', 'U', 'F')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, inativo) values (22, 'JOSE', 'U', 'F')");
        // venda_frac 'F' is what makes the quantity box accept whole numbers only.
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao, areferencia, venda_frac, tipoproduto) "
            "values (1, '000555', '01', 'ARRUELA', 'AR-5', 'F', '1')");
        // tipoproduto '2' marks the item that a quotation refuses as not being merchandise, which
        // the test of a failed quotation depends on.
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao, areferencia, venda_frac, tipoproduto) "
            "values (2, '000777', '01', 'INSTALACAO', 'IN-7', 'T', '2')");
        for (const char* p : {"000555", "000777"})
            ExecutarFora(std::string("insert into produtos_estoque (acodempresa, acodproduto, setor_id) values "
                                     "('01', '") +
                         p + "', 1)");
        ExecutarFora("insert into produtos_unidades (id, acodproduto, unidade) values (1, '000555', 'CX')");
        ExecutarFora("insert into produtos_unidades (id, acodproduto, unidade) values (2, '000777', 'UN')");
        for (const char* u : {"UN", "CX", "KG"})
            ExecutarFora(std::string("insert into unidades_medida (unidade) values ('") + u + "')");
    }
    void SetUp() override {
        // The application must exist before a test creates its first widget.
        ui::test::EnsureApplication();
        brevanto::SetProvedorUsuarioLogado([] { return 21; });
        brevanto::SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
        // The company is given in two places, the provider and the product context; both must
        // agree with the '01' of the rows above.
        brevanto::ContextoProdutos().CodEmpresa = std::string("01");
        // The configuration is built after the suite has inserted the tabparam row that it loads.
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
    }
    void TearDown() override {
        brevanto::Connection->Transaction().RollbackRetaining();
        // The key is removed whether or not the test set it, so forced sending does not carry over
        // to the next one.
        if (const auto& cfg = brevanto::ConfiguracaoAplicacao())
            cfg->Remove("roderad.forcar_envio_solicitacao_compras");
        brevanto::Config.reset();
        brevanto::ContextoProdutos().CodEmpresa.reset();
        brevanto::SetProvedorUsuarioLogado({});
        brevanto::SetProvedorEmpresaAtual({});
        // Quotation, history and event rows go before the requests. Products, units and users are
        // not listed, so a test that changes them must restore them itself.
        for (const char* t : {"tbl_lorvane_log", "cotacao_forn", "cotacao_itens", "cotacao", "cotacao_trava",
                              "solicitacoes_compras_hist", "solicitacoes_compras_eventos", "solicitacoes_compras",
                              "tbl_sequencias", "log_sys"})
            ExecutarFora(std::string("delete from ") + t);
    }
    // Call this before creating the form, whose No button is already disabled after construction
    // when the setting is on.
    static void ForcarEnvio() {
        const auto& cfg = brevanto::ConfiguracaoAplicacao();
        // A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(cfg);
        cfg->SetBoolean("roderad.forcar_envio_solicitacao_compras", true);
    }
    static std::shared_ptr<core::IBundle> Parametros() { return core::TBundle::Create(); }
    // The screens' surroundings as the program gives them: the test's
    // connection, the parameters loaded above and the settings set.
    static brevanto::TAmbienteCompras Ambiente() { return brevanto::TAmbienteCompras::Padrao(); }
};

}  // namespace purchasing_telas::teste
