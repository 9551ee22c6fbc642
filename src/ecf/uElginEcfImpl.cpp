// The Elgin driver: binding of its library, return checks, TEF input lock and the operations its library differs in.
#include "uElginEcfImpl.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "devices/SharedLibrary.h"
#include "ov_api/uLogger.h"
#include "ov_api/uMoney.h"
#include "ov_api/uString.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/StrUtils.h"
#include "uBematechStatus.h"
#include "uEcfTextos.h"
#include "ui/DialogService.h"

namespace ecf {

namespace {

// Drives an Elgin fiscal printer by turning the driver operations into calls of the vendor
// library's Elgin_ functions. The constructor binds the library into one table shared by the
// process, and most operations then hand Laco a lambda that builds the argument texts and makes
// the call. TratarRetorno judges a result by the library's own error text first and by the return
// code and status bytes after it. Reads pass blank-filled buffers and parse the text that comes
// back into numbers, amounts and dates. DoAbrirPortaSerial settles RetornoEstendido, which decides
// the form of status read from then on.
const char* const kFuncoesElginEcf[] = {
#include "uElginFuncoes.inc"
};

const char* const kBibliotecaElginEcf = "Elgin.dll";

// The slots of the status functions read after every command.
enum : std::size_t { kRetornoImpressoraElginEcf, kEstadoImpressora, kEstadoImpressoraMFD };

// Process-wide binding shared by every driver object.
TVinculoVendor& VinculoElgin() {
    // A local static is built on the first call, so the binding is ready whenever it is asked for,
    // whatever the order in which the program's globals are set up.
    static TVinculoVendor v;
    return v;
}

std::string WElginEcf(const std::string& utf8) { return TextoVendor(utf8); }
std::string LidoElginEcf(const std::vector<char>& buf) { return TextoLido(buf); }
// A buffer of n blanks and room for the ending zero.
std::vector<char> BufferElginEcf(std::size_t n) { return BufferResposta(n, ' '); }

std::string TruncadoElginEcf(Currency v) { return TextoTruncado(v); }

// An amount with two implied decimals; a text that is not a number raises.
Currency CentavosElginEcf(const std::string& texto) {
    // The printer sends amounts as bare digits, so 00012345 is read as 12345 and divided to give
    // 123.45.
    return rtl::StrToCurr(rtl::Trim(texto)) / Currency::FromInt(100);
}
// Same scale as CentavosElginEcf, but a blank or unreadable text counts as zero, for fields that
// may come without a number.
Currency CentavosOuZero(const std::string& texto) {
    Currency c{};
    if (!rtl::TryStrToCurr(rtl::Trim(texto), c)) return Currency{};
    return c / Currency::FromInt(100);
}

// Types 0 and 1 are a discount (D), 2 and 3 a surcharge (A). Any other type gives a null pointer,
// which callers must test before they use the letter.
const char* Letra(std::uint8_t tipo) { return tipo <= 1 ? "D" : tipo <= 3 ? "A" : nullptr; }
// The odd types 1 and 3 are percentages, the rest amounts: type 2 gives A with $, type 3 gives A
// with %. An unknown type also gives $, so validity has to be taken from Letra.
const char* Sinal(std::uint8_t tipo) { return tipo == 1 || tipo == 3 ? "%" : "$"; }

// Only the tags go; the text between them stays. The gui pair is removed only on request, so a
// caller passing false leaves it in the text.
std::string SemTagsElginEcf(std::string texto, bool gui) {
    static const char* const tags[] = {"<b>", "</b>", "<s>", "</s>", "<e>", "</e>", "<c>", "</c>"};
    for (const char* t : tags) texto = rtl::StringReplace(texto, t, "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
    if (gui) {
        texto = rtl::StringReplace(texto, "<gui>", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
        texto = rtl::StringReplace(texto, "</gui>", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
    }
    return texto;
}

// The string list's delimited reading: a comma or a blank ends a field,
// double quotes group one.
std::vector<std::string> Delimitado(const std::string& texto) {
    // As an example, 01,"a b", gives three fields: 01, then a b with its blank kept, then an empty
    // one for the closing comma. Trailing blanks after the last field add nothing, which matters
    // because the answers arrive in blank-filled buffers.
    std::vector<std::string> out;
    std::size_t i = 0, n = texto.size();
    while (i < n) {
        std::string campo;
        if (texto[i] == '"') {
            ++i;
            while (i < n) {
                if (texto[i] == '"') {
                    // A doubled quote inside a quoted field stands for one quote character and
                    // does not close the field.
                    if (i + 1 < n && texto[i + 1] == '"') {
                        campo += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Commas and blanks are ordinary characters here; without a closing quote the
                // field runs to the end of the text.
                campo += texto[i++];
            }
        } else {
            while (i < n && texto[i] != ',' && static_cast<unsigned char>(texto[i]) > ' ') campo += texto[i++];
        }
        out.push_back(campo);
        while (i < n && static_cast<unsigned char>(texto[i]) <= ' ' && texto[i] != ',') ++i;
        if (i < n && texto[i] == ',') {
            ++i;
            // A comma as the very last character announces one more field, which is empty. The
            // outer loop would end without adding it and the count would be one short.
            if (i == n) out.emplace_back();
        }
    }
    return out;
}

// Stands in where no real input lock is supplied: it blocks nothing and only writes debug lines. A
// null logger is accepted and makes both methods silent.
class TBloqueioLog final : public IInputLock {
public:
    explicit TBloqueioLog(std::shared_ptr<core::ILogger> logger) : logger_(std::move(logger)) {}
    void Bloquear() override {
        if (logger_) logger_->Debug("[ELGIN] Entrada do usuário bloqueada (sem efeito nesta plataforma)");
    }
    void Liberar() override {
        if (logger_) logger_->Debug("[ELGIN] Entrada do usuário liberada");
    }

private:
    std::shared_ptr<core::ILogger> logger_;
};

}  // namespace

std::shared_ptr<IInputLock> CriarBloqueioEntradaPadrao(std::shared_ptr<core::ILogger> logger) {
    return std::make_shared<TBloqueioLog>(std::move(logger));
}

TElginEcf::TElginEcf(std::shared_ptr<core::IConfiguration> configuracao, std::shared_ptr<core::ILogger> logger,
                     std::shared_ptr<IInputLock> bloqueio)
    : TEcfProtocoloBematech(std::move(configuracao), std::move(logger), VinculoElgin(), "Elgin_", 0),
      bloqueio_(std::move(bloqueio)) {
    // The logger parameter has already been moved from in the initialiser list, so the logger is
    // fetched back from the base. After this line bloqueio_ is not null, and the TEF methods use
    // it without a test.
    if (!bloqueio_) bloqueio_ = CriarBloqueioEntradaPadrao(GetLogger());
    // Loading comes last, once the base holds its reference to the shared binding and the lock is
    // in place. If it throws, the object is never completed and its destructor does not run.
    CarregarBiblioteca();
}

TElginEcf::~TElginEcf() = default;

int TElginEcf::Instancias() { return VinculoElgin().instancias; }

std::string TElginEcf::ArquivoIni() {
    std::string nome = PastaImpressoraFiscal() + "/elgin.ini";
    struct stat st {};
    // The path must lead to a regular file; a folder of that name is refused just like a missing
    // file. Callers can therefore count on the returned name having existed at this moment.
    if (stat(nome.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError(rtl::Format("Arquivo %s não encontrado", nome));
    return nome;
}

void TElginEcf::CarregarBiblioteca() {
    // The lambda fills the binding it is handed rather than reaching for VinculoElgin itself, so
    // Vincular decides when and whether it runs.
    Vincular([](TVinculoVendor& novo) {
        novo.Carregar(kBibliotecaElginEcf, kFuncoesElginEcf);
        // These three functions are called around every command, so their entries are copied into
        // numbered slots. The copies must follow Carregar, which gets the list of names, and each
        // must match its enumerator: a swap would call a function with the wrong arguments.
        novo.aMao[kRetornoImpressoraElginEcf] = novo.funcoes["Elgin_RetornoImpressora"];
        novo.aMao[kEstadoImpressora] = novo.funcoes["Elgin_VerificaEstadoImpressora"];
        novo.aMao[kEstadoImpressoraMFD] = novo.funcoes["Elgin_VerificaEstadoImpressoraMFD"];
    });
}

// ---- error checks

void TElginEcf::VerificarCodigoRetorno(int retorno) {
    // Zero is a failure in this table, not success. The two most common opening errors, -4 and -5,
    // are also tested separately in DoAbrirPortaSerial.
    static const TCodigoRetornoEcf codigos[] = {
        {0, "Erro de Comunicação com a ECF"},
        {-2, "Parâmetro Inválido"},
        {-3, "Alíquota não programada"},
        {-4, "O arquivo de inicialização Elgin.ini não foi encontrado"},
        {-5, "Erro ao Abrir a Porta de Comunicação"},
        {-24, "Forma de pagamento não programada"},
        {-50, "Número de série inválido"},
    };
    VerificarCodigoRetornoTabela(retorno, codigos);
}

void TElginEcf::VerificarStatusImpressora() {
    // Clearing first keeps bytes of an earlier command from being judged again if the library
    // writes nothing. ST3 also stays zero in the short form, which passes only three addresses.
    ACK = ST1 = ST2 = ST3 = 0;
    // The flag must agree with the mode the printer was put in by DoAbrirPortaSerial, since the
    // two functions take a different number of addresses.
    if (RetornoEstendido)
        ChamarAMao(kEstadoImpressoraMFD, "Elgin_VerificaEstadoImpressoraMFD", &ACK, &ST1, &ST2, &ST3);
    else
        ChamarAMao(kEstadoImpressora, "Elgin_VerificaEstadoImpressora", &ACK, &ST1, &ST2);
    // Bit 0 of ST2 ("command not executed") is no error on these printers.
    VerificarBytesStatus(ACK, ST1, ST2, ST3, RetornoEstendido, false, "Elgin");
}

bool TElginEcf::TratarRetorno(const std::string& acao, int retorno) {
    // The library's own error text comes first, then the code and the status bytes.
    // (250 blanks and the ending zero, on the stack: read after every command.)
    auto verificar = [&] {
        // Starts at zero so that a library that leaves it untouched reports no error.
        int erro = 0;
        char texto[251];
        std::memset(texto, ' ', 250);
        texto[250] = '\0';
        ChamarAMao(kRetornoImpressoraElginEcf, "Elgin_RetornoImpressora", &erro, texto);
        // A positive code ends the check here with the library's text, trimmed of the blanks put
        // in beforehand; the return code is then not looked at.
        if (erro > 0) throw EECFError(erro, rtl::Trim(TextoLido(texto, sizeof texto)));
        VerificarRetorno(retorno);
    };
    // Without the question the checks run straight (their error goes through).
    if (!TratarErro) {
        // An exception from the check reaches the caller unchanged, so false is returned only when
        // both checks have passed.
        verificar();
        return false;
    }
    // Here the shared routine gets the action name, the check and a callback that leaves TEF mode,
    // so that TEF can be ended from within the error handling.
    return TratarRetornoComPergunta(true, acao, verificar, [&] { SairModoTEF(); });
}

// ---- operations

void TElginEcf::DoAbrirPortaSerial(const std::string&) {
    // The port name given is not used. Only -5 and -4 are turned into errors at this point; they
    // carry code 0 and their own text.
    int r = Chamar("Elgin_AbrePortaSerial");
    if (r == -5) throw EECFError(0, "Erro ao abrir a porta de comunicação");
    if (r == -4) throw EECFError(0, "O arquivo de inicialização Elgin.ini não foi encontrado");
    try {
        // Extended status is tried on every opening. The flag becomes true only after the printer
        // has accepted the mode and one status read has gone through without an exception.
        VerificarRetorno(Chamar("Elgin_HabilitaDesabilitaRetornoEstendidoMFD", "1"));
        int a = 0, b = 0, c = 0;
        Chamar("Elgin_VerificaEstadoImpressora", &a, &b, &c);
        RetornoEstendido = true;
    } catch (...) {
        // A printer that refuses extended status is still usable: the mode is switched off, the
        // flag follows it and the error is not passed on, so opening the port succeeds and later
        // checks use the three-byte status.
        Chamar("Elgin_HabilitaDesabilitaRetornoEstendidoMFD", "0");
        RetornoEstendido = false;
    }
}

void TElginEcf::DoDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) {
    Laco("Aplicar acresc/desconto no item", [&] {
        // The texts are named variables because the library receives bare pointers into them; they
        // have to live until Chamar returns. Item 7 becomes 007.
        std::string item = rtl::FormatFloat("000", Item);
        const char* letra = Letra(Tipo);
        std::string sinal, valor;
        if (letra) {
            sinal = Sinal(Tipo);
            // Both forms carry two implied decimals but differ in width: an amount of 1.50 becomes
            // 00000150, a rate of 10 percent becomes 1000.
            valor = rtl::FormatFloat(sinal == "$" ? "00000000" : "0000", Valor.ToLongDouble() * 100.0L);
        }
        // With an unknown type the call is still made, with empty texts for letter, sign and
        // value, unlike the closing methods below, which return without calling.
        return Chamar("Elgin_AcrescimoDescontoItemMFD", item.c_str(), letra ? letra : "", sinal.c_str(), valor.c_str());
    });
}

void TElginEcf::DoTotalizarCupom(std::uint8_t Tipo, Currency Valor) {
    const char* letra = Letra(Tipo);
    // With an unknown type nothing is sent and no error is raised, so the coupon is not moved to
    // its closing stage.
    if (!letra) return;
    Laco("Totalizar o Cupom", [&] {
        std::string valor = TruncadoElginEcf(Valor);
        return Chamar("Elgin_IniciaFechamentoCupom", letra, Sinal(Tipo), valor.c_str());
    });
}

void TElginEcf::DoFecharCupom(const std::string& Mensagem) {
    Laco("Fechar o Cupom", [&] {
        // The tags are matched in the UTF-8 text and the conversion comes after. Passing false
        // means a gui tag in the message is left as it stands.
        std::string msg = WElginEcf(SemTagsElginEcf(Mensagem, false));
        return Chamar("Elgin_TerminaFechamentoCupom", msg.c_str());
    });
}

void TElginEcf::DoLeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) {
    // The same arguments serve both functions; ViaSerial changes only the function called and the
    // action text.
    const char* funcao = ViaSerial ? "Elgin_LeituraMemoriaFiscalSerialData" : "Elgin_LeituraMemoriaFiscalData";
    Laco(ViaSerial ? "Efetuar Leitura MF por Data Via Serial" : "Efetuar Leitura MF por Data", [&] {
        std::string di = rtl::FormatDateTime("dd/mm/yy", DataInicial);
        std::string df = rtl::FormatDateTime("dd/mm/yy", DataFinal);
        // A full reading is asked for with c, any other with s. The dates go out as day, month and
        // two-digit year, such as 05/03/24.
        return Chamar(funcao, di.c_str(), df.c_str(), Completa ? "c" : "s");
    });
}

void TElginEcf::DoLeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                                   bool ViaSerial) {
    const char* funcao = ViaSerial ? "Elgin_LeituraMemoriaFiscalSerialReducao" : "Elgin_LeituraMemoriaFiscalReducao";
    Laco(ViaSerial ? "Efetuar Leitura MF por Redução Via Serial" : "Efetuar Leitura MF por Redução", [&] {
        // The reduction numbers are passed as the caller wrote them, converted in code page but
        // neither padded nor checked for digits.
        std::string ri = WElginEcf(ReducaoInicial), rf = WElginEcf(ReducaoFinal);
        return Chamar(funcao, ri.c_str(), rf.c_str(), Completa ? "c" : "s");
    });
}

void TElginEcf::DoImprimirRelatorioGerencial(const std::string& Texto) {
    Laco("Imprimir o Relatório Gerencial", [&] {
        // The order matters: tags are removed first so they do not use up the 618 allowed, and the
        // cut is made while the text is still UTF-8, because Utf8Left could not read the converted
        // bytes.
        std::string t = WElginEcf(rtl::Utf8Left(SemTagsElginEcf(Texto, true), 618));
        return Chamar("Elgin_UsaRelatorioGerencialMFD", t.c_str());
    });
}

void TElginEcf::DoImprimirComprovanteVinculado(const std::string& Texto) {
    const char* acao = "Imprimir Comprovante Não-Fiscal Vinculado";
    // Both branches below run this one lambda, so the text is converted the same way in and out of
    // TEF mode. Tags are not removed here.
    auto chamada = [&] {
        std::string t = WElginEcf(Texto);
        return Chamar("Elgin_UsaComprovanteNaoFiscalVinculado", t.c_str());
    };
    // In TEF mode the call is made once and its result goes straight to TratarRetorno, whose
    // answer is dropped; outside it Laco takes charge of the call.
    if (ModoTEF)
        TratarRetorno(acao, chamada());
    else
        Laco(acao, chamada);
}

void TElginEcf::DoSegundaViaComprovanteVinculado() {
    const char* acao = "Imprimir 2ª Via Comprovante Não-Fiscal Vinculado";
    // Same split as for the first copy: one call in TEF mode, Laco otherwise.
    if (ModoTEF)
        TratarRetorno(acao, Chamar("Elgin_SegundaViaNaoFiscalVinculadoMFD"));
    else
        Laco(acao, [&] { return Chamar("Elgin_SegundaViaNaoFiscalVinculadoMFD"); });
}

void TElginEcf::DoEfetuarRecebimentoNaoFiscal(int, Currency Valor) {
    Laco("Efetua Recebimento Não-Fiscal MFD", [&] {
        std::string v = TruncadoElginEcf(Valor);
        // The index argument is ignored and 00 is sent for every receipt; only the amount varies.
        return Chamar("Elgin_EfetuaRecebimentoNaoFiscalMFD", "00", v.c_str());
    });
}

void TElginEcf::DoIniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) {
    const char* letra = Letra(Tipo);
    if (!letra) return;
    Laco("Inicia Fechamento Recebimento", [&] {
        std::string v = TruncadoElginEcf(Valor);
        // The library has separate places for surcharge and discount, in that order, and the
        // unused one must be 0. Type 0 sends D, $, 0 and the amount; type 2 sends A, $, the amount
        // and 0.
        bool desconto = letra[0] == 'D';
        return Chamar("Elgin_IniciaFechamentoRecebimentoNaoFiscalMFD", letra, Sinal(Tipo), desconto ? "0" : v.c_str(),
                      desconto ? v.c_str() : "0");
    });
}

// ---- reads

TDateTime TElginEcf::DoObterDataGravacaoSBUsuario() {
    std::string data;
    Laco("Obter a Data da modifição do Software Básico feita pelo usuário", [&] {
        // The library writes date and time together, so a time buffer is needed even though only
        // the date is kept.
        auto d = BufferElginEcf(6), h = BufferElginEcf(6);
        int r = Chamar("Elgin_DataHoraSoftwareBasico", d.data(), h.data());
        data = LidoElginEcf(d);
        return r;
    });
    // Six digits such as 150324 become 15/03/24 before parsing. A text that is no date raises
    // here, whereas DoObterDataSoftwareBasico, which calls the same function, answers 0.
    return rtl::StrToDate(AplicarMascara(data, "99/99/99"));
}

TDateTime TElginEcf::DoObterDataSoftwareBasico() {
    std::string data, hora;
    Laco("Obter a Data do Software Básico", [&] {
        auto d = BufferElginEcf(20), h = BufferElginEcf(20);
        int r = Chamar("Elgin_DataHoraSoftwareBasico", d.data(), h.data());
        data = LidoElginEcf(d);
        hora = LidoElginEcf(h);
        return r;
    });
    TDateTime out = 0;
    // Zero is the answer for a missing or unreadable date, so callers must not take it for a real
    // one.
    if (!rtl::TryStrToDateTime(AplicarMascara(data + hora, "00/00/00 00:00:00"), out)) return 0;
    return out;
}

void TElginEcf::DoObterMFAdicional(std::string& Texto) {
    // The serial number answer is 21 characters long and the last one is the additional letter;
    // DoObterNumeroSerie keeps the first 20 of the same answer.
    Texto = rtl::Utf8Copy(TextoConsulta("Elgin_NumeroSerie", 21, "Obter o MF Adicional"), 21, 1);
}

namespace {
struct TMarcaElginEcf {
    std::string marca, modelo, tipo;
};
}  // namespace

// One library call returns brand, model and type together. The macro makes it, leaves the three
// texts in m and then runs the statement it was given, so that statement may name m. It declares a
// variable and can stand only once in a block.
#define ECF_MARCA(destino)                                                                  \
    TMarcaElginEcf m;                                                                       \
    Laco("Obter o marca ECF", [&] {                                                         \
        auto a = BufferElginEcf(15), b = BufferElginEcf(20), c = BufferElginEcf(7);         \
        int r = Chamar("Elgin_MarcaModeloTipoImpressoraMFD", a.data(), b.data(), c.data()); \
        m = {LidoElginEcf(a), LidoElginEcf(b), LidoElginEcf(c)};                            \
        return r;                                                                           \
    });                                                                                     \
    destino

void TElginEcf::DoObterMarca(std::string& Texto) { ECF_MARCA(Texto = rtl::Trim(m.marca)); }
void TElginEcf::DoObterTipo(std::string& Texto) { ECF_MARCA(Texto = m.tipo); }
#undef ECF_MARCA

void TElginEcf::DoObterModelo(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta("Elgin_ModeloImpressora", 20, "Obter o modelo da ECF"));
}

namespace {
// Parsing and writing again gives a uniform width: 42 with the picture 000000 becomes 000042. The
// picture sets a minimum, so a longer number is not cut, and a text without a number raises.
std::string Inteiro(const std::string& texto, const char* padrao) {
    return rtl::FormatFloat(padrao, rtl::StrToInt(rtl::Trim(texto)));
}
}  // namespace

void TElginEcf::DoObterCOO(std::string& COO) {
    COO = Inteiro(TextoConsulta("Elgin_NumeroCupom", 6, "Obter o numero do cupom"), "000000");
}
void TElginEcf::DoObterNumeroSerie(std::string& Texto) {
    Texto = rtl::Trim(rtl::Utf8Left(TextoConsulta("Elgin_NumeroSerie", 21, "Obter o num série da ECF"), 20));
}
void TElginEcf::DoObterNumeroSerieMFD(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta("Elgin_NumeroSerieMemoriaMFD", 20, "Obter o número de série da MFD"));
}
void TElginEcf::DoObterVersaoFirmware(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta("Elgin_VersaoFirmware", 20, "Obter o número da versão do Firmware"));
}
void TElginEcf::DoObterCodigoNacional(std::string& Codigo) {
    Codigo = Inteiro(TextoConsulta("Elgin_LeCodigoNacionalIdentificacaoECF", 6, "Obter o Codigo Nacional de Ident"),
                     "000000");
}
void TElginEcf::DoObterCCF(std::string& Valor) {
    Valor = Inteiro(TextoConsulta("Elgin_ContadorCupomFiscalMFD", 6, "Obter o CCF"), "000000");
}
void TElginEcf::DoObterCDC(std::string& Valor) {
    // Five characters are read but four is the minimum written: 00012 becomes 0012, while 12345
    // keeps its five digits.
    Valor = Inteiro(TextoConsulta("Elgin_ContadorComprovantesCreditoMFD", 5, "Obter o CDC"), "0000");
}
void TElginEcf::DoObterGRG(std::string& Valor) {
    Valor = Inteiro(TextoConsulta("Elgin_ContadorRelatoriosGerenciaisMFD", 7, "Obter o GRG"), "000000");
}
void TElginEcf::DoObterGNF(std::string& Valor) {
    Valor = Inteiro(TextoConsulta("Elgin_NumeroOperacoesNaoFiscais", 7, "Obter o GNF"), "000000");
}
void TElginEcf::DoObterCRZ(std::string& CRZ) {
    CRZ = Inteiro(TextoConsulta("Elgin_NumeroReducoes", 4, "Obter o CRZ"), "0000");
}
void TElginEcf::DoObterCRO(std::string& CRO) {
    CRO = Inteiro(TextoConsulta("Elgin_NumeroIntervencoes", 4, "Obter o CRO"), "0000");
}

Currency TElginEcf::DoObterGT() {
    // The total comes in hundredths like the other amounts, so a text of 12345 gives 123.45; a
    // text that is not a number raises.
    double v = rtl::StrToFloat(rtl::Trim(TextoConsulta("Elgin_GrandeTotal", 18, "Obter o GT")));
    return Currency::FromDouble(v / 100.0);
}

bool TElginEcf::DoVerificarReducaoZPendente() {
    int valor = 0;
    Laco("Verificar Z Pendente", [&] { return Chamar("Elgin_VerificaZPendente", &valor); });
    // Only 1 means pending; the initial 0 and any other value count as not pending.
    return valor == 1;
}

TDateTime TElginEcf::DoObterDataHora() {
    std::string data, hora;
    Laco("Obter a data/hora da ECF", [&] {
        auto d = BufferElginEcf(6), h = BufferElginEcf(6);
        int r = Chamar("Elgin_DataHoraImpressora", d.data(), h.data());
        data = LidoElginEcf(d);
        hora = LidoElginEcf(h);
        return r;
    });
    // With 150324 and 103000 the mask gives 15/03/24 10:30:00. An unreadable clock raises, since
    // there is no useful default for the current time.
    return rtl::StrToDateTime(AplicarMascara(data + hora, "00/00/00 00:00:00"));
}

TDateTime TElginEcf::DoObterDataMovimento() {
    return rtl::StrToDate(
        AplicarMascara(TextoConsulta("Elgin_DataMovimento", 6, "Obter a Data do Movimento"), "00/00/00"));
}

bool TElginEcf::DoVerificarImpressoraLigada() {
    // The return value is itself the answer here, so it bypasses Laco and the usual checks. Only 1
    // is yes; the four known failures raise, and any other code reads as not switched on.
    switch (Chamar("Elgin_VerificaImpressoraLigada")) {
        case 1:
            return true;
        case 0:
            throw EECFError(0, "Erro de Comunicação com a ECF");
        case -5:
            throw EECFError(0, "Erro ao Abrir a Porta de Comunicação");
        case -4:
            throw EECFError(0, "O arquivo de inicialização Elgin.ini não foi encontrado");
        case -1:
            throw EECFError(0, "Erro de Execução na Função. Verifique");
        default:
            return false;
    }
}

void TElginEcf::DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) {
    auto buf = BufferElginEcf(1278);
    // The calls in this method are checked directly and not through Laco, so a failure ends the
    // whole read.
    VerificarRetorno(Chamar("Elgin_DadosUltimaReducaoMFD", buf.data()));
    auto itens = Delimitado(LidoElginEcf(buf));
    // The first and last COO are not taken from the main answer but from this second call.
    auto ini = BufferElginEcf(7), fim = BufferElginEcf(7);
    VerificarRetorno(Chamar("Elgin_InicioFimCOOsMFD", ini.data(), fim.data()));
    auto dados = std::make_shared<TDadosUltimaRZ>();
    // A counter that is not a number raises, which ends the read instead of storing a false zero.
    auto inteiro = [&](std::size_t i) { return rtl::StrToInt(ItemLista(itens, i)); };
    auto centavos = [&](std::size_t i) { return CentavosElginEcf(ItemLista(itens, i)); };
    auto ouZero = [&](std::size_t i) { return CentavosOuZero(ItemLista(itens, i)); };
    dados->SetIndicadorModo(ItemLista(itens, 0) == "01");
    dados->SetCRO(inteiro(1));
    dados->SetCRZ(inteiro(2));
    dados->SetCOO(inteiro(3));
    // Blank COO limits are allowed and become 0, unlike the counters around them.
    dados->SetCOOInicial(rtl::StrToIntDef(rtl::Trim(LidoElginEcf(ini)), 0));
    dados->SetCOOFinal(rtl::StrToIntDef(rtl::Trim(LidoElginEcf(fim)), 0));
    dados->SetGNF(inteiro(4));
    dados->SetCCF(inteiro(5));
    dados->SetGRG(inteiro(6));
    dados->SetCFD(inteiro(7));
    dados->SetContadorAuxiliar3(inteiro(8));
    dados->SetCFC(inteiro(9));
    // The index jumps from 9 to 12 because fields 10 and 11 are not used; field 29 is passed over
    // in the same way further down. Each index is a position in the answer and must not be
    // renumbered.
    dados->SetCDC(inteiro(12));
    dados->SetContadorAuxiliar2(inteiro(13));
    dados->SetContadorAuxiliar1(inteiro(14));
    dados->SetGT(centavos(15));
    dados->SetIsentoICMS(centavos(17));
    dados->SetNaoIncidenciaICMS(centavos(18));
    dados->SetSubstituicaoICMS(centavos(19));
    dados->SetIsentoISS(centavos(20));
    dados->SetNaoIncidenciaISS(centavos(21));
    dados->SetSubstituicaoISS(centavos(22));
    dados->SetDescontoICMS(centavos(23));
    // From field 24 on a text without a number counts as zero, while the amounts up to field 23
    // must be readable.
    dados->SetDescontoISS(ouZero(24));
    dados->SetAcrescimoICMS(ouZero(25));
    dados->SetAcrescimoISS(ouZero(26));
    dados->SetCancelamentoICMS(ouZero(27));
    dados->SetCancelamentoISS(ouZero(28));
    dados->SetSangrias(ouZero(30));
    dados->SetSuprimentos(ouZero(31));
    dados->SetDescontoNF(ouZero(32));
    dados->SetAcrescimoNF(ouZero(33));
    dados->SetCancelamentoNF(ouZero(34));
    const std::string& data = ItemLista(itens, 36);
    // A date of all zeros means there is no movement date, and today's date is stored in its
    // place.
    dados->SetDataMovimento(data != "000000" ? rtl::StrToDate(AplicarMascara(data, "00/00/00")) : rtl::Date());
    auto iss = BufferElginEcf(48);
    VerificarRetorno(Chamar("Elgin_VerificaIndiceAliquotasIss", iss.data()));
    std::string indicesIss = LidoElginEcf(iss);
    // This is the record's own list, shared by pointer, so entries added below belong to the
    // record without being set back.
    auto lista = dados->GetTotalizadores();
    const std::string& aliquotas = ItemLista(itens, 35);
    const std::string& valores = ItemLista(itens, 16);
    // The sixteen rate positions are all added, including those with no sales, so the list index
    // of a position is always its number less one.
    for (int i = 1; i <= 16; ++i) {
        auto t = std::make_shared<TTotalizador>();
        std::string pos = rtl::FormatFloat("00", i);
        // A position named in the ISS index text gets S, the others T: if 05 is found there,
        // position 5 becomes S05, otherwise T05.
        t->SetCodigo(rtl::Format("%s%.2d", std::string(indicesIss.find(pos) != std::string::npos ? "S" : "T"), i));
        // Rates lie side by side in four digits, counted from 1: position 3 starts at 4 * 2 + 1 =
        // 9. A text of 1800 becomes 18.0, the percent form CodigoFormatado expects.
        t->SetAliquota(rtl::StrToFloat(TrechoTexto(aliquotas, 4 * (i - 1) + 1, 4)) / 100.0);
        // Values are fourteen digits each, so position 2 starts at 15, and they carry two implied
        // decimals.
        t->SetValor(CentavosElginEcf(TrechoTexto(valores, 14 * (i - 1) + 1, 14)));
        lista->Add(t);
    }
    // These entries copy amounts already stored, so the table has to stay below the setters. None
    // of the codes begins with T, S or a comma, so CodigoFormatado returns them as they are and
    // their rate stays 0.
    const std::pair<const char*, Currency> fixos[] = {
        {"F1", dados->GetSubstituicaoICMS()},    {"FS1", dados->GetSubstituicaoISS()},
        {"I1", dados->GetIsentoICMS()},          {"IS1", dados->GetIsentoISS()},
        {"N1", dados->GetNaoIncidenciaICMS()},   {"NS1", dados->GetNaoIncidenciaISS()},
        {"DT", dados->GetDescontoICMS()},        {"AT", dados->GetAcrescimoICMS()},
        {"DS", dados->GetDescontoISS()},         {"AS", dados->GetAcrescimoISS()},
        {"Can-T", dados->GetCancelamentoICMS()}, {"Can-S", dados->GetCancelamentoISS()}};
    for (const auto& [codigo, valor] : fixos) {
        auto t = std::make_shared<TTotalizador>();
        t->SetCodigo(codigo);
        t->SetValor(valor);
        lista->Add(t);
    }
    // Gross sales are the sum of all 28 entries, the sixteen rates and the twelve fixed codes,
    // with discounts and cancellations added, not subtracted. Sangrias, suprimentos and the NF
    // amounts are not in the list and so not in the sum.
    double venda = 0;
    for (int i = 0; i < lista->GetCount(); ++i) venda += lista->Get(i)->GetValor().ToDouble();
    dados->SetVendaBrutaDiaria(venda);
    // The caller's pointer changes only once the record is complete; an exception on the way
    // leaves it as it was.
    Dados = dados;
}

