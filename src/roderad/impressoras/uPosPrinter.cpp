/*
 * Turns receipt text with inline tags into control bytes and hands them to the printing device.
 * Text, style, font and alignment calls become tagged text that ConverterTags scans: a recognised
 * tag is replaced by its bytes, the rest is converted to the current code page. Barcodes sent
 * through ImprimirCodigoBarras skip that scan and go straight to EnviarBytes, where both paths
 * meet. The command table comandos_ must be filled before the first tag is converted, which is why
 * IniciarPadrao fills it and then resets. paginaAtual_ outlives each call, so a code page chosen
 * in one text governs the texts after it.
 */
#include "uPosPrinter.h"

#include <openssl/evp.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "devices/OutputFile.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"
#include "uPrintingDevice.h"

namespace roderad {

namespace {

const char* const kMsgConteudoInvalido = "Conteúdo inválido para geração do código de barras";

// Plain ASCII ranges, independent of the locale, so a byte of an accented UTF-8 letter never
// counts as part of a tag or attribute name.
bool IsWord(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds only A to Z; accented letters must match byte for byte.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Built byte by byte, so a 0x00 in the list is kept; a C string would end there.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    s.reserve(bytes.size());
    for (int b : bytes) s.push_back(static_cast<char>(b & 0xFF));
    return s;
}

void AppendByte(std::string& out, int b) { out.push_back(static_cast<char>(b & 0xFF)); }

// The offset of the first byte at or after `i` that is not ASCII (s.size()
// when there is none), eight bytes at a time.
std::size_t InicioNaoAscii(std::string_view s, std::size_t i) {
    // The mask has the top bit of each byte set, so one AND tells whether any of the eight bytes
    // is 0x80 or above, in either byte order.
    constexpr std::uint64_t kAlto = 0x8080808080808080ULL;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t palavra;
        // Copied out because the text may start at any address and a direct 64-bit read needs
        // alignment.
        std::memcpy(&palavra, s.data() + i, 8);
        if (palavra & kAlto) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    // The byte loop finds the exact position inside the block that stopped the fast loop, and also
    // covers a tail shorter than eight bytes.
    return i;
}

// A parsed tag: "<", optional "/", name, attribute part, ">".
struct TTag {
    bool fechamento = false;
    // Both views point into the text given to LerTag and live only as long as it does.
    std::string_view nome;
    std::string_view atributos;  // from the first blank after the name to before ">"
    std::size_t fim = 0;         // index just after ">"
};

// One attribute " name=digits" or " name=\"chars\"" at s[i]; `hifen` admits "-" in quoted values.
bool LerAtributo(std::string_view s, std::size_t& i, bool hifen) {
    // Works on a copy of the position: `i` moves only when the whole attribute was read, so on
    // false the caller still stands at the blank.
    if (i >= s.size() || s[i] != ' ') return false;
    std::size_t j = i + 1;
    const std::size_t inicioNome = j;
    while (j < s.size() && IsWord(s[j])) ++j;
    if (j == inicioNome || j >= s.size() || s[j] != '=') return false;
    ++j;
    // An unquoted value is digits only. In "ls=3x" the value ends at "3", and the next call then
    // refuses "x" because it is not a blank, so the whole tag is refused.
    if (j < s.size() && IsDigit(s[j])) {
        while (j < s.size() && IsDigit(s[j])) ++j;
    } else if (j < s.size() && s[j] == '"') {
        ++j;
        const std::size_t inicioValor = j;
        while (j < s.size() && (IsWord(s[j]) || (hifen && s[j] == '-'))) ++j;
        if (j == inicioValor || j >= s.size() || s[j] != '"') return false;
        ++j;
    } else {
        return false;
    }
    i = j;
    return true;
}

// Whether `s` (which ends with ">") is a plain tag or a tag with attributes.
bool LerTag(std::string_view s, TTag& tag, bool hifen) {
    // The shortest tag is three characters, such as "<c>". The closing ">" also stops the name
    // scan, since it is not a word character. On false, `tag` may be partly filled and must not be
    // used.
    if (s.size() < 3 || s[0] != '<' || s.back() != '>') return false;
    std::size_t i = 1;
    if (s[i] == '/') {
        tag.fechamento = true;
        ++i;
    }
    const std::size_t inicioNome = i;
    while (i < s.size() && IsWord(s[i])) ++i;
    if (i == inicioNome) return false;
    tag.nome = s.substr(inicioNome, i - inicioNome);
    const std::size_t inicioAtributos = i;
    // A closing tag takes no attributes: its name has to reach right up to the ">".
    if (tag.fechamento) return i == s.size() - 1;
    // Each pass consumes one attribute with its leading blank, so a blank just before the ">"
    // leaves an empty name and refuses the tag.
    while (i < s.size() - 1)
        if (!LerAtributo(s, i, hifen)) return false;
    tag.atributos = s.substr(inicioAtributos, s.size() - 1 - inicioAtributos);
    return true;
}

// The elements whose content, up to their closing tag, is an argument of the command and not text
// to print. Names are case-sensitive.
bool NomePareado(std::string_view n) {
    switch (n.size()) {
        case 2:
            return n == "im";
        case 4:
            return n == "UPCA" || n == "UPCE" || n == "EAN8";
        case 5:
            return n == "EAN13";
        case 6:
            return n == "qrcode" || n == "code39";
        case 7:
            return n == "code128";
        default:
            return false;
    }
}

// The command of a simple tag ("/" included for closing tags); -1 for none,
// -2 for "/bmp" (removed).
int ComandoSimples(bool fechamento, std::string_view n) {
    using C = TCustomPosPrinter;
    // The result is an index into comandos_, so negative values must be sorted out before the
    // table is read.
    if (n.size() == 1) {
        switch (n[0]) {
            case 'c':
                return fechamento ? C::cmdFimCondensado : C::cmdCondensado;
            case 'e':
                return fechamento ? C::cmdFimExpandido : C::cmdExpandido;
            case 's':
                return fechamento ? C::cmdFimDuploImpacto : C::cmdDuploImpacto;
            case 'n':
                return fechamento ? C::cmdFimNegrito : C::cmdNegrito;
            case 'u':
                return fechamento ? C::cmdFimSublinhado : C::cmdSublinhado;
            case 'i':
                return fechamento ? C::cmdFimItalico : C::cmdItalico;
            default:
                return -1;
        }
    }
    // Among longer names only "/bmp" is accepted as a closing tag; a stray "</gui>" or "</qrcode>"
    // gets -1 and is printed as it stands.
    if (fechamento) return n == "bmp" ? -2 : -1;
    if (n.size() == 2) {
        const char a = n[0], b = n[1];
        if (a == 'a' && b == 'd') return C::cmdDireita;
        if (a == 'a' && b == 'e') return C::cmdEsquerda;
        if (a == 'a' && b == 'c') return C::cmdCentro;
        if (a == 'f' && b == 'a') return C::cmdFonteA;
        if (a == 'f' && b == 'b') return C::cmdFonteB;
        if (a == 'r' && b == 's') return C::cmdReiniciar;
        if (a == 'b' && b == 'p') return C::cmdBP;
        return -1;
    }
    if (n == "gui") return C::cmdGuilhotina;
    if (n == "nul") return C::cmdNul;
    return -1;
}

// Rewrites the attribute part as a delimited list: ' cp="wpc1252" ls=31' becomes
// 'cp=wpc1252;ls=31'. Turning every blank into ";" is correct only because LerAtributo admits no
// blank inside a quoted value.
std::shared_ptr<core::IConfiguration> BundleAtributos(std::string_view parte) {
    std::string s(parte);
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        s.clear();
    else
        s = s.substr(b, s.find_last_not_of(' ') - b + 1);
    std::string t;
    t.reserve(s.size());
    for (char c : s) {
        if (c == '"') continue;
        t.push_back(c == ' ' ? ';' : c);
    }
    auto cfg = core::TConfiguration::Create();
    cfg->SetDelimitedText(t);
    return cfg;
}

// Every attribute name occurs within `lista`.
bool NomesDentroDe(core::IConfiguration& atributos, std::string_view lista) {
    const int n = atributos.Count();
    if (n == 0) return false;
    for (int i = 0; i < n; ++i)
        if (lista.find(atributos.KeyAt(i)) == std::string_view::npos) return false;
    return true;
}

// The long name's value serves as the default for the short one: with both present the short name
// wins, and `padrao` counts only when neither is there.
int LerInteiro(core::IConfiguration& a, std::string_view curto, std::string_view longo, int padrao) {
    return a.GetIntegerDef(curto, a.GetIntegerDef(longo, padrao));
}
std::string LerTexto(core::IConfiguration& a, std::string_view curto, std::string_view longo, std::string_view padrao) {
    return a.GetStringDef(curto, a.GetStringDef(longo, padrao));
}

// An empty text passes, so the callers check the length themselves.
bool TodosEm(std::string_view s, bool (*aceita)(char)) {
    for (char c : s)
        if (!aceita(c)) return false;
    return true;
}

bool Code39Char(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' || c == '+' || c == '-' ||
           c == '.' || c == '/';
}
bool CodabarMeio(char c) { return IsDigit(c) || c == '$' || c == '+' || c == '-' || c == '.' || c == '/' || c == ':'; }
bool CodabarPonta(char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); }
bool Digito(char c) { return IsDigit(c); }

// Gives the first eight bytes of the SHA-256 as 16 hexadecimal digits, enough to compare two sends
// in the log without the receipt's text appearing there.
std::string Digest(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned int i = 0; i < n && i < 8; ++i) {
        s.push_back(hex[md[i] >> 4]);
        s.push_back(hex[md[i] & 15]);
    }
    return s;
}

}  // namespace

