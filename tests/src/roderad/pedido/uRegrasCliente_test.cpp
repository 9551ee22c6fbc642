// Leaving the customer code of an order: the change rules on an order with
// items, the refusals, what a found customer brings into the order, the
// consumer order and the payment-method list of the customer.
#include <gtest/gtest.h>

#include "brevanto/uExceptionsApp.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

// Fixture that stands in for the customer register, the credit lookup and the window. The
// callbacks read the fixture's members when they are called, so a test may change cadastro or
// formas after CriarRegras and the next lookup sees it. The counters and documentos record which
// callbacks ran.
class RegrasClienteTest : public EditorTest {
protected:
    // Customer 10 starts with a CPF, no state registration and no register type, active and not
    // blocked. Tests adjust that entry or copy it to reach the other branches.
    TRegrasCliente& CriarRegras(const std::string& tipo = "V") {
        Criar(tipo);
        TClienteCadastro c;
        c.codigo = 10;
        c.nome = "MARIA SILVA";
        c.acpf = "123.456.789-09";
        c.transportadoraId = 3;
        c.vendedorId = 4;
        c.corretorId = 5;
        cadastro[10] = c;
        TAmbienteCliente a;
        a.localizar = [this](std::int32_t codigo) {
            auto it = cadastro.find(codigo);
            // An unknown code gives nullopt, which the rules turn into the "Cliente não
            // cadastrado" refusal. A found customer is returned as a copy, so the rules can't
            // alter the register.
            return it == cadastro.end() ? std::nullopt : std::optional<TClienteCadastro>(it->second);
        };
        a.saldoCredito = [this](const std::string& doc) {
            // Keeps the document that was asked for, so a test can tell whether the CPF or the
            // CNPJ was used.
            documentos.push_back(doc);
            return 75.5;
        };
        a.carregarFormasPgto = [this] {
            ++cargasFormas;
            return formas;
        };
        a.atualizarPrecos = [this] { ++atualizacoesPrecos; };
        a.focarCliente = [this] { ++focos; };
        regras = std::make_unique<TRegrasCliente>(*editor, std::move(a));
        return *regras;
    }
    // Enters the code box, types the code and leaves it.
    void Informar(std::optional<std::int32_t> codigo) {
        // Entry has to come before the write. The code goes straight into the header, so this is
        // the last moment the rules can see the old one, which a refused change must bring back.
        regras->EntrarCodigoCliente();
        editor->Documento().Cabecalho().CLIENTE_ID = codigo;
        regras->SairCodigoCliente();
    }
    TPedidoCabecalho& Cab() { return editor->Documento().Cabecalho(); }

    std::map<std::int32_t, TClienteCadastro> cadastro;
    std::vector<std::string> documentos;
    int cargasFormas = 0, formas = 2, atualizacoesPrecos = 0, focos = 0;
    // Declared last, so it is destroyed before the members its callbacks use.
    std::unique_ptr<TRegrasCliente> regras;
};

TEST_F(RegrasClienteTest, ClienteEncontradoPreencheOPedido) {
    CriarRegras();
    // A typed name is replaced by the registered one, unlike the seller below, which stays at 9
    // because it was already filled.
    Cab().NOMECLIENTE = "DIGITADO";
    Cab().VENDEDOR_ID = 9;  // kept: only empty fields take the customer's
    Informar(10);
    EXPECT_EQ(Cab().NOMECLIENTE, "MARIA SILVA");
    EXPECT_EQ(Cab().TRANSP_ID, 3);
    EXPECT_EQ(Cab().VENDEDOR_ID, 9);
    EXPECT_EQ(Cab().CORRETOR_ID, 5);
    EXPECT_EQ(Cab().TIPONOTA, "C");
    EXPECT_EQ(documentos, std::vector<std::string>{"123.456.789-09"});
    EXPECT_DOUBLE_EQ(regras->creditoDisponivel, 75.5);
    EXPECT_EQ(cargasFormas, 1);
    EXPECT_FALSE(regras->nomeEditavel);
    EXPECT_FALSE(regras->adicionarEnderecoHabilitado);
    ASSERT_TRUE(editor->Cliente());
    EXPECT_EQ(editor->Cliente()->codigo, 10);
}

