/*
 * Checks TFormasPgto, which maintains payment methods: defaults, the flags integer kept in step
 * with the T/F fields, the rules applied before a row is posted, the card brand lookup, and the
 * list filters. Most tests append a row in memory, set fields and look at the dependent fields at
 * once, since those react on assignment. The consistency rules run later, in Gravar, and report
 * through EValidationError. The static lookups at the end work without an instance and take the
 * database and transaction from the caller.
 */
#include "brevanto/dmFormasPgto.h"

#include <gtest/gtest.h>

#include <functional>

#include "PedidosTeste.h"
#include "ov_api/uExceptions.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TFormasPgtoTest : public PedidosTest {
protected:
    static void SetUpTestSuite() {
        // This static method hides the one in the base class, so the base data is loaded only
        // through this explicit call.
        PedidosTest::SetUpTestSuite();
        // Id 7 and code '010' differ on purpose in value, so a mix-up of the two fields would show
        // in the brand test.
        ExecutarFora("insert into cartoes_bandeiras (id, codigo, descricao) values (7, '010', 'VISA')");
        // Flags 3 is 1 + 2, so this method has the bit that ExcluirFlag2 filters on, and it is
        // also inactive. The switch test relies on both.
        ExecutarFora(
            "insert into formas_pgto (codigo, descricao, flags, tipo_doc, linativo) values ('40', 'INATIVA', 3, "
            "'O', 'T')");
    }
    // A new method with a description and the given changes, then saved.
    static void NovaForma(TFormasPgto& f, const std::string& codigo,
                          const std::function<void(TFormasPgto&)>& ajustes = {}) {
        f.Append();
        f.FieldByName("codigo").SetAsString(codigo);
        f.FieldByName("descricao").SetAsString("FORMA " + codigo);
        // Runs last, so an adjustment may override the code or the description. An empty function
        // is skipped. The row is still in insert state on return, and the caller decides when to
        // call Gravar.
        if (ajustes) ajustes(f);
    }
};

TEST_F(TFormasPgtoTest, ANewMethodHasItsDefaultsAndNeedsADescription) {
    TFormasPgto f(BancoPadrao(), TransacaoPadrao());
    f.Append();
    EXPECT_EQ(f.FieldByName("flags").AsInteger(), 1);
    EXPECT_EQ(f.GetTipo_Doc(), "O");
    EXPECT_EQ(f.GetNPrzMedMax(), 30);
    try {
        // Neither code nor description has been filled in by the test; the missing description is
        // what gets reported.
        f.Gravar();
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Informe uma descrição válida e tente novamente");
    }
    // The refused save leaves the new row pending, so it can be completed and saved without
    // another Append.
    f.FieldByName("codigo").SetAsString("20");
    f.FieldByName("descricao").SetAsString("BOLETO");
    f.Gravar();
    EXPECT_TRUE(f.Existe("20"));
}

TEST_F(TFormasPgtoTest, TheFlagBitsFollowTheMethodKinds) {
    TFormasPgto f(BancoPadrao(), TransacaoPadrao());
    f.Append();
    f.FieldByName("cartao").SetAsString("T");
    // 17 = 1 + 16: the default flag stays and cartao adds bit 4.
    EXPECT_EQ(f.FieldByName("flags").AsInteger(), 17);
    f.FieldByName("a_vista").SetAsString("T");
    // 21 = 17 + 4: a_vista is bit 2 and leaves the others alone.
    EXPECT_EQ(f.FieldByName("flags").AsInteger(), 21);
    EXPECT_TRUE(f.GetA_Vista());
    EXPECT_TRUE(f.GetCartao());
    f.FieldByName("cartao").SetAsString("F");
    // 21 - 16 = 5, so clearing cartao keeps a_vista.
    EXPECT_EQ(f.FieldByName("flags").AsInteger(), 5);
    f.Cancel();
    // Bits count from zero: bit 7 is 128, and clearing bit 1 takes 2 from 255.
    EXPECT_EQ(TFormasPgto::SetBit(0, 7, true), 128);
    EXPECT_EQ(TFormasPgto::SetBit(255, 1, false), 253);
}

