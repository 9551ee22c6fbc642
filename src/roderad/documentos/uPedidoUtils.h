#pragma once
// TPedidoUtils: the order view (IPedido) of an order that is already stored,
// given its id, so that any screen can print it to PDF and send it by e-mail
// (the order window's "Email" action and the order list's e-mail column).
//
// The constructor reads the order once (header with its customer,
// salesperson and carrier names; items with their product's reference, brand
// and location; instalments) in the transaction its surroundings give
// (TAmbientePedidoUtils), and writes nothing. Values follow the company's
// rounding method the surroundings carry (TConfig.MetodoArred: "T" truncates
// to cents, otherwise half-even; TConfig.MetodoCalcVrICMS 1 truncates the
// IPI). The payment-method description and the
// store credit are read when first asked for, in the same transaction.
// Nothing is written, so two stations exporting the same order at once each
// get a file of their own.
//
// No reference counting: the creator owns the object, and a printing model
// holding its IPedido must be freed first.
//
// ExportarDocumentoPDF checks the order type before anything else, then makes
// a new file in the temporary folder exclusively (random name part, owner-only
// permissions) and prints into it. The file is handed back in a
// TArquivoTemporarioPDF, which deletes it when it goes unless the file was handed
// on; when the print fails the file is deleted before the error goes on, and
// when the configured e-mail model prints on a receipt roll (no PDF written)
// no file is left and the name is empty.
//
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "roderad/pedido/uArquivoTemporarioPDF.h"
#include "roderad/pedido/uPedidoIntf.h"
#include "roderad/pedido/uValoresPedido.h"
#include "uImpressorRoderad.h"

namespace core {
class IBundle;
}
namespace db {
class Database;
class Transaction;
class TClientDataSet;
}  // namespace db

namespace roderad {

class TCustomImpressorRoderad;

// What TPedidoUtils reads of the program.
struct TAmbientePedidoUtils {
    // Where the order is read (impressao.database and impressao.transacao)
    // and what its e-mail models print with (the company for the e-mail
    // variables is impressao.empresas).
    TAmbienteImpressaoPedido impressao;
    // TConfig's MetodoArred (trimmed) and MetodoCalcVrICMS.
    TRegrasValores regras;
    // TConfig's ModeloPedidoEmail, ModeloPreVendaEmail and
    // ModeloOrcamentoEmail: the model each type is e-mailed with.
    int modeloPedidoEmail = 0;
    int modeloPreVendaEmail = 0;
    int modeloOrcamentoEmail = 0;

    // The program's own: TAmbienteImpressaoPedido::Padrao and the context's
    // configuration as it is now.
    static TAmbientePedidoUtils Padrao(const TContextoPrograma& contexto);
};

class TPedidoUtils final : public IPedido {
public:
    // The order read in the surroundings' transaction (database and
    // transaction must outlive the object; without them
    // core::EOperacaoInvalida "Sem conexão com o banco de dados"). An id that
    // does not exist raises core::EValidationError "Pedido (id.: %d) não
    // encontrado".
    TPedidoUtils(TAmbientePedidoUtils ambiente, std::int32_t pedidoId);
    ~TPedidoUtils() override;
    TPedidoUtils(const TPedidoUtils&) = delete;
    TPedidoUtils& operator=(const TPedidoUtils&) = delete;

    // Prints the order's document through the e-mail model of its type ("V"
    // TConfig.ModeloPedidoEmail, "P" ModeloPreVendaEmail, "O"
    // ModeloOrcamentoEmail); any other type raises core::EValidationError
    // "Tipo de pedido inválido" before a file is made. With gerarPDF the
    // document goes to a new file in the temporary folder whose name begins
    // with the first three characters of "<SiglaDoTipo>_" and ends ".pdf".
    // Errors of the factories and models go on (the file deleted first).
    TArquivoTemporarioPDF ExportarDocumentoPDF(bool visualizar, bool gerarPDF);
    // The same with the name handed on: with gerarPDF, arquivo receives the
    // new file's name (empty when no PDF was written) and the caller owns the
    // file; without it, arquivo is passed to the model unchanged.
    void ExportarDocumentoPDF(bool visualizar, bool gerarPDF, std::string& arquivo);

    // A new bundle with the e-mail template variables: "Pedido.Tipo",
    // "Pedido.DescrTipo", "Pedido.DescrComplTipo", "Pedido.Numero" (an
    // integer), "Pedido.NomeCliente", "Cliente.Email" (the customer's e-mail
    // when it is well formed, else the NF-e e-mail), "Pedido.NomeVendedor",
    // "Empresa.Fantasia", "Empresa.Telefones".
    std::shared_ptr<core::IBundle> GetVariaveisEmail();

    // The item dataset: PEDIDO_ID, ITEM_ID, PRODUTO_ID, AREFERENCIA,
    // DESCR_SERVICO, AUNIDADE, QTDE, MARCA, ALOCALIZACAO, VALORUNIT, VALORLIQ,
    // VR_IPI, DESCONTO, NPERCIPI, VR_DESCONTO, TOTAL, ACRESCIMO_DESCONTO,
    // STATUS, one row per item in item order (cancelled ones included).
    db::TClientDataSet& ItensDataSet() { return *cdsItens_; }
    // The rounding rules the values were computed with.
    const TRegrasValores& Regras() const { return regras_; }

