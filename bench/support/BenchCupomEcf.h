#pragma once
// The run shared by the fiscal-printer benchmarks: 100-item coupons through a
// driver's public operations with its DEBUG lines in the program's file
// appender, each followed by the floor's coupon (the same library calls made
// directly and the same lines written bare); then the driver with its logger
// off, and with an appender that writes each message as the floor does.
// Prints the medians under the benchmark's name and whether both files hold
// the same lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchLogArquivo.h"
#include "ecf/uCustomEcf.h"
#include "ov_api/uLogger.h"
#include "rtl/Currency.h"

namespace bench {

constexpr int kItensCupom = 100;

// The floor's padding of an ASCII text to `largura` characters, as the
// library takes it: the text (cut at the width), blanks, the ending zero.
template <std::size_t N>
inline const char* PreencherBare(char (&out)[N], std::string_view texto, std::size_t largura) {
    static_assert(N > 0);
    largura = std::min(largura, N - 1);
    const std::size_t n = std::min(texto.size(), largura);
    std::memcpy(out, texto.data(), n);
    std::memset(out + n, ' ', largura - n);
    out[largura] = '\0';
    return out;
}

inline double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `logger` is the driver's, writing to pasta/driver.log; `limpar` empties the
// stand-in's call log before each coupon; `cupomBare` makes the floor's
// coupon, writing its lines to the file it is given. Returns the exit code:
// 0 when both files hold the same lines.
inline int MedirCupons(const char* nome, int reps, ecf::IEcf& driver, core::TLogger& logger, const std::string& pasta,
                       void (*limpar)(), const std::function<void(TLinhasBare&)>& cupomBare) {
    auto ms = [](auto t0, auto t1) { return std::chrono::duration<double, std::milli>(t1 - t0).count(); };
    // One coupon through the driver's public operations, in milliseconds.
    auto cupomDriver = [&] {
        auto t0 = std::chrono::steady_clock::now();
        std::string coo;
        driver.AbrirCupom(nullptr, coo);
        for (int i = 1; i <= kItensCupom; ++i)
            driver.VenderItem(std::to_string(i), "PRODUTO DE TESTE", 0, 1, 1.0, "UN", rtl::Currency::FromDouble(1.5), 0,
                              rtl::Currency{});
        driver.TotalizarCupom(0, rtl::Currency{});
        driver.EfetuarPagamento("Dinheiro", "", rtl::Currency::FromInt(150));
        driver.FecharCupom("Obrigado");
        return ms(t0, std::chrono::steady_clock::now());
    };

    const auto inicioLog = TamanhoAtual(pasta + "/driver.log");
    std::vector<double> tDriver, tBare, tSemLog;
    for (int r = 0; r < 2 * reps; ++r) {
        // The second half runs the driver with its logger off, to show what the
        // log lines cost apart from the driver's own work.
        const bool semLog = r >= reps;
        logger.SetLevel(semLog ? core::LogLevel::Off : core::LogLevel::Debug);
        limpar();
        (semLog ? tSemLog : tDriver).push_back(cupomDriver());
        if (semLog) continue;

        limpar();
        TLinhasBare bare(pasta + "/bare.log");
        auto t0 = std::chrono::steady_clock::now();
        cupomBare(bare);
        tBare.push_back(ms(t0, std::chrono::steady_clock::now()));
    }
    const double md = Mediana(tDriver), mb = Mediana(tBare);
    std::printf("%s_Driver  100-item coupon: %8.3f ms (median of %d)\n", nome, md, reps);
    std::printf("%s_Bare    100-item coupon: %8.3f ms (median of %d)\n", nome, mb, reps);
    std::printf("%s_Driver  without log lines: %8.3f ms (median of %d)\n", nome, Mediana(tSemLog), reps);
    std::printf("ratio driver/bare: %.2f (budget 1.2; absolute budget 100 ms)\n", md / mb);
    // Information: the same coupons with an appender that writes each message
    // and its line end with one call, as the floor does (no layout, the
    // floor's checks): what the logger itself adds to the floor.
    logger.GetAppenders().Clear();
    logger.GetAppenders().Add(std::make_shared<TAppenderEscrita>(pasta + "/simples.log"));
    logger.SetLevel(core::LogLevel::Debug);
    std::vector<double> tSimples;
    for (int r = 0; r < reps; ++r) {
        limpar();
        tSimples.push_back(cupomDriver());
    }
    const double simples = Mediana(tSimples);
    std::printf("%s_Driver  with a bare-write appender: %8.3f ms, ratio %.2f (information)\n", nome, simples,
                simples / mb);
    // Both sides must have written the same lines.
    const bool iguais = MesmasLinhas(pasta + "/driver.log", inicioLog, pasta + "/bare.log");
    std::printf("driver and bare log files identical: %s\n", iguais ? "yes" : "NO");
    return iguais ? 0 : 1;
}

}  // namespace bench
