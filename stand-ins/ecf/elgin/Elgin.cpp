// Stand-in of the Elgin fiscal printer library. Every function the driver
// calls logs its argument bytes; a scripted answer (ov_standin_roteirizar)
// replaces the printer's own: its return code is returned and its ACK and
// ST1 to ST3 become the status of the last command. The library's own error
// report (Elgin_RetornoImpressora) answers the values "erro_codigo" and
// "erro_texto". Settings come from "elgin.ini" in the folder named by the
// value "pasta" (the fiscal-printer folder): key "Porta" of [Sistema] is
// reported by ov_standin_porta. Other values a test sets: "flags", "gaveta",
// "zpendente", "tipo", "estendido", "dadosrz", "iss", "aliquotas",
// "parciais", "formas", "info:<function>" (answers of the one-buffer reads).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "StandIn.h"

using namespace standin;

namespace {

// Passing one byte more than the text makes Preencher write the zero every time; buf must
// therefore have room for the whole text. A null buf is skipped.
void Escrever(char* buf, const std::string& texto) { Preencher(buf, texto, texto.size() + 1); }

// Returns the text after "chave=" from the first matching line of [Sistema], or an empty text when
// the file, section or key is absent. The file is read again on each call, so a change to it or to
// "pasta" shows at once.
std::string LerIni(const std::string& chave) {
    std::ifstream in(Valor("pasta") + "/elgin.ini");
    std::string linha, secao;
    while (std::getline(in, linha)) {
        // std::getline drops only the "\n"; a "\r" left from a Windows line ending would make the
        // comparison with "[Sistema]" fail and stay in the value.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty() && linha[0] == '[') {
            // Kept with its brackets and compared exactly, so case and trailing blanks matter.
            secao = linha;
            continue;
        }
        // rfind with position 0 tests only the start of the line. "Porta=COM1" yields "COM1";
        // "Porta = COM1" does not match, and the "=" in the search text keeps a key such as
        // "Porta2" out.
        if (secao == "[Sistema]" && linha.rfind(chave + "=", 0) == 0) return linha.substr(chave.size() + 1);
    }
    return "";
}

}  // namespace

// Returns the full length even when tam is smaller, so a caller can detect a cut. With tam equal
// to the length, the text fits but gets no ending zero. The call itself is not logged.
OV_EXPORTA int ov_standin_porta(char* buf, int tam) {
    std::string p = LerIni("Porta");
    if (buf && tam > 0) Preencher(buf, p, static_cast<std::size_t>(tam));
    return static_cast<int>(p.size());
}

