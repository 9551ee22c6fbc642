// Stand-in of the Daruma fiscal printer library. Every function the driver
// calls logs its argument bytes; a scripted answer (ov_standin_roteirizar)
// replaces the printer's own: its return code is returned and its st1 and st2
// become the error and warning codes of the last command. The library keeps
// its own settings store (regAlterarValor_Daruma / regRetornaValorChave), kept
// in the stand-in's values under "reg:<key>" (a test sets them the same way).
// Values a test sets with ov_standin_definir: "info:<index>" (answers of
// rRetornarInformacao), "erro:<code>", "aviso:<code>", "retorno:<code>"
// (interpreted texts), "binario", "dadosrz", "subtotal", "meios", "aliquotas",
// "zpendente", "data", "hora", "gaveta".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "StandIn.h"

using namespace standin;

namespace {

// Simulated printer state that outlives a single call; the reset hook puts it back to its initial
// values.
struct Impressora {
    // Last receipt number handed out; the first unscripted opening after a reset makes it 1.
    int coo = 0;
};

// Gives access to the single printer and, on the first call, hooks it into ov_standin_reiniciar.
Impressora& P() {
    static Impressora p;
    // The initializer of a static local runs once, so repeated P() calls do not pile up hooks. The
    // hook itself looks P() up only when a reset happens, not while it is being registered.
    static bool registrado = [] {
        AoReiniciar([] { P() = Impressora{}; });
        return true;
    }();
    (void)registrado;
    return p;
}

// Calls P() during static initialization, so the reset hook is in place before an exported command
// asks for the printer.
[[maybe_unused]] const bool kIniciada = (P(), true);

// Writes an answer and its ending zero; the driver sizes its buffers for the
// answers it reads.
void Escrever(char* buf, const std::string& texto) { Preencher(buf, texto, texto.size() + 1); }

// The "reg:" prefix keeps library settings apart from the other named values, such as "status" or
// "data", in the one shared map.
std::string Registro(const std::string& chave) { return Valor("reg:" + chave); }

// The folder where the library writes its report files.
std::string PastaRelatorios() { return Registro("START\\LocalArquivosRelatorios"); }

// Replaces a file of the same name. Binary mode keeps the "\r\n" in the content as written on
// every platform.
void GerarArquivo(const std::string& nome, const std::string& conteudo) {
    std::string pasta = PastaRelatorios();
    // Without a configured folder no file is produced, yet the calling function still returns 1.
    if (pasta.empty()) return;
    // Accepts the folder with or without its final slash: "/tmp/x" and "/tmp/x/" lead to the same
    // file.
    if (pasta.back() != '/') pasta += '/';
    std::ofstream(pasta + nome, std::ios::binary) << conteudo;
}

// Pads with zeros on the left, so Num(7, 6) gives "000007"; a number wider than largura is not cut
// to it.
std::string Num(int v, int largura) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", largura, v);
    return buf;
}

}  // namespace

