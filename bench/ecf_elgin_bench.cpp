// A 100-item fiscal coupon (open, sell, total, pay, close) through IEcf on the
// Elgin driver over its stand-in library, with the driver's DEBUG lines
// written by the program's file appender as "logger.conf" sets it for them
// (the message and a line end), beside the floor measured in the same run:
// the same library calls made directly (arguments formatted; after each call
// the library's error report, the return code and the status bytes read and
// checked, as the driver checks them) and the same lines written bare into a
// file held open, one write per line as each comes. Both files must hold the
// same lines (digits aside: the coupon numbers differ).
//   Driver                the driver's public operations
//   Bare                  the floor
//   without log lines     the driver with its logger off (information)
//   bare-write appender   the driver with an appender that writes each
//                         message as the floor does (no layout, the floor's
//                         checks): the logger's own share apart from the file
//                         appender (information)
// Prints the median of RODERAD_BENCH_REPS runs (default 30) of each and the ratio.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devices/SharedLibrary.h"
#include "ecf/uElginEcfImpl.h"
#include "ov_api/uLogger.h"
#include "support/BenchCupomEcf.h"
#include "support/BenchLogArquivo.h"

int main() {
    const int reps = std::getenv("RODERAD_BENCH_REPS") ? std::max(1, std::atoi(std::getenv("RODERAD_BENCH_REPS"))) : 30;
    char modelo[] = "/tmp/ecf-bench-XXXXXX";
    std::string pasta = mkdtemp(modelo);
    devices::SetPastaBibliotecas(RODERAD_ECF_LIBS_DIR);
    ecf::SetPastaImpressoraFiscal(pasta);

    auto logger = bench::LoggerDeArquivo(pasta + "/driver.log");
    ecf::TElginEcf driver(nullptr, logger);
    driver.AbrirPortaSerial("COM1");

    auto lib = devices::TBibliotecaCompartilhada::Carregar("Elgin.dll");
    auto f = [&](const char* nome) { return reinterpret_cast<void*>(lib->Funcao(nome)); };
    auto limpar = reinterpret_cast<void (*)()>(f("ov_standin_limpar_chamadas"));
    auto abre = reinterpret_cast<int (*)(const char*, const char*, const char*)>(f("Elgin_AbreCupomMFD"));
    auto numero = reinterpret_cast<int (*)(char*)>(f("Elgin_NumeroCupom"));
    auto vende = reinterpret_cast<int (*)(const char*, const char*, const char*, const char*, const char*, int,
                                          const char*, const char*, const char*)>(f("Elgin_VendeItem"));
    auto inicia = reinterpret_cast<int (*)(const char*, const char*, const char*)>(f("Elgin_IniciaFechamentoCupom"));
    auto paga = reinterpret_cast<int (*)(const char*, const char*)>(f("Elgin_EfetuaFormaPagamento"));
    auto termina = reinterpret_cast<int (*)(const char*)>(f("Elgin_TerminaFechamentoCupom"));
    auto estado = reinterpret_cast<int (*)(int*, int*, int*, int*)>(f("Elgin_VerificaEstadoImpressoraMFD"));
    auto retorno = reinterpret_cast<int (*)(int*, char*)>(f("Elgin_RetornoImpressora"));
    // After each call, the driver's checks bare: the library's own error
    // report, the return code, then the status bytes read (NAK, ST1, ST2 but
    // its bit 0, ST3).
    auto checar = [&](int r) {
        int e = 0;
        char texto[251] = {};
        retorno(&e, texto);
        int a = 0, b = 0, c = 0, d = 0;
        estado(&a, &b, &c, &d);
        if (e > 0 || r != 1 || a == 21 || (a == 6 && (b != 0 || (c & ~1) != 0 || d != 0))) std::abort();
    };

    const int rc = bench::MedirCupons("Ecf_Elgin", reps, driver, *logger, pasta, limpar, [&](bench::TLinhasBare& bare) {
        checar(abre("", "", ""));
        bare.Linha("[ECF] Obtendo o número do COO");
        char buf[7] = "      ";
        checar(numero(buf));
        bare.Linha("[ECF] Número do COO obtido com sucesso: \"", buf, "\"");
        for (int i = 1; i <= bench::kItensCupom; ++i) {
            bare.Linha("[ECF] Vendendo item");
            char codigo[16], qtd[16], valor[16];
            std::snprintf(codigo, sizeof codigo, "%13d", i);
            std::snprintf(qtd, sizeof qtd, "%.3f", 1.0);
            std::snprintf(valor, sizeof valor, "%.2f", 1.5);
            qtd[1] = ',';
            valor[1] = ',';
            checar(vende(codigo, "PRODUTO DE TESTE", "01", "F", qtd, 2, valor, "$", "0,00"));
            bare.Linha("[ECF] Item vendido com sucesso");
        }
        bare.Linha("[ECF] Totalizando cupom");
        checar(inicia("D", "$", "0,00"));
        bare.Linha("[ECF] Cupom totalizado com sucesso");
        bare.Linha("[ECF] Efetuando pagamento. FP = \"Dinheiro\"; VR = 150,00; DA = \"\"");
        checar(paga("Dinheiro", "150,00"));
        bare.Linha("[ECF] Pagamento efetuado com sucesso");
        bare.Linha("[ECF] Fechando cupom fiscal. MP = \"Obrigado\"");
        checar(termina("Obrigado"));
        bare.Linha("[ECF] Cupom fiscal fechado com sucesso");
    });
    std::filesystem::remove_all(pasta);
    return rc;
}
