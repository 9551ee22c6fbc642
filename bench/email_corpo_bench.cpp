// The e-mail body of a DAV: the body generator from the order's variables
// (bundle, generator, built-in template, every tag replaced and escaped),
// beside a floor that replaces the same tags of the same template in one pass
// from a table of ready values.
//   EmailCorpo_Gerar        CorpoEmailPedido("V", variables)
//   EmailCorpo_FloorTabela  the floor: each "<#...>" looked up, lower-cased, in
//                           a table of the values the generator would give
#include <benchmark/benchmark.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ov_api/uBundle.h"
#include "roderad/uEnvioEmailPedido.h"
#include "roderad/uGeradorEmail.h"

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

void EmailCorpo_Gerar(benchmark::State& state) {
    const std::shared_ptr<core::IBundle> variaveis = Variaveis();
    for (auto _ : state) {
        std::string html = roderad::CorpoEmailPedido("V", variaveis);
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(EmailCorpo_Gerar)->Unit(benchmark::kMicrosecond);

void EmailCorpo_FloorTabela(benchmark::State& state) {
    const std::unordered_map<std::string, std::string> valores = {
        {"nomecliente", "JOSÉ DA CONCEIÇÃO ARAÚJO &amp; FILHOS"},
        {"numeropedido", "DAV0000001234"},
        {"nomevendedor", "MARIA"},
        {"telefones", "(11) 3333-4444"},
        {"nomeempresa", "Auto Peças Brevanto Ltda"},
    };
    const std::string_view modelo = roderad::TGeradorEmailDAV::TemplatePadrao;
    for (auto _ : state) {
        std::string html;
        html.reserve(modelo.size() + 256);
        std::size_t pos = 0;
        while (pos < modelo.size()) {
            const std::size_t inicio = modelo.find("<#", pos);
            if (inicio == std::string_view::npos) break;
            const std::size_t fim = modelo.find('>', inicio);
            html.append(modelo.substr(pos, inicio - pos));
            std::string nome(modelo.substr(inicio + 2, fim - inicio - 2));
            for (char& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto i = valores.find(nome);
            if (i != valores.end()) html += i->second;
            pos = fim + 1;
        }
        html.append(modelo.substr(pos));
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(EmailCorpo_FloorTabela)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
