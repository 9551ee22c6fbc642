#pragma once
// The picking-list report forms, on the common report header:
//   TqrRomaneioSeparacao          A4 landscape, one line per item;
//   TqrRomaneioSeparacaoMarevista the same with the manufacturer and the
//                                 minimum and maximum stock (personalisation 33);
//   TqrRomaneioSeparacaoA5        a 210 x 148 mm page with smaller type.
// The model (uRomaneioSeparacao) puts the item query into qryDados and fills
// the order memo; the form zebra-stripes the lines (the first one white),
// counts them, sums the line weights and prints the separation and checking
// block at the bottom of the last page. "Qt Ant" and "Saldo" print only for
// the personalisation number 33.
#include <string>

#include "roderad/relatorios/qrGenerico.h"

namespace roderad {

class TqrRomaneioSeparacao : public TqrGenHeader {
public:
    explicit TqrRomaneioSeparacao(TAmbienteRelatorio ambiente);
    ~TqrRomaneioSeparacao() override;

    // The customer-personalisation number (the model sets it).
    int CodCliente = 0;
    int ContadorLinhas = 0;
    double SomaPesoBruto = 0;
    double SomaPesoLiq = 0;

    report::TQRBand& ColumnHeaderBand1;
    report::TQRBand& qrbDetail;
    report::TQRChildBand& qrbDadosDAV;
    report::TQRMemo& qrmDadosDav;
    report::TQRBand& SummaryBand1;
    report::TQRChildBand& ChildBand1;
    report::TQRLabel& qrlCount;
    report::TQRLabel& qrlSumPesoBruto;
    report::TQRLabel& qrlSumPesoLiq;

    // Fills qrmDadosDav (cleared first) with the customer and order lines of
    // the order, read in tx: the delivery type's line, then the delivery
    // address when given.
    void PreencherDadosPedido(db::Database& banco, db::Transaction& tx, int pedidoId, const std::string& tipoEntrega,
                              const std::string& enderecoEntrega = {});

    // The unit weight's text: the line weight over the quantity with
    // "###0.0000"; empty for a quantity of 0.
    static std::string PesoUnitario(double pesoLinha, double quantidade);

protected:
    enum class TVariante { Padrao, Marevista, A5 };
    TqrRomaneioSeparacao(TAmbienteRelatorio ambiente, TVariante variante);
    void qrGenericoBeforePrint(bool& imprimir) override;

private:
    void Montar(TVariante variante);
};

class TqrRomaneioSeparacaoMarevista : public TqrRomaneioSeparacao {
public:
    explicit TqrRomaneioSeparacaoMarevista(TAmbienteRelatorio ambiente);
};

class TqrRomaneioSeparacaoA5 : public TqrRomaneioSeparacao {
public:
    explicit TqrRomaneioSeparacaoA5(TAmbienteRelatorio ambiente);
};

}  // namespace roderad
