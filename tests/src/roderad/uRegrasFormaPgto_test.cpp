// Accepting the payment method chosen for an order: the supervisor on a
// change, the notes of the authorised options, availability to the customer,
// the credit check and the delivery type.
#include <gtest/gtest.h>

#include "EditorTeste.h"
#include "roderad/uFormaPgtoPedido.h"
#include "uExceptions.h"

namespace roderad::teste {
namespace {

// Runs the payment method rules on a real editor, with the surroundings replaced by functions that
// count their calls. Each test starts with DINHEIRO already accepted, so that choosing another
// item is a change.
class RegrasFormaPgtoTest : public EditorTest {
protected:
    TRegrasFormaPgto& CriarRegras(bool supervisor = false) {
        Criar();
        TAmbienteFormaPgto a;
        a.usuarioSupervisor = supervisor;
        a.forma = [](const std::string& codigo) {
            TFormaPgtoPedido f;
            f.codigo = codigo;
            // Codes 00 and 82 are paid at once, so they do not open the instalments panel; 02
            // does.
            f.aVista = codigo == "00" || codigo == "82";
            return std::optional<TFormaPgtoPedido>(f);
        };
        // Method 03 is refused to any customer; the id passed in is ignored.
        a.disponivelCliente = [this](std::optional<std::int32_t>, const std::string& c) { return c != "03"; };
        a.verificarSituacaoCliente = [this] {
            ++verificacoes;
            return true;
        };
        a.focarCliente = [this] { ++focos; };
        // The functions moved in here use the counters of this object. regras is the last member
        // declared, so it is destroyed before them.
        regras = std::make_unique<TRegrasFormaPgto>(*editor, std::move(a));
        // The tests choose by position: 0 is DINHEIRO, 1 DUPLICATA, 2 BOLETO and 3 DELIVERY.
        regras->Carregar({{"00", "DINHEIRO"}, {"02", "DUPLICATA"}, {"03", "BOLETO"}, {"82", "DELIVERY"}});
        regras->Entrar();   // the first item, entered and left unchanged
        regras->ConfirmarFormaPgto();
        return *regras;
    }
    void Escolher(int i) {
        // Entrar comes before the index changes, as when the user enters the field, so the rules
        // know which item to compare with and to go back to.
        regras->Entrar();
        regras->indice = i;
        regras->ConfirmarFormaPgto();
    }
    // Writes the notes as origin=text in the order they were made, so one comparison checks
    // number, order and wording.
    std::string Notas() {
        std::string r;
        for (const auto& [o, t] : editor->FLogSysTemp.Itens()) r += o + "=" + t + ";";
        return r;
    }
    int verificacoes = 0, focos = 0;
    std::unique_ptr<TRegrasFormaPgto> regras;
};

TEST_F(RegrasFormaPgtoTest, MudancaPedeSupervisorEAnota) {
    CriarRegras();
    EXPECT_EQ(editor->FormaPgto()->codigo, "00");
    // The answer to the password dialog has to be prepared before Escolher, because the question
    // comes up while the choice is being confirmed.
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    editor->Documento().Cabecalho().CLIENTE_ID = 10;
    Escolher(1);
    EXPECT_TRUE(regras->FFormaPgtoAlterada);
    EXPECT_EQ(editor->FormaPgto()->codigo, "02");
    // Two notes are expected, first who authorised the change and then the change itself, from the
    // old name to the new one.
    EXPECT_EQ(Notas(),
              "actHabilitaFormaPgto=Permissão para alteração da forma de pagamento autorizado por: (SUPERVISOR);"
              "cboFormasPgtoExit=Forma de pagamento alterada de DINHEIRO para DUPLICATA;");
    EXPECT_TRUE(regras->painelParcelas);
    EXPECT_EQ(verificacoes, 1);
    EXPECT_EQ(editor->Documento().Cabecalho().TIPO_ENTREGA, "B");
}

TEST_F(RegrasFormaPgtoTest, SupervisorRecusadoVoltaAFormaAnterior) {
    CriarRegras();
    // No user in the answer means that the authorisation was not given. The index then goes back
    // to 0, the editor keeps method 00 and nothing is noted.
    dialogos.ExpectPassword(std::nullopt, {});
    EsperarErro<core::ESecurityError>([&] { Escolher(1); }, "Alteração de forma de pagamento não permitida.");
    EXPECT_EQ(regras->indice, 0);
    EXPECT_EQ(editor->FormaPgto()->codigo, "00");
    EXPECT_EQ(Notas(), "");
}

TEST_F(RegrasFormaPgtoTest, UsuarioSupervisorNaoEPerguntado) {
    // With a supervisor at the screen no password answer is prepared, and the change leaves no
    // note. DELIVERY also sets its own delivery type, E, where DUPLICATA gave B.
    CriarRegras(true);
    Escolher(3);
    EXPECT_EQ(Notas(), "");
    EXPECT_EQ(editor->Documento().Cabecalho().TIPO_ENTREGA, "E");
    EXPECT_FALSE(regras->painelParcelas);
}

TEST_F(RegrasFormaPgtoTest, FormaIndisponivelParaOCliente) {
    CriarRegras(true);
    editor->Documento().Cabecalho().CLIENTE_ID = 10;
    // An unavailable method gives a warning and not an error. The list is emptied and the focus
    // goes to the customer, and the credit check is not reached.
    dialogos.ExpectWarning("Forma de pagamento não disponível para este cliente");
    Escolher(2);
    EXPECT_TRUE(regras->lista.empty());
    EXPECT_EQ(focos, 1);
    EXPECT_EQ(verificacoes, 0);
}

TEST_F(RegrasFormaPgtoTest, DesbloqueioDaLista) {
    CriarRegras(true);
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    // Unlocking the list asks for the password even when the user is a supervisor. The change that
    // follows is then noted too, which does not happen for the same user without the unlocking.
    regras->HabilitarFormaPgto();
    Escolher(1);
    EXPECT_EQ(Notas(),
              "actHabilitaFormaPgto=Permissão para alteração da forma de pagamento autorizado por: (SUPERVISOR);"
              "cboFormasPgtoExit=Forma de pagamento alterada de DINHEIRO para DUPLICATA;");
}

}  // namespace
}  // namespace roderad::teste
