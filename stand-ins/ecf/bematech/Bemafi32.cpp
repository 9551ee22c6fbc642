// Stand-in of the Bematech fiscal printer library: a simulated printer behind
// the functions the driver calls. Every call is logged with its argument bytes;
// a scripted answer (ov_standin_roteirizar) replaces the printer's own. Values
// a test sets with ov_standin_definir ("modelo", "marca", "tipo", "flags",
// "zpendente", "gaveta", "ligada", "data", "hora", "dadosrz", "iss",
// "aliquotas", "parciais", "cortador"...) replace what the printer reports.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "StandIn.h"

using namespace standin;

namespace {

// One sold line, its value already net of the item discount. A cancelled line is only flagged,
// never removed, so the item numbers of the later lines stay valid.
struct Item {
    long long valorCentavos = 0;
    bool cancelado = false;
};

// The whole simulated state, shared by the exported functions through P(). A reset assigns a fresh
// Impressora, so the defaults written here are the state after a reset as well as at load.
struct Impressora {
    bool portaAberta = false;
    bool retornoEstendido = false;
    bool modoTEF = false;
    int documento = 0;  // 0 none, 1 coupon, 2 non-fiscal receipt, 3 linked receipt, 4 managerial report
    // Set when closing starts and cleared when the next coupon opens. While it is set VendeItem
    // refuses sales; until it is set EfetuaFormaPagamento refuses payments.
    bool totalizado = false;
    std::vector<Item> itens;
    long long pagoCentavos = 0;
    // Signed: a surcharge is positive and a discount negative, so TotalCupom simply adds it.
    long long ajusteCentavos = 0;
    int coo = 0, ccf = 0, crz = 0, cro = 1, gnf = 0, grg = 0, cdc = 0;
    long long gtCentavos = 0, vendaBrutaCentavos = 0, sangriasCentavos = 0, suprimentosCentavos = 0;
    // Description and linked flag of each programmed payment form, in programming order, which is
    // also the order they are listed in.
    std::vector<std::pair<std::string, bool>> formas;
    int linhasEntreCupons = 0;
};

// Holds the state in a function-local static, so it is built on first use whatever the order in
// which other static objects are initialised.
Impressora& P() {
    static Impressora p;
    // Registers the reset and the default version once. The reset callback calls P() again, so it
    // must run only after this initialiser has finished: re-entering the initialisation of a
    // static is undefined.
    static bool registrado = [] {
        AoReiniciar([] { P() = Impressora{}; });
        DefinirVersaoPadrao(7, 0, 0, 0);
        return true;
    }();
    (void)registrado;
    return p;
}

// Sets up the printer when the library is loaded (its version included).
[[maybe_unused]] const bool kIniciada = (P(), true);

// The printer's own error through the extended status.
int Erro(int st3, int st1 = 0, int st2 = 0) {
    // The function still returns 1, so a refusal shows only in the stored status. Erro(7) leaves
    // ack 6, st1 0, st2 0 and st3 7, and a caller needs RetornoImpressoraMFD to see the 7.
    UltimoStatus() = Status{6, st1, st2, st3};
    return 1;
}

// Pads with zeros on the left: Num(42, 6) gives "000042". The width is a minimum, so a longer
// number is not cut.
std::string Num(int v, int largura) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", largura, v);
    return buf;
}

// Reads a decimal text as hundredths, with comma or point as the decimal mark: "12,50" gives 1250
// and "3" gives 300. Text that doesn't start with a number gives 0. Thousands separators are not
// handled. Quantities and percentages go through it too, so they also come out times 100.
long long Centavos(const char* texto) {
    std::string s = Texto(texto);
    std::string limpo;
    for (char c : s) limpo += c == ',' ? '.' : c;
    return std::llround(std::atof(limpo.c_str()) * 100.0);
}

// Sum of the lines not cancelled plus the signed adjustment. It is computed afresh on each call,
// so a cancelled item drops out at once.
long long TotalCupom() {
    long long t = 0;
    for (auto& i : P().itens)
        if (!i.cancelado) t += i.valorCentavos;
    return t + P().ajusteCentavos;
}