TEST_F(TFormasPgtoTest, TheBeforePostRulesRefuseInconsistentMethodsInOrder) {
    struct Caso {
        const char* codigo;
        std::function<void(TFormasPgto&)> ajustes;
        const char* mensagem;
    };
    // Builds an adjustment that sets one field. The copied pointers stay valid because the
    // arguments are string literals.
    auto campo = [](const char* nome, const char* valor) {
        return [=](TFormasPgto& f) { f.FieldByName(nome).SetAsString(valor); };
    };
    // A case breaks a rule while passing the ones tested before it, so the exact message also
    // shows the order. For code 00, the first case leaves e_ressarcivel unmarked and meets that
    // rule; the second marks it and gets as far as the rule on deferred payment. Case 21 sets a
    // minimum of 40 against the default maximum of 30.
    const Caso casos[] = {
        {"00", campo("a_vista", "F"), "A forma de pagamento DINHEIRO exige que a opção (É ressarcível) seja marcada"},
        {"00", [](TFormasPgto& f) { f.FieldByName("e_ressarcivel").SetAsString("T"); },
         "A forma de pagamento dinheiro não pode ser configurada como pagamento à prazo."},
        {"21", [](TFormasPgto& f) { f.FieldByName("nprzmedmin").SetAsInteger(40); },
         "O prazo médio minimo não pode ser maior que o prazo médio máximo."},
        {"22", campo("tipo_doc", "Z"), "O tipo de documento (Z) informado é inválido."},
        {"23",
         [](TFormasPgto& f) {
             // The document type keeps its default 'O', which does not match a card method.
             f.FieldByName("a_vista").SetAsString("T");
             f.FieldByName("cartao").SetAsString("T");
         },
         "O tipo de documento não corresponde ao tipo de forma de pgto. Para tipo: à prazo (cartão) o tipo de "
         "documento "
         "deve ser cartão."},
        {"24", [](TFormasPgto& f) { f.FieldByName("adm_cartao_id").SetAsInteger(1); },
         "Não é possível configurar uma administradora de cartão para este tipo de documento."},
        {"25", campo("is_cash", "T"), "Não é possível configurar uma forma de pagamento à prazo como dinheiro."},
        {"26", campo("tipo_doc", "F"),
         "O tipo de documento À FATURAR não pode ser configurado como uma forma de pagamento à prazo."},
        {"27",
         [](TFormasPgto& f) {
             f.FieldByName("a_vista").SetAsString("T");
             f.FieldByName("tipo_doc").SetAsString("B");
         },
         "O tipo de documento informado não corresponde a uma forma de pagamento à vista, portanto não pode ser "
         "equivalente a dinheiro."},
    };
    for (const Caso& c : casos) {
        // A fresh object per case, so that a refused row is not carried into the next one.
        TFormasPgto f(BancoPadrao(), TransacaoPadrao());
        NovaForma(f, c.codigo, c.ajustes);
        try {
            f.Gravar();
            ADD_FAILURE() << "accepted " << c.codigo << ": " << c.mensagem;
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
            // A refusal must leave the row open for correction instead of dropping it.
            EXPECT_EQ(f.DataSet().State(), db::dsInsert);
        }
    }
    TFormasPgto f(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(f.Localizar("00"));
    f.Edit();
    f.FieldByName("descricao").SetAsString("DINHEIRO VIVO");
    EXPECT_THROW(f.Gravar(), core::EValidationError);  // a method of the system
}

TEST_F(TFormasPgtoTest, FiscalPaymentCodesAreCheckedAgainstTheList) {
    TFormasPgto f(BancoPadrao(), TransacaoPadrao());
    f.Append();
    for (const char* bom : {"01", "1", "0,", "99"}) EXPECT_NO_THROW(f.FieldByName("acodcfe").SetAsString(bom)) << bom;
    // An empty text does not clear the field; it is refused like a code that is not in the list.
    for (const char* ruim : {"06", ""}) {
        try {
            f.FieldByName("acodnfce").SetAsString(ruim);
            ADD_FAILURE() << ruim;
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), "O código informado é inválido, verifique e tente novamente");
        }
    }
}

