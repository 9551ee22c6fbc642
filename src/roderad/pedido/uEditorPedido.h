#pragma once
// TEditorPedido: the logic of the order-entry window without its widgets. It
// holds the order document, its form (the document type's policy), the
// customer and payment method and the window's state flags, and owns one
// part object per group of rules, each with the state it keeps:
//   TVisaoPedido       the order as IPedido (printing models, e-mail, finalising);
//   TEditorEntrada     the entry bar: product lookup, quantity and unit price;
//   TEditorLancamento  posting an item, and the base checks the forms fall back on;
//   TEditorItens       item rows, the fixed sequence after a change, sorting,
//                      the price table and refresh, item cancellation;
//   TEditorTotais      the totals panel and the order's values;
//   TEditorDescontos   the discount and surcharge rules;
//   TEditorParcelas    the instalment panel and the instalments.
// The parts reach each other and the editor's state through the editor; the
// window reaches a part through its accessor and calls the operations from
// its handlers.
//
// What a dataset's events did in a cascade is a fixed sequence of calls here:
// after an item row is written, the weights, the subtotal discount cleared,
// the discount by pieces, the totals, the save (ISalvamentoPedido) and the
// emptied entry bar; after a delete, the same without the save. Re-pricing
// edits rows without running that sequence and runs it once at the end, so
// nothing recurses.
//
// Questions, warnings, authorisations and passwords go through the dialog
// service (ui::DialogService) and IAutorizacoesPedido; refusals raise the
// exception classes of the application and core families with their fixed
// texts, and a question answered No ends through the silent abort.
//
// User-interface thread only; one editor per order window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Exceptions.h"
#include "uAmbienteEditorPedido.h"
#include "uDocumentoPedido.h"
#include "uFormulariosPedido.h"
#include "uPedidoIntf.h"
#include "uValoresPedido.h"

namespace roderad {

// Raised when the sales sector has no stock for the item.
class ENaoPodeVenderProduto : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ENaoPodeVenderProduto"; }
};

// The value of one field of an item row: null, a number (dates as TDateTime)
// or a text.
struct TValorCampoItem {
    bool nulo = false;
    bool ehTexto = false;
    double numero = 0;
    std::string texto;
};

// The record of the item being posted, from LancarItem to InserirItem.
struct TItemPedido {
    std::int32_t ItemId = 0;
    std::string Descricao, Referencia, Unidade, SituacaoTrib, TipoProduto, CodProduto, CodigoDigitado;
    double Qtde = 0;
    double ValorUnit = 0;
    double Desconto = 0;
    double DescontoMax = 0;
    double DescontoAnt = 0;
    std::optional<rtl::TDateTime> DUltimaCompra;
    std::string Fabricante;
    std::string AcrescimoDesconto = "D";
    std::int32_t PrazoEntrega = 0;
    std::string CodSubstituido;
    std::string Marca;
    double PercIPI = 0;
    std::int32_t PosicaoAliquota = 0;
    std::string LegendaAliquota;
    long double PesoBruto = 0, PesoLiq = 0;
    std::string ClassFiscal;
    std::string Localizacao;
};

// Controls of the entry bar that a rule moves the focus to.
enum class TCampoPedido {
    Nenhum,
    CodigoProduto,
    DescrServ,
    Qtde,
    ValorUnit,
    Desconto,
    Transportador,
    Banco,
    DescontoSubtotal,
    Acrescimo,
    QtdeDiasCheque,
    QtdeParcelas,
    DataCheque,
    ValorCheque,
    EnderecoEntrega,  // the delivery page's address box
    TrocoPara,        // the delivery page's "Enviar troco para:"
    FormaPgto,        // the payment-method list
    IndicadorIntermediador,
    CodigoIntermediador,
};

// The entry bar.
struct TEntradaItem {
    std::string codigo;     // edtCodigoProduto
    std::string descricao;  // edtDescricao
    std::string descrServ;  // edtDescrServ
    bool descrServVisivel = false;
    double qtde = 1;       // edtQtde
    int qtdeCasas = 3;     // 3 (fractions) or 0
    std::string unidade;   // edtUnidade
    double valorUnit = 0;  // edtValorUnit
    double desconto = 0;   // edtDesconto
    bool descontoHabilitado = false;
    bool radDesconto = true;  // "Desc." checked (else "Acres.")
    double percIPI = 0;
    double estoqueTotal = 0, estoqueTotalReserv = 0, estoqueDispVendas = 0, estoqueDispVendasReserv = 0;
    bool lancarHabilitado = false;          // btnLancar
    std::string painel[3];                  // status bar panels 0..2
    std::string rodapeDescrServ;            // footer of the description column
    bool miniaturas = false;                // the thumbnails show the product
    std::optional<TProdutoPedido> produto;  // FProdutos' current product
};

