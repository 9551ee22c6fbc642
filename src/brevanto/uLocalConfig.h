#pragma once
// Station settings: the ini file "bv_config.ini" in the program's folder, read
// and written through TLocalConfig, reached through LocalConfig().
//
// A setting is named by its section and key joined by "." ("Miscelaneas.AgrupaProdAuto");
// only the first "." separates ("a.b.c" is key "b.c" of section "a"). A name
// with fewer than two pieces, an empty section or an empty first key piece is
// refused with EAssertionFailed "Nome da propriedade inválido (<file>, line <n>)"
// before anything is read or written.
//
// File rules (rtl::TIniFile): every read goes to the file and every write is
// written at once; section and key names are matched without regard to case;
// a key present with an empty text value reads as empty text, the default
// applying only when the key is absent; booleans are written "1"/"0" and read
// as integers (non-zero is true); integers accept "0x" hexadecimal; floating
// numbers use ","; an empty or non-numeric number reads as the default; a
// missing file reads as empty and is created by the first write.
//
// The database logins are station settings too: section "Data Location", keys
// "user_name" and "password", and section "servidor_remoto", keys "user_name"
// and "password" for the remote-database module. Their values are secrets:
// they are never logged or shown.
//
// User-interface thread only; the object takes no lock.
#include <memory>
#include <string>
#include <string_view>

#include "ov_api/uBundle.h"
#include "rtl/Exceptions.h"

namespace rtl {
class TIniFile;
}

namespace brevanto {

// The run time's assertion failure: the message followed by the source position.
class EAssertionFailed : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EAssertionFailed"; }
};

// The settings file's full name: the program's folder with its trailing
// delimiter followed by "bv_config.ini". Set by the start-up before the first
// LocalConfig().
extern std::string ArquivoConfigLocal;

class TLocalConfig;

// ---- settings objects -------------------------------------------------------

// Section "Nota Fiscal": "DeltaX" (default 2) and "DeltaY" (default -2), read
// when the object is made on a file.
class TNotaConfig {
public:
    explicit TNotaConfig(const rtl::TIniFile* ini);
    int DeltaX() const { return deltaX_; }
    int DeltaY() const { return deltaY_; }

private:
    const rtl::TIniFile* ini_;
    int deltaX_ = 2;
    int deltaY_ = -2;
};

// Settings objects that hold only their owner; this program reads nothing from them.
class TBalancaConfig {
public:
    explicit TBalancaConfig(TLocalConfig& owner) : owner_(owner) {}
    TLocalConfig& Owner() const { return owner_; }

private:
    TLocalConfig& owner_;
};

class TImpressoraCaixaConfig {
public:
    explicit TImpressoraCaixaConfig(TLocalConfig& owner) : owner_(owner) {}
    TLocalConfig& Owner() const { return owner_; }

private:
    TLocalConfig& owner_;
};

class TImpressoraCupomCaixaConfig {
public:
    explicit TImpressoraCupomCaixaConfig(TLocalConfig& owner) : owner_(owner) {}
    TLocalConfig& Owner() const { return owner_; }

private:
    TLocalConfig& owner_;
};

class TImpressoraNotaFiscalConfig {
public:
    explicit TImpressoraNotaFiscalConfig(TLocalConfig& owner) : owner_(owner) {}
    TLocalConfig& Owner() const { return owner_; }

private:
    TLocalConfig& owner_;
};

// The printer settings of a full-page or PDF document: one section of the file.
//   NomeImpPadrao  "Nome_Imp_Padrao", text, default empty: the printer's name
//   PreVisualizar  "PreVisualizar", boolean, default true: preview first
class TCustomImpressoraConfig {
public:
    TCustomImpressoraConfig(TLocalConfig& owner, std::string secao);
    virtual ~TCustomImpressoraConfig() = default;
    TCustomImpressoraConfig(const TCustomImpressoraConfig&) = delete;
    TCustomImpressoraConfig& operator=(const TCustomImpressoraConfig&) = delete;

    const std::string& Secao() const { return secao_; }

    std::string NomeImpPadrao() const;
    void SetNomeImpPadrao(const std::string& value);
    bool PreVisualizar() const;
    void SetPreVisualizar(bool value);

protected:
    // The default of NomeImpPadrao.
    virtual std::string NomeImpPadraoPadrao() const { return ""; }
    // "<section>.<key>".
    std::string Nome(std::string_view chave) const;

    TLocalConfig& owner_;

private:
    std::string secao_;
};

