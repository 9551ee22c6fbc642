/*
 * Declares how the program talks to a fiscal printer without knowing its vendor. A caller picks a
 * TEcfClass from the registry, lets its Criar function build the driver and works with the result
 * through IEcf. In TCustomECF a public operation passes its arguments to a protected virtual hook,
 * and the hook's answer travels back as a return value or through a reference argument. Coupon
 * state, flags, configuration and logger are protected fields that the base class and the derived
 * driver share. Most operations depend on what the printer has open at that moment, so the order
 * of calls matters: port first, then the document, its lines and its closing.
 */
#pragma once
// The contract every fiscal-printer driver fulfils. A driver derives from
// TCustomECF, binds its vendor's library when it is constructed and implements
// the Do... hooks with calls into that library. Callers use only the public
// operations (IEcf): each writes its DEBUG lines to the driver's own logger
// before and after the hook, shows the hourglass during the long ones (back to
// the default cursor also when the hook raises) and keeps the coupon state,
// updated only after the hook returns. Errors of the printer reach the caller
// as core::EECFError, or as the silent abort when the user declines a retry.
// Everything runs on the user-interface thread; nothing is locked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ov_api/uExceptions.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "uEcfRegistros.h"

namespace core {
// Forward declarations are enough here because both types are held only through std::shared_ptr. A
// source file that creates one of these objects or calls its methods must include the full
// definition itself.
class ILogger;
class IConfiguration;
}  // namespace core

namespace ecf {

using core::EECFError;

// A file the driver needs is missing.
class EFOpenError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    // Returns a string literal, so the pointer stays valid after the exception is gone and the
    // method can keep its noexcept promise. Overriding it lets code that holds only an
    // rtl::Exception reference report the derived name.
    const char* ClassName() const noexcept override { return "EFOpenError"; }
};

// The fiscal-printer folder: where the vendors' settings files and the fiscal
// files the drivers name live. A station setting; by default the folder of
// the vendor libraries (devices::PastaBibliotecas).
std::string PastaImpressoraFiscal();
// A free function with no driver argument, so the setting belongs to the station and not to one
// printer. A path that was already built from the earlier folder is a separate string and does not
// follow the change.
void SetPastaImpressoraFiscal(const std::string& pasta);

// The consumer named on a coupon.
class IConsumidor {
public:
    // Virtual so that an implementation is destroyed completely even when it is deleted through a
    // pointer to this interface.
    virtual ~IConsumidor() = default;
    // The getters return strings by value, so a text that a driver has fetched stays valid even if
    // the consumer object is released afterwards.
    virtual std::string GetDocumento() const = 0;
    virtual std::string GetNome() const = 0;
    virtual std::string GetEndereco() const = 0;
};

// One payment form to program.
struct TFormaPgtoEcf {
    std::string Descricao;
    // A form counts as not linked unless the caller sets this. The initializer also keeps the flag
    // from being indeterminate when a TFormaPgtoEcf is declared and only Descricao is filled in.
    bool Vinculado = false;
};

using TDoubleArray = std::vector<double>;

// The hourglass of the long operations. The default one sets the application's
// override cursor when a Qt application runs; tests install their own.
class ICursorEcf {
public:
    virtual ~ICursorEcf() = default;
    // Neither this call nor Padrao carries a nesting level. When one long operation runs inside
    // another, an implementation that must keep the hourglass until the outer one ends has to
    // count the calls itself.
    virtual void Ampulheta() = 0;
    virtual void Padrao() = 0;
};
// Installs a cursor (nullptr: the default); returns the previous one.
std::shared_ptr<ICursorEcf> SetCursorEcf(std::shared_ptr<ICursorEcf> cursor);

