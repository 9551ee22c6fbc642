// A 100-item fiscal coupon (open, sell, total, pay, close) through IEcf on the
// Daruma driver over its stand-in library, with the driver's DEBUG lines
// written to a file, beside the floor measured in the same run: the same
// library calls made directly (arguments formatted; after each command the
// last command's status and the printer-on check) and the same log lines
// written bare to a file.
// Prints the median of RODERAD_BENCH_REPS runs (default 30) of each and the ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/SharedLibrary.h"
#include "ecf/uDarumaEcfImpl.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"

namespace {

constexpr int kItens = 100;

class TArquivo final : public core::TCustomAppender {
public:
    explicit TArquivo(const std::string& nome) : out_(nome) {}
    void Configure(const std::shared_ptr<core::IConfiguration>&) override {}

protected:
    void DoAppend(const core::ILoggingEvent& e) override { out_ << e.GetMessage() << '\n'; }

private:
    std::ofstream out_;
};

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const int reps = std::getenv("RODERAD_BENCH_REPS") ? std::max(1, std::atoi(std::getenv("RODERAD_BENCH_REPS"))) : 30;
    char modelo[] = "/tmp/ecf-bench-XXXXXX";
    std::string pasta = mkdtemp(modelo);
    devices::SetPastaBibliotecas(RODERAD_ECF_LIBS_DIR);
    ecf::SetPastaImpressoraFiscal(pasta);

    auto logger = std::make_shared<core::TLogger>();
    logger->SetLevel(core::LogLevel::Debug);
    auto appender = std::make_shared<TArquivo>(pasta + "/driver.log");
    appender->SetThreshold(core::LogLevel::All);
    logger->GetAppenders().Add(appender);
    ecf::TDarumaEcf driver(nullptr, logger);

    auto lib = devices::TBibliotecaCompartilhada::Carregar("DarumaFramework.dll");
    auto f = [&](const char* nome) { return reinterpret_cast<void*>(lib->Funcao(nome)); };
    auto limpar = reinterpret_cast<void (*)()>(f("ov_standin_limpar_chamadas"));
    auto abre = reinterpret_cast<int (*)(const char*, const char*, const char*)>(f("iCFAbrir_ECF_Daruma"));
    auto info = reinterpret_cast<int (*)(const char*, char*)>(f("rRetornarInformacao_ECF_Daruma"));
    auto vende = reinterpret_cast<int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                          const char*, const char*)>(f("iCFVender_ECF_Daruma"));
    auto totaliza = reinterpret_cast<int (*)(const char*, const char*)>(f("iCFTotalizarCupom_ECF_Daruma"));
    auto paga = reinterpret_cast<int (*)(const char*, const char*)>(f("iCFEfetuarPagamentoFormatado_ECF_Daruma"));
    auto encerra = reinterpret_cast<int (*)(const char*, const char*)>(f("iCFEncerrar_ECF_Daruma"));
    auto ultimo = reinterpret_cast<int (*)(int*, int*)>(f("rStatusUltimoCmdInt_ECF_Daruma"));
    auto ligada = reinterpret_cast<int (*)()>(f("rVerificarImpressoraLigada_ECF_Daruma"));
    auto st = reinterpret_cast<int (*)(char*)>(f("rStatusImpressora_ECF_Daruma"));
    auto status = [&] {
        int e = 0, a = 0;
        ultimo(&e, &a);
        char b[15] = {};
        if (ligada() == 1) st(b);
    };

    std::vector<double> tDriver, tBare;
    for (int r = 0; r < reps; ++r) {
        limpar();
        auto t0 = std::chrono::steady_clock::now();
        std::string coo;
        driver.AbrirCupom(nullptr, coo);
        for (int i = 1; i <= kItens; ++i)
            driver.VenderItem(std::to_string(i), "PRODUTO DE TESTE", 0, 1, 1.0, "UN", rtl::Currency::FromDouble(1.5), 0,
                              rtl::Currency{});
        driver.TotalizarCupom(0, rtl::Currency{});
        driver.EfetuarPagamento("Dinheiro", "", rtl::Currency::FromInt(150));
        driver.FecharCupom("Obrigado");
        auto t1 = std::chrono::steady_clock::now();
        tDriver.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());

        limpar();
        std::ofstream bare(pasta + "/bare.log", std::ios::app);
        auto t2 = std::chrono::steady_clock::now();
        bare << "[DARUMA] Abrir Cupom. Dados Consumidor: CPF: ; NOME: ; END=;\n";
        abre("", "", "");
        status();
        bare << "[ECF] Obtendo o número do COO\n";
        char buf[7] = {};
        info("26", buf);
        status();
        bare << "[ECF] Número do COO obtido com sucesso: \"" << buf << "\"\n";
        for (int i = 1; i <= kItens; ++i) {
            bare << "[ECF] Vendendo item\n";
            char codigo[16], qtd[16], valor[16];
            std::snprintf(codigo, sizeof codigo, "%14d", i);
            std::snprintf(qtd, sizeof qtd, "%.3f", 1.0);
            std::snprintf(valor, sizeof valor, "%.2f", 1.5);
            qtd[1] = ',';
            valor[1] = ',';
            bare << "[DARUMA] Registrando item na ECF: COD=" << codigo
                 << "; DES=PRODUTO DE TESTE             ; TT=01; QTD=" << qtd << "; UND=UN; VR=" << valor
                 << "; DV=0,00\n";
            vende("01", qtd, valor, "D$", "0,00", codigo, "UN", "PRODUTO DE TESTE             ");
            status();
            bare << "[ECF] Item vendido com sucesso\n";
        }
        bare << "[ECF] Totalizando cupom\n";
        totaliza("D$", "0,00");
        status();
        bare << "[ECF] Cupom totalizado com sucesso\n";
        bare << "[ECF] Efetuando pagamento. FP = \"Dinheiro\"; VR = 150,00; DA = \"\"\n";
        bare << "[DARUMA] Efetuando pagamento. FP=Dinheiro; VR=150,00\n";
        paga("Dinheiro", "150,00");
        status();
        bare << "[ECF] Pagamento efetuado com sucesso\n";
        bare << "[ECF] Fechando cupom fiscal. MP = \"Obrigado\"\n";
        bare << "[DARUMA] Fechando Cupom\n";
        encerra("0", "Obrigado");
        status();
        bare << "[ECF] Cupom fiscal fechado com sucesso\n";
        bare.flush();
        auto t3 = std::chrono::steady_clock::now();
        tBare.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    double md = Mediana(tDriver), mb = Mediana(tBare);
    std::printf("Ecf_Daruma_Driver  100-item coupon: %8.3f ms (median of %d)\n", md, reps);
    std::printf("Ecf_Daruma_Bare    100-item coupon: %8.3f ms (median of %d)\n", mb, reps);
    std::printf("ratio driver/bare: %.2f (budget 1.3; absolute budget 100 ms)\n", md / mb);
    std::filesystem::remove_all(pasta);
    return 0;
}
