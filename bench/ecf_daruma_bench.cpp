// A 100-item fiscal coupon (open, sell, total, pay, close) through IEcf on the
// Daruma driver over its stand-in library, with the driver's DEBUG lines
// written by the program's file appender as "logger.conf" sets it for them
// (the message and a line end), beside the floor measured in the same run:
// the same library calls made directly (arguments formatted; after each
// command the last command's status and the printer-on check) and the same
// lines written bare into a file held open, one write per line as each comes. Both files must hold the same lines
// (digits aside: the coupon numbers differ).
//   Driver                the driver's public operations
//   Bare                  the floor
//   without log lines     the driver with its logger off (information)
//   bare-write appender   the driver with an appender that only writes each
//                         message as the floor does: the logger's own share
//                         apart from the file appender's checks (information)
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
#include "support/BenchLogArquivo.h"

namespace {

constexpr int kItens = 100;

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

    auto logger = bench::LoggerDeArquivo(pasta + "/driver.log");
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

    // One coupon through the driver's public operations, in milliseconds.
    auto cupomDriver = [&] {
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
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };

    const auto inicioLog = bench::TamanhoAtual(pasta + "/driver.log");
    std::vector<double> tDriver, tBare, tSemLog;
    for (int r = 0; r < 2 * reps; ++r) {
        // The second half runs the driver with its logger off, to show what the
        // log lines cost apart from the driver's own work.
        const bool semLog = r >= reps;
        logger->SetLevel(semLog ? core::LogLevel::Off : core::LogLevel::Debug);
        limpar();
        const double ms = cupomDriver();
        (semLog ? tSemLog : tDriver).push_back(ms);
        if (semLog) continue;

        limpar();
        bench::TLinhasBare bare(pasta + "/bare.log");
        auto t2 = std::chrono::steady_clock::now();
        bare.Linha("[DARUMA] Abrir Cupom. Dados Consumidor: CPF: ; NOME: ; END=;");
        abre("", "", "");
        status();
        bare.Linha("[ECF] Obtendo o número do COO");
        char buf[7] = {};
        info("26", buf);
        status();
        bare.Linha("[ECF] Número do COO obtido com sucesso: \"", buf, "\"");
        for (int i = 1; i <= kItens; ++i) {
            bare.Linha("[ECF] Vendendo item");
            char codigo[16], qtd[16], valor[16];
            std::snprintf(codigo, sizeof codigo, "%14d", i);
            std::snprintf(qtd, sizeof qtd, "%.3f", 1.0);
            std::snprintf(valor, sizeof valor, "%.2f", 1.5);
            qtd[1] = ',';
            valor[1] = ',';
            bare.Linha("[DARUMA] Registrando item na ECF: COD=", codigo,
                       "; DES=PRODUTO DE TESTE             ; TT=01; QTD=", qtd, "; UND=UN; VR=", valor, "; DV=0,00");
            vende("01", qtd, valor, "D$", "0,00", codigo, "UN", "PRODUTO DE TESTE             ");
            status();
            bare.Linha("[ECF] Item vendido com sucesso");
        }
        bare.Linha("[ECF] Totalizando cupom");
        totaliza("D$", "0,00");
        status();
        bare.Linha("[ECF] Cupom totalizado com sucesso");
        bare.Linha("[ECF] Efetuando pagamento. FP = \"Dinheiro\"; VR = 150,00; DA = \"\"");
        bare.Linha("[DARUMA] Efetuando pagamento. FP=Dinheiro; VR=150,00");
        paga("Dinheiro", "150,00");
        status();
        bare.Linha("[ECF] Pagamento efetuado com sucesso");
        bare.Linha("[ECF] Fechando cupom fiscal. MP = \"Obrigado\"");
        bare.Linha("[DARUMA] Fechando Cupom");
        encerra("0", "Obrigado");
        status();
        bare.Linha("[ECF] Cupom fiscal fechado com sucesso");
        auto t3 = std::chrono::steady_clock::now();
        tBare.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    double md = Mediana(tDriver), mb = Mediana(tBare);
    std::printf("Ecf_Daruma_Driver  100-item coupon: %8.3f ms (median of %d)\n", md, reps);
    std::printf("Ecf_Daruma_Bare    100-item coupon: %8.3f ms (median of %d)\n", mb, reps);
    std::printf("Ecf_Daruma_Driver  without log lines: %8.3f ms (median of %d)\n", Mediana(tSemLog), reps);
    std::printf("ratio driver/bare: %.2f (budget 1.3; absolute budget 100 ms)\n", md / mb);
    // Information: the same coupons with an appender that only writes each
    // message and its line end with one call, as the floor does (none of the
    // file appender's checks): what the logger itself adds to the floor.
    logger->GetAppenders().Clear();
    logger->GetAppenders().Add(std::make_shared<bench::TAppenderEscrita>(pasta + "/simples.log"));
    logger->SetLevel(core::LogLevel::Debug);
    std::vector<double> tSimples;
    for (int r = 0; r < reps; ++r) {
        limpar();
        tSimples.push_back(cupomDriver());
    }
    const double ms = Mediana(tSimples);
    std::printf("Ecf_Daruma_Driver  with a bare-write appender: %8.3f ms, ratio %.2f (information)\n", ms, ms / mb);
    // Both sides must have written the same lines.
    const bool iguais = bench::MesmasLinhas(pasta + "/driver.log", inicioLog, pasta + "/bare.log");
    std::printf("driver and bare log files identical: %s\n", iguais ? "yes" : "NO");
    std::filesystem::remove_all(pasta);
    return iguais ? 0 : 1;
}