// The public operations of a driver.
class IEcf {
public:
    // Lets a driver held as IEcf be destroyed through this interface, which runs the derived
    // destructor and with it the release of whatever the driver bound.
    virtual ~IEcf() = default;
    virtual bool GetHabilitado() const = 0;
    virtual int GetUltimoItem() const = 0;
    virtual void SetHabilitado(bool value) = 0;
    // The setters of this interface take plain values and report nothing back, so a caller that
    // changes a flag for one operation should read the old value with the matching getter first
    // and put it back afterwards.
    virtual void SetRepetirComando(bool value) = 0;
    virtual bool GetConsumidorIdentificado() const = 0;
    virtual bool GetRepetirComando() const = 0;
    virtual int ObterCodigoMarca() = 0;
    // Text answers come back through a reference argument, while numbers, dates, amounts and
    // yes/no answers are return values. If the call raises, the caller should not rely on the
    // content of the string it passed in.
    virtual void ObterFabricante(std::string& Nome) = 0;
    virtual void ObterNomeDriver(std::string& Nome) = 0;
    virtual void AbrirPortaSerial(const std::string& Porta) = 0;
    virtual void FecharPortaSerial() = 0;
    // COO is an output: the caller passes a string and the driver fills it. Consumidor may be an
    // empty pointer as far as the type goes, so an implementation has to test it before calling
    // its getters.
    virtual void AbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) = 0;
    // The tax rate is chosen here by its position as an integer, whereas VenderItemAliquota takes
    // the rate as text. TresCasasDecimais is a default argument, which C++ takes from the static
    // type of the call; the default here and the one in TCustomECF must stay equal, or the same
    // driver would sell differently depending on the pointer type used.
    virtual void VenderItem(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                            int PosicaoAliquota, double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                            std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais = false) = 0;
    virtual void VenderItemAliquota(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                                    const std::string& Aliquota, double Quantidade, const std::string& Unidade,
                                    Currency ValorUnitario, std::uint8_t TipoDesconto, Currency Desconto,
                                    bool TresCasasDecimais = false) = 0;
    virtual void CancelarItem(int Item) = 0;
    virtual void CancelarUltimoItem() = 0;
    virtual void CancelarCupom() = 0;
    // All seven arguments have the same type, so the compiler accepts them in any order. Keep the
    // sequence unchanged from the caller down to the hook.
    virtual void EstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2,
                                                     const std::string& T3, const std::string& T4,
                                                     const std::string& T5, const std::string& T6,
                                                     const std::string& T7) = 0;
    // Tipo travels as a bare byte, with no enumeration declared here, so the compiler cannot
    // reject a value that a driver does not know. Caller and drivers must agree on the codes.
    virtual void AplicarDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) = 0;
    virtual void EfetuarPagamento(const std::string& FormaPgto, const std::string& DescricaoAdicional,
                                  Currency Valor) = 0;
    virtual void TotalizarCupom(std::uint8_t Tipo, Currency Valor) = 0;
    virtual void FecharCupom(const std::string& Mensagem) = 0;
    virtual void EstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                        Currency Valor) = 0;
    // Returns nothing, so with ViaSerial set the text of the report does not reach the caller
    // through this call.
    virtual void LeituraX(bool ViaSerial) = 0;
    virtual void ReducaoZ() = 0;
    virtual void ReducaoZAjusteRelogio(TDateTime DataHora) = 0;
    virtual void LeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) = 0;
    // The limits are text, unlike the dates of LeituraMFData, so leading zeros survive: "0012" and
    // "12" reach the driver as different strings, and a driver whose library needs a fixed width
    // has to pad them itself.
    virtual void LeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                                  bool ViaSerial) = 0;
    // The amount comes first and the text is a remark. Suprimento has the opposite order and its
    // text is a payment form, and AberturaDoDia again puts the amount first, so check the
    // signature when copying a call from one to another.
    virtual void Sangria(Currency Valor, const std::string& Observacao) = 0;
    virtual void Suprimento(const std::string& FormaPgto, Currency Valor) = 0;
    virtual void AbrirRelatorioGerencial(int Indice) = 0;
    // Carries only the text, not the index given to AbrirRelatorioGerencial. The line goes to
    // whichever report is open, so the open call must come first and FecharRelatorioGerencial
    // last.
    virtual void ImprimirRelatorioGerencial(const std::string& Texto) = 0;
    virtual void FecharRelatorioGerencial() = 0;
    // Valor is a double here, while EfetuarPagamento takes Currency. A value such as 0.10 has no
    // exact binary form, so a driver that turns it into cents must round: 0.29 * 100 gives
    // slightly less than 29 and plain truncation would yield 28. Parcelas is a number here but
    // text in EfetuarPagamentoRecebimento.
    virtual void AbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                           const std::string& COO) = 0;
    virtual void ImprimirComprovanteVinculado(const std::string& Texto) = 0;
    virtual void FecharComprovanteVinculado() = 0;
    virtual void SegundaViaComprovanteVinculado() = 0;
    virtual void OperacaoReservada(const std::string& Texto1, const std::string& Texto2, std::int64_t Valor) = 0;
    // The consumer arrives as three separate texts, not as the IConsumidor object used by
    // AbrirCupom. CancelarRecebimentoNaoFiscal asks for the same three again, so a caller that may
    // have to cancel must keep them.
    virtual void AbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                           const std::string& Endereco) = 0;
    virtual void EfetuarRecebimentoNaoFiscal(int Indice, Currency Valor) = 0;
    // Stands between the received items and the payments: first EfetuarRecebimentoNaoFiscal, then
    // this call, then EfetuarPagamentoRecebimento and finally FecharRecebimentoNaoFiscal. Its
    // arguments mirror those of TotalizarCupom on a sales coupon.
    virtual void IniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) = 0;
    virtual void EfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor, const std::string& Parcelas,
                                             const std::string& Descricao) = 0;
    virtual void FecharRecebimentoNaoFiscal(const std::string& Mensagem) = 0;
    virtual void CancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                              const std::string& Endereco) = 0;
    virtual TDateTime ObterDataGravacaoSBUsuario() = 0;
    virtual TDateTime ObterDataSoftwareBasico() = 0;
    virtual void ObterMFAdicional(std::string& Texto) = 0;
    virtual void ObterMarca(std::string& Texto) = 0;
    virtual void ObterModelo(std::string& Texto) = 0;
    virtual void ObterTipo(std::string& Texto) = 0;
    virtual void ObterCOO(std::string& COO) = 0;
    virtual void ObterNumeroSerie(std::string& Texto) = 0;
    virtual void ObterNumeroSerieMFD(std::string& Texto) = 0;
    virtual void ObterNumeroECF(std::string& Texto) = 0;
    virtual void ObterNumeroLoja(std::string& Texto) = 0;
    virtual void ObterVersaoFirmware(std::string& Texto) = 0;
    virtual void ObterNumeroUsuario(std::string& Texto) = 0;
    virtual void ObterCodigoNacional(std::string& Codigo) = 0;
    // The counters that the contract hands back in a variant come back as text.
    virtual void ObterCCF(std::string& Valor) = 0;
    virtual void ObterCDC(std::string& Valor) = 0;
    virtual void ObterGRG(std::string& Valor) = 0;
    virtual void ObterGNF(std::string& Valor) = 0;
    // The counter is returned as text, so convert it before comparing sizes: as strings, "9" sorts
    // after "10".
    virtual void ObterCRZ(std::string& CRZ) = 0;
    virtual void ObterCRO(std::string& CRO) = 0;
    virtual Currency ObterGT() = 0;
    virtual bool VerificarReducaoZPendente() = 0;
    virtual TDateTime ObterDataHora() = 0;
    virtual TDateTime ObterDataMovimento() = 0;
    // There are two ways to learn of trouble: the return value, and an exception raised by the
    // driver. A caller that only wants to know whether the printer answers has to be ready for
    // both.
    virtual bool VerificarImpressoraLigada() = 0;
    // An unsigned 16-bit word, 0 to 65535, for which no named values or masks are declared here.
    // Code that tests it relies on the encoding the drivers share, and the compiler will not
    // notice if one of them differs.
    virtual std::uint16_t ObterStatus() = 0;
    virtual std::uint16_t ObterFlagsFiscais() = 0;
    // The shared pointer is passed by reference, so the driver can replace the object it points
    // to. Other holders of the previous object keep that one and do not see the new data.
    virtual void ObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) = 0;
    virtual TDateTime ObterDataHoraUltimaRZ() = 0;
    virtual Currency ObterVendaBruta() = 0;
    virtual Currency ObterTotalSangrias() = 0;
    virtual Currency ObterTotalSuprimentos() = 0;
    virtual Currency ObterSubtotal() = 0;
    virtual void DownloadSB(const std::string& Arquivo) = 0;
    virtual void ObterVersaoSB(std::string& Versao) = 0;
    virtual void ObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) = 0;
    virtual void ObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) = 0;
    // The vector is passed by reference for the driver to fill. Take its length from size() after
    // the call, since no fixed number of rates is promised.
    virtual void ObterAliquotas(TDoubleArray& Aliquotas) = 0;
    // Returns a code and not a bool, unlike VerificarDocumentoCancelavel, which leaves room to
    // tell kinds of open document apart.
    virtual std::uint8_t ObterDocumentoAberto() = 0;
    virtual bool VerificarDocumentoCancelavel() = 0;
    virtual void AbrirGaveta() = 0;
    virtual bool VerificarGavetaAberta() = 0;
    virtual bool PossuiGuilhotina() = 0;
    virtual void AcionarGuilhotina() = 0;
    virtual void ProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) = 0;
    virtual void ProgramarLinhasEntreCupons(int Linhas) = 0;
    virtual void AberturaDoDia(Currency Valor, const std::string& FormaPgto) = 0;
    virtual void EntrarModoTEF() = 0;
    virtual void SairModoTEF() = 0;
    // Arquivo is a non-const reference, so the driver may change the file name. Read the variable
    // after the call to find the file, and do not pass a string whose original value is still
    // needed. DownloadMF and DownloadSB take a const name and cannot do this.
    virtual void GerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                     const std::string& Usuario) = 0;
    virtual void GerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                    const std::string& Usuario) = 0;
    virtual void GerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                     const std::string& Usuario, std::uint8_t OpcaoGeracao,
                                     std::uint8_t OpcaoArquivo) = 0;
    // Unlike GerarArquivoMFDData it has no OpcaoArquivo, so a caller that needs to choose that
    // option has to select the range by date.
    virtual void GerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                    const std::string& Usuario, std::uint8_t OpcaoGeracao) = 0;
    virtual void DownloadMF(const std::string& Arquivo) = 0;
    virtual void ObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) = 0;
    virtual bool GetTratarErro() const = 0;
    virtual std::int64_t GetValorAuxiliar() const = 0;
    virtual void SetTratarErro(bool value) = 0;
    virtual void SetValorAuxiliar(std::int64_t value) = 0;
    virtual void FecharDocumentoAberto() = 0;
    // The interface has no setter for this flag; a caller changes the mode with EntrarModoTEF and
    // SairModoTEF.
    virtual bool GetModoTEF() const = 0;
    virtual void ConfigurarPorta(const std::string& Porta, const std::string& Velocidade) = 0;
};

