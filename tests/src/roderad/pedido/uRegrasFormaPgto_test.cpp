// Accepting the payment method chosen for an order: the supervisor on a
// change, the notes of the authorised options, availability to the customer,
// the credit check and the delivery type.
#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

// Fixture for choosing a payment method from a list of four. Tests pick by position: 0 is 00
// DINHEIRO, 1 is 02 DUPLICATA, 2 is 03 BOLETO and 3 is 82 DELIVERY.
class RegrasFormaPgtoTest : public EditorTest {
protected:
    TRegrasFormaPgto& CriarRegras(bool supervisor = false) {
        Criar();
        TAmbienteFormaPgto a;
        a.usuarioSupervisor = supervisor;
        a.forma = [](const std::string& codigo) {
            TFormaPgtoPedido f;
            f.codigo = codigo;
            // Every code is known here, and only 00 and 82 are cash. Choosing 02 therefore opens
            // the instalment panel, and 82 does not.
            f.aVista = codigo == "00" || codigo == "82";
            return std::optional<TFormaPgtoPedido>(f);
        };
        // Code 03 is refused whoever the customer is.
        a.disponivelCliente = [](std::optional<std::int32_t>, const std::string& c) { return c != "03"; };
        a.verificarSituacaoCliente = [this] {
            ++verificacoes;
            return true;
        };
        a.focarCliente = [this] { ++focos; };
        regras = std::make_unique<TRegrasFormaPgto>(*editor, std::move(a));
        regras->Carregar({{"00", "DINHEIRO"}, {"02", "DUPLICATA"}, {"03", "BOLETO"}, {"82", "DELIVERY"}});
        regras->Entrar();  // the first item, entered and left unchanged
        // Settles 00 as the current method, so a later Escolher counts as a change from DINHEIRO.
        // This first confirmation asks for no password, even when the user is not a supervisor.
        regras->ConfirmarFormaPgto();
        return *regras;
    }
    void Escolher(int i) {
        // Entering comes before the position moves, so the rules can still see the old position; a
        // refused change has to return to it.
        regras->Entrar();
        regras->indice = i;
        regras->ConfirmarFormaPgto();
    }
    // Joins the pending notes in their stored order as "key=text;", so one comparison checks keys,
    // texts and order, and an empty string means no notes.
    std::string Notas() {
        std::string r;
        for (const auto& [o, t] : editor->LogSysTemp().Itens()) r += o + "=" + t + ";";
        return r;
    }
    int verificacoes = 0, focos = 0;
    std::unique_ptr<TRegrasFormaPgto> regras;
};

TEST_F(RegrasFormaPgtoTest, MudancaPedeSupervisorEAnota) {
    CriarRegras();
    EXPECT_EQ(editor->FormaPgto()->codigo, "00");
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    // Set after CriarRegras, so the first confirmation ran without a customer and the single
    // credit check counted below belongs to the change.
    editor->Documento().Cabecalho().CLIENTE_ID = 10;
    Escolher(1);
    EXPECT_TRUE(regras->FFormaPgtoAlterada);
    EXPECT_EQ(editor->FormaPgto()->codigo, "02");
    EXPECT_EQ(Notas(),
              "actHabilitaFormaPgto=Permissão para alteração da forma de pagamento autorizado por: (SUPERVISOR);"
              "cboFormasPgtoExit=Forma de pagamento alterada de DINHEIRO para DUPLICATA;");
    EXPECT_TRUE(regras->painelParcelas);
    EXPECT_EQ(verificacoes, 1);
    EXPECT_EQ(editor->Documento().Cabecalho().TIPO_ENTREGA, "B");
}

TEST_F(RegrasFormaPgtoTest, SupervisorRecusadoVoltaAFormaAnterior) {
    CriarRegras();
    // The password box is left without a user, which refuses the change: the position returns to
    // 0, the order keeps 00 and no note is written.
    dialogos.ExpectPassword(std::nullopt, {});
    EsperarErro<core::ESecurityError>([&] { Escolher(1); }, "Alteração de forma de pagamento não permitida.");
    EXPECT_EQ(regras->indice, 0);
    EXPECT_EQ(editor->FormaPgto()->codigo, "00");
    EXPECT_EQ(Notas(), "");
}

TEST_F(RegrasFormaPgtoTest, UsuarioSupervisorNaoEPerguntado) {
    CriarRegras(true);
    Escolher(3);
    // A supervisor's own change asks nothing and leaves no note, although the method went from 00
    // to 82.
    EXPECT_EQ(Notas(), "");
    EXPECT_EQ(editor->Documento().Cabecalho().TIPO_ENTREGA, "E");
    EXPECT_FALSE(regras->painelParcelas);
}

