/*
 * Supplies the model-specific side of receipt printing and the entry point that runs one job. Each
 * model class adapts the shared base printer by replacing command strings or the way it builds QR
 * codes, barcodes and code-table commands. ImprimirTextoPosPrinter reads the configuration, makes
 * and opens the device, turns the model name into a number and the number into a printer object,
 * prints the text, then closes the device. The device must be open before a printer is made,
 * because the constructors already write to it. The printer and the job share ownership of the
 * device, so both must let go before it is released.
 */
#include "uPosPrinterModelos.h"

#include <thread>

#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "uPrintingDevice.h"

namespace roderad {

namespace {

// Builds a command string from numbers, keeping the low eight bits of each. Zero bytes are kept as
// well, which a plain string literal would lose because it ends at the first NUL.
std::string BytesPosPrinterModelos(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b & 0xFF));
    return s;
}

// Values above 255 lose their high bits here: 300 (0x12C) goes out as 0x2C. Lengths that may
// exceed 255 are therefore split into two bytes by the callers.
void AppendBytePosPrinterModelos(std::string& out, int b) { out.push_back(static_cast<char>(b & 0xFF)); }

// Must run before the level is used as an index: the level tables in the DARUMA and BEMATECH
// QRCode methods have four entries, 0 to 3.
void VerificarNivelQRCode(int nivel) {
    if (nivel < 0 || nivel > 3)
        throw core::EArgumentoInvalido("Nível de correção de erros do QRCode inválido: " + std::to_string(nivel));
}

// Alphanumeric-mode character capacities of QR versions 1 to 40 (ISO/IEC
// 18004), per error-correction level L, M, Q, H.
constexpr int kCapacidadeQR[4][40] = {
    {25,   47,   77,   114,  154,  195,  224,  279,  335,  395,  468,  535,  619,  667,
     758,  854,  938,  1046, 1153, 1249, 1352, 1460, 1588, 1704, 1853, 1990, 2132, 2223,
     2369, 2520, 2677, 2840, 3009, 3183, 3351, 3537, 3729, 3927, 4087, 4296},
    {20,   38,   61,   90,   122,  154,  178,  221,  262,  311,  366,  419,  483,  528,
     600,  656,  734,  816,  909,  970,  1035, 1134, 1248, 1326, 1451, 1542, 1637, 1732,
     1839, 1994, 2113, 2238, 2369, 2506, 2632, 2780, 2894, 3054, 3220, 3391},
    {16,   29,   47,   67,   87,   108,  125,  157,  189,  221,  259,  296,  352,  376,
     426,  470,  531,  574,  644,  702,  742,  823,  890,  963,  1041, 1094, 1172, 1263,
     1322, 1429, 1499, 1618, 1700, 1787, 1867, 1966, 2071, 2181, 2298, 2420},
    {10,  20,  35,  50,  64,  84,  93,  122, 143,  174,  200,  227,  259,  283,  321,  365,  408,  452,  493,  557,
     587, 640, 672, 744, 779, 864, 910, 958, 1016, 1080, 1150, 1226, 1307, 1394, 1431, 1530, 1591, 1658, 1774, 1852}};

}  // namespace

// ---- ELGIN ----------------------------------------------------------------------

TEpsonPosPrinter::TEpsonPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo)
    : TCustomPosPrinter(std::move(dispositivo)) {
    // Keeps the base command strings as they are. This call already writes the reset to the
    // device.
    IniciarPadrao();
}

// ---- DARUMA ---------------------------------------------------------------------

