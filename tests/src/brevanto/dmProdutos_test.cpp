/*
 * Checks what TProdutos does around a product edit: price, group, flag, text and type changes go
 * to produtos_historico and log_sys, protected fields ask for rights, and validators refuse bad
 * values. SetUp empties the tables, inserts product 800 and locates it, so a test starts from
 * known old values. Alterar then runs edit, assignment and save, and Historico and Log read the
 * outcome in the same transaction. Rights and auditing come from ContextoProdutos, which the tests
 * change directly.
 */
#include "brevanto/dmProdutos.h"

#include <gtest/gtest.h>

#include "ProdutosTeste.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"

using namespace brevanto;
using namespace brevanto::teste;
using rtl::Variant;

namespace {

class ProdutosMantidosTest : public ProdutosTest {
protected:
    void SetUp() override {
        ContextoPadrao();
        ContextoProdutos().AuditarAltPrecosProduto = true;
        // The tests count history rows and compare the whole log text, so leftovers from an
        // earlier test would break them.
        for (const char* t : {"produtos_historico", "log_sys", "produtos", "classes", "fornecedor"})
            ExecutarFora(std::string("delete from ") + t);
        Connection->Transaction().CommitRetaining();
        // The sale price of 10 is the previous value that the price tests expect.
        InserirProduto("800", "1", 10, "800");
        produtos = std::make_unique<TProdutos>(BancoPadrao(), TransacaoPadrao(), false, false,
                                               TBaseProdutos::TAposGravar::ReleLinha);
        ASSERT_TRUE(produtos->Localizar(Variant("800")));
    }
    void TearDown() override {
        // The object is released before the rollback, while the transaction it uses is still in
        // its normal state.
        produtos.reset();
        Connection->Transaction().RollbackRetaining();
    }

    // History rows and log lines, in the products object's transaction.
    static std::int64_t Historico(const std::string& filtro = "1=1") {
        return ValorPadrao("select count(*) from produtos_historico where " + filtro).AsInt64();
    }
    // Joins the lines of type 04 with a bar. The SQL list() gives null when there are no rows,
    // which becomes an empty string here so that tests can compare with "".
    static std::string Log() {
        const Variant v = ValorPadrao("select list(observacoes, '|') from log_sys where tipo = '04'");
        return v.IsNull() ? std::string() : v.AsString();
    }
    // Takes the same path as a user's edit, so validators, rights, history and log all get their
    // turn.
    void Alterar(const char* campo, const Variant& valor) {
        produtos->Edit();
        produtos->FieldByName(campo).SetValue(valor);
        produtos->Gravar();
    }

