#pragma once
// The five document forms of the order window (DAV, pre-sale, quote, service
// order, DAT) as five policies of one window, widget-free: what each shows or
// hides, the defaults of a new order row, the status it takes when finalised,
// the customer check of the DAV and of the DAT, the item checks of the
// service order, the quote's guard on approved quotes, and what each does
// after a finalisation (printing, the picking list, the delivery platform).
// The window (fmPedido.h) reads the look and calls the operations; the editor
// keeps its own per-type rules (uPoliticaDocumento.h).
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
    std::function<bool(std::int32_t& transacao)> enviarRendiva;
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

class TFormularioPedido {
public:
    virtual ~TFormularioPedido() = default;

    virtual std::string Tipo() const = 0;
    virtual TAparenciaFormulario Aparencia(const TConfigFormularios& config) const;
    // PedidoNewRecord: the base defaults, then the form's own.
    virtual void NovoRegistro(TPedidoCabecalho& cabecalho, const TConfigFormularios& config) const;
    // DefinirStatusFinalizacao.
    virtual void DefinirStatusFinalizacao(TPedidoCabecalho& cabecalho) const;
    // The document type "Novo (F10)" opens (the service order opens a DAV).
    virtual std::string TipoNovoDocumento() const { return Tipo(); }
    // dbeClienteExit before the base customer step; raises app::my::EValidationError.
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
    void ValidarCliente(db::Database&, db::Transaction&, const std::string&, const TConfigFormularios&,
                        TAmbienteClienteFormulario&, TPedidoCabecalho&) const override {}
    int TipoEtiqueta() const override { return 1; }
};

class TFormularioOrcamento : public TFormularioPedido {
public:
    std::string Tipo() const override { return "O"; }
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
