/*
 * Turns quantity, price and percentage into discount, surcharge and total amounts in cents, and
 * picks the lowest discount limit that is set. Callers reach a strategy through DescontoFactory()
 * or AcrescimoFactory(): the singleton is made on first use, and each call to its Criar method
 * returns a new strategy object. Each singleton's pointer sits in a function-local static that
 * AccessInstance reads, fills and clears, and a static object deletes both factories at exit.
 */
#include "uDescontos.h"

#include <cmath>

#include "ov_api/uMoney.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uContextoProdutos.h"

namespace brevanto {

// ---- strategies ----

long double TDescontoPadrao::CalcularDesconto(long double q, long double p, long double d) {
    // Three units at 1.99 with 10 per cent give 0.597, cut to 0.59.
    return core::TruncateTo(q * p * d * 0.01L, -2);
}

// The gross amount enters the subtraction unrounded; only the discount and the final difference
// are truncated.
long double TDescontoPadrao::CalcularTotal(long double q, long double p, long double d) {
    return core::TruncateTo(q * p - CalcularDesconto(q, p, d), -2);
}

long double TDescontoABNT::CalcularDesconto(long double q, long double p, long double d) {
    // The gross is rounded before the percentage applies: 3 at 1.99 is 5.97, and 10 per cent of
    // it, 0.597, becomes 0.60, a cent more than the truncating strategy gives.
    return core::RoundHalfEven(2, core::RoundHalfEven(2, q * p) * d * 0.01L);
}

long double TDescontoABNT::CalcularTotal(long double q, long double p, long double d) {
    return core::RoundHalfEven(2, q * p) - core::RoundHalfEven(2, core::RoundHalfEven(2, q * p) * d * 0.01L);
}

long double TAcrescimoPadrao::CalcularAcrescimo(long double q, long double p, long double d) {
    return core::TruncateTo(q * p * d * 0.01L, -2);
}

long double TAcrescimoPadrao::CalcularTotal(long double q, long double p, long double d) {
    return core::TruncateTo(q * p + core::TruncateTo(q * p * d * 0.01L, -2), -2);
}

double TDesconto::GetMenorDescontoMaximo(double limite1, double limite2, double limite3, double limite4,
                                         double quantidade, double quantidadeAtacado) {
    constexpr long long kSemLimite = 10000000;
    auto inteiro = [](double limite) -> long long {
        // An unset limit becomes the sentinel, a large number, so it loses to ordinary limits in
        // the search for the smallest.
        if (std::fabs(limite) <= 0.001) return kSemLimite;
        // Ties go to the even neighbour (the default rounding mode).
        return static_cast<long long>(std::nearbyint(limite * 10000.0));
    };
    long long menor = inteiro(limite1);
    // Limits are compared as integers in ten-thousandths: 0, 5, 3.5 and 0 become 10000000, 50000,
    // 35000 and 10000000, so 35000 wins and 3.5 is returned.
    for (double limite : {limite2, limite3, limite4}) {
        const long long v = inteiro(limite);
        if (v < menor && v > 0) menor = v;
    }
    double resultado = menor == kSemLimite ? 0.0 : static_cast<double>(menor) / 10000.0;
    // With a wholesale quantity of 10, buying 5 gives 0 whatever the limits are; a wholesale
    // quantity of zero turns this test off.
    if (quantidade < quantidadeAtacado - 0.0001 && quantidadeAtacado > 0.0001) resultado = 0.0;
    return resultado;
}

// ---- factories ----

namespace {

TDescontoFactory*& InstanciaDesconto() {
    static TDescontoFactory* instancia = nullptr;
    return instancia;
}

TAcrescimoFactory*& InstanciaAcrescimo() {
    static TAcrescimoFactory* instancia = nullptr;
    return instancia;
}

[[noreturn]] void PedidoIlegal(int request) {
    throw rtl::Exception(rtl::Format("Illegal request %d in AccessInstance", request));
}

// Frees both factories when the program ends.
struct TLiberarFabricas {
    // The instance pointers are plain pointers with no destructor, so they can still be read
    // during static destruction.
    ~TLiberarFabricas() {
        TDescontoFactory::ReleaseInstance();
        TAcrescimoFactory::ReleaseInstance();
    }
} liberarFabricas;

}  // namespace

TDescontoFactory::~TDescontoFactory() {
    // Only the registered instance clears the pointer; destroying another factory object leaves
    // the singleton in place.
    if (InstanciaDesconto() == this) AccessInstance(2);
}

std::unique_ptr<TDesconto> TDescontoFactory::CriarDesconto() {
    if (ContextoProdutos().MetodoArred == "A") return std::make_unique<TDescontoABNT>();
    return std::make_unique<TDescontoPadrao>();
}

TDescontoFactory* TDescontoFactory::AccessInstance(int request) {
    switch (request) {
        case 0:
            return InstanciaDesconto();
        case 1:
            if (!InstanciaDesconto()) InstanciaDesconto() = new TDescontoFactory();
            return InstanciaDesconto();
        case 2:
            InstanciaDesconto() = nullptr;
            return nullptr;
        default:
            PedidoIlegal(request);
    }
}

// The destructor clears the pointer through request 2, so a later Instance() makes a new factory;
// with no instance, deleting null does nothing.
void TDescontoFactory::ReleaseInstance() { delete AccessInstance(0); }

TAcrescimoFactory::~TAcrescimoFactory() {
    if (InstanciaAcrescimo() == this) AccessInstance(2);
}

std::unique_ptr<TAcrescimo> TAcrescimoFactory::CriarAcrescimo() { return std::make_unique<TAcrescimoPadrao>(); }

TAcrescimoFactory* TAcrescimoFactory::AccessInstance(int request) {
    switch (request) {
        case 0:
            return InstanciaAcrescimo();
        case 1:
            if (!InstanciaAcrescimo()) InstanciaAcrescimo() = new TAcrescimoFactory();
            return InstanciaAcrescimo();
        case 2:
            InstanciaAcrescimo() = nullptr;
            return nullptr;
        default:
            PedidoIlegal(request);
    }
}

void TAcrescimoFactory::ReleaseInstance() { delete AccessInstance(0); }

TDescontoFactory& DescontoFactory() { return *TDescontoFactory::Instance(); }
TAcrescimoFactory& AcrescimoFactory() { return *TAcrescimoFactory::Instance(); }

}  // namespace brevanto