// The totals panel.
struct TPainelTotais {
    double valorPedido = 0;       // edtValorPedido "Valor Bruto:"
    double descontoItems = 0;     // edtDescontoItems
    double acrescimoItems = 0;    // edtAcrescimoItems
    double vrServicos = 0;        // edtVrServicos
    double vrIPI = 0;             // edtVrIPI
    double subtotal = 0;          // edtSubtotal "Total:"
    double descontoSubtotal = 0;  // edtDescontoSubtotal
    int tipoDesconto = 1;         // cboTipoDesconto: 0 "Desconto(%)", 1 "Desconto($)"
    int descontoSubtotalCasas = 2;
    bool descontoSubtotalHabilitado = true;  // writable (BloquearDescontoSubtotal locks it)
    bool tipoDescontoHabilitado = false;
    double prazoMedio = 0;  // edtPrzMedio
    double acrescimo = 0;   // edtAcrescimo (payment-term surcharge)
    bool acrescimoHabilitado = false;
    double valorLiquido = 0;  // edtValorLiquido
    int qtdeItens = 0;        // lblQtdeItens
    double parcelado = 0;     // edtParcelado "Total Parc.:"
    std::string rodapeQtde = "0,00";
    bool visivel = true;  // Panel2
};

// The instalment panel.
struct TPainelParcelas {
    int modo = 0;                              // 0 interest mode, 1 cheque mode, 2 automatic mode
    int qtdeDiasCheque = 0;                    // edtQtdeDiasCheque
    std::optional<rtl::TDateTime> dataCheque;  // edtDataCheque
    double valorCheque = 0;                    // edtValorCheque
    int qtdeParcelas = 1;                      // edtQtdeParcelas
    int diasAuto = 0;                          // edtDiasAuto
};

// The window's state flags, under their own names.
struct TEstadoPedido {
    bool FNovoDocumento = false;
    // This window took the order's lock: it opened the order for editing
    // while nobody held it, or it keyed a new document in (whose first save
    // takes the lock; a new DAT's takes none). Only such a window gives the
    // lock back when it closes; a read-only opening, one over another
    // window's lock and a quote, DAT or service order opened from its list
    // hold none.
    bool FDetemBloqueio = false;
    bool FGarantia = false;  // a warranty order
    bool FCarregando = false;
    bool FFinalizado = false;
    bool FFechando = false;
    bool FOrcamento = false;
    int FTabelaPreco = 1;
    long double FPrecoCarregado = 0;
    bool FSenhaVendedorExigida = false;
    int FTipoVenda = 0;
    std::int32_t FUltimoItem = 0;
    std::int32_t FProximoIdCheque = -1;
    bool FPodeExcluirItem = false;
    bool FMesclando = false;
    bool FLancandoItem = false;
    bool FCarregandoItens = false;
    bool FCancelandoPedido = false;
    bool FInserindoCheque = false;
    bool FCopiandoParaTodos = false;
    bool FAtualizandoPrecos = false;
    bool FEntradaCodigoProduto = true;
    std::string FIndiceItens;
    int FBloqueioItens = 0;
    int FBloqueioCheques = 0;
    std::vector<rtl::TDateTime> FChequesLancados;
};

// The amounts a clerk or supervisor gave the order, as the amount gate
// (TEditorPedido::AnunciarValoresAlterados) compares them: the surcharge when
// it is a hand one (typed in this window) or the one the order was stored
// with (the interest a method computes in this window is the program's own),
// the down payment, the live instalments' values and whether the
// instalments plus the down payment add up to the order's total.
struct TValoresDados {
    bool acrescimoDado = false;
    double acrescimo = 0;
    double entrada = 0;
    std::vector<double> parcelas;
    bool conferem = false;
};

// What an amount of the order is, for a step that sets it as the clerk asked
// (TEditorPedido::AceitarValores): the gate then says nothing of it.
enum class TValorDado { Acrescimo, Entrada, Parcelas };

// Notes of the options a supervisor authorised, written to the system log
// (type "02") by the next save; a note under a key already present replaces
// it. A note about a value the order may lose before it is saved (a subtotal
// discount) carries the test of whether the order still holds it, and the
// save writes only the notes that hold (Vigentes). A note that names a value
// the save stores (the surcharge a supervisor unlocked) carries how to write
// it from what is stored, so the row names the value stored, never one typed
// and refused or changed afterwards.
class TLogSysTemp {
public:
    void Adicionar(const std::string& chave, const std::string& texto, std::function<bool()> vigente = {},
                   std::function<std::string()> textoGravado = {});
    const std::vector<std::pair<std::string, std::string>>& Itens() const { return itens_; }
    std::vector<std::pair<std::string, std::string>> Vigentes() const;
    void Limpar() {
        itens_.clear();
        vigentes_.clear();
        textosGravados_.clear();
    }

private:
    std::vector<std::pair<std::string, std::string>> itens_;
    std::vector<std::function<bool()>> vigentes_;               // one per note; empty: it always holds
    std::vector<std::function<std::string()>> textosGravados_;  // one per note; empty: its text as added
};