// The printer settings of a receipt-capable document: the short set plus
//   Velocidade         "Velocidade", text, default "9600": serial speed
//   TipoComunicacao    "Tipo_Comunicacao", integer, default 0: 0 serial, 1 spooler, 2 file
//   Modelo             "Modelo", integer, default 0: receipt-printer model
//   Porta              "Porta", text, empty unless set: serial port or output file
//   AtivarGuilhotina   "AtivarGuilhotina", boolean, default true: cut the paper
//   QtdeLinhasAvancar  "QtdeLinhasAvancar", integer, default 5: lines fed at the end
//   QtdeVias           "QtdeVias", integer, default 1: copies
// Modelo and SetModelo may name the section with another spelling (the same
// section, names being matched without regard to case).
class TCustomImpressoraBobinaConfig : public TCustomImpressoraConfig {
public:
    TCustomImpressoraBobinaConfig(TLocalConfig& owner, std::string secao, std::string secaoModelo = "");

    std::string Velocidade() const;
    void SetVelocidade(const std::string& value);
    int TipoComunicacao() const;
    void SetTipoComunicacao(int value);
    int Modelo() const;
    void SetModelo(int value);
    std::string Porta() const;
    void SetPorta(const std::string& value);
    bool AtivarGuilhotina() const;
    void SetAtivarGuilhotina(bool value);
    int QtdeLinhasAvancar() const;
    void SetQtdeLinhasAvancar(int value);
    int QtdeVias() const;
    void SetQtdeVias(int value);

private:
    std::string secaoModelo_;
};

// Receipt-capable documents, one section each.
class TImpressoraOrcamentoConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraOrcamentoConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraOrcamento") {}
};

class TImpressoraDAVConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraDAVConfig(TLocalConfig& owner) : TCustomImpressoraBobinaConfig(owner, "ImpressoraRoderad") {}
};

class TImpressoraPreVendaConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraPreVendaConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraPreVenda") {}
};

class TImpressoraComprovanteCreditoConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraComprovanteCreditoConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraComprovanteCredito") {}
};

class TImpressoraCarneConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraCarneConfig(TLocalConfig& owner) : TCustomImpressoraBobinaConfig(owner, "ImpressoraCarne") {}
};

class TImpressoraServiceOSConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraServiceOSConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraServiceOS", "ImpressoraServiceOs") {}
};

class TImpressoraServiceOrcamentosConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraServiceOrcamentosConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraServiceOrcamento") {}
};

class TImpressoraServiceOSTecnicaBobinaConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraServiceOSTecnicaBobinaConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraServiceOSTecnicaBobina", "ImpressoraServiceOsTecnicaBobina") {
    }
};

class TImpressoraPedidoCompraConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraPedidoCompraConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraPedidoCompra") {}
};

// Full-page and PDF documents, one section each.
class TImpressoraRelatoriosConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraRelatoriosConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraRelatorios") {}
};

class TImpressoraBloquetosConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraBloquetosConfig(TLocalConfig& owner) : TCustomImpressoraConfig(owner, "ImpressoraBoletos") {}
};

class TImpressoraEtiquetaCodBarraConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraEtiquetaCodBarraConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraEtiquetaCodBarra") {}
};

class TImpressoraComandasConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraComandasConfig(TLocalConfig& owner) : TCustomImpressoraConfig(owner, "ImpressoraComandas") {}
};

class TImpressoraOrcamentoPdfEmailConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraOrcamentoPdfEmailConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraOrcamentoPdfEmail") {}
};

class TImpressoraDAVPdfEmailConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraDAVPdfEmailConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraRoderadPdfEmail") {}
};

class TImpressoraPreVendaPdfEmailConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraPreVendaPdfEmailConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraPreVendaPdfEmail") {}
};

class TImpressoraServiceOSPdfEmailConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraServiceOSPdfEmailConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraServiceOSPdfEmail") {}
};

class TImpressoraServiceOrcamentosPdfEmailConfig : public TCustomImpressoraConfig {
public:
    explicit TImpressoraServiceOrcamentosPdfEmailConfig(TLocalConfig& owner)
        : TCustomImpressoraConfig(owner, "ImpressoraServiceOrcamentoPdfEmail") {}
};

// Picking lists: when the section has no printer name, the name is the one of
// "Impressoras.RomaneioSeparacao" (empty when absent).
class TImpressoraRomaneioSepConfig : public TCustomImpressoraBobinaConfig {
public:
    explicit TImpressoraRomaneioSepConfig(TLocalConfig& owner)
        : TCustomImpressoraBobinaConfig(owner, "ImpressoraRomaneioSep") {}

protected:
    std::string NomeImpPadraoPadrao() const override;
};

// ---- TLocalConfig -------------------------------------------------------------

class TLocalConfig {
public:
    // Opens the settings file of that name (it need not exist yet).
    explicit TLocalConfig(const std::string& arquivo);
    ~TLocalConfig();
    TLocalConfig(const TLocalConfig&) = delete;
    TLocalConfig& operator=(const TLocalConfig&) = delete;

