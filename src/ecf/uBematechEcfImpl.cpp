// The Bematech driver: binding of its libraries, return checks and the operations its library differs in.
#include "uBematechEcfImpl.h"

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
#include "uEcfTextos.h"
#include "ui/DialogService.h"

namespace ecf {

namespace {

// Export names handed to Carregar for the main library; the other two libraries get short lists of
// their own inside CarregarBiblioteca.
const char* const kFuncoes[] = {
#include "uBematechFuncoes.inc"
};

// Looked up a second time at the end of the binding.
const char* const kRepetidas[] = {"Bematech_FI_VerificaTotalizadoresNaoFiscais",
                                  "Bematech_FI_ContadorComprovantesCreditoMFD",
                                  "Bematech_FI_ContadorRelatoriosGerenciaisMFD", "Bematech_FI_Cancelamentos"};

// Only this library has its version checked before loading; the other two are bound straight from
// their names.
const char* const kBiblioteca = "bemafi32.dll";
const char* const kAssinatura = "sign_bema.dll";
const char* const kMfd = "bemamfd2.dll";

// The slots of the functions kept at hand: the status read after every
// command, and the functions of the signing and file libraries.
enum : std::size_t { kRetornoImpressora, kRetornoImpressoraMFD, kGenkkey, kGeraRegistros };

// Process-wide binding shared by every driver object.
TVinculoVendor& VinculoBematech() {
    // A function-local static is built on the first call, so the binding is ready whatever order
    // the program's static objects start in. Every driver object is handed a reference to this one
    // instance.
    static TVinculoVendor v;
    return v;
}

// Texts as the library takes them, and as it gives them.
std::string W(const std::string& utf8) { return TextoVendor(utf8); }
std::string Lido(const std::vector<char>& buf) { return TextoLido(buf); }

std::string Truncado(Currency v) { return TextoTruncado(v); }

// A whole number of cents read from a text, as Currency.
Currency Centavos(const std::string& texto) { return Currency::FromRaw(rtl::StrToInt64(rtl::Trim(texto)) * 100); }

// Splits an adjustment type into the two letters the library takes: the direction in ad (D for 0
// and 1, A for 2 and 3) and the unit as the result ($ for even, % for odd types). So 3 gives "A"
// and "%". Any other type sets ad to null, which callers test as "no adjustment"; ad is written on
// every path.
std::string Tipos(std::uint8_t tipo, const char*& ad) {
    switch (tipo) {
        case 0:
            ad = "D";
            return "$";
        case 1:
            ad = "D";
            return "%";
        case 2:
            ad = "A";
            return "$";
        case 3:
            ad = "A";
            return "%";
        default:
            ad = nullptr;
            return "";
    }
}

// Handles the formatting tags in two ways: with fechamento they become printer commands, without
// it they are removed. Matching ignores case, so "<B>Total</b>" gives "Total" in a report, and
// "Total" between ESC E and ESC F in a closing message.
std::string SemTags(std::string texto, bool fechamento) {
    // Entry i here pairs with entry i of comandos, so both tables must keep the same order and
    // length. The command literals are split after \x1b because E and F are hexadecimal digits and
    // would otherwise be read as part of the escape.
    static const char* const tags[] = {"<b>", "</b>", "<s>", "</s>", "<e>", "</e>", "<c>", "</c>"};
    // The closing message turns the tags into printer commands. "</e>" is sent
    // with the digit '0' in place of the zero byte, which would end the text.
    static const char* const comandos[] = {
        "\x1b"
        "E",
        "\x1b"
        "F",
        "",
        "",
        "\x1b"
        "W"
        "\x01",
        "\x1b"
        "W"
        "0",
        "\x1b"
        "\x0f",
        "\x12"};
    // The bound is the length of both tables and must grow with them. "<s>" and "</s>" have empty
    // commands, so they are dropped in either mode.
    for (int i = 0; i < 8; ++i)
        texto =
            rtl::StringReplace(texto, tags[i], fechamento ? comandos[i] : "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
    return texto;
}

// One printer model name and its national code, both kept as text so that the code's leading zero
// survives.
struct TModelo {
    const char* modelo;
    const char* codigo;
};
// DoObterCodigoNacional compares whole names, so entries that begin alike, such as "MP-20 FI" and
// "MP-20 FI II", do not shadow each other and the order is free.
const TModelo kModelos[] = {
    {"ECF-IF MP-20 FI", "030202"}, {"Kit ECF-IF FM-20 FI", "030101"},
    {"MP-20 FI", "030201"},        {"MP-20 FI DUAL", "030301"},
    {"MP-20 FI DUAL R", "030401"}, {"MP-20 FI II", "030502"},
    {"MP-20 FI II R", "030601"},   {"MP-20 FI R", "030701"},
    {"MP-2000 TH FI", "030801"},   {"MP-2100 TH FI", "030901"},
    {"MP-25 FI", "031001"},        {"MP-30 FI", "031101"},
    {"MP-3000 TH FI", "031901"},   {"MP-40 FI", "031201"},
    {"MP-40 FI II", "031302"},     {"MP-40 FI II R", "031401"},
    {"MP-45 FI", "031501"},        {"MP-50 FI", "031602"},
    {"MP-6000 TH FI", "031701"},   {"MP-6100 TH FI", "031801"},
};

// Splits a library answer at commas and at any byte up to the space, control characters included.
// Each separator closes an item, so two in a row yield an empty one: "01,0002 ,5" gives "01",
// "0002", "" and "5". Callers read by position, so those empty items count.
std::vector<std::string> Itens(const std::string& texto) {
    std::vector<std::string> out;
    std::string atual;
    bool temAtual = false;
    for (char c : texto) {
        if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
            out.push_back(atual);
            atual.clear();
            temAtual = false;
        } else {
            atual += c;
            temAtual = true;
        }
    }
    // The text after the last separator is an item too, even when empty: "7," gives "7" and "". A
    // wholly empty text gives an empty list.
    if (temAtual || !out.empty()) out.push_back(atual);
    return out;
}

}  // namespace

TBematechEcf::TBematechEcf(std::shared_ptr<core::IConfiguration> configuracao, std::shared_ptr<core::ILogger> logger)
    : TEcfProtocoloBematech(std::move(configuracao), std::move(logger), VinculoBematech(), "Bematech_FI_", 29) {
    // Binding happens during construction, after the base has received the shared binding. An
    // exception from the version check, the ini file or the loading therefore leaves no driver
    // object behind.
    CarregarBiblioteca();
}

TBematechEcf::~TBematechEcf() = default;

int TBematechEcf::Instancias() { return VinculoBematech().instancias; }

// Gives the path of the library's settings file and throws when it is absent, so both users, the
// binding and DoConfigurarPorta, stop instead of working on a file that does not exist.
std::string TBematechEcf::ArquivoIni() {
    std::string nome = PastaImpressoraFiscal() + "/bemafi32.ini";
    struct stat st {};
    // A directory or other special entry of that name is refused as well, not only a missing file.
    if (stat(nome.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError(rtl::Format("Arquivo %s não encontrado", nome));
    return nome;
}

// Fills the binding passed in by Vincular. The order matters: version first, then the ini setting,
// then the loading, so an unsupported library is reported as such before any of its functions is
// looked up.
void TBematechEcf::CarregarBiblioteca() {
    Vincular([](TVinculoVendor& novo) {
        std::uint16_t a, b, c, d;
        devices::TBibliotecaCompartilhada::VersaoArquivo(kBiblioteca, a, b, c, d);
        const int minima[4] = {6, 1, 1, 6};
        const int atual[4] = {a, b, c, d};
        bool antiga = false;
        for (int i = 0; i < 4; ++i) {
            if (atual[i] != minima[i]) {
                antiga = atual[i] < minima[i];
                break;
            }
        }
        if (antiga)
            throw core::EValidationError(rtl::Format(
                "A versão da BEMAFI32.DLL não é suportada. Versão mínima suportada: %d.%d.%d.%d", 6, 1, 1, 6));
        {
            // The ini object lives only in this block, so it is gone before the libraries are
            // loaded below. A missing file makes ArquivoIni throw here and ends the binding.
            rtl::TIniFile ini(ArquivoIni());
            // The default "0" makes an absent key count the same as one set to 0. Any other value
            // is left as the user wrote it.
            if (ini.ReadString("MFD", "Impressora", "0") == "0") {
                ui::ShowMessageBox(
                    "A chave [MFD]\\Impressora do arquivo bemafi32.ini não está configurada corretamente. "
                    "O valor será corrigido automaticamente",
                    "Aviso", ui::MsgIcon::Warning, ui::mbOk);
                ini.WriteString("MFD", "Impressora", "1");
            }
        }
        const auto& bemafi = novo.Carregar(kBiblioteca, kFuncoes);
        novo.VincularFuncoes(bemafi, kRepetidas, std::size(kRepetidas));
        // The status functions are called by slot, not by name, in VerificarStatusImpressora. The
        // enum value used to store a pointer here must be the one used there.
        novo.aMao[kRetornoImpressora] = novo.funcoes["Bematech_FI_RetornoImpressora"];
        novo.aMao[kRetornoImpressoraMFD] = novo.funcoes["Bematech_FI_RetornoImpressoraMFD"];
        const char* const assinatura[] = {"genkkey"};
        novo.Carregar(kAssinatura, assinatura);
        // ObterChavesAssinatura takes this pointer from its slot and casts it to the function's
        // real signature.
        novo.aMao[kGenkkey] = novo.funcoes["genkkey"];
        const char* const mfd[] = {"BemaGeraRegistrosTipoE"};
        novo.Carregar(kMfd, mfd);
        novo.aMao[kGeraRegistros] = novo.funcoes["BemaGeraRegistrosTipoE"];
    });
}

// ---- error checks

void TBematechEcf::VerificarCodigoRetorno(int retorno) {
    // Pairs of return code and message for this library. The value 1 is missing because it is the
    // success code, as DoVerificarReducaoZPendente and DoVerificarImpressoraLigada also treat it.
    static const TCodigoRetornoEcf codigos[] = {
        {0, "Erro de Comunicação com a ECF"},
        {-1, "Erro de Execução na Função"},
        {-2, "Parâmetro Inválido"},
        {-3, "Alíquota não programada"},
        {-4, "O arquivo de inicialização BemaFI32.ini não foi encontrado"},
        {-5, "Erro ao Abrir a Porta de Comunicação"},
        {-6, "Impressora desligada ou desconectada"},
        {-19, "Parâmetro diferentes"},
        {-24, "Forma de pagamento não programada."},
    };
    VerificarCodigoRetornoTabela(retorno, codigos);
}

// Reads the status bytes into the object's fields and has them judged. All four are cleared first,
// because the short form fills only three and ST3 would otherwise keep the value of an earlier
// extended read.
void TBematechEcf::VerificarStatusImpressora() {
    ACK = ST1 = ST2 = ST3 = 0;
    // The form read must match the mode chosen in DoAbrirPortaSerial, and the same flag goes to
    // VerificarBytesStatus so that it knows whether ST3 counts.
    if (RetornoEstendido)
        ChamarAMao(kRetornoImpressoraMFD, "Bematech_FI_RetornoImpressoraMFD", &ACK, &ST1, &ST2, &ST3);
    else
        ChamarAMao(kRetornoImpressora, "Bematech_FI_RetornoImpressora", &ACK, &ST1, &ST2);
    VerificarBytesStatus(ACK, ST1, ST2, ST3, RetornoEstendido, true, "Bematech");
}

// Checks one command's return code. The result tells the caller whether to send the command again,
// which is how DoGerarIdentificacaoPAFECF loops; with TratarErro off it is false, or an exception
// leaves the method.
bool TBematechEcf::TratarRetorno(const std::string& acao, int retorno) {
    // Without the question the checks run straight (their error goes through).
    if (!TratarErro) {
        VerificarRetorno(retorno);
        return false;
    }
    // The check and the exit from TEF mode are passed as functions, so the helper runs them inside
    // its own handling of the error and the question.
    return TratarRetornoComPergunta(
        true, acao, [&] { VerificarRetorno(retorno); }, [&] { SairModoTEF(); });
}

// ---- operations

void TBematechEcf::DoAbrirPortaSerial(const std::string&) {
    // The call is made directly and not through Laco, so these two failures leave at once as
    // EECFError, without any question to the user.
    int r = Chamar("Bematech_FI_AbrePortaSerial");
    if (r == -5) throw EECFError(0, "Erro ao abrir a porta de comunicação");
    if (r == -4) throw EECFError(0, "O arquivo de inicialização BemaFI32.ini não foi encontrado");
    Log("Habilitando retorno extendido");
    // Tries to switch the printer to the extended status. RetornoEstendido becomes true only after
    // the switch was accepted and a status read was made, so no later check asks for the fourth
    // byte too early.
    try {
        VerificarRetorno(Chamar("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD", "1"));
        int a = 0, b = 0, c = 0;
        Chamar("Bematech_FI_VerificaEstadoImpressora", &a, &b, &c);
        RetornoEstendido = true;
    } catch (...) {
        // A refusal does not fail the opening of the port: the mode is switched off again and
        // VerificarStatusImpressora goes back to the three-byte form.
        Chamar("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD", "0");
        RetornoEstendido = false;
    }
    Log("Retorno extendido habilitado com sucesso");
}

void TBematechEcf::DoEstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2,
                                                         const std::string& T3, const std::string& T4,
                                                         const std::string& T5, const std::string& T6,
                                                         const std::string& T7) {
    // Laco receives the action's text and a function that sends the command and returns the
    // library's code. The operations below follow this pattern; what is built inside the function
    // is built anew each time it runs.
    Laco("Estorno de cupom nao fiscal vinculado posterior", [&] {
        // The converted texts are held in named strings because the library gets bare pointers,
        // which must stay valid during the call.
        std::string a = W(T1), b = W(T2), c = W(T3), d = W(T4), e = W(T5), f = W(T6), g = W(T7);
        return Chamar("Bematech_FI_EstornoNaoFiscalVinculadoPosteriorMFD", a.c_str(), b.c_str(), c.c_str(), d.c_str(),
                      e.c_str(), f.c_str(), g.c_str());
    });
}

// Sends a discount or surcharge for one item already on the receipt. A type outside 0 to 3 still
// sends the command, with empty direction, unit and value, whereas DoTotalizarCupom sends nothing
// in that case.
void TBematechEcf::DoDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) {
    Laco("Aplicar acresc/desconto no item", [&] {
        // The item number goes as three digits, so item 7 is sent as "007".
        std::string item = rtl::FormatFloat("000", Item);
        const char* ad = nullptr;
        std::string tipo = Tipos(Tipo, ad);
        std::string valor;
        if (ad) {
            // The value is sent as a count of hundredths without a separator, eight digits for
            // money and four for a percentage: 12.50 becomes "00001250" or "1250".
            long double centesimos = Valor.ToLongDouble() * 100.0L;
            valor = rtl::FormatFloat(tipo == "$" ? "00000000" : "0000", centesimos);
        }
        return Chamar("Bematech_FI_AcrescimoDescontoItemMFD", item.c_str(), ad ? ad : "", tipo.c_str(), valor.c_str());
    });
}

void TBematechEcf::DoTotalizarCupom(std::uint8_t Tipo, Currency Valor) {
    const char* ad = nullptr;
    std::string tipo = Tipos(Tipo, ad);
    // Without a known direction the closing is not started here and no error is raised.
    if (!ad) return;
    Laco("Totalizar o Cupom", [&] {
        std::string valor = Truncado(Valor);
        return Chamar("Bematech_FI_IniciaFechamentoCupom", ad, tipo.c_str(), valor.c_str());
    });
}

void TBematechEcf::DoFecharCupom(const std::string& Mensagem) {
    Laco("Fechar o Cupom", [&] {
        // Tags become printer commands while the text is still UTF-8, and the conversion to the
        // library's encoding comes last.
        std::string msg = W(SemTags(Mensagem, true));
        return Chamar("Bematech_FI_TerminaFechamentoCupom", msg.c_str());
    });
}

// Reads the fiscal memory between two dates, on paper or over the serial line. Only the library
// function and the action's text differ between the two; the dates go as dd/mm/yyyy, and "c" or
// "s" chooses the full or the short reading.
void TBematechEcf::DoLeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) {
    const char* funcao =
        ViaSerial ? "Bematech_FI_LeituraMemoriaFiscalSerialDataMFD" : "Bematech_FI_LeituraMemoriaFiscalDataMFD";
    Laco(ViaSerial ? "Efetuar Leitura MF por Data Via Serial" : "Efetuar Leitura MF por Data", [&] {
        std::string di = rtl::FormatDateTime("dd/mm/yyyy", DataInicial);
        std::string df = rtl::FormatDateTime("dd/mm/yyyy", DataFinal);
        return Chamar(funcao, di.c_str(), df.c_str(), Completa ? "c" : "s");
    });
}

