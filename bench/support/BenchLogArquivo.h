#pragma once
// The log file of the fiscal-printer benchmarks, both ways: the program's own
// file appender set up as "logger.conf" would set it for these lines (the
// message and a line end), and the floor writing the same bytes by hand, one
// line at a time as it comes, into a file held open, with the checks the
// appender must make on each line done bare.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "ov_api/uLogger.h"
#include "rtl/CodePage.h"

namespace bench {

// A logger at DEBUG with the program's file appender writing "%m%n" to `arquivo`.
inline std::shared_ptr<core::TLogger> LoggerDeArquivo(const std::string& arquivo) {
    auto cfg = core::TConfiguration::Create();
    cfg->SetString("FileName", arquivo);
    cfg->SetString("MaxFileSize", "1000");
    cfg->SetString("Layout", "PatternLayout");
    cfg->SetString("Layout.Pattern", "%m%n");
    cfg->SetString("Threshold", "ALL");
    auto appender = core::CreateAppender("FileAppender");
    appender->Configure(cfg);
    auto logger = std::make_shared<core::TLogger>();
    logger->SetLevel(core::LogLevel::Debug);
    logger->GetAppenders().Add(appender);
    return logger;
}

// The floor: each line (its parts, then CR LF) written with one call as soon
// as it is given; a new file begins with the UTF-8 byte-order mark, as the
// appender's does. Before each write, the appender's checks bare: the line
// must be UTF-8, and once per the appender's check interval (on the coarse
// monotonic clock, read for each line) the path is looked at to see that it
// still names the file held open.
class TLinhasBare {
public:
    explicit TLinhasBare(const std::string& arquivo) : arquivo_(arquivo) {
        fd_ = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            Escrever("\xEF\xBB\xBF");
        } else {
            fd_ = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        }
        if (fd_ < 0) std::abort();
        struct stat st {};
        if (::fstat(fd_, &st) != 0) std::abort();
        ino_ = st.st_ino;
        olhado_ = Agora();  // the file just opened counts as looked at
    }
    ~TLinhasBare() { ::close(fd_); }
    TLinhasBare(const TLinhasBare&) = delete;
    TLinhasBare& operator=(const TLinhasBare&) = delete;

    template <typename... Partes>
    void Linha(const Partes&... partes) {
        linha_.clear();
        (linha_.append(std::string_view(partes)), ...);
        linha_.append("\r\n");
        if (!rtl::IsValidUtf8(linha_)) std::abort();
        const auto agora = Agora();
        if (agora - olhado_ >= core::TFileAppender::kDefaultCheckInterval) {
            struct stat st {};
            if (::stat(arquivo_.c_str(), &st) != 0 || st.st_ino != ino_) std::abort();
            olhado_ = agora;
        }
        Escrever(linha_);
    }

private:
    static std::chrono::nanoseconds Agora() {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }
    void Escrever(std::string_view bytes) {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    }

    std::string arquivo_;
    int fd_ = -1;
    ino_t ino_ = 0;
    std::chrono::nanoseconds olhado_{0};
    std::string linha_;
};

// The size of the file now (0 when it does not exist yet).
inline std::uintmax_t TamanhoAtual(const std::string& nome) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(nome, ec);
    return ec ? 0 : n;
}

// An appender that writes each message and CR LF with one call into a file
// held open, as the floor writes its lines (with the floor's checks): no layout.
class TAppenderEscrita final : public core::TCustomAppender {
public:
    explicit TAppenderEscrita(const std::string& arquivo) : linhas_(arquivo) { SetThreshold(core::LogLevel::All); }
    void Configure(const std::shared_ptr<core::IConfiguration>&) override {}

protected:
    void DoAppend(const core::ILoggingEvent& e) override {
        texto_.clear();
        e.AppendMessageTo(texto_);
        linhas_.Linha(texto_);
    }

private:
    TLinhasBare linhas_;
    std::string texto_;
};

// True when the driver's file from `inicio` on holds the bare file's lines
// byte for byte, but for digits (the coupon numbers the printer hands out
// differ between the two sides); a file begun by the timed runs keeps its
// byte-order mark on both sides.
inline bool MesmasLinhas(const std::string& driver, std::uintmax_t inicio, const std::string& bare) {
    auto ler = [](const std::string& nome) {
        std::ifstream in(nome, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto semDigitos = [](std::string t) {
        for (char& c : t)
            if (c >= '0' && c <= '9') c = '0';
        return t;
    };
    std::string d = ler(driver);
    std::string b = ler(bare);
    if (d.size() < inicio || b.size() < 3) return false;
    d.erase(0, inicio);
    if (inicio > 0) b.erase(0, 3);
    return !d.empty() && semDigitos(d) == semDigitos(b);
}

}  // namespace bench