// ---- barcode helpers ---------------------------------------------------------------

int TipoCodigoBarras(std::string_view nome) {
    // The position in this list is the type number, which CodigoBarras uses as an index into its
    // own table of command bytes. The two lists and the tcb constants must keep the same order.
    static const char* const nomes[] = {"UPCA", "UPCE", "EAN13", "EAN8", "code39", "codabar", "code93", "code128"};
    for (int i = 0; i < 8; ++i)
        if (SameText(nome, nomes[i])) return i;
    throw core::EValidationError("Tipo de código de barras inválido");
}

// The values add up: 1 for "A", 2 for "B", 3 for both. The match is exact, so "a" or "BA" gives 0,
// no text.
int PosicaoTextoCodigoBarras(std::string_view s) {
    if (s == "A") return 1;
    if (s == "B") return 2;
    if (s == "AB") return 3;
    return 0;
}

int FonteCodigoBarras(std::string_view s) { return s == "A" ? 0 : 1; }

// Throws on content the symbology cannot carry. The numeric types accept the content with or
// without its check digit, for example 12 or 13 digits for EAN13; whether a given check digit is
// correct is not tested. An unknown type is refused too, and CodigoBarras relies on that.
void ValidarConteudoCodigoBarras(int tipo, std::string_view c) {
    bool ok = false;
    const std::size_t n = c.size();
    switch (tipo) {
        case tcbUPCA:
            ok = (n == 11 || n == 12) && TodosEm(c, Digito);
            break;
        case tcbUPCE:
            ok = ((n >= 6 && n <= 8) || n == 11 || n == 12) && TodosEm(c, Digito);
            break;
        case tcbEAN13:
            ok = (n == 12 || n == 13) && TodosEm(c, Digito);
            break;
        case tcbEAN8:
            ok = (n == 7 || n == 8) && TodosEm(c, Digito);
            break;
        case tcbCode39:
            // "*" is not among the Code39Char characters, so it is accepted only as a pair around
            // the content: "*AB1*" passes, "A*B" does not.
            if (n >= 3 && c.front() == '*' && c.back() == '*' && TodosEm(c.substr(1, n - 2), Code39Char))
                ok = true;
            else
                ok = n >= 1 && TodosEm(c, Code39Char);
            break;
        case tcbCodabar:
            // The length is tested first, because front(), back() and n - 2 need a content that is
            // not empty.
            ok =
                n >= 3 && CodabarPonta(c.front()) && CodabarPonta(c.back()) && TodosEm(c.substr(1, n - 2), CodabarMeio);
            break;
        case tcbCode93:
            ok = n >= 1 && rtl::IsAscii(c);
            break;
        case tcbCode128:
            // Requires the code set prefix, "{A", "{B" or "{C", and at least one character after
            // it; "{B" alone is refused.
            ok = n >= 3 && c[0] == '{' && (c[1] == 'A' || c[1] == 'B' || c[1] == 'C') && rtl::IsAscii(c.substr(2));
            break;
        default:
            ok = false;
    }
    // The barcode command carries the length in one byte.
    if (!ok || n > 255) throw core::EValidationError(kMsgConteudoInvalido);
}