// Takes the field width from the text already in the buffer, so the caller must hand over a
// terminated string filled to the wanted length. A null buffer counts as width 0.
void Campo(char* buf, const std::string& valor) { Preencher(buf, valor, buf ? std::strlen(buf) : 0); }

// Logs the call and, if an answer is scripted, returns it from the enclosing function. It must
// therefore come before any change of state: a scripted call leaves the printer as it was. It
// declares a local variable, so it can't be used twice in one scope.
#define SIM(nome, ...)                             \
    auto roteiro_ = Chamada(#nome, {__VA_ARGS__}); \
    if (roteiro_) return roteiro_->retorno

}  // namespace

// Adds the library's prefix to the exported name. The name given to SIM or Chamada is written
// separately and must match, as that is the one logged and looked up for scripts.
#define BEMA(nome) OV_EXPORTA int Bematech_FI_##nome

BEMA(AbrePortaSerial)() {
    SIM(Bematech_FI_AbrePortaSerial);
    P().portaAberta = true;
    return 1;
}

BEMA(FechaPortaSerial)() {
    SIM(Bematech_FI_FechaPortaSerial);
    P().portaAberta = false;
    return 1;
}

BEMA(HabilitaDesabilitaRetornoEstendidoMFD)(const char* flag) {
    SIM(Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD, Texto(flag));
    P().retornoEstendido = Texto(flag) == "1";
    return 1;
}

// Uses Chamada directly instead of SIM because the status must reach the caller's pointers even
// when the answer is scripted. In that case the last status is passed on whole; otherwise st1 and
// st2 come from the test's values, 0 by default, and only ack from the last status. The changes
// are made to a copy, so the stored status stays.
BEMA(VerificaEstadoImpressora)(int* ack, int* st1, int* st2) {
    auto r = Chamada("Bematech_FI_VerificaEstadoImpressora", {});
    Status s = UltimoStatus();
    if (!r) {
        s.st1 = std::atoi(Valor("st1", "0").c_str());
        s.st2 = std::atoi(Valor("st2", "0").c_str());
    }
    if (ack) *ack = s.ack;
    if (st1) *st1 = s.st1;
    if (st2) *st2 = s.st2;
    return r ? r->retorno : 1;
}

// Only registers the call, so no scripted return value applies here. It has no st3, so the codes
// set by Erro don't show through it.
BEMA(RetornoImpressora)(int* ack, int* st1, int* st2) {
    Registrar("Bematech_FI_RetornoImpressora", {});
    Status s = UltimoStatus();
    if (ack) *ack = s.ack;
    if (st1) *st1 = s.st1;
    if (st2) *st2 = s.st2;
    return 1;
}

// The reading that also gives st3, where Erro puts its code. Reading doesn't clear the status, and
// null pointers are skipped.
BEMA(RetornoImpressoraMFD)(int* ack, int* st1, int* st2, int* st3) {
    Registrar("Bematech_FI_RetornoImpressoraMFD", {});
    Status s = UltimoStatus();
    if (ack) *ack = s.ack;
    if (st1) *st1 = s.st1;
    if (st2) *st2 = s.st2;
    if (st3) *st3 = s.st3;
    return 1;
}

// Any open document, not just a coupon, is refused with 7 before a counter moves, so a refused
// opening consumes no number.
BEMA(AbreCupomMFD)(const char* cpf, const char* nome, const char* endereco) {
    SIM(Bematech_FI_AbreCupomMFD, Texto(cpf), Texto(nome), Texto(endereco));
    Impressora& p = P();
    if (p.documento != 0) return Erro(7);
    p.documento = 1;
    p.totalizado = false;
    p.itens.clear();
    // Closing and cancelling leave these amounts behind; without this the next coupon would start
    // with the old payment and adjustment.
    p.pagoCentavos = p.ajusteCentavos = 0;
    ++p.coo;
    ++p.ccf;
    return 1;
}

