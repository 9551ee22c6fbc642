#pragma once
// Receipt printers: the tag markup and the base command set (ESC/POS, the
// model named "ELGIN").
//
// A receipt is composed as UTF-8 text with tags such as <ac>, <n>...</n>,
// <code128 cs="A" h=70>...</code128> and <qrcode>...</qrcode>. ConverterTags
// turns it into the printer's bytes:
//  - text between tags is sent in the code table the printer is using (a
//    character that has no byte there becomes "?"): Windows-1252 from the
//    start of the job and after <rs>, and after <set cp="name"> the table that
//    name selects on the model (CodificacaoPaginaCodigo); the content of a
//    qrcode element is sent in UTF-8;
//  - data is never markup: a layout puts every data field into the text
//    through TextoLiteral, whose "<" can open no tag (it prints as "<");
//  - a tag is "<", an optional "/", a name of letters, digits and "_", then
//    attributes ( name=digits or name="letters-digits_-") and ">", all on one
//    line; names are case-sensitive;
//  - simple tags (ad ae ac gui fa fb c e s n u i rs bp nul, and the closing
//    /c /e /s /n /u /i /bmp) become the model's command strings;
//  - paired elements (qrcode code128 code39 UPCA UPCE EAN13 EAN8 im) run to
//    their first closing tag on the same line; attribute tags (set, bmp, and
//    any name within "code39,code93,UPCA,UPCE,EAN13,EAN8") are rendered by
//    ComandoTagAtributos;
//  - anything that is not recognised prints as text; inserted command bytes
//    are never scanned again;
//  - the time taken grows with the length of the text (no rescans of a run of
//    "<" or of unclosed paired elements).
// Invalid barcode content, a barcode tag name that is no barcode type, an
// unreadable picture and a bad code-set C pair raise before any byte of the
// text reaches the device.
//
// A printer object lives for one job on an open device; the model classes
// (uPosPrinterModelos) send their start-up bytes when they are made.
// User-interface thread only.
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace core {
class IConfiguration;
}

namespace roderad {

class IPrintingDevice;

// A picture file that is not a readable Windows bitmap.
class EInvalidGraphic : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
};

// Style flags.
constexpr int EstiloNegrito = 1;
constexpr int EstiloItalico = 2;
constexpr int EstiloSublinhado = 4;
constexpr int EstiloDuploImpacto = 8;

// Barcode type codes.
enum TTipoCodigoBarras {
    tcbUPCA = 0,
    tcbUPCE = 1,
    tcbEAN13 = 2,
    tcbEAN8 = 3,
    tcbCode39 = 4,
    tcbCodabar = 5,
    tcbCode93 = 6,
    tcbCode128 = 7
};

// The type code of a barcode name (ignoring case); core::EValidationError
// "Tipo de código de barras inválido" for any other name.
int TipoCodigoBarras(std::string_view nome);
// "A" 1, "B" 2, "AB" 3, anything else 0.
int PosicaoTextoCodigoBarras(std::string_view s);
// "A" 0, anything else 1.
int FonteCodigoBarras(std::string_view s);
// Raises core::EValidationError "Conteúdo inválido para geração do código de
// barras" when the content does not fit the type, or is longer than 255 bytes.
void ValidarConteudoCodigoBarras(int tipo, std::string_view conteudo);

// A data field (a name, an observation, a description) as text of the
// markup: every "<" becomes the literal less-than sign (U+E03C, one character,
// so widths and cuts count as before), which the converter prints as "<" and
// never reads as the start of a tag; control characters other than tab, CR
// and LF, which the printers would take as commands, become "?".
std::string TextoLiteral(std::string_view dado);
// The literal less-than sign in UTF-8.
inline constexpr std::string_view kMenorLiteral = "\xEE\x80\xBC";

class IPosPrinter {
public:
    virtual ~IPosPrinter() = default;
    // Height 50, module width 2, no text, font B.
    virtual void ImprimirCodigoBarras(int tipo, const std::string& conteudo) = 0;
    virtual void ImprimirCodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                                      const std::string& conteudo) = 0;
    virtual void ImprimirQRCode(const std::string& texto) = 0;
    // 0 left, 1 centre, 2 right; other values print nothing.
    virtual void Alinhar(int alinhamento) = 0;
    virtual void DefinirEstilo(int estilo) = 0;
    // 0 font A, 1 font B.
    virtual void DefinirFonte(int fonte) = 0;
    // Line spacing in dots (<set ls=n>).
    virtual void DefinirEspacamento(int pontos) = 0;
    // The code table of that number on this model (<set cp="name">); nothing
    // when the model has no name for the number.
    virtual void DefinirPaginaCodigo(unsigned char pagina) = 0;
    // Cuts the paper (<gui>); the printers here cut one way only.
    virtual void Cortar(bool total) = 0;
    // Converts the tagged text and writes the bytes to the device.
    virtual void ImprimirTexto(const std::string& texto) = 0;
    virtual void ImprimirTexto(const std::string& texto, int estilo) = 0;
    virtual void ImprimirTextoFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args) = 0;
    virtual void ImprimirTextoFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args, int estilo) = 0;
    virtual void ImprimirLinha(const std::string& texto) = 0;
    virtual void ImprimirLinha(const std::string& texto, int estilo) = 0;
    virtual void ImprimirLinhaFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args) = 0;
    virtual void ImprimirLinhaFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args, int estilo) = 0;
    // <rs>.
    virtual void Reiniciar() = 0;
};

