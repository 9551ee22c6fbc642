/*
 * Turns result codes into messages and exceptions, parses date-time texts, cleans free text for
 * XML and writes local times with their UTC offset. Both table lookups scan MensagensRetorno() and
 * give an empty string for an unlisted code. Of the two date parsers, one reads fixed columns,
 * while the other walks from separator to separator and accepts null and unpadded fields. The
 * offset helpers build on each other, from minutes to text to a full timestamp.
 */
#include "uNFe_Util.h"

#include <cstdlib>
#include <ctime>

#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uNFe_Globals.h"

namespace nfe {

namespace {

std::string MensagemErro(int codigo, const std::string& mensagem, int ambiente) {
    // The precision pads the code to three digits, so 7 prints as 007 and 135 is unchanged.
    return rtl::Format("Erro: %.3d-%s\r\nAmbiente: %d", codigo, mensagem, ambiente);
}

std::string MensagemDaTabela(int codigo, int ambiente) {
    std::string m;
    // The scan does not stop at a match, so for a code listed twice the last row wins, as in
    // MensagemRetorno.
    for (const TnfeMensRetorno& r : MensagensRetorno())
        if (r.Codigo == codigo) m = MensagemErro(codigo, std::string(r.Mensagem), ambiente);
    return m;
}

[[noreturn]] void DataInvalida(const std::string& texto) {
    throw rtl::EConvertError("'" + texto + "' is not a valid date and time");
}

// The digits of texto[pos, pos+n) as a number; EConvertError otherwise.
int Numero(const std::string& texto, size_t pos, size_t n) {
    // The size test comes first because substr throws std::out_of_range when pos is past the end;
    // short text must end in EConvertError instead.
    const std::string parte = pos < texto.size() ? texto.substr(pos, n) : std::string();
    if (parte.empty()) throw rtl::EConvertError("'' is not a valid integer value");
    for (char c : parte)
        if (c < '0' || c > '9') throw rtl::EConvertError("'" + parte + "' is not a valid integer value");
    return std::atoi(parte.c_str());
}

}  // namespace

ENfeException::ENfeException(int codigo, const std::string& mensagem, int ambiente, std::string xml)
    : EnfeXmlError(MensagemErro(codigo, mensagem, ambiente), std::move(xml)), codigo_(codigo), ambiente_(ambiente) {}

// An unlisted code leaves the message empty, yet codigo_ and ambiente_ still hold the values
// passed in.
ENfeException::ENfeException(int codigo, int ambiente, std::string xml)
    : EnfeXmlError(MensagemDaTabela(codigo, ambiente), std::move(xml)), codigo_(codigo), ambiente_(ambiente) {}

// The base class is initialised before resposta_, so the message is built from the text before it
// is moved away.
ENfeRespostaInvalida::ENfeRespostaInvalida(std::string resposta)
    : rtl::Exception("NF-E: O servidor retornou uma resposta inválida: " + resposta), resposta_(std::move(resposta)) {}

std::string MensagemRetorno(int codigo) {
    std::string m;
    for (const TnfeMensRetorno& r : MensagensRetorno())
        if (r.Codigo == codigo) m = std::string(r.Mensagem);
    return m;
}

// Reads by position and ignores the separators and whatever follows the seconds: in
// "2024-03-05T14:07:09-03:00" the hour is at 11 and the offset is dropped, not applied.
rtl::TDateTime DataHoraNFeParaDateTime(const std::string& texto) {
    return rtl::EncodeDateTime(Numero(texto, 0, 4), Numero(texto, 5, 2), Numero(texto, 8, 2), Numero(texto, 11, 2),
                               Numero(texto, 14, 2), Numero(texto, 17, 2), 0);
}

rtl::Variant DataHoraXmlParaVariant(const rtl::Variant& valor) {
    if (rtl::VarIsNull(valor)) return rtl::Variant::Null();
    std::string s = rtl::VarToStr(valor);
    if (const auto t = s.find('T'); t != std::string::npos) s[t] = ' ';
    // Nineteen characters hold "2024-03-05 14:07:09", so a fraction or offset after a fully padded
    // time is cut off.
    s = s.substr(0, 19);
    // yyyy-m-d h:n[:s]
    int partes[6] = {0, 0, 0, 0, 0, 0};
    int n = 0;
    size_t i = 0;
    const char separadores[] = {'-', '-', ' ', ':', ':'};
    while (n < 6) {
        size_t ini = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        // Rejects an empty field, such as after a trailing separator, and caps the digits at four,
        // which keeps atoi within range.
        if (i == ini || i - ini > 4) DataInvalida(s);
        partes[n++] = std::atoi(s.substr(ini, i - ini).c_str());
        if (i >= s.size()) break;
        // Testing n > 5 first keeps the index inside the five separators once the seconds have
        // been read.
        if (n > 5 || s[i] != separadores[n - 1]) DataInvalida(s);
        ++i;
    }
    // Seconds may be missing and stay 0, but a date without hour and minute is refused.
    if (n < 5 || i < s.size()) DataInvalida(s);
    rtl::TDateTime dt;
    if (!rtl::TryEncodeDateTime(partes[0], partes[1], partes[2], partes[3], partes[4], partes[5], 0, dt))
        DataInvalida(s);
    return rtl::Variant::FromDate(dt);
}

// Escapes markup, so cleaning a text twice would turn "&amp;" into "&amp;amp;". Line breaks vanish
// without leaving a space.
std::string LimparTextoNFe(const std::string& texto, bool colapsarEspacos) {
    const std::string cp = rtl::Utf8ToCp1252(texto);
    std::string r;
    r.reserve(cp.size());
    // In Windows-1252 each accented letter is one byte; unsigned char keeps bytes above 127
    // positive so that they match the cases.
    for (unsigned char c : cp) {
        switch (c) {
            case 9:
                r += "  ";
                break;
            case 10:
            case 13:
                break;
            case 34:
                r += "&quot;";
                break;
            case 35:
                r += '.';
                break;
            case 38:
                r += "&amp;";
                break;
            case 39:
                r += "&#39;";
                break;
            case 60:
                r += "&lt;";
                break;
            case 62:
                r += "&gt;";
                break;
            case 150:
                r += '-';
                break;
            case 170:
                r += 'a';
                break;
            case 176:
            case 186:
                r += 'o';
                break;
            case 192:
            case 193:
            case 194:
            case 195:
                r += 'A';
                break;
            case 199:
                r += 'C';
                break;
            case 201:
            case 202:
                r += 'E';
                break;
            case 205:
                r += 'I';
                break;
            case 211:
            case 212:
            case 213:
                r += 'O';
                break;
            case 218:
            case 219:
            case 220:
                r += 'U';
                break;
            case 224:
            case 225:
            case 226:
            case 227:
                r += 'a';
                break;
            case 231:
                r += 'c';
                break;
            case 233:
            case 234:
                r += 'e';
                break;
            case 237:
                r += 'i';
                break;
            case 243:
            case 244:
            case 245:
                r += 'o';
                break;
            case 250:
            case 251:
            case 252:
                r += 'u';
                break;
            default:
                r += static_cast<char>(c);
        }
    }
    r = rtl::Trim(r);
    if (colapsarEspacos) {
        std::string c;
        c.reserve(r.size());
        for (char ch : r)
            if (!(ch == ' ' && !c.empty() && c.back() == ' ')) c += ch;
        r = std::move(c);
    }
    return rtl::Cp1252ToUtf8(r);
}

int DiferencaFusoMinutos() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    // tm_gmtoff counts seconds east of UTC: -10800 gives -180.
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::string FusoHorarioTexto() {
    const int m = DiferencaFusoMinutos();
    // The sign is split off because dividing -30 by 60 gives 0 and would lose it; this way it
    // prints "-00:30".
    const int a = m < 0 ? -m : m;
    return rtl::Format("%s%.2d:%.2d", m < 0 ? "-" : "+", a / 60, a % 60);
}

std::string DataHoraComFuso(rtl::TDateTime dataHora) {
    // In this format nn means minutes, as mm is the month. The offset is the one in force at the
    // call, whatever dataHora holds.
    return rtl::FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", dataHora) + FusoHorarioTexto();
}

std::string DataHoraEventoNFe() { return DataHoraComFuso(rtl::Now()); }

}  // namespace nfe
