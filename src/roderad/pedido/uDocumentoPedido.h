#pragma once
// The order document: the header row of the order table, its item rows, its
// instalments and the orders merged into it, each row with its change state
// (unchanged, inserted, modified, deleted) and the values it had when it was
// loaded, so the save can write only what changed and the digests can read
// the old values. The document holds data only; the rules that change it
// live in the editor (uEditorPedido.h) and the value formulas in
// uValoresPedido.h.
//
// Rows are kept in their stored (natural) order; a deleted row stays in its
// list, marked deleted, until the save forgets it, and every walk over "the
// rows" skips deleted ones. Items of status "X" are never loaded.
//
// User-interface thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace roderad {

enum class TEstadoLinha { Inalterada, Inserida, Modificada, Excluida };

// A row of one of the order's sets with its change state and the values it
// had when it was loaded (none for a row inserted in this document).
template <typename T>
struct TLinha {
    T atual;
    std::optional<T> original;
    TEstadoLinha estado = TEstadoLinha::Inserida;

    bool Excluida() const { return estado == TEstadoLinha::Excluida; }
    // Marks a loaded row modified (an inserted row stays inserted).
    void MarcarAlterada() {
        if (estado == TEstadoLinha::Inalterada) estado = TEstadoLinha::Modificada;
    }
};

// The longest validity of a quote, in days: the four digits its box shows
// (about 27 years, a due date any date can carry).
constexpr std::int32_t kValidadeMaxima = 9999;
constexpr int kDigitosValidade = 4;

// The header row (the order table's columns the order window edits, plus the
// delivery address, broker and intermediary read from their tables).
struct TPedidoCabecalho {
    std::optional<std::int32_t> ID;
    std::optional<std::int32_t> CLIENTE_ID;
    std::optional<rtl::TDateTime> DATAEMISSAO;
    std::optional<rtl::TDateTime> DATACONCLUSAO;
    std::string NOMECLIENTE;
    double VALORPEDIDO = 0;
    std::string STATUS;
    std::string TIPONOTA;
    double PERCENTUALDESCONTO = 0;
    double PERCENTUALACRESCIMO = 0;
    std::string OBSERVACAO;
    std::string ACODEMPRESA;
    std::string ACODNATOPE;
    std::string ESPECIE_NOTA;
    double PESO_LIQ = 0;
    double PESO_BRUTO = 0;
    std::optional<std::int32_t> TRANSP_ID;
    double VOLUME = 0;
    std::string TIPO_FRETE;
    double VR_FRETE = 0;
    std::string FATURADO = "F";
    std::string DOMICILIO = "F";
    std::string LIMPRESSO = "F";
    std::string LFATURADO = "F";
    double NVALOR_ENT = 0;
    std::string FORMAPGTO;
    std::int32_t NUMERO = 0;
    double NVALORBRUTO = 0;
    double NVALORDESC = 0;
    double NVALORACRES = 0;
    double NVALORDESCIT = 0;
    double NVALORCREDITO = 0;
    std::optional<std::int32_t> CORRETOR_ID;
    std::string TIPO;
    std::optional<std::int32_t> ACODFORNECEDOR;
    std::string STATUS_ATEND;
    std::optional<std::int32_t> VENDEDOR_ID;
    std::int32_t ESTACAO_ID = 0;
    std::optional<std::int32_t> ACODUSUARIO;
    std::string TIPO_VENDA;
    std::string ACONDICAO_PGTO;
    std::string ACODBANCO;
    double MODIFY = 0;
    std::string CONDICOES_COMERCIALIZACAO;
    std::string FLAG_IMPRESSAO;
    std::string COD_TABELA_PRECO;
    std::int32_t VALIDADE = 0;  // days, 0 to kValidadeMaxima
    std::optional<std::int32_t> END_ENTREGA_ID;
    double NVALORIPI = 0;
    std::string IND_PRES;
    double VR_TROCO_PARA = 0;
    std::string TIPO_ENTREGA;
    std::string IND_INTERMED;
    std::optional<std::int32_t> ACODINTERMED;
    // Read only (joined tables).
    std::string ACEP, AENDERECO, ABAIRRO, ACIDADE, AUF, COD_MUNICIPIO, COD_PAIS, APONTO_REFERENCIA;
    std::int32_t NNUMERO = 0;
    std::string NOME_CORRETOR;
    std::string CPF_CNPJ_INTERMED, ANOMEINTERMED;
    std::optional<std::int64_t> RENDIVA_TRANSACAO_ID, RENDIVA_TRANSACAO_CANC_ID;

