#pragma once
// What the order editor takes from the rest of the program, injected so that
// a test builds the world it wants: the company and station parameters it
// reads (copied once into TParametrosPedido), the products (looked up and read
// as plain values), the logged user's rights with the supervisor's
// authorisations, purchasing, the system log, the save after each item, and the
// checks that belong to the order header (salesperson, broker, credit).
//
// LerParametrosPedido fills the parameters from the company parameters and
// current company it is given and the station settings.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace brevanto {
class IServicoCompras;
class TConfig;
class TEmpresas;
}  // namespace brevanto

namespace roderad {

class TEditorPedido;
struct TPedidoCabecalho;

// The company parameters and station settings that item entry reads.
struct TParametrosPedido {
    int codCliente = 0;       // personalization number
    std::string metodoArred;  // "A", "T" or other
    int metodoCalcVrICMS = 0;
    bool usaTabelaPrecos = false;
    bool precoAvAuto = false;
    bool compatPrecos = false;
    bool mudarPrecoUnit = true;
    bool converterRedPrecoDescPed = false;
    double maiorDescUnit = 0;
    double maiorDescGlobal = 0;
    std::string comportamentoItensPed = "S";  // "S", "A" or "N"
    bool permiteExcluirItemPed = false;
    bool exigirCorretorPedido = false;
    bool usarSenhaParaVendedor = false;
    std::string produtoCoringa;
    bool proibirVendaProdDesat = false;
    int diasLimiteVendaProdDesat = 0;
    bool venderSemEstoque = false;
    bool equiparadaIndustria = false;
    bool descontoPorPecas = false;
    int qtdePecasParaDesconto = 0;
    bool recalcDescUnitNoDescSubTotal = false;
    int tipoAlertaFaltaEstoque = 0;
    bool enviarSolicCmpAutoCotacao = false;
    int modeloTelaSolicitacaoCompra = 0;
    bool usaConferenciaWms = false;
    bool reservarPedidoNoSalvar = false;
    bool permitirCancelarItemSemMotivo = false;  // application setting
    bool controlarCredito = false;
    // How a typed product code is looked up: by its reference, or by a code
    // of at most this many digits (0: any).
    bool referenciaOuCodigo = false;
    int qtdeDigCodProduto = 0;
    // Station settings.
    bool usarCodBarras = true;
    bool avisarItemRepetidoNoPedido = false;
    bool agrupaProdAuto = true;
    bool manterCursorNoUltItemPed = false;
    int precosDigitos = 2;
    bool venderItemCom3DecimaisQtde = false;
    bool calcularJurosComposto = false;
    // Saving and finalising.
    bool permiteChequesZero = false;
    bool infEndEntgCupom = false;
    bool controlaSeparacao = false;
    bool temIntegracaoRendiva = false;
};

// Reads them from the company parameters (none: their defaults), the current
// company (none or not loaded: not an industry) and the station settings.
TParametrosPedido LerParametrosPedido(brevanto::TConfig* config, brevanto::TEmpresas* empresas);

// One product as item entry reads it.
struct TProdutoPedido {
    std::string codigo, descricao, referencia, codBarras, unidade, localizacao, legendaAliquota, situacaoTrib,
        tipoProduto, classFiscal, fabricante, marca, observacao, obsComplementar, productId;
    std::optional<std::string> classe;  // product class code
    std::int32_t posicaoAliquota = 0;
    bool inativo = false;
    bool vendaFrac = false;
    bool tipoEstocavel = true;  // its type is among the stock-checked saleable types
    bool estoqueInicializado = true;
    bool emBalanco = false;
    double estoqueAtual = 0;      // available in the sales sector
    double estoqueReservado = 0;  // reserved in the sales sector
    double nestoqatual = 0, nestoqreserv = 0, nestoquemin = 0, npontoressup = 0;
    double qtdeAtacado = 0;
    double embalagem = 1;
    double descontoProprio = 0;  // noutros
    double pesoBruto = 0, pesoLiq = 0, ipiVenda = 0;
    std::optional<rtl::TDateTime> ultimaCompra;
    rtl::TDateTime ultAtlzPreco = 0;
    // The product's own prices by price-table ordinal (0 cash retail, 1
    // instalment retail, 2 A, 3 B, 4 cash wholesale, 5 instalment wholesale).
    double precos[6] = {};
    // The price list of the product (the stored procedure's answer), same ordinals.
    double tabela[6] = {};
    // The class's maximum discounts (cash and instalment); 0 when no class.
    double descMaxClasse = 0, descMaxClasseAP = 0;
    // The supplier's days of price validity (0: none).
    int diasAtualizacaoPrecosFornecedor = 0;
    // Conversion factor of the product's own unit (0: none).
    double fatorConvUnidade = 0;
    // The price a transfer (DAT) carries the product at (nprecotransf).
    double precoTransferencia = 0;