TEST_F(RegrasClienteTest, InscricaoCnpjETabelaDoTipoDeCadastro) {
    CriarRegras();
    // A filled state registration turns the note type from C to N.
    cadastro[10].acgf = "123456";
    // A CPF made only of spaces counts as missing, so the credit lookup falls back to the CNPJ.
    cadastro[10].acpf = " ";
    cadastro[10].acgc = "11.222.333/0001-81";
    cadastro[10].tipoCadastro = "B";
    Informar(10);
    EXPECT_EQ(Cab().TIPONOTA, "N");
    EXPECT_EQ(documentos, std::vector<std::string>{"11.222.333/0001-81"});
    EXPECT_EQ(editor->Estado().FTabelaPreco, 3);

    // Neither CPF nor CNPJ: the credit shown stays as it was.
    cadastro[10].acgc.clear();
    // The credit callback would answer 75.5, so a 12 that survives shows its answer was not taken.
    regras->creditoDisponivel = 12;
    Informar(10);
    EXPECT_DOUBLE_EQ(regras->creditoDisponivel, 12);
}

TEST_F(RegrasClienteTest, ClienteRecusadoDeixaOPedidoComoEstava) {
    CriarRegras();
    // Customers 20 and 30 are copies of 10 that differ only in code and one flag, so each refusal
    // has a single possible cause. Code 99 is in no entry of the register.
    cadastro[20] = cadastro[10];
    cadastro[20].codigo = 20;
    cadastro[20].inativo = true;
    cadastro[30] = cadastro[10];
    cadastro[30].codigo = 30;
    cadastro[30].bloqueado = true;
    struct {
        std::int32_t codigo;
        const char* mensagem;
    } casos[] = {{99, "Cliente não cadastrado"},
                 {20, "Atenção! O cliente selecionado está inativo"},
                 {30, "Atenção! O cliente selecionado está bloqueado. Contate a gerência"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Every refusal sends the focus back to the customer box once. Without this reset the
        // count would add up over the rows.
        focos = 0;
        const std::string nome = Cab().NOMECLIENTE;
        EsperarErro<app::EValidationError>([&] { Informar(c.codigo); }, c.mensagem);
        EXPECT_EQ(Cab().CLIENTE_ID, std::nullopt);
        EXPECT_EQ(Cab().NOMECLIENTE, nome);
        EXPECT_EQ(focos, 1);
    }
}

TEST_F(RegrasClienteTest, PedidoComItensNaoTrocaDeCliente) {
    CriarRegras();
    Informar(10);
    Lancar("1001");
    cadastro[11] = cadastro[10];
    // Customer 11 exists and is active, so the refusal can only come from the item already in the
    // order.
    cadastro[11].codigo = 11;
    EsperarErro<app::EValidationError>([&] { Informar(11); },
                                       "Não é possível alterar o cliente de um pedido em andamento");
    EXPECT_EQ(Cab().CLIENTE_ID, 10);
    EXPECT_EQ(atualizacoesPrecos, 0);

    // Unchanged: the item-entry boxes are cleared, nothing else changes.
    editor->Entrada().Campos().codigo = "1002";
    Informar(10);
    EXPECT_TRUE(editor->Entrada().Campos().codigo.empty());
    EXPECT_EQ(atualizacoesPrecos, 0);
}

TEST_F(RegrasClienteTest, PedidoDeConsumidorComItensRecebeCliente) {
    // The logged-in user holds the right, so no password box is scripted and the change goes
    // straight through.
    direitos.push_back("ALT_CLI_PED_CSM");
    CriarRegras();
    // Leaving the box empty makes this a consumer order. The item is posted afterwards, so the
    // later change to customer 10 meets an order that already has items.
    Informar(std::nullopt);
    Lancar("1001");
    Informar(10);
    EXPECT_EQ(Cab().CLIENTE_ID, 10);
    // The item was posted before there was a customer, so its price is refreshed, once.
    EXPECT_EQ(atualizacoesPrecos, 1);
    // An assertion rather than an expectation, because logs.back() on an empty vector is
    // undefined.
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().first,
              "Usuário com permissão para alterar cliente consumidor 007-VENDEDOR. Pedido No.: DAV0000000042.");
    EXPECT_EQ(logs.back().second, 8);
}