    // Gives the text of the exception, or an empty string when nothing was thrown; comparing with
    // "" therefore means the action was accepted.
    template <typename F>
    static std::string Erro(F f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    std::unique_ptr<TProdutos> produtos;
};

}  // namespace

TEST_F(ProdutosMantidosTest, PriceChangesAreRecordedAndLogged) {
    Alterar("NPRECOVENDA", 12.0);
    EXPECT_EQ(Historico("campo = 'NPRECOVENDA' and vr_anterior = 10 and aobservacao is null and acodusuario = 7"), 1);
    // The amounts are formatted with the same currency format, so the comparison does not depend
    // on the currency settings of the machine.
    EXPECT_EQ(Log(), rtl::Format("Preço Venda alterado p/ mais: Produto: 800-PRODUTO 800    De: %.2m -  Para: %.2m",
                                 10.0, 12.0));
    // Lowering a price to 0 records nothing.
    Alterar("NPRECO_A", 0.0);
    EXPECT_EQ(Historico("campo = 'NPRECO_A'"), 0);
    // A change below 0.0001 writes the history but no log line.
    Alterar("NPRECO_B", 7.00005);
    EXPECT_EQ(Historico("campo = 'NPRECO_B'"), 1);
    EXPECT_EQ(ValorPadrao("select count(*) from log_sys where observacoes like 'Preco de Venda B%'").AsInt64(), 0);
    // From nothing to 10: previous value 0, "mais".
    Connection->Transaction().CommitRetaining();
    ExecutarFora("update produtos set npreco_a = null where acodproduto = '800'");
    // Locates the product again so that the object sees the null price; otherwise it would compare
    // with the 0 saved earlier.
    ASSERT_TRUE(produtos->Localizar(Variant("800")));
    Alterar("NPRECO_A", 10.0);
    EXPECT_EQ(Historico("campo = 'NPRECO_A' and vr_anterior = 0"), 1);
    EXPECT_NE(Log().find("Preco de Venda A alterado p/ mais"), std::string::npos);
}

TEST_F(ProdutosMantidosTest, GroupFlagTextAndTypeChanges) {
    ExecutarFora("insert into classes (acodclasse, acodempresa, adescricao) values (12, '01', 'FERRAGENS')");
    ExecutarFora("insert into classes (acodclasse, acodempresa, adescricao) values (7, '01', 'TINTAS')");
    ExecutarFora("update produtos set aclasse = 12 where acodproduto = '800'");
    Connection->Transaction().CommitRetaining();
    ASSERT_TRUE(produtos->Localizar(Variant("800")));
    Alterar("ACLASSE", 7);
    // The old code is padded to five digits and the new one to six, while the log line shows both
    // without zeros. The texts are compared exactly.
    EXPECT_EQ(ValorPadrao("select aobservacao from produtos_historico where campo = 'ACLASSE'").AsString(),
              "Valor anterior: 00012-FERRAGENS, atual: 000007-TINTAS");
    EXPECT_EQ(Log(), "Cód Grupo alterado: Produto: 800-PRODUTO 800 de (12-FERRAGENS) para (7-TINTAS)");

    Alterar("LINATIVO", "T");
    EXPECT_EQ(ValorPadrao("select aobservacao from produtos_historico where campo = 'LINATIVO'").AsString(),
              "Valor anterior: Não, atual: Sim");
    // The log grows with each change in this test, so from here on a fragment is searched for
    // instead of comparing the whole text.
    EXPECT_NE(Log().find("Inativo alterado: Produto: 800-PRODUTO 800 (Foi Marcado)"), std::string::npos);

    Alterar("ALOCALIZACAO", "A-12");
    // An empty old value is written as Vazio in the history but as empty parentheses in the log.
    EXPECT_EQ(ValorPadrao("select aobservacao from produtos_historico where campo = 'ALOCALIZACAO'").AsString(),
              "Valor anterior: Vazio, atual: A-12");
    EXPECT_NE(Log().find("Localização alterado: Produto: 800-PRODUTO 800 de () para (A-12)"), std::string::npos);

    Alterar("TIPOPRODUTO", "7");
    EXPECT_EQ(ValorPadrao("select aobservacao from produtos_historico where campo = 'TIPOPRODUTO'").AsString(),
              "Valor anterior: 1 - Mercadoria, atual: 7 - Mercadoria c/ incidência de IPI");
    EXPECT_NE(Log().find("Tipo Produto alterado: Produto: 800-PRODUTO 800    De ("), std::string::npos);

    // A rate: the texts of the values.
    Alterar("NIPI", 5.0);
    EXPECT_EQ(ValorPadrao("select aobservacao from produtos_historico where campo = 'NIPI'").AsString(),
              "Valor anterior: 0, atual: 5");
}

TEST_F(ProdutosMantidosTest, WithoutAuditingOnlyTheLogIsWritten) {
    // SetUp switches auditing back on for the next test.
    ContextoProdutos().AuditarAltPrecosProduto = false;
    Alterar("NPRECOVENDA", 15.0);
    EXPECT_EQ(Historico(), 0);
    EXPECT_NE(Log().find("Preço Venda alterado p/ mais"), std::string::npos);
}

TEST_F(ProdutosMantidosTest, ACancelledEditLeavesNothingToRecordLater) {
    produtos->Edit();
    produtos->FieldByName("NPRECOVENDA").SetAsFloat(99);
    // Must also forget the old values kept for comparison, not just restore the fields.
    produtos->Cancel();
    EXPECT_FALSE(produtos->Editando());
    // A new product posted right after: nothing compared with the cancelled edit.
    produtos->Append();
    produtos->FieldByName("ACODPRODUTO").SetAsString("801");
    produtos->FieldByName("ADESCRICAO").SetAsString("NOVO");
    produtos->FieldByName("NPRECOVENDA").SetAsFloat(5);
    produtos->Gravar();
    // The new product has a price of 5; if the cancelled edit were still remembered, this would
    // count as a change.
    EXPECT_EQ(Historico(), 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(ValorPadrao("select nprecovenda from produtos where acodproduto = '800'").AsDouble(), 10);
}

TEST_F(ProdutosMantidosTest, IdentityAndTypeNeedTheirRights) {
    // Denies every right, whatever the key.
    ContextoProdutos().TemPermissao = [](const std::string&) { return false; };
    produtos->Edit();
    // The refusal comes when the field is assigned, before any save.
    for (const char* campo : {"ADESCRICAO", "AUNIDADE", "ACODBARRAS"})
        EXPECT_EQ(Erro([&] { produtos->FieldByName(campo).SetAsString("X"); }),
                  "Acesso negado.\r\nPara alterar esse campo você precisa da permissão de alteração da identidade do "
                  "produto.\r\nAo fechar esta janela, pressione <ESC> para continuar")
            << campo;
    EXPECT_EQ(Erro([&] { produtos->FieldByName("TIPOPRODUTO").SetAsString("7"); }),
              "Acesso negado.\r\nA alteração deste campo poderia trazer problemas ao estoque.\r\nAo fechar esta "
              "janela, pressione <ESC> para continuar");
    // User 0 changes the type without the right.
    ContextoProdutos().CodUsuario = 0;
    EXPECT_EQ(Erro([&] { produtos->FieldByName("TIPOPRODUTO").SetAsString("7"); }), "");
    produtos->Cancel();
    // With the right granted, the identity can change.
    ContextoProdutos().TemPermissao = [](const std::string& chave) { return chave == "ALTER_IDENT_PRD"; };
    produtos->Edit();
    EXPECT_EQ(Erro([&] { produtos->FieldByName("AUNIDADE").SetAsString("CX"); }), "");
    produtos->Cancel();
    // A new product takes any identity.
    ContextoProdutos().TemPermissao = nullptr;
    produtos->Append();
    EXPECT_EQ(Erro([&] { produtos->FieldByName("AUNIDADE").SetAsString("KG"); }), "");
    produtos->Cancel();
}

TEST_F(ProdutosMantidosTest, FieldValidators) {
    produtos->Edit();
    // Accepted are an empty code, two digits, eight digits, and eight digits with a dash and one
    // more digit. The second list shows that other lengths fail, as do nine digits without the
    // dash.
    for (const char* ncm : {"", "84", "84713012", "84713012-1"})
        EXPECT_EQ(Erro([&] { produtos->FieldByName("CLASS_FISCAL").SetAsString(ncm); }), "") << ncm;
    for (const char* ncm : {"8", "8471", "847130121"})
        EXPECT_EQ(Erro([&] { produtos->FieldByName("CLASS_FISCAL").SetAsString(ncm); }), "Código NCM inválido") << ncm;
    EXPECT_NE(Erro([&] { produtos->FieldByName("NPRECOVENDA").SetAsFloat(-1); }), "");
    // A rate of 101 lies just above 100 percent.
    EXPECT_NE(Erro([&] { produtos->FieldByName("NICMSVENDA").SetAsFloat(101); }), "");
    EXPECT_EQ(produtos->FieldByName("NPRECOVENDA").DisplayLabel(), "Preço Venda");
    // The two spaces are part of the label.
    EXPECT_EQ(produtos->FieldByName("NESTOQUEMAX").DisplayLabel(), "Estoque  Máximo");
    produtos->Cancel();
    EXPECT_EQ(produtos->GetCodigoDescricao(), "800-PRODUTO 800");
    // An unknown type gives a text and not an error.
    EXPECT_EQ(TProdutos::NomeTipoProduto("9"), "Não informado");
}