TDarumaPosPrinter::TDarumaPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo)
    : TCustomPosPrinter(std::move(dispositivo)) {
    // Has to come first: it fills the whole table with the base strings, so it would overwrite the
    // assignments below if it ran after them. The start-up reset is thus sent with the base
    // string, and later commands use the strings set here.
    IniciarPadrao();
    comandos_[cmdEsquerda] = BytesPosPrinterModelos({0x1B, 0x6A, 0x30});
    comandos_[cmdCentro] = BytesPosPrinterModelos({0x1B, 0x6A, 0x31});
    comandos_[cmdDireita] = BytesPosPrinterModelos({0x1B, 0x6A, 0x32});
    comandos_[cmdBP] = BytesPosPrinterModelos({0x07});
    comandos_[cmdGuilhotina] = BytesPosPrinterModelos({0x1B, 0x6D});
    comandos_[cmdFonteA] = BytesPosPrinterModelos({0x1B, 0x21, 0x01});
    comandos_[cmdFonteB] = BytesPosPrinterModelos({0x1B, 0x21, 0x00});
    comandos_[cmdNegrito] = BytesPosPrinterModelos({0x1B, 0x45});
    comandos_[cmdFimNegrito] = BytesPosPrinterModelos({0x1B, 0x46});
    comandos_[cmdSublinhado] = BytesPosPrinterModelos({0x1B, 0x2D, 0x31});
    comandos_[cmdFimSublinhado] = BytesPosPrinterModelos({0x1B, 0x2D, 0x30});
    comandos_[cmdItalico] = BytesPosPrinterModelos({0x1B, 0x34, 0x31});
    comandos_[cmdFimItalico] = BytesPosPrinterModelos({0x1B, 0x34, 0x30});
    comandos_[cmdCondensado] = BytesPosPrinterModelos({0x1B, 0x0F});
    comandos_[cmdFimCondensado] = BytesPosPrinterModelos({0x12});
    comandos_[cmdExpandido] = BytesPosPrinterModelos({0x1B, 0x57, 0x31});
    comandos_[cmdFimExpandido] = BytesPosPrinterModelos({0x1B, 0x57, 0x30});
    comandos_[cmdDuploImpacto] = BytesPosPrinterModelos({0x1B, 0x47, 0x31});
    comandos_[cmdFimDuploImpacto] = BytesPosPrinterModelos({0x1B, 0x47, 0x30});
    // Built by count because the string must hold one real NUL byte; assigning the literal "\0"
    // would give an empty string and the tag would send nothing.
    comandos_[cmdNul] = std::string(1, '\0');
    comandos_[cmdReiniciar] = BytesPosPrinterModelos({0x1B, 0x40});
}

// Layout: two command bytes, a two-byte length, module size, level character, data. The model
// argument is ignored.
std::string TDarumaPosPrinter::QRCode(const std::string& dados, int nivelCorrecao, int, int tamanhoModulo) const {
    VerificarNivelQRCode(nivelCorrecao);
    static const char niveis[] = {'0', 'M', 'Q', 'H'};
    const std::size_t k = dados.size();
    std::string s = BytesPosPrinterModelos({0x1B, 0x81});
    // The length is sent low byte first and counts the module size and level bytes as well as the
    // data. For 300 data bytes it is 302, sent as 46 then 1 (46 + 1 * 256).
    AppendBytePosPrinterModelos(s, static_cast<int>((k + 2) % 256));
    AppendBytePosPrinterModelos(s, static_cast<int>((k + 2) / 256));
    AppendBytePosPrinterModelos(s, tamanhoModulo);
    s.push_back(niveis[nivelCorrecao]);
    s += dados;
    return s;
}

// ---- BEMATECH -------------------------------------------------------------------

TBematechPosPrinter::TBematechPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo)
    : TCustomPosPrinter(std::move(dispositivo)) {
    // This model does not run IniciarPadrao, so its own table must be filled before Reiniciar
    // needs it. The class name is spelled out because a constructor never dispatches to a further
    // derived class.
    TBematechPosPrinter::ComandosPadrao();
    EnviarBytes(BytesPosPrinterModelos({0x1D, 0xF9, 0x20, 0x00}));
    Reiniciar();
}

