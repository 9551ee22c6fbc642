#pragma once
// The four receipt-printer models and the print entry.
//
//   0 "DARUMA"    TDarumaPosPrinter     base commands for its reset, then its own
//   1 "ELGIN"     TEpsonPosPrinter      the base command set
//   2 "BEMATECH"  TBematechPosPrinter   own commands, code tables, QR and barcodes;
//                                        1D F9 20 00 before its reset
//   3 "NITERE"    TNiterePosPrinter     own QR and code-page commands
// Each model is made on an open device and sends its start-up bytes at once.
//
// ImprimirTextoPosPrinter prints one tagged text as one job on the device and
// model that a printer settings bundle names (keys "device.type", the
// "device.serial.*" and "dispositivos.serial.*" keys, "device.spooler.printer",
// "device.file.filename", "printer.escpos.model"). The device is closed in
// every case once opened, then the entry waits the surroundings' AposTrabalho.
#include <memory>
#include <string>
#include <string_view>

#include "uPosPrinter.h"
#include "uPrintingDevice.h"

namespace core {
class IConfiguration;
}

namespace roderad {

class TEpsonPosPrinter : public TCustomPosPrinter {
public:
    explicit TEpsonPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo);
};

class TDarumaPosPrinter : public TCustomPosPrinter {
public:
    explicit TDarumaPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo);
    // Error-correction levels 0 to 3; another level raises core::EArgumentoInvalido.
    std::string QRCode(const std::string& dados, int nivelCorrecao, int modelo, int tamanhoModulo) const override;
};

class TBematechPosPrinter : public TCustomPosPrinter {
public:
    explicit TBematechPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo);
    int IndicePaginaCodigo(std::string_view nome) const override;
    // Its own numbers: 0 pc437, 2 pc850, 3 pc860, 8 utf-8, 17 pc866, 19 pc858, 22 pc864.
    rtl::CodePage CodificacaoPaginaCodigo(int indice) const override;
    void ComandosPadrao() override;
    // The smallest version whose alphanumeric capacity at the level holds the
    // data; core::EArgumentoInvalido when none does or the level is not 0 to 3.
    std::string QRCode(const std::string& dados, int nivelCorrecao, int modelo, int tamanhoModulo) const override;
    std::string CodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                             const std::string& conteudo) const override;
};

class TNiterePosPrinter : public TCustomPosPrinter {
public:
    explicit TNiterePosPrinter(std::shared_ptr<IPrintingDevice> dispositivo);
    std::string QRCode(const std::string& dados, int nivelCorrecao, int modelo, int tamanhoModulo) const override;
    std::string PaginaCodigo(core::IConfiguration& atributos) const override;
};

// 0 "DARUMA", 1 "ELGIN", 2 "BEMATECH", 3 "NITERE"; "" for any other index.
std::string NomeModeloPosPrinter(int indice);
// The index of a model name (ignoring case); core::EArgumentoInvalido
// "Modelo de impressora inválido" for any other name.
int IndiceModeloPosPrinter(std::string_view nome);
// The model of that index on the open device (sends its start-up bytes).
std::shared_ptr<IPosPrinter> CriarPosPrinter(int indice, std::shared_ptr<IPrintingDevice> dispositivo);

// Prints the tagged text on the device and model the bundle names; a serial
// port's name is mapped and the waits taken from the surroundings.
void ImprimirTextoPosPrinter(core::IConfiguration& config, const std::string& texto,
                             const TAmbienteDispositivo& dispositivo);

}  // namespace roderad