// Same reading as DoLeituraMFData, but bounded by reduction numbers, which are passed on as the
// caller wrote them, without padding or a range check.
void TBematechEcf::DoLeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                                      bool ViaSerial) {
    const char* funcao =
        ViaSerial ? "Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD" : "Bematech_FI_LeituraMemoriaFiscalReducaoMFD";
    Laco(ViaSerial ? "Efetuar Leitura MF por Redução Via Serial" : "Efetuar Leitura MF por Redução", [&] {
        std::string ri = W(ReducaoInicial), rf = W(ReducaoFinal);
        return Chamar(funcao, ri.c_str(), rf.c_str(), Completa ? "c" : "s");
    });
}

void TBematechEcf::DoImprimirRelatorioGerencial(const std::string& Texto) {
    Laco("Imprimir o Relatório Gerencial", [&] {
        // Tags are removed before the cut, so they do not use up the 618 characters. The cut
        // counts UTF-8 characters, which keeps an accented letter from being split; text past the
        // limit is not sent.
        std::string t = W(rtl::Utf8Left(SemTags(Texto, false), 618));
        return Chamar("Bematech_FI_UsaRelatorioGerencialMFD", t.c_str());
    });
}

void TBematechEcf::DoImprimirComprovanteVinculado(const std::string& Texto) {
    const char* acao = "Imprimir Comprovante Não-Fiscal Vinculado";
    // In TEF mode the command has its own library function and is sent once: the result of
    // TratarRetorno is dropped, so a request to repeat has no effect here. Outside it, Laco runs
    // the ordinary function.
    if (ModoTEF) {
        std::string t = W(Texto);
        TratarRetorno(acao, Chamar("Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF", t.c_str()));
        return;
    }
    Laco(acao, [&] {
        std::string t = W(Texto);
        return Chamar("Bematech_FI_UsaComprovanteNaoFiscalVinculado", t.c_str());
    });
}