// Fills every entry of the table, since no base strings lie underneath. A command added to
// TComando needs a line here too, or it stays an empty string for this model.
void TBematechPosPrinter::ComandosPadrao() {
    comandos_[cmdEsquerda] = BytesPosPrinterModelos({0x1B, 0x61, 0x30});
    comandos_[cmdCentro] = BytesPosPrinterModelos({0x1B, 0x61, 0x31});
    comandos_[cmdDireita] = BytesPosPrinterModelos({0x1B, 0x61, 0x32});
    comandos_[cmdBP] = BytesPosPrinterModelos({0x07});
    comandos_[cmdGuilhotina] = BytesPosPrinterModelos({0x1B, 0x77});
    comandos_[cmdFonteA] = BytesPosPrinterModelos({0x1B, 0x4D, 0x00});
    comandos_[cmdFonteB] = BytesPosPrinterModelos({0x1B, 0x4D, 0x01});
    comandos_[cmdNegrito] = BytesPosPrinterModelos({0x1B, 0x45});
    comandos_[cmdFimNegrito] = BytesPosPrinterModelos({0x1B, 0x46});
    comandos_[cmdSublinhado] = BytesPosPrinterModelos({0x1B, 0x2D, 0x01});
    comandos_[cmdFimSublinhado] = BytesPosPrinterModelos({0x1B, 0x2D, 0x00});
    comandos_[cmdItalico] = BytesPosPrinterModelos({0x1B, 0x34});
    comandos_[cmdFimItalico] = BytesPosPrinterModelos({0x1B, 0x35});
    comandos_[cmdCondensado] = BytesPosPrinterModelos({0x1B, 0x0F});
    comandos_[cmdFimCondensado] = BytesPosPrinterModelos({0x1B, 0x48});
    comandos_[cmdExpandido] = BytesPosPrinterModelos({0x1B, 0x0E});
    // 14 (DC4) cancels the one-line expanded print that 0E starts.
    comandos_[cmdFimExpandido] = BytesPosPrinterModelos({0x14});
    // Empty strings make the double-strike tags send no bytes on this model, while the tags are
    // still consumed instead of printing as text.
    comandos_[cmdDuploImpacto] = "";
    comandos_[cmdFimDuploImpacto] = "";
    comandos_[cmdNul] = std::string(1, '\0');
    comandos_[cmdReiniciar] = BytesPosPrinterModelos({0x1B, 0x40});
}

// Table numbers of this model, which differ from the base ones. Names are case-sensitive, and an
// unknown name gives 0, the same as "pc437".
int TBematechPosPrinter::IndicePaginaCodigo(std::string_view nome) const {
    if (nome == "pc437") return 0;
    if (nome == "pc850") return 2;
    if (nome == "pc860") return 3;
    if (nome == "utf-8") return 8;
    if (nome == "pc866") return 17;
    if (nome == "pc858") return 19;
    if (nome == "pc864") return 22;
    return 0;
}

// Counterpart of IndicePaginaCodigo: every number returned there needs a case here, so that text
// is encoded in the table the printer was told to use. Since unknown names become 0, they end up
// as Cp437; a number without a case falls back to ASCII.
rtl::CodePage TBematechPosPrinter::CodificacaoPaginaCodigo(int indice) const {
    using rtl::CodePage;
    switch (indice) {
        case 0:
            return CodePage::Cp437;
        case 2:
            return CodePage::Cp850;
        case 3:
            return CodePage::Cp860;
        case 8:
            return CodePage::Utf8;
        case 17:
            return CodePage::Cp866;
        case 19:
            return CodePage::Cp858;
        case 22:
            return CodePage::Cp864;
        default:
            return CodePage::Ascii;
    }
}