TEST_F(TFormasPgtoTest, TheCardBrandIdAndCodeStayInStep) {
    TFormasPgto f(BancoPadrao(), TransacaoPadrao());
    f.Append();
    f.FieldByName("cod_bandeira").SetAsString("010");
    EXPECT_EQ(f.FieldByName("bandeira_id").AsInteger(), 7);
    EXPECT_EQ(f.FieldByName("descr_bandeira").AsString(), "VISA");
    // An unknown code is not an error and leaves the previous brand id in place.
    f.FieldByName("cod_bandeira").SetAsString("999");
    EXPECT_EQ(f.FieldByName("bandeira_id").AsInteger(), 7);
    // Clearing the code, unlike mistyping it, does remove the id.
    f.FieldByName("cod_bandeira").Clear();
    EXPECT_TRUE(f.FieldByName("bandeira_id").IsNull());
    // The link also works the other way: setting the id fills in the code.
    f.FieldByName("bandeira_id").SetAsInteger(7);
    EXPECT_EQ(rtl::Trim(f.FieldByName("cod_bandeira").AsString()), "010");
    f.FieldByName("bandeira_id").Clear();
    EXPECT_TRUE(f.FieldByName("cod_bandeira").IsNull());
    EXPECT_TRUE(f.FieldByName("descr_bandeira").IsNull());
}

TEST_F(TFormasPgtoTest, ListsAndLookupsHonourTheSwitches) {
    TFormasPgto f(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(f.Localizar("40"));
    f.ExcluirFlag2 = true;
    EXPECT_FALSE(f.Localizar("40"));
    f.ExcluirFlag2 = false;
    f.AbrirLista("codigo", -1);
    // The total depends on the base data and on rows saved by other tests, so the next count is
    // compared with it and not with a fixed number. The difference of one is method 40.
    const int todas = f.RecordCount();
    f.SomenteAtivas = true;
    f.AbrirLista("codigo", -1);
    EXPECT_EQ(f.RecordCount(), todas - 1);
    f.AbrirLista("codigo", 4);  // cash methods
    EXPECT_EQ(f.GetCodigo(), "00");
    // The order text is checked, and anything beyond a plain column raises an error.
    EXPECT_THROW(f.AbrirLista("codigo; drop table x", -1), core::EArgumentoInvalido);

    EXPECT_EQ(TFormasPgto::TipoDocDaForma("05", Connection->Database(), Connection->Transaction()), "F");
    // An unknown code falls back to 'O', the same type a new method starts with.
    EXPECT_EQ(TFormasPgto::TipoDocDaForma("ZZ", Connection->Database(), Connection->Transaction()), "O");
    // A marker value, to show that a failed lookup leaves the output argument untouched.
    std::string descricao = "antes";
    EXPECT_FALSE(TFormasPgto::DescricaoDaForma("ZZ", Connection->Database(), Connection->Transaction(), descricao));
    EXPECT_EQ(descricao, "antes");
    EXPECT_TRUE(TFormasPgto::DescricaoDaForma("03", Connection->Database(), Connection->Transaction(), descricao));
    EXPECT_EQ(descricao, "CREDIARIO");
    EXPECT_TRUE(TFormasPgto::IsAVista("00", Connection->Database(), Connection->Transaction()));
    EXPECT_FALSE(TFormasPgto::IsAVista("03", Connection->Database(), Connection->Transaction()));
    // Here an unknown code raises an error, where the two lookups above return a fallback or
    // false.
    EXPECT_THROW(TFormasPgto::IsAVista("ZZ", Connection->Database(), Connection->Transaction()),
                 core::ERecNotFoundError);
}

}  // namespace
}  // namespace brevanto