// The fourteen values of the application's identification report.
struct TIdentificacaoPAFECF {
    // Valid indexes run from 0 to 13, so the first value is Valores[0] and the fourteenth is
    // Valores[13]. The array does not check bounds. Entries that are not filled are empty strings.
    std::string Valores[14];
};

// The base of every driver. The hooks a driver does not provide raise the
// abstract-call error ("Abstract Error"); DoOperacaoReservada is provided by none.
class TCustomECF : public IEcf {
public:
    // The driver's own logger comes from "logger.conf" beside the program,
    // overlaid with the configuration when there is one; a test may hand one in.
    explicit TCustomECF(std::shared_ptr<core::IConfiguration> configuracao = nullptr,
                        std::shared_ptr<core::ILogger> logger = nullptr);
    // By the time this runs, the derived part of the driver is already destroyed and a hook called
    // from here would reach the base version, not the driver's. A driver must therefore close its
    // port and release its library in its own destructor.
    ~TCustomECF() override;
    // Copying is forbidden because a copy would carry its own item number and mode flags for the
    // same physical printer, and the two would drift apart with the first sale. Share a driver
    // through std::shared_ptr instead.
    TCustomECF(const TCustomECF&) = delete;
    TCustomECF& operator=(const TCustomECF&) = delete;