namespace {

// "{C" and the digits as code set C: each pair of digits becomes one byte of
// its value.
std::string EmparelharCodigoC(std::string_view conteudo) {
    // Starts after the two prefix characters. "{C12345" becomes "{C", the bytes 12 and 34, then
    // "{B5".
    std::string dados = "{C";
    std::size_t i = 2;
    for (; i + 1 < conteudo.size(); i += 2) {
        const std::string_view par = conteudo.substr(i, 2);
        if (!IsDigit(par[0]) || !IsDigit(par[1]))
            throw rtl::EConvertError("'" + std::string(par) + "' is not a valid integer value");
        // Two digits give 0 to 99, which fits the single byte code set C uses for a pair.
        AppendByte(dados, (par[0] - '0') * 10 + (par[1] - '0'));
    }
    if (i < conteudo.size()) {
        // Code set C holds pairs only: the last digit goes in code set B.
        if (!IsDigit(conteudo[i]))
            throw rtl::EConvertError("'" + std::string(1, conteudo[i]) + "' is not a valid integer value");
        dados += "{B";
        dados += conteudo[i];
    }
    return dados;
}

// Whether the character of a data text changes in the markup ("<", control characters).
bool MudaNoTexto(unsigned char c) { return c == '<' || (c < 0x20 && c != '\t' && c != '\r' && c != '\n'); }

}  // namespace

// Makes data harmless to the tag scan: "<" becomes kMenorLiteral, which AcrescentarNaPagina and
// QRCode turn back into "<" when the bytes are built. Control characters other than tab, CR and LF
// become "?". Use it on data placed inside tagged text, and only once the surrounding tags are
// kept out of it.
std::string TextoLiteral(std::string_view dado) {
    std::size_t i = 0;
    while (i < dado.size() && !MudaNoTexto(static_cast<unsigned char>(dado[i]))) ++i;
    if (i == dado.size()) return std::string(dado);
    // The runs between the characters that change are copied whole.
    std::string s;
    s.reserve(dado.size() + 8);
    // `inicio` is the start of the run not yet copied; it moves past each replaced character, so
    // the append after the loop adds just the remaining tail.
    std::size_t inicio = 0;
    for (; i < dado.size(); ++i) {
        const auto c = static_cast<unsigned char>(dado[i]);
        if (!MudaNoTexto(c)) continue;
        s.append(dado.substr(inicio, i - inicio));
        if (c == '<')
            s += kMenorLiteral;
        else
            s += '?';
        inicio = i + 1;
    }
    s.append(dado.substr(inicio));
    return s;
}

// The numbers have gaps and are not positions in the list. An unknown name gives 0, the same
// number as "pc437", so 0 does not tell whether the name was found.
int IndicePaginaCodigoPadrao(std::string_view nome) {
    static const std::pair<const char*, int> tabela[] = {
        {"pc437", 0},  {"katakana", 1}, {"pc850", 2},  {"pc860", 3},      {"pc863", 4},    {"pc865", 5},  {"pc851", 11},
        {"pc853", 12}, {"pc857", 13},   {"pc737", 14}, {"iso8859-7", 15}, {"wpc1252", 16}, {"pc866", 17}, {"pc852", 18},
        {"pc858", 19}, {"ku42", 20},    {"tis11", 21}, {"tis18", 26},     {"tcvn-3", 30}};
    for (const auto& [n, v] : tabela)
        if (nome == n) return v;
    return 0;
}

