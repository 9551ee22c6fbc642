#pragma once
// Picking lists ("romaneio de separação"): the print entry, the model factory,
// the common base of the four models with its print driver, and the item
// queries every model reads.
//
// ImprimirRomaneioSeparacao prints the list of one order with the model the
// configuration names (0 full page, 1 dot matrix, 2 A5, 3 thermal roll) and,
// after a normal return of the print, stamps the order's dh_ult_imp_rom in a
// transaction of its own on the surroundings' database ("read_committed",
// "rec_version", "nowait"), committed there and rolled back on error: the
// caller's pending changes on the surroundings' transaction are never
// committed by it. The order and its items are read on the surroundings'
// database and transaction (the full-page and A5 forms read the items on
// their own read-only transaction on that database). The stamp is the moment the model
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
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ov_api/uEmail.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "roderad/relatorios/qrGenerico.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {
class Database;
class TDataSet;
class Transaction;
}  // namespace db

namespace brevanto {
class TImpressoraRomaneioSepConfig;
class TLocalConfig;
}  // namespace brevanto

namespace roderad {

// What a picking list needs of the program.
struct TAmbienteRomaneioSeparacao {
    // Where the order is read and stamped (both required: an operation
    // without them raises before touching anything).
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // TConfig's ModeloRomaneioSeparacao, TipoOrdemRomSep, AgruparItensRomSep
    // and CodCliente (the customer-personalisation number).
    int modelo = 0;
    int ordemItens = 3;
    bool agrupado = false;
    int codCliente = 0;
    // TConfig's UsaConferenciaWms: the thermal list ends with the goods
    // receipt code.
    bool conferenciaWms = false;
    // The station's preview flag and picking-list printer settings (null:
    // the list is printed on the system's default printer and the thermal
    // model has no device).
    bool visualizar = false;
    brevanto::TImpressoraRomaneioSepConfig* impressora = nullptr;
    // The thermal printer's device: the station settings that map its serial
    // port (none: "COMn" is /dev/ttyS(n-1)) and the waits.
    TAmbienteDispositivo dispositivo;
    // The company whose name and address head the list and the header
    // settings of the page forms.
    TCabecalhoRelatorio cabecalho;
    // The account the dot-matrix list's preview sends its text from (none:
    // sending it raises).
    std::function<core::TSMTPData()> contaEmail;

    // The program's own: the context's connection and its default
    // transaction, companies and configuration (its general e-mail account),
    // and the station's settings as they are now.
    static TAmbienteRomaneioSeparacao Padrao(const TContextoPrograma& contexto);
};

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

// The order's dh_ult_imp_rom, read in tx; 0 when null or when the order does
// not exist.
rtl::TDateTime UltimaImpressaoRomaneio(db::Database& banco, db::Transaction& tx, int pedidoId);
// The order's delivery type as stored (tipo_entrega), read in tx; "D" for an
// order marked "Entrega em Domicílio" (domicilio 'T') whose type is blank or
// "B" (the counter), so its list never reads "Balcao"; empty when the order
// does not exist.
std::string TipoEntregaPedido(db::Database& banco, db::Transaction& tx, int pedidoId);
// "Endereço de Entrega: " and the order's stored delivery address (street,
// number, district, city - UF, CEP, reference), read in tx; empty when the
// order has none.
std::string EnderecoEntregaPedido(db::Database& banco, db::Transaction& tx, int pedidoId);
// Stamps the order with the moment in a transaction of its own on the
// database, committed; rolls back and re-raises on error.
void CarimbarRomaneio(db::Database& banco, int pedidoId, rtl::TDateTime momento);

class TCustomImpressorRomaneioSeparacao {
public:
    // Raises core::EOperacaoInvalida when the surroundings give no database
    // or transaction.
    TCustomImpressorRomaneioSeparacao(const TAmbienteRomaneioSeparacao& ambiente, int pedidoId, bool todosItens,
                                      bool visualizar, std::string tipoEntrega, int ordemItens);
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
    // Equal products summed into one line (the surroundings' agrupado at
    // construction).
    bool Agrupado() const { return agrupado_; }
    void SetAgrupado(bool valor) { agrupado_ = valor; }
    // The customer-personalisation number (the surroundings' at construction).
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

    // Where the order is read.
    db::Database& Banco() const { return *banco_; }
    db::Transaction& Transacao() const { return *transacao_; }
    // The station's picking-list printer settings (null: none given).
    brevanto::TImpressoraRomaneioSepConfig* ConfigImpressora() const { return impressora_; }
    // What the page forms' header prints of the company.
    const TCabecalhoRelatorio& Cabecalho() const { return cabecalho_; }
    // The account a preview sends from (the surroundings' contaEmail).
    const std::function<core::TSMTPData()>& ContaEmail() const { return contaEmail_; }
    // The surroundings of the page forms: the order's database and
    // transaction with the header.
    TAmbienteRelatorio AmbienteRelatorio() const;
    // The picking-list printer's name ("" when none is set).
    std::string NomeImpressora() const;

private:
    db::Database* banco_;
    db::Transaction* transacao_;
    brevanto::TImpressoraRomaneioSepConfig* impressora_;
    TCabecalhoRelatorio cabecalho_;
    std::function<core::TSMTPData()> contaEmail_;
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
    // The model of that number with the surroundings' preview flag; any other
    // number raises "Modelo de romaneio de separação não suportado".
    static std::unique_ptr<TCustomImpressorRomaneioSeparacao> Criar(const TAmbienteRomaneioSeparacao& ambiente,
                                                                    int modelo, int pedidoId, bool todosItens,
                                                                    int ordemItens, const std::string& tipoEntrega);
};

// Prints the order's picking list (every item, or only those added since the
// last list) with the surroundings' model and item order, and stamps the
// order. Raises on every failure; the order is stamped only when the print
// returned normally.
void ImprimirRomaneioSeparacao(const TAmbienteRomaneioSeparacao& ambiente, int pedidoId, bool todosItens);

// Registers ImprimirRomaneioSeparacao, on the surroundings Padrao builds of
// the context at each call, as the picking-list service the order side calls
// (brevanto::ImprimirRomaneioSeparacao, uRomaneioSeparacaoIntf). The context's
// objects must outlive the registration.
void RegistrarRomaneioSeparacao(const TContextoPrograma& contexto);

}  // namespace roderad
