#pragma once
// The driver of Elgin fiscal printers. It reaches the printer only through the
// vendor library "Elgin.dll", bound by function name when the first driver
// object is constructed and released with the last one. The library follows
// the Bematech interface (acknowledge byte, status bytes ST1 to ST3, the same
// extended error codes): every call is checked first by the library's own
// error text, then by its return code, then by the printer's status; with
// TratarErro a failure leaves TEF mode and asks the user whether to repeat the
// call or to end the operation silently. TEF mode blocks the user's input
// through an IInputLock. Texts reach the library as Windows-1252.
#include <memory>
#include <string>
#include <string_view>

#include "uEcfProtocoloBematech.h"

namespace ecf {

// Blocks and frees the keyboard and mouse input of the user's session while
// a TEF transaction runs.
class IInputLock {
public:
    virtual ~IInputLock() = default;
    virtual void Bloquear() = 0;
    virtual void Liberar() = 0;
};
// The input lock of this platform: it has no session-wide input to block, so
// it only writes a DEBUG line to the logger it is given.
std::shared_ptr<IInputLock> CriarBloqueioEntradaPadrao(std::shared_ptr<core::ILogger> logger);

class TElginEcf : public TEcfProtocoloBematech {
public:
    explicit TElginEcf(std::shared_ptr<core::IConfiguration> configuracao = nullptr,
                       std::shared_ptr<core::ILogger> logger = nullptr, std::shared_ptr<IInputLock> bloqueio = nullptr);
    ~TElginEcf() override;

    static int Instancias();

    void VerificarCodigoRetorno(int retorno) override;
    void VerificarStatusImpressora() override;
    bool TratarRetorno(const std::string& acao, int retorno) override;
    // The full name of "elgin.ini" in the fiscal-printer folder.
    static std::string ArquivoIni();

    int GetACK() const { return ACK; }
    int GetST1() const { return ST1; }
    int GetST2() const { return ST2; }
    int GetST3() const { return ST3; }
    bool GetRetornoEstendido() const { return RetornoEstendido; }

protected:
    void DoAbrirPortaSerial(const std::string& Porta) override;
    void DoDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) override;
    void DoTotalizarCupom(std::uint8_t Tipo, Currency Valor) override;
    void DoFecharCupom(const std::string& Mensagem) override;
    void DoLeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) override;
    void DoLeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                            bool ViaSerial) override;
    void DoImprimirRelatorioGerencial(const std::string& Texto) override;
    void DoImprimirComprovanteVinculado(const std::string& Texto) override;
    void DoSegundaViaComprovanteVinculado() override;
    void DoEfetuarRecebimentoNaoFiscal(int Indice, Currency Valor) override;
    void DoIniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) override;
    TDateTime DoObterDataGravacaoSBUsuario() override;
    TDateTime DoObterDataSoftwareBasico() override;
    void DoObterMFAdicional(std::string& Texto) override;
    void DoObterMarca(std::string& Texto) override;
    void DoObterModelo(std::string& Texto) override;
    void DoObterTipo(std::string& Texto) override;
    void DoObterCOO(std::string& COO) override;
    void DoObterNumeroSerie(std::string& Texto) override;
    void DoObterNumeroSerieMFD(std::string& Texto) override;
    void DoObterVersaoFirmware(std::string& Texto) override;
    void DoObterCodigoNacional(std::string& Codigo) override;
    void DoObterCCF(std::string& Valor) override;
    void DoObterCDC(std::string& Valor) override;
    void DoObterGRG(std::string& Valor) override;
    void DoObterGNF(std::string& Valor) override;
    void DoObterCRZ(std::string& CRZ) override;
    void DoObterCRO(std::string& CRO) override;
    Currency DoObterGT() override;
    bool DoVerificarReducaoZPendente() override;
    TDateTime DoObterDataHora() override;
    TDateTime DoObterDataMovimento() override;
    bool DoVerificarImpressoraLigada() override;
    void DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) override;
    TDateTime DoObterDataHoraUltimaRZ() override;
    Currency DoObterVendaBruta() override;
    Currency DoObterTotalSangrias() override;
    Currency DoObterTotalSuprimentos() override;
    Currency DoObterSubtotal() override;
    void DoDownloadSB(const std::string& Arquivo) override;
    void DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) override;
    void DoObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) override;
    void DoObterAliquotas(TDoubleArray& Aliquotas) override;
    void DoEntrarModoTEF() override;
    void DoSairModoTEF() override;
    void DoGerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                               const std::string& Usuario) override;
    void DoGerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                              const std::string& Usuario) override;
    void DoGerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                               const std::string& Usuario, std::uint8_t OpcaoGeracao,
                               std::uint8_t OpcaoArquivo) override;
    void DoGerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                              const std::string& Usuario, std::uint8_t OpcaoGeracao) override;
    bool DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF& Valores) override;
    void DoObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) override;
    void DoConfigurarPorta(const std::string& Porta, const std::string& Velocidade) override;
    int DoObterCodigoMarca() override;
    void DoObterFabricante(std::string& Nome) override;
    void DoObterNomeDriver(std::string& Nome) override;

private:
    void CarregarBiblioteca();

    std::shared_ptr<IInputLock> bloqueio_;
    int ACK = 0;
    int ST1 = 0;
    int ST2 = 0;
    int ST3 = 0;
    bool RetornoEstendido = false;
};

// Registers TElginEcf in the driver registry, once per process.
void RegistrarElgin();

}  // namespace ecf
