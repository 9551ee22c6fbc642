#pragma once
// TBaseRoderad: the business object over the order table RODERAD. It reads and
// writes the order header through typed accessors, keeps its four detail
// objects (items, item history, cheques, payments) on the current order, opens
// an order by number among a set of types, owns the order vocabulary (type and
// status names), computes the header's row digest and writes the order history
// (roderad_hist). Its class operations move an order from one state to another
// (cancel, reverse, separation, conference, conclusion), answer a customer's
// open-order totals and process the inbound goods checking at the WMS.
//
// Transactions: an order object and its details share the transaction it was
// given; nothing here commits. Class operations that take a transaction (or an
// order object bound to one) work wholly in that transaction, on its database;
// there is no fallback to the program's connection. The caller commits, or
// rolls back when the call raises.
//
// State changes are status-driven: the statement that changes the status
// carries the status the operation found in its WHERE clause, so of two
// stations changing the same order at once exactly one succeeds; the other
// gets EEstadoPedidoInesperado (or the separation's own message) and changes
// nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"
#include "uDataSetBizObj.h"
#include "uPortaoPedido.h"

namespace core {
class IStringBuilder;
}

namespace brevanto {

class TRoderad_Items;
class TRoderad_Cheques;
class TClientes;
class TFornecedores;
class TVendedores;
class TRoderad_Pgtos;
class TItemsPedidoHist;
class TGravadorTabela;
class IConnectionSession;

// The order is no longer in the state the operation found it in: another
// station changed it (or is changing it) meanwhile. Nothing was changed.
class EEstadoPedidoInesperado : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EEstadoPedidoInesperado"; }
};

class TBaseRoderad : public TDataSetBizObj {
public:
    // Type bits of AbrirPorNumero.
    enum : std::int32_t {
        BitDAV = 1,
        BitPreVenda = 2,
        BitCompra = 4,
        BitOSPedido = 8,
        BitOrcamentoPedido = 16,
        BitDAT = 32,
        BitOSService = 64,
        BitOrcamentoService = 128,
    };
    // "No order to leave out" of GetSaldoEmAberto.
    static constexpr std::int32_t SemPedidoIgnorado = -2147483647;

    // On the given database and transaction.
    TBaseRoderad(db::Database* database, db::Transaction* transaction);
    ~TBaseRoderad() override;

    // ---- details (they follow the current order) ----
    TRoderad_Items& Items() { return *items_; }
    TRoderad_Cheques& Cheques() { return *cheques_; }
    TRoderad_Pgtos& Pgtos() { return *pgtos_; }
    TItemsPedidoHist& ItemsHist() { return *itemsHist_; }

    // ---- opening ----
    // "id = <key>" ("id is null" for Null).
    bool Localizar(const rtl::Variant& chave) override;
    // The current company's orders; both arguments are ignored.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // The current company's order with this number among the types whose
    // bits are set (every type when none is), the most recent one when the
    // number was given twice; false leaves the details as they were.
    bool AbrirPorNumero(std::int32_t numero, std::int32_t bitsTipo);

    // The customers, carrier and salespeople objects: made on first use on the
    // order's database and transaction, positioned on the order's customer,
    // carrier and salesperson, and kept there as the order moves.
    TClientes& GetClientes();
    TFornecedores& GetTransportadora();
    TVendedores& GetVendedores();

    // Cancels the current order (settled orders refused), in the object's transaction.
    void Cancelar();

    // Every line's descr_servico followed by a line break.
    std::shared_ptr<core::IStringBuilder> GetDescricoesServico();

    // ---- vocabulary ----
    std::string SiglaTipo();
    std::string DescricaoTipo();
    static std::string SiglaDoTipo(std::string_view tipo);
    static std::string DescricaoDoTipo(std::string_view tipo);
    // The long status name; P reads "Aguardando aprovação" for quotes.
    static std::string DescricaoDoStatus(std::string_view status, bool orcamento);
    static std::string DescricaoAbreviadaDoStatus(std::string_view status);
    // Every status letter of the vocabulary, in its order.
    static std::string LetrasDeStatus();

    // ---- digest and history ----
    std::string GetMD5();
    static std::string CalcularMD5(db::TDataSet& dataSet);
    // One roderad_hist row for the order found by id (porId) or by type and
    // number. A trailing CR LF of the text is cut; an empty status keeps the
    // order's own; user -1 is the logged user. Raises core::ERecNotFoundError
    // "Pedido/OS não encontrado" when there is no such order.
    //
    // These static operations run in the database and transaction given (the
    // program passes the process-wide connection's); nothing is committed.
    // The id of the order of this type and number of the current company
    // (numbers are counted per company and type); when one number was given
    // twice, the most recent order. None when there is no such order.
    static std::optional<std::int32_t> IdPorNumero(const std::string& tipo, std::int32_t numero, db::Database& banco,
                                                   db::Transaction& transacao);
    static void RegistrarHistorico(bool porId, const std::string& tipo, std::int32_t idOuNumero,
                                   const std::string& texto, const std::string& status, std::int32_t usuario,
                                   db::Database& banco, db::Transaction& transacao);
    // One picking-queue row (tbl_itens_separacao), "processado" "F".
    static void RegistrarFilaSeparacao(std::int32_t pedidoId, const rtl::Variant& itemId,
                                       const rtl::Variant& acodproduto, double qtde, const std::string& tipo,
                                       const std::string& opType, const std::string& status, db::Database& banco,
                                       db::Transaction& transacao);