void TBematechEcf::DoSegundaViaComprovanteVinculado() {
    const char* acao = "Imprimir 2ª Via Comprovante Não-Fiscal Vinculado";
    // Both modes use the same library function; they differ only in the handling of the return,
    // one attempt in TEF mode and Laco otherwise.
    if (ModoTEF) {
        TratarRetorno(acao, Chamar("Bematech_FI_SegundaViaNaoFiscalVinculadoMFD"));
        return;
    }
    Laco(acao, [&] { return Chamar("Bematech_FI_SegundaViaNaoFiscalVinculadoMFD"); });
}

void TBematechEcf::DoEfetuarRecebimentoNaoFiscal(int Indice, Currency Valor) {
    Laco("Efetua Recebimento Não-Fiscal MFD", [&] {
        // The index goes as two digits, so 3 is sent as "03".
        std::string i = rtl::FormatFloat("00", Indice), v = Truncado(Valor);
        return Chamar("Bematech_FI_EfetuaRecebimentoNaoFiscalMFD", i.c_str(), v.c_str());
    });
}

void TBematechEcf::DoIniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) {
    const char* ad = nullptr;
    std::string tipo = Tipos(Tipo, ad);
    if (!ad) return;
    Laco("Inicia Fechamento Recebimento", [&] {
        std::string v = Truncado(Valor);
        // The library takes the surcharge and the discount as separate arguments, in that order,
        // and the unused one must be "0". Type 0 sends "0" and then the value; type 2 sends the
        // value and then "0".
        bool desconto = ad[0] == 'D';
        return Chamar("Bematech_FI_IniciaFechamentoRecebimentoNaoFiscalMFD", ad, tipo.c_str(),
                      desconto ? "0" : v.c_str(), desconto ? v.c_str() : "0");
    });
}