    const std::string& Arquivo() const;

    // Named access. Read*: the key's value, the default when the key is absent.
    bool ReadBool(std::string_view nome, bool def) const;
    int ReadInteger(std::string_view nome, int def) const;
    std::string ReadString(std::string_view nome, std::string_view def) const;
    void WriteBool(std::string_view nome, bool value);
    void WriteInteger(std::string_view nome, int value);
    void WriteString(std::string_view nome, std::string_view value);
    // Read* with the registered default of the name. GetBool and GetInteger of
    // a name without a registered default raise rtl::EConvertError before the
    // file is read; GetString of such a name uses the empty text.
    bool GetBool(std::string_view nome) const;
    int GetInteger(std::string_view nome) const;
    std::string GetString(std::string_view nome) const;

    // The registered defaults (58 names).
    const std::shared_ptr<core::IConfiguration>& Padroes() const { return padroes_; }

    // ---- fixed settings
    bool AgrupaProdAuto() const;
    std::string BancoPadrao() const;
    bool CodBarrasBalancaPSO() const;
    bool EntregaDomicilio() const;
    double EtiquetaCPUBotton() const;
    double EtiquetaCPULeft() const;
    double EtiquetaCPURight() const;
    double EtiquetaCPUTop() const;
    void SetEtiquetaCPUBotton(double value);
    void SetEtiquetaCPULeft(double value);
    void SetEtiquetaCPURight(double value);
    void SetEtiquetaCPUTop(double value);
    int ImpPedFinalizar() const;
    int ImpPedSalvar() const;
    bool InformarNumPedAoConcluir() const;
    int EstacaoID() const;
    int PrecosDigitos() const;
    bool UsarCodBarras() const;
    std::string NumSerieCert() const;
    std::string PastaSchemas() const;
    // 1 (current user's store) when "NFe.CertificadoCurrentUser" is true, 2 otherwise.
    int CertificadoCurrentUser() const;
    bool CalcularJurosComposto() const;
    bool PermiteVersaoDiferente() const;
    // "Transaction.Params": the process-wide transaction's parameters, by
    // commas; by default "read_committed,no_rec_version,wait,lock_timeout=3".
    std::string TransactionParams() const;
    bool VenderItemCom3DecimaisQtde() const;
    bool VisualizarRomaneioSeparacao() const;
    int IndiceCampoPesquisaProduto() const;
    void SetIndiceCampoPesquisaProduto(int value);
    int ImprimirRomaneioAoFinalizar() const;
    bool AvisarItemRepetidoNoPedido() const;
    bool ValidarIE() const;
    bool ManterCursorNoUltItemPed() const;
    int EnviarOrcamentoRendiva() const;
    bool ForcarImpressaoRomSepCompleta() const;
    int TipoPreVisualizacaoImagensProduto() const;

    // ---- database logins (secrets: never log or show them)
    // "Data Location.user_name", default "BREVANTO".
    std::string UsuarioBancoDados() const;
    // "Data Location.password", default the suite's owner password.
    std::string SenhaBancoDados() const;
    // "servidor_remoto.user_name", default "sysdba".
    std::string UsuarioBancoRemoto() const;
    // "servidor_remoto.password", default the remote server's historical password.
    std::string SenhaBancoRemoto() const;