std::string TBematechPosPrinter::QRCode(const std::string& dados, int nivelCorrecao, int, int tamanhoModulo) const {
    VerificarNivelQRCode(nivelCorrecao);
    const std::size_t k = dados.size();
    int versao = 0;
    // Takes the first version whose table entry is at least k; index v stands for version v + 1.
    // At level 0 with k = 30, 25 is too small and 47 is enough, so version 2 is chosen. Empty data
    // takes version 1.
    for (int v = 0; v < 40; ++v)
        if (static_cast<std::size_t>(kCapacidadeQR[nivelCorrecao][v]) >= k) {
            versao = v + 1;
            break;
        }
    // Zero means that no version was large enough, for example 4297 bytes at level 0, where the
    // last entry is 4296. Raising here also keeps k well within the two length bytes below.
    if (versao == 0) throw core::EArgumentoInvalido("A quantidade de caracteres é maior que a capacidade do QRCode");
    std::string s = BytesPosPrinterModelos({0x1D, 0x6B, 0x51});
    AppendBytePosPrinterModelos(s, nivelCorrecao);
    // The module size is doubled for this command: size 3 is sent as 6.
    AppendBytePosPrinterModelos(s, 2 * tamanhoModulo);
    AppendBytePosPrinterModelos(s, versao);
    AppendBytePosPrinterModelos(s, 0x01);
    // Low byte first, counting the data alone: 300 is sent as 44 then 1.
    AppendBytePosPrinterModelos(s, static_cast<int>(k % 256));
    AppendBytePosPrinterModelos(s, static_cast<int>(k / 256));
    s += dados;
    return s;
}

std::string TBematechPosPrinter::CodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                                              const std::string& conteudo) const {
    ValidarConteudoCodigoBarras(tipo, conteudo);
    // Indexed by the tcb type codes, so the order must follow TTipoCodigoBarras: tcbUPCA (0) gives
    // 0x41 and tcbCode128 (7) gives 0x49.
    static const int tipos[] = {0x41, 0x42, 0x02, 0x44, 0x45, 0x47, 0x48, 0x49};
    const int byteTipo = tipos[tipo];
    std::string dados = conteudo;
    // Code 39 data is framed by its start and stop character, so "ABC" becomes "*ABC*". For Code
    // 128 a leading "{C" is dropped and the rest is sent unchanged.
    if (tipo == tcbCode39)
        dados = "*" + conteudo + "*";
    else if (tipo == tcbCode128 && conteudo.rfind("{C", 0) == 0)
        dados = conteudo.substr(2);
    // Checked again because the asterisks add two characters: 254 characters of Code 39 pass the
    // first check but become 256, which the single length byte below would send as 0.
    if (dados.size() > 255) throw core::EValidationError("Conteúdo inválido para geração do código de barras");
    std::string s = BytesPosPrinterModelos({0x1D, 0x68});
    AppendBytePosPrinterModelos(s, altura);
    s += BytesPosPrinterModelos({0x1D, 0x77});
    AppendBytePosPrinterModelos(s, larguraModulo);
    s += BytesPosPrinterModelos({0x1D, 0x48});
    AppendBytePosPrinterModelos(s, posicaoTexto);
    s += BytesPosPrinterModelos({0x1D, 0x66});
    AppendBytePosPrinterModelos(s, fonte);
    s += BytesPosPrinterModelos({0x1D, 0x6B, 0x84, 0x00, 0x00, 0x1D, 0x48});
    AppendBytePosPrinterModelos(s, posicaoTexto);
    s += BytesPosPrinterModelos({0x1D, 0x6B});
    AppendBytePosPrinterModelos(s, byteTipo);
    // Types above 0x40 carry a length byte before the data. EAN13, sent as 0x02, uses the form
    // without a length, whose data ends at the NUL; that NUL is appended for all types.
    if (byteTipo > 0x40) AppendBytePosPrinterModelos(s, static_cast<int>(dados.size()));
    s += dados;
    AppendBytePosPrinterModelos(s, 0);
    return s;
}

// ---- NITERE ---------------------------------------------------------------------