    // Raises rtl::Exception "Impossivel carregar função %s" when the address is null.
    static void VerificarFuncao(const void* endereco, const std::string& nome);

    // Returns a reference to the member, which is valid only while the driver lives. Copy the
    // shared pointer to keep the logger longer.
    const std::shared_ptr<core::ILogger>& GetLogger() const { return Logger; }

    // ---- public operations
    bool GetHabilitado() const override { return Habilitado; }
    int GetUltimoItem() const override { return UltimoItem; }
    // Only stores the flag: nothing is sent to the printer, and HabilitadoAnterior is left as it
    // was, so code that wants to restore the old state must save it before calling this.
    void SetHabilitado(bool value) override { Habilitado = value; }
    void SetRepetirComando(bool value) override { RepetirComando = value; }
    bool GetConsumidorIdentificado() const override { return ConsumidorIdentificado; }
    bool GetRepetirComando() const override { return RepetirComando; }
    bool GetTratarErro() const override { return TratarErro; }
    std::int64_t GetValorAuxiliar() const override { return ValorAuxiliar; }
    void SetTratarErro(bool value) override { TratarErro = value; }
    void SetValorAuxiliar(std::int64_t value) override { ValorAuxiliar = value; }
    bool GetModoTEF() const override { return ModoTEF; }
    // The operations from here on hand the work to a protected hook, normally named after them
    // with Do in front. AplicarDescontoAcrescimoItem pairs with DoDescontoAcrescimoItem, while
    // CancelarUltimoItem and FecharDocumentoAberto have no hook of their own. When a signature
    // changes, change IEcf, this declaration and the hook together.
    int ObterCodigoMarca() override;
    void ObterFabricante(std::string& Nome) override;
    void ObterNomeDriver(std::string& Nome) override;
    void AbrirPortaSerial(const std::string& Porta) override;
    void FecharPortaSerial() override;
    void AbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) override;
    // The default of TresCasasDecimais ends at this level: DoVenderItem has none, so the hook is
    // always given an explicit value.
    void VenderItem(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                    int PosicaoAliquota, double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                    std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais = false) override;
    void VenderItemAliquota(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                            const std::string& Aliquota, double Quantidade, const std::string& Unidade,
                            Currency ValorUnitario, std::uint8_t TipoDesconto, Currency Desconto,
                            bool TresCasasDecimais = false) override;
    void CancelarItem(int Item) override;
    // No DoCancelarUltimoItem exists, so a new driver has nothing to implement under that name.
    // The caller gives no number either; UltimoItem is the field that holds the last one.
    void CancelarUltimoItem() override;
    void CancelarCupom() override;
    void EstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2, const std::string& T3,
                                             const std::string& T4, const std::string& T5, const std::string& T6,
                                             const std::string& T7) override;
    void AplicarDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) override;
    void EfetuarPagamento(const std::string& FormaPgto, const std::string& DescricaoAdicional, Currency Valor) override;
    void TotalizarCupom(std::uint8_t Tipo, Currency Valor) override;
    void FecharCupom(const std::string& Mensagem) override;
    void EstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                Currency Valor) override;
    void LeituraX(bool ViaSerial) override;
    void ReducaoZ() override;
    void ReducaoZAjusteRelogio(TDateTime DataHora) override;
    void LeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) override;
    void LeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                          bool ViaSerial) override;
    void Sangria(Currency Valor, const std::string& Observacao) override;
    void Suprimento(const std::string& FormaPgto, Currency Valor) override;
    void AbrirRelatorioGerencial(int Indice) override;
    void ImprimirRelatorioGerencial(const std::string& Texto) override;
    void FecharRelatorioGerencial() override;
    void AbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                   const std::string& COO) override;
    void ImprimirComprovanteVinculado(const std::string& Texto) override;
    void FecharComprovanteVinculado() override;
    void SegundaViaComprovanteVinculado() override;
    void OperacaoReservada(const std::string& Texto1, const std::string& Texto2, std::int64_t Valor) override;
    void AbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                   const std::string& Endereco) override;
    void EfetuarRecebimentoNaoFiscal(int Indice, Currency Valor) override;
    void IniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) override;
    void EfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor, const std::string& Parcelas,
                                     const std::string& Descricao) override;
    void FecharRecebimentoNaoFiscal(const std::string& Mensagem) override;
    void CancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                      const std::string& Endereco) override;
    TDateTime ObterDataGravacaoSBUsuario() override;
    TDateTime ObterDataSoftwareBasico() override;
    void ObterMFAdicional(std::string& Texto) override;
    void ObterMarca(std::string& Texto) override;
    void ObterModelo(std::string& Texto) override;
    void ObterTipo(std::string& Texto) override;
    void ObterCOO(std::string& COO) override;
    void ObterNumeroSerie(std::string& Texto) override;
    void ObterNumeroSerieMFD(std::string& Texto) override;
    void ObterNumeroECF(std::string& Texto) override;
    void ObterNumeroLoja(std::string& Texto) override;
    void ObterVersaoFirmware(std::string& Texto) override;
    void ObterNumeroUsuario(std::string& Texto) override;
    void ObterCodigoNacional(std::string& Codigo) override;
    void ObterCCF(std::string& Valor) override;
    void ObterCDC(std::string& Valor) override;
    void ObterGRG(std::string& Valor) override;
    void ObterGNF(std::string& Valor) override;
    void ObterCRZ(std::string& CRZ) override;
    void ObterCRO(std::string& CRO) override;
    Currency ObterGT() override;
    bool VerificarReducaoZPendente() override;
    TDateTime ObterDataHora() override;
    TDateTime ObterDataMovimento() override;
    bool VerificarImpressoraLigada() override;
    std::uint16_t ObterStatus() override;
    std::uint16_t ObterFlagsFiscais() override;
    void ObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) override;
    TDateTime ObterDataHoraUltimaRZ() override;
    Currency ObterVendaBruta() override;
    Currency ObterTotalSangrias() override;
    Currency ObterTotalSuprimentos() override;
    Currency ObterSubtotal() override;
    void DownloadSB(const std::string& Arquivo) override;
    void ObterVersaoSB(std::string& Versao) override;
    void ObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) override;
    void ObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) override;
    void ObterAliquotas(TDoubleArray& Aliquotas) override;
    std::uint8_t ObterDocumentoAberto() override;
    bool VerificarDocumentoCancelavel() override;
    void AbrirGaveta() override;
    bool VerificarGavetaAberta() override;
    bool PossuiGuilhotina() override;
    void AcionarGuilhotina() override;
    void ProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) override;
    void ProgramarLinhasEntreCupons(int Linhas) override;
    void AberturaDoDia(Currency Valor, const std::string& FormaPgto) override;
    void EntrarModoTEF() override;
    void SairModoTEF() override;
    void GerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                             const std::string& Usuario) override;
    void GerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                            const std::string& Usuario) override;
    void GerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                             const std::string& Usuario, std::uint8_t OpcaoGeracao, std::uint8_t OpcaoArquivo) override;
    void GerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                            const std::string& Usuario, std::uint8_t OpcaoGeracao) override;
    void DownloadMF(const std::string& Arquivo) override;
    void ObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) override;
    // Takes no argument and has no hook of the same name, so the caller need not know which kind
    // of document is open. A driver gets this operation from the base class.
    void FecharDocumentoAberto() override;
    void ConfigurarPorta(const std::string& Porta, const std::string& Velocidade) override;