// Refuses in this order: no coupon open (8), closing already started (170), unit price not above
// zero (85). The argument casas is logged but plays no part in the calculation.
BEMA(VendeItem)
(const char* codigo, const char* descricao, const char* aliquota, const char* tipoQtd, const char* quantidade,
 int casas, const char* valor, const char* tipoDesconto, const char* desconto) {
    SIM(Bematech_FI_VendeItem, Texto(codigo), Texto(descricao), Texto(aliquota), Texto(tipoQtd), Texto(quantidade),
        std::to_string(casas), Texto(valor), Texto(tipoDesconto), Texto(desconto));
    Impressora& p = P();
    if (p.documento != 1) return Erro(8);
    if (p.totalizado) return Erro(170);
    long long unit = Centavos(valor);
    if (unit <= 0) return Erro(85);
    // Centavos gives the quantity in hundredths, hence the division. A price of "10,00" and a
    // quantity of "2,5" give 1000 * 2.5 = 2500 cents.
    double qtd = static_cast<double>(Centavos(quantidade)) / 100.0;
    long long total = std::llround(static_cast<double>(unit) * qtd);
    long long desc = Centavos(desconto);
    // A percentage also arrives times 100, so the divisor is 10000: "10,00" on 2500 cents is 2500
    // * 1000 / 10000 = 250, and the line is stored as 2250. The integer division drops fractions
    // of a cent. With any other type the value is an amount in cents.
    if (Texto(tipoDesconto) == "%") desc = total * desc / 10000;
    p.itens.push_back({total - desc, false});
    return 1;
}

// Item numbers start at 1 and follow the order of sale. Cancelling the same item twice is refused
// with 115.
BEMA(CancelaItemGenerico)(const char* item) {
    SIM(Bematech_FI_CancelaItemGenerico, Texto(item));
    Impressora& p = P();
    int n = std::atoi(Texto(item).c_str());
    if (p.documento != 1) return Erro(8);
    // The range tests must stay ahead of the indexing, which relies on the short circuit. Text
    // that is not a number becomes 0 and is refused here.
    if (n < 1 || n > static_cast<int>(p.itens.size()) || p.itens[static_cast<std::size_t>(n - 1)].cancelado)
        return Erro(115);
    p.itens[static_cast<std::size_t>(n - 1)].cancelado = true;
    return 1;
}

// Takes a COO number of its own: after a reset, opening a coupon makes coo 1 and cancelling it
// makes it 2, while ccf stays at 1. The grand total needs no correction, since only
// TerminaFechamentoCupom adds to it.
BEMA(CancelaCupom)() {
    SIM(Bematech_FI_CancelaCupom);
    Impressora& p = P();
    p.documento = 0;
    p.itens.clear();
    ++p.coo;
    return 1;
}

BEMA(EstornoNaoFiscalVinculadoPosteriorMFD)
(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f, const char* g) {
    SIM(Bematech_FI_EstornoNaoFiscalVinculadoPosteriorMFD, Texto(a), Texto(b), Texto(c), Texto(d), Texto(e), Texto(f),
        Texto(g));
    return 1;
}

BEMA(AcrescimoDescontoItemMFD)(const char* item, const char* ad, const char* tipo, const char* valor) {
    SIM(Bematech_FI_AcrescimoDescontoItemMFD, Texto(item), Texto(ad), Texto(tipo), Texto(valor));
    return 1;
}

// Starts the closing, after which payments are accepted. Code 17 means no line was ever sold; a
// coupon whose lines are all cancelled still passes, because they stay in the list.
BEMA(IniciaFechamentoCupom)(const char* ad, const char* tipo, const char* valor) {
    SIM(Bematech_FI_IniciaFechamentoCupom, Texto(ad), Texto(tipo), Texto(valor));
    Impressora& p = P();
    if (p.documento != 1) return Erro(8);
    if (p.itens.empty()) return Erro(17);
    long long v = Centavos(valor);
    // On the first call the adjustment is still zero from the opening, so the base is the sum of
    // the items: 5,00 % of 10000 cents is 10000 * 500 / 10000 = 500.
    if (Texto(tipo) == "%") v = TotalCupom() * v / 10000;
    // Only "A" adds; any other text is taken as a discount, so the 500 above becomes -500 and the
    // total 9500.
    p.ajusteCentavos = Texto(ad) == "A" ? v : -v;
    p.totalizado = true;
    return 1;
}

