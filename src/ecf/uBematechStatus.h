#pragma once
// The checks the Bematech printers and those that speak their protocol (Elgin)
// share: the vendor's return code, the acknowledge and status bytes with the
// extended error table, and the question that repeats a failed call.
#include <cstddef>
#include <functional>
#include <string>

namespace ecf {

// One entry of the printer's extended error table.
struct TBematechErrRec {
    int Codigo;
    const char* Mensagem;
};
// The 218 entries, codes 1 to 218 in order.
const TBematechErrRec* TabelaErrosBematech();
constexpr int QuantidadeErrosBematech = 218;

// A return code of the vendor library and the message that reports it.
struct TCodigoRetornoEcf {
    int Codigo;
    const char* Mensagem;
};

// Raises EECFError(0, message) when the code stands in the table; any other
// code passes.
void VerificarCodigoRetornoTabela(int retorno, const TCodigoRetornoEcf* tabela, std::size_t quantidade);
template <std::size_t N>
void VerificarCodigoRetornoTabela(int retorno, const TCodigoRetornoEcf (&tabela)[N]) {
    VerificarCodigoRetornoTabela(retorno, tabela, N);
}

// Checks the bytes the printer returned: NAK, then the ST1 bits, then the ST2
// bits (bit 0 only when `st2Bit0Erro`), then, with the extended return, ST3
// through the error table; `marca` names the printer in the unknown-code text.
void VerificarBytesStatus(int ACK, int ST1, int ST2, int ST3, bool retornoEstendido, bool st2Bit0Erro,
                          const char* marca);

// Runs `verificar`. Without `tratarErro` its error goes through. With it, an
// EECFError runs `sairModoTef` and asks the user whether to try `acao` again:
// yes returns true (the caller repeats the call), no ends the operation silently.
bool TratarRetornoComPergunta(bool tratarErro, const std::string& acao, const std::function<void()>& verificar,
                              const std::function<void()>& sairModoTef);

// Runs `chamada` (which returns the vendor's code) until the driver's
// TratarRetorno no longer asks for a repeat.
template <class D, class F>
void LacoRetorno(D& driver, const std::string& acao, F chamada) {
    while (driver.TratarRetorno(acao, chamada())) {
    }
}

}  // namespace ecf
