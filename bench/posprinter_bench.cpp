// Receipt printing: the tag conversion of a thermal DAV of 50 items (about 250
// lines, one code128 barcode) and the whole print entry to a file device,
// beside a floor that replaces the same tags in one pass from a lookup table.
//   PosPrinter_ConverterTags   TCustomPosPrinter::ConverterTags on the ELGIN set
//   PosPrinter_FloorLookup     the floor: each "<...>" looked up in a table of
//                              the same tags' bytes, the text between them
//                              converted to Windows-1252 the same way
//   PosPrinter_ImprimirArquivo ImprimirTextoPosPrinter to a file, waits set to 0
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include <unistd.h>

#include "ov_api/uBundle.h"
#include "roderad/uPosPrinterModelos.h"
#include "roderad/uPrintingDevice.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"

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

void PosPrinter_ConverterTags(benchmark::State& state) {
    auto d = std::make_shared<TNulo>();
    d->Open();
    TEpsonPosPrinter p(d);
    std::size_t n = 0;
    for (auto _ : state) {
        std::string b = p.ConverterTags(Texto());
        n = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = static_cast<double>(n);
}

// The floor: one pass, every tag (and the barcode element) found in a table.
void PosPrinter_FloorLookup(benchmark::State& state) {
    auto d = std::make_shared<TNulo>();
    d->Open();
    TEpsonPosPrinter p(d);
    std::unordered_map<std::string_view, std::string> tabela;
    for (const char* tag : {"<ac>", "<ae>", "<ad>", "<n>", "</n>", "<c>", "</c>", "<gui>"})
        tabela.emplace(tag, p.ConverterTags(tag));
    const std::string_view barras = "<code128 cs=\"A\" h=70>DAV0000001234</code128>";
    tabela.emplace(barras, p.ConverterTags(std::string(barras)));
    const std::string_view texto = Texto();
    std::size_t n = 0;
    for (auto _ : state) {
        std::string out;
        out.reserve(texto.size() + texto.size() / 4);
        std::size_t pendente = 0, pos = 0;
        while ((pos = texto.find('<', pos)) != std::string_view::npos) {
            std::size_t fim = texto.find('>', pos);
            if (fim == std::string_view::npos) break;
            std::string_view tag = texto.substr(pos, fim - pos + 1);
            if (tag.size() > 2 && tag[1] != '/' && tag.find(' ') != std::string_view::npos) {
                // An element: up to the end of its closing tag.
                fim = texto.find('>', texto.find("</", fim));
                tag = texto.substr(pos, fim - pos + 1);
            }
            const auto it = tabela.find(tag);
            if (it == tabela.end()) {
                ++pos;
                continue;
            }
            out += rtl::Utf8ToCp1252(texto.substr(pendente, pos - pendente));
            out += it->second;
            pos = pendente = fim + 1;
        }
        out += rtl::Utf8ToCp1252(texto.substr(pendente));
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

BENCHMARK_MAIN();