TDateTime TElginEcf::DoObterDataHoraUltimaRZ() {
    std::string data, hora;
    Laco("Obter a Data/Hora da ultima RZ", [&] {
        auto d = BufferElginEcf(6), h = BufferElginEcf(6);
        int r = Chamar("Elgin_DataHoraReducao", d.data(), h.data());
        data = LidoElginEcf(d);
        hora = LidoElginEcf(h);
        return r;
    });
    TDateTime out = 0;
    // An unreadable answer gives 0 instead of raising, in contrast to DoObterDataHora.
    if (!rtl::TryStrToDateTime(AplicarMascara(data + hora, "00/00/00 00:00:00"), out)) return 0;
    return out;
}

Currency TElginEcf::DoObterVendaBruta() {
    return CentavosElginEcf(TextoConsulta("Elgin_VendaBruta", 18, "Obter o Vr Venda Bruta"));
}

Currency TElginEcf::DoObterTotalSangrias() {
    auto buf = BufferElginEcf(446);
    VerificarRetorno(Chamar("Elgin_VerificaTotalizadoresParciais", buf.data()));
    // The partial totals come as one delimited text; index 5 holds the sangrias and index 6, read
    // by DoObterTotalSuprimentos from the same call, the suprimentos.
    return CentavosElginEcf(ItemLista(Delimitado(LidoElginEcf(buf)), 5));
}