// The window's own dialogs, which the editor opens through these functions
// (the window gives its Qt dialogs; tests give scripts).
struct TDialogosPedido {
    // "Cancelar Item": item number and reason; false when cancelled.
    std::function<bool(std::int32_t& item, std::string& motivo, std::int32_t maiorItem, bool exigirMotivo)>
        cancelarItem;
    // "Tabela de Preços": the chosen ordinal; false when cancelled.
    std::function<bool(int& ordinal)> selecionarTabelaPrecos;
    // The number prompt: false when cancelled.
    std::function<bool(const std::string& caption, const std::string& prompt, double& valor, int casas)> obterNumero;
    // The product search: the chosen product's identifier as the entry bar
    // takes it (its code, bar code or reference, by the station's settings).
    std::function<std::optional<std::string>()> pesquisarProduto;
    // The same search for the item grid: the chosen product's code.
    std::function<std::optional<std::string>()> pesquisarCodigoProduto;
};

class TEditorPedido;

// The order being entered as the printing models, the e-mail and the
// finalisation see it (IPedido): read from the editor's document, totals,
// customer and payment method, with what the header rules show beside them.
class TVisaoPedido : public IPedido {
public:
    explicit TVisaoPedido(TEditorPedido& editor) : editor_(editor) {}

    const TClientePedido* GetClientes() override;
    bool GetImprimindo() override { return imprimindo_; }
    void SetImprimindo(bool valor) { imprimindo_ = valor; }
    const TFormaPgtoPedido* GetFormasPgto() override;
    const std::vector<TDocumentoPedido::TLinhaItem>& GetItems() override;
    const std::vector<TDocumentoPedido::TLinhaParcela>& GetCheques() override;
    std::int32_t GetId() override;
    std::int32_t GetNumero() override;
    std::optional<rtl::TDateTime> GetDataEmissao() override;
    std::string GetNomeCliente() override;
    std::string GetNomeVendedor() override;
    std::string GetObservacao() override;
    double GetValorBruto() override;
    double GetValorLiquido() override;
    double GetValorEntrada() override;
    std::string GetStatus() override;
    std::optional<std::int32_t> GetTransportadorId() override;
    std::string GetNomeTransportador() override { return nomeTransportador_; }
    std::string GetDescricaoFormaPgto() override;
    std::vector<std::string> GetResumoCheques(int layout) override;
    int GetQtdeItens() override;
    int GetQtdeItensEmitidos() override;
    int GetQtdeItensCancelados() override;
    double GetValorDesconto() override;
    double GetTotalDescontoItens() override;
    double GetTotalAcrescimoItens() override;
    double GetValorPedido() override;
    double GetAcrescimo() override;
    double GetCreditoDisponivel() override { return creditoDisponivel_; }
    double GetValorFrete() override;
    double GetValorIPI() override;
    double GetSubtotal() override;
    double GetPesoBruto() override;
    double GetPesoLiquido() override;
    std::int32_t GetVolume() override;
    std::optional<std::int32_t> GetClienteId() override;
    std::string GetCodigoFormaPgto() override;
    std::optional<std::int32_t> GetVendedorId() override;
    std::int32_t GetValidade() override;
    std::string GetCondicoesComercializacao() override;
    std::string GetFlagImpressao() override;
    std::string GetTipo() override;
    std::optional<std::int32_t> GetEnderecoEntregaId() override;
    double GetValorLiquidoItem(const TItemPedidoLinha& item) override;
    // Chooses among the payment methods of the box by the code's number; none when no method has it.
    void SetFormaPgto(const std::string& codigo) override;

    // What the header rules show beside the values above, and the payment
    // methods of the payment-method box (SetFormaPgto chooses among them).
    void DefinirNomeTransportador(std::string nome) { nomeTransportador_ = std::move(nome); }
    void DefinirCreditoDisponivel(double valor) { creditoDisponivel_ = valor; }
    void DefinirFormasPgtoDisponiveis(std::vector<TFormaPgtoPedido> formas) { formasPgto_ = std::move(formas); }

private:
    TEditorPedido& editor_;
    bool imprimindo_ = false;
    std::string nomeTransportador_;
    double creditoDisponivel_ = 0;
    std::vector<TFormaPgtoPedido> formasPgto_;
};

// The instalments of the order being entered: the instalment panel, posting,
// clearing and generating instalments (equal parts or compound interest),
// their sums and the average term. A part of TEditorPedido, which owns it.
class TEditorParcelas {
public:
    explicit TEditorParcelas(TEditorPedido& editor) : e_(editor) {}

