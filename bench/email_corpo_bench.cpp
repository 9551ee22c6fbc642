// The e-mail body of a DAV: the body generator from the order's variables
// (factory, generator, the template file looked for beside the program, the
// built-in template, every tag replaced and escaped), beside a floor that does
// the same work bare in plain C++: the same file looked for with stat(), the
// same tags of the built-in template replaced in one pass, each value read
// from the same variables through the bundle's getters (the input as the
// document output hands it) and derived by hand (the number padded to ten
// digits, the company and phones lower-cased with the first letter of each
// word upper-cased over UTF-8, every value HTML-escaped). The values are made
// from the variables on every body, as the program must, not taken ready from
// a table.
//   EmailCorpo_Gerar  CorpoEmailPedido("V", variables)
//   EmailCorpo_Floor  the floor
// Then the ratio line: medians of batches of 1000 bodies, program and floor
// interleaved (which goes first alternates), after a check that both give the
// same bytes. EMAIL_CORPO_RODADAS sets the number of rounds (default 41).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ov_api/uBundle.h"
#include "roderad/pedido/uEnvioEmailPedido.h"
#include "roderad/pedido/uGeradorEmail.h"
#include "rtl/StrUtils.h"
#include "support/BenchReport.h"

namespace {

// The order's variables as the document output hands them to the body.
std::shared_ptr<core::IBundle> Variaveis() {
    static const std::map<std::string, std::string> v = {
        {"Pedido.Tipo", "V"},
        {"Pedido.DescrTipo", "DAV"},
        {"Pedido.DescrComplTipo", "Documento Auxiliar de Venda"},
        {"Pedido.Numero", "1234"},
        {"Pedido.NomeCliente", "JOSÉ DA CONCEIÇÃO ARAÚJO & FILHOS"},
        {"Pedido.NomeVendedor", "MARIA"},
        {"Cliente.Email", "jose@exemplo.com.br"},
        {"Empresa.Fantasia", "AUTO PEÇAS BREVANTO LTDA"},
        {"Empresa.Telefones", "(11) 3333-4444"},
    };
    auto b = core::TBundle::Create();
    for (const auto& [chave, valor] : v) b->SetString(chave, valor);
    return b;
}

// ---- the floor ----------------------------------------------------------------

void Escapar(std::string& saida, std::string_view texto) {
    std::size_t trecho = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char* e = nullptr;
        switch (texto[i]) {
            case '&':
                e = "&amp;";
                break;
            case '<':
                e = "&lt;";
                break;
            case '>':
                e = "&gt;";
                break;
            case '"':
                e = "&quot;";
                break;
            case '\'':
                e = "&#39;";
                break;
            default:
                continue;
        }
        saida.append(texto, trecho, i - trecho).append(e);
        trecho = i + 1;
    }
    saida.append(texto, trecho, texto.size() - trecho);
}

// Lower case with the first letter of each word (after blank, "-", "." or
// "_") upper case, over UTF-8: ASCII and the two-byte Latin-1 letters.
std::string PrimeirasMaiusculas(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    bool inicio = true;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c == 0xC3 && i + 1 < texto.size()) {
            unsigned char b = static_cast<unsigned char>(texto[i + 1]);  // U+00C0..U+00FF is C3 80..BF
            const bool maiuscula = b >= 0x80 && b <= 0x9E && b != 0x97;
            const bool minuscula = b >= 0xA0 && b <= 0xBE && b != 0xB7;
            if (inicio && minuscula) b = static_cast<unsigned char>(b - 0x20);
            if (!inicio && maiuscula) b = static_cast<unsigned char>(b + 0x20);
            saida += static_cast<char>(c);
            saida += static_cast<char>(b);
            ++i;
            inicio = false;
            continue;
        }
        char x = static_cast<char>(c);
        if (inicio && x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (!inicio && x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        saida += x;
        inicio = x == ' ' || x == '-' || x == '.' || x == '_';
    }
    return saida;
}