    bool operator==(const TPedidoCabecalho&) const = default;
};

// One item row. The product columns (description, reference, type...) are
// shown with the row and never written back; the in-memory members keep what
// the row was posted with.
struct TItemPedidoLinha {
    std::optional<std::int32_t> PEDIDO_ID;
    std::int32_t ITEM_ID = 0;
    std::string PRODUTO_ID;
    double QTDE = 0;
    double VALORUNIT = 0;
    double DESCONTO = 0;
    std::string ACODEMPRESA;
    double QUANT_ATEND = 0;
    std::string ADESCRICAO;
    std::string AUNIDADE;
    std::string ASITUACAOTRIB;
    std::string TIPOPRODUTO;
    std::optional<rtl::TDateTime> DULTIMACOMPRA;
    std::optional<std::int32_t> ID_PEDIDO_ORIG;
    std::string FABRICANTE;
    std::optional<std::int32_t> ORCAMENTO_MODELO_ITEM_ID;
    std::string CLASS_FISCAL;
    std::string AREFERENCIA;
    std::string ALOCALIZACAO;
    std::string LPECA_ORIGINAL = "F";
    double VR_DESCONTO = 0;
    std::string STATUS = "E";
    std::string ACRESCIMO_DESCONTO = "D";
    rtl::TDateTime DATAINCLUSAO = 0;
    std::int32_t PRAZO_ENTREGA = 0;
    std::string DESC_PRAZO_ENTREGA;
    std::string COD_SUBSTITUIDO;
    std::string MARCA;
    double NPERCIPI = 0;
    std::string APOSICAOALIQUOTA;
    std::string ALEGENDAALIQUOTA;
    std::int32_t QTDE_DECIMAIS_QTDE = 2;
    std::int32_t QTDE_DECIMAIS_VALORUNIT = 2;
    std::string SOLICITAR_COMPRA = "F";
    double NPESO_BRUTO = 0;
    double NPESO_LIQ = 0;
    std::string DESCR_SERVICO;
    std::string NUM_PED_CPR;
    std::optional<std::int32_t> NUM_IT_PED_CPR;
    std::string MOTIVO_CANCELAMENTO;
    std::string DESC_STATUS;
    std::string CONFERENCIA_ID_ENT_WMS;
    std::string MD5;
    // In memory: the maximum discount found when the row was posted or last
    // renegotiated, and the percentage as posted (0 for rows as loaded).
    double DescontoMax = 0;
    double DescontoAnt = 0;
};

// One instalment row (RODERAD_CHEQUES).
struct TParcelaPedido {
    std::int32_t ID = 0;  // negative while temporary
    std::optional<std::int32_t> PEDIDO_ID;
    rtl::TDateTime DATA = 0;
    double VALOR = 0;
    std::string GERADO_CONTASRECEB = "F";
};

// One order merged into this one.
struct TPedidoUnificado {
    std::optional<std::int32_t> ID;
    std::optional<std::int32_t> PEDIDO_ID;
    std::int32_t PEDIDO_ID_ORIG = 0;
    std::int32_t NUMERO = 0;
    std::optional<rtl::TDateTime> DATAEMISSAO;
    double VALORPEDIDO = 0;
};