TNiterePosPrinter::TNiterePosPrinter(std::shared_ptr<IPrintingDevice> dispositivo)
    : TCustomPosPrinter(std::move(dispositivo)) {
    // Base command strings and start-up; this model differs in the QR code sequence and the
    // code-table command below.
    IniciarPadrao();
}

// Sends a series of commands that share the prefix 1D 28 6B, each followed by its own two-byte
// length, low byte first. The settings come before the data, and the last command follows it.
std::string TNiterePosPrinter::QRCode(const std::string& dados, int nivelCorrecao, int modelo,
                                      int tamanhoModulo) const {
    const std::size_t k = dados.size();
    std::string s = BytesPosPrinterModelos({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x41});
    AppendBytePosPrinterModelos(s, modelo == 2 ? 0x00 : 0x01);
    s += BytesPosPrinterModelos({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42});
    // Module sizes below 2 are raised to 2.
    AppendBytePosPrinterModelos(s, std::max(2, tamanhoModulo));
    s += BytesPosPrinterModelos({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x00});
    s += BytesPosPrinterModelos({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45});
    AppendBytePosPrinterModelos(s, nivelCorrecao + 1);
    s += BytesPosPrinterModelos({0x1D, 0x28, 0x6B});
    // The length counts the three bytes 31 50 31 as well as the data: 300 data bytes give 303,
    // sent as 47 then 1.
    AppendBytePosPrinterModelos(s, static_cast<int>((k + 3) % 256));
    AppendBytePosPrinterModelos(s, static_cast<int>((k + 3) / 256));
    s += BytesPosPrinterModelos({0x31, 0x50, 0x31});
    s += dados;
    s += BytesPosPrinterModelos({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x31});
    return s;
}

std::string TNiterePosPrinter::PaginaCodigo(core::IConfiguration& atributos) const {
    // The attribute "cp" wins over "code_page"; with neither present the table is "wpc1252".
    const std::string nome = atributos.GetStringDef("cp", atributos.GetStringDef("code_page", "wpc1252"));
    std::string s = BytesPosPrinterModelos({0x1B, 0x74});
    AppendBytePosPrinterModelos(s, IndicePaginaCodigo(nome));
    return s;
}

// ---- names and the print entry -------------------------------------------------

std::string NomeModeloPosPrinter(int indice) {
    // These numbers are shared with IndiceModeloPosPrinter and CriarPosPrinter, so the three must
    // change together.
    switch (indice) {
        case 0:
            return "DARUMA";
        case 1:
            return "ELGIN";
        case 2:
            return "BEMATECH";
        case 3:
            return "NITERE";
        default:
            return "";
    }
}