Currency TElginEcf::DoObterTotalSuprimentos() {
    auto buf = BufferElginEcf(446);
    VerificarRetorno(Chamar("Elgin_VerificaTotalizadoresParciais", buf.data()));
    return CentavosElginEcf(ItemLista(Delimitado(LidoElginEcf(buf)), 6));
}

Currency TElginEcf::DoObterSubtotal() {
    return CentavosElginEcf(TextoConsulta("Elgin_SubTotal", 15, "Ler o Subtotal do cupom", true));
}

void TElginEcf::DoDownloadSB(const std::string&) {}

void TElginEcf::DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) {
    // The size holds 20 entries of 45 characters with 19 commas between them: 900 + 19 = 919.
    auto buf = BufferElginEcf(919);
    Chamar("Elgin_VerificaFormasPagamentoMFD", buf.data());
    auto meios = std::make_shared<TMeiosPgto>();
    for (const auto& entrada : rtl::SplitString(LidoElginEcf(buf), ",")) {
        auto m = std::make_shared<TMeioPgto>();
        // An entry has fixed columns: 16 for the description, 14 for each of two amounts and 1 for
        // the linked flag. The description is not trimmed here, which matters to
        // IMeiosPgto::Localizar because it compares the whole text.
        m->SetDescricao(rtl::Utf8Copy(entrada, 1, 16));
        m->SetPrimeiroValor(CentavosElginEcf(rtl::Utf8Copy(entrada, 17, 14)));
        m->SetSegundoValor(CentavosElginEcf(rtl::Utf8Copy(entrada, 31, 14)));
        m->SetVinculado(rtl::Utf8Copy(entrada, 45, 1) == "1");
        meios->Add(m);
    }
    Meios = meios;
}