TEST_F(RegrasClienteTest, PedidoDeConsumidorComAutorizacao) {
    // The right goes to another user and not to the one logged in, so the change needs that user's
    // password.
    usuarios->usuarios[1].chaves.push_back("ALT_CLI_PED_CSM");
    CriarRegras();
    Informar(std::nullopt);
    Lancar("1001");
    // Taken after the item is posted, so lines logged during the setup don't count.
    const size_t linhas = logs.size();
    dialogos.ExpectPassword(std::nullopt, {});
    EsperarErro<app::EValidationError>([&] { Informar(10); }, "Alteração de cliente consumidor não autorizada");
    // The refusal puts the empty code back, so the second attempt again starts from a consumer
    // order.
    EXPECT_EQ(Cab().CLIENTE_ID, std::nullopt);
    EXPECT_EQ(logs.size(), linhas);
    EXPECT_EQ(atualizacoesPrecos, 0);

    dialogos.ExpectPassword("GERENTE", {"456"});
    Informar(10);
    EXPECT_EQ(Cab().CLIENTE_ID, 10);
    EXPECT_EQ(atualizacoesPrecos, 1);
    ASSERT_EQ(logs.size(), linhas + 1);
    EXPECT_EQ(logs.back().first, "Autorizado alteração de cliente consumidor por 006-GERENTE. Pedido: DAV0000000042.");
}

TEST_F(RegrasClienteTest, ConsumidorAPrazo) {
    CriarRegras();
    Cab().NOMECLIENTE = " ";
    TFormaPgtoPedido forma;
    forma.codigo = "02";
    forma.aVista = false;
    editor->DefinirFormaPgto(forma);
    EsperarErro<app::EValidationError>([&] { Informar(std::nullopt); },
                                       "Para pagamento a prazo é necessário informar o cliente");
    // The blank name is filled with CONSUMIDOR even though leaving the box is refused.
    EXPECT_EQ(Cab().NOMECLIENTE, "CONSUMIDOR");
    // The code stays 02 and only the flag changes, so it is aVista, not the code, that decides
    // whether a customer is required.
    forma.aVista = true;
    editor->DefinirFormaPgto(forma);
    Informar(std::nullopt);
    EXPECT_EQ(Cab().TIPONOTA, "C");
    EXPECT_DOUBLE_EQ(regras->creditoDisponivel, 0);
    EXPECT_TRUE(regras->mesclarHabilitado);
}

TEST_F(RegrasClienteTest, FormasDoClienteAindaNaoDefinidas) {
    CriarRegras();
    formas = 0;
    TAmbienteCliente a;  // same world, with the customer's own methods required
    // at() throws for an unknown code, so this lookup only serves codes present in cadastro.
    a.localizar = [this](std::int32_t c) { return std::optional<TClienteCadastro>(cadastro.at(c)); };
    // Returns 0, the number of methods loaded. Together with usarFPCliente that brings up the
    // error box, and the focus returns to the customer box without an exception.
    a.carregarFormasPgto = [this] { return formas; };
    a.focarCliente = [this] { ++focos; };
    a.usarFPCliente = true;
    TRegrasCliente r(*editor, a);
    dialogos.ExpectMessage(ui::MsgIcon::Error, "Aviso",
                           "Formas de Pagamento do cliente ainda não definidas. Por favor, entre em contato com o "
                           "setor financeiro e solicite a atualização do cadastro");
    // Informar works on the fixture's regras, so the same three steps are written out here for the
    // local r.
    r.EntrarCodigoCliente();
    Cab().CLIENTE_ID = 10;
    r.SairCodigoCliente();
    EXPECT_EQ(focos, 1);
}

TEST_F(RegrasClienteTest, NomeDoConsumidor) {
    CriarRegras();
    Cab().NOMECLIENTE = "";
    // True means the empty name was filled in with the default; a name already typed is kept and
    // gives false.
    EXPECT_TRUE(regras->EntrarNomeCliente());
    EXPECT_EQ(Cab().NOMECLIENTE, "CONSUMIDOR");
    Cab().NOMECLIENTE = "JOSE";
    EXPECT_FALSE(regras->EntrarNomeCliente());
    EXPECT_EQ(Cab().NOMECLIENTE, "JOSE");
}

}  // namespace
}  // namespace roderad::teste
