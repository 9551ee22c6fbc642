#pragma once
// TDocumentosFiscais: fiscal documents (NOTAS) with one detail object per
// child table, kept on the children of the current document: items
// (NOTAS_ITEMS, each items object with its import declarations and their
// additions), payments (NOTAS_PGTOS), cheques (NOTAS_CHEQUES) and referenced
// documents (NOTAS_REF). Documents, items and payments carry a row digest.
#include <cstdint>
#include <memory>
#include <string>

#include "uDataSetBizObj.h"

namespace core {
class IPeriodo;
}

// The numeric columns of a document, each with its setter Set<column>.
#define NOTAS_COLUNAS_NUMERICAS(X) \
    X(NPeso_BRUTO)                 \
    X(NPeso_LIQ)                   \
    X(Base_Antecipado)             \
    X(Base_CALC_2)                 \
    X(Base_CALC_3)                 \
    X(Base_ICMS_Normal)            \
    X(Base_ICMS_Subst)             \
    X(Base_IPI)                    \
    X(Base_Isentas)                \
    X(Base_ISS)                    \
    X(Base_Outras)                 \
    X(Base_Reducao)                \
    X(base_nao_trib_icms)          \
    X(NValorComissao)              \
    X(nvalorcomissao_corretor)     \
    X(Valor_Contabil)              \
    X(NValorDesc)                  \
    X(NVrDescSUFRAMA)              \
    X(Valor_Frete)                 \
    X(Vr_ICMS_2)                   \
    X(Vr_ICMS_3)                   \
    X(ICMS_Antecipado)             \
    X(Vr_ICMS_Normal)              \
    X(ICMS_Retido)                 \
    X(Vr_ICMS_Subst)               \
    X(Valor_IPI)                   \
    X(Vr_Isentas_IPI)              \
    X(Vr_ISS)                      \
    X(Outras_Despesas)             \
    X(Vr_Outras_IPI)               \
    X(Valor_Seguro)                \
    X(NTotal)                      \
    X(NTotDescIt)                  \
    X(npercicmsfrete)              \
    X(vr_tot_imp)                  \
    X(Vr_Base_PIS)                 \
    X(Vr_Base_Cofins)              \
    X(vr_tot_imp_fed)              \
    X(vr_tot_imp_est)              \
    X(vr_tot_imp_mun)              \
    X(vr_base_fcp)                 \
    X(vr_base_fcp_st)              \
    X(vr_base_fcp_st_ret)          \
    X(vr_fcp)                      \
    X(vr_fcp_st)                   \
    X(vr_fcp_st_ret)               \
    X(vr_ipi_devolucao)            \
    X(vr_base_is)                  \
    X(vr_is)                       \
    X(vr_base_ibs_cbs)             \
    X(vr_cbs)                      \
    X(vr_ibs_uf)                   \
    X(vr_ibs_mun)

namespace brevanto {

class TGravadorTabela;

// Detail objects: opened by their own operation; AbrirLista and Existe answer
// false without touching the database.
class TNotasDetalhe : public TDataSetBizObj {
public:
    using TDataSetBizObj::TDataSetBizObj;
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;

protected:
    // WHERE: "<campo> = <valor>" for the first pair, and for each further pair
    // whose value is not Null; then open.
    bool Abrir(std::initializer_list<std::pair<const char*, rtl::Variant>> condicoes, const std::string& extra = {},
               const std::string& ordem = {});
};

class TNotas_Itens_DI_Adicoes : public TNotasDetalhe {
public:
    TNotas_Itens_DI_Adicoes(db::Database* database, db::Transaction* transaction);
    bool AbrirPorDI(const rtl::Variant& diId, const rtl::Variant& id);
};

class TNotas_Itens_DI : public TNotasDetalhe {
public:
    TNotas_Itens_DI(db::Database* database, db::Transaction* transaction);
    ~TNotas_Itens_DI() override;
    bool AbrirPorItem(const rtl::Variant& notaId, const rtl::Variant& notaItemId, const rtl::Variant& id);
    TNotas_Itens_DI_Adicoes& Adicoes() { return *adicoes_; }

private:
    std::unique_ptr<TNotas_Itens_DI_Adicoes> adicoes_;
};

class TNotas_Items : public TNotasDetalhe {
public:
    TNotas_Items(db::Database* database, db::Transaction* transaction);
    ~TNotas_Items() override;
    bool AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& itemId);
    static std::string CalcularMD5(db::TDataSet& dataSet);
    void SetACodEmpresa(const std::string& valor);
    std::string GetACodProduto();
    TNotas_Itens_DI& DI() { return *di_; }

private:
    std::unique_ptr<TGravadorTabela> gravador_;
    std::unique_ptr<TNotas_Itens_DI> di_;
};

