/*
 * Runs the print sequence shared by the order printing models and gathers what they need from the
 * program. Padrao collects connection, company and settings; a derived model receives them with
 * the order, and Imprimir takes it through the overridable steps. ConfigEstacao tests the station
 * settings only when asked for them, so a model can be built without any. The dot-matrix helpers
 * build one command string and send it piece by piece through EnviarPassthru.
 */
#include "uImpressorRoderad.h"

#include <utility>

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "devices/Printers.h"
#include "ov_api/uExceptions.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"

#include <QDesktopServices>
#include <QUrl>

namespace roderad {

void AbrirNoDesktop(const std::string& arquivo) {
    // The path must be UTF-8, as QString::fromStdString assumes; fromLocalFile turns it into a
    // file URL.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo)));
}

void AbrirArquivo(const TAbrirArquivo& abrir, const std::string& arquivo) {
    if (abrir)
        abrir(arquivo);
    else
        AbrirNoDesktop(arquivo);
}

TAmbienteImpressaoPedido TAmbienteImpressaoPedido::Padrao(const TContextoPrograma& contexto) {
    TAmbienteImpressaoPedido a;
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    brevanto::TEmpresas* empresas = contexto.empresas;
    // With the companies data set closed or empty, empresa stays nullopt and EmpresaAtual is not
    // called.
    if (empresas && empresas->DataSet().Active() && !empresas->DataSet().IsEmpty())
        a.empresa = brevanto::EmpresaAtual();
    a.config = &brevanto::LocalConfig();
    a.empresas = empresas;
    if (brevanto::TConfig* config = contexto.config) {
        a.imprimirEmail = config->ImprimirEmailNosRelatorios();
        a.conferenciaWms = config->UsaConferenciaWms();
    }
    return a;
}

TAmbienteRelatorio TAmbienteImpressaoPedido::Relatorio() const {
    TAmbienteRelatorio r;
    r.database = database;
    r.transacao = transacao;
    r.cabecalho.empresas = empresas;
    r.cabecalho.imprimirEmail = imprimirEmail;
    return r;
}

TCustomImpressorRoderad::TCustomImpressorRoderad(IPedido* pedido, TAmbienteImpressaoPedido ambiente)
    : pedido_(pedido), ambiente_(std::move(ambiente)) {}

brevanto::TLocalConfig& TCustomImpressorRoderad::ConfigEstacao() const {
    if (!ambiente_.config) throw core::EOperacaoInvalida("Impressão sem a configuração da estação");
    return *ambiente_.config;
}

TCustomImpressorRoderad::~TCustomImpressorRoderad() = default;

void TCustomImpressorRoderad::IniciarImpressao() {}
void TCustomImpressorRoderad::FinalizarImpressao() {}
void TCustomImpressorRoderad::CancelarImpressao() {}
void TCustomImpressorRoderad::PrepararImpressao() {}

bool TCustomImpressorRoderad::SaidaEmImpressoraDoSistema(bool, bool gerarPDF) { return !gerarPDF; }

void TCustomImpressorRoderad::Imprimir(bool visualizar, bool gerarPDF, const std::string& arquivoPDF) {
    auto& impressora = devices::Printer();
    if (SaidaEmImpressoraDoSistema(visualizar, gerarPDF)) {
        // The list is read again after each yes, so a printer installed meanwhile ends the loop. A
        // no leaves before any step has run, so CancelarImpressao is not called.
        while (impressora.Printers().empty()) {
            if (!ui::ConfirmarSimNao("Não há nenhuma impressora instalada. Deseja tentar novamente?",
                                     "Erro de impressão"))
                throw rtl::EAbort();
        }
    }
    const std::string anterior = impressora.SelectedPrinter();
    try {
        // A failure here also reaches CancelarImpressao, so an override of it must cope with a
        // half-started print.
        IniciarImpressao();
        PrepararImpressao();
        ImprimirDocumento(visualizar, gerarPDF, arquivoPDF);
        // Comes before FinalizarImpressao, so that a model closing its raw job there still has it
        // open for these bytes.
        RestaurarImpressora();
        FinalizarImpressao();
    } catch (...) {
        CancelarImpressao();
        throw;
    }
    // The printer chosen before, when it is still there.
    if (anterior != impressora.SelectedPrinter()) impressora.SelectPrinter(anterior);
}

void TCustomImpressorRoderad::RestaurarImpressora() {
    if (TemTrabalhoBrutoProprio()) EnviarPassthru(std::string("\x1B\x50\x12", 3));
}

std::string TCustomImpressorRoderad::BytesInicializarMatricial(bool pular, bool oitoLinhasPorPolegada, bool condensado,
                                                               int linhasPagina, bool qualidadeRapida) {
    if (pular) return {};
    std::string b("\x1B\x40", 2);
    // The explicit length matters: this command ends in a zero byte, at which a plain C-string
    // append would stop.
    if (qualidadeRapida) b.append("\x1B\x78\x00", 3);
    b.append(oitoLinhasPorPolegada ? "\x1B\x30" : "\x1B\x32", 2);
    b.append("\x1B\x4F", 2);
    b.append(condensado ? "\x1B\x50\x0F" : "\x1B\x50\x12", 3);
    if (linhasPagina > 0) {
        b.append("\x1B\x43", 2);
        b.push_back(static_cast<char>(linhasPagina & 0xFF));
    }
    return b;
}

void TCustomImpressorRoderad::InicializarMatricial(bool pular, bool oitoLinhasPorPolegada, bool condensado,
                                                   int linhasPagina, bool qualidadeRapida) {
    if (pular) return;
    // Each command as its own write, in order.
    const std::string b =
        BytesInicializarMatricial(false, oitoLinhasPorPolegada, condensado, linhasPagina, qualidadeRapida);
    std::size_t i = 0;
    while (i < b.size()) {
        std::size_t n = 2;
        // The second byte gives the command's length: three bytes for these, two for the others.
        // With 66 lines and no fast quality the 12 bytes leave as writes of 2, 2, 2, 3 and 3. A
        // command of another length added to BytesInicializarMatricial needs its case here, or the
        // later cuts shift.
        if (b[i + 1] == '\x78' || b[i + 1] == '\x50' || b[i + 1] == '\x43') n = 3;
        EnviarPassthru(std::string_view(b).substr(i, n));
        i += n;
    }
}

}  // namespace roderad
