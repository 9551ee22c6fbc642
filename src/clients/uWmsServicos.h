#pragma once
// The WMS goods-checking service: keeps the warehouse-management server in
// step with the store's orders and products.
//
// It reads the picking queue (tbl_itens_separacao) that the order window
// writes, turns the unprocessed rows of one order into WMS requests (create
// the order, change its items, open inbound checkings), marks the rows
// processed, writes the WMS ids back into roderad, itemspedido and produtos and
// adds a history line. It also makes sure a product exists on the WMS, updates
// one, and locks, unlocks or cancels an order there.
//
// Transactions: every statement runs in the session given to the constructor
// (its caller starts it and commits or rolls it back at the end). After each
// request the WMS accepted, the session is committed retaining, so the rows
// already sent stay marked when a later request fails. A row is sent once:
// the statement that sends it sets processado = 'T'.
//
// Order numbers on the WMS are "%s%.10d" of the type word (DAV, PV, DAVOS,
// DAT, OS; none for other types) and the order's number. Before creating an
// order the service asks the WMS for that number, so a create whose answer was
// lost is never made twice.
//
// Synchronous; user-interface thread. One service per caller operation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/uWmsServicosIntf.h"
#include "rtl/Variant.h"
#include "uWmsClientIntf.h"

namespace core {
class IBundle;
class IConfiguration;
}  // namespace core
namespace db {
class Transaction;
}

