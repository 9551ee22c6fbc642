#pragma once
// Discount and surcharge rules: every amount derived from a quantity, a unit
// price and a percentage (10 means ten per cent) goes through one of these
// strategies. The standard discount truncates to cents; the ABNT one rounds to
// cents with ties to the even cent at every step. Each family is handed out by
// a singleton factory; a strategy is made per calculation and owned by the caller.
//
// User-interface thread only (the factories' singletons are not locked).
#include <memory>

namespace brevanto {

class TDesconto {
public:
    virtual ~TDesconto() = default;
    // Quantity, unit price, percentage; the amount after the discount.
    virtual long double CalcularTotal(long double quantidade, long double preco, long double percentual) = 0;
    // The discount itself.
    virtual long double CalcularDesconto(long double quantidade, long double preco, long double percentual) = 0;

    // The smallest of the four maximum-discount limits that are set (a limit
    // within 0.001 of zero is unset; a set limit counts to four decimals); 0
    // when none is set, and 0 when the quantity is below a wholesale quantity
    // above zero (both with tolerance 0.0001).
    static double GetMenorDescontoMaximo(double limite1, double limite2, double limite3, double limite4,
                                         double quantidade, double quantidadeAtacado);
};

// TruncateTo(q×p×d×0.01, -2); total TruncateTo(q×p − discount, -2).
class TDescontoPadrao : public TDesconto {
public:
    long double CalcularTotal(long double quantidade, long double preco, long double percentual) override;
    long double CalcularDesconto(long double quantidade, long double preco, long double percentual) override;
};

// g = RoundHalfEven(2, q×p); discount RoundHalfEven(2, g×d×0.01); total g − discount.
class TDescontoABNT : public TDesconto {
public:
    long double CalcularTotal(long double quantidade, long double preco, long double percentual) override;
    long double CalcularDesconto(long double quantidade, long double preco, long double percentual) override;
};

class TAcrescimo {
public:
    virtual ~TAcrescimo() = default;
    virtual long double CalcularTotal(long double quantidade, long double preco, long double percentual) = 0;
    virtual long double CalcularAcrescimo(long double quantidade, long double preco, long double percentual) = 0;
};

// TruncateTo(q×p×d×0.01, -2); total TruncateTo(q×p + surcharge, -2).
class TAcrescimoPadrao : public TAcrescimo {
public:
    long double CalcularTotal(long double quantidade, long double preco, long double percentual) override;
    long double CalcularAcrescimo(long double quantidade, long double preco, long double percentual) override;
};

class TDescontoFactory {
public:
    TDescontoFactory() = default;
    ~TDescontoFactory();
    TDescontoFactory(const TDescontoFactory&) = delete;
    TDescontoFactory& operator=(const TDescontoFactory&) = delete;

    // TDescontoABNT when the company's rounding method (metodo_arred) is
    // exactly "A", else TDescontoPadrao; the parameter is read at every call.
    std::unique_ptr<TDesconto> CriarDesconto();

    // The singleton protocol: 0 gives the current instance (or null), 1 makes
    // it when missing and gives it, 2 forgets it without freeing it (null); any
    // other request raises "Illegal request %d in AccessInstance".
    static TDescontoFactory* AccessInstance(int request);
    static TDescontoFactory* Instance() { return AccessInstance(1); }
    // Frees the current instance.
    static void ReleaseInstance();
};

class TAcrescimoFactory {
public:
    TAcrescimoFactory() = default;
    ~TAcrescimoFactory();
    TAcrescimoFactory(const TAcrescimoFactory&) = delete;
    TAcrescimoFactory& operator=(const TAcrescimoFactory&) = delete;

    std::unique_ptr<TAcrescimo> CriarAcrescimo();

    static TAcrescimoFactory* AccessInstance(int request);
    static TAcrescimoFactory* Instance() { return AccessInstance(1); }
    static void ReleaseInstance();
};

TDescontoFactory& DescontoFactory();
TAcrescimoFactory& AcrescimoFactory();

}  // namespace brevanto
