#pragma once
// The operations the Bematech driver shares with the drivers of printers that
// speak the Bematech library interface (Elgin): the same calls of the vendor
// library, whose function names differ only in the vendor's prefix
// ("Bematech_FI_", "Elgin_"), with the same arguments and the same retry loop.
// Each driver binds its library and keeps its own checks of the return codes
// and status bytes; the calls below reach the library through the binding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uBematechStatus.h"
#include "uEcfBibliotecaVendor.h"

namespace ecf {

class TEcfProtocoloBematech : public TEcfBibliotecaVendor {
public:
    // The return code of a vendor call, then the printer's status (the driver's checks).
    void VerificarRetorno(int retorno);
    virtual void VerificarCodigoRetorno(int retorno) = 0;
    virtual void VerificarStatusImpressora() = 0;
    // The driver's answer to a failed call: true repeats it (see LacoRetorno).
    virtual bool TratarRetorno(const std::string& acao, int retorno) = 0;

protected:
    // `prefixo` starts the name of every function of the vendor library; the
    // item's description reaches the library padded to `larguraDescricao`
    // characters (0: as it is).
    TEcfProtocoloBematech(std::shared_ptr<core::IConfiguration> configuracao, std::shared_ptr<core::ILogger> logger,
                          TVinculoVendor& vinculo, std::string prefixo, int larguraDescricao);

    // A text the library fills through the function `funcao` (full name): a
    // buffer of `tamanho` blanks (or zero bytes), in the retry loop.
    std::string TextoConsulta(const char* funcao, std::size_t tamanho, const std::string& acao, bool zeros = false);

    // The full name of the vendor's function `sufixo`.
    std::string NomeFuncao(std::string_view sufixo) const { return prefixo_ + std::string(sufixo); }
    // The vendor's function `sufixo`; raises "Impossivel carregar função %s"
    // when the binding lacks it.
    void* FuncaoVendor(std::string_view sufixo) const;
    // Calls the vendor's function `sufixo` with the C signature its arguments give.
    template <class... A>
    int ChamarFuncao(std::string_view sufixo, A... args) {
        return reinterpret_cast<int (*)(A...)>(FuncaoVendor(sufixo))(args...);
    }
    // Runs `chamada` (which returns the vendor's code) in the retry loop.
    template <class F>
    void Laco(const std::string& acao, F chamada) {
        LacoRetorno(*this, acao, chamada);
    }

    // The operations whose calls are the same for every such library.
    void VenderItemVendor(const std::string& Codigo, const std::string& Descricao, const std::string& aliquota,
                          double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                          std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais) override;
    void DoEstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                  Currency Valor) override;
    void DoAbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                     const std::string& COO) override;
    void DoFecharComprovanteVinculado() override;
    void DoAbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                     const std::string& Endereco) override;
    void DoEfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor, const std::string& Parcelas,
                                       const std::string& Descricao) override;
    void DoCancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                        const std::string& Endereco) override;
    void DoFecharPortaSerial() override;
    void DoAbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) override;
    void DoCancelarItem(int Item) override;
    void DoCancelarCupom() override;
    void DoEfetuarPagamento(const std::string& FormaPgto, const std::string& DescricaoAdicional,
                            Currency Valor) override;
    void DoLeituraX(bool ViaSerial) override;
    void DoReducaoZ() override;
    void DoReducaoZAjusteRelogio(TDateTime DataHora) override;
    void DoSangria(Currency Valor, const std::string& Observacao) override;
    void DoSuprimento(const std::string& FormaPgto, Currency Valor) override;
    void DoAbrirRelatorioGerencial(int Indice) override;
    void DoFecharRelatorioGerencial() override;
    void DoFecharRecebimentoNaoFiscal(const std::string& Mensagem) override;
    void DoObterNumeroECF(std::string& Texto) override;
    void DoObterNumeroLoja(std::string& Texto) override;
    void DoObterNumeroUsuario(std::string& Texto) override;
    std::uint16_t DoObterStatus() override;
    std::uint16_t DoObterFlagsFiscais() override;
    void DoObterVersaoSB(std::string& Versao) override;
    std::uint8_t DoObterDocumentoAberto() override;
    bool DoVerificarDocumentoCancelavel() override;
    void DoAbrirGaveta() override;
    bool DoVerificarGavetaAberta() override;
    bool DoPossuiGuilhotina() override;
    void DoAcionarGuilhotina() override;
    void DoProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) override;
    void DoProgramarLinhasEntreCupons(int Linhas) override;
    void DoAberturaDoDia(Currency Valor, const std::string& FormaPgto) override;
    void DoDownloadMF(const std::string& Arquivo) override;

private:
    std::string prefixo_;
    int larguraDescricao_;
    // The sale call, found on the first item (the binding outlives the object).
    void* vendeItem_ = nullptr;
    // The room of the padded description, kept from one item to the next.
    std::string descricao_;
};

}  // namespace ecf
