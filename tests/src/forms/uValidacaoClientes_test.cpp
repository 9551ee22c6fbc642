/*
 * Runs the customer validation against a fake environment and checks three things: the message
 * that stops it, the control that receives the focus, and the dialogs shown on the way. The
 * fixture's fields stand for rights, user, settings and accepted postal codes, and the callbacks
 * built by Ambiente read them or record into them. Tests start from the valid customer of Valido,
 * break one part and run Validar. Fixture fields persist between the blocks of one test, so a
 * block that depends on them has to set or clear them first.
 */
#include "forms/uValidacaoClientes.h"

#include <gtest/gtest.h>

#include "brevanto/uExceptionsApp.h"
#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using forms::TDadosValidacaoCliente;
using ui::MsgIcon;

class ValidacaoClientesTest : public ::testing::Test {
protected:
    // Message dialogs need an application object, so one is made available before the tests touch
    // the validation.
    void SetUp() override { ui::test::EnsureApplication(); }

    // The callbacks hold the fixture and not copies of its fields, so a field changed in the
    // middle of a test takes effect on the next call. The fixture must outlive a validator built
    // from this environment.
    forms::TAmbienteValidacaoClientes Ambiente() {
        forms::TAmbienteValidacaoClientes a;
        // Rights are kept as keys ending in a semicolon. The key is searched with its semicolon,
        // so one that merely begins like another does not match, and a right written without it is
        // not found.
        a.temPermissao = [this](const std::string& k) { return direitos.find(k + ";") != std::string::npos; };
        a.usuario = [this] { return usuario; };
        a.validarIE = [this] { return validarIE; };
        a.avisoDesativado = [this](const std::string& cep) { return aceitos.find(cep) != std::string::npos; };
        // Stands in for the dialog about a refused postal code: it records the code and state as
        // "01001000/CE" and answers with naoAvisar. An empty list of confirmations proves that the
        // dialog was not asked for.
        a.confirmarCep = [this](const std::string& cep, const std::string& uf) {
            confirmacoes.push_back(cep + "/" + uf);
            return naoAvisar;
        };
        // Just two cities exist here; any other name counts zero and makes the address invalid.
        a.contarCidades = [](const std::string& c) { return c == "FORTALEZA" || c == "CAUCAIA" ? 1 : 0; };
        // Signals an unknown code by throwing, and the tests expect this very message to reach the
        // caller. 9999999 is accepted for the case of an address abroad.
        a.validarMunicipio = [](const std::string& codigo, const std::string&) {
            if (codigo != "2304400" && codigo != "2303709" && codigo != "9999999")
                throw std::runtime_error("Município não encontrado");
        };
        a.cepExiste = [](const std::string& cep) { return cep == "60060000"; };
        a.focar = [this](const std::string& c) { focos.push_back(c); };
        return a;
    }

    // A customer that passes each check, including the check digits of the CPF. The address is
    // filled by position: postal code, state, street, number, district, country, city,
    // municipality. A change in the order of those fields would shift the values here and in the
    // tables below.
    static TDadosValidacaoCliente Valido() {
        TDadosValidacaoCliente d;
        d.nome = "JOSE DA SILVA";
        d.tipoCadastro = 0;
        d.tipoCadastroValor = "N";
        d.tipoPessoa = 0;
        d.cpf = "52998224725";
        d.endereco1 = {"60060000", "CE", "RUA SENADOR POMPEU", "10", "CENTRO", "1058", "FORTALEZA", "2304400"};
        return d;
    }