class TDocumentoPedido {
public:
    using TLinhaItem = TLinha<TItemPedidoLinha>;
    using TLinhaParcela = TLinha<TParcelaPedido>;
    using TLinhaUnificado = TLinha<TPedidoUnificado>;

    // ---- header
    TPedidoCabecalho& Cabecalho() { return cabecalho_.atual; }
    const TPedidoCabecalho& Cabecalho() const { return cabecalho_.atual; }
    TLinha<TPedidoCabecalho>& LinhaCabecalho() { return cabecalho_; }
    // The header in edit mode (a posted item leaves it so).
    bool CabecalhoEmEdicao() const { return cabecalhoEmEdicao_; }
    void EditarCabecalho();
    // The header's pending changes back to what was loaded or last saved
    // (false: a header never stored, left as it is).
    bool DescartarCabecalho();
    // Every pending change back to what was loaded or last saved: the
    // header (as DescartarCabecalho), inserted rows dropped, modified and
    // deleted rows as they were.
    void DescartarPendentes();
    bool SomenteLeitura() const { return somenteLeitura_; }
    void SetSomenteLeitura(bool valor) { somenteLeitura_ = valor; }

    // Starts a new document (one inserted header row, no detail rows).
    void Novo(const TPedidoCabecalho& cabecalho);
    // Replaces everything with a stored order: every row unchanged, with its old values.
    void Carregar(const TPedidoCabecalho& cabecalho, const std::vector<TItemPedidoLinha>& itens,
                  const std::vector<TParcelaPedido>& parcelas, const std::vector<TPedidoUnificado>& unificados);
    // After a successful save: deleted rows are forgotten and every row
    // becomes unchanged with its current values as the old ones.
    void ConfirmarGravacao();

    // ---- items (deleted rows included: skip them with Excluida())
    std::vector<TLinhaItem>& LinhasItens() { return itens_; }
    const std::vector<TLinhaItem>& LinhasItens() const { return itens_; }
    // Number of item rows (not deleted), every status.
    int QtdeItens() const;
    bool TemItens() const { return QtdeItens() > 0; }
    // The row with that item number (not deleted), or null.
    TLinhaItem* LocalizarItem(std::int32_t itemId);
    // The first row of the product, in product-code order (rows of one
    // product in natural order), whose status fits the mode: 0 any, 1 "E", 2 "C".
    TLinhaItem* LocalizarItemProduto(const std::string& produto, int modo);
    // Σ QTDE of the product's rows with status "E".
    double QtdeLancadaProduto(const std::string& produto) const;
    // The highest item number of the rows (0 without rows).
    std::int32_t MaiorItemId() const;
    TLinhaItem& AdicionarItem(const TItemPedidoLinha& item);
    // Marks the row deleted (an inserted row is dropped at once).
    void ExcluirItem(std::int32_t itemId);

    // ---- instalments
    std::vector<TLinhaParcela>& LinhasParcelas() { return parcelas_; }
    const std::vector<TLinhaParcela>& LinhasParcelas() const { return parcelas_; }
    int QtdeParcelas() const;
    TLinhaParcela& AdicionarParcela(const TParcelaPedido& parcela);
    void ExcluirParcelas();

    // ---- merged orders
    std::vector<TLinhaUnificado>& LinhasUnificados() { return unificados_; }

    // Changes a user made that are not saved: a header inserted, or whose
    // values differ from the ones loaded or last saved (the edit mode that
    // posting an item leaves is no change), or any other row changed.
    bool AlteracoesPendentes() const;

private:
    TLinha<TPedidoCabecalho> cabecalho_;
    std::vector<TLinhaItem> itens_;
    std::vector<TLinhaParcela> parcelas_;
    std::vector<TLinhaUnificado> unificados_;
    bool cabecalhoEmEdicao_ = false;
    bool somenteLeitura_ = false;
};

}  // namespace roderad
