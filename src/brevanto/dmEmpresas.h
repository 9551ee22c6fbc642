#pragma once
// TEmpresas: the companies (CADEMP) with each company's economic activities
// (EMPRESAS_CNAE, nested in the company row as cdsCnae, main activity first).
// The start-up sequence makes one process-wide instance (Empresas) and opens
// it on the whole table; the row it stays on is the current company, whose
// code every object that keeps rows per company reads (EmpresaAtual).
//
// Writes go through the provider: CADEMP for the company rows, EMPRESAS_CNAE
// for the activities (acodemp, cnae_id, principal; codigo and descricao are
// looked up). Deleting a company deletes its activities and writes a "03"
// line to the system log. Nothing here commits.
#include <memory>
#include <string>

#include "db/ClientDataSet.h"
#include "db/Query.h"
#include "uPessoas.h"

namespace brevanto {

class TEmpresas : public TPessoas {
public:
    TEmpresas(db::Database* database, db::Transaction* transaction);
    ~TEmpresas() override;

    db::TIBQuery qryCnae;
    db::TClientDataSet cdsDados;
    db::TClientDataSet cdsCnae;

    db::TDataSet& DataSet() override { return cdsDados; }
    // WHERE "ACODEMP = '<code>'" (the code through the quoting routine).
    bool Localizar(const rtl::Variant& chave) override;
    // Every company; the order text and flags are not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // "select count(*) from cademp where acodemp = '<code>'".
    bool Existe(const rtl::Variant& chave) override;

    rtl::Variant GetCodigo() override;
    std::string GetNome() override;
    void SetCodigo(const rtl::Variant& valor) override;
    void SetNome(const std::string& valor) override;
    void SetFantasia(const std::string& valor) override;
    std::string GetFantasia() override;
    void SetSite(const std::string& valor) override;
    std::string GetSite() override;
    // The logo (GLOGOTIPO) into the picture.
    void CarregarFoto(IBitmap& bitmap) override;

    virtual std::string GetIM();
    virtual void SetIM(const std::string& valor);
    std::string GetCRT();
    bool GetEquiparada_Industria();
    std::string GetSigla();

private:
    void Montar();
    void AbrirCds();
    void cdsDadosAfterOpen();
    void cdsCnaeCodigoChange(db::TField& campo);
    std::string codEmpAplicando_;
};

// The process-wide companies object (made and freed by the start-up sequence).
extern std::unique_ptr<TEmpresas> Empresas;

// The current company's code: the code of the process-wide object's current
// row. Raises core::EOperacaoInvalida "Empresa atual não definida" when there
// is no such object or it holds no row.
std::string EmpresaAtual();
// Makes the process-wide object answer the current company's code and state
// letters to uObjetosGlobais (CodigoEmpresaAtual, UFEmpresaAtual); installed
// at load and again by the start-up step that makes the object.
void InstalarProvedorEmpresaAtual();

}  // namespace brevanto
