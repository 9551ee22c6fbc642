#pragma once
// Full-page and A5 order documents: each model fills one of the order report
// forms from the order view, points it at the printer of its document kind's
// section and then previews it, prints it or writes it as PDF.
//
// The form is made for one ImprimirDocumento and freed before it returns,
// also on failure. The items print from an in-memory copy of the order's item
// rows, filtered to status "E"; the order's own rows are never changed.
// Customer, payment method, instalment terms and footer picture are read on
// the surroundings' database; the company block from the surroundings'
// companies object.
//
// With gerarPDF the file is written whole or not at all (an error leaves no
// truncated file and opens nothing); with visualizar as well, the written
// file is opened as the surroundings say (abrirArquivo: the desktop's default
// application unless a test gives its own).
#include <memory>
#include <string>

#include "uImpressorRoderad.h"

namespace brevanto {
class TCustomImpressoraConfig;
}
namespace db {
class TClientDataSet;
}

namespace roderad {

class TqrDAVBase;

// What the page models share: filling, footer picture, printer and output.
class TCustomModeloImpressaoPagina : public TCustomImpressorRoderad {
public:
    TCustomModeloImpressaoPagina(IPedido* pedido, TAmbienteImpressaoPedido ambiente);
    ~TCustomModeloImpressaoPagina() override;

    void ObterTamanhoRodape(int& altura, int& largura) override;

    // Fills a new form from the order without producing any output (the
    // test seam of the layouts; ImprimirDocumento uses it too).
    std::unique_ptr<TqrDAVBase> MontarRelatorio();

protected:
    void IniciarImpressao() override {}
    void FinalizarImpressao() override {}
    void CancelarImpressao() override {}
    void ImprimirDocumento(bool visualizar, bool gerarPDF, const std::string& arquivoPDF) override;
    bool SaidaEmImpressoraDoSistema(bool visualizar, bool gerarPDF) override;

    // The model's form (order id given; -1 to measure).
    virtual std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) = 0;
    // The printer section of the document kind.
    virtual brevanto::TCustomImpressoraConfig& SecaoImpressora() = 0;
    // Text logged at DEBUG ("" logs nothing).
    virtual std::string TextoLog() const = 0;
    // Title and number caption; the default is the DAV's rule by order type.
    virtual void DefinirTitulos(TqrDAVBase& relatorio);
    virtual bool EhOrcamento() const { return false; }
    // Number of items shown: GetQtdeItens (default) or GetQtdeItensEmitidos.
    virtual bool ContaItensEmitidos() const { return false; }
    virtual bool MostraContribuinteICMS() const { return false; }
    // Instalment memo: 0 none, 1 full page, 2 A5 (both 63 dashes and ids of 16).
    virtual int LayoutParcelas() const { return 0; }
    // Footer picture: 0 never, 1 band as high as the picture (0 without),
    // 2 as 1 but the band keeps its height without one.
    virtual int ModoRodape() const { return 1; }
    // The document kind whose footer picture prints (default: the order's type).
    virtual std::string TipoRodape();

private:
    // The copy of the order's items the form prints (kept while the form lives).
    std::unique_ptr<db::TClientDataSet> itens_;
};

class TModeloImpressaoPedidoPadrao : public TCustomModeloImpressaoPagina {
public:
    using TCustomModeloImpressaoPagina::TCustomModeloImpressaoPagina;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    brevanto::TCustomImpressoraConfig& SecaoImpressora() override;
    std::string TextoLog() const override { return "Imprimindo DAV-Pedido Modelo: Padrão"; }
    bool ContaItensEmitidos() const override { return true; }
    bool MostraContribuinteICMS() const override { return true; }
    int LayoutParcelas() const override { return 1; }
};

class TModeloPreVendaPadrao : public TModeloImpressaoPedidoPadrao {
public:
    using TModeloImpressaoPedidoPadrao::TModeloImpressaoPedidoPadrao;
};

class TModeloDAVPedidoA5 : public TCustomModeloImpressaoPagina {
public:
    using TCustomModeloImpressaoPagina::TCustomModeloImpressaoPagina;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    brevanto::TCustomImpressoraConfig& SecaoImpressora() override;
    std::string TextoLog() const override { return "Imprimindo DAV-Pedido Modelo: A5 Pelmar"; }
    void DefinirTitulos(TqrDAVBase& relatorio) override;
    int LayoutParcelas() const override { return 2; }
    int ModoRodape() const override { return 2; }
};

class TModeloPreVendaA5 : public TCustomModeloImpressaoPagina {
public:
    using TCustomModeloImpressaoPagina::TCustomModeloImpressaoPagina;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    brevanto::TCustomImpressoraConfig& SecaoImpressora() override;
    std::string TextoLog() const override { return "Imprimindo Pre-Venda Modelo: A5 Pelmar"; }
    void DefinirTitulos(TqrDAVBase& relatorio) override;
    int LayoutParcelas() const override { return 2; }
};

class TModeloDAVOSA5 : public TCustomModeloImpressaoPagina {
public:
    using TCustomModeloImpressaoPagina::TCustomModeloImpressaoPagina;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    brevanto::TCustomImpressoraConfig& SecaoImpressora() override;
    std::string TextoLog() const override { return ""; }
    void DefinirTitulos(TqrDAVBase& relatorio) override;
    int LayoutParcelas() const override { return 2; }
    // A service order prints the quote's footer picture.
    std::string TipoRodape() override { return "S"; }
};

class TModeloDAVOrcamentoPadrao : public TCustomModeloImpressaoPagina {
public:
    using TCustomModeloImpressaoPagina::TCustomModeloImpressaoPagina;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    brevanto::TCustomImpressoraConfig& SecaoImpressora() override;
    std::string TextoLog() const override { return "Imprimindo DAV-Orçamento Modelo: Padrão"; }
    void DefinirTitulos(TqrDAVBase& relatorio) override;
    bool EhOrcamento() const override { return true; }
};

class TModeloDAVOrcamentoA5 : public TModeloDAVOrcamentoPadrao {
public:
    using TModeloDAVOrcamentoPadrao::TModeloDAVOrcamentoPadrao;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    std::string TextoLog() const override { return "Imprimindo DAV-Orçamento Modelo: A5"; }
    int ModoRodape() const override { return 0; }
};

class TModeloDAVOrcamentoPelmar : public TModeloDAVOrcamentoPadrao {
public:
    using TModeloDAVOrcamentoPadrao::TModeloDAVOrcamentoPadrao;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    std::string TextoLog() const override { return "Imprimindo DAV-Orçamento Modelo: Pelmar"; }
};

class TModeloDAVOrcamentoMarevista : public TModeloDAVOrcamentoPadrao {
public:
    using TModeloDAVOrcamentoPadrao::TModeloDAVOrcamentoPadrao;

protected:
    std::unique_ptr<TqrDAVBase> CriarRelatorio(int pedidoId) override;
    std::string TextoLog() const override { return "Imprimindo DAV-Orçamento Modelo: Marevista"; }
};

}  // namespace roderad