// ---- TCustomPosPrinter --------------------------------------------------------------

TCustomPosPrinter::TCustomPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo)
    : dispositivo_(std::move(dispositivo)) {}

TCustomPosPrinter::~TCustomPosPrinter() = default;

void TCustomPosPrinter::IniciarPadrao() {
    // The class name in the call selects this class's table whatever a derived class defines. It
    // has to come before Reiniciar, which looks up the bytes of "<rs>" in that table.
    TCustomPosPrinter::ComandosPadrao();
    Reiniciar();
}

void TCustomPosPrinter::ComandosPadrao() {
    // Where a style has an on and an off command ending in 0x31 and 0x30, the two must stay in
    // step, because DefinirEstilo sends one or the other every time.
    comandos_[cmdEsquerda] = Bytes({0x1B, 0x61, 0x30});
    comandos_[cmdCentro] = Bytes({0x1B, 0x61, 0x31});
    comandos_[cmdDireita] = Bytes({0x1B, 0x61, 0x32});
    comandos_[cmdBP] = Bytes({0x07});
    comandos_[cmdGuilhotina] = Bytes({0x1D, 0x56, 0x31});
    comandos_[cmdFonteA] = Bytes({0x1B, 0x4D, 0x30});
    comandos_[cmdFonteB] = Bytes({0x1B, 0x4D, 0x31});
    comandos_[cmdNegrito] = Bytes({0x1B, 0x45, 0x31});
    comandos_[cmdFimNegrito] = Bytes({0x1B, 0x45, 0x30});
    comandos_[cmdSublinhado] = Bytes({0x1B, 0x2D, 0x31});
    comandos_[cmdFimSublinhado] = Bytes({0x1B, 0x2D, 0x30});
    // An empty command still counts as known: the tag disappears from the output and sends
    // nothing, where an unknown tag would be printed as text.
    comandos_[cmdItalico] = "";
    comandos_[cmdFimItalico] = "";
    comandos_[cmdCondensado] = Bytes({0x1B, 0x0F});
    comandos_[cmdFimCondensado] = Bytes({0x12});
    comandos_[cmdExpandido] = "";
    comandos_[cmdFimExpandido] = "";
    comandos_[cmdDuploImpacto] = Bytes({0x1B, 0x47, 0x31});
    comandos_[cmdFimDuploImpacto] = Bytes({0x1B, 0x47, 0x30});
    // Built with an explicit length, since assigning the literal "\0" would store an empty string.
    comandos_[cmdNul] = std::string(1, '\0');
    comandos_[cmdReiniciar] = Bytes({0x1B, 0x40});
}

int TCustomPosPrinter::IndicePaginaCodigo(std::string_view nome) const { return IndicePaginaCodigoPadrao(nome); }

// Chooses how text is converted after the printer was switched to table `indice`. It has to agree
// with the numbers IndicePaginaCodigo gives, or accented letters come out as other characters.
rtl::CodePage TCustomPosPrinter::CodificacaoPaginaCodigo(int indice) const {
    using rtl::CodePage;
    switch (indice) {
        case 0:
            return CodePage::Cp437;
        case 1:
            return CodePage::Katakana;
        case 2:
            return CodePage::Cp850;
        case 3:
            return CodePage::Cp860;
        case 4:
            return CodePage::Cp863;
        case 5:
            return CodePage::Cp865;
        case 11:
            return CodePage::Cp851;
        case 13:
            return CodePage::Cp857;
        case 14:
            return CodePage::Cp737;
        case 15:
            return CodePage::Iso8859_7;
        case 16:
            return CodePage::Cp1252;
        case 17:
            return CodePage::Cp866;
        case 18:
            return CodePage::Cp852;
        case 19:
            return CodePage::Cp858;
        // Numbers that have a name but no conversion here, such as 12 (pc853), 20 (ku42) and 30
        // (tcvn-3), fall back to ASCII.
        default:
            return CodePage::Ascii;
    }
}

void TCustomPosPrinter::AcrescentarNaPagina(std::string& saida, std::string_view texto) const {
    if (paginaAtual_ == rtl::CodePage::Utf8) {
        // Text that is not UTF-8 throughout is read as Windows-1252 as a whole.
        if (texto.find(kMenorLiteral) == std::string_view::npos)
            saida += rtl::Utf8ToCodePage(texto, paginaAtual_);
        else
            saida += rtl::Utf8ToCodePage(rtl::StringReplace(texto, kMenorLiteral, "<"), paginaAtual_);
        return;
    }
    // Every other table converts character by character and keeps ASCII as
    // it is: runs of ASCII are copied, and only the runs of other bytes (which
    // hold every multi-byte character and the literal "<" whole) converted.
    std::size_t i = 0;
    // For "Pão" the loop copies "P", converts the two bytes of "ã" together and copies "o".
    while (i < texto.size()) {
        const std::size_t outro = InicioNaoAscii(texto, i);
        saida.append(texto, i, outro - i);
        if (outro == texto.size()) break;
        std::size_t fim = outro + 1;
        while (fim < texto.size() && static_cast<unsigned char>(texto[fim]) >= 0x80) ++fim;
        // The literal mark is replaced before the conversion, as its bytes are not ASCII and would
        // otherwise be converted as characters of the text.
        const std::string_view trecho = texto.substr(outro, fim - outro);
        if (trecho.find(kMenorLiteral) == std::string_view::npos)
            saida += rtl::Utf8ToCodePage(trecho, paginaAtual_);
        else
            saida += rtl::Utf8ToCodePage(rtl::StringReplace(trecho, kMenorLiteral, "<"), paginaAtual_);
        i = fim;
    }
}

