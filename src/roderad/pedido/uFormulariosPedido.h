#pragma once
// The five document forms of the order (DAV, pre-sale, quote, service order,
// DAT) as one policy object per document type, widget-free: what each shows
// or hides, the defaults of a new order row, the status it takes when
// finalised, the customer check of the DAV and of the DAT, the item checks of
// each type (salesperson required, price by quantity, saleable-product and
// stock checks, credit, deleting goods rows), the quote's guard on approved
// quotes, the document counter, and what each does after a finalisation
// (printing, the picking list, the delivery platform). The base form is the
// DAV's; each other type overrides what it changes. The editor owns the form
// of its order, and its posting part calls the item checks with the base
// rules they fall back on (IRegrasBasePedido); the window reads the look
// (Aparencia) and calls the other operations.
//
// Questions and messages go through the dialog service; statements run in the
// transaction the caller passes and nothing here commits.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class IAutorizacoesPedido;
class TDocumentoPedido;
struct TParametrosPedido;
struct TPedidoCabecalho;
struct TProdutoPedido;

// What the window shows and hides for a form.
struct TAparenciaFormulario {
    std::string titulo;  // caption of a new document
    int cor = -1;        // $BBGGRR; -1 the default
    std::string rotuloProduto = "Produto (F7):";
    std::string rotuloCliente = "Cliente (F6):";
    std::string textoFinaliza = "Finaliza (F8)";
    std::string rotuloDesconto = "Desc%:";
    bool formaPgtoVisivel = true;
    bool presencaVisivel = true;
    bool imprimirVisivel = true;
    bool sitClienteVisivel = true;
    bool emailVisivel = true;
    bool estoqueVisivel = true;
    bool cancelarItemVisivel = true;
    bool limiteVisivel = true;
    bool etiquetaVisivel = false;  // personalization 10 or 22
    bool ipiSempreOculto = false;
    bool camposOrcamento = false;  // validity, delivery term, substitute code, print variant, conditions
    bool aprovarVisivel = false;
    bool separacaoVisivel = true;  // "Sep. Merc."
    std::string rotuloTransportadora = "Transportadora:";
    int casasPrecoUnitario = 2;
};

// The settings the forms read (company parameters and station settings).
struct TConfigFormularios {
    int codCliente = 0;                     // personalization
    std::string uf;                         // the current company's state
    std::string cnpjEmpresa;                // the current company's CNPJ
    int impPedFinalizar = 0;                // "Miscelaneas.Imp_Ped_Finalizar"
    bool informarNumPedAoConcluir = false;  // "Miscelaneas.InformarNumPedAoConcluir"
    int imprimirRomaneioAoFinalizar = 0;    // "Separacao.ImprimirRomaneioAoFinalizar"
    bool forcarRomaneioCompleto = false;
    bool temIntegracaoRendiva = false;
    int enviarOrcamentoRendiva = 0;
    int prazoValidadeOrc = 0;
    bool permiteFzDAV = true;
    bool permiteFzPreVendas = true;
    bool entregaDomicilio = true;  // "Miscelaneas.EntregaDomicilio": the home-delivery box is offered
    // New-row defaults.
    std::string cfoVendaDentroEstado;
    std::string bancoPadrao;
    int tipoFretePadrao = 0;
    std::int32_t estacaoId = 1;
    std::optional<std::int32_t> vendedorUsuario;  // the logged user's salesperson code
    std::string condicoesOrcamento;               // tabparam.cond_pgto_default_orcamento
};

// What a finalisation's after-steps may do; every slot may be empty.
struct TAcoesFinalizacao {
    std::function<void()> imprimir;                       // "Imprimir (F4)"
    std::function<void(bool completo)> imprimirRomaneio;  // the picking list
    // Sends the quote to the delivery platform: true with the transaction number.
    std::function<bool(std::int64_t& transacao)> enviarRendiva;
    // A DEBUG line to the process logger.
    std::function<void(const std::string&)> logDebug;
    // Whether an item was added after the picking list was last printed.
    std::function<bool()> temItensSemRomaneio;
};

// The window's state the after-steps read and change. A finalisation made
// for the picking list runs no after-steps at all (TFinalizacaoPedido).
struct TEstadoFinalizacao {
    bool FImpressaoSolicitada = false;
    bool FFechando = false;
    bool FImprimindo = false;
};

// The customer step's surroundings of the DAV and DAT checks.
struct TAmbienteClienteFormulario {
    // The focus moves to the payment-method box.
    bool focoParaFormaPgto = false;
    // Moves the focus back to the customer code.
    std::function<void()> focarCliente;
    // The quick customer registration with the CPF/CNPJ required: code and name when registered.
    std::function<std::optional<std::pair<std::int32_t, std::string>>()> cadastrarCliente;
};

// TipoItensPedido: 1 goods only, 2 services only, 3 both, 0 no rows.
int TipoItensPedido(const TDocumentoPedido& documento);