// Opens an exported function: logs the call under its own exported name and returns at once when
// an answer was scripted, so the code after it runs only for unscripted calls. It declares
// roteiro_ in the function's scope, so it fits once per function and cannot be the body of an
// unbraced if.
#define SIM(nome, ...)                             \
    auto roteiro_ = Chamada(#nome, {__VA_ARGS__}); \
    if (roteiro_) return roteiro_->retorno

// CMD0 to CMD4 define commands whose only effect is the log entry and the status; the digit is the
// number of text arguments. A null argument is logged as an empty text.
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

OV_EXPORTA int iCFAbrir_ECF_Daruma(const char* a, const char* b, const char* c) {
    SIM(iCFAbrir_ECF_Daruma, Texto(a), Texto(b), Texto(c));
    // Reached only without a scripted answer, so a scripted opening uses up no number. The first
    // opening stores "000001" under "info:26", the second "000002", and
    // rRetornarInformacao_ECF_Daruma reads it back with index "26". The next opening overwrites a
    // value that a test put there.
    DefinirValor("info:26", Num(++P().coo, 6));
    return 1;
}
OV_EXPORTA int iCFVender_ECF_Daruma(const char* a, const char* b, const char* c, const char* d, const char* e,
                                    const char* f, const char* g, const char* h) {
    SIM(iCFVender_ECF_Daruma, Texto(a), Texto(b), Texto(c), Texto(d), Texto(e), Texto(f), Texto(g), Texto(h));
    return 1;
}
CMD1(iCFCancelarItem_ECF_Daruma)
CMD0(iCFCancelar_ECF_Daruma)
CMD4(iCCDEstornar_ECF_Daruma)
CMD3(iCFLancarDescontoItem_ECF_Daruma)
CMD3(iCFLancarAcrescimoItem_ECF_Daruma)
CMD2(iCFEfetuarPagamentoFormatado_ECF_Daruma)
CMD2(iCFTotalizarCupom_ECF_Daruma)
CMD2(iCFEncerrar_ECF_Daruma)
CMD3(iEstornarPagamento_ECF_Daruma)
CMD0(iLeituraX_ECF_Daruma)
CMD0(rLeituraX_ECF_Daruma)
CMD2(iReducaoZ_ECF_Daruma)
CMD2(iMFLer_ECF_Daruma)
CMD2(iMFLerSerial_ECF_Daruma)
CMD2(iSangria_ECF_Daruma)
CMD2(iSuprimento_ECF_Daruma)
CMD1(iRGAbrir_ECF_Daruma)
CMD1(iRGImprimirTexto_ECF_Daruma)
CMD0(iRGFechar_ECF_Daruma)
CMD4(iCCDAbrirSimplificado_ECF_Daruma)
CMD1(iCCDImprimirTexto_ECF_Daruma)
CMD0(iCCDFechar_ECF_Daruma)
CMD0(iCCDSegundaVia_ECF_Daruma)
CMD3(iCNFAbrir_ECF_Daruma)
CMD2(iCNFReceberSemDesc_ECF_Daruma)
CMD3(iCNFEfetuarPagamento_ECF_Daruma)
CMD1(iCNFEncerrar_ECF_Daruma)
CMD0(iCNFCancelar_ECF_Daruma)
CMD0(eAbrirGaveta_ECF_Daruma)
CMD1(eAcionarGuilhotina_ECF_Daruma)
CMD3(confCadastrar_ECF_Daruma)
CMD1(rEfetuarDownloadMF_ECF_Daruma)

OV_EXPORTA int eTEF_TravarTeclado_ECF_Daruma(int travar) {
    // The log holds texts only, so the integer is recorded in decimal: 1 becomes "1".
    SIM(eTEF_TravarTeclado_ECF_Daruma, std::to_string(travar));
    return 1;
}

OV_EXPORTA int rGerarEspelhoMFD_ECF_Daruma(const char* tipo, const char* a, const char* b) {
    SIM(rGerarEspelhoMFD_ECF_Daruma, Texto(tipo), Texto(a), Texto(b));
    // Runs after SIM, so a scripted answer leaves no file behind.
    GerarArquivo("espelho_mfd.txt", "ESPELHO MFD " + Texto(a) + " " + Texto(b) + "\r\n");
    return 1;
}

OV_EXPORTA int rGerarRelatorio_ECF_Daruma(const char* rel, const char* tipo, const char* a, const char* b) {
    SIM(rGerarRelatorio_ECF_Daruma, Texto(rel), Texto(tipo), Texto(a), Texto(b));
    std::string r = Texto(rel), t = Texto(tipo);
    std::string nome;
    // "DATAM" selects the text files: "MF" gives ato_mf_data.txt, "MFD" gives ato_mfd_data.txt,
    // and other values of rel give ato_tdm_data.txt. For other types, "MF" gives daruma.mf and the
    // rest daruma.mfd.
    if (t == "DATAM")
        nome = r == "MF" ? "ato_mf_data.txt" : r == "MFD" ? "ato_mfd_data.txt" : "ato_tdm_data.txt";
    else
        nome = r == "MF" ? "daruma.mf" : "daruma.mfd";
    // The content echoes the four arguments on one line, so a test can tell from the file which
    // request produced it.
    GerarArquivo(nome, r + " " + t + " " + Texto(a) + " " + Texto(b) + "\r\n");
    return 1;
}

// ---- settings store

OV_EXPORTA int regAlterarValor_Daruma(const char* chave, const char* valor) {
    SIM(regAlterarValor_Daruma, Texto(chave), Texto(valor));
    // The key is stored as received, in the joined form product\key that regRetornaValorChave
    // rebuilds.
    DefinirValor("reg:" + Texto(chave), Texto(valor));
    return 1;
}

OV_EXPORTA int regRetornaValorChave(const char* produto, const char* chave, char* buf) {
    SIM(regRetornaValorChave, Texto(produto), Texto(chave));
    // Product "START" and key "LocalArquivosRelatorios" read what was stored as
    // "START\LocalArquivosRelatorios". The answer is cut to 299 characters, so at most 300 bytes
    // are written with the zero; an unset key gives an empty text.
    Escrever(buf, Registro(Texto(produto) + "\\" + Texto(chave)).substr(0, 299));
    return 1;
}

// ---- status and answers

OV_EXPORTA int rStatusUltimoCmdInt_ECF_Daruma(int* erro, int* aviso) {
    // Registrar and not SIM: going through Chamada would overwrite the very status that this
    // function reports.
    Registrar("rStatusUltimoCmdInt_ECF_Daruma", {});
    if (erro) *erro = UltimoStatus().st1;
    if (aviso) *aviso = UltimoStatus().st2;
    return 1;
}

// Defines a code-to-text lookup that leaves the last status alone, since it logs through
// Registrar. With no "erro:78" set, code 78 answers "Erro 78". Texts are cut to 299 characters
// plus the zero.
#define INTERPRETAR(nome, prefixo, padrao)                                                                      \
    OV_EXPORTA int nome(int codigo, char* buf) {                                                                \
        Registrar(#nome, {std::to_string(codigo)});                                                             \
        Escrever(buf, Valor(prefixo + std::to_string(codigo), padrao + std::to_string(codigo)).substr(0, 299)); \
        return 1;                                                                                               \
    }
INTERPRETAR(eInterpretarErro_ECF_Daruma, std::string("erro:"), std::string("Erro "))
INTERPRETAR(eInterpretarAviso_ECF_Daruma, std::string("aviso:"), std::string("Aviso "))
INTERPRETAR(eInterpretarRetorno_ECF_Daruma, std::string("retorno:"), std::string("Retorno "))

OV_EXPORTA int rVerificarImpressoraLigada_ECF_Daruma() {
    SIM(rVerificarImpressoraLigada_ECF_Daruma);
    return 1;
}

OV_EXPORTA int rStatusImpressora_ECF_Daruma(char* buf) {
    SIM(rStatusImpressora_ECF_Daruma);
    Escrever(buf, Valor("status", "00000000000000"));
    return 1;
}

OV_EXPORTA int rStatusImpressoraBinario_ECF_Daruma(char* buf) {
    SIM(rStatusImpressoraBinario_ECF_Daruma);
    // Cut to 18 characters, so at most 19 bytes reach buf; a shorter value is not padded.
    Escrever(buf, Valor("binario", "000000000000000000").substr(0, 18));
    return 1;
}

OV_EXPORTA int rRetornarInformacao_ECF_Daruma(const char* indice, char* buf) {
    SIM(rRetornarInformacao_ECF_Daruma, Texto(indice));
    // An index that neither a test nor an opening has set answers an empty text.
    Escrever(buf, Valor("info:" + Texto(indice)));
    return 1;
}

// Defines a read that copies one named value uncut, so buf must hold the whole value plus its
// zero.
#define LEITURA(nome, chave, padrao)         \
    OV_EXPORTA int nome(char* buf) {         \
        SIM(nome);                           \
        Escrever(buf, Valor(chave, padrao)); \
        return 1;                            \
    }
LEITURA(rVerificarReducaoZ_ECF_Daruma, "zpendente", "0")
LEITURA(rRetornarDadosReducaoZ_ECF_Daruma, "dadosrz", "")
LEITURA(rCFSubTotal_ECF_Daruma, "subtotal", "000000000000")
LEITURA(rLerMeiosPagto_ECF_Daruma, "meios", "")
LEITURA(rLerAliquotas_ECF_Daruma, "aliquotas", "")

OV_EXPORTA int rDataHoraImpressora_ECF_Daruma(char* data, char* hora) {
    SIM(rDataHoraImpressora_ECF_Daruma);
    // Each text gets its own buffer and zero. The default date has a four-digit year, unlike the
    // six-digit one in Elgin.cpp.
    Escrever(data, Valor("data", "01012020"));
    Escrever(hora, Valor("hora", "000000"));
    return 1;
}

OV_EXPORTA int rStatusGaveta_ECF_Daruma(int* estado) {
    SIM(rStatusGaveta_ECF_Daruma);
    // A value that is not a number becomes 0 through atoi.
    if (estado) *estado = std::atoi(Valor("gaveta", "0").c_str());
    return 1;
}