namespace {
// The three texts of one library answer: date of the user's change, date of the basic software,
// and the additional MF letter or text.
struct TSB {
    std::string a, b, c;
};
}  // namespace

// One library call returns three values and each method below wants one, so the query is shared
// and destino picks the field after Laco has finished. It declares sb, so it can stand only once
// in a scope. The buffers hold 21, 21 and 2 characters plus a terminating zero, and are filled
// with blanks first.
#define ECF_SB(acao, destino)                                                                                   \
    TSB sb;                                                                                                     \
    Laco(acao, [&] {                                                                                            \
        std::vector<char> a(22, ' '), b(22, ' '), c(3, ' ');                                                    \
        a[21] = b[21] = c[2] = 0;                                                                               \
        int r = Chamar("Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional", a.data(), b.data(), c.data()); \
        sb = {Lido(a), Lido(b), Lido(c)};                                                                       \
        return r;                                                                                               \
    });                                                                                                         \
    destino

TDateTime TBematechEcf::DoObterDataGravacaoSBUsuario() {
    ECF_SB("Obter a Data da modifição do Software Básico feita pelo usuário",
           return rtl::StrToDateTime(rtl::Trim(sb.a)));
}

// Differs from the method above only in the field taken: b instead of a.
TDateTime TBematechEcf::DoObterDataSoftwareBasico() {
    ECF_SB("Obter a Data do Software Básico", return rtl::StrToDateTime(rtl::Trim(sb.b)));
}

void TBematechEcf::DoObterMFAdicional(std::string& Texto) { ECF_SB("Obter o MF Adicional", Texto = rtl::Trim(sb.c)); }
#undef ECF_SB

namespace {
// Brand, model and type as the library returns them together in one call.
struct TMarca {
    std::string marca, modelo, tipo;
};
}  // namespace

// Same scheme as ECF_SB, for brand, model and type. The buffers hold 15, 20 and 7 characters plus
// the terminating zero.
#define ECF_MARCA(destino)                                                                        \
    TMarca m;                                                                                     \
    Laco("Obter o marca ECF", [&] {                                                               \
        std::vector<char> a(16, ' '), b(21, ' '), c(8, ' ');                                      \
        a[15] = b[20] = c[7] = 0;                                                                 \
        int r = Chamar("Bematech_FI_MarcaModeloTipoImpressoraMFD", a.data(), b.data(), c.data()); \
        m = {Lido(a), Lido(b), Lido(c)};                                                          \
        return r;                                                                                 \
    });                                                                                           \
    destino

void TBematechEcf::DoObterMarca(std::string& Texto) { ECF_MARCA(Texto = m.marca); }
// The model is trimmed because DoObterCodigoNacional compares it with the table for equality, and
// trailing blanks from the buffer would prevent a match.
void TBematechEcf::DoObterModelo(std::string& Texto) { ECF_MARCA(Texto = rtl::Trim(m.modelo)); }
void TBematechEcf::DoObterTipo(std::string& Texto) { ECF_MARCA(Texto = rtl::Trim(m.tipo)); }
#undef ECF_MARCA

void TBematechEcf::DoObterCOO(std::string& COO) {
    COO = rtl::Trim(TextoConsulta("Bematech_FI_NumeroCupom", 6, "Obter o numero do cupom"));
}
void TBematechEcf::DoObterNumeroSerie(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta("Bematech_FI_NumeroSerieMFD", 20, "Obter o num série da ECF"));
}
// Asks the same library function as DoObterNumeroSerie; only the action's text differs.
void TBematechEcf::DoObterNumeroSerieMFD(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta("Bematech_FI_NumeroSerieMFD", 20, "Obter o número de série da MFD"));
}
void TBematechEcf::DoObterVersaoFirmware(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta("Bematech_FI_VersaoFirmwareMFD", 20, "Obter o número da versão do Firmware"));
}
// Gets the model from the printer and looks up its code in kModelos. When the model is not in the
// table Codigo keeps the value it came in with, so the caller decides what an unknown model looks
// like.
void TBematechEcf::DoObterCodigoNacional(std::string& Codigo) {
    std::string modelo;
    DoObterModelo(modelo);
    modelo = rtl::Trim(modelo);
    for (const auto& m : kModelos)
        if (modelo == m.modelo) {
            Codigo = m.codigo;
            return;
        }
}