// Payments accumulate, so a coupon can be paid in several calls and for more than its total. The
// form is not checked against the programmed ones.
BEMA(EfetuaFormaPagamento)(const char* forma, const char* valor) {
    SIM(Bematech_FI_EfetuaFormaPagamento, Texto(forma), Texto(valor));
    Impressora& p = P();
    if (p.documento != 1) return Erro(8);
    if (!p.totalizado) return Erro(23);
    p.pagoCentavos += Centavos(valor);
    return 1;
}

BEMA(TerminaFechamentoCupom)(const char* mensagem) {
    SIM(Bematech_FI_TerminaFechamentoCupom, Texto(mensagem));
    Impressora& p = P();
    if (p.documento != 1) return Erro(8);
    // An underpaid coupon stays open with its payments kept, so the caller can add the rest and
    // finish again.
    if (p.pagoCentavos < TotalCupom()) return Erro(37);
    // The totals take the coupon's value, not the amount paid, so change given doesn't inflate
    // them. The items stay in memory until the next opening or a cancellation.
    p.gtCentavos += TotalCupom();
    p.vendaBrutaCentavos += TotalCupom();
    p.documento = 0;
    return 1;
}

BEMA(EstornoFormasPagamento)(const char* origem, const char* destino, const char* valor) {
    SIM(Bematech_FI_EstornoFormasPagamento, Texto(origem), Texto(destino), Texto(valor));
    return 1;
}

BEMA(LeituraX)() {
    SIM(Bematech_FI_LeituraX);
    ++P().coo;
    return 1;
}

BEMA(LeituraXSerial)() {
    SIM(Bematech_FI_LeituraXSerial);
    // The reading goes to "retorno.txt" in the folder a test names, if any.
    if (!Valor("pasta").empty()) std::ofstream(Valor("pasta") + "/retorno.txt") << "LEITURA X\r\n";
    return 1;
}

// Closes the day's gross sale but leaves the grand total running. Date and hour are logged and
// don't affect the state.
BEMA(ReducaoZ)(const char* data, const char* hora) {
    SIM(Bematech_FI_ReducaoZ, Texto(data), Texto(hora));
    Impressora& p = P();
    ++p.coo;
    ++p.crz;
    p.vendaBrutaCentavos = 0;
    return 1;
}