TEST_F(RegrasFormaPgtoTest, FormaIndisponivelParaOCliente) {
    // With a supervisor no password box comes first, so the warning is the only dialog.
    CriarRegras(true);
    editor->Documento().Cabecalho().CLIENTE_ID = 10;
    dialogos.ExpectWarning("Forma de pagamento não disponível para este cliente");
    Escolher(2);
    EXPECT_TRUE(regras->lista.empty());
    EXPECT_EQ(focos, 1);
    // Availability is decided before the credit check, which is not reached for a refused method.
    EXPECT_EQ(verificacoes, 0);
}

TEST_F(RegrasFormaPgtoTest, DesbloqueioDaLista) {
    CriarRegras(true);
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    // Unlocking the list asks for a password even when the user is a supervisor. After it the
    // change writes both notes, whereas the same user changing the method without unlocking writes
    // none.
    regras->HabilitarFormaPgto();
    Escolher(1);
    EXPECT_EQ(Notas(),
              "actHabilitaFormaPgto=Permissão para alteração da forma de pagamento autorizado por: (SUPERVISOR);"
              "cboFormasPgtoExit=Forma de pagamento alterada de DINHEIRO para DUPLICATA;");
}

TEST_F(RegrasFormaPgtoTest, FormaPadraoDoCliente) {
    struct {
        const char* nome;
        bool usarFPCliente;
        bool comCliente;
        bool carregando;
        // The default comes without its leading zero: "2" has to find code 02 at position 1, while
        // "82" matches as it is at position 3.
        const char* padrao;
        int indice;
        bool painel;
        // The focus follows the use of customer lists on an order with a customer, not the finding
        // of a default: the row without a default still expects it.
        bool foco;
    } casos[] = {
        {"customer's credit default", true, true, false, "2", 1, true, true},
        {"customer's cash default", true, true, false, "82", 3, false, true},
        {"no default", true, true, false, "", 0, false, true},
        {"no customer lists", false, true, false, "2", 0, false, false},
        {"consumer", true, false, false, "2", 0, false, false},
        {"loading", true, true, true, "2", 0, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Criar();
        TAmbienteFormaPgto a;
        a.usarFPCliente = c.usarFPCliente;
        a.forma = [](const std::string& codigo) {
            TFormaPgtoPedido f;
            f.codigo = codigo;
            f.aVista = codigo == "00" || codigo == "82";
            return std::optional<TFormaPgtoPedido>(f);
        };
        const std::string padrao = c.padrao;
        a.pagamentoPadraoCliente = [padrao] { return padrao; };
        if (c.comCliente) editor->Documento().Cabecalho().CLIENTE_ID = 10;
        // The order's own method is at position 0, so any row that doesn't apply the customer's
        // default ends there.
        editor->Documento().Cabecalho().FORMAPGTO = "00";
        // Must be set before Carregar: while an order is loading, its stored method wins over the
        // customer's default.
        editor->Estado().FCarregando = c.carregando;
        TRegrasFormaPgto r(*editor, std::move(a));
        r.Carregar({{"00", "DINHEIRO"}, {"02", "DUPLICATA"}, {"03", "BOLETO"}, {"82", "DELIVERY"}});
        EXPECT_EQ(r.indice, c.indice);
        EXPECT_EQ(r.painelParcelas, c.painel);
        EXPECT_EQ(r.focarLista, c.foco);
        editor->Estado().FCarregando = false;
    }
}

TEST_F(RegrasFormaPgtoTest, DeliverySelecionaOPrimeiroEndereco) {
    Criar();
    TAmbienteFormaPgto a;
    a.usuarioSupervisor = true;
    a.forma = [](const std::string& codigo) {
        TFormaPgtoPedido f;
        f.codigo = codigo;
        f.aVista = true;
        return std::optional<TFormaPgtoPedido>(f);
    };
    a.enderecosRegistrados = [] { return std::vector<std::string>{"Principal", "Corretor"}; };
    regras = std::make_unique<TRegrasFormaPgto>(*editor, std::move(a));
    regras->Carregar({{"00", "DINHEIRO"}, {"82", "DELIVERY"}});
    regras->Entrar();
    regras->ConfirmarFormaPgto();
    // Confirming 00 selects no address; only the change to delivery does, taking the first of the
    // two.
    EXPECT_EQ(regras->enderecoSelecionado, "");
    Escolher(1);
    EXPECT_EQ(editor->Documento().Cabecalho().TIPO_ENTREGA, "E");
    EXPECT_EQ(regras->enderecoSelecionado, "Principal");
    // A typed street keeps the lookup as it is.
    regras->enderecoSelecionado.clear();
    editor->Documento().Cabecalho().AENDERECO = "RUA A";
    // The order is already on delivery, so it goes back to 00 first; otherwise choosing position 1
    // would be no change. The lookup then stays empty because a street is typed.
    Escolher(0);
    Escolher(1);
    EXPECT_EQ(regras->enderecoSelecionado, "");
}

}  // namespace
}  // namespace roderad::teste