std::string TCustomPosPrinter::PaginaCodigo(core::IConfiguration& atributos) const {
    const std::string nome = LerTexto(atributos, "cp", "code_page", "wpc1252");
    std::string s = Bytes({0x1D, 0xF9, 0x07});
    // The number comes from the same IndicePaginaCodigo that ConverterTags uses to choose the
    // conversion, which keeps printer and text on the same table.
    AppendByte(s, IndicePaginaCodigo(nome));
    return s;
}

// Builds five commands in a row: model, module size, error correction, storing the data, printing
// the stored symbol. The settings come before the data they apply to. Model and correction level
// are sent as offsets from 0x30, so model 2 goes out as 0x32.
std::string TCustomPosPrinter::QRCode(const std::string& dados, int nivelCorrecao, int modelo,
                                      int tamanhoModulo) const {
    const std::size_t k = dados.size();
    std::string s = Bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41});
    AppendByte(s, 0x30 + modelo);
    AppendByte(s, 0x00);
    s += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43});
    AppendByte(s, tamanhoModulo);
    s += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45});
    AppendByte(s, 0x30 + nivelCorrecao);
    s += Bytes({0x1D, 0x28, 0x6B});
    // The length, low byte first, counts the data and the three bytes 31 50 30 before it. With 300
    // bytes of data it is 303, sent as 0x2F 0x01.
    AppendByte(s, static_cast<int>((k + 3) % 256));
    AppendByte(s, static_cast<int>((k + 3) / 256));
    s += Bytes({0x31, 0x50, 0x30});
    s += dados;
    // The count of 3 covers 31 51 30; the final 0x0C stands outside the command.
    s += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x0C});
    return s;
}

std::string TCustomPosPrinter::CodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                                            const std::string& conteudo) const {
    // Must come first: it refuses any type outside the eight known ones, which keeps the index
    // into `tipos` within bounds.
    ValidarConteudoCodigoBarras(tipo, conteudo);
    static const int tipos[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x47, 0x48, 0x49};
    const int byteTipo = tipos[tipo];
    std::string dados = conteudo;
    // Only code set C is packed, and after validation, which expects the digits as text. Sets A
    // and B are sent as they came.
    if (tipo == tcbCode128 && conteudo.rfind("{C", 0) == 0) dados = EmparelharCodigoC(conteudo);
    std::string s = Bytes({0x1D, 0x68});
    AppendByte(s, altura);
    s += Bytes({0x1D, 0x77});
    AppendByte(s, larguraModulo);
    s += Bytes({0x1D, 0x66});
    AppendByte(s, fonte);
    s += Bytes({0x1D, 0x48});
    AppendByte(s, '0' + posicaoTexto);
    s += Bytes({0x1D, 0x6B});
    AppendByte(s, byteTipo);
    // These command bytes take a length before the data instead of an ending zero, so the data may
    // hold a zero byte, as the pair "00" in code set C does.
    if (byteTipo > 0x40) {
        // Counts the packed data, not the content received: "{C1234" is six characters but four
        // bytes here.
        AppendByte(s, static_cast<int>(dados.size()));
        s += dados;
    } else {
        s += dados;
        AppendByte(s, 0);
    }
    return s;
}