    TPainelParcelas& Painel() { return painel_; }
    void AplicarTipoLancamentoCheques(int modo);
    void AdicionarParcela();  // "+"
    void LimparParcelas();    // "Limpar"
    void GerarParcelas();     // "&Gera cheques"
    double DistribuirParcelas();
    void ZerarParcelas();
    // A cash method chosen: the instalments go, and with them the down
    // payment, the amount paid in instalments, the average term and the
    // interest it brought (a cash order holds no down payment).
    void DescartarParcelas();
    void CalcularJurosCompostos();
    void AplicarJurosParcelas();
    double TotalJurosParcelas() const;
    double TotalParcelas() const;
    double SomaPonderadaParcelas() const;
    int PrazoMedio() const;
    int DiasDaParcela(const TParcelaPedido& parcela) const;
    double ValorAPrazo() const;
    bool ParcelasConferem() const;
    void AtualizarResumoParcelas();
    void AtualizarTotalParcelas();
    // Leaving the days box: the due date is today plus the days.
    void SairQtdeDiasCheque();
    // The down payment typed in its box ("Valor Entrada"): refused in words
    // naming the box, before anything changes, when the payment method is
    // paid at once (cash, PIX: no down payment) or when it passes the net
    // value; otherwise it is the order's, and the average term follows it.
    void DefinirEntrada(double valor);

private:
    void PostarParcela(TParcelaPedido parcela, bool nova);

    TEditorPedido& e_;
    TPainelParcelas painel_;
    // Compound-interest working rows: original and final value of each instalment.
    std::vector<std::pair<double, double>> juros_;
};

// The discounts and surcharges of the order being entered: the maximum
// discounts (per product, class and payment method), the subtotal discount and
// its sharing among the rows, re-pricing, the discount by pieces, the surcharge
// boxes and the discount shortcuts. A part of TEditorPedido, which owns it.
class TEditorDescontos {
public:
    explicit TEditorDescontos(TEditorPedido& editor) : e_(editor) {}

    double DescontoMaximo(const std::string& codigo, bool precoAPrazo, double quantidade, bool definirPreco,
                          bool abrirProduto, TItemPedidoLinha* linha = nullptr);
    // The same for a product already read (the entry's): its price tables
    // decide the class check, and nothing is looked up.
    double DescontoMaximoProduto(const TProdutoPedido& produto, bool precoAPrazo, double quantidade, bool definirPreco,
                                 TItemPedidoLinha* linha = nullptr);
    double ValorDescontoMaximoPedido();
    double DescontoMaximoClasse(bool aVista, const TProdutoPedido& produto) const;
    void HabilitarDescontoSubtotal();
    void BloquearDescontoSubtotal();
    // Leaving the subtotal-discount box with `digitado` typed in it: a
    // negative discount, or a percentage above 100, is refused in words naming
    // the box before anything changes (the order keeps its discount and its
    // totals); otherwise the discount is applied (AplicarDescontoSubtotal).
    void SairDescontoSubtotal(double digitado);
    void AplicarDescontoSubtotal();
    void RatearDescontoSubtotal();
    void ReprecificarItens(bool precoAPrazo, bool limparDescontos);
    void AplicarDescontoPorPecas();
    void RemoverDescontos();
    void RefazerNegociacao();
    // Ctrl+Shift+D and Ctrl+Shift+V: the prompt's value becomes the subtotal
    // discount. Cancel changes nothing; a negative value, a percentage above
    // 100 or a value above the net value is refused in words naming the
    // prompt's box, and nothing changes. A discount given leaves a note for
    // the system log that the save writes only while the order still holds it.
    void DescontoPercentual();         // Ctrl+Shift+D
    void DescontoValor();              // Ctrl+Shift+V
    void EliminarCentavos();           // Ctrl+Shift+C
    void HabilitarDescontoUnitario();  // Ctrl+Alt+D
    void HabilitarAcrescimo();         // Ctrl+A
    // Leaving the payment-term surcharge box.
    void SairAcrescimo();
    // The same with `digitado` typed in it: a negative surcharge, or one that
    // takes the order past its bounds (uValoresPedido), is refused in words
    // naming the box before anything changes; otherwise it is the order's.
    void SairAcrescimo(double digitado);
    // Leaving the items' surcharge box: a negative surcharge is refused.
    void SairAcrescimoItens();

private:
    double DescontoMaximoCalculado(const TProdutoPedido& produto, double quantidade, long double preco) const;
    // Why a subtotal discount typed in `caixa` is refused (a negative one, or
    // a percentage above 100); none when it may be applied.
    std::optional<std::string> RecusaDescontoSubtotal(const std::string& caixa, bool percentual, double valor) const;
    // Whether the order's subtotal discount is still this one.
    bool DescontoSubtotalVigente(bool percentual, double valor) const;

    TEditorPedido& e_;
    // The last subtotal discount applied went into the items (RatearDescontoSubtotal).
    bool rateado_ = false;
};

// The item rows of the order being entered: posting and deleting a row with
// the fixed sequence after each, the weights, changing a row's product,
// sorting and the grid's texts, a row's delivery term and purchase-order
// fields, the price table and the price-policy refresh, and item
// cancellation. A part of TEditorPedido, which owns it.
class TEditorItens {
public:
    explicit TEditorItens(TEditorPedido& editor) : e_(editor) {}