void TBematechEcf::DoObterCCF(std::string& Valor) {
    Valor = rtl::Trim(TextoConsulta("Bematech_FI_ContadorCupomFiscalMFD", 6, "Obter o CCF"));
}
void TBematechEcf::DoObterCDC(std::string& Valor) {
    Valor = rtl::Trim(TextoConsulta("Bematech_FI_ContadorComprovantesCreditoMFD", 5, "Obter o CDC"));
}
void TBematechEcf::DoObterGRG(std::string& Valor) {
    Valor = rtl::Trim(TextoConsulta("Bematech_FI_ContadorRelatoriosGerenciaisMFD", 7, "Obter o GRG"));
}
void TBematechEcf::DoObterGNF(std::string& Valor) {
    Valor = rtl::Trim(TextoConsulta("Bematech_FI_NumeroOperacoesNaoFiscais", 7, "Obter o GNF"));
}
void TBematechEcf::DoObterCRZ(std::string& CRZ) { CRZ = TextoConsulta("Bematech_FI_NumeroReducoes", 4, "Obter o CRZ"); }
void TBematechEcf::DoObterCRO(std::string& CRO) {
    std::string s = TextoConsulta("Bematech_FI_NumeroIntervencoes", 4, "Obter o CRO");
    // The library answers with four characters and only the last three are kept: "0012" becomes
    // "012". A shorter answer is used whole.
    CRO = rtl::Trim(s.size() > 3 ? s.substr(s.size() - 3) : s);
}

// The answer is a plain count of cents. A text ending in 12345 with zeros before it becomes the
// raw value 1234500, which is 123.45 at Currency's four decimal places.
Currency TBematechEcf::DoObterGT() { return Centavos(TextoConsulta("Bematech_FI_GrandeTotal", 18, "Obter o GT")); }

// Asks whether a Z reduction is pending; the answer is one character followed by the terminating
// zero, and "1" means yes.
bool TBematechEcf::DoVerificarReducaoZPendente() {
    std::vector<char> buf(2, ' ');
    buf[1] = 0;
    int r = Chamar("Bematech_FI_VerificaZPendente", buf.data());
    // The buffer is read only after the success code. Any other code goes to the check, and false
    // is returned if that check does not throw.
    if (r == 1) return buf[0] == '1';
    VerificarRetorno(r);
    return false;
}

// Date and time arrive as six digits each and are joined before parsing: "150324" and "101530"
// become "15/03/24 10:15:30". A text that is not a valid date raises an error, unlike in
// DoObterDataHoraUltimaRZ.
TDateTime TBematechEcf::DoObterDataHora() {
    std::string data, hora;
    Laco("Obter a data/hora da ECF", [&] {
        std::vector<char> d(7, ' '), h(7, ' ');
        d[6] = h[6] = 0;
        int r = Chamar("Bematech_FI_DataHoraImpressora", d.data(), h.data());
        data = Lido(d);
        hora = Lido(h);
        return r;
    });
    return rtl::StrToDateTime(AplicarMascara(data + hora, "00/00/00 00:00:00"));
}

TDateTime TBematechEcf::DoObterDataMovimento() {
    std::string data = TextoConsulta("Bematech_FI_DataMovimento", 6, "Obter a Data do Movimento");
    return rtl::StrToDate(AplicarMascara(data, "00/00/00"));
}

// Answers true for 1 and throws for the failures of communication, execution, settings file and
// port. Other codes, among them -6 for a printer that is off or unplugged, give false.
bool TBematechEcf::DoVerificarImpressoraLigada() {
    switch (Chamar("Bematech_FI_VerificaImpressoraLigada")) {
        case 1:
            return true;
        case 0:
            throw EECFError(0, "Erro de Comunicação com a ECF");
        case -1:
            throw EECFError(0, "Erro de Execução na Função. Verifique");
        case -4:
            throw EECFError(0, "O arquivo de inicialização BemaFI32.ini não foi encontrado");
        case -5:
            throw EECFError(0, "Erro ao Abrir a Porta de Comunicação");
        default:
            return false;
    }
}