// What a form's item checks read and fall back on in the order being entered:
// its parameters and the base checks of every document type.
class IRegrasBasePedido {
public:
    virtual ~IRegrasBasePedido() = default;
    virtual const TParametrosPedido& Parametros() const = 0;
    virtual void ValidarVendaProdutoPadrao(const TProdutoPedido& produto, double desconto, double valorUnit,
                                           double quantidade) = 0;
    virtual void VerificarEstoquePadrao(const TProdutoPedido& produto, double quantidade) = 0;
    virtual bool LimiteCreditoExcedidoPadrao(double valor) = 0;
    virtual void VerificarLimiteCreditoPadrao(double valor) = 0;
};

class TFormularioPedido {
public:
    virtual ~TFormularioPedido() = default;

    // The document type letter ("V", "P", "O", "S", "T").
    virtual std::string Tipo() const = 0;
    virtual std::string NomeDocumento() const { return "PEDIDO"; }
    virtual bool Orcamento() const { return false; }
    // The document counter of ultimos_numeros.
    virtual std::string ColunaNumero() const { return "ult_pedido_venda"; }
    // A salesperson is required before an item is posted.
    virtual bool ExigeVendedor() const { return true; }
    // Leaving the quantity re-derives the unit price.
    virtual bool PrecoPorQuantidade() const { return true; }
    // Goods rows may be deleted only by the right holders (the service order lets any row go).
    virtual bool RestringeExclusaoMercadorias() const { return true; }
    // A new document's first save locks it for the window that keyed it in
    // (the per-order lock); a DAT takes no lock, new or opened.
    virtual bool BloqueiaAoGravar() const { return true; }
    // A product not yet in the document is offered at its transfer price
    // (four decimals, no discount, no price table) instead of a sales price.
    virtual bool PrecoTransferencia() const { return false; }
    // The decimals an item's unit price keeps: the station's price digits; a
    // DAT's, the four its unit-price box shows, so a price typed there is
    // stored as shown.
    int CasasValorUnitItem(int precosDigitos) const { return PrecoTransferencia() ? 4 : precosDigitos; }

    // Before the posting chain (the pre-sale refuses two product types).
    virtual void AntesLancarItem(IRegrasBasePedido& regras, const TProdutoPedido& produto) const;
    // The saleable-product and stock checks of the posting chain, and the credit test.
    virtual void ValidarVendaProduto(IRegrasBasePedido& regras, const TProdutoPedido& produto, double desconto,
                                     double valorUnit, double quantidade) const;
    virtual void VerificarEstoque(IRegrasBasePedido& regras, const TProdutoPedido& produto, double quantidade) const;
    virtual bool LimiteCreditoExcedido(IRegrasBasePedido& regras, double valor) const;
    virtual void VerificarLimiteCredito(IRegrasBasePedido& regras, double valor) const;

