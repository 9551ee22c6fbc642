// The Bematech-protocol checks: return codes, status bytes and the retry question.
#include "uBematechStatus.h"

#include <utility>

#include "rtl/Format.h"
#include "uCustomEcf.h"
#include "ui/DialogService.h"

namespace ecf {

namespace {

// VerificarBytesStatus looks a message up by position, code 1 at index 0, so the included list
// must stay gapless and in code order.
const TBematechErrRec kErros[QuantidadeErrosBematech] = {
#include "uBematechErros.inc"
};

}  // namespace

// The table is static data of this unit; callers only read it and must not free it.
const TBematechErrRec* TabelaErrosBematech() { return kErros; }

void VerificarCodigoRetornoTabela(int retorno, const TCodigoRetornoEcf* tabela, std::size_t quantidade) {
    for (std::size_t i = 0; i < quantidade; ++i)
        if (tabela[i].Codigo == retorno) throw EECFError(0, tabela[i].Mensagem);
}

void VerificarBytesStatus(int ACK, int ST1, int ST2, int ST3, bool retornoEstendido, bool st2Bit0Erro,
                          const char* marca) {
    if (ACK == 21) throw EECFError(0, "A Impressora retornou NAK.");
    // The status bytes count only after an ACK of 6; with any other value but 21 they are not
    // looked at.
    if (ACK != 6) return;
    // List order decides which error wins: ST1 = 160 has bits 7 and 5 set and reports "160: Fim de
    // Papel". Bits 6 and 1 are not listed, so they raise nothing.
    static const std::pair<int, const char*> st1[] = {
        {7, ": Fim de Papel"},        {5, ": Erro no relógio da impressora"},
        {4, ": Impressora em erro"},  {3, ": Comando não iniciado com ESC"},
        {2, ": Comando Inexistente"}, {0, ": Nº de Parâmetros Inválidos"}};
    for (auto& [bit, texto] : st1)
        if (ST1 & (1 << bit)) throw EECFError(0, std::to_string(ST1) + texto);
    static const char* const st2[8] = {"Comando não Executado",      "CNPJ/IE não programados",
                                       "Cancelamento não permitido", "Capacidade de alíquotas esgotada",
                                       "Alíquota não programada",    "Erro na memória RAM",
                                       "Memória fiscal cheia",       "Tipo de parâmetro do método inválido"};
    // With ST2 = 1 the loop raises "Comando não Executado" only when bit 0 counts; otherwise the
    // check goes on to ST3.
    const int ultimo = st2Bit0Erro ? 0 : 1;
    for (int bit = 7; bit >= ultimo; --bit)
        if (ST2 & (1 << bit)) throw EECFError(0, st2[bit]);
    if (retornoEstendido && ST3 != 0) {
        // Unlike the errors above, which carry code 0, this one carries ST3 itself. ST3 = 218
        // reads kErros[217]; 219 gets the unknown-code text.
        if (ST3 >= 1 && ST3 <= QuantidadeErrosBematech) throw EECFError(ST3, kErros[ST3 - 1].Mensagem);
        throw EECFError(ST3, rtl::Format("Erro desconhecido (%s): %d", std::string(marca), ST3));
    }
}

bool TratarRetornoComPergunta(bool tratarErro, const std::string& acao, const std::function<void()>& verificar,
                              const std::function<void()>& sairModoTef) {
    if (!tratarErro) {
        verificar();
        return false;
    }
    try {
        verificar();
    } catch (const EECFError& e) {
        // Leaving TEF mode lifts the input lock before the question is shown.
        sairModoTef();
        int resposta = ui::ShowMessageBox(
            rtl::Format("Ocorreu um erro ao tentar %s:\r\n%s\r\nDeseja tentar novamente?", acao, std::string(e.what())),
            "Erro ECF", ui::MsgIcon::Error, ui::mbYesNo);
        if (resposta == ui::mrYes) return true;
        // Answering no must not reach the return below, because LacoRetorno takes false to mean
        // that the call succeeded.
        rtl::Abort();
    }
    return false;
}

}  // namespace ecf