// Builds the data of the last Z reduction from three library calls: the long record, the first and
// last COO, and the indexes of the ISS rates. The record is split once and read by position; the
// totals are then turned into a list, and the gross sale is summed from it.
void TBematechEcf::DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) {
    std::vector<char> buf(1279, ' ');
    buf[1278] = 0;
    VerificarRetorno(Chamar("Bematech_FI_DadosUltimaReducaoMFD", buf.data()));
    // Items are known only by position, counted from zero, so the empty items that Itens keeps are
    // needed to hold the later ones in place.
    auto itens = Itens(Lido(buf));
    std::vector<char> ini(8, ' '), fim(8, ' ');
    ini[7] = fim[7] = 0;
    VerificarRetorno(Chamar("Bematech_FI_InicioFimCOOsMFD", ini.data(), fim.data()));
    auto dados = std::make_shared<TDadosUltimaRZ>();
    // These helpers read one item as a whole number or as cents. They use the conversions without
    // a default, so a damaged record is not quietly taken as zeros.
    auto inteiro = [&](std::size_t i) { return rtl::StrToInt(rtl::Trim(ItemLista(itens, i))); };
    auto centavos = [&](std::size_t i) { return Centavos(ItemLista(itens, i)); };
    dados->SetIndicadorModo(ItemLista(itens, 0) == "01");
    dados->SetCRO(inteiro(1));
    dados->SetCRZ(inteiro(2));
    dados->SetCOO(inteiro(3));
    dados->SetGNF(inteiro(4));
    dados->SetCCF(inteiro(5));
    dados->SetGRG(inteiro(6));
    dados->SetCFD(inteiro(7));
    dados->SetContadorAuxiliar3(inteiro(8));
    dados->SetCFC(inteiro(9));
    dados->SetCDC(inteiro(12));
    dados->SetContadorAuxiliar2(inteiro(13));
    dados->SetContadorAuxiliar1(inteiro(14));
    // Here a blank or unreadable number becomes 0, so a missing COO range does not stop the rest
    // of the data.
    dados->SetCOOInicial(rtl::StrToIntDef(rtl::Trim(Lido(ini)), 0));
    dados->SetCOOFinal(rtl::StrToIntDef(rtl::Trim(Lido(fim)), 0));
    dados->SetGT(centavos(15));
    dados->SetIsentoICMS(centavos(17));
    dados->SetNaoIncidenciaICMS(centavos(18));
    dados->SetSubstituicaoICMS(centavos(19));
    dados->SetIsentoISS(centavos(20));
    dados->SetNaoIncidenciaISS(centavos(21));
    dados->SetSubstituicaoISS(centavos(22));
    dados->SetDescontoICMS(centavos(23));
    dados->SetDescontoISS(centavos(24));
    dados->SetAcrescimoICMS(centavos(25));
    dados->SetAcrescimoISS(centavos(26));
    dados->SetCancelamentoICMS(centavos(27));
    dados->SetCancelamentoISS(centavos(28));
    dados->SetSangrias(centavos(30));
    dados->SetSuprimentos(centavos(31));
    dados->SetDescontoNF(centavos(32));
    dados->SetAcrescimoNF(centavos(33));
    dados->SetCancelamentoNF(centavos(34));
    std::vector<char> iss(49, ' ');
    iss[48] = 0;
    VerificarRetorno(Chamar("Bematech_FI_VerificaIndiceAliquotasIss", iss.data()));
    // Holds the two-digit indexes of the rates that belong to ISS; the rate loop below searches it
    // to choose the prefix of each code.
    std::string indicesIss = Lido(iss);
    auto lista = dados->GetTotalizadores();
    const std::string& aliquotas = ItemLista(itens, 35);
    const std::string& valores = ItemLista(itens, 16);
    // Takes n characters from a position counted from 1. The test on the size matters because
    // substr throws when the start lies beyond the end; a short text gives an empty piece instead.
    auto trecho = [](const std::string& s, std::size_t pos1, std::size_t n) {
        return pos1 - 1 < s.size() ? s.substr(pos1 - 1, n) : std::string();
    };
    // The sixteen rates lie side by side, four digits each in item 35, and their totals, fourteen
    // digits each, in item 16. For i = 3 the rate is at characters 9 to 12 and the total at 29 to
    // 42.
    for (int i = 1; i <= 16; ++i) {
        auto t = std::make_shared<TTotalizador>();
        std::string pos = rtl::FormatFloat("00", i);
        // The code is S for an ISS rate and T otherwise, followed by the two-digit index, for
        // example "S03" or "T03".
        t->SetCodigo(rtl::Format("%s%.2d", std::string(indicesIss.find(pos) != std::string::npos ? "S" : "T"), i));
        // The digits are hundredths of a percent: "1800" becomes 18.0.
        t->SetAliquota(rtl::StrToFloat(trecho(aliquotas, 4 * i - 3, 4)) / 100.0);
        t->SetValor(Centavos(trecho(valores, 14 * i - 13, 14)));
        lista->Add(t);
    }
    // Totals without a rate, each with its fixed code. They repeat values already set in dados
    // above, so those setters must run before this table is built.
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
    // The gross sale is the sum of the whole list: the sixteen rates plus the fixed codes,
    // discounts, surcharges and cancellations included. The non-fiscal totals, withdrawals and
    // supplies are not in the list and so do not enter it.
    double venda = 0;
    for (int i = 0; i < lista->GetCount(); ++i) venda += lista->Get(i)->GetValor().ToDouble();
    dados->SetVendaBrutaDiaria(venda);
    const std::string& data = ItemLista(itens, 36);
    // Six zeros stand for no movement date, and today's date is used; parsing them as a date would
    // fail.
    if (data != "000000")
        dados->SetDataMovimento(rtl::StrToDate(AplicarMascara(data, "00/00/00")));
    else
        dados->SetDataMovimento(rtl::Date());
    // Assigned last, so an exception in any step above leaves the caller's pointer as it was.
    Dados = dados;
}

TDateTime TBematechEcf::DoObterDataHoraUltimaRZ() {
    std::string data, hora;
    Laco("Obter a Data/Hora da ultima RZ", [&] {
        std::vector<char> d(7, ' '), h(7, ' ');
        d[6] = h[6] = 0;
        int r = Chamar("Bematech_FI_DataHoraReducao", d.data(), h.data());
        data = Lido(d);
        hora = Lido(h);
        return r;
    });
    TDateTime out = 0;
    // A date that cannot be parsed, such as one of all zeros, gives 0 rather than an error, so
    // callers can tell that no reduction date is available.
    if (!rtl::TryStrToDateTime(AplicarMascara(data + hora, "00/00/00 00:00:00"), out)) return 0;
    return out;
}

Currency TBematechEcf::DoObterVendaBruta() {
    return Centavos(TextoConsulta("Bematech_FI_VendaBruta", 18, "Obter o Vr Venda Bruta"));
}