    // Writes the row's discount value (VR_DESCONTO).
    void CalcularValorDescontoItem(TItemPedidoLinha& item) const;
    // The one door by which a step that prices rows from the sales price
    // lists sets a row's unit price: the discount by pieces, removing the
    // discounts, the price-policy refresh, redoing the negotiation, a quote's
    // items loaded. The row takes `precoDeVenda`, the sales price the step
    // chose, unless its document type carries its goods at transfer price (a
    // DAT): there no sales price reaches a row, whatever setting or gesture
    // runs; a row already in the order keeps its price (the product's
    // transfer price or the one the clerk typed) and a new row (`nova`)
    // takes the product's transfer price, to the four decimals such a row keeps.
    void DefinirPrecoDeVenda(TItemPedidoLinha& item, const TProdutoPedido& produto, long double precoDeVenda,
                             bool nova = false) const;
    // Whether this order's rows take their prices from the sales price lists
    // (false for a document type priced at transfer price, whose rows no
    // price table names).
    bool PrecosDeVenda() const;
    // Posts a row: checks the percentage (unless updates are suspended), then
    // the sequence after a post (weights, subtotal discount 0, discount by
    // pieces, totals, save, emptied entry bar).
    void GravarItem(TDocumentoPedido::TLinhaItem& linha);
    void AposGravarItem();
    // Deletes the row (the delete check first), then the sequence after a delete.
    void ExcluirItem(std::int32_t itemId);
    void AposExcluirItem();
    void CalcularPesos(double& bruto, double& liquido) const;
    // Changes the product of a row (the grid's product search) and reloads
    // what an entry of that product would: price, unit, tax data, weights,
    // description. The new product first passes the checks a posting of it
    // in the row's quantity makes (TEditorLancamento::ValidarProduto and
    // VerificarVendaEEstoque, with their messages); a refusal leaves the row
    // as it was. The row is then posted and saved: the save writes the
    // change's history line and the picking queue's removal of the old
    // product and inclusion of the new one, and the reservations follow the
    // stored rows. Choosing the row's own product changes nothing.
    void AlterarProdutoDaLinha(std::int32_t itemId, const std::string& codigo);
    // The grid's title click: alternates ascending and descending per field
    // (any field of the item row); "total" shows "Não é possivel organizar por
    // este campo." and keeps the order.
    void OrdenarItens(const std::string& campo);
    // The value of a field of the row by its name (any case), calculated
    // fields ("TOTAL", "VR_IPI", "VALORLIQ") included; false when the row has
    // no such field.
    bool ValorCampo(const std::string& campo, const TItemPedidoLinha& item, TValorCampoItem& valor) const;
    // The item rows as the grid shows them (FIndiceItens; before any title
    // click by item number, or by reference under personalization 7),
    // deleted ones left out.
    std::vector<const TItemPedidoLinha*> ItensOrdenados() const;
    // Ctrl+Delete in the grid: a row merged from another order is refused with
    // a warning; otherwise the grid's question "Excluir registro?", then the
    // delete (ExcluirItem, with its check). Nothing is saved here.
    void ExcluirItemDaGrade(std::int32_t itemId);
    // A double click or the ellipsis on a row's product: the product search
    // (Dialogos().pesquisarCodigoProduto), and the chosen product goes into the row
    // (AlterarProdutoDaLinha). Nothing happens when the search is left.
    void PesquisarProdutoNaGrade(std::int32_t itemId);
    // The background of a row in the grid ($BBGGRR; -1: the grid's own).
    static int CorDaLinha(const TItemPedidoLinha& item);
    // The texts of a row's status ("Regular/Emitido", "Cancelado", "Ag.
    // Conferência de Entrada"; "" for any other) and of a delivery term
    // ("Imediato", "24 Horas", "48 Horas", "n Dias").
    static std::string DescricaoStatusItem(const std::string& status);
    static std::string DescricaoPrazoEntrega(std::int32_t dias);
    // Edits of a row's delivery term (0 to 365 days) and customer purchase-order fields.
    void DefinirPrazoEntrega(std::int32_t itemId, std::int32_t dias);
    // The delivery term typed in the entry bar: blank is 0 (immediate); any
    // other text must be a whole number from 0 to 365, else the grid's
    // "Valor inválido..." is raised (a number too long for an integer too).
    static std::int32_t PrazoEntregaDigitado(const std::string& texto);
    void DefinirPedidoCompraCliente(std::int32_t itemId, const std::string& numero, const std::string& item);
    // Ctrl+T.
    void SelecionarTabelaPrecos();
    void AtualizarPoliticaPrecos();

