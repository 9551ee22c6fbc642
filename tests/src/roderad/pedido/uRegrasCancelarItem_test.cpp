/*
 * Runs the confirmation for cancelling an order item through a table of item numbers and reasons.
 * Each row scripts the single dialog it expects, a refusal box or the Yes/No question, before
 * calling Confirmar and comparing the returned flag. A refused row returns false without reaching
 * the question.
 */
#include "roderad/pedido/uRegrasCancelarItem.h"

#include <gtest/gtest.h>

#include "support/ui/ScriptedDialogs.h"

namespace roderad {
namespace {

TEST(RegrasCancelarItem, FaixaDoItemEMotivo) {
    const std::string pergunta = "Tem certeza que deseja realizar esta operação?";
    const std::string faixa = "O número do item deve ser um número entre 1 e 5";
    const std::string motivo = "Informe um motivo entre 10 e 80 caracteres e tente novamente";
    struct Caso {
        const char* nome;
        std::int32_t item;
        // Length is counted in letters, not bytes: AVARIAÇÃO has 9 letters but takes 11 bytes in
        // UTF-8, and it must still fail the minimum of 10.
        std::string motivo;
        bool exigir;
        std::string box;  // the refusal box, or empty when the question comes
        // Only matters where box is empty, since a refusal never reads it.
        int resposta;
        bool fecha;
    } casos[] = {
        {"item 0", 0, "MOTIVO VALIDO", true, faixa, ui::mrYes, false},
        {"item above the highest", 6, "MOTIVO VALIDO", true, faixa, ui::mrYes, false},
        {"9 characters", 3, "123456789", true, motivo, ui::mrYes, false},
        {"10 characters", 3, "1234567890", true, "", ui::mrYes, true},
        {"81 characters", 3, std::string(81, 'X'), true, motivo, ui::mrYes, false},
        {"accented letters count once", 3, "AVARIAÇÃO", true, motivo, ui::mrYes, false},
        {"no reason required", 5, "", false, "", ui::mrYes, true},
        {"answered No", 1, "", false, "", ui::mrNo, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        if (!c.box.empty())
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar item", c.box);
        else
            dialogos.ExpectQuestion("Cancelamento de item", pergunta, c.resposta);
        // The 5 is the highest item number and is itself accepted, while 0 and 6 are refused.
        EXPECT_EQ(TRegrasCancelarItem(5, c.exigir).Confirmar(c.item, c.motivo), c.fecha);
    }
    EXPECT_EQ(TRegrasCancelarItem::MotivoDigitado("avaria ção"), "AVARIA ÇÃO");
}

}  // namespace
}  // namespace roderad