namespace {
// Takes one item of a comma-separated answer, counted from zero. Unlike Itens it splits at commas
// alone, so blanks inside the answer stay in their item and do not shift the positions; Centavos
// trims them later.
std::string Parcial(const std::string& texto, std::size_t posicao) {
    std::vector<std::string> itens;
    std::string atual;
    for (char c : texto) {
        if (c == ',') {
            itens.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    itens.push_back(atual);
    return ItemLista(itens, posicao);
}
}  // namespace

// Withdrawals are item 5 of the partial totals, and DoObterTotalSuprimentos takes item 6 of the
// same answer. Each makes its own library call with a buffer of 446 characters plus the
// terminating zero.
Currency TBematechEcf::DoObterTotalSangrias() {
    std::vector<char> buf(447, ' ');
    buf[446] = 0;
    VerificarRetorno(Chamar("Bematech_FI_VerificaTotalizadoresParciais", buf.data()));
    return Centavos(Parcial(Lido(buf), 5));
}

Currency TBematechEcf::DoObterTotalSuprimentos() {
    std::vector<char> buf(447, ' ');
    buf[446] = 0;
    VerificarRetorno(Chamar("Bematech_FI_VerificaTotalizadoresParciais", buf.data()));
    return Centavos(Parcial(Lido(buf), 6));
}

Currency TBematechEcf::DoObterSubtotal() {
    return Centavos(TextoConsulta("Bematech_FI_SubTotal", 15, "Ler o Subtotal do cupom", true));
}

// The argument is ignored: the library is given the fixed name DOWNLOAD.SB whatever the caller
// asks for.
void TBematechEcf::DoDownloadSB(const std::string&) {
    Laco("DownloadSB", [&] { return Chamar("Bematech_FI_DownloadSB", "DOWNLOAD.SB"); });
}

// Turns the library's comma-separated list of payment methods into objects. The caller's pointer
// is replaced only at the end, by a new list that may be empty.
void TBematechEcf::DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) {
    std::vector<char> buf(920, ' ');
    buf[919] = 0;
    Chamar("Bematech_FI_VerificaFormasPagamentoMFD", buf.data());
    std::string texto = Lido(buf);
    auto meios = std::make_shared<TMeiosPgto>();
    std::size_t inicio = 0;
    // The bound includes the end of the text, so a trailing comma leads to one more, empty entry,
    // which the blank test skips. The loop normally ends at the entry that has no comma after it.
    while (inicio <= texto.size()) {
        std::size_t fim = texto.find(',', inicio);
        std::string entrada = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!rtl::Trim(entrada).empty()) {
            auto m = std::make_shared<TMeioPgto>();
            // Fixed layout of an entry: characters 1 to 16 are the description, 17 to 30 and 31 to
            // 44 two amounts in cents, and 45 the linked flag. Positions count UTF-8 characters,
            // not bytes, so an accent in the description does not move the amounts;
            // "00000000001050" reads as 10.50.
            m->SetDescricao(rtl::Utf8Copy(entrada, 1, 16));
            m->SetPrimeiroValor(Centavos(rtl::Utf8Copy(entrada, 17, 14)));
            m->SetSegundoValor(Centavos(rtl::Utf8Copy(entrada, 31, 14)));
            m->SetVinculado(rtl::Utf8Copy(entrada, 45, 1) == "1");
            meios->Add(m);
        }
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    Meios = meios;
}

// Both outputs are written each time the command runs, before its return code is judged, so after
// a failure they may hold blanks or part of an answer.
void TBematechEcf::DoObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) {
    Laco("Obter o COO Inicial e Final", [&] {
        std::vector<char> a(7, ' '), b(7, ' ');
        a[6] = b[6] = 0;
        int r = Chamar("Bematech_FI_InicioFimCOOsMFD", a.data(), b.data());
        COOInicial = Lido(a);
        COOFinal = Lido(b);
        return r;
    });
    // A blank answer becomes six zeros, so the caller gets a number in either case.
    if (rtl::Trim(COOInicial).empty()) COOInicial = "000000";
    if (rtl::Trim(COOFinal).empty()) COOFinal = "000000";
}

void TBematechEcf::DoObterAliquotas(TDoubleArray& Aliquotas) {
    std::vector<char> buf(81, ' ');
    buf[80] = 0;
    VerificarRetorno(Chamar("Bematech_FI_RetornoAliquotas", buf.data()));
    std::string s = Lido(buf);
    // The result has sixteen entries even when the printer returns fewer; the missing ones stay 0.
    // Rates lie five characters apart, four digits and a separator: entry 2 starts at offset 10,
    // and "1800" there gives 18 percent as 18.0 divided no further.
    Aliquotas.assign(16, 0.0);
    for (int i = 0; i < 16; ++i) {
        std::size_t pos = static_cast<std::size_t>(5 * i);  // character 5i+1, counted from 1
        std::string quatro = pos < s.size() ? s.substr(pos, 4) : std::string();
        Aliquotas[static_cast<std::size_t>(i)] = rtl::StrToFloatDef(rtl::Trim(quatro), 0) / 100.0;
    }
}

// The base class enters the mode first and the library follows; DoSairModoTEF undoes this in
// reverse.
void TBematechEcf::DoEntrarModoTEF() {
    TCustomECF::DoEntrarModoTEF();
    VerificarRetorno(Chamar("Bematech_FI_IniciaModoTEF"));
}

void TBematechEcf::DoSairModoTEF() {
    // The library leaves the mode first. If its check throws, the base class's part is not run.
    VerificarRetorno(Chamar("Bematech_FI_FinalizaModoTEF"));
    TCustomECF::DoSairModoTEF();
}

// Fetches the key pair that the MFD files are signed with. The buffers are zeroed and one byte
// longer than the 256 read from them, so each text has an end.
void TBematechEcf::ObterChavesAssinatura(std::string& chave1, std::string& chave2) {
    std::vector<char> a(257, 0), b(257, 0);
    // The slot holds an untyped function pointer, so this signature must agree with the library's.
    // An unbound function and a zero result are reported with the same error.
    auto genkkey = reinterpret_cast<int (*)(char*, char*)>(Vinculo().aMao[kGenkkey]);
    if (!genkkey || genkkey(a.data(), b.data()) == 0) throw rtl::Exception("Erro ao obter chaves de assinatura");
    chave1.assign(a.data(), strnlen(a.data(), 256));
    chave2.assign(b.data(), strnlen(b.data(), 256));
}

namespace {
// A blank file name is replaced by the default one in the fiscal printer's folder; any other name
// is kept exactly as given.
std::string ArquivoPadrao(const std::string& arquivo, const char* nome) {
    if (!rtl::Trim(arquivo).empty()) return arquivo;
    return PastaImpressoraFiscal() + "/" + nome;
}
}  // namespace

