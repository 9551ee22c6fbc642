#pragma once
// Picking lists ("romaneio de separação"): the print entry, the model factory,
// the common base of the four models with its print driver, and the item
// queries every model reads.
//
// ImprimirRomaneioSeparacao prints the list of one order with the model the
// configuration names (0 full page, 1 dot matrix, 2 A5, 3 thermal roll) and,
// after a normal return of the print, stamps the order's dh_ult_imp_rom in a
// session of its own ("read_committed", "rec_version", "nowait"), committed
// there and rolled back on error: the caller's pending changes on the default
// transaction are never committed by it. The stamp is the moment the model
// took its item query (the station's clock, as the items' datainclusao is),
// so an item another station adds while the list is printed or previewed is
// listed by the next partial list.
//
// A partial list shows the items whose datainclusao is later than the
// order's dh_ult_imp_rom (a null time reads as zero). Two stations printing the
// same order's partial list at once both list the same items; the later stamp
// wins.
//
// When the list goes to a system printer and none is installed, the user is
// asked "Não há nenhuma impressora instalada. Deseja tentar novamente?"; "Não"
// ends in the silent abort, so nothing is printed or stamped.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {
class TDataSet;
}

namespace roderad {

// The item orders: 0 product code, 1 description, 2 reference, 3 location,
// 4 entry order (location when grouped), 5 manufacturer's trade name.
// Values outside 0 to 5 are taken as 3.
int NormalizarOrdemRomaneio(int ordem);
// "order by ..." for the (normalised) item order.
std::string OrdemItensRomaneio(int ordem, bool agrupado);

// Which document reads the items: the full-page and A5 forms, the dot-matrix
// text or the thermal-roll text.
enum class TConsultaRomaneio { Formulario, Matricial, BobinaTermica };

// The lines of the item query (parameters :pedido_id and, for a partial
// list, :dh_ult_imp_rom). Only items in status 'E' that are no service and
// have no open purchase request (status 'A' or 'P') are listed.
std::vector<std::string> LinhasConsultaItensRomaneio(TConsultaRomaneio forma, bool agrupado, bool parcial, int ordem);
// The lines joined by CR LF.
std::string SqlItensRomaneio(TConsultaRomaneio forma, bool agrupado, bool parcial, int ordem);

// The order's dh_ult_imp_rom on the default transaction; 0 when null or when
// the order does not exist.
rtl::TDateTime UltimaImpressaoRomaneio(int pedidoId);
// The order's delivery type ("select tipo_entrega from pedidos where id = :id");
// empty when the order does not exist.
std::string TipoEntregaPedido(int pedidoId);
// Stamps the order with the moment in a session of its own, committed; rolls
// back and re-raises on error.
void CarimbarRomaneio(int pedidoId, rtl::TDateTime momento);

class TCustomImpressorRomaneioSeparacao {
public:
    TCustomImpressorRomaneioSeparacao(int pedidoId, bool todosItens, bool visualizar, std::string tipoEntrega,
                                      int ordemItens);
    virtual ~TCustomImpressorRomaneioSeparacao();
    TCustomImpressorRomaneioSeparacao(const TCustomImpressorRomaneioSeparacao&) = delete;
    TCustomImpressorRomaneioSeparacao& operator=(const TCustomImpressorRomaneioSeparacao&) = delete;

    // The print driver: checks for a printer (when the model prints on a
    // system printer), selects the picking-list printer, runs the hooks, and
    // restores the printer that was selected. A failing hook makes
    // CancelarImpressao run and the error reach the caller.
    virtual void Imprimir();

    // The moment the item query was taken (0 until then).
    rtl::TDateTime MomentoConsulta() const { return momentoConsulta_; }

    bool TodosItens() const { return todosItens_; }
    bool Visualizar() const { return visualizar_; }
    int OrdemItens() const { return ordemItens_; }
    int PedidoId() const { return pedidoId_; }
    const std::string& TipoEntrega() const { return tipoEntrega_; }
    // Equal products summed into one line (TConfig.AgruparItensRomSep, read
    // at construction).
    bool Agrupado() const { return agrupado_; }
    void SetAgrupado(bool valor) { agrupado_ = valor; }
    // The customer-personalisation number (TConfig.CodCliente, read at construction).
    int CodCliente() const { return codCliente_; }
    void SetCodCliente(int valor) { codCliente_ = valor; }

protected:
    virtual void RestaurarImpressora();
    // Begins a raw job on the selected system printer.
    virtual void IniciarImpressao();
    virtual void FinalizarImpressao();
    // Never raises.
    virtual void CancelarImpressao() noexcept;
    virtual void PrepararImpressao();
    virtual void ImprimirDocumento() = 0;
    // True when the model prints on a system printer (the question for a
    // missing printer is asked only then).
    virtual bool UsaImpressoraSistema() const { return true; }

    // The time a partial list starts from (0 for a full list).
    rtl::TDateTime InicioParcial() const;
    // Records the item query's moment (call right before opening it).
    void MarcarMomentoConsulta();
    // The values of :pedido_id and, for a partial list, :dh_ult_imp_rom.
    std::vector<std::pair<std::string, rtl::Variant>> Parametros() const;

private:
    int pedidoId_;
    bool todosItens_;
    bool visualizar_;
    std::string tipoEntrega_;
    int ordemItens_;
    bool agrupado_ = false;
    int codCliente_ = 0;
    rtl::TDateTime momentoConsulta_ = 0;
    mutable bool inicioLido_ = false;
    mutable rtl::TDateTime inicio_ = 0;
};

class TqrRomaneioSeparacao;

// Model 0: the full-page report form (the customer variant for the
// personalisation number 33); printed or previewed on the picking-list printer.
class TRomaneioSeparacaoPadrao : public TCustomImpressorRomaneioSeparacao {
public:
    using TCustomImpressorRomaneioSeparacao::TCustomImpressorRomaneioSeparacao;
    ~TRomaneioSeparacaoPadrao() override;

    virtual std::unique_ptr<TqrRomaneioSeparacao> CriarRelatorio();

    // Builds the form with its query open and its order memo filled, without
    // printing it. An empty list shows "Não há registros neste período" and
    // ends in the silent abort.
    std::unique_ptr<TqrRomaneioSeparacao> MontarRelatorio();

protected:
    void IniciarImpressao() override {}
    void FinalizarImpressao() override {}
    void CancelarImpressao() noexcept override {}
    void ImprimirDocumento() override;
};

// Model 2: the A5 form, whatever the personalisation number.
class TRomaneioSeparacaoA5 : public TRomaneioSeparacaoPadrao {
public:
    using TRomaneioSeparacaoPadrao::TRomaneioSeparacaoPadrao;
    std::unique_ptr<TqrRomaneioSeparacao> CriarRelatorio() override;
};

class TImpressorRomaneioSeparacaoFactory {
public:
    // The model of that number with the station's preview flag; any other
    // number raises "Modelo de romaneio de separação não suportado".
    static std::unique_ptr<TCustomImpressorRomaneioSeparacao> Criar(int modelo, int pedidoId, bool todosItens,
                                                                    int ordemItens, const std::string& tipoEntrega);
};

// Prints the order's picking list (every item, or only those added since the
// last list) and stamps the order. Raises on every failure; the order is
// stamped only when the print returned normally.
void ImprimirRomaneioSeparacao(int pedidoId, bool todosItens);

// Registers ImprimirRomaneioSeparacao as the picking-list service the order
// side calls (brevanto::ImprimirRomaneioSeparacao, uRomaneioSeparacaoIntf).
void RegistrarRomaneioSeparacao();

}  // namespace roderad