// Defines a whole function that logs its three texts and changes no state, which is why its uses
// take no semicolon.
#define LEITURA_MF(nome)                                       \
    BEMA(nome)(const char* a, const char* b, const char* c) {  \
        SIM(Bematech_FI_##nome, Texto(a), Texto(b), Texto(c)); \
        return 1;                                              \
    }
LEITURA_MF(LeituraMemoriaFiscalDataMFD)
LEITURA_MF(LeituraMemoriaFiscalSerialDataMFD)
LEITURA_MF(LeituraMemoriaFiscalReducaoMFD)
LEITURA_MF(LeituraMemoriaFiscalSerialReducaoMFD)
LEITURA_MF(AbreRecebimentoNaoFiscalMFD)
LEITURA_MF(CancelaRecebimentoNaoFiscalMFD)
LEITURA_MF(AbreComprovanteNaoFiscalVinculado)

BEMA(Sangria)(const char* valor) {
    SIM(Bematech_FI_Sangria, Texto(valor));
    // Kept in cents and reported by VerificaTotalizadoresParciais; a withdrawal doesn't touch the
    // sale totals.
    P().sangriasCentavos += Centavos(valor);
    ++P().coo;
    return 1;
}

BEMA(Suprimento)(const char* valor, const char* forma) {
    SIM(Bematech_FI_Suprimento, Texto(valor), Texto(forma));
    P().suprimentosCentavos += Centavos(valor);
    ++P().coo;
    return 1;
}

// Until FechaRelatorioGerencial sets the document back to 0, AbreCupomMFD refuses with 7.
BEMA(AbreRelatorioGerencialMFD)(const char* indice) {
    SIM(Bematech_FI_AbreRelatorioGerencialMFD, Texto(indice));
    P().documento = 4;
    ++P().grg;
    return 1;
}

#define UM_TEXTO(nome)                         \
    BEMA(nome)(const char* texto) {            \
        SIM(Bematech_FI_##nome, Texto(texto)); \
        return 1;                              \
    }
UM_TEXTO(UsaRelatorioGerencialMFD)
UM_TEXTO(UsaComprovanteNaoFiscalVinculado)
UM_TEXTO(UsaComprovanteNaoFiscalVinculadoTEF)
UM_TEXTO(FechaRecebimentoNaoFiscalMFD)
UM_TEXTO(DownloadSB)

#define SEM_ARGUMENTO(nome, efeito) \
    BEMA(nome)() {                  \
        SIM(Bematech_FI_##nome);    \
        efeito;                     \
        return 1;                   \
    }
SEM_ARGUMENTO(FechaRelatorioGerencial, P().documento = 0)
SEM_ARGUMENTO(FechaComprovanteNaoFiscalVinculado, P().documento = 0)
SEM_ARGUMENTO(SegundaViaNaoFiscalVinculadoMFD, (void)0)
SEM_ARGUMENTO(AcionaGaveta, DefinirValor("gaveta", "0"))
SEM_ARGUMENTO(IniciaModoTEF, P().modoTEF = true)
SEM_ARGUMENTO(FinalizaModoTEF, P().modoTEF = false)

BEMA(EfetuaRecebimentoNaoFiscalMFD)(const char* indice, const char* valor) {
    SIM(Bematech_FI_EfetuaRecebimentoNaoFiscalMFD, Texto(indice), Texto(valor));
    return 1;
}

BEMA(IniciaFechamentoRecebimentoNaoFiscalMFD)
(const char* ad, const char* tipo, const char* acrescimo, const char* desconto) {
    SIM(Bematech_FI_IniciaFechamentoRecebimentoNaoFiscalMFD, Texto(ad), Texto(tipo), Texto(acrescimo), Texto(desconto));
    return 1;
}

BEMA(EfetuaFormaPagamentoMFD)(const char* forma, const char* valor, const char* parcelas, const char* descricao) {
    SIM(Bematech_FI_EfetuaFormaPagamentoMFD, Texto(forma), Texto(valor), Texto(parcelas), Texto(descricao));
    return 1;
}

BEMA(DataHoraGravacaoUsuarioSWBasicoMFAdicional)(char* a, char* b, char* c) {
    SIM(Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional, Texto(a), Texto(b), Texto(c));
    Campo(a, Valor("gravacaousuario", "01/02/2010 10:11:12"));
    Campo(b, Valor("datasb", "03/04/2009 08:09:10"));
    Campo(c, Valor("mfadicional", " "));
    return 1;
}

BEMA(MarcaModeloTipoImpressoraMFD)(char* marca, char* modelo, char* tipo) {
    SIM(Bematech_FI_MarcaModeloTipoImpressoraMFD, Texto(marca), Texto(modelo), Texto(tipo));
    Campo(marca, Valor("marca", "BEMATECH"));
    Campo(modelo, Valor("modelo", "MP-4000 TH FI"));
    Campo(tipo, Valor("tipo", "ECF-IF"));
    return 1;
}

// Logs the buffer's incoming text before overwriting it; the other order would log the answer
// instead. The valor expression is expanded into the body, so counters are read at the time of
// each call.
#define CONSULTA(nome, valor)                \
    BEMA(nome)(char* buf) {                  \
        SIM(Bematech_FI_##nome, Texto(buf)); \
        Campo(buf, valor);                   \
        return 1;                            \
    }
CONSULTA(NumeroCupom, Valor("coo", Num(P().coo, 6)))
CONSULTA(NumeroSerieMFD, Valor("serie", "BE0000000000000001"))
CONSULTA(NumeroCaixa, Valor("caixa", "001"))
CONSULTA(NumeroLoja, Valor("loja", "0001"))
CONSULTA(VersaoFirmwareMFD, Valor("firmware", "01.00.02"))
CONSULTA(NumeroSubstituicoesProprietario, Valor("usuario", "0001"))
CONSULTA(ContadorCupomFiscalMFD, Valor("ccf", Num(P().ccf, 6)))
CONSULTA(ContadorComprovantesCreditoMFD, Valor("cdc", Num(P().cdc, 4)))
CONSULTA(ContadorRelatoriosGerenciaisMFD, Valor("grg", Num(P().grg, 6)))
CONSULTA(NumeroOperacoesNaoFiscais, Valor("gnf", Num(P().gnf, 6)))
CONSULTA(NumeroReducoes, Valor("crz", Num(P().crz, 4)))
CONSULTA(NumeroIntervencoes, Valor("cro", Num(P().cro, 4)))
CONSULTA(GrandeTotal, Valor("gt", Num(static_cast<int>(P().gtCentavos), 18)))
CONSULTA(VerificaZPendente, Valor("zpendente", "0"))
CONSULTA(DataMovimento, Valor("datamovimento", "141226"))
CONSULTA(VendaBruta, Valor("vendabruta", Num(static_cast<int>(P().vendaBrutaCentavos), 18)))
CONSULTA(RetornoAliquotas, Valor("aliquotas", "1800,0700,1200,0500"))
CONSULTA(VerificaIndiceAliquotasIss, Valor("iss", "04"))
CONSULTA(DadosUltimaReducaoMFD, Valor("dadosrz", ""))

BEMA(VerificaTotalizadoresParciais)(char* buf) {
    SIM(Bematech_FI_VerificaTotalizadoresParciais, Texto(buf));
    // Sangria and Suprimento are the sixth and seventh fields: a single withdrawal of "50,00"
    // gives "0,0,0,0,0,5000,0".
    std::string padrao =
        "0,0,0,0,0," + std::to_string(P().sangriasCentavos) + "," + std::to_string(P().suprimentosCentavos);
    Campo(buf, Valor("parciais", padrao));
    return 1;
}

BEMA(VerificaFormasPagamentoMFD)(char* buf) {
    SIM(Bematech_FI_VerificaFormasPagamentoMFD, Texto(buf));
    std::string padrao;
    for (auto& [d, v] : P().formas) {
        char linha[64];
        // Each entry has a fixed 45 characters: the description padded or cut to 16, two zero
        // amounts of 14 digits and the linked flag. The buffer of 64 leaves room for the ending
        // zero.
        std::snprintf(linha, sizeof linha, "%-16.16s%014d%014d%c", d.c_str(), 0, 0, v ? '1' : '0');
        if (!padrao.empty()) padrao += ",";
        padrao += linha;
    }
    Campo(buf, Valor("formas", padrao));
    return 1;
}

BEMA(DataHoraImpressora)(char* data, char* hora) {
    SIM(Bematech_FI_DataHoraImpressora, Texto(data), Texto(hora));
    Campo(data, Valor("data", "141226"));
    Campo(hora, Valor("hora", "103000"));
    return 1;
}

BEMA(DataHoraReducao)(char* data, char* hora) {
    SIM(Bematech_FI_DataHoraReducao, Texto(data), Texto(hora));
    Campo(data, Valor("datarz", "131226"));
    Campo(hora, Valor("horarz", "235900"));
    return 1;
}

BEMA(InicioFimCOOsMFD)(char* inicial, char* final_) {
    SIM(Bematech_FI_InicioFimCOOsMFD, Texto(inicial), Texto(final_));
    Campo(inicial, Valor("cooinicial", "000001"));
    Campo(final_, Valor("coofinal", Num(P().coo, 6)));
    return 1;
}

// The answer is the return value itself, so a test that sets "ligada" to "0" makes this call
// return 0.
BEMA(VerificaImpressoraLigada)() {
    SIM(Bematech_FI_VerificaImpressoraLigada);
    return std::atoi(Valor("ligada", "1").c_str());
}

BEMA(FlagsFiscais)(int* flags) {
    // A star is logged in place of the argument, since an output integer has no incoming text to
    // show.
    SIM(Bematech_FI_FlagsFiscais, "*");
    int f = P().documento == 1 ? 1 : 0;
    if (flags) *flags = std::atoi(Valor("flags", std::to_string(f)).c_str());
    return 1;
}

BEMA(StatusEstendidoMFD)(int* valor) {
    SIM(Bematech_FI_StatusEstendidoMFD, "*");
    int d = P().documento;
    // An open coupon gives 0 here, the same as no document; FlagsFiscais is the call that tells
    // those two apart.
    int padrao = d == 2 ? 1 : d == 3 ? 2 : d == 4 ? 4 : 0;
    if (valor) *valor = std::atoi(Valor("estendido", std::to_string(padrao)).c_str());
    return 1;
}

BEMA(VerificaEstadoGaveta)(int* estado) {
    SIM(Bematech_FI_VerificaEstadoGaveta, "*");
    if (estado) *estado = std::atoi(Valor("gaveta", "1").c_str());
    return 1;
}

BEMA(VerificaTipoImpressora)(int* tipo) {
    SIM(Bematech_FI_VerificaTipoImpressora, "*");
    if (tipo) *tipo = std::atoi(Valor("tipoimpressora", "2").c_str());
    return 1;
}

BEMA(AcionaGuilhotinaMFD)(int modo) {
    SIM(Bematech_FI_AcionaGuilhotinaMFD, std::to_string(modo));
    return 1;
}

// Appends without looking for an equal description, so programming a form twice lists it twice.
// Only "1" marks it as linked.
BEMA(ProgramaFormaPagamentoMFD)(const char* descricao, const char* vinculado) {
    SIM(Bematech_FI_ProgramaFormaPagamentoMFD, Texto(descricao), Texto(vinculado));
    P().formas.emplace_back(Texto(descricao), Texto(vinculado) == "1");
    return 1;
}

BEMA(LinhasEntreCupons)(int linhas) {
    SIM(Bematech_FI_LinhasEntreCupons, std::to_string(linhas));
    P().linhasEntreCupons = linhas;
    return 1;
}

BEMA(AberturaDoDia)(const char* valor, const char* forma) {
    SIM(Bematech_FI_AberturaDoDia, Texto(valor), Texto(forma));
    return 1;
}

BEMA(EspelhoMFD)
(const char* arquivo, const char* inicio, const char* fim, const char* tipo, const char* usuario, const char* chave1,
 const char* chave2) {
    SIM(Bematech_FI_EspelhoMFD, Texto(arquivo), Texto(inicio), Texto(fim), Texto(tipo), Texto(usuario), Texto(chave1),
        Texto(chave2));
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // call returns. An existing file is replaced; a path that can't be opened leaves no file and
    // the call still returns 1.
    std::ofstream(Texto(arquivo)) << "ESPELHO MFD " << Texto(inicio) << " " << Texto(fim) << "\r\n";
    return 1;
}

BEMA(ArquivoMFD)
(const char* arquivo, const char* inicio, const char* fim, const char* tipo, const char* usuario, int opcao,
 const char* chave1, const char* chave2, int opcaoArquivo) {
    SIM(Bematech_FI_ArquivoMFD, Texto(arquivo), Texto(inicio), Texto(fim), Texto(tipo), Texto(usuario),
        std::to_string(opcao), Texto(chave1), Texto(chave2), std::to_string(opcaoArquivo));
    std::ofstream(Texto(arquivo)) << "ARQUIVO MFD " << Texto(inicio) << " " << Texto(fim) << "\r\n";
    return 1;
}

BEMA(IdentificacaoPAFECF)
(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5, const char* a6, const char* a7,
 const char* a8, const char* a9, const char* a10, const char* a11, const char* a12, const char* a13, const char* a14) {
    SIM(Bematech_FI_IdentificacaoPAFECF, Texto(a1), Texto(a2), Texto(a3), Texto(a4), Texto(a5), Texto(a6), Texto(a7),
        Texto(a8), Texto(a9), Texto(a10), Texto(a11), Texto(a12), Texto(a13), Texto(a14));
    return 1;
}

// Buffers the driver hands over as zero bytes: the library writes at most
// size - 1 characters and the ending zero.
BEMA(SubTotal)(char* buf) {
    SIM(Bematech_FI_SubTotal);
    // The width is given as a fixed 14 because the buffer arrives as zeros and its string length,
    // which Campo uses, would be 0.
    Preencher(buf, Valor("subtotal", Num(static_cast<int>(TotalCupom()), 14)), 14);
    // Writes at index 14, so the caller's buffer must have at least 15 bytes.
    if (buf) buf[14] = 0;
    return 1;
}

BEMA(VersaoFirmware)(char* buf) {
    SIM(Bematech_FI_VersaoFirmware);
    // Same scheme as SubTotal with 7 characters, so this buffer needs at least 8 bytes.
    Preencher(buf, Valor("versaosb", "01.02"), 7);
    if (buf) buf[7] = 0;
    return 1;
}