void TBematechEcf::DoGerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                         const std::string& Usuario) {
    std::string k1, k2;
    // The keys are fetched once, before Laco, so a failure there stops the operation before
    // anything is sent. Arquivo is also an output: the caller learns from it which path was used.
    ObterChavesAssinatura(k1, k2);
    Arquivo = ArquivoPadrao(Arquivo, "espelho_mfd.txt");
    // Converted to a number outside Laco, so a user that is not numeric fails before the printer
    // is involved, and leading zeros are dropped: "01" is sent as "1".
    int usuario = rtl::StrToInt(Usuario);
    Laco("Gerar Espelho MFD por Data", [&] {
        std::string a = W(Arquivo), di = rtl::FormatDateTime("dd/mm/yyyy", DataInicial),
                    df = rtl::FormatDateTime("dd/mm/yyyy", DataFinal), u = std::to_string(usuario);
        return Chamar("Bematech_FI_EspelhoMFD", a.c_str(), di.c_str(), df.c_str(), "D", u.c_str(), k1.c_str(),
                      k2.c_str());
    });
}

// Same library function as the mirror by date, but "C" instead of "D" tells it that the limits are
// COO numbers and not dates.
void TBematechEcf::DoGerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial,
                                        const std::string& COOFinal, const std::string& Usuario) {
    std::string k1, k2;
    ObterChavesAssinatura(k1, k2);
    Arquivo = ArquivoPadrao(Arquivo, "espelho_mfd.txt");
    int usuario = rtl::StrToInt(Usuario);
    Laco("Gerar Espelho MFD por COO", [&] {
        std::string a = W(Arquivo), ci = W(COOInicial), cf = W(COOFinal), u = std::to_string(usuario);
        return Chamar("Bematech_FI_EspelhoMFD", a.c_str(), ci.c_str(), cf.c_str(), "C", u.c_str(), k1.c_str(),
                      k2.c_str());
    });
}

// Writes the MFD file for a date range, following the steps of DoGerarEspelhoMFDData. The user
// goes as two digits here, 1 as "01", and the two options are widened from a byte to int for the
// call.
void TBematechEcf::DoGerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                         const std::string& Usuario, std::uint8_t OpcaoGeracao,
                                         std::uint8_t OpcaoArquivo) {
    std::string k1, k2;
    ObterChavesAssinatura(k1, k2);
    Arquivo = ArquivoPadrao(Arquivo, "ato_mfd_data.txt");
    int usuario = rtl::StrToInt(Usuario);
    Laco("Gerar Arquivo MFD por Data", [&] {
        std::string a = W(Arquivo), di = rtl::FormatDateTime("dd/mm/yyyy", DataInicial),
                    df = rtl::FormatDateTime("dd/mm/yyyy", DataFinal), u = rtl::Format("%.2d", usuario);
        return Chamar("Bematech_FI_ArquivoMFD", a.c_str(), di.c_str(), df.c_str(), "D", u.c_str(),
                      static_cast<int>(OpcaoGeracao), k1.c_str(), k2.c_str(), static_cast<int>(OpcaoArquivo));
    });
}

void TBematechEcf::DoGerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial,
                                        const std::string& COOFinal, const std::string& Usuario,
                                        std::uint8_t OpcaoGeracao) {
    std::string k1, k2;
    ObterChavesAssinatura(k1, k2);
    Arquivo = ArquivoPadrao(Arquivo, "ato_mfd_coo.txt");
    int usuario = rtl::StrToInt(Usuario);
    Laco("Gerar Arquivo MFD por COO", [&] {
        std::string a = W(Arquivo), ci = W(COOInicial), cf = W(COOFinal), u = rtl::Format("%.2d", usuario);
        // "C" marks the limits as COO numbers. This variant has no file option of its own, so the
        // last argument is fixed at 0.
        return Chamar("Bematech_FI_ArquivoMFD", a.c_str(), ci.c_str(), cf.c_str(), "C", u.c_str(),
                      static_cast<int>(OpcaoGeracao), k1.c_str(), k2.c_str(), 0);
    });
}

// Sends the fourteen identification texts in the order they have in Valores, which is the order of
// the library's parameters. It repeats while TratarRetorno asks for it, so the loop is left with
// repetir false or by an exception.
bool TBematechEcf::DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF& Valores) {
    bool repetir = false;
    do {
        std::string v[14];
        for (int i = 0; i < 14; ++i) v[i] = W(Valores.Valores[i]);
        int r = Chamar("Bematech_FI_IdentificacaoPAFECF", v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(),
                       v[4].c_str(), v[5].c_str(), v[6].c_str(), v[7].c_str(), v[8].c_str(), v[9].c_str(),
                       v[10].c_str(), v[11].c_str(), v[12].c_str(), v[13].c_str());
        repetir = TratarRetorno("Gerar Arquivo de Identificação PAF-ECF", r);
    } while (repetir);
    return repetir;
}

void TBematechEcf::DoObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) {
    // Types 0 to 2 share one file name. For other types the name passed in is kept and gets the
    // drive prefix; an empty name stays empty.
    if (Tipo <= 2) Nome = "retorno.txt";
    if (!Nome.empty()) Nome = "C:\\" + Nome;
}

// Stores port and speed in the library's own settings file, because DoAbrirPortaSerial passes
// neither of them to the library. A missing file raises the error of ArquivoIni.
void TBematechEcf::DoConfigurarPorta(const std::string& Porta, const std::string& Velocidade) {
    rtl::TIniFile ini(ArquivoIni());
    ini.WriteString("Sistema", "Porta", Porta);
    ini.WriteString("Sistema", "BaudRate", Velocidade);
}

int TBematechEcf::DoObterCodigoMarca() { return 4; }
void TBematechEcf::DoObterFabricante(std::string& Nome) { Nome = "Bematech"; }
void TBematechEcf::DoObterNomeDriver(std::string& Nome) { Nome = "Bematech"; }

// Called by the initialiser below and open to other units as well, so it goes through the helper
// for one-time registration.
void RegistrarBematech() { RegistrarDriverUmaVez<TBematechEcf>("TBematechEcf"); }

namespace {
// The unit registers its driver class when the program starts.
[[maybe_unused]] const bool kRegistrado = (RegistrarBematech(), true);
}  // namespace

}  // namespace ecf
