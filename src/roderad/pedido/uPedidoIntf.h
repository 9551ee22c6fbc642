#pragma once
// IPedido: the read-only view of one order through which printing, the PDF
// export and the e-mail of order documents read it, whether it is open in an
// order window or only stored. The one writing operation, SetFormaPgto,
// chooses a payment method in the window. The order window's implementation
// counts no references: whoever prints through it must finish before the
// window closes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uDocumentoPedido.h"

namespace roderad {

struct TClientePedido;
struct TFormaPgtoPedido;

class IPedido {
public:
    virtual ~IPedido() = default;
    virtual const TClientePedido* GetClientes() = 0;
    virtual bool GetImprimindo() = 0;
    virtual const TFormaPgtoPedido* GetFormasPgto() = 0;
    virtual const std::vector<TLinha<TItemPedidoLinha>>& GetItems() = 0;
    virtual const std::vector<TLinha<TParcelaPedido>>& GetCheques() = 0;
    virtual std::int32_t GetId() = 0;
    virtual std::int32_t GetNumero() = 0;
    virtual std::optional<rtl::TDateTime> GetDataEmissao() = 0;
    virtual std::string GetNomeCliente() = 0;
    virtual std::string GetNomeVendedor() = 0;
    virtual std::string GetObservacao() = 0;
    virtual double GetValorBruto() = 0;
    virtual double GetValorLiquido() = 0;
    virtual double GetValorEntrada() = 0;
    virtual std::string GetStatus() = 0;
    virtual std::optional<std::int32_t> GetTransportadorId() = 0;
    virtual std::string GetNomeTransportador() = 0;
    virtual std::string GetDescricaoFormaPgto() = 0;
    // One line per instalment for layout 1, 2 or 3; any other raises
    // app::EValidationError "Tipo de resumo de cheques inválido".
    virtual std::vector<std::string> GetResumoCheques(int layout) = 0;
    virtual int GetQtdeItens() = 0;
    virtual int GetQtdeItensEmitidos() = 0;
    virtual int GetQtdeItensCancelados() = 0;
    virtual double GetValorDesconto() = 0;
    virtual double GetTotalDescontoItens() = 0;
    virtual double GetTotalAcrescimoItens() = 0;
    virtual double GetValorPedido() = 0;
    virtual double GetAcrescimo() = 0;
    virtual double GetCreditoDisponivel() = 0;
    virtual double GetValorFrete() = 0;
    virtual double GetValorIPI() = 0;
    virtual double GetSubtotal() = 0;
    virtual double GetPesoBruto() = 0;
    virtual double GetPesoLiquido() = 0;
    virtual std::int32_t GetVolume() = 0;
    virtual std::optional<std::int32_t> GetClienteId() = 0;
    // The chosen payment method as "00"; empty with none chosen.
    virtual std::string GetCodigoFormaPgto() = 0;
    virtual std::optional<std::int32_t> GetVendedorId() = 0;
    virtual std::int32_t GetValidade() = 0;
    virtual std::string GetCondicoesComercializacao() = 0;
    virtual std::string GetFlagImpressao() = 0;
    virtual std::string GetTipo() = 0;
    virtual std::optional<std::int32_t> GetEnderecoEntregaId() = 0;
    virtual double GetValorLiquidoItem(const TItemPedidoLinha& item) = 0;
    // Chooses the method whose number is the code read as an integer; a code
    // not in the list leaves nothing chosen.
    virtual void SetFormaPgto(const std::string& codigo) = 0;
};

}  // namespace roderad
