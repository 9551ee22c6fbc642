#pragma once
// The driver of Bematech fiscal printers. It reaches the printer only through
// the vendor library "bemafi32.dll" (and, for the fiscal files, "sign_bema.dll"
// and "bemamfd2.dll"), bound by function name when the first driver object is
// constructed and released with the last one (devices::TBibliotecaCompartilhada
// finds them in the library folder). Every vendor call is followed by the
// check of its return code, then of the printer's acknowledge and status bytes;
// with TratarErro a failure asks the user whether to repeat the call (the
// arguments are built anew) or to end the operation silently.
// Texts reach the library as Windows-1252; padding and cutting count characters.
#include <string>
#include <string_view>

#include "uEcfProtocoloBematech.h"

namespace ecf {

class TBematechEcf : public TEcfProtocoloBematech {
public:
    // Binds the libraries for the first instance; a failed construction
    // leaves nothing bound that it bound itself.
    explicit TBematechEcf(std::shared_ptr<core::IConfiguration> configuracao = nullptr,
                          std::shared_ptr<core::ILogger> logger = nullptr);
    ~TBematechEcf() override;

    // How many driver objects share the binding now.
    static int Instancias();

    // The error checks (public for the tests of the tables).
    void VerificarCodigoRetorno(int retorno) override;
    void VerificarStatusImpressora() override;
    bool TratarRetorno(const std::string& acao, int retorno) override;
    // The full name of "bemafi32.ini" in the fiscal-printer folder.
    static std::string ArquivoIni();

    int GetACK() const { return ACK; }
    int GetST1() const { return ST1; }
    int GetST2() const { return ST2; }
    int GetST3() const { return ST3; }
    bool GetRetornoEstendido() const { return RetornoEstendido; }

protected:
    void DoAbrirPortaSerial(const std::string& Porta) override;
    void DoEstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2, const std::string& T3,
                                               const std::string& T4, const std::string& T5, const std::string& T6,
                                               const std::string& T7) override;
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
    // The two key texts of the fiscal files, from the signing library.
    void ObterChavesAssinatura(std::string& chave1, std::string& chave2);

    int ACK = 0;
    int ST1 = 0;
    int ST2 = 0;
    int ST3 = 0;
    bool RetornoEstendido = false;
};

// Registers TBematechEcf in the driver registry, once per process. The unit
// does it when the program starts; the program's start-up may call it too,
// so the class is listed even when nothing else pulls the unit into the link.
void RegistrarBematech();

}  // namespace ecf
