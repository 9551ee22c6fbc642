/*
 * Gives the fiscal-printer tests what they need to observe a driver from outside: captured log
 * lines, cursor events, a throwaway folder and remote control of a fake vendor library. A test
 * scripts the library's answers, lets the driver call it, then reads back the recorded calls with
 * their arguments. The scripts and the call log live inside the loaded library, not in TStandIn,
 * so they outlast a TStandIn object while the library stays loaded and need an explicit reset
 * between tests.
 */
#pragma once
// Test helpers of the fiscal-printer drivers: a logger that keeps its lines,
// a cursor that counts, a temporary fiscal-printer folder with its ini file,
// and the control of a stand-in vendor library (script answers, read the call
// log with the argument bytes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devices/SharedLibrary.h"
#include "ecf/uCustomEcf.h"
#include "ov_api/uLogger.h"

namespace ecf::test {

class TLinhas final : public core::TCustomAppender {
public:
    std::vector<std::string> linhas;
    void Configure(const std::shared_ptr<core::IConfiguration>&) override {}

protected:
    // Keeps the message text alone; level and logger name are dropped, so tests compare plain
    // strings.
    void DoAppend(const core::ILoggingEvent& e) override { linhas.push_back(e.GetMessage()); }
};

struct TLogCaptura {
    std::shared_ptr<core::TLogger> logger = std::make_shared<core::TLogger>();
    std::shared_ptr<TLinhas> linhas = std::make_shared<TLinhas>();
    // Level and threshold are opened wide so that debug lines are captured as well.
    TLogCaptura() {
        logger->SetLevel(core::LogLevel::Debug);
        linhas->SetThreshold(core::LogLevel::All);
        logger->GetAppenders().Add(linhas);
    }
    std::vector<std::string>& L() { return linhas->linhas; }
};

class TCursorContado final : public ICursorEcf {
public:
    std::vector<std::string> eventos;
    void Ampulheta() override { eventos.push_back("ampulheta"); }
    void Padrao() override { eventos.push_back("padrao"); }
};

// A fresh folder for the ini file and the fiscal files.
struct TPastaTemporaria {
    std::string caminho;
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    TPastaTemporaria() {
        char modelo[] = "/tmp/ecf-test-XXXXXX";
        caminho = mkdtemp(modelo);
    }
    ~TPastaTemporaria() { std::filesystem::remove_all(caminho); }
    // Binary mode keeps \r\n as written. An existing file of that name is replaced.
    void Escrever(const std::string& nome, const std::string& texto) const {
        std::ofstream(caminho + "/" + nome, std::ios::binary) << texto;
    }
    std::string Ler(const std::string& nome) const {
        std::ifstream in(caminho + "/" + nome, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

struct TChamada {
    std::string nome;
    std::vector<std::string> args;
};

// The control entry points of a stand-in library.
class TStandIn {
public:
    explicit TStandIn(const std::string& nomeLogico) : lib_(devices::TBibliotecaCompartilhada::Carregar(nomeLogico)) {}
    void Reiniciar() { F<void (*)()>("ov_standin_reiniciar")(); }
    void LimparChamadas() { F<void (*)()>("ov_standin_limpar_chamadas")(); }
    // Sets what the named function returns and the status bytes that follow it. The defaults, ACK
    // 6 and zeros, describe a printer that reports no error.
    void Roteirizar(const std::string& funcao, int retorno, int ack = 6, int st1 = 0, int st2 = 0, int st3 = 0) {
        F<void (*)(const char*, int, int, int, int, int)>("ov_standin_roteirizar")(funcao.c_str(), retorno, ack, st1,
                                                                                   st2, st3);
    }
    void Definir(const std::string& chave, const std::string& valor) {
        F<void (*)(const char*, const char*)>("ov_standin_definir")(chave.c_str(), valor.c_str());
    }
    void Versao(int a, int b, int c, int d) { F<void (*)(int, int, int, int)>("ov_standin_versao")(a, b, c, d); }
    // Copies the call log out. Names and arguments are read in two steps: a call with a null
    // buffer gives the length, a second fills a string of that size. The arguments therefore keep
    // their exact bytes, padding blanks included.
    std::vector<TChamada> Chamadas() {
        std::vector<TChamada> out;
        int n = F<int (*)()>("ov_standin_chamadas")();
        auto nome = F<int (*)(int, char*, int)>("ov_standin_nome");
        auto nargs = F<int (*)(int)>("ov_standin_nargs");
        auto arg = F<int (*)(int, int, char*, int)>("ov_standin_arg");
        for (int i = 0; i < n; ++i) {
            TChamada c;
            c.nome.resize(static_cast<std::size_t>(nome(i, nullptr, 0)));
            nome(i, c.nome.data(), static_cast<int>(c.nome.size()));
            for (int j = 0; j < nargs(i); ++j) {
                std::string a(static_cast<std::size_t>(arg(i, j, nullptr, 0)), '\0');
                arg(i, j, a.data(), static_cast<int>(a.size()));
                c.args.push_back(a);
            }
            out.push_back(c);
        }
        return out;
    }
    // The calls of one function, in order.
    std::vector<TChamada> De(const std::string& funcao) {
        std::vector<TChamada> out;
        for (auto& c : Chamadas())
            if (c.nome == funcao) out.push_back(c);
        return out;
    }

private:
    template <class T>
    T F(const char* nome) {
        // Looks the symbol up at each use and throws if it is absent, so a library without the
        // control functions fails with the missing name. T must match the real signature, as the
        // cast checks nothing.
        void* f = lib_->Funcao(nome);
        if (!f) throw std::runtime_error(std::string("stand-in sem ") + nome);
        return reinterpret_cast<T>(f);
    }
    // Keeps the library loaded for as long as this object lives.
    std::shared_ptr<devices::TBibliotecaCompartilhada> lib_;
};

}  // namespace ecf::test