std::string CorpoPiso(core::IBundle& v, const std::string& pasta) {
    std::string caminho;
    caminho.reserve(pasta.size() + 32);
    caminho.append(pasta).append(roderad::TGeradorEmailDAV::ArquivoTemplate);
    struct stat info;
    if (::stat(caminho.c_str(), &info) == 0) std::abort();  // the bench has no template file
    const std::string_view modelo = roderad::TGeradorEmailDAV::TemplatePadrao;
    std::string html;
    html.reserve(modelo.size() + 256);
    std::size_t pos = 0;
    while (pos < modelo.size()) {
        const std::size_t inicio = modelo.find("<#", pos);
        if (inicio == std::string_view::npos) break;
        const std::size_t fim = modelo.find('>', inicio);
        html.append(modelo.substr(pos, inicio - pos));
        char nome[24];
        const std::size_t n = fim - inicio - 2;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = modelo[inicio + 2 + i];
            nome[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
        const std::string_view tag(nome, n);
        if (tag == "nomecliente") {
            Escapar(html, v.GetStringDef("Pedido.NomeCliente", ""));
        } else if (tag == "numeropedido") {
            Escapar(html, v.GetStringDef("Pedido.DescrTipo", "Ped"));
            char d[16];
            const auto r = std::to_chars(d, d + sizeof d, v.GetIntegerDef("Pedido.Numero", 0));
            const std::size_t quantos = static_cast<std::size_t>(r.ptr - d);
            if (quantos < 10) html.append(10 - quantos, '0');
            html.append(d, quantos);
        } else if (tag == "nomevendedor") {
            Escapar(html, v.GetStringDef("Pedido.NomeVendedor", ""));
        } else if (tag == "telefones") {
            Escapar(html, PrimeirasMaiusculas(v.GetStringDef("Empresa.Telefones", "")));
        } else if (tag == "nomeempresa") {
            Escapar(html, PrimeirasMaiusculas(v.GetStringDef("Empresa.Fantasia", "")));
        }
        pos = fim + 1;
    }
    html.append(modelo.substr(pos));
    return html;
}

// The program's folder, where the generator looks for the station's template.
const std::string& Pasta() {
    static const std::string pasta = rtl::ExtractFilePath(rtl::ProgramFileName());
    return pasta;
}

// ---- the two sides, apart so that a profiler can tell them ----------------------

[[gnu::noinline]] std::string CorpoPrograma(const std::shared_ptr<core::IBundle>& variaveis) {
    return roderad::CorpoEmailPedido("V", variaveis);
}

[[gnu::noinline]] std::string CorpoFloor(core::IBundle& variaveis) { return CorpoPiso(variaveis, Pasta()); }

void EmailCorpo_Gerar(benchmark::State& state) {
    const std::shared_ptr<core::IBundle> variaveis = Variaveis();
    for (auto _ : state) {
        std::string html = CorpoPrograma(variaveis);
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(EmailCorpo_Gerar)->Unit(benchmark::kMicrosecond);

void EmailCorpo_Floor(benchmark::State& state) {
    const std::shared_ptr<core::IBundle> variaveis = Variaveis();
    for (auto _ : state) {
        std::string html = CorpoFloor(*variaveis);
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(EmailCorpo_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::shared_ptr<core::IBundle> variaveis = Variaveis();
    const std::string corpo = CorpoPrograma(variaveis);
    if (CorpoFloor(*variaveis) != corpo) {
        std::printf("the floor's body differs from the program's\n");
        return 1;
    }
    const char* rodadasEnv = std::getenv("EMAIL_CORPO_RODADAS");
    const int rodadas = rodadasEnv ? std::max(1, std::atoi(rodadasEnv)) : 41;
    constexpr int kLote = 1000;
    std::size_t bytes = 0;
    // The first two rounds warm the caches.
    const benchsupport::Medians m = benchsupport::InterleavedMedians(
        rodadas, 2,
        [&] {
            for (int i = 0; i < kLote; ++i) bytes += CorpoPrograma(variaveis).size();
        },
        [&] {
            for (int i = 0; i < kLote; ++i) bytes += CorpoFloor(*variaveis).size();
        });
    std::printf("bytes: %zu\n", bytes);
    const bool ok = benchsupport::ReportBesideFloor("1000 DAV e-mail bodies: ", m.program, m.floor, 20.0, 1.2);
    return ok ? 0 : 1;
}