protected:
    // ---- the hooks, in slot order
    virtual void DoAbrirPortaSerial(const std::string& Porta);
    // The hooks are virtual but not pure, so a driver compiles even when some are missing, and the
    // gap shows only when the operation is called. Mark each implementation with override: without
    // it, a slightly different signature would declare a new method and leave the raising base
    // version in place. Being protected, the hooks cannot be reached by callers, who would
    // otherwise skip the logging and the state update.
    virtual void DoFecharPortaSerial();
    virtual void DoAbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO);
    virtual void DoVenderItem(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                              int PosicaoAliquota, double Quantidade, const std::string& Unidade,
                              Currency ValorUnitario, std::uint8_t TipoDesconto, Currency Desconto,
                              bool TresCasasDecimais);
    virtual void DoVenderItemAliquota(const std::string& Codigo, const std::string& Descricao,
                                      std::uint8_t TipoAliquota, const std::string& Aliquota, double Quantidade,
                                      const std::string& Unidade, Currency ValorUnitario, std::uint8_t TipoDesconto,
                                      Currency Desconto, bool TresCasasDecimais);
    virtual void DoCancelarItem(int Item);
    virtual void DoCancelarCupom();
    virtual void DoEstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2,
                                                       const std::string& T3, const std::string& T4,
                                                       const std::string& T5, const std::string& T6,
                                                       const std::string& T7);
    // The name lacks the Aplicar of its public operation, AplicarDescontoAcrescimoItem. An
    // implementation written as DoAplicarDescontoAcrescimoItem would not override anything.
    virtual void DoDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor);
    virtual void DoEfetuarPagamento(const std::string& FormaPgto, const std::string& DescricaoAdicional,
                                    Currency Valor);
    virtual void DoTotalizarCupom(std::uint8_t Tipo, Currency Valor);
    virtual void DoFecharCupom(const std::string& Mensagem);
    virtual void DoEstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                          Currency Valor);
    virtual void DoLeituraX(bool ViaSerial);
    virtual void DoReducaoZ();
    virtual void DoReducaoZAjusteRelogio(TDateTime DataHora);
    virtual void DoLeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial);
    virtual void DoLeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                                    bool ViaSerial);
    virtual void DoSangria(Currency Valor, const std::string& Observacao);
    virtual void DoSuprimento(const std::string& FormaPgto, Currency Valor);
    virtual void DoAbrirRelatorioGerencial(int Indice);
    virtual void DoImprimirRelatorioGerencial(const std::string& Texto);
    virtual void DoFecharRelatorioGerencial();
    virtual void DoAbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                             const std::string& COO);
    virtual void DoImprimirComprovanteVinculado(const std::string& Texto);
    virtual void DoFecharComprovanteVinculado();
    virtual void DoSegundaViaComprovanteVinculado();
    virtual void DoOperacaoReservada(const std::string& Texto1, const std::string& Texto2, std::int64_t Valor);
    virtual void DoAbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                             const std::string& Endereco);
    virtual void DoEfetuarRecebimentoNaoFiscal(int Indice, Currency Valor);
    virtual void DoIniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor);
    virtual void DoEfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor,
                                               const std::string& Parcelas, const std::string& Descricao);
    virtual void DoFecharRecebimentoNaoFiscal(const std::string& Mensagem);
    virtual void DoCancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                                const std::string& Endereco);
    virtual TDateTime DoObterDataGravacaoSBUsuario();
    virtual TDateTime DoObterDataSoftwareBasico();
    virtual void DoObterMFAdicional(std::string& Texto);
    virtual void DoObterMarca(std::string& Texto);
    virtual void DoObterModelo(std::string& Texto);
    virtual void DoObterTipo(std::string& Texto);
    virtual void DoObterCOO(std::string& COO);
    virtual void DoObterNumeroSerie(std::string& Texto);
    virtual void DoObterNumeroSerieMFD(std::string& Texto);
    virtual void DoObterNumeroECF(std::string& Texto);
    virtual void DoObterNumeroLoja(std::string& Texto);
    virtual void DoObterVersaoFirmware(std::string& Texto);
    virtual void DoObterNumeroUsuario(std::string& Texto);
    virtual void DoObterCodigoNacional(std::string& Codigo);
    virtual void DoObterCCF(std::string& Valor);
    virtual void DoObterCDC(std::string& Valor);
    virtual void DoObterGRG(std::string& Valor);
    virtual void DoObterGNF(std::string& Valor);
    virtual void DoObterCRZ(std::string& CRZ);
    virtual void DoObterCRO(std::string& CRO);
    virtual Currency DoObterGT();
    virtual bool DoVerificarReducaoZPendente();
    virtual TDateTime DoObterDataHora();
    virtual TDateTime DoObterDataMovimento();
    virtual bool DoVerificarImpressoraLigada();
    virtual std::uint16_t DoObterStatus();
    virtual std::uint16_t DoObterFlagsFiscais();
    virtual void DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados);
    virtual TDateTime DoObterDataHoraUltimaRZ();
    virtual Currency DoObterVendaBruta();
    virtual Currency DoObterTotalSangrias();
    virtual Currency DoObterTotalSuprimentos();
    virtual Currency DoObterSubtotal();
    virtual void DoDownloadSB(const std::string& Arquivo);
    virtual void DoObterVersaoSB(std::string& Versao);
    virtual void DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios);
    virtual void DoObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal);
    virtual void DoObterAliquotas(TDoubleArray& Aliquotas);
    virtual std::uint8_t DoObterDocumentoAberto();
    virtual bool DoVerificarDocumentoCancelavel();
    virtual void DoAbrirGaveta();
    virtual bool DoVerificarGavetaAberta();
    virtual bool DoPossuiGuilhotina();
    virtual void DoAcionarGuilhotina();
    virtual void DoProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas);
    virtual void DoProgramarLinhasEntreCupons(int Linhas);
    virtual void DoAberturaDoDia(Currency Valor, const std::string& FormaPgto);
    virtual void DoEntrarModoTEF();
    virtual void DoSairModoTEF();
    virtual void DoGerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                       const std::string& Usuario);
    virtual void DoGerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                      const std::string& Usuario);
    virtual void DoGerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                       const std::string& Usuario, std::uint8_t OpcaoGeracao,
                                       std::uint8_t OpcaoArquivo);
    virtual void DoGerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                      const std::string& Usuario, std::uint8_t OpcaoGeracao);
    virtual void DoDownloadMF(const std::string& Arquivo);
    // The only hook with no public operation of its own in IEcf or TCustomECF, so it cannot be
    // called through the interface. It reports its outcome as a bool, while the other hooks that
    // produce files return void.
    virtual bool DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF& Valores);
    virtual void DoObterNomeArquivo(std::uint8_t Tipo, std::string& Nome);
    virtual void DoConfigurarPorta(const std::string& Porta, const std::string& Velocidade);
    // This hook and the two after it close the list although their public operations open IEcf.
    // The two orders are separate, so do not deduce one from the other.
    virtual int DoObterCodigoMarca();
    virtual void DoObterFabricante(std::string& Nome);
    virtual void DoObterNomeDriver(std::string& Nome);

    // Writes a DEBUG line as it stands (never as a format).
    void Log(std::string_view linha);

    // May be empty, because the constructor accepts nullptr and even uses it as its default. Test
    // the pointer before reading a setting.
    std::shared_ptr<core::IConfiguration> Configuracao;
    bool ConsumidorIdentificado = false;
    // A new driver starts enabled, without a call to SetHabilitado.
    bool Habilitado = true;
    bool TratarErro = false;
    bool ModoTEF = false;
    // Has no getter or setter and starts as false although Habilitado starts as true. It says
    // something about the earlier state only after code has stored a value in it.
    bool HabilitadoAnterior = false;
    // Zero means that no item has been recorded yet. Since it changes only after a hook has
    // returned, a sale that raises leaves the number of the previous item: after two sold items
    // and a failed third it is still 2.
    int UltimoItem = 0;
    // Declared after Configuracao on purpose of order: C++ initializes members in the order of
    // declaration, so the configuration is already in place when the logger is set up from it.
    // Moving this line above Configuracao would break that for an initializer that reads the
    // member.
    std::shared_ptr<core::ILogger> Logger;
    bool RepetirComando = false;
    // A signed 64-bit value that the base class only stores and returns through its accessors; it
    // gives it no meaning of its own in them.
    std::int64_t ValorAuxiliar = 0;
};