int IndiceModeloPosPrinter(std::string_view nome) {
    // The bound must match the names above. One step further, NomeModeloPosPrinter would return
    // "", and an empty model name would then be accepted instead of raising.
    for (int i = 0; i < 4; ++i) {
        const std::string n = NomeModeloPosPrinter(i);
        // Only the argument is folded to upper case, which works because the model names are upper
        // case: "elgin" gives 1. Comparing sizes first keeps std::equal from reading past the end
        // of the argument.
        if (n.size() == nome.size() && std::equal(n.begin(), n.end(), nome.begin(), [](char a, char b) {
                return a == ((b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : b);
            }))
            return i;
    }
    throw core::EArgumentoInvalido("Modelo de impressora inválido");
}

std::shared_ptr<IPosPrinter> CriarPosPrinter(int indice, std::shared_ptr<IPrintingDevice> dispositivo) {
    // Making the object already sends the start-up bytes, so the device must be open. The name
    // "ELGIN" (1) is served by TEpsonPosPrinter.
    switch (indice) {
        case 0:
            return std::make_shared<TDarumaPosPrinter>(std::move(dispositivo));
        case 1:
            return std::make_shared<TEpsonPosPrinter>(std::move(dispositivo));
        case 2:
            return std::make_shared<TBematechPosPrinter>(std::move(dispositivo));
        case 3:
            return std::make_shared<TNiterePosPrinter>(std::move(dispositivo));
        default:
            throw core::EArgumentoInvalido("Modelo de impressora inválido");
    }
}

void ImprimirTextoPosPrinter(core::IConfiguration& config, const std::string& texto,
                             const TAmbienteDispositivo& ambiente) {
    const auto logger = core::GetLogger();
    logger->Debug("Printing text...");
    std::shared_ptr<IPrintingDevice> dispositivo;
    const std::string tipo = config.GetStringDef("device.type", "SERIAL");
    // Compares ignoring the case of the configured value; the name passed in must be upper case.
    // The length test comes first so that a longer value cannot run past the end of the name.
    auto mesmo = [&](const char* nome) {
        return tipo.size() == std::char_traits<char>::length(nome) &&
               std::equal(tipo.begin(), tipo.end(), nome,
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    };
    if (mesmo("SERIAL")) {
        const int baud = config.GetIntegerDef("device.serial.baud", 9600);
        const int dataBits = config.GetIntegerDef("device.serial.databits", 8);
        const unsigned char paridade = StrToParidade(config.GetStringDef("dispositivos.serial.parity", "N"));
        const unsigned char stopBits = StrToStopBits(config.GetStringDef("dispositivos.serial.stopbits", "1"));
        const std::string porta = config.GetStringDef("device.serial.port", "COM1");
        dispositivo = std::make_shared<TSerialPrintingDevice>(porta, baud, dataBits, paridade, stopBits, 0, ambiente);
    } else if (mesmo("SPOOLER")) {
        dispositivo = std::make_shared<TSpoolerPrintingDevice>(config.GetStringDef("device.spooler.printer", ""));
    } else if (mesmo("FILE")) {
        dispositivo = std::make_shared<TFilePrintingDevice>(config.GetStringDef("device.file.filename", ""));
    } else {
        // Raised before any device exists, so there is nothing to close.
        throw core::EValidationError("O tipo de comunicação não foi informado corretamente");
    }
    logger->Debug("Opening printing device...");
    // Stays outside the try block: if opening fails, the error goes straight to the caller without
    // the closing steps or the wait.
    dispositivo->Open();
    // From here on the device is closed however the job ends.
    std::shared_ptr<IPosPrinter> impressora;
    // The printer goes first, since it holds its own reference to the device. Moving the pointer
    // into a local releases the job's reference on return even if Close raises. A device that is
    // no longer active is not closed again.
    auto fechar = [&] {
        impressora.reset();
        std::shared_ptr<IPrintingDevice> d = std::move(dispositivo);
        if (d->Active()) d->Close();
    };
    // The pause comes after closing, on success and after a failed job alike; zero or a negative
    // setting means no pause.
    auto esperar = [&] {
        const int espera = ambiente.esperas.AposTrabalho;
        if (espera > 0) std::this_thread::sleep_for(std::chrono::milliseconds(espera));
        logger->Debug("Device was closed succesfully");
    };
    try {
        logger->Debug("Creating printer...");
        // An unknown model name raises here with the device already open, which is why the lookup
        // sits inside the try block.
        const int modelo = IndiceModeloPosPrinter(config.GetStringDef("printer.escpos.model", "DARUMA"));
        // The pointer is copied, not moved, because fechar still needs it to close the device.
        impressora = CriarPosPrinter(modelo, dispositivo);
        logger->Debug("Printing...");
        impressora->ImprimirTexto(texto);
        logger->Debug("Document was printed succesfully");
    } catch (...) {
        // The job's own error is the one the caller sees, not a failure to close.
        try {
            fechar();
        } catch (...) {
        }
        esperar();
        throw;
    }
    // Outside the try block on purpose: after a good print, an error while closing reaches the
    // caller, and the wait is then skipped.
    fechar();
    esperar();
}

}  // namespace roderad