class TNotas_Pgtos : public TNotasDetalhe {
public:
    TNotas_Pgtos(db::Database* database, db::Transaction* transaction);
    ~TNotas_Pgtos() override;
    // Without incluirPgto80 the payments of code 80 are left out.
    bool AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& pgtoId, bool incluirPgto80);
    static std::string CalcularMD5(db::TDataSet& dataSet);
    void SetNota_ID(const rtl::Variant& valor);
    // The document whose id a new payment takes.
    rtl::Variant NotaAtual;

private:
    std::unique_ptr<TGravadorTabela> gravador_;
};

class TNotas_Cheques : public TNotasDetalhe {
public:
    TNotas_Cheques(db::Database* database, db::Transaction* transaction);
    bool AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& id);
};

class TNotas_Ref : public TNotasDetalhe {
public:
    TNotas_Ref(db::Database* database, db::Transaction* transaction);
    bool AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& refId);
};

class TDocumentosFiscais : public TDataSetBizObj {
public:
    TDocumentosFiscais(db::Database* database, db::Transaction* transaction);
    ~TDocumentosFiscais() override;

    bool Localizar(const rtl::Variant& chave) override;
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    bool AbrirPorPedido(std::int32_t pedidoId);
    bool AbrirPorID(std::int32_t id);
    // Status "C" or "M".
    bool IsCancelado();
    // Counts the issued NF-e of the regular and cancelled statuses in the
    // period (and CFOP, when given), then opens them ordered by date.
    virtual bool ContarDocumentos(const core::IPeriodo& periodo, std::int32_t& quantidade, const std::string& cfop);
    // The defaults of a new document.
    virtual void InicializarDocumento();
    static std::string CalcularMD5(db::TDataSet& dataSet);

    TNotas_Items& Items() { return *items_; }
    TNotas_Pgtos& Pgtos() { return *pgtos_; }
    TNotas_Cheques& Cheques() { return *cheques_; }
    TNotas_Ref& Refs() { return *refs_; }

    std::string GetAStatus();
    std::string GetDocumento();
    std::int32_t GetID();
    std::string GetModelo();
    rtl::TDateTime GetDVenda();

    void SetAStatus(const std::string& v);
    void SetEspecie(const std::string& v);
    void SetFrete(const std::string& v);
    void SetModelo(const std::string& v);
    void SetSerie(const std::string& v);
    void SetTipo(const std::string& v);
    void SetTipoFatura(const std::string& v);
    void SetFin_nfe(const std::string& v);
    void SetFin_cupom(const std::string& v);
    void SetCan_Cancel(bool v);
    void SetIs_Venda(bool v);
    void SetLImpresso(bool v);
    void SetEmitida(bool v);
    void SetIs_nf_servico(bool v);
    void SetTipopreconfentrada(bool v);
    void SetLromaneio_impresso(bool v);
    void SetTotalizado(bool v);
    void SetACodEmpresa(const rtl::Variant& v);
    void SetSEstacao(const rtl::Variant& v);
    void SetSetor_ID(const rtl::Variant& v);
    void SetVolumes(std::int32_t v);
    void SetNnumero(std::int32_t v);
    void SetSelo_fin(std::int32_t v);
    void SetDVenda(rtl::TDateTime v);
#define NOTAS_DECLARAR_SETTER(nome) void Set##nome(double v);
    NOTAS_COLUNAS_NUMERICAS(NOTAS_DECLARAR_SETTER)
#undef NOTAS_DECLARAR_SETTER

private:
    void Montar();
    void SeguirDocumento();
    std::unique_ptr<TGravadorTabela> gravador_;
    std::unique_ptr<TNotas_Items> items_;
    std::unique_ptr<TNotas_Pgtos> pgtos_;
    std::unique_ptr<TNotas_Cheques> cheques_;
    std::unique_ptr<TNotas_Ref> refs_;
};

}  // namespace brevanto