    // `sugerido`: the item the dialog proposes (the grid's current row; 0: none).
    void CancelarItem(std::int32_t sugerido = 0);
    void CancelarItemSemConferencia(std::int32_t sugerido = 0);
    void VerificarUltimoItemAtivo() const;

private:
    void ExecutarCancelamento(const std::string& chave, const std::string& mensagem, bool exigeDireito,
                              bool cancelamentoComConferencia, std::int32_t sugerido);

    TEditorPedido& e_;
};

// The totals of the order being entered: the totals panel, the gross, net and
// discount values, the suspension of the per-row updates, and the header's
// values as the save writes them. A part of TEditorPedido, which owns it.
class TEditorTotais {
public:
    explicit TEditorTotais(TEditorPedido& editor) : e_(editor) {}

    TPainelTotais& Painel() { return painel_; }
    const TPainelTotais& Painel() const { return painel_; }
    void AtualizarTotais();
    void DefinirValorBruto(double valor);
    // The net value, again from the totals.
    void RecalcularValorLiquido();
    double CalcularTotais();
    void AtualizarDescontoSubtotal();
    double PercentualDesconto();
    void SuspenderAtualizacao(bool suspender);
    bool AtualizacaoSuspensa() const;
    double ValorLiquidoMercadorias() const;
    // The header's values as the save writes them.
    void TransferirTotaisCabecalho();
    // Whether the surcharge or the subtotal discount shown differs from the
    // header's (to the cent).
    bool DiferemDoCabecalho();
    // The refusal of a surcharge or a freight that would take the order past
    // its bounds (the order's total computed with them in place of the
    // header's); none within them.
    std::optional<std::string> LimiteDoTotal(double acrescimo, double frete) const;
    // A step that prices the items again drops the subtotal discount: one
    // given is dropped saying so (`porque`: what dropped it, "o item lançado").
    void RetirarDescontoSubtotal(const std::string& porque);

private:
    // The same with the items' IPI already summed (AtualizarTotais has just
    // summed the items: nothing between changes them).
    void DefinirValorBruto(double valor, double valorIPI);
    void RecalcularValorLiquido(double valorIPI);
    double CalcularTotais(double valorIPI);

    TEditorPedido& e_;
    TPainelTotais painel_;
};

// The entry bar's rules of the order being entered: the product lookup, the
// quantity and the unit price (price tables, class prices, a lowered price),
// the maximum-discount box and the product search. A part of TEditorPedido,
// which owns it.
class TEditorEntrada {
public:
    explicit TEditorEntrada(TEditorPedido& editor) : e_(editor) {}

    // The entry bar's fields.
    TEntradaItem& Campos() { return campos_; }
    const TEntradaItem& Campos() const { return campos_; }
    // The product of the entry bar (an empty one when none is loaded).
    const TProdutoPedido& ProdutoAtual() const;
    // The key filter of the code field: control characters pass, letters go to
    // upper case; only "-", ".", "/", digits and "A".."Z" are kept (false: the key is dropped).
    static bool FiltrarTeclaCodigo(char& tecla);
    void EntrarCodigoProduto();
    // Leaving the product code box: the lookup.
    void SairCodigoProduto();
    void CarregarProduto(const TProdutoPedido& produto, bool etiqueta, double qtdeEtiqueta);
    // Leaving the quantity box.
    void SairQuantidade();
    void DefinirPrecoUnitario();
    // Entering and leaving the unit-price box.
    void EntrarPrecoUnitario() { RestaurarPrecoCarregado(false); }
    void SairPrecoUnitario();
    void ValidarPrecoUnitario();
    bool PrecoReduzido() const;
    void RestaurarPrecoCarregado(bool focar);
    void LimparEntradaItem();
    void MostrarTabelaPreco(int ordinal);
    std::string CodigoDigitado() const;
    // F3 in the quantity or discount field: "Qtde Atacado: %f\r\nDesc Máx: %.3f" in an information box.
    void MostrarDescontoMaximo();
    // Alt+F3 in the quantity field: the open purchase orders of the typed product in one box.
    void MostrarRoderadCompraAbertos(const std::string& codigo);
    // The product search (F3 in the code field).
    void PesquisarProduto();

    // The price an entry of the product takes without a reused row.
    long double PrecoDoProduto(const TProdutoPedido& produto, double quantidade, bool porQuantidade,
                               int& ordinal) const;

private:
    // Prices by the class rule (price list A or B for customers of class A or B).
    long double RegraClasse(const TProdutoPedido& produto, long double preco, int& ordinal) const;

    TEditorPedido& e_;
    TEntradaItem campos_;
};

// Posting an item of the order being entered: the posting chain with the
// form's checks, the base checks the forms fall back on (IRegrasBasePedido),
// inserting the row, and the open purchases of a product. A part of
// TEditorPedido, which owns it.
class TEditorLancamento : public IRegrasBasePedido {
public:
    explicit TEditorLancamento(TEditorPedido& editor) : e_(editor) {}

