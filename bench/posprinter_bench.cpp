// Receipt printing: the tag conversion of a thermal DAV of 50 items (about 250
// lines, one code128 barcode) and the whole print entry to a file device,
// beside a floor that does the same conversion bare in plain C++.
//   PosPrinter_ConverterTags   TCustomPosPrinter::ConverterTags on the ELGIN set
//   PosPrinter_FloorLookup     the floor: one pass, each "<...>" looked up in a
//                              table of the same tags' bytes (the model's command
//                              strings, ready as the printer object has them),
//                              the barcode element's attributes read by hand and
//                              its command built from them and its content, the
//                              text between tags converted to Windows-1252 with
//                              the literal "<" sign put back, as the program must
//                              (the barcode and the literal sign are done bare
//                              here; the element's bytes are not taken ready)
//   PosPrinter_ImprimirArquivo ImprimirTextoPosPrinter to a file, waits set to 0
// Then the ratio line of the conversion: medians of batches of 20 conversions,
// program and floor interleaved (which goes first alternates), after a check
// that both give the same bytes. POSPRINTER_RODADAS sets the number of rounds
// (default 41).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "ov_api/uBundle.h"
#include "roderad/impressoras/uPosPrinterModelos.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "support/BenchReport.h"

namespace {

using namespace roderad;

std::string TextoDav() {
    std::string t;
    t += "<ac><n>AUTO PEÇAS BREVANTO LTDA</n>\r\n";
    t += "<c>Rua das Acácias, 120 - Centro - São José</c>\r\n";
    t += "CNPJ 12.345.678/0001-90  IE 123.456.789\r\n";
    t += "<ae>------------------------------------------------\r\n";
    t += "<n>DAV Nº 0000001234</n>  Emissão 14/12/2026 10:31\r\n";
    t += "Cliente: JOSÉ DA CONCEIÇÃO ARAÚJO\r\n";
    t += "------------------------------------------------\r\n";
    for (int i = 1; i <= 50; ++i) {
        t += rtl::Format("<n>%.3d</n> %-13s %s\r\n", i, "7891234567895", "PASTILHA DE FREIO DIANTEIRA CERÂMICA");
        t += rtl::Format("<c>Marca: FRASLE  Loc.: A-%d  Ref.: PD/%d</c>\r\n", i, 1000 + i);
        t += rtl::Format("%10s UN x %12s = %12s\r\n", "2,000", "R$ 189,90", "R$ 379,80");
        t += "<c>Desconto: 0,00%  Acréscimo: 0,00</c>\r\n";
        t += "\r\n";
    }
    t += "------------------------------------------------\r\n";
    t += "<ad><n>TOTAL R$ 18.990,00</n>\r\n";
    t += "<ac><code128 cs=\"A\" h=70>DAV0000001234</code128>\r\n";
    t += "<ae>Vendedor: MARIA  Caixa: 01\r\n";
    t += "<gui>";
    return t;
}

const std::string& Texto() {
    static const std::string t = TextoDav();
    return t;
}

class TNulo : public TCustomPrintingDevice {
protected:
    void DoOpen() override {}
    void DoWrite(std::string_view b) override { benchmark::DoNotOptimize(b.data()); }
    void DoClose() override {}
};

// The floor's table: each simple tag of the text and its bytes.
std::unordered_map<std::string_view, std::string> TabelaTags(TEpsonPosPrinter& p) {
    std::unordered_map<std::string_view, std::string> tabela;
    for (const char* tag : {"<ac>", "<ae>", "<ad>", "<n>", "</n>", "<c>", "</c>", "<gui>"})
        tabela.emplace(tag, p.ConverterTags(tag));
    return tabela;
}

void TextoCp1252(std::string& out, std::string_view texto) {
    if (texto.find(kMenorLiteral) == std::string_view::npos) {
        out += rtl::Utf8ToCp1252(texto);
        return;
    }
    std::string t(texto);
    for (std::size_t i = 0; (i = t.find(kMenorLiteral, i)) != std::string::npos; ++i) t.replace(i, 3, "<");
    out += rtl::Utf8ToCp1252(t);
}

// A code128 element "<code128 cs=\"A\" h=70>content</code128>": the ESC/POS
// barcode command from its attributes (defaults: code set C, height 50, module
// width 2, no text, font B).
bool Code128(std::string_view atributos, std::string_view conteudo, std::string& out) {
    char codigo = 'C';
    int altura = 50;
    int modulo = 2;
    while (!atributos.empty()) {
        const std::size_t b = atributos.find(' ');
        const std::string_view par = atributos.substr(0, b);
        atributos = b == std::string_view::npos ? std::string_view() : atributos.substr(b + 1);
        const std::size_t igual = par.find('=');
        if (igual == std::string_view::npos) continue;
        const std::string_view nome = par.substr(0, igual);
        std::string_view valor = par.substr(igual + 1);
        if (!valor.empty() && valor.front() == '"') valor = valor.substr(1, valor.size() - 2);
        if (nome == "cs")
            codigo = valor.empty() ? 'C' : valor.front();
        else if (nome == "h")
            altura = std::atoi(std::string(valor).c_str());
        else if (nome == "mw")
            modulo = std::atoi(std::string(valor).c_str());
        else
            return false;
    }
    if (codigo == 'C' || conteudo.size() + 2 > 255) return false;
    for (char c : conteudo)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    const char cabecalho[] = {0x1D,
                              0x68,
                              static_cast<char>(altura),
                              0x1D,
                              0x77,
                              static_cast<char>(modulo),
                              0x1D,
                              0x66,
                              1,
                              0x1D,
                              0x48,
                              '0',
                              0x1D,
                              0x6B,
                              0x49,
                              static_cast<char>(conteudo.size() + 2),
                              '{',
                              codigo};
    out.append(cabecalho, sizeof cabecalho);
    out.append(conteudo);
    return true;
}

[[gnu::noinline]] std::string ConverterPrograma(TEpsonPosPrinter& p, const std::string& texto) {
    return p.ConverterTags(texto);
}

// The floor: one pass, every simple tag found in the table, the barcode built.
[[gnu::noinline]] std::string ConverterPiso(const std::unordered_map<std::string_view, std::string>& tabela,
                                            std::string_view texto) {
    std::string out;
    out.reserve(texto.size() + texto.size() / 4);
    std::size_t pendente = 0, pos = 0;
    while ((pos = texto.find('<', pos)) != std::string_view::npos) {
        std::size_t fim = texto.find('>', pos);
        if (fim == std::string_view::npos) break;
        std::string_view tag = texto.substr(pos, fim - pos + 1);
        const std::size_t espaco = tag.find(' ');
        if (tag.size() > 2 && tag[1] != '/' && espaco != std::string_view::npos) {
            // An element: up to the end of its closing tag.
            const std::size_t fecha = texto.find("</", fim);
            const std::size_t fimElemento = texto.find('>', fecha);
            if (tag.substr(1, espaco - 1) != "code128" || fecha == std::string_view::npos ||
                fimElemento == std::string_view::npos) {
                ++pos;
                continue;
            }
            TextoCp1252(out, texto.substr(pendente, pos - pendente));
            if (!Code128(tag.substr(espaco + 1, tag.size() - espaco - 2), texto.substr(fim + 1, fecha - fim - 1), out))
                std::abort();
            pos = pendente = fimElemento + 1;
            continue;
        }
        const auto it = tabela.find(tag);
        if (it == tabela.end()) {
            ++pos;
            continue;
        }
        TextoCp1252(out, texto.substr(pendente, pos - pendente));
        out += it->second;
        pos = pendente = fim + 1;
    }
    TextoCp1252(out, texto.substr(pendente));
    return out;
}

void PosPrinter_ConverterTags(benchmark::State& state) {
    auto d = std::make_shared<TNulo>();
    d->Open();
    TEpsonPosPrinter p(d);
    std::size_t n = 0;
    for (auto _ : state) {
        std::string b = ConverterPrograma(p, Texto());
        n = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = static_cast<double>(n);
}

void PosPrinter_FloorLookup(benchmark::State& state) {
    auto d = std::make_shared<TNulo>();
    d->Open();
    TEpsonPosPrinter p(d);
    const auto tabela = TabelaTags(p);
    std::size_t n = 0;
    for (auto _ : state) {
        std::string out = ConverterPiso(tabela, Texto());
        n = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(n);
}

void PosPrinter_ImprimirArquivo(benchmark::State& state) {
    TAmbienteDispositivo dispositivo;
    dispositivo.esperas = {0, 1000, 0};
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("posprinter_bench_" + std::to_string(::getpid()) + ".prn")).string();
    auto config = core::TConfiguration::Create();
    config->SetString("device.type", "FILE");
    config->SetString("device.file.filename", arquivo);
    config->SetString("printer.escpos.model", "ELGIN");
    int vezes = 0;
    for (auto _ : state) {
        ImprimirTextoPosPrinter(*config, Texto(), dispositivo);
        if (++vezes % 200 == 0) {
            state.PauseTiming();
            std::remove(arquivo.c_str());
            state.ResumeTiming();
        }
    }
    std::remove(arquivo.c_str());
}

BENCHMARK(PosPrinter_FloorLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PosPrinter_ConverterTags)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PosPrinter_ImprimirArquivo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto d = std::make_shared<TNulo>();
    d->Open();
    TEpsonPosPrinter p(d);
    const auto tabela = TabelaTags(p);
    const std::string& texto = Texto();
    if (ConverterPiso(tabela, texto) != ConverterPrograma(p, texto)) {
        std::printf("the floor's bytes differ from the program's\n");
        return 1;
    }
    const char* rodadasEnv = std::getenv("POSPRINTER_RODADAS");
    const int rodadas = rodadasEnv ? std::max(1, std::atoi(rodadasEnv)) : 41;
    constexpr int kLote = 20;
    std::size_t bytes = 0;
    // The first two rounds warm the caches.
    const benchsupport::Medians m = benchsupport::InterleavedMedians(
        rodadas, 2,
        [&] {
            for (int i = 0; i < kLote; ++i) bytes += ConverterPrograma(p, texto).size();
        },
        [&] {
            for (int i = 0; i < kLote; ++i) bytes += ConverterPiso(tabela, texto).size();
        });
    std::printf("bytes: %zu\n", bytes);
    const bool ok =
        benchsupport::ReportBesideFloor("tag conversion of a 50-item DAV, 20 times: ", m.program, m.floor, 5.0, 1.2);
    return ok ? 0 : 1;
}
