#include "uWmsUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "ov_api/uExceptions.h"
#include "rtl/Format.h"

namespace wms {
namespace {

// One time zone read from its tzdata (TZif) file: the instants at which the
// offset changes and the offset from each of them on.
struct TZona {
    std::vector<std::int64_t> transicoes;     // UTC seconds, ascending
    std::vector<std::int32_t> deslocamentos;  // offset (seconds east of UTC) from transicoes[i] on
    std::int32_t inicial = 0;                 // offset before the first change
};

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint64_t Be64(const unsigned char* p) { return (std::uint64_t(Be32(p)) << 32) | Be32(p + 4); }

// Reads a TZif file (version 1 data, or the 64-bit data of version 2 and later).
bool LerZona(const std::string& arquivo, TZona& zona) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> dados((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto cabecalho = [&](std::size_t pos, std::uint32_t c[6]) {
        if (dados.size() < pos + 44 || std::memcmp(dados.data() + pos, "TZif", 4) != 0) return false;
        for (int i = 0; i < 6; ++i) c[i] = Be32(dados.data() + pos + 20 + 4 * i);
        return true;
    };
    // counts: isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    std::uint32_t c[6];
    if (!cabecalho(0, c)) return false;
    std::size_t pos = 44;
    int largura = 4;
    if (dados[4] >= '2') {
        // Skip the 32-bit block; the 64-bit one follows with its own header.
        pos += std::size_t(c[3]) * 5 + std::size_t(c[4]) * 6 + c[5] + std::size_t(c[2]) * 8 + c[1] + c[0];
        if (!cabecalho(pos, c)) return false;
        pos += 44;
        largura = 8;
    }
    const std::size_t timecnt = c[3], typecnt = c[4];
    if (typecnt == 0 || dados.size() < pos + timecnt * (largura + 1) + typecnt * 6) return false;
    const unsigned char* t = dados.data() + pos;
    const unsigned char* idx = t + timecnt * largura;
    const unsigned char* tipos = idx + timecnt;
    auto offsetDoTipo = [&](std::size_t i) { return static_cast<std::int32_t>(Be32(tipos + 6 * i)); };
    zona.transicoes.clear();
    zona.deslocamentos.clear();
    for (std::size_t i = 0; i < timecnt; ++i) {
        const std::int64_t instante =
            largura == 8 ? static_cast<std::int64_t>(Be64(t + 8 * i)) : static_cast<std::int32_t>(Be32(t + 4 * i));
        if (idx[i] >= typecnt) return false;
        zona.transicoes.push_back(instante);
        zona.deslocamentos.push_back(offsetDoTipo(idx[i]));
    }
    // Before the first change: the first standard-time type (the tzfile rule).
    zona.inicial = offsetDoTipo(0);
    for (std::size_t i = 0; i < typecnt; ++i)
        if (tipos[6 * i + 4] == 0) {
            zona.inicial = offsetDoTipo(i);
            break;
        }
    return true;
}

bool NomeValido(std::string_view nome) {
    if (nome.empty() || nome.front() == '/' || nome.find("..") != std::string_view::npos) return false;
    return std::all_of(nome.begin(), nome.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '/' ||
               ch == '_' || ch == '-' || ch == '+';
    });
}

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

const TZona& ZonaPorNome(std::string_view nome) {
    static std::map<std::string, TZona, std::less<>> cache;
    std::lock_guard lk(Trava());
    auto it = cache.find(nome);
    if (it != cache.end()) return it->second;
    TZona zona;
    if (!NomeValido(nome) || !LerZona("/usr/share/zoneinfo/" + std::string(nome), zona))
        throw core::EArgumentoInvalido(rtl::Format("Fuso horário desconhecido: %s", std::string(nome)));
    return cache.emplace(std::string(nome), std::move(zona)).first->second;
}

std::int64_t DeslocamentoNaZona(const TZona& zona, std::int64_t instante) {
    auto it = std::upper_bound(zona.transicoes.begin(), zona.transicoes.end(), instante);
    if (it == zona.transicoes.begin()) return zona.inicial;
    return zona.deslocamentos[static_cast<std::size_t>(it - zona.transicoes.begin() - 1)];
}

std::int64_t DeslocamentoDaMaquina(std::int64_t instante) {
    const std::time_t t = static_cast<std::time_t>(instante);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

int Campo(std::string_view texto, std::size_t inicio, std::size_t tamanho) {
    return rtl::StrToInt(texto.substr(inicio, tamanho));
}

}  // namespace

std::string DateTimeToWmsText(rtl::TDateTime value) {
    int y, m, d, h, n, s, z;
    rtl::DecodeDateTime(value, y, m, d, h, n, s, z);
    return rtl::Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", y, m, d, h, n, s);
}

rtl::TDateTime WmsTextToDateTime(std::string_view text) {
    if (text.size() < 19) {
        // Too short to hold every field: the conversion error, naming the text.
        throw rtl::EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    const int ano = Campo(text, 0, 4), mes = Campo(text, 5, 2), dia = Campo(text, 8, 2);
    const int hora = Campo(text, 11, 2), minuto = Campo(text, 14, 2), segundo = Campo(text, 17, 2);
    return rtl::EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0);
}

rtl::TDateTime UtcToLocal(rtl::TDateTime utc, std::string_view zona) {
    // Whole seconds of the instant (the values carry no milliseconds here).
    const std::int64_t instante = rtl::DateTimeToUnix(utc);
    const std::int64_t deslocamento =
        zona.empty() ? DeslocamentoDaMaquina(instante) : DeslocamentoNaZona(ZonaPorNome(zona), instante);
    return utc + static_cast<double>(deslocamento) / 86400.0;
}

}  // namespace wms