    // "Lançar": the item entered is posted.
    void Lancar();
    void LancarItem();
    void ValidarItem(const TProdutoPedido& produto);
    // The checks of the product a row takes, for a posting and for the grid's
    // product change alike: stock initialised (but in a quote), not under a
    // count, goods and services never together, a whole number of packages
    // of `quantidade`. `itemSubstituido` is the row whose product is being
    // replaced (left out of the goods/services count; the entry's boxes keep
    // the focus), 0 for a posting from the entry bar.
    void ValidarProduto(const TProdutoPedido& produto, double quantidade, std::int32_t itemSubstituido);
    // The form's sale check (stock in the sales sector, credit; a product
    // refused for want of stock first offers its purchase request), then its
    // shortage alert, whose failure asks whether to go on: what posting
    // checks for the product and quantity, and what the grid's product change
    // checks for the row's quantity.
    void VerificarVendaEEstoque(const TProdutoPedido& produto, double desconto, double valorUnit, double quantidade);
    void ValidarVendaProduto(const TProdutoPedido& produto, double desconto, double valorUnit, double quantidade);
    void VerificarEstoque(const TProdutoPedido& produto, double quantidade);
    void InserirItem(TItemPedido& item);
    // The row about to be posted within the bounds of uValoresPedido (its
    // quantity, unit price and value) and the order with it within the
    // order's; refused in words naming the box otherwise, the focus sent there.
    void VerificarLimites(const TItemPedidoLinha& item);
    void AposLancarItem(TItemPedido& item);
    std::string DescricaoItem(const TProdutoPedido& produto) const;
    double QtdeLancadaProduto(const std::string& codigo) const;
    // The base behaviours the forms fall back to.
    const TParametrosPedido& Parametros() const override;
    void ValidarVendaProdutoPadrao(const TProdutoPedido& produto, double desconto, double valorUnit,
                                   double quantidade) override;
    void VerificarEstoquePadrao(const TProdutoPedido& produto, double quantidade) override;
    bool LimiteCreditoExcedidoPadrao(double valor) override;
    void VerificarLimiteCreditoPadrao(double valor) override;

    TCompraPendente ConsultarCompraPendente(const std::string& codigo);

private:
    TEditorPedido& e_;
};

class TEditorPedido {
public:
    TEditorPedido(TAmbienteEditorPedido ambiente, std::unique_ptr<TFormularioPedido> formulario);
    ~TEditorPedido();
    TEditorPedido(const TEditorPedido&) = delete;
    TEditorPedido& operator=(const TEditorPedido&) = delete;

    // ---- the parts the window binds to
    TDocumentoPedido& Documento() { return documento_; }
    // The order as IPedido.
    TVisaoPedido& Pedido() { return visao_; }
    TEditorParcelas& Parcelas() { return parcelas_; }
    TEditorLancamento& Lancamento() { return lancamento_; }
    TEditorEntrada& Entrada() { return entrada_; }
    TEditorTotais& Totais() { return totais_; }
    TEditorItens& Itens() { return itens_; }
    TEditorDescontos& Descontos() { return descontos_; }
    // The form of the order's document type.
    const TFormularioPedido& Formulario() const { return *formulario_; }
    const TParametrosPedido& Parametros() const { return ambiente_.parametros; }
    TAmbienteEditorPedido& Ambiente() { return ambiente_; }
    TRegrasValores Regras() const;
    // The window's state flags, the notes of the next save's system log, and
    // the window's own dialogs.
    TEstadoPedido& Estado() { return estado_; }
    const TEstadoPedido& Estado() const { return estado_; }
    TLogSysTemp& LogSysTemp() { return logSysTemp_; }
    TDialogosPedido& Dialogos() { return dialogos_; }
    // The control a rule gave the focus to last (the window moves it there).
    TCampoPedido& Foco() { return foco_; }
    // Whether the carrier field and the bank box can take the focus now.
    bool& TransportadorFocavel() { return transportadorFocavel_; }
    bool& BancoFocavel() { return bancoFocavel_; }

    // ---- document
    // A new document of the policy's type: status "A", issued now, the
    // company, station and user, the default price table; no rows.
    void NovoDocumento(std::int32_t estacao = 1);
    // A stored order; the item numbering continues from its highest number.
    void CarregarDocumento(const TPedidoCabecalho& cabecalho, const std::vector<TItemPedidoLinha>& itens,
                           const std::vector<TParcelaPedido>& parcelasPedido,
                           const std::vector<TPedidoUnificado>& unificados);
    // PodeAlterar: the status is empty or none of "C", "B", "X".
    bool PodeAlterar() const;
    // "Cancelar": the entry is discarded and the totals cleared.
    void DescartarPedido();
    // "Não" to closing with changes: every change not saved goes back to what
    // was stored (the header with its subtotal discount in the totals too, and
    // the rows a failed save left pending: items, instalments, merged orders)
    // and the entry bar is emptied; what every save stored stays. An order
    // never stored loses every row posted into it (none was stored) and the
    // totals typed, so nothing of it is stored or finalised afterwards. A
    // stored order takes back its stored customer and payment method too, so
    // a later save or finalisation writes none of the discarded choices.
    void DesfazerAlteracoes();
    // Whether anything of the order waits to be saved: a row changed, or a
    // surcharge or subtotal discount typed in the totals that the header
    // does not hold yet (the totals go into the header when it is saved).
    bool AlteracoesPendentes();