namespace wms {

using TOnMensagem = std::function<void(const std::string& mensagem)>;

class IWmsConferenciaMercadoriasServicos {
public:
    virtual ~IWmsConferenciaMercadoriasServicos() = default;
    virtual void SetOnMensagem(TOnMensagem evento) = 0;
    virtual TOnMensagem GetOnMensagem() const = 0;
    // The product's WMS id: looked up by sku (a failed lookup is logged and
    // ignored), created when not found. A failed creation raises
    // core::EValidationError with its message.
    virtual void GarantirProdutoWms(const std::string& sku, const std::string& name, const std::string& partNumber,
                                    const std::string& gtin14, std::string& productId) = 0;
    // Sends all four texts (empty ones too). Errors raise core::EValidationError.
    virtual void AtualizarProdutoWms(const std::string& productId, const std::string& sku, const std::string& name,
                                     const std::string& partNumber, const std::string& gtin14) = 0;
    // produtos.product_id of the product, in the given transaction of the
    // session's database (no session raises core::EOperationError).
    virtual void GravarProductId(const std::string& acodproduto, const std::string& productId,
                                 db::Transaction& transacao) = 0;
    // One inbound checking per item whose status went to "F"; false when the
    // queue held none.
    virtual bool EnviarConferenciasEntrada(std::int32_t pedidoId) = 0;
    // True when the WMS reports the checking finished (the item is then
    // closed locally). A blank id raises core::EValidationError.
    virtual bool ConcluirConferenciaEntradaItem(const std::string& conferenciaId) = 0;
    // Sends whatever the queue holds for the order; true when a step sent something.
    virtual bool ProcessarConferencias(std::int32_t pedidoId) = 0;
    // The order's first send; false when there is nothing to create (no header
    // row, or no item to send: then nothing is posted or written).
    virtual bool EnviarPedidoWms(std::int32_t pedidoId) = 0;
    // Added, changed and removed items; false when the queue held none.
    virtual bool AtualizarPedidoWms(std::int32_t pedidoId) = 0;
    // Lock, unlock and cancel on the WMS: a 422 or a not-found is logged and
    // swallowed, every other error propagates; true otherwise.
    virtual bool BloquearPedidoWms(std::int32_t pedidoId) = 0;
    virtual bool DesbloquearPedidoWms(std::int32_t pedidoId) = 0;
    virtual bool CancelarPedidoWms(std::int32_t pedidoId) = 0;
};

// Statements of the service, one clause part a line (run joined by "\r\n").
namespace sql {
using TLinhas = std::vector<std::string>;
TLinhas NumeroPedido();
TLinhas CabecalhoEnvio();
TLinhas ItensEnvio();
TLinhas AlteracoesEnvio();
TLinhas AtualizarEnvio();
TLinhas CabecalhoAtualizacao();
TLinhas GrupoAtualizacao();
TLinhas GrupoExclusao();
TLinhas CabecalhoEntrada();
TLinhas GravarConferenciaItem();
TLinhas ProcessarConferencias();
TLinhas ItemDaConferencia();
TLinhas ConcluirItem();
TLinhas ConcluirFila();
// Marking a queue row processed: the picking form (for the header row when
// cabecalho is set), the change form and the inbound form.
TLinhas MarcarSeparacao(bool cabecalho);
TLinhas MarcarAlteracao();
TLinhas MarcarEntrada();
}  // namespace sql

class TWmsConferenciaMercadoriasServicos final : public IWmsConferenciaMercadoriasServicos,
                                                 public brevanto::IWmsConferenciaMercadoriasServicos {
public:
    // Keeps the session (may be null: product operations only), copies the
    // configuration ("server.end_point", "server.api_key", and the client's
    // other keys) and makes the client on it, reading the server's times in
    // the zone given (a tzdata name; empty: the machine's); the client's
    // validation errors propagate.
    TWmsConferenciaMercadoriasServicos(std::shared_ptr<brevanto::IConnectionSession> sessao,
                                       const std::shared_ptr<core::IBundle>& configuracao, std::string zona);
    ~TWmsConferenciaMercadoriasServicos() override;

    void SetOnMensagem(TOnMensagem evento) override { onMensagem_ = std::move(evento); }
    TOnMensagem GetOnMensagem() const override { return onMensagem_; }
    void GarantirProdutoWms(const std::string& sku, const std::string& name, const std::string& partNumber,
                            const std::string& gtin14, std::string& productId) override;
    void AtualizarProdutoWms(const std::string& productId, const std::string& sku, const std::string& name,
                             const std::string& partNumber, const std::string& gtin14) override;
    void GravarProductId(const std::string& acodproduto, const std::string& productId,
                         db::Transaction& transacao) override;
    bool EnviarConferenciasEntrada(std::int32_t pedidoId) override;
    bool ConcluirConferenciaEntradaItem(const std::string& conferenciaId) override;
    bool ProcessarConferencias(std::int32_t pedidoId) override;
    bool EnviarPedidoWms(std::int32_t pedidoId) override;
    bool AtualizarPedidoWms(std::int32_t pedidoId) override;
    bool BloquearPedidoWms(std::int32_t pedidoId) override;
    bool DesbloquearPedidoWms(std::int32_t pedidoId) override;
    bool CancelarPedidoWms(std::int32_t pedidoId) override;

    // The service as the business objects call it.
    bool VerificarConferenciaEntrada(const std::string& conferenciaId) override;
    void ObterOuCriarProduto(const std::string& codigo, const std::string& descricao, std::string& productId,
                             const std::string& codBarras, const std::string& referencia) override;
    void AtualizarProduto(const std::string& productId, const std::string& codigo, const std::string& codBarras,
                          const std::string& referencia, const std::string& descricao) override;

    IWmsClient& Cliente() { return *cliente_; }

private:
    void Mensagem(const std::string& texto);
    std::string ObterNumeroPedidoWms(std::int32_t pedidoId);
    // Whether the WMS's answer to the order's cancellation is recorded.
    bool CancelamentoWmsRegistrado(std::int32_t pedidoId);
    void Marcar(const sql::TLinhas& linhas, std::int32_t pedidoId, const rtl::Variant& itemId, const std::string& tipo,
                const std::string& opType);
    brevanto::IConnectionSession& Sessao();

    std::shared_ptr<brevanto::IConnectionSession> sessao_;
    std::shared_ptr<core::IConfiguration> configuracao_;
    std::shared_ptr<IWmsClient> cliente_;
    TOnMensagem onMensagem_;
};

// Installs the maker of this service for the business objects
// (brevanto::RegistrarWmsConferenciaMercadoriasServicos). The main routine
// calls it once at start-up, before the start-up sequence.
void RegistrarServicosWms();

}  // namespace wms