    bool IsServico() const { return tipoProduto == "2" || tipoProduto == "3"; }
    bool ControlaEstoque() const { return !IsServico(); }
    double GetPreco(int ordinal) const { return ordinal >= 0 && ordinal <= 5 ? precos[ordinal] : precos[1]; }
};

// Pending purchases of a product: quantity in stock units and forecast text.
struct TCompraPendente {
    double quantidade = 0;
    std::string previsao = "Sem previsão";
};

// One purchase order of a product still open (Alt+F3 in the quantity field).
struct TCompraAberta {
    std::int32_t numero = 0;
    double qtde = 0;  // ordered minus served
    rtl::TDateTime dataEmissao = 0;
    std::optional<int> prazoEntrega;  // the supplier's delivery term in days
    std::int32_t fornecedor = 0;
    std::string fantasia;
};

class IProdutosPedido {
public:
    virtual ~IProdutosPedido() = default;
    // A typed code: a scale label (then `etiqueta` and its quantity), a barcode,
    // a reference or a product code, as the station and company look them up.
    virtual std::optional<TProdutoPedido> LocalizarPorCodigoBarras(const std::string& codigo, bool& etiqueta,
                                                                   double& quantidade) = 0;
    // The product with this code.
    virtual std::optional<TProdutoPedido> Abrir(const std::string& codigo) = 0;
    // Purchase orders of the product awaiting arrival.
    virtual TCompraPendente ConsultarCompraPendente(const std::string& codigo) = 0;
    // The purchase orders not settled nor cancelled that still wait for the product, by issue date.
    virtual std::vector<TCompraAberta> ListarComprasAbertas(const std::string& codigo) = 0;
};

// A user who authorised an option.
struct TAutorizacao {
    std::int32_t codigo = 0;
    std::string nome;
};

class IAutorizacoesPedido {
public:
    virtual ~IAutorizacoesPedido() = default;
    // The logged user holds the key.
    virtual bool TemPermissao(const std::string& chave) = 0;
    // Asks for a user who holds the key; none when refused or cancelled.
    virtual std::optional<TAutorizacao> Autorizar(const std::string& chave, const std::string& mensagem) = 0;
    // The supervisor's password for what `motivo` names (the prompt shows it,
    // so the supervisor knows what he grants): the supervisor's name when
    // granted (the logged user's own name when he is a supervisor, who is not
    // asked); none when refused.
    virtual std::optional<std::string> SolicitarSenhaSupervisor(const std::string& motivo) = 0;
};

// The save that every posted item triggers.
class ISalvamentoPedido {
public:
    virtual ~ISalvamentoPedido() = default;
    virtual void Salvar(TEditorPedido& editor) = 0;
};

// The customer of the order as prices and discounts read it.
struct TClientePedido {
    std::int32_t codigo = 0;
    std::string nome;
    std::string classeAbc;
    double percAcrescimo = 0;
};

// The order's payment method.
struct TFormaPgtoPedido {
    std::string codigo;  // two digits
    std::string descricao;
    bool aVista = false;        // flag value 4
    bool cartao = false;        // flag value 16
    std::string tipoDoc = "O";  // "F": to be invoiced later
    double descontoMax = 0;
    double taxaJuros = 0;  // monthly interest percentage
    int prazoMedMin = 0;   // interest-free average term
    int prazoMedMax = 0;
};

struct TAmbienteEditorPedido {
    TParametrosPedido parametros;
    std::shared_ptr<IProdutosPedido> produtos;
    std::shared_ptr<IAutorizacoesPedido> autorizacoes;
    // Purchasing (none: made from the registered maker when first needed).
    std::shared_ptr<brevanto::IServicoCompras> compras;
    std::shared_ptr<ISalvamentoPedido> salvamento;
    // The logged user.
    std::int32_t usuarioCodigo = 0;
    std::string usuarioNome;
    std::string empresa = "01";
    // A system-log line (text, type) in the order's transaction.
    std::function<void(const std::string& texto, int tipo)> gravarLogSistema;
    // Checks of the order header (salesperson, broker, credit limit of a value,
    // the customer-credit labels). None: nothing is checked.
    std::function<void()> verificarVendedorInformado;
    std::function<void()> verificarCorretorInformado;
    // The check before a save or a finalisation that the header's salesperson
    // (when the document needs one) and broker are registered, active and of
    // their kind (uCabecalhoPedido.h: ValidarVendedor, ValidarCorretor).
    std::function<void(const TPedidoCabecalho& cabecalho, bool exigeVendedor)> validarVendedorCorretor;
    std::function<void(double valor)> verificarLimiteCredito;
    // Whether the customer's credit covers the value (none: it does).
    std::function<bool(double valor)> creditoSuficiente;
    std::function<void()> verificarSituacaoCliente;
    // The salesperson's password before an item is posted (none: granted).
    std::function<bool()> solicitarSenhaVendedor;
    // Redoes the stock reservations of a saved order in the save's transaction
    // (cancel them all, reserve the whole order again, limited to the
    // available stock when asked), each write guarded in its statement. A
    // stock row held by another station raises brevanto::EConflitoEstoque (as
    // in cancelarReservas), which the save tries again. None: the save
    // reserves nothing.
    std::function<void(std::int32_t pedidoId, bool limitarDisponivel)> refazerReservas;
    // The salesperson's name as the salesperson box shows it.
    std::function<std::string()> nomeVendedor;
    // The station id a save writes into an order that has none (0: none known).
    std::int32_t estacaoId = 0;
    // Personalization 17's warranty check before a save or a finalisation
    // (false: it showed its message and nothing is saved). None: the order
    // header's check (VerificarVendedorGarantia) with the authorisations above.
    std::function<bool()> verificarVendedorGarantia;
    // Gives back the stock reservations of an order (a merged order being
    // cancelled) in the save's transaction. None: nothing is given back.
    std::function<void(std::int32_t pedidoId)> cancelarReservas;
    // Called when a save or a finalisation was refused because another station
    // changed or cancelled the stored order since this editor read it
    // (EPedidoAlteradoForaDaJanela), after the rollback and before the refusal
    // reaches the clerk: the window drops what it holds and closes. None:
    // the editor keeps its rows.
    std::function<void()> aoAlterarForaDaJanela;
};

}  // namespace roderad