// Logs the call and leaves the exported function early when an answer was scripted. The stringized
// name is the key that ov_standin_roteirizar has to be given, spelled exactly like the export.
#define SIM(nome, ...)                             \
    auto roteiro_ = Chamada(#nome, {__VA_ARGS__}); \
    if (roteiro_) return roteiro_->retorno

// CMD0 to CMD4 are for commands without simulated data: logged, status set, then the scripted code
// or 1. Each text argument passes through Texto, so null and empty look alike in the log.
#define CMD0(nome)          \
    OV_EXPORTA int nome() { \
        SIM(nome);          \
        return 1;           \
    }
#define CMD1(nome)                       \
    OV_EXPORTA int nome(const char* a) { \
        SIM(nome, Texto(a));             \
        return 1;                        \
    }
#define CMD2(nome)                                      \
    OV_EXPORTA int nome(const char* a, const char* b) { \
        SIM(nome, Texto(a), Texto(b));                  \
        return 1;                                       \
    }
#define CMD3(nome)                                                     \
    OV_EXPORTA int nome(const char* a, const char* b, const char* c) { \
        SIM(nome, Texto(a), Texto(b), Texto(c));                       \
        return 1;                                                      \
    }
#define CMD4(nome)                                                                    \
    OV_EXPORTA int nome(const char* a, const char* b, const char* c, const char* d) { \
        SIM(nome, Texto(a), Texto(b), Texto(c), Texto(d));                            \
        return 1;                                                                     \
    }
// One-buffer reads: the value "info:<function>".
#define LER1(nome, padrao)                           \
    OV_EXPORTA int nome(char* buf) {                 \
        SIM(nome);                                   \
        Escrever(buf, Valor("info:" #nome, padrao)); \
        return 1;                                    \
    }
// Defines a read of one integer from a named value; an unset or non-numeric value gives 0. A
// scripted answer returns before *v is written, so the caller's variable keeps what it held.
#define INT1(nome, chave)                                 \
    OV_EXPORTA int nome(int* v) {                         \
        SIM(nome);                                        \
        if (v) *v = std::atoi(Valor(chave, "0").c_str()); \
        return 1;                                         \
    }

// Opening and closing the port keep no state: the other commands answer the same whether or not
// the port was opened.
CMD0(Elgin_AbrePortaSerial)
CMD1(Elgin_HabilitaDesabilitaRetornoEstendidoMFD)
CMD0(Elgin_FechaPortaSerial)
CMD3(Elgin_AbreCupomMFD)
OV_EXPORTA int Elgin_VendeItem(const char* a, const char* b, const char* c, const char* d, const char* e, int f,
                               const char* g, const char* h, const char* i) {
    // The log keeps the parameter order, with the integer f as decimal text at index 5: f = 2 is
    // read back as "2" by ov_standin_arg(i, 5, ...).
    SIM(Elgin_VendeItem, Texto(a), Texto(b), Texto(c), Texto(d), Texto(e), std::to_string(f), Texto(g), Texto(h),
        Texto(i));
    return 1;
}
CMD1(Elgin_CancelaItemGenerico)
CMD0(Elgin_CancelaCupom)
CMD4(Elgin_AcrescimoDescontoItemMFD)
CMD2(Elgin_EfetuaFormaPagamento)
CMD3(Elgin_IniciaFechamentoCupom)
CMD1(Elgin_TerminaFechamentoCupom)
CMD3(Elgin_EstornoFormasPagamento)
CMD0(Elgin_LeituraX)
CMD0(Elgin_LeituraXSerial)
CMD2(Elgin_ReducaoZ)
CMD3(Elgin_LeituraMemoriaFiscalData)
CMD3(Elgin_LeituraMemoriaFiscalSerialData)
CMD3(Elgin_LeituraMemoriaFiscalReducao)
CMD3(Elgin_LeituraMemoriaFiscalSerialReducao)
CMD1(Elgin_Sangria)
CMD2(Elgin_Suprimento)
CMD1(Elgin_AbreRelatorioGerencialMFD)
CMD1(Elgin_UsaRelatorioGerencialMFD)
CMD0(Elgin_FechaRelatorioGerencial)
CMD3(Elgin_AbreComprovanteNaoFiscalVinculado)
CMD1(Elgin_UsaComprovanteNaoFiscalVinculado)
CMD0(Elgin_FechaComprovanteNaoFiscalVinculado)
CMD0(Elgin_SegundaViaNaoFiscalVinculadoMFD)
CMD3(Elgin_AbreRecebimentoNaoFiscalMFD)
CMD2(Elgin_EfetuaRecebimentoNaoFiscalMFD)
CMD4(Elgin_IniciaFechamentoRecebimentoNaoFiscalMFD)
CMD4(Elgin_EfetuaFormaPagamentoMFD)
CMD1(Elgin_FechaRecebimentoNaoFiscalMFD)
CMD3(Elgin_CancelaRecebimentoNaoFiscalMFD)
CMD0(Elgin_AcionaGaveta)
CMD2(Elgin_ProgramaFormaPagamentoMFD)
CMD2(Elgin_AberturaDoDia)

OV_EXPORTA int Elgin_AcionaGuilhotinaMFD(int v) {
    // Logged as decimal text, because the log stores strings only.
    SIM(Elgin_AcionaGuilhotinaMFD, std::to_string(v));
    return 1;
}
OV_EXPORTA int Elgin_LinhasEntreCupons(int v) {
    SIM(Elgin_LinhasEntreCupons, std::to_string(v));
    return 1;
}
OV_EXPORTA int Elgin_DownloadMFD(const char* a, const char* b, const char* c, const char* d, const char* e) {
    // The last argument may be null, and Texto alone would log it like an empty text; "(null)"
    // lets a test tell the two apart. The other four do not make that distinction.
    SIM(Elgin_DownloadMFD, Texto(a), Texto(b), Texto(c), Texto(d), e ? Texto(e) : "(null)");
    return 1;
}
OV_EXPORTA int Elgin_FormatoDadosMFD(const char* a, const char* b, const char* c, const char* d, const char* e,
                                     const char* f, const char* g) {
    // As in Elgin_DownloadMFD, only the last argument records null as "(null)".
    SIM(Elgin_FormatoDadosMFD, Texto(a), Texto(b), Texto(c), Texto(d), Texto(e), Texto(f), g ? Texto(g) : "(null)");
    return 1;
}
OV_EXPORTA int Elgin_GeraRFDBinario(const char* a, const char* b, int c, int d, const char* e) {
    // The two integers sit at indexes 2 and 3 of the log, between the texts, as in the signature.
    SIM(Elgin_GeraRFDBinario, Texto(a), Texto(b), std::to_string(c), std::to_string(d), Texto(e));
    return 1;
}

// Each of these answers its default until a test sets "info:" plus the function name, for instance
// "info:Elgin_NumeroCupom". The text is copied uncut, so a longer value needs a larger buffer in
// the caller.
LER1(Elgin_NumeroSerie, "EL0123456789ABCDEF01X")
LER1(Elgin_ModeloImpressora, "FIT LOGGER")
LER1(Elgin_NumeroCupom, "000001")
LER1(Elgin_NumeroSerieMemoriaMFD, "MFD0001")
LER1(Elgin_NumeroCaixa, "001")
LER1(Elgin_NumeroLoja, "01")
LER1(Elgin_VersaoFirmware, "01.00.00")
LER1(Elgin_NumeroSubstituicoesProprietario, "1")
LER1(Elgin_LeCodigoNacionalIdentificacaoECF, "12345")
LER1(Elgin_ContadorCupomFiscalMFD, "1")
LER1(Elgin_ContadorComprovantesCreditoMFD, "1")
LER1(Elgin_ContadorRelatoriosGerenciaisMFD, "1")
LER1(Elgin_NumeroOperacoesNaoFiscais, "1")
LER1(Elgin_NumeroReducoes, "1")
LER1(Elgin_NumeroIntervencoes, "1")
LER1(Elgin_GrandeTotal, "0")
LER1(Elgin_VendaBruta, "0")
LER1(Elgin_SubTotal, "0")
LER1(Elgin_DataMovimento, "010120")
LER1(Elgin_DadosUltimaReducaoMFD, "")
LER1(Elgin_VerificaIndiceAliquotasIss, "")
LER1(Elgin_VerificaTotalizadoresParciais, "")
LER1(Elgin_VerificaFormasPagamentoMFD, "")
LER1(Elgin_VerificaAliquotasICMS, "")

INT1(Elgin_VerificaZPendente, "zpendente")
INT1(Elgin_VerificaEstadoGaveta, "gaveta")
INT1(Elgin_VerificaTipoImpressora, "tipo")
INT1(Elgin_FlagsFiscais, "flags")
INT1(Elgin_StatusEstendidoMFD, "estendido")

OV_EXPORTA int Elgin_MarcaModeloTipoImpressoraMFD(char* a, char* b, char* c) {
    // A scripted answer returns here with the three buffers untouched; otherwise each is filled
    // from its own value.
    SIM(Elgin_MarcaModeloTipoImpressoraMFD);
    Escrever(a, Valor("marca", "ELGIN"));
    Escrever(b, Valor("modelo", "FIT LOGGER"));
    Escrever(c, Valor("tipo_texto", "ECF-IF"));
    return 1;
}

// Defines a read of two texts, each with its own key and default, so a test can change one and
// leave the other.
#define DOIS(nome, ka, pa, kb, pb)          \
    OV_EXPORTA int nome(char* a, char* b) { \
        SIM(nome);                          \
        Escrever(a, Valor(ka, pa));         \
        Escrever(b, Valor(kb, pb));         \
        return 1;                           \
    }
// The three date and time reads use separate keys ("sb_", none and "rz_"), so the software,
// printer and reduction dates can differ within one test.
DOIS(Elgin_DataHoraSoftwareBasico, "sb_data", "010120", "sb_hora", "000000")
DOIS(Elgin_DataHoraImpressora, "data", "010120", "hora", "000000")
DOIS(Elgin_DataHoraReducao, "rz_data", "010120", "rz_hora", "000000")
DOIS(Elgin_InicioFimCOOsMFD, "coo_inicial", "000001", "coo_final", "000001")

CMD0(Elgin_VerificaImpressoraLigada)

OV_EXPORTA int Elgin_VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
    // Calls Chamada directly instead of SIM, because the outputs must be filled for a scripted
    // answer too. Chamada has already updated the status when it is read below: an answer scripted
    // with ack 21 gives *ack = 21, and an unscripted call gives 6, 0, 0, replacing the status of
    // the previous command.
    auto r = Chamada("Elgin_VerificaEstadoImpressora", {});
    Status s = UltimoStatus();
    if (ack) *ack = s.ack;
    if (st1) *st1 = s.st1;
    if (st2) *st2 = s.st2;
    return r ? r->retorno : 1;
}

// Status of the last command: not a command of its own, so it keeps it.
OV_EXPORTA int Elgin_VerificaEstadoImpressoraMFD(int* ack, int* st1, int* st2, int* st3) {
    // Registrar leaves the status untouched: after a command scripted with st3 = 5, repeated
    // queries keep reporting 5 until another command runs. Answers scripted for this name are not
    // consulted.
    Registrar("Elgin_VerificaEstadoImpressoraMFD", {});
    Status s = UltimoStatus();
    if (ack) *ack = s.ack;
    if (st1) *st1 = s.st1;
    if (st2) *st2 = s.st2;
    if (st3) *st3 = s.st3;
    return 1;
}

OV_EXPORTA int Elgin_RetornoImpressora(int* erro, char* texto) {
    // Code and text come from their own values, not from the last status, so scripting a failed
    // command does not set them; a test has to define both.
    Registrar("Elgin_RetornoImpressora", {});
    if (erro) *erro = std::atoi(Valor("erro_codigo", "0").c_str());
    // Cut to 249 characters, so at most 250 bytes are written with the zero.
    Escrever(texto, Valor("erro_texto").substr(0, 249));
    return 1;
}