// ---- the registry of driver classes

// A driver class: its name and how to make one.
struct TEcfClass {
    std::string Nome;
    // Returns the driver as a shared pointer to the base class, so whoever receives it shares
    // ownership and needs no vendor type. An empty std::function throws std::bad_function_call
    // when it is called, so a class must be registered with this field filled.
    std::function<std::shared_ptr<TCustomECF>()> Criar;
};

// Holds the list of driver classes and the handles of the packages loaded for them. The order of
// registration is kept, so a search by name that stops at the first match finds the earlier of two
// classes with the same name.
class TEcfFramework {
public:
    TEcfFramework() = default;
    ~TEcfFramework();
    // The package handles are raw pointers, and a copy would hold the same ones and unload them a
    // second time.
    TEcfFramework(const TEcfFramework&) = delete;
    TEcfFramework& operator=(const TEcfFramework&) = delete;
    // Appends the class (a class registered twice is listed twice).
    void RegistrarDriver(TEcfClass classe);
    // Gives out the live list and not a copy. Registering a class while looping over it can move
    // the elements and invalidate iterators and references, so finish the loop or copy the vector
    // first.
    const std::vector<TEcfClass>& Drivers() const { return drivers_; }
    // Unloads every package handle, first to last.
    void DescarregarPacotes();

private:
    // A Criar function may have its code inside a loaded package. After that package is unloaded,
    // neither the function nor a driver made by it can be used, so release such drivers before
    // calling DescarregarPacotes.
    std::vector<TEcfClass> drivers_;
    // Plain void pointers: destroying or clearing the vector frees only its own storage and
    // unloads nothing, which is why the handles need the explicit pass of DescarregarPacotes.
    std::vector<void*> pacotes_;
};

// The one registry, made on the first call.
TEcfFramework& GetEcfFramework();

}  // namespace ecf