    // ---- customer and payment method (the header rules set them)
    void DefinirCliente(std::optional<TClientePedido> cliente);
    const std::optional<TClientePedido>& Cliente() const { return cliente_; }
    void DefinirFormaPgto(std::optional<TFormaPgtoPedido> forma);
    const std::optional<TFormaPgtoPedido>& FormaPgto() const { return formaPgto_; }
    bool PagamentoAVista() const { return formaPgto_ && formaPgto_->aVista; }
    // FormaPgtoAFaturar: the method's document kind is "F".
    bool FormaPgtoAFaturar() const { return formaPgto_ && formaPgto_->tipoDoc == "F"; }
    // AcrescimoManual: set once a user typed this order's payment-term
    // surcharge by hand (each window its own: opening or creating another
    // order leaves this one's surcharge as it is).
    bool& AcrescimoManual() { return acrescimoManual_; }

    // ---- the amount gate
    // Every change the program makes to an amount the clerk or supervisor
    // gave (TValoresDados) is said here, in one warning box ("Valores do
    // pedido") naming what made it ("Com a geração das parcelas, ..."): the
    // payment method, the instalments, a posting, a deletion, a reopening, a
    // save. The window runs it whenever it shows the totals, and a save whose
    // totals computed again change the surcharge before it writes (no box
    // waits while a row is held), so
    // a path added later is held without being named here. A step that sets
    // an amount as the clerk asked accepts it (AceitarValores); anything else
    // that changes it since the last look is said. Nothing while an order is
    // being loaded.
    void AnunciarValoresAlterados();
    // What made the next change (the last step named since the gate last
    // looked): "a troca da forma de pagamento", "o item excluído"...
    void MotivoValores(const std::string& motivo);
    // The amount as it stands now is the clerk's: the gate compares with it from here on.
    void AceitarValores(TValorDado valor);
    // Every amount as it stands now (a new, loaded or discarded order).
    void AceitarValores();
    TValoresDados ValoresDados() const;
    // The totals computed again from the document, as a save or a
    // finalisation does before it asks or writes anything: a surcharge that
    // changes with them (a reopened order's, which its method's interest
    // takes the place of) is said by the gate, naming `motivo` ("o
    // salvamento") unless a step named itself first.
    void RecalcularTotais(const std::string& motivo);

    // ---- save
    void Salvar();

private:
    friend class TEditorParcelas;
    friend class TEditorLancamento;
    friend class TEditorEntrada;
    friend class TEditorTotais;
    friend class TEditorItens;
    friend class TEditorDescontos;
    void RegistrarAutorizacaoLog(const std::string& texto);
    // The order's number as a log line names it ("%.10d"); "novo" before the
    // first save gives the order its number.
    std::string NumeroParaLog() const;
    brevanto::IServicoCompras& Compras();
    std::string Sigla() const;

    TAmbienteEditorPedido ambiente_;
    std::unique_ptr<TFormularioPedido> formulario_;
    TDocumentoPedido documento_;
    std::optional<TClientePedido> cliente_;
    std::optional<TFormaPgtoPedido> formaPgto_;
    // Every customer and payment method this window set, by code: "Não" to
    // closing gives the order back the ones it was stored with.
    std::vector<TClientePedido> clientesDefinidos_;
    std::vector<TFormaPgtoPedido> formasDefinidas_;
    // The customer and payment method of the header as stored (after a
    // discard), without marking the header changed.
    void RestaurarClienteEFormaGravados();
    TVisaoPedido visao_{*this};
    TEditorParcelas parcelas_{*this};
    TEditorLancamento lancamento_{*this};
    TEditorEntrada entrada_{*this};
    TEditorTotais totais_{*this};
    TEditorItens itens_{*this};
    TEditorDescontos descontos_{*this};
    TEstadoPedido estado_;
    TLogSysTemp logSysTemp_;
    TDialogosPedido dialogos_;
    TCampoPedido foco_ = TCampoPedido::Nenhum;
    bool transportadorFocavel_ = false, bancoFocavel_ = true;
    bool acrescimoManual_ = false;
    // The surcharge the order was stored with, kept while its payment method
    // carries no interest: there it is a hand one, which only the clerk
    // changes. A method that computes interest takes its place.
    bool acrescimoArmazenado_ = false;
    // The amount gate's last look, and what made the changes since.
    TValoresDados valoresDados_;
    std::string motivoValores_;
};

}  // namespace roderad
