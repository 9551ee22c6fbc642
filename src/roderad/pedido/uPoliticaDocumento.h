#pragma once
// One policy object per document type in place of the overridable operations
// of the order window: what a DAV, a pre-sale, a quote, a service order and a
// DAT do differently when items are entered (salesperson required, price by
// quantity, saleable-product and stock checks, credit, deleting goods rows),
// plus the look the window reads from it (caption, colour). The base policy is
// the DAV's; each other type overrides what it changes.
#include <memory>
#include <string>

namespace roderad {

class TEditorPedido;
struct TProdutoPedido;

class TPoliticaDocumento {
public:
    virtual ~TPoliticaDocumento() = default;

    // The document type letter ("V", "P", "O", "S", "T").
    virtual std::string Tipo() const = 0;
    // Caption of a new document, and the window colour as $BBGGRR (-1: the default).
    virtual std::string Titulo() const = 0;
    virtual int Cor() const { return -1; }
    virtual std::string NomeDocumento() const { return "PEDIDO"; }
    virtual bool Orcamento() const { return false; }
    // The document counter of ultimos_numeros.
    virtual std::string ColunaNumero() const { return "ult_pedido_venda"; }

    // Before the posting chain (the pre-sale refuses two product types).
    virtual void AntesLancarItem(TEditorPedido& editor, const TProdutoPedido& produto);
    // The item checks of the entry bar.
    virtual void ValidarItem(TEditorPedido& editor, const TProdutoPedido& produto);
    virtual void ValidarVendaProduto(TEditorPedido& editor, const TProdutoPedido& produto, double desconto,
                                     double valorUnit, double quantidade);
    virtual void VerificarEstoque(TEditorPedido& editor, const TProdutoPedido& produto, double quantidade);
    virtual bool LimiteCreditoExcedido(TEditorPedido& editor, double valor);
    virtual void VerificarLimiteCredito(TEditorPedido& editor, double valor);
    // What the window shows: the payment method, the stock information of the
    // entry bar, the item-cancellation button; the decimals of the unit price.
    virtual bool ExibeFormaPgto() const { return true; }
    virtual bool ExibeEstoque() const { return true; }
    virtual bool ExibeCancelarItem() const { return true; }
    virtual int CasasPrecoUnitario() const { return 2; }
    // A salesperson is required before an item is posted.
    virtual bool ExigeVendedor() const { return true; }
    // Leaving the quantity re-derives the unit price.
    virtual bool PrecoPorQuantidade() const { return true; }
    // Goods rows may be deleted only by the right holders (the service order lets any row go).
    virtual bool RestringeExclusaoMercadorias() const { return true; }

    // The policy of a type letter ("V" DAV, "P" pre-sale, "O" quote, "S"
    // service order, "T" DAT); any other letter raises core::EArgumentoInvalido.
    static std::unique_ptr<TPoliticaDocumento> Criar(const std::string& tipo);
};

class TPoliticaDAV : public TPoliticaDocumento {
public:
    std::string Tipo() const override { return "V"; }
    std::string Titulo() const override { return "Lançamento de DAV (Documento Auxiliar de Venda)"; }
};

class TPoliticaPreVenda : public TPoliticaDocumento {
public:
    std::string Tipo() const override { return "P"; }
    std::string Titulo() const override { return "Lançamento de Pré-venda"; }
    std::string ColunaNumero() const override { return "ult_pre_venda"; }
    int Cor() const override { return 0xF2FCE9; }
    // Goods with IPI (and, under personalization 4, finished products) cannot
    // be sold through a receipt: an information box, and nothing is posted.
    void AntesLancarItem(TEditorPedido& editor, const TProdutoPedido& produto) override;
};

class TPoliticaOrcamento : public TPoliticaDocumento {
public:
    std::string Tipo() const override { return "O"; }
    std::string Titulo() const override { return "Lançamento de Orçamento"; }
    int Cor() const override { return 0xE9F0F8; }
    std::string NomeDocumento() const override { return "ORÇAMENTO"; }
    std::string ColunaNumero() const override { return "ult_pedido_orcamento"; }
    bool Orcamento() const override { return true; }
    void ValidarVendaProduto(TEditorPedido& editor, const TProdutoPedido& produto, double desconto, double valorUnit,
                             double quantidade) override;
    void VerificarEstoque(TEditorPedido&, const TProdutoPedido&, double) override {}
    bool LimiteCreditoExcedido(TEditorPedido&, double) override { return false; }
    void VerificarLimiteCredito(TEditorPedido&, double) override {}
};

class TPoliticaServico : public TPoliticaDocumento {
public:
    std::string Tipo() const override { return "S"; }
    // The service form sets no caption of its own.
    std::string Titulo() const override { return {}; }
    int Cor() const override { return 0xBDDBB9; }
    bool RestringeExclusaoMercadorias() const override { return false; }
    std::string ColunaNumero() const override { return "ult_pedido_os"; }
    bool ExibeEstoque() const override { return false; }
    bool ExibeCancelarItem() const override { return false; }
};

class TPoliticaDAT : public TPoliticaDocumento {
public:
    std::string Tipo() const override { return "T"; }
    std::string Titulo() const override { return "Lançamento de DAT (Documento Auxiliar de Transferência)"; }
    int Cor() const override { return 0xC9DACE; }
    bool ExigeVendedor() const override { return false; }
    bool PrecoPorQuantidade() const override { return false; }
    std::string ColunaNumero() const override { return "ult_dat"; }
    bool ExibeFormaPgto() const override { return false; }
    int CasasPrecoUnitario() const override { return 4; }
};

}  // namespace roderad