// Returns false when the tag is not one it knows or carries a foreign attribute, and ConverterTags
// then prints the tag as text. Invalid barcode content or a missing image throws instead, before
// anything of that text reaches the device.
bool TCustomPosPrinter::ComandoTagAtributos(std::string_view nome, std::string_view conteudo,
                                            core::IConfiguration& atributos, std::string& bytes) {
    if (nome == "set") {
        if (!NomesDentroDe(atributos, "ls,line_spacing,gui,cp,code_page")) return false;
        bytes.clear();
        if (atributos.ContainsKey("ls") || atributos.ContainsKey("line_spacing")) {
            bytes += Bytes({0x1B, 0x33});
            AppendByte(bytes, LerInteiro(atributos, "ls", "line_spacing", 31));
        }
        if (atributos.ContainsKey("cp") || atributos.ContainsKey("code_page")) bytes += PaginaCodigo(atributos);
        return true;
    }
    if (nome == "bmp") {
        if (!NomesDentroDe(atributos, "i,index,x,y")) return false;
        // The count of 6 covers 30 45, the two digits of the index, x and y. It holds only for
        // indexes 0 to 99: index 5 is written "05".
        bytes = Bytes({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45});
        bytes += rtl::Format("%.2d", LerInteiro(atributos, "i", "index", 0));
        AppendByte(bytes, atributos.GetIntegerDef("x", 1));
        AppendByte(bytes, atributos.GetIntegerDef("y", 1));
        return true;
    }
    // Shared by the barcode tags, whose defaults, height 50, module width 2, no text and font B,
    // equal those of the short ImprimirCodigoBarras.
    auto barras = [&](int tipo, const std::string& dados) {
        const int altura = LerInteiro(atributos, "h", "height", 50);
        const int largura = LerInteiro(atributos, "mw", "module_width", 2);
        const int posicao = PosicaoTextoCodigoBarras(LerTexto(atributos, "tp", "text_position", "N"));
        const int fonte = FonteCodigoBarras(LerTexto(atributos, "ff", "font_family", "B"));
        bytes = CodigoBarras(tipo, altura, largura, posicao, fonte, dados);
    };
    if (nome == "code128") {
        // Puts the code set prefix before the content: charset "B" with "AB1" gives "{BAB1".
        // Without a charset it is "{C", so the content must then be digits.
        std::string dados;
        if (atributos.ContainsKey("cs") || atributos.ContainsKey("charset"))
            dados = "{" + LerTexto(atributos, "cs", "charset", "C");
        else
            dados = "{C";
        dados += conteudo;
        barras(tcbCode128, dados);
        return true;
    }
    if (std::string_view("code39,code93,UPCA,UPCE,EAN13,EAN8").find(nome) != std::string_view::npos) {
        barras(TipoCodigoBarras(nome), std::string(conteudo));
        return true;
    }
    if (nome == "qrcode") {
        // A tag's bytes are sent without code page conversion, so the literal mark has to be
        // turned back here; accented letters enter the symbol as the bytes they came in.
        bytes = QRCode(rtl::StringReplace(conteudo, kMenorLiteral, "<"),
                       LerInteiro(atributos, "ecl", "error_correction_level", 0),
                       LerInteiro(atributos, "m", "model", 2), LerInteiro(atributos, "ms", "module_size", 4));
        return true;
    }
    if (nome == "im") {
        if (atributos.Count() != 0) return false;
        bytes = ImagemRaster(std::string(conteudo));
        return true;
    }
    return false;
}

// Reads a BMP file into a black and white dot map and writes it as horizontal bands 24 dots high.
// The size and the dots are kept in members that each image overwrites.
std::string TCustomPosPrinter::ImagemRaster(const std::string& arquivo) {
    const QString nome = QString::fromStdString(arquivo);
    // Tested apart from the loading, so that a missing file and an unreadable bitmap raise
    // different exceptions.
    if (!QFileInfo(nome).isFile())
        throw devices::EFOpenError("Cannot open file \"" + arquivo + "\". No such file or directory");
    QImage imagem;
    if (!imagem.load(nome, "BMP")) throw EInvalidGraphic("Bitmap image is not valid");
    // Fixes three bytes per pixel in the order red, green, blue, which the 3 * x offsets below
    // depend on.
    imagem = imagem.convertToFormat(QImage::Format_RGB888);
    largura_ = imagem.width();
    altura_ = imagem.height();
    pontos_.assign(static_cast<std::size_t>(largura_) * static_cast<std::size_t>(altura_), false);
    for (int y = 0; y < altura_; ++y) {
        // Rows are fetched one at a time because QImage may pad each of them to a 4-byte boundary.
        const uchar* linha = imagem.constScanLine(y);
        for (int x = 0; x < largura_; ++x) {
            const long double r = linha[3 * x], g = linha[3 * x + 1], b = linha[3 * x + 2];
            // Weighted brightness, truncated: pure red gives 76. A pixel becomes a printed dot
            // when its value lies below limiar_.
            const int luminancia = static_cast<int>(0.3L * r + 0.59L * g + 0.11L * b);
            pontos_[static_cast<std::size_t>(y) * largura_ + x] = luminancia < limiar_;
        }
    }
    // Sets the line spacing to 24, the band height, so the line end after each band moves the
    // paper exactly one band and no white gaps appear.
    std::string s = Bytes({0x1B, 0x33, 0x18});
    // The last band may reach past the image: 50 rows take three bands, the third with two real
    // rows and the rest blank.
    for (int faixa = 0; faixa < altura_; faixa += 24) {
        s += Bytes({0x1B, 0x2A, 0x21});
        // The width in dots, low byte first: 384 goes out as 0x80 0x01.
        AppendByte(s, largura_ % 256);
        AppendByte(s, largura_ / 256);
        for (int x = 0; x < largura_; ++x) {
            for (int k = 0; k < 3; ++k) {
                int b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    // Each column is three bytes from top to bottom, the highest bit being the
                    // uppermost dot. In the band starting at row 24, k = 1 and bit = 2 address row
                    // 34 with mask 0x20.
                    const int y = faixa + 8 * k + bit;
                    if (y < altura_ && pontos_[static_cast<std::size_t>(y) * largura_ + x]) b |= 0x80 >> bit;
                }
                AppendByte(s, b);
            }
        }
        s += "\r\n";
    }
    // Leaves the spacing at 30, not at its earlier value: a spacing chosen before the image has to
    // be set again.
    s += Bytes({0x1B, 0x33, 0x1E});
    return s;
}