    // ---- settings objects
    TNotaConfig& NotaConfig() const { return *notaConfig_; }
    TBalancaConfig& BalancaConfig() const { return *balancaConfig_; }
    TImpressoraBloquetosConfig& ImpressoraBloquetosConfig() const { return *impressoraBloquetos_; }
    TImpressoraCaixaConfig& ImpressoraCaixaConfig() const { return *impressoraCaixa_; }
    TImpressoraComandasConfig& ImpressoraComandasConfig() const { return *impressoraComandas_; }
    TImpressoraCupomCaixaConfig& ImpressoraCupomCaixaConfig() const { return *impressoraCupomCaixa_; }
    TImpressoraOrcamentoConfig& ImpressoraOrcamentoConfig() const { return *impressoraOrcamento_; }
    TImpressoraOrcamentoPdfEmailConfig& ImpressoraOrcamentoPdfEmailConfig() const {
        return *impressoraOrcamentoPdfEmail_;
    }
    TImpressoraDAVConfig& ImpressoraDAVConfig() const { return *impressoraDAV_; }
    TImpressoraDAVPdfEmailConfig& ImpressoraDAVPdfEmailConfig() const { return *impressoraDAVPdfEmail_; }
    TImpressoraPreVendaConfig& ImpressoraPreVendaConfig() const { return *impressoraPreVenda_; }
    TImpressoraPreVendaPdfEmailConfig& ImpressoraPreVendaPdfEmailConfig() const { return *impressoraPreVendaPdfEmail_; }
    TImpressoraRomaneioSepConfig& ImpressoraRomaneioSepConfig() const { return *impressoraRomaneioSep_; }
    TImpressoraComprovanteCreditoConfig& ImpressoraComprovanteCreditoConfig() const {
        return *impressoraComprovanteCredito_;
    }
    TImpressoraEtiquetaCodBarraConfig& ImpressoraEtiquetaCodBarraConfig() const { return *impressoraEtiquetaCodBarra_; }
    TImpressoraNotaFiscalConfig& ImpressoraNotaFiscalConfig() const { return *impressoraNotaFiscal_; }
    TImpressoraRelatoriosConfig& ImpressoraRelatoriosConfig() const { return *impressoraRelatorios_; }
    TImpressoraServiceOrcamentosConfig& ImpressoraServiceOrcamentosConfig() const {
        return *impressoraServiceOrcamentos_;
    }
    TImpressoraServiceOSConfig& ImpressoraServiceOSConfig() const { return *impressoraServiceOS_; }
    TImpressoraServiceOSTecnicaBobinaConfig& ImpressoraServiceOSTecnicaBobinaConfig() const {
        return *impressoraServiceOSTecnicaBobina_;
    }
    TImpressoraCarneConfig& ImpressoraCarneConfig() const { return *impressoraCarne_; }
    TImpressoraServiceOrcamentosPdfEmailConfig& ImpressoraServiceOrcamentosPdfEmailConfig() const {
        return *impressoraServiceOrcamentosPdfEmail_;
    }
    TImpressoraServiceOSPdfEmailConfig& ImpressoraServiceOSPdfEmailConfig() const {
        return *impressoraServiceOSPdfEmail_;
    }
    TImpressoraPedidoCompraConfig& ImpressoraPedidoCompraConfig() const { return *impressoraPedidoCompra_; }

private:
    void RegistrarPadroes();

    std::shared_ptr<core::IConfiguration> padroes_;
    std::unique_ptr<rtl::TIniFile> ini_;
    std::unique_ptr<TNotaConfig> notaConfig_;
    std::unique_ptr<TBalancaConfig> balancaConfig_;
    std::unique_ptr<TImpressoraBloquetosConfig> impressoraBloquetos_;
    std::unique_ptr<TImpressoraCaixaConfig> impressoraCaixa_;
    std::unique_ptr<TImpressoraComandasConfig> impressoraComandas_;
    std::unique_ptr<TImpressoraCupomCaixaConfig> impressoraCupomCaixa_;
    std::unique_ptr<TImpressoraOrcamentoConfig> impressoraOrcamento_;
    std::unique_ptr<TImpressoraOrcamentoPdfEmailConfig> impressoraOrcamentoPdfEmail_;
    std::unique_ptr<TImpressoraDAVConfig> impressoraDAV_;
    std::unique_ptr<TImpressoraDAVPdfEmailConfig> impressoraDAVPdfEmail_;
    std::unique_ptr<TImpressoraPreVendaConfig> impressoraPreVenda_;
    std::unique_ptr<TImpressoraPreVendaPdfEmailConfig> impressoraPreVendaPdfEmail_;
    std::unique_ptr<TImpressoraRomaneioSepConfig> impressoraRomaneioSep_;
    std::unique_ptr<TImpressoraComprovanteCreditoConfig> impressoraComprovanteCredito_;
    std::unique_ptr<TImpressoraEtiquetaCodBarraConfig> impressoraEtiquetaCodBarra_;
    std::unique_ptr<TImpressoraNotaFiscalConfig> impressoraNotaFiscal_;
    std::unique_ptr<TImpressoraRelatoriosConfig> impressoraRelatorios_;
    std::unique_ptr<TImpressoraServiceOrcamentosConfig> impressoraServiceOrcamentos_;
    std::unique_ptr<TImpressoraServiceOSConfig> impressoraServiceOS_;
    std::unique_ptr<TImpressoraServiceOSTecnicaBobinaConfig> impressoraServiceOSTecnicaBobina_;
    std::unique_ptr<TImpressoraCarneConfig> impressoraCarne_;
    std::unique_ptr<TImpressoraServiceOrcamentosPdfEmailConfig> impressoraServiceOrcamentosPdfEmail_;
    std::unique_ptr<TImpressoraServiceOSPdfEmailConfig> impressoraServiceOSPdfEmail_;
    std::unique_ptr<TImpressoraPedidoCompraConfig> impressoraPedidoCompra_;
};

// The single instance, made on the first call on ArquivoConfigLocal.
TLocalConfig& LocalConfig();
// Frees the single instance, as the end of the program does; the next
// LocalConfig() makes a new one on the current ArquivoConfigLocal (tests).
void LiberarLocalConfig();

}  // namespace brevanto