class TCustomPosPrinter : public IPosPrinter {
public:
    // The simple tags' command strings, in this order.
    enum TComando {
        cmdBP,
        cmdFimNegrito,
        cmdNegrito,
        cmdCentro,
        cmdFimCondensado,
        cmdCondensado,
        cmdFimExpandido,
        cmdExpandido,
        cmdGuilhotina,
        cmdFimItalico,
        cmdItalico,
        cmdNul,
        cmdReiniciar,
        cmdDireita,
        cmdFonteA,
        cmdFonteB,
        cmdFimDuploImpacto,
        cmdDuploImpacto,
        cmdFimSublinhado,
        cmdSublinhado,
        cmdEsquerda,
        cmdQuantidade
    };
    using TComandos = std::array<std::string, cmdQuantidade>;

    ~TCustomPosPrinter() override;

    void ImprimirCodigoBarras(int tipo, const std::string& conteudo) override;
    void ImprimirCodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                              const std::string& conteudo) override;
    void ImprimirQRCode(const std::string& texto) override;
    void Alinhar(int alinhamento) override;
    void DefinirEstilo(int estilo) override;
    void DefinirFonte(int fonte) override;
    void DefinirEspacamento(int pontos) override;
    void DefinirPaginaCodigo(unsigned char pagina) override;
    void Cortar(bool total) override;
    void ImprimirTexto(const std::string& texto) override;
    void ImprimirTexto(const std::string& texto, int estilo) override;
    void ImprimirTextoFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args) override;
    void ImprimirTextoFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args, int estilo) override;
    void ImprimirLinha(const std::string& texto) override;
    void ImprimirLinha(const std::string& texto, int estilo) override;
    void ImprimirLinhaFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args) override;
    void ImprimirLinhaFmt(std::string_view formato, std::initializer_list<rtl::FormatArg> args, int estilo) override;
    void Reiniciar() override;

    // The model's operations.
    virtual int IndicePaginaCodigo(std::string_view nome) const;
    virtual void ComandosPadrao();
    virtual std::string QRCode(const std::string& dados, int nivelCorrecao, int modelo, int tamanhoModulo) const;
    virtual std::string CodigoBarras(int tipo, int altura, int larguraModulo, int posicaoTexto, int fonte,
                                     const std::string& conteudo) const;
    virtual std::string PaginaCodigo(core::IConfiguration& atributos) const;
    // The characters of the model's code table of that number (base numbers:
    // pc437, katakana, pc850, pc860, pc863, pc865, pc851, pc857, pc737,
    // iso8859-7, wpc1252, pc866, pc852, pc858 have their tables; pc853, the
    // Thai tables and tcvn-3 take ASCII only).
    virtual rtl::CodePage CodificacaoPaginaCodigo(int indice) const;
    // The table text is being sent in now.
    rtl::CodePage PaginaAtual() const { return paginaAtual_; }
    virtual std::string ConverterTags(std::string_view texto);

    // Renders an attribute tag or a paired element; false when the name is
    // not one it knows (the tag then prints as text).
    bool ComandoTagAtributos(std::string_view nome, std::string_view conteudo, core::IConfiguration& atributos,
                             std::string& bytes);

    const TComandos& Comandos() const { return comandos_; }
    const std::shared_ptr<IPrintingDevice>& Dispositivo() const { return dispositivo_; }
    // The black threshold of raster pictures (127).
    int LimiarLuminancia() const { return limiar_; }

protected:
    // Keeps the device; sends nothing (each model's constructor runs its own start-up).
    explicit TCustomPosPrinter(std::shared_ptr<IPrintingDevice> dispositivo);
    // The base start-up: the base command strings, then the reset.
    void IniciarPadrao();
    // Writes bytes to the device as they are (logged like ImprimirTexto).
    void EnviarBytes(const std::string& bytes);

    TComandos comandos_;

private:
    std::string ImagemRaster(const std::string& arquivo);
    // Appends text between tags in the current table, the literal "<" as "<".
    void AcrescentarNaPagina(std::string& saida, std::string_view texto) const;

    std::shared_ptr<IPrintingDevice> dispositivo_;
    int limiar_ = 127;
    rtl::CodePage paginaAtual_ = rtl::CodePage::Cp1252;
    std::vector<bool> pontos_;  // width x height, row by row; true = black
    int altura_ = 0;
    int largura_ = 0;
};

// The code-table numbers of the base command set ("pc437" 0 ... "tcvn-3" 30;
// any other name 0; names are case-sensitive).
int IndicePaginaCodigoPadrao(std::string_view nome);

}  // namespace roderad
