// 1000 INFO entries through a logger with the file appender and its default
// pattern, beside the floor measured in the same run: the same lines (date,
// level, process id, message) formatted by hand and written to a file held
// open, one write per line.
//   Logger_File   the logger's public operations
//   Logger_Bare   the floor
// Prints the median of RODERAD_BENCH_REPS runs (default 30) of each and the ratio.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"

namespace {

constexpr int kLinhas = 1000;

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const int reps = std::getenv("RODERAD_BENCH_REPS") ? std::max(1, std::atoi(std::getenv("RODERAD_BENCH_REPS"))) : 30;
    char modelo[] = "/tmp/logger-bench-XXXXXX";
    const std::string pasta = mkdtemp(modelo);

    auto cfg = core::TConfiguration::Create();
    cfg->SetString("level", "INFO");
    cfg->SetString("appender.FileAppender.FileName", pasta + "/programa.log");
    cfg->SetString("appender.FileAppender.MaxFileSize", "1000");
    auto logger = core::CreateLogger(cfg);

    std::vector<double> tLogger, tBare;
    for (int r = 0; r < reps; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLinhas; ++i) logger->Info("Item vendido com sucesso");
        auto t1 = std::chrono::steady_clock::now();
        tLogger.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());

        const int fd = ::open((pasta + "/bare.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const std::string pid = std::to_string(::getpid());
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLinhas; ++i) {
            std::string linha = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss,zzz", rtl::Now());
            linha += " [ INFO] [" + pid + "] Item vendido com sucesso\r\n";
            if (::write(fd, linha.data(), linha.size()) < 0) return 1;
        }
        auto t3 = std::chrono::steady_clock::now();
        ::close(fd);
        tBare.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    const double ml = Mediana(tLogger), mb = Mediana(tBare);
    std::printf("Logger_File  %d entries: %8.3f ms (median of %d)\n", kLinhas, ml, reps);
    std::printf("Logger_Bare  %d entries: %8.3f ms (median of %d)\n", kLinhas, mb, reps);
    std::printf("ratio logger/bare: %.2f\n", ml / mb);
    std::filesystem::remove_all(pasta);
    return 0;
}