    // The three selects of the load (header ":id", items and instalments
    // ":pedido_id"), for measuring them bare.
    static const std::string& SqlCabecalho();
    static const std::string& SqlItens();
    static const std::string& SqlParcelas();

    // ---- IPedido
    const TClientePedido* GetClientes() override { return cliente_ ? &*cliente_ : nullptr; }
    bool GetImprimindo() override { return false; }
    const TFormaPgtoPedido* GetFormasPgto() override { return nullptr; }
    const std::vector<TLinha<TItemPedidoLinha>>& GetItems() override { return itens_; }
    const std::vector<TLinha<TParcelaPedido>>& GetCheques() override { return cheques_; }
    std::int32_t GetId() override { return id_; }
    std::int32_t GetNumero() override { return cab_.NUMERO; }
    std::optional<rtl::TDateTime> GetDataEmissao() override { return cab_.DATAEMISSAO; }
    std::string GetNomeCliente() override { return cab_.NOMECLIENTE; }
    std::string GetNomeVendedor() override { return nomeVendedor_; }
    std::string GetObservacao() override { return cab_.OBSERVACAO; }
    double GetValorBruto() override { return cab_.NVALORBRUTO; }
    double GetValorLiquido() override { return cab_.VALORPEDIDO; }
    double GetValorEntrada() override { return cab_.NVALOR_ENT; }
    std::string GetStatus() override { return cab_.STATUS; }
    std::optional<std::int32_t> GetTransportadorId() override { return cab_.TRANSP_ID; }
    std::string GetNomeTransportador() override { return nomeTransportador_; }
    // "***" when the order's payment code is not registered.
    std::string GetDescricaoFormaPgto() override;
    // Layout 1: widths 12 and 10, "dd/mm/yyyy"; 2: 15 and 18, "dd/mm/yyyy";
    // 3: 6 and 14, "dd/mm/yy"; any other raises app::EValidationError
    // "Tipo de resumo de cheques inválido".
    std::vector<std::string> GetResumoCheques(int layout) override;
    int GetQtdeItens() override { return static_cast<int>(itens_.size()); }
    int GetQtdeItensEmitidos() override;
    int GetQtdeItensCancelados() override;
    double GetValorDesconto() override { return cab_.NVALORDESC; }
    double GetTotalDescontoItens() override { return cab_.NVALORDESCIT; }
    // |Σ (gross − net)| over the active ("E") surcharge ("A") rows.
    double GetTotalAcrescimoItens() override;
    double GetValorPedido() override { return cab_.NVALORBRUTO; }
    double GetAcrescimo() override { return cab_.NVALORACRES; }
    // The store-credit balance of the customer's CPF, else its CNPJ; 0 without
    // a customer or without either document.
    double GetCreditoDisponivel() override;
    double GetValorFrete() override { return cab_.VR_FRETE; }
    double GetValorIPI() override { return cab_.NVALORIPI; }
    // VALORPEDIDO − NVALORDESCIT + GetTotalAcrescimoItens + VR_FRETE + NVALORIPI.
    double GetSubtotal() override;
    double GetPesoBruto() override { return cab_.PESO_BRUTO; }
    double GetPesoLiquido() override { return cab_.PESO_LIQ; }
    std::int32_t GetVolume() override { return static_cast<std::int32_t>(cab_.VOLUME); }
    std::optional<std::int32_t> GetClienteId() override { return cab_.CLIENTE_ID; }
    std::string GetCodigoFormaPgto() override { return cab_.FORMAPGTO; }
    std::optional<std::int32_t> GetVendedorId() override { return cab_.VENDEDOR_ID; }
    std::int32_t GetValidade() override { return cab_.VALIDADE; }
    std::string GetCondicoesComercializacao() override { return cab_.CONDICOES_COMERCIALIZACAO; }
    std::string GetFlagImpressao() override { return cab_.FLAG_IMPRESSAO; }
    std::string GetTipo() override { return cab_.TIPO; }
    std::optional<std::int32_t> GetEnderecoEntregaId() override { return cab_.END_ENTREGA_ID; }
    // Surcharge rows ("A") by the surcharge strategy, others by the discount one.
    double GetValorLiquidoItem(const TItemPedidoLinha& item) override;
    // A stored order's payment method is not chosen here: does nothing.
    void SetFormaPgto(const std::string&) override {}

private:
    void Carregar();
    // The e-mail model of the order's type (raises for any other type).
    std::unique_ptr<TCustomImpressorRoderad> CriarModeloEmail();
    void MontarItens();

    TAmbientePedidoUtils ambiente_;
    db::Database& database_;
    db::Transaction& transacao_;
    std::int32_t id_;
    TRegrasValores regras_;
    TPedidoCabecalho cab_;
    std::string nomeVendedor_, nomeTransportador_;
    std::optional<TClientePedido> cliente_;
    std::string cpf_, cnpj_, email_, emailNfe_;
    std::vector<TLinha<TItemPedidoLinha>> itens_;
    std::vector<TLinha<TParcelaPedido>> cheques_;
    std::unique_ptr<db::TClientDataSet> cdsItens_;
    std::optional<std::string> descricaoFormaPgto_;
};

}  // namespace roderad