    // ---- state operations ----
    // Refreshes the current row and sets its status (change counter + 1).
    void AlterarStatus(const std::string& status);
    static void CancelarPedido(std::int32_t pedidoId, bool permitirBaixado, db::Database& banco,
                               db::Transaction& transacao);
    // Reverses the current order back to "A" (or "P" when baixado). An order
    // merged into another one is refused, naming that order; the stock is
    // reserved again only for the types that hold reservations.
    // `etapa`: the step the gate is asked for (Estornar, or Reabrir for a
    // finalised order reopened for editing).
    void Estornar(bool baixado, TEtapaPedido etapa = TEtapaPedido::Estornar);
    void ValidarEstorno(bool baixado);
    // Whether orders of this type hold stock reservations (DAV, pre-sale,
    // DAT, service orders; never a quote).
    static bool TipoReservaEstoque(std::string_view tipo);
    static void RetornarEstoque(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao);
    // The picking and conference steps of the order found by type and number,
    // each with its history row, in the database and transaction given
    // (nothing is committed). Each asks the gate (uPortaoPedido) under the
    // order's lock in that transaction: refused, it raises its own sentence
    // followed by what the order is now and where ("O Pedido/OS informado não
    // está Aguardando Separação: o DAV Nº ... foi cancelado na estação 2 e não
    // pode ser posto em separação.") and changes nothing.
    static void IniciarSeparacao(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                 db::Database& banco, db::Transaction& transacao);
    static void ConcluirSeparacao(const std::string& tipo, std::int32_t numero, std::int32_t usuario, bool problema,
                                  const std::string& textoProblema, db::Database& banco, db::Transaction& transacao);
    static void IniciarConferencia(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                   db::Database& banco, db::Transaction& transacao);
    static void ConcluirConferencia(const std::string& tipo, std::int32_t numero, std::int32_t usuario, bool problema,
                                    const std::string& textoProblema, db::Database& banco, db::Transaction& transacao);
    static void ConcluirProcesso(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                 rtl::TDateTime dataEntrega, db::Database& banco, db::Transaction& transacao);
    // Raises core::EValidationError unless the order is finished; reads in the
    // given transaction.
    static void VerificarDAVFinalizado(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao);
    // The customer's open DAVs and pre-sales on credit (value, count, and the
    // value less the down payments leaving one order out), read in the given
    // database and transaction.
    static double GetValorEmAberto(db::Database& banco, db::Transaction& transacao, const rtl::Variant& clienteId);
    static std::int32_t GetQtdeRoderadEmAberto(db::Database& banco, db::Transaction& transacao,
                                               const rtl::Variant& clienteId);
    static double GetSaldoEmAberto(db::Database& banco, db::Transaction& transacao, const rtl::Variant& clienteId,
                                   std::int32_t pedidoIgnorado = SemPedidoIgnorado);
    // Asks the WMS (at endPointWms with apiKeyWms; its service works on
    // sessaoServicos) about every item of the order held for an entry check:
    // a checked one is cancelled ("C") and counted in conferidos, the others
    // in aguardando. The items change in a read_committed / rec_version /
    // nowait transaction of its own on the session's database, committed at
    // the end (an error rolls every item back). True when there was any item.
    static bool CancelarItensConferenciaWMS(const std::shared_ptr<IConnectionSession>& sessaoServicos,
                                            const std::string& endPointWms, const std::string& apiKeyWms,
                                            std::int32_t pedidoId, std::int32_t& conferidos, std::int32_t& aguardando);