void TElginEcf::DoObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) {
    Laco("Obter o COO Inicial e Final", [&] {
        auto a = BufferElginEcf(6), b = BufferElginEcf(6);
        int r = Chamar("Elgin_InicioFimCOOsMFD", a.data(), b.data());
        COOInicial = LidoElginEcf(a);
        COOFinal = LidoElginEcf(b);
        return r;
    });
    // A blank answer becomes six zeros, so callers receive digits even when the printer reports no
    // coupon. The test is on the trimmed text, but an answer with content is returned untrimmed.
    if (rtl::Trim(COOInicial).empty()) COOInicial = "000000";
    if (rtl::Trim(COOFinal).empty()) COOFinal = "000000";
}

void TElginEcf::DoObterAliquotas(TDoubleArray& Aliquotas) {
    auto buf = BufferElginEcf(80);
    VerificarRetorno(Chamar("Elgin_VerificaAliquotasICMS", buf.data()));
    std::string s = LidoElginEcf(buf);
    // All sixteen places start at zero, and a rate that cannot be read counts as zero instead of
    // raising. Rates are stored in percent, 1800 giving 18.0.
    Aliquotas.assign(16, 0.0);
    for (std::size_t k = 0; k < 15; ++k)
        Aliquotas[k] = rtl::StrToFloatDef(rtl::Trim(TrechoTexto(s, 5 * k + 6, 4)), 0) / 100.0;
}

