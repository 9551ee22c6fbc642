#pragma once
// Printing models of order documents (DAV, pre-sale, quote, service order).
//
// A model holds one order, read only through the order view IPedido (which it
// does not own: the caller keeps the order alive until the model is freed),
// and knows one layout. The four factories choose a model from the model
// number configured for the document kind; the caller owns the model and
// frees it after one Imprimir or one ObterTamanhoRodape.
//
// Imprimir is the print loop: it checks that the system has a printer (only
// when the output really goes to a system printer: not for a PDF, not for a
// receipt printer on a serial port or a file), then runs IniciarImpressao,
// PrepararImpressao, ImprimirDocumento, RestaurarImpressora and
// FinalizarImpressao; an exception calls CancelarImpressao once and goes on to
// the caller. When the user answers "Não" to the no-printer question the loop
// ends with the silent abort (rtl::EAbort), so the caller does not mark the
// order printed for a document that never printed.
//
// User-interface thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "roderad/impressoras/uPrintingDevice.h"
#include "roderad/relatorios/qrGenerico.h"

namespace brevanto {
class TLocalConfig;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class IPedido;

// How the program opens a file with the desktop's default application (a
// written PDF, an e-mail attachment); tests give their own.
using TAbrirArquivo = std::function<void(const std::string& arquivo)>;
// QDesktopServices::openUrl on the file. User-interface thread only.
void AbrirNoDesktop(const std::string& arquivo);
// Opens the file with abrir, or on the desktop when abrir is empty.
void AbrirArquivo(const TAbrirArquivo& abrir, const std::string& arquivo);

// What a printing model needs of the program besides the order.
struct TAmbienteImpressaoPedido {
    // Where the order's stored parts (delivery address, footer picture) are
    // read; without them a model that needs them raises core::EOperacaoInvalida.
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // The company whose footer picture prints (none: no current company; a
    // model that prints a footer picture then raises core::EOperacaoInvalida
    // "Empresa atual não definida").
    std::optional<std::string> empresa;
    // The station's printer settings (each kind's section); without them a
    // model that prints raises core::EOperacaoInvalida.
    brevanto::TLocalConfig* config = nullptr;
    // TConfig's ImprimirEmailNosRelatorios and UsaConferenciaWms.
    bool imprimirEmail = false;
    bool conferenciaWms = false;
    // The companies object whose current row heads the page documents (none:
    // their company block prints empty and without logo).
    brevanto::TEmpresas* empresas = nullptr;
    // The waits of the receipt-printer models' devices.
    TEsperasDispositivo esperas;
    // How a page model opens the PDF it wrote for a preview (empty: on the
    // desktop).
    TAbrirArquivo abrirArquivo = AbrirNoDesktop;

    // The surroundings of the page documents: this database and transaction,
    // the companies object and imprimirEmail.
    TAmbienteRelatorio Relatorio() const;

    // The program's own: the context's connection and its default
    // transaction, companies object and configuration, the current company
    // and the station's settings as they are now.
    static TAmbienteImpressaoPedido Padrao(const TContextoPrograma& contexto);
};

class TCustomImpressorRoderad {
public:
    TCustomImpressorRoderad(IPedido* pedido, TAmbienteImpressaoPedido ambiente);
    virtual ~TCustomImpressorRoderad();
    TCustomImpressorRoderad(const TCustomImpressorRoderad&) = delete;
    TCustomImpressorRoderad& operator=(const TCustomImpressorRoderad&) = delete;

    // Prints the held order (see the header comment).
    void Imprimir(bool visualizar, bool gerarPDF, const std::string& arquivoPDF);

    // Height and width in pixels of the footer band at 100 % (0 x 0 when the
    // model has none); needs no order.
    virtual void ObterTamanhoRodape(int& altura, int& largura) = 0;

    // The held order view (nullptr when the model was made only to measure).
    IPedido* GetPedido() const { return pedido_; }
    const TAmbienteImpressaoPedido& Ambiente() const { return ambiente_; }

    // The Epson ESC/P set-up bytes of a dot-matrix layout (empty when pular).
    static std::string BytesInicializarMatricial(bool pular, bool oitoLinhasPorPolegada, bool condensado,
                                                 int linhasPagina, bool qualidadeRapida);

protected:
    virtual void IniciarImpressao();
    virtual void FinalizarImpressao();
    virtual void CancelarImpressao();
    virtual void PrepararImpressao();
    virtual void ImprimirDocumento(bool visualizar, bool gerarPDF, const std::string& arquivoPDF) = 0;
    // Sends 1B 50 12 (10 cpi, condensed off) into the raw job this model has
    // open; without one nothing is sent, since bytes outside a job would print
    // as garbage on a page printer.
    virtual void RestaurarImpressora();
    // Sends the set-up bytes through the printer pass-through.
    void InicializarMatricial(bool pular, bool oitoLinhasPorPolegada, bool condensado, int linhasPagina,
                              bool qualidadeRapida);
    // Whether this model keeps a raw print job of its own open while it prints.
    virtual bool TemTrabalhoBrutoProprio() const { return false; }
    // Whether this output goes to a system printer (the no-printer question
    // is asked only then).
    virtual bool SaidaEmImpressoraDoSistema(bool visualizar, bool gerarPDF);

    // The station's printer settings; raises core::EOperacaoInvalida when
    // the surroundings gave none.
    brevanto::TLocalConfig& ConfigEstacao() const;

private:
    IPedido* pedido_;
    TAmbienteImpressaoPedido ambiente_;
};

// Factories: a new model for the number (the caller owns it) on the
// surroundings given; a number the factory does not know raises
// rtl::Exception with the factory's text.
class TImpressorDAVPedidoFactory {
public:
    static std::unique_ptr<TCustomImpressorRoderad> CriarImpressor(const TAmbienteImpressaoPedido& ambiente, int modelo,
                                                                   IPedido* pedido);
};
class TImpressorPreVendaFactory {
public:
    static std::unique_ptr<TCustomImpressorRoderad> CriarImpressor(const TAmbienteImpressaoPedido& ambiente, int modelo,
                                                                   IPedido* pedido);
};
class TImpressorDAVOrcamentoFactory {
public:
    static std::unique_ptr<TCustomImpressorRoderad> CriarImpressor(const TAmbienteImpressaoPedido& ambiente, int modelo,
                                                                   IPedido* pedido);
};
class TImpressorDAVOSFactory {
public:
    static std::unique_ptr<TCustomImpressorRoderad> CriarImpressor(const TAmbienteImpressaoPedido& ambiente, int modelo,
                                                                   IPedido* pedido);
};

}  // namespace roderad