    // Runs ValidarDados; the message of what stopped it ("" when it passed, "abort" for the silent abort).
    std::string Validar(TDadosValidacaoCliente& d) {
        // A new validator for each run, so nothing but the fixture's fields carries over. The
        // customer is taken by reference because the validation also corrects it.
        forms::TValidacaoClientes v(Ambiente());
        try {
            v.ValidarDados(d);
        } catch (const rtl::EAbort&) {
            return "abort";
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    std::string direitos;
    int usuario = 5;
    bool validarIE = true;
    bool naoAvisar = false;
    std::string aceitos;
    std::vector<std::string> confirmacoes;
    std::vector<std::string> focos;
};

TEST_F(ValidacaoClientesTest, AValidCustomerPassesWithoutAPrompt) {
    ui::test::ScriptedDialogs dialogs;
    auto d = Valido();
    EXPECT_EQ(Validar(d), "");
    EXPECT_TRUE(confirmacoes.empty());
}

TEST_F(ValidacaoClientesTest, NameIsTrimmedAndNeedsThreeCharacters) {
    ui::test::ScriptedDialogs dialogs;
    auto d = Valido();
    // Six characters with the blanks but two without, so the name is refused. The trimmed name is
    // written back even then.
    d.nome = "  AB  ";
    EXPECT_EQ(Validar(d), "Informe a Razão Social do cliente corretamente.");
    EXPECT_EQ(d.nome, "AB");
    EXPECT_EQ(focos, std::vector<std::string>{"edtNome"});
    d.nome = " ABC ";
    EXPECT_EQ(Validar(d), "");
    EXPECT_EQ(d.nome, "ABC");
}

TEST_F(ValidacaoClientesTest, RefusedCepIsAnErrorForNormalAndAQuestionForOthers) {
    {
        ui::test::ScriptedDialogs dialogs;
        auto d = Valido();
        d.endereco1.cep = "01001000";  // a São Paulo code in Ceará
        EXPECT_EQ(Validar(d), "CEP inválido ou incompativel com a UF informada. Digite-o corretamente.");
        EXPECT_EQ(confirmacoes, std::vector<std::string>{"01001000/CE"});
        EXPECT_EQ(focos.back(), "fmeEndereco1.edtCEP");
    }
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectQuestion("Validar Endereço", "CEP inválido. deseja continuar mesmo assim?", ui::mrYes);
        auto d = Valido();
        // Any registration other than normal turns the refusal into a question; this one is type 2
        // with the value Q.
        d.tipoCadastro = 2;
        d.tipoCadastroValor = "Q";
        d.endereco1.cep = "01001000";
        EXPECT_EQ(Validar(d), "") << "Yes goes on";
    }
    {
        ui::test::ScriptedDialogs dialogs;
        auto d = Valido();
        d.endereco1.cep = "01001000";
        // The answer of the dialog is enough to accept the code, although the state still does not
        // match.
        naoAvisar = true;
        EXPECT_EQ(Validar(d), "") << "ticking the box accepts the CEP for this save";
        naoAvisar = false;
        // The run above recorded one confirmation; without clearing it the check for an empty list
        // below would fail.
        confirmacoes.clear();
        aceitos = "01001000";
        EXPECT_EQ(Validar(d), "") << "a CEP accepted before passes without the dialog";
        EXPECT_TRUE(confirmacoes.empty());
    }
}

TEST_F(ValidacaoClientesTest, EachAddressChecksItsOwnStreetNumberAndDistrict) {
    // Each row changes a valid customer in one respect. An empty expected message means that the
    // validation passes, and an empty focus that no control is checked.
    struct Caso {
        const char* nome;
        std::function<void(TDadosValidacaoCliente&)> mudar;
        std::string esperado;
        std::string foco;
    } casos[] = {
        {"first address without street", [](auto& d) { d.endereco1.logradouro = " "; },
         "Endereço não preenchido. Informe corretamente.", "fmeEndereco1.edtEndereco"},
        {"first address without number", [](auto& d) { d.endereco1.numero = ""; },
         "Número do endereço não preenchido. Informe corretamente, preenchendo pelo menos com 0(zero).",
         "fmeEndereco1.edtNumero"},
        {"second address without district",
         [](auto& d) { d.endereco2 = {"60060000", "CE", "RUA B", "1", "", "1058", "", ""}; },
         "Bairro não preenchido. Informe corretamente.", "fmeEndereco2.edtBairro"},
        {"second address without CEP is not checked", [](auto& d) { d.endereco2 = {"", "CE", "", "", "", "", "", ""}; },
         "", ""},
        {"first address abroad is not checked",
         [](auto& d) {
             // A state of EX exempts the address from the checks on street, number and district,
             // and its short postal code passes. The CPF is emptied as well: no right is granted
             // here, so a customer with a home address would be refused for that.
             d.endereco1 = {"123", "EX", "", "", "", "1058", "", "9999999"};
             d.cpf = "";
         },
         "", ""},
        {"no country", [](auto& d) { d.endereco1.pais = ""; }, "Código do País não preenchido. informe corretamente.",
         "fmeEndereco1.dlcbCodPais"},
        {"unknown billing city", [](auto& d) { d.endereco1.cidade = "GOTHAM"; },
         "Cidade do endereço de faturamento inválida", "fmeEndereco1.dlcbCidade"},
        {"unknown second city", [](auto& d) { d.endereco2.cidade = "GOTHAM"; },
         "Cidade do endereço de cobrança inválida", "fmeEndereco2.dlcbCidade"},
        {"municipality of a normal customer", [](auto& d) { d.endereco1.municipio = "1"; }, "Município não encontrado",
         "fmeEndereco1.edtCod_Municipio"},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogs;
        // The list grows with each run, so it is emptied to keep a control focused by the previous
        // row from counting for this one.
        focos.clear();
        auto d = Valido();
        c.mudar(d);
        EXPECT_EQ(Validar(d), c.esperado);
        if (!c.foco.empty()) {
            ASSERT_FALSE(focos.empty());
            EXPECT_EQ(focos.back(), c.foco);
        }
    }
}

TEST_F(ValidacaoClientesTest, DocumentsFollowTheRightsAndTheRegistrationType) {
    {
        ui::test::ScriptedDialogs dialogs;
        auto d = Valido();
        d.cpf = "";
        EXPECT_EQ(Validar(d), "Você não tem permissão para cadastrar um cliente s/ CPF.")
            << "no question without the right";
    }
    {
        // With the right granted, the missing CPF becomes a question, and answering No ends in a
        // silent abort instead of a message. The right stays granted for the block below.
        direitos = "CAD_CLI_S_CPF;";
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectQuestion("Validar Dados", "CPF não informado. Deseja continuar mesmo assim?", ui::mrNo);
        auto d = Valido();
        d.cpf = "";
        EXPECT_EQ(Validar(d), "abort");
    }
    {
        ui::test::ScriptedDialogs dialogs;
        auto d = Valido();
        // Person type 1 is checked by its CNPJ. The number below ends in 80 where the check digits
        // require 81, and the correct number is then accepted with its punctuation.
        d.tipoPessoa = 1;
        d.cnpj = "11222333000180";
        EXPECT_EQ(Validar(d), "CNPJ inválido");
        EXPECT_EQ(focos.back(), "edtCNPJ");
        d.cnpj = "11.222.333/0001-81";
        EXPECT_EQ(Validar(d), "");
        // The same customer with no document at all passes once the registration becomes an
        // agreement, though person type 1 would otherwise call for a CNPJ.
        d.tipoCadastro = 1;
        d.tipoCadastroValor = "C";
        d.cnpj = "";
        EXPECT_EQ(Validar(d), "") << "agreements need no document";
    }
}

TEST_F(ValidacaoClientesTest, StateRegistrationIsAskedOnlyWhenChecked) {
    auto d = Valido();
    d.ie = "123";
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(MsgIcon::Warning, "Validação dos dados",
                              "A IE informada parece inválida. Por favor, antes de continuar, verifique no site do "
                              "SINTEGRA se está correta. Deseja continuar assim mesmo?",
                              ui::mrYes);
        EXPECT_EQ(Validar(d), "");
    }
    {
        // No dialog is scripted from here on. The user code is put back to 5 before the setting is
        // switched off, so each of the two runs tests one reason for not asking.
        usuario = 0;
        ui::test::ScriptedDialogs dialogs;
        EXPECT_EQ(Validar(d), "") << "the user of code 0 is never asked";
        usuario = 5;
        validarIE = false;
        EXPECT_EQ(Validar(d), "");
    }
}