// One pass from left to right. `p` is the position examined and `pendente` the start of the text
// not yet written; refusing a candidate only moves `p`, so its characters stay in the pending text
// and are printed.
std::string TCustomPosPrinter::ConverterTags(std::string_view texto) {
    constexpr std::size_t npos = std::string_view::npos;
    std::string saida;
    saida.reserve(texto.size() + texto.size() / 4);
    std::size_t pendente = 0;  // start of the text not yet sent
    // Writes the pending text before the tag's bytes, using the code page still in force. Callers
    // therefore change paginaAtual_ only after calling it.
    auto emitir = [&](std::size_t inicio, std::size_t fim, std::string_view bytes) {
        if (inicio > pendente) AcrescentarNaPagina(saida, texto.substr(pendente, inicio - pendente));
        saida += bytes;
        pendente = fim;
    };
    // Searches whose answer holds for every later start, kept so that a run
    // of "<" or of unclosed elements is scanned once: the first ">", CR or LF
    // at or after `desde`, and the first line feed at or after `desde`.
    struct TBusca {
        std::size_t desde = npos;
        std::size_t achado = npos;
    };
    TBusca fimTag, novaLinha;
    auto primeiroDe = [&](TBusca& b, std::size_t desde, auto&& eh) {
        // A kept answer is valid when its search began at or before `desde` and its hit is not
        // behind it. A search from 5 that found 40 serves a start at 12, but not one at 41.
        if (b.desde != npos && b.desde <= desde && (b.achado == npos || b.achado >= desde)) return b.achado;
        std::size_t i = desde;
        while (i < texto.size() && !eh(texto[i])) ++i;
        b.desde = desde;
        b.achado = i < texto.size() ? i : npos;
        return b.achado;
    };
    // The first closing tag of each paired element at or after a start.
    struct TFechamento {
        std::string_view nome;
        TBusca busca;
    };
    std::vector<TFechamento> fechamentos;
    auto primeiroFechamento = [&](std::string_view nome, std::size_t desde) {
        TFechamento* f = nullptr;
        for (auto& x : fechamentos)
            if (x.nome == nome) f = &x;
        if (!f) f = &fechamentos.emplace_back(TFechamento{nome, {}});
        TBusca& b = f->busca;
        if (b.desde != npos && b.desde <= desde && (b.achado == npos || b.achado >= desde)) return b.achado;
        // The closing tag must match exactly, without blanks. Elements do not nest: the first
        // closing tag ends the content.
        const std::string fechamento = "</" + std::string(nome) + ">";
        b.desde = desde;
        b.achado = texto.find(fechamento, desde);
        return b.achado;
    };

    std::size_t p = 0;
    std::string bytes;
    while (p + 1 < texto.size()) {
        if (texto[p] != '<') {
            const std::size_t prox = texto.find('<', p + 1);
            if (prox == npos) break;
            p = prox;
            continue;
        }
        // The candidate ends at the first ">" on the same line.
        const std::size_t q = primeiroDe(fimTag, p + 1, [](char c) { return c == '>' || c == '\r' || c == '\n'; });
        TTag tag;
        // Moves a single character on, since a real tag may begin inside the refused stretch: in
        // "a < b <n>" the first candidate is "< b <n>", and "<n>" is found afterwards.
        if (q == npos || texto[q] != '>' || !LerTag(texto.substr(p, q - p + 1), tag, true)) {
            ++p;
            continue;
        }
        tag.fim = q + 1;
        const bool pareado = !tag.fechamento && NomePareado(tag.nome);
        // Paired elements go on to the attribute path even without attributes, because their
        // content still has to be read.
        if (tag.fechamento || (tag.atributos.empty() && !pareado)) {
            const int cmd = ComandoSimples(tag.fechamento, tag.nome);
            if (cmd == -1) {
                ++p;
                continue;
            }
            emitir(p, tag.fim,
                   cmd == -2 ? std::string_view() : std::string_view(comandos_[static_cast<std::size_t>(cmd)]));
            // The reset brings back the table the printer starts with.
            if (cmd == cmdReiniciar) paginaAtual_ = rtl::CodePage::Cp1252;
            p = tag.fim;
            continue;
        }
        std::size_t fim = tag.fim;
        std::string_view conteudo;
        if (pareado) {
            const std::size_t f = primeiroFechamento(tag.nome, tag.fim);
            // Without a closing tag the opening one is ordinary text.
            if (f == npos) {
                ++p;
                continue;
            }
            conteudo = texto.substr(tag.fim, f - tag.fim);
            const std::size_t linha = primeiroDe(novaLinha, tag.fim, [](char c) { return c == '\n'; });
            TTag estrito;
            // A paired element must close before the next line feed, and its opening tag is read
            // again under the stricter rule that forbids "-" in quoted values. Failing either, it
            // is printed as text.
            if ((linha != npos && linha < f) || !LerTag(texto.substr(p, tag.fim - p), estrito, false)) {
                ++p;
                continue;
            }
            // The closing tag is three characters longer than the name: nine for "</qrcode>".
            fim = f + tag.nome.size() + 3;
        }
        const auto atributos = BundleAtributos(tag.atributos);
        bytes.clear();
        if (!ComandoTagAtributos(tag.nome, conteudo, *atributos, bytes)) {
            ++p;
            continue;
        }
        // Comes before the page change below: text in front of a "set" tag still belongs to the
        // old table.
        emitir(p, fim, bytes);
        if (tag.nome == "set" && (atributos->ContainsKey("cp") || atributos->ContainsKey("code_page")))
            paginaAtual_ =
                CodificacaoPaginaCodigo(IndicePaginaCodigo(LerTexto(*atributos, "cp", "code_page", "wpc1252")));
        p = fim;
    }
    // The rest after the last tag, or the whole text when it had none.
    if (pendente < texto.size()) AcrescentarNaPagina(saida, texto.substr(pendente));
    return saida;
}

// ---- IPosPrinter ------------------------------------------------------------------