void TElginEcf::DoEntrarModoTEF() {
    // The lock follows the base, so if entering TEF mode throws, the input is not left blocked.
    TCustomECF::DoEntrarModoTEF();
    bloqueio_->Bloquear();
}

void TElginEcf::DoSairModoTEF() {
    // Leaving runs in the reverse order: the input is released first, so it is free again even if
    // the base step throws.
    bloqueio_->Liberar();
    TCustomECF::DoSairModoTEF();
}

namespace {
std::string ArquivoPadraoElginEcf(const std::string& arquivo, const char* nome) {
    // A name made only of blanks counts as missing. Callers assign the result back to their
    // Arquivo argument, which is how the user of the driver learns the default path.
    if (!rtl::Trim(arquivo).empty()) return arquivo;
    return PastaImpressoraFiscal() + "/" + nome;
}
// Both mirror methods use this single name, so each new download takes the place of the one
// before.
std::string Download() { return PastaImpressoraFiscal() + "/download.mfd"; }
}  // namespace

void TElginEcf::DoGerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                      const std::string&) {
    Arquivo = ArquivoPadraoElginEcf(Arquivo, "espelho_mfd.txt");
    std::string dl = WElginEcf(Download()), a = WElginEcf(Arquivo);
    std::string di = rtl::FormatDateTime("ddmmyy", DataInicial), df = rtl::FormatDateTime("ddmmyy", DataFinal);
    // A typed null pointer is needed because Chamar receives its arguments as they are; a bare
    // nullptr would have a type of its own instead of const char*.
    const char* nada = nullptr;
    // The download has to come first, since the formatting call reads the file it leaves. In both
    // calls 1 selects a range by date and 2, in the COO version, a range by COO.
    Laco("Fazer download MFD por Data",
         [&] { return Chamar("Elgin_DownloadMFD", dl.c_str(), "1", di.c_str(), df.c_str(), nada); });
    Laco("Gerar Espelho MFD por Data", [&] {
        return Chamar("Elgin_FormatoDadosMFD", dl.c_str(), a.c_str(), "0", "1", di.c_str(), df.c_str(), nada);
    });
}