TEST_F(ValidacaoClientesTest, MalformedEmailIsRefused) {
    ui::test::ScriptedDialogs dialogs;
    auto d = Valido();
    d.email = "fulano@";
    EXPECT_EQ(Validar(d), "E-Mail inválido");
    EXPECT_EQ(focos.back(), "edtEmail");
    // The first address has to be valid by now, or the validation would stop there again and never
    // reach the one for invoices.
    d.email = "fulano@example.com";
    d.emailNfe = "nfe at example";
    EXPECT_EQ(Validar(d), "E-Mail inválido");
    EXPECT_EQ(focos.back(), "edtEmailNFe");
}

TEST_F(ValidacaoClientesTest, FurtherAddresses) {
    // Gives a valid further address in which only the description and the default mark vary, T for
    // the default and F for the others.
    auto linha = [](const char* descricao, const char* principal) {
        return forms::TOutroEnderecoCliente{descricao,   principal,     "60060000", "CE",     "1",
                                            "FORTALEZA", "Residencial", "1058",     "2304400"};
    };
    {
        ui::test::ScriptedDialogs dialogs;
        auto d = Valido();
        d.outros = {linha("CASA", "T"), linha("SITIO", "F")};
        EXPECT_EQ(Validar(d), "") << "four characters pass";
        // Three letters are too few where CASA, with four, passed. The focus names the grid and
        // the row counted from 0, so the second address is row 1.
        d.outros[1].descricao = "LOJ";
        EXPECT_EQ(Validar(d), "Endereço: LOJ. Informe um nome válido para o local e tente novamente.");
        EXPECT_EQ(focos.back(), "dbgEnderecos:1");
    }
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(MsgIcon::Error, "Cadastro de clientes",
                              "Só será permitido 1(um) endereço padrão. Verifique e tente novamente");
        auto d = Valido();
        // When there are further addresses, exactly one must be marked as default: two marks are
        // refused here and none at all in the block below. A customer without further addresses
        // needs no mark, as the valid one shows.
        d.outros = {linha("CASA", "T"), linha("SITIO", "T")};
        EXPECT_EQ(Validar(d), "abort");
    }
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(MsgIcon::Error, "Cadastro de clientes",
                              "Marque um dos endereços como padrão e tente novamente");
        auto d = Valido();
        d.outros = {linha("CASA", "F")};
        EXPECT_EQ(Validar(d), "abort");
    }
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(MsgIcon::Error, "Cadastro de clientes",
                              "Endereço: Residencial. Cidade inválida. Verifique e tente novamente");
        auto d = Valido();
        d.outros = {linha("CASA", "T")};
        // The message for a bad city names the address by its type, Residencial, and not by its
        // description, CASA.
        d.outros[0].acidade = "GOTHAM";
        EXPECT_EQ(Validar(d), "abort");
    }
}

TEST_F(ValidacaoClientesTest, MainCepOfTheSave) {
    // Calls the postal code check directly, apart from the full validation. An empty code passes,
    // and so does any code with the state EX.
    forms::TValidacaoClientes v(Ambiente());
    EXPECT_NO_THROW(v.ValidarCEP("", "", "CE"));
    EXPECT_NO_THROW(v.ValidarCEP("123", "", "EX"));
    EXPECT_NO_THROW(v.ValidarCEP("60060000", "", "CE"));
    try {
        // The same mismatch of code and state as in the full validation, but here it has its own
        // shorter message.
        v.ValidarCEP("01001000", "", "CE");
        ADD_FAILURE() << "no error";
    } catch (const app::my::EValidationError& e) {
        EXPECT_STREQ(e.what(), "CEP Invalido");
    }
    // This code is not refused for its state but is absent from the local table, where the fake
    // knows 60060000 alone. The user gets a warning and the save ends in a silent abort.
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(
        MsgIcon::Warning, "",
        "O CEP informado não consta no cadastro de CEPs local. Por favor, cadastre-o e tente novamente");
    EXPECT_THROW(v.ValidarCEP("60110000", "", "CE"), rtl::EAbort);
}

}  // namespace