void TCustomPosPrinter::EnviarBytes(const std::string& bytes) {
    // Both sending paths end here. The digest is computed only at debug level, and the log
    // receives size and digest, never the content.
    const auto logger = core::GetLogger();
    if (logger && logger->GetLevel() >= core::LogLevel::Debug)
        logger->Debug("Texto enviado p/ impressora: " + std::to_string(bytes.size()) + " bytes, sha256 " +
                      Digest(bytes));
    dispositivo_->Write(bytes);
}

void TCustomPosPrinter::ImprimirTexto(const std::string& texto) { EnviarBytes(ConverterTags(texto)); }

// The style is not undone after the text; it stays until another call changes it.
void TCustomPosPrinter::ImprimirTexto(const std::string& texto, int estilo) {
    DefinirEstilo(estilo);
    ImprimirTexto(texto);
}

// Tags are looked for after formatting, so a "<" in an argument can start one. Pass data through
// TextoLiteral first.
void TCustomPosPrinter::ImprimirTextoFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args) {
    ImprimirTexto(rtl::FormatV(formato, args));
}

void TCustomPosPrinter::ImprimirTextoFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args,
                                         int estilo) {
    DefinirEstilo(estilo);
    ImprimirTextoFmt(formato, args);
}

void TCustomPosPrinter::ImprimirLinha(const std::string& texto) { ImprimirTexto(texto + "\r\n"); }

void TCustomPosPrinter::ImprimirLinha(const std::string& texto, int estilo) {
    DefinirEstilo(estilo);
    ImprimirLinha(texto);
}

void TCustomPosPrinter::ImprimirLinhaFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args) {
    ImprimirTexto(rtl::FormatV(std::string(formato) + "\r\n", args));
}

void TCustomPosPrinter::ImprimirLinhaFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args,
                                         int estilo) {
    DefinirEstilo(estilo);
    ImprimirLinhaFmt(formato, args);
}

// Goes through the tag and not directly to the device, because ConverterTags also puts
// paginaAtual_ back to Windows-1252 when it meets "<rs>".
void TCustomPosPrinter::Reiniciar() { ImprimirTexto("<rs>"); }

void TCustomPosPrinter::ImprimirCodigoBarras(int tipo, const std::string& conteudo) {
    ImprimirCodigoBarras(tipo, 50, 2, 0, 1, conteudo);
}

// The content is never scanned for tags, so it must not be passed through TextoLiteral.
void TCustomPosPrinter::ImprimirCodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                                             const std::string& conteudo) {
    EnviarBytes(CodigoBarras(tipo, altura, larguraModulo, posicaoTexto, fonte, conteudo));
}

// The text has to be a single line, as ConverterTags accepts a paired element only without a line
// feed inside.
void TCustomPosPrinter::ImprimirQRCode(const std::string& texto) {
    // The text is data: a "</qrcode>" in it ends nothing.
    ImprimirTexto(rtl::Format("<qrcode>%s</qrcode>", TextoLiteral(texto)));
}

void TCustomPosPrinter::Alinhar(int alinhamento) {
    switch (alinhamento) {
        case 0:
            ImprimirTexto("<ae>");
            break;
        case 1:
            ImprimirTexto("<ac>");
            break;
        case 2:
            ImprimirTexto("<ad>");
            break;
        default:
            break;
    }
}

// Sends all four styles each time, on or off, so the result does not depend on what was active
// before.
void TCustomPosPrinter::DefinirEstilo(int estilo) {
    ImprimirTexto((estilo & EstiloSublinhado) ? "<u>" : "</u>");
    ImprimirTexto((estilo & EstiloNegrito) ? "<n>" : "</n>");
    ImprimirTexto((estilo & EstiloDuploImpacto) ? "<s>" : "</s>");
    ImprimirTexto((estilo & EstiloItalico) ? "<i>" : "</i>");
}

void TCustomPosPrinter::DefinirFonte(int fonte) {
    if (fonte == 0)
        ImprimirTexto("<fa>");
    else if (fonte == 1)
        ImprimirTexto("<fb>");
}

// Expects 0 to 255: a tag value takes no minus sign, and the command carries the spacing in one
// byte.
void TCustomPosPrinter::DefinirEspacamento(int pontos) { ImprimirTexto("<set ls=" + std::to_string(pontos) + ">"); }

// Finds a name for the number and sends it as a tag, so that paginaAtual_ changes together with
// the printer. A number no name yields sends nothing.
void TCustomPosPrinter::DefinirPaginaCodigo(unsigned char pagina) {
    static const char* const nomes[] = {"pc437", "katakana", "pc850", "pc860",     "pc863",   "pc865", "pc851",
                                        "pc853", "pc857",    "pc737", "iso8859-7", "wpc1252", "pc866", "pc852",
                                        "pc858", "ku42",     "tis11", "tis18",     "tcvn-3",  "utf-8", "pc864"};
    // The first match wins. Names missing from the base table also yield 0 there, so "pc437" has
    // to stay ahead of them.
    for (const char* nome : nomes)
        if (IndicePaginaCodigo(nome) == pagina) {
            ImprimirTexto(std::string("<set cp=\"") + nome + "\">");
            return;
        }
}

// The argument does not alter the command: either value sends the bytes stored for "<gui>".
void TCustomPosPrinter::Cortar(bool) { ImprimirTexto("<gui>"); }

}  // namespace roderad
