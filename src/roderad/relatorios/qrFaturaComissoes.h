#pragma once
// The commission invoices of the salespeople, read from comissoes_fatura and
// comissoes_lanc (written by another program of the suite):
//
// TqrFaturaComissoes: a cash-sales invoice by its number; each order with its
// items and its commission entries of that invoice (both printed after each
// order, also when empty), order and report sums: the report's sum is the
// invoice's entries, each once, so it equals the invoice's stored value.
// TqrFaturaComissoesCR: a salesperson's instalment invoice ("999-000000/I"):
// the entries by instalment due month (or fortnight, for a salesperson paid
// fortnightly), with a total per group and in all.
//
// Both add, for the customer personalization that asks for it, the projection
// of the salesperson's instalment commissions: three month columns from the
// current month, "Demais Meses" (what falls due after them) and "Total
// Parcelado". Dates come from the injectable clock (rtl::Date). The reports
// read through their own read-only transaction.
#include <memory>
#include <string>

#include "qrGenerico.h"
#include "rtl/DateTime.h"

namespace roderad {

// The instalment projection: captions and values of the five boxes.
struct TProjecaoComissoes {
    std::string Mes[3];
    std::string ValorMes[3];
    std::string DemaisMeses;
    std::string Total;
};

// Base of the two invoices: the projection child of the summary.
class TqrCustomFaturaComissoes : public TqrCustomListagem {
public:
    explicit TqrCustomFaturaComissoes(TAmbienteRelatorio ambiente);
    ~TqrCustomFaturaComissoes() override;

    report::TQRChildBand& chbDemonstrativo;
    report::TQRLabel* qrlMes[3];
    report::TQRLabel* qrlValorMes[3];
    report::TQRLabel& qrlDemaisMeses;
    report::TQRLabel& qrlTotalParcelado;

    // Fills the projection of a salesperson's instalment commissions. The
    // cash invoice's bound is one day earlier than the instalment invoice's:
    // the last day of the second month ahead instead of the first day of the
    // third, whose row (a fourth month) then goes into "Demais Meses".
    TProjecaoComissoes CalcularProjecao(int vendedor, bool boundParcelas);
    // Texts of the projection's money values.
    static std::string Valor(double v);

    // Whether the instalment projection prints (the customer
    // personalisation's DemonstrativoComissoesParceladas).
    bool DemonstrativoParcelas = false;

protected:
    void qrGenericoBeforePrint(bool& imprimir) override;
    // Whether the bound is that of the instalment invoice.
    virtual bool LimiteParcelas() const = 0;
};

class TqrFaturaComissoes : public TqrCustomFaturaComissoes {
public:
    explicit TqrFaturaComissoes(TAmbienteRelatorio ambiente);
    ~TqrFaturaComissoes() override;

    db::TIBQuery qryItens;
    db::TIBQuery qryLancamentos;
    report::TQRSubDetail& qsdItemsPedido;
    report::TQRBand& qrgItemsPedido;
    report::TQRBand& qrbItemsGroupFooter;
    report::TQRSubDetail& qsdLancamentos;
    report::TQRBand& qrgLancamentos;
    report::TQRBand& qrbLancamentosGroupFooter;

    double SomaPedido = 0;
    double SomaRelatorio = 0;
    double SomaItens = 0;
    double SomaItensLiq = 0;
    double TotalPedidos = 0;

    // The report for the invoice number of that database (not shown).
    static std::unique_ptr<TqrFaturaComissoes> Criar(const TAmbienteRelatorio& ambiente, const std::string& numero,
                                                     bool demonstrativoParcelas);
    // Creates, previews and frees it (also on failure).
    static void Executar(const TAmbienteRelatorio& ambiente, const std::string& numero, bool demonstrativoParcelas);

protected:
    void qrGenericoBeforePrint(bool& imprimir) override;
    bool LimiteParcelas() const override { return false; }
};

class TqrFaturaComissoesCR : public TqrCustomFaturaComissoes {
public:
    explicit TqrFaturaComissoesCR(TAmbienteRelatorio ambiente);
    ~TqrFaturaComissoesCR() override;

    report::TQRGroup& qrgDia;
    report::TQRBand& qrfTotalDia;
    double SomaGrupo = 0;
    double SomaTotal = 0;

    static std::unique_ptr<TqrFaturaComissoesCR> Criar(const TAmbienteRelatorio& ambiente, int vendedor,
                                                       bool demonstrativoParcelas);
    static void Executar(const TAmbienteRelatorio& ambiente, int vendedor, bool demonstrativoParcelas);

    // The observation printed for an entry: its own, or, when it had none
    // ("..."), the rule and percentage of its origin.
    static std::string Observacao(const std::string& observacao, const std::string& origem, double percentual);

protected:
    void qrGenericoBeforePrint(bool& imprimir) override;
    bool LimiteParcelas() const override { return true; }
};

}  // namespace roderad