    virtual TAparenciaFormulario Aparencia(const TConfigFormularios& config) const;
    // PedidoNewRecord: the base defaults, then the form's own.
    virtual void NovoRegistro(TPedidoCabecalho& cabecalho, const TConfigFormularios& config) const;
    // DefinirStatusFinalizacao.
    virtual void DefinirStatusFinalizacao(TPedidoCabecalho& cabecalho) const;
    // The document type "Novo (F10)" opens (the service order opens a DAV).
    virtual std::string TipoNovoDocumento() const { return Tipo(); }
    // Leaving the customer code box, before the base customer step; raises app::my::EValidationError.
    virtual void ValidarCliente(db::Database&, db::Transaction&, const std::string& codigo, const TConfigFormularios&,
                                TAmbienteClienteFormulario&, TPedidoCabecalho&) const {
        (void)codigo;
    }
    // Extra item checks before posting (the service order's); raises app::EValidationError.
    struct TEntradaValidacao {
        double valorUnit = 0, qtde = 0, desconto = 0;
        std::string unidade, codigo;
        std::function<void(const char* campo)> focar;  // "qtde", "valorUnit", "desconto", "unidade"
    };
    virtual void ValidarItem(const TEntradaValidacao&, const TProdutoPedido&) const {}
    // PedidoBeforePost: the quote refuses changes to an approved quote.
    virtual void AntesGravarCabecalho(const TPedidoCabecalho&, bool /*fechando*/) const {}
    // AposFinalizar; a printing error is shown as a warning and swallowed.
    virtual void AposFinalizar(const TPedidoCabecalho& cabecalho, int tipoItens, const TConfigFormularios& config,
                               TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const;
    // The content-label dialog's document kind (-1: none).
    virtual int TipoEtiqueta() const { return 0; }

    // The form of a type letter ("V", "P", "O", "S", "T"); any other raises core::EArgumentoInvalido.
    static std::unique_ptr<TFormularioPedido> Criar(const std::string& tipo);

protected:
    // The picking-list step shared by the DAV, pre-sale and DAT.
    static void OferecerRomaneio(int tipoItens, const TConfigFormularios& config, const TEstadoFinalizacao& estado,
                                 TAcoesFinalizacao& acoes);
    // The printing step by "Imp_Ped_Finalizar" (quote, service order): the texts differ per form.
    static void OferecerImpressao(std::int32_t numero, const TConfigFormularios& config, TAcoesFinalizacao& acoes,
                                  const std::string& pergunta, const std::string& tituloPergunta,
                                  const std::string& sucesso, const std::string& tituloSucesso);
};

class TFormularioDAV : public TFormularioPedido {
public:
    std::string Tipo() const override { return "V"; }
    TAparenciaFormulario Aparencia(const TConfigFormularios& config) const override;
    void ValidarCliente(db::Database& banco, db::Transaction& tx, const std::string& codigo,
                        const TConfigFormularios& config, TAmbienteClienteFormulario& ambiente,
                        TPedidoCabecalho& cabecalho) const override;
    void AposFinalizar(const TPedidoCabecalho& cabecalho, int tipoItens, const TConfigFormularios& config,
                       TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const override;
};

class TFormularioPreVenda : public TFormularioDAV {
public:
    std::string Tipo() const override { return "P"; }
    TAparenciaFormulario Aparencia(const TConfigFormularios& config) const override;
    std::string ColunaNumero() const override { return "ult_pre_venda"; }
    // Goods with IPI (and, under personalization 4, finished products) cannot
    // be sold through a receipt: an information box, and nothing is posted.
    void AntesLancarItem(IRegrasBasePedido& regras, const TProdutoPedido& produto) const override;
    void ValidarCliente(db::Database&, db::Transaction&, const std::string&, const TConfigFormularios&,
                        TAmbienteClienteFormulario&, TPedidoCabecalho&) const override {}
    int TipoEtiqueta() const override { return 1; }
};

class TFormularioOrcamento : public TFormularioPedido {
public:
    std::string Tipo() const override { return "O"; }
    std::string NomeDocumento() const override { return "ORÇAMENTO"; }
    std::string ColunaNumero() const override { return "ult_pedido_orcamento"; }
    bool Orcamento() const override { return true; }
    void ValidarVendaProduto(IRegrasBasePedido& regras, const TProdutoPedido& produto, double desconto,
                             double valorUnit, double quantidade) const override;
    void VerificarEstoque(IRegrasBasePedido&, const TProdutoPedido&, double) const override {}
    bool LimiteCreditoExcedido(IRegrasBasePedido&, double) const override { return false; }
    void VerificarLimiteCredito(IRegrasBasePedido&, double) const override {}
    TAparenciaFormulario Aparencia(const TConfigFormularios& config) const override;
    void NovoRegistro(TPedidoCabecalho& cabecalho, const TConfigFormularios& config) const override;
    void DefinirStatusFinalizacao(TPedidoCabecalho& cabecalho) const override;
    void AntesGravarCabecalho(const TPedidoCabecalho& cabecalho, bool fechando) const override;
    void AposFinalizar(const TPedidoCabecalho& cabecalho, int tipoItens, const TConfigFormularios& config,
                       TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const override;
};

class TFormularioServico : public TFormularioPedido {
public:
    std::string Tipo() const override { return "S"; }
    std::string ColunaNumero() const override { return "ult_pedido_os"; }
    bool RestringeExclusaoMercadorias() const override { return false; }
    TAparenciaFormulario Aparencia(const TConfigFormularios& config) const override;
    std::string TipoNovoDocumento() const override { return "V"; }
    void ValidarItem(const TEntradaValidacao& entrada, const TProdutoPedido& produto) const override;
    void AposFinalizar(const TPedidoCabecalho& cabecalho, int tipoItens, const TConfigFormularios& config,
                       TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const override;
    int TipoEtiqueta() const override { return -1; }
};

class TFormularioDAT : public TFormularioPedido {
public:
    std::string Tipo() const override { return "T"; }
    std::string ColunaNumero() const override { return "ult_dat"; }
    bool ExigeVendedor() const override { return false; }
    bool PrecoPorQuantidade() const override { return false; }
    bool BloqueiaAoGravar() const override { return false; }
    bool PrecoTransferencia() const override { return true; }
    TAparenciaFormulario Aparencia(const TConfigFormularios& config) const override;
    void ValidarCliente(db::Database& banco, db::Transaction& tx, const std::string& codigo,
                        const TConfigFormularios& config, TAmbienteClienteFormulario& ambiente,
                        TPedidoCabecalho& cabecalho) const override;
    void AposFinalizar(const TPedidoCabecalho& cabecalho, int tipoItens, const TConfigFormularios& config,
                       TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const override;
};

// The checks of "Novo (F10)" and "Abrir (F11)", the same as the main menu's
// entries: the company setting and the user's key, and for opening a
// supervisor's authorisation in place of a missing key (logged as type "08"
// through gravarLog). Refusals raise core::EValidationError "Acesso negado!".
void VerificarAcessoNovoDocumento(const std::string& tipo, const TConfigFormularios& config,
                                  IAutorizacoesPedido& autorizacoes);
void VerificarAcessoAbrirDAV(const TConfigFormularios& config, IAutorizacoesPedido& autorizacoes,
                             const std::function<void(const std::string& texto, int tipo)>& gravarLog);

}  // namespace roderad
