#pragma once
// The report forms of the full-page and A5 order documents.
//
// TqrDAVBase builds what the seven forms share: the notice band, the header
// block (company, title, order captions, customer, observation), the column
// titles, the item rows, the summary, the instalment or commercial-conditions
// band, the footer picture band (qrbRodape, 60 pixels) and the page-number
// line. The concrete forms choose paper, measuring unit and columns. The
// models fill the captions (uModelosImpressaoPedido.h) and bind the item rows.
//
// Behaviours of the form itself: the company block reads the companies object
// of the surroundings (logo hidden and texts moved left when there is none);
// every value of the header block takes the room up to the next control of its
// line (the band's edge for the last one), and an order or customer value
// wider than that breaks into lines, the header's lines below moving down (a
// company value is cut at its room);
// the payment terms print TRoderad_Cheques::PrazosDosCheques of the order id,
// read in the surroundings' database and transaction (none: empty);
// rows 2, 4, ... of every page are painted E2E2E2 (not on the Pelmar quote);
// "Valor Credito" shows when the application setting
// "dav.vr_credito.visivel" is true (the default); when the company is not
// treated as an industry the IPI column and line are left out and the
// columns and lines after them move into their place.
#include <string>
#include <utility>
#include <vector>

#include "roderad/relatorios/qrGenerico.h"

namespace roderad {

class TqrDAVBase : public TqrGenerico {
public:
    ~TqrDAVBase() override;

    // The order id given at creation (-1 when made only to measure).
    int PedidoId() const { return pedidoId_; }
    // Detail rows printed on the current page.
    int ContadorLinhas() const { return contadorLinhas_; }

    // Binds the item rows and every data text of the detail band.
    void VincularItens(db::TDataSet* itens);
    // Applies the product identifier layout of a quote ("R", "C", "X" or other).
    void AplicarLayoutIdentificador(const std::string& flag);
    // The instalment memo as wide as its longest line (480 pixels at least,
    // the band's width at most), centred in the band.
    void AjustarLarguraParcelas();

    // A control by name (nullptr when the form has none).
    report::TQRPrintable* Controle(const std::string& nome) const;
    report::TQRLabel* Rotulo(const std::string& nome) const;
    // Sets a label's caption when the form has it.
    void Definir(const std::string& nome, const std::string& texto);

    report::TQRBand& qrbCabecalho;         // page header: the notice
    report::TQRChildBand& qrbDadosPedido;  // header block
    report::TQRBand& qrbTitulosColunas;
    report::TQRBand& qrbItens;
    report::TQRChildBand& qrbItemCancelado;
    report::TQRBand& qrbResumo;
    report::TQRChildBand* qrbParcelas = nullptr;  // order forms
    report::TQRChildBand& qrbMsgAutenticacao;
    report::TQRBand& qrbRodape;
    report::TQRChildBand& qrbRodapePagina;
    report::TQRImage& qrimgRodape;
    report::TQRMemo& qrmObservacao;
    report::TQRMemo* qrmParcelas = nullptr;
    report::TQRMemo* qrmCondicoes = nullptr;

protected:
    struct TColuna {
        std::string nome;  // "Item", "Codigo", ...: controls qrlTit<nome> and qrdb<nome>
        std::string titulo;
        std::string campo;
        std::string mascara;
        double largura;
        bool habilitada = true;
        bool direita = false;
        bool cresce = false;
    };
    struct TOpcoes {
        bool a5 = false;         // 210 x 148 mm
        bool retrato = false;    // A4 portrait
        bool pixels = false;     // measures in pixels
        bool orcamento = false;  // quote captions and conditions band
        bool os = false;         // service order
        bool zebra = true;
        bool contribuinte = false;  // "Contribuinte ICMS:"
        bool parcelas = false;      // instalment memo band
        std::string titulo;
        std::vector<TColuna> colunas;
    };

    TqrDAVBase(TAmbienteRelatorio ambiente, int pedidoId, const TOpcoes& opcoes);

    // The summary and column changes for a company that is not an industry.
    void RemoverIPI();
    // The summary band's height: its lowest enabled line and a margin.
    double AlturaResumo() const;

private:
    void MontarCabecalho();
    void MontarColunas();
    void MontarResumo();
    void AntesDeImprimir();
    // Before each print of the header: every value takes the room up to the
    // next control of its line; an order or customer value still too wide
    // breaks into lines and moves the header's lines below it down.
    void AjustarCabecalho();
    report::TQRLabel& Rotulo(report::TQRCustomBand& banda, const std::string& nome, double l, double t,
                             const std::string& texto, bool negrito = false, double w = 0);

    int pedidoId_;
    TOpcoes op_;
    // The totals have begun to print: every item is on the pages before.
    bool fechando_ = false;
    int contadorLinhas_ = 0;
    int paginaContador_ = 0;
    double largura_ = 0;
    double deslocamentoLogo_ = 0;
    std::vector<report::TQRPrintable*> movidosSemLogo_;
    struct TValorCabecalho {
        report::TQRPrintable* controle;
        bool quebra;  // breaks into lines (otherwise cut at its room)
    };
    std::vector<TValorCabecalho> valoresCabecalho_;
    // Where the header's controls stand as designed, and its height.
    std::vector<std::pair<report::TQRPrintable*, double>> toposCabecalho_;
    double alturaCabecalho_ = 0;
};

class TqrDAVPedidoPadrao : public TqrDAVBase {
public:
    TqrDAVPedidoPadrao(TAmbienteRelatorio ambiente, int pedidoId);
};

class TqrDAVOrcamentoPadrao : public TqrDAVBase {
public:
    TqrDAVOrcamentoPadrao(TAmbienteRelatorio ambiente, int pedidoId);

protected:
    TqrDAVOrcamentoPadrao(TAmbienteRelatorio ambiente, int pedidoId, const TOpcoes& opcoes);
    static TOpcoes Opcoes();
};

class TqrDAVOrcamentoA5 : public TqrDAVOrcamentoPadrao {
public:
    TqrDAVOrcamentoA5(TAmbienteRelatorio ambiente, int pedidoId);
};

class TqrDAVOrcamentoPelmar : public TqrDAVOrcamentoPadrao {
public:
    TqrDAVOrcamentoPelmar(TAmbienteRelatorio ambiente, int pedidoId);
};

class TqrDAVOrcamentoMarevista : public TqrDAVOrcamentoPadrao {
public:
    TqrDAVOrcamentoMarevista(TAmbienteRelatorio ambiente, int pedidoId);
};

class TqrDAVPedidoA5Pelmar : public TqrDAVBase {
public:
    TqrDAVPedidoA5Pelmar(TAmbienteRelatorio ambiente, int pedidoId);
};

class TqrDavOS : public TqrDAVBase {
public:
    TqrDavOS(TAmbienteRelatorio ambiente, int pedidoId);
};

}  // namespace roderad