    // ---- accessors of the current row ----
    std::int32_t GetID();
    void SetID(std::int32_t v);
    std::int32_t GetNUMERO();
    void SetNUMERO(std::int32_t v);
    std::string GetTipo();
    void SetTipo(const std::string& v);
    std::string GetStatus();
    void SetStatus(const std::string& v);
    std::string GetStatus_atend();
    void SetStatus_atend(const std::string& v);
    rtl::Variant GetAcodempresa();
    void SetAcodempresa(const rtl::Variant& v);
    void SetEstacao_ID(const rtl::Variant& v);
    std::int32_t GetAcodusuario();
    void SetAcodusuario(std::int32_t v);
    rtl::Variant GetCliente_ID();
    void SetCliente_ID(const rtl::Variant& v);
    std::string GetNomeCliente();
    void SetNomeCliente(const std::string& v);
    rtl::Variant GetVendedor_id();
    void SetVendedor_id(const rtl::Variant& v);
    rtl::Variant GetCorretor_id();
    void SetCorretor_id(const rtl::Variant& v);
    rtl::Variant GetTransp_ID();
    void SetTransp_ID(const rtl::Variant& v);
    std::string GetTipo_Frete();
    void SetTipo_Frete(const std::string& v);
    rtl::Variant GetEnd_entrega_id();
    void SetEnd_entrega_id(const rtl::Variant& v);
    rtl::Variant GetMecanico_id();
    rtl::Variant GetSituacao();
    rtl::TDateTime GetDataemissao();
    void SetDataemissao(rtl::TDateTime v);
    std::int32_t GetValidade();
    void SetValidade(std::int32_t v);
    void SetData_aceite(rtl::TDateTime v);
    void SetData_conclusao(rtl::TDateTime v);
    void SetData_entrg(rtl::TDateTime v);
    std::string GetFormaPgto();
    void SetFormaPgto(const std::string& v);
    double GetValorPedido();
    void SetValorPedido(double v);
    double GetNvalorbruto();
    void SetNvalorbruto(double v);
    double GetNvalordescit();
    void SetNvalordescit(double v);
    double GetNvalordesc();
    void SetNvalordesc(double v);
    double GetPercentualDesconto();
    void SetPercentualDesconto(double v);
    double GetNVALORACRES();
    void SetNVALORACRES(double v);
    double GetPERCENTUALACRESCIMO();
    void SetPERCENTUALACRESCIMO(double v);
    double GetNValor_Ent();
    void SetNValor_Ent(double v);
    double GetNValorCredito();
    void SetNValorCredito(double v);
    double GetVr_Frete();
    void SetVr_Frete(double v);
    double GetVr_Troco_Para();
    void SetVr_Troco_Para(double v);
    double GetNvaloripi();
    void SetNvaloripi(double v);
    double GetPESO_BRUTO();
    void SetPESO_BRUTO(double v);
    double GetPESO_LIQ();
    void SetPESO_LIQ(double v);
    std::int32_t GetVolume();
    void SetVolume(std::int32_t v);
    std::string GetACodNatOpe();
    void SetACodNatOpe(const std::string& v);
    std::string GetTipoNota();
    void SetTipoNota(const std::string& v);
    std::string GetEspecie_Nota();
    void SetEspecie_Nota(const std::string& v);
    std::string GetInd_pres();
    void SetInd_pres(const std::string& v);
    rtl::Variant GetInd_intermed();
    void SetInd_intermed(const rtl::Variant& v);
    rtl::Variant GetAcodintermed();
    void SetAcodintermed(const rtl::Variant& v);
    std::string GetCondicoes_comercializacao();
    void SetCondicoes_comercializacao(const std::string& v);
    rtl::Variant GetObservacao();
    void SetObservacao(const rtl::Variant& v);
    std::string GetObs_ret();
    void SetObs_ret(const std::string& v);
    bool GetLfaturado();
    void SetLfaturado(bool v);
    void SetLfaturado_servicos(bool v);
    rtl::Variant GetNota_id();
    void SetNota_id(const rtl::Variant& v);
    void SetPedido_id_orig(const rtl::Variant& v);
    std::string GetFlag_impressao();
    bool GetBloqueado();
    void SetBloqueado(bool v);
    void SetDt_fim_cnf(rtl::TDateTime v);

protected:
    // Moves the current order from `esperado` to `novo` (change counter + 1)
    // without re-reading it; raises EEstadoPedidoInesperado when the stored
    // order is no longer in `esperado` or another station holds it. It runs
    // in the order object's transaction and, like every operation here,
    // leaves the commit to the caller.
    void TrocarStatus(const std::string& esperado, const std::string& novo);

private:
    // RetornarEstoque with the order's status as the operation found it (the
    // status it checks) when given, else as stored.
    static void RetornarEstoqueDoPedido(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao,
                                        const std::string* statusEncontrado);
    void Montar();
    void SeguirPedido();
    std::unique_ptr<TGravadorTabela> gravador_;
    std::unique_ptr<TRoderad_Items> items_;
    std::unique_ptr<TRoderad_Cheques> cheques_;
    std::unique_ptr<TRoderad_Pgtos> pgtos_;
    std::unique_ptr<TItemsPedidoHist> itemsHist_;
    std::unique_ptr<TClientes> clientes_;
    std::unique_ptr<TFornecedores> transportadora_;
    std::unique_ptr<TVendedores> vendedores_;
};

}  // namespace brevanto
