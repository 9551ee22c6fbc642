#pragma once
// The driver of Daruma fiscal printers. It reaches the printer only through
// the vendor library "DarumaFramework.dll", bound by function name when the
// first driver object is constructed and released with the last one
// (devices::TBibliotecaCompartilhada finds it in the library folder). Every
// command is followed by the library's status of the last command: warnings
// are shown, errors are interpreted by the library and, with TratarErro, the
// user chooses between repeating the command and ending the operation
// silently; without it they raise EECFError with the call's return code.
// The library keeps its own settings (port, speed, report folder), shared by
// every driver object. Texts reach the library as Windows-1252.
#include <string>

#include "uEcfBibliotecaVendor.h"

namespace ecf {

// A failure of the operating system, with its error number.
class EOSError : public rtl::Exception {
public:
    EOSError(int codigo, const std::string& mensagem) : rtl::Exception(mensagem), codigo_(codigo) {}
    const char* ClassName() const noexcept override { return "EOSError"; }
    int Codigo() const noexcept { return codigo_; }

private:
    int codigo_ = 0;
};

class TDarumaEcf : public TEcfBibliotecaVendor {
public:
    explicit TDarumaEcf(std::shared_ptr<core::IConfiguration> configuracao = nullptr,
                        std::shared_ptr<core::ILogger> logger = nullptr);
    ~TDarumaEcf() override;

    // How many driver objects share the binding now.
    static int Instancias();

    // The return handling of every command: true asks for the same command again.
    bool TratarRetorno(const std::string& acao, int retorno);
    // The short check of the reads that are not repeated: raises on an error
    // of the last command, shows nothing.
    void VerificarErro(int retorno);
    // Moves a file the library wrote (a name inside its report folder) into
    // the fiscal-printer folder under a plain name, replacing what is there;
    // returns the new full name. A file system boundary is crossed by copy,
    // flush to disk and removal of the source; a failure leaves the source.
    std::string MoverArquivoGerado(const std::string& origem, const std::string& destino);

protected:
    void VenderItemVendor(const std::string& Codigo, const std::string& Descricao, const std::string& aliquota,
                          double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                          std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais) override;
    void DoAbrirPortaSerial(const std::string& Porta) override;
    void DoFecharPortaSerial() override;
    void DoAbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) override;
    void DoCancelarItem(int Item) override;
    void DoCancelarCupom() override;
    void DoEstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2, const std::string& T3,
                                               const std::string& T4, const std::string& T5, const std::string& T6,
                                               const std::string& T7) override;
    void DoDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) override;
    void DoEfetuarPagamento(const std::string& FormaPgto, const std::string& DescricaoAdicional,
                            Currency Valor) override;
    void DoTotalizarCupom(std::uint8_t Tipo, Currency Valor) override;
    void DoFecharCupom(const std::string& Mensagem) override;
    void DoEstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                  Currency Valor) override;
    void DoLeituraX(bool ViaSerial) override;
    void DoReducaoZ() override;
    void DoReducaoZAjusteRelogio(TDateTime DataHora) override;
    void DoLeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) override;
    void DoLeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                            bool ViaSerial) override;
    void DoSangria(Currency Valor, const std::string& Observacao) override;
    void DoSuprimento(const std::string& FormaPgto, Currency Valor) override;
    void DoAbrirRelatorioGerencial(int Indice) override;
    void DoImprimirRelatorioGerencial(const std::string& Texto) override;
    void DoFecharRelatorioGerencial() override;
    void DoAbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                     const std::string& COO) override;
    void DoImprimirComprovanteVinculado(const std::string& Texto) override;
    void DoFecharComprovanteVinculado() override;
    void DoSegundaViaComprovanteVinculado() override;
    void DoAbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                     const std::string& Endereco) override;
    void DoEfetuarRecebimentoNaoFiscal(int Indice, Currency Valor) override;
    void DoIniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) override;
    void DoEfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor, const std::string& Parcelas,
                                       const std::string& Descricao) override;
    void DoFecharRecebimentoNaoFiscal(const std::string& Mensagem) override;
    void DoCancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                        const std::string& Endereco) override;
    TDateTime DoObterDataGravacaoSBUsuario() override;
    TDateTime DoObterDataSoftwareBasico() override;
    void DoObterMFAdicional(std::string& Texto) override;
    void DoObterMarca(std::string& Texto) override;
    void DoObterModelo(std::string& Texto) override;
    void DoObterTipo(std::string& Texto) override;
    void DoObterCOO(std::string& COO) override;
    void DoObterNumeroSerie(std::string& Texto) override;
    void DoObterNumeroSerieMFD(std::string& Texto) override;
    void DoObterNumeroECF(std::string& Texto) override;
    void DoObterNumeroLoja(std::string& Texto) override;
    void DoObterVersaoFirmware(std::string& Texto) override;
    void DoObterNumeroUsuario(std::string& Texto) override;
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
    std::uint16_t DoObterStatus() override;
    std::uint16_t DoObterFlagsFiscais() override;
    void DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) override;
    TDateTime DoObterDataHoraUltimaRZ() override;
    Currency DoObterVendaBruta() override;
    Currency DoObterTotalSangrias() override;
    Currency DoObterTotalSuprimentos() override;
    Currency DoObterSubtotal() override;
    void DoDownloadSB(const std::string& Arquivo) override;
    void DoObterVersaoSB(std::string& Versao) override;
    void DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) override;
    void DoObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) override;
    void DoObterAliquotas(TDoubleArray& Aliquotas) override;
    std::uint8_t DoObterDocumentoAberto() override;
    bool DoVerificarDocumentoCancelavel() override;
    void DoAbrirGaveta() override;
    bool DoVerificarGavetaAberta() override;
    bool DoPossuiGuilhotina() override;
    void DoAcionarGuilhotina() override;
    void DoProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) override;
    void DoProgramarLinhasEntreCupons(int Linhas) override;
    void DoAberturaDoDia(Currency Valor, const std::string& FormaPgto) override;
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
    void DoDownloadMF(const std::string& Arquivo) override;
    bool DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF& Valores) override;
    void DoObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) override;
    void DoConfigurarPorta(const std::string& Porta, const std::string& Velocidade) override;
    int DoObterCodigoMarca() override;
    void DoObterFabricante(std::string& Nome) override;
    void DoObterNomeDriver(std::string& Nome) override;

private:
    void CarregarBiblioteca();
    template <class F>
    void Laco(const std::string& acao, F chamada);
    // One answer of rRetornarInformacao_ECF_Daruma, in the retry loop.
    std::string Informacao(const char* indice, std::size_t tamanho, const std::string& acao);
    std::string Interpretar(const char* funcao, int codigo, std::size_t tamanho = 300);
    std::string PastaRelatorios();

    // The room of the item lines and padded descriptions, kept from one item to the next.
    std::string linhaLog_;
    std::string descricao_;
};

// Registers TDarumaEcf in the driver registry, once per process.
void RegistrarDaruma();

}  // namespace ecf
