// A 100-item fiscal coupon (open, sell, total, pay, close) through IEcf on the
// Daruma driver over its stand-in library, with the driver's DEBUG lines
// written by the program's file appender as "logger.conf" sets it for them
// (the message and a line end), beside the floor measured in the same run:
// the same library calls made directly (arguments formatted, the description
// padded to 29 characters as the driver pads what it is given; after each
// command the return code, the last command's error and the printer-on check
// with its status read, checked as the driver checks them) and the same lines
// written bare into a file held open, one write per line as each comes. Both
// files must hold the same lines (digits aside: the coupon numbers differ).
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
#include "ecf/uDarumaEcfImpl.h"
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
    // After each call, the driver's checks bare: the return code, the last
    // command's error, and the printer-on check with its status read.
    auto status = [&](int r) {
        int e = 0, a = 0;
        ultimo(&e, &a);
        char b[15] = {};
        int l = ligada();
        if (l == 1) l = st(b);
        if ((r < 0 && r != -1 && r != -12) || e != 0 || l == -6) std::abort();
    };

    const int rc =
        bench::MedirCupons("Ecf_Daruma", reps, driver, *logger, pasta, limpar, [&](bench::TLinhasBare& bare) {
            bare.Linha("[DARUMA] Abrir Cupom. Dados Consumidor: CPF: ; NOME: ; END=;");
            status(abre("", "", ""));
            bare.Linha("[ECF] Obtendo o número do COO");
            char buf[7] = {};
            status(info("26", buf));
            bare.Linha("[ECF] Número do COO obtido com sucesso: \"", buf, "\"");
            for (int i = 1; i <= bench::kItensCupom; ++i) {
                bare.Linha("[ECF] Vendendo item");
                char codigo[16], descricao[32], qtd[16], valor[16];
                std::snprintf(codigo, sizeof codigo, "%14d", i);
                bench::PreencherBare(descricao, "PRODUTO DE TESTE", 29);
                std::snprintf(qtd, sizeof qtd, "%.3f", 1.0);
                std::snprintf(valor, sizeof valor, "%.2f", 1.5);
                qtd[1] = ',';
                valor[1] = ',';
                bare.Linha("[DARUMA] Registrando item na ECF: COD=", codigo, "; DES=", descricao, "; TT=01; QTD=", qtd,
                           "; UND=UN; VR=", valor, "; DV=0,00");
                status(vende("01", qtd, valor, "D$", "0,00", codigo, "UN", descricao));
                bare.Linha("[ECF] Item vendido com sucesso");
            }
            bare.Linha("[ECF] Totalizando cupom");
            status(totaliza("D$", "0,00"));
            bare.Linha("[ECF] Cupom totalizado com sucesso");
            bare.Linha("[ECF] Efetuando pagamento. FP = \"Dinheiro\"; VR = 150,00; DA = \"\"");
            bare.Linha("[DARUMA] Efetuando pagamento. FP=Dinheiro; VR=150,00");
            status(paga("Dinheiro", "150,00"));
            bare.Linha("[ECF] Pagamento efetuado com sucesso");
            bare.Linha("[ECF] Fechando cupom fiscal. MP = \"Obrigado\"");
            bare.Linha("[DARUMA] Fechando Cupom");
            status(encerra("0", "Obrigado"));
            bare.Linha("[ECF] Cupom fiscal fechado com sucesso");
        });
    std::filesystem::remove_all(pasta);
    return rc;
}