void TElginEcf::DoGerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                     const std::string& Usuario) {
    Arquivo = ArquivoPadraoElginEcf(Arquivo, "espelho_mfd.txt");
    // The user number is normalised, 0007 becoming 7, and a text that is not a number raises
    // before the library is called.
    std::string u = rtl::FormatFloat("0", rtl::StrToInt(Usuario));
    std::string dl = WElginEcf(Download()), a = WElginEcf(Arquivo), ci = WElginEcf(COOInicial),
                cf = WElginEcf(COOFinal);
    Laco("Fazer download MFD por COO",
         [&] { return Chamar("Elgin_DownloadMFD", dl.c_str(), "2", ci.c_str(), cf.c_str(), u.c_str()); });
    Laco("Gerar Espelho MFD por COO", [&] {
        return Chamar("Elgin_FormatoDadosMFD", dl.c_str(), a.c_str(), "0", "2", ci.c_str(), cf.c_str(), u.c_str());
    });
}

void TElginEcf::DoGerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                      const std::string&, std::uint8_t, std::uint8_t) {
    Arquivo = ArquivoPadraoElginEcf(Arquivo, "ato_mfd_data.txt");
    Laco("Gerando RFD", [&] {
        std::string di = rtl::FormatDateTime("yyyymmdd", DataInicial), df = rtl::FormatDateTime("yyyymmdd", DataFinal),
                    a = WElginEcf(Arquivo);
        // The range kind is passed as a number here, 1 for dates and 2 for COO in the method
        // below, not as a text as in the mirror calls. The dates also change form, to a four-digit
        // year first, such as 20240315.
        return Chamar("Elgin_GeraRFDBinario", di.c_str(), df.c_str(), 1, 0, a.c_str());
    });
}

void TElginEcf::DoGerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                     const std::string&, std::uint8_t) {
    Arquivo = ArquivoPadraoElginEcf(Arquivo, "ato_mfd_coo.txt");
    Laco("Gerando RFD", [&] {
        std::string ci = WElginEcf(COOInicial), cf = WElginEcf(COOFinal), a = WElginEcf(Arquivo);
        return Chamar("Elgin_GeraRFDBinario", ci.c_str(), cf.c_str(), 2, 0, a.c_str());
    });
}

bool TElginEcf::DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF&) { return false; }

void TElginEcf::DoObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) {
    // The names are fixed and do not follow PastaImpressoraFiscal; a type above 2 clears the name,
    // so no old value is left in it.
    if (Tipo <= 1)
        Nome = "C:\\impressao.txt";
    else if (Tipo == 2)
        Nome = "C:\\download.txt";
    else
        Nome.clear();
}

void TElginEcf::DoConfigurarPorta(const std::string& Porta, const std::string& Velocidade) {
    // ArquivoIni raises when the file is missing, so the settings go into an existing file and
    // none is created here.
    rtl::TIniFile ini(ArquivoIni());
    ini.WriteString("Sistema", "Porta", Porta);
    ini.WriteString("Sistema", "BAUD", Velocidade);
}

int TElginEcf::DoObterCodigoMarca() { return 14; }
void TElginEcf::DoObterFabricante(std::string& Nome) { Nome = "Elgin"; }
void TElginEcf::DoObterNomeDriver(std::string& Nome) { Nome = "Elgin"; }

// Having a named function lets other code ask for the registration, which also makes a linker keep
// this object when it sits in a static library.
void RegistrarElgin() { RegistrarDriverUmaVez<TElginEcf>("TElginEcf"); }

namespace {
// The initialiser runs RegistrarElgin while the program's globals are being set up; the comma
// expression only supplies a value for the constant, which nothing reads.
[[maybe_unused]] const bool kRegistradoElginEcf = (RegistrarElgin(), true);
}  // namespace

}  // namespace ecf
