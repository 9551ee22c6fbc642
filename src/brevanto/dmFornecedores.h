#pragma once
// TFornecedores: the outside parties of the company (FORNECEDOR) by
// registration type: suppliers "F", manufacturers "B", representatives "R",
// carriers "T" and salespeople "V", with their contacts and supplied product
// classes nested in the row (cdsContatos, cdsClasses).
//
// Saving (provider): new rows and details take their codes from the
// generators; a duplicate CPF (person) or CNPJ-with-IE (company, same
// registration type) is refused; a new supplier gets its money account; a
// change of name or address data is copied to the customer the supplier was
// made from; a deletion is logged. The quotation-service credentials
// (USUARIO_COTACAO, SENHA_COTACAO) are read and written as they are and never
// logged. Nothing here commits.
#include <cstdint>
#include <string>

#include "db/ClientDataSet.h"
#include "db/Query.h"
#include "uPessoas.h"

namespace brevanto {

class TFornecedores : public TPessoas {
public:
    TFornecedores(db::Database* database, db::Transaction* transaction);
    ~TFornecedores() override;

    db::TIBQuery qryContatos;
    db::TIBQuery qryClasses;
    db::TClientDataSet cdsDados;
    db::TClientDataSet cdsContatos;
    db::TClientDataSet cdsClasses;

    // Registration-type filter of Localizar: 1 supplier, 2 representative,
    // 4 manufacturer, 8 carrier; 15 (the default) and -1 mean none.
    std::int32_t TiposCadastro = 15;

    db::TDataSet& DataSet() override { return cdsDados; }
    bool Localizar(const rtl::Variant& chave) override;
    // Unless -1 or 63: types 32 'F', 4 'R', 16 'B', 8 'T'; kinds 1 'F', 2 'J'.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // The company's row whose CNPJ or CPF is the document.
    bool LocalizarPorDocumento(const std::string& documento);
    // These read in the database and transaction given.
    static bool LocalizarNomeTransportadora(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                            std::string& nome);
    // 0 when the supplier is not found.
    static std::int32_t DiasAtualizacaoPrecos(db::Database& banco, db::Transaction& transacao,
                                              const rtl::Variant& codigo);

    rtl::Variant GetCodigo() override;
    std::string GetNome() override;
    void SetCodigo(const rtl::Variant& valor) override;
    void SetNome(const std::string& valor) override;
    void SetRazaoSocial(const std::string& valor) override;
    std::string GetRazaoSocial() override;
    void SetFantasia(const std::string& valor) override;
    std::string GetFantasia() override;
    virtual void SetRepresentante_ID(const rtl::Variant& valor);
    virtual rtl::Variant GetRepresentante_ID();
    virtual void SetATipoCadastro(const std::string& valor);
    virtual std::string GetATipoCadastro();

    bool GetLinativo();
    std::int32_t GetDias_Atualizacao_Precos();
    // A code that is not a representative raises "Representante não cadastrado,
    // verifique e tente novamente.".
    void ValidarRepresentante(db::TField& campo);

private:
    void Montar();
    void cdsDadosAfterOpen();
    void ClasseAlterada(db::TField& campo, const char* campoDescricao, const char* tabela, const char* chave,
                        const char* msgDuplicada, const char* msgNaoCadastrada);
    void AntesDeGravar(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind);
    void DepoisDeGravar(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind);
    bool Abrir(const std::vector<std::string>& where, const std::string& ordem, const rtl::Variant& codigo);
    rtl::Variant codigoAplicando_;
    bool contaCriada_ = false;
    bool trocandoClasse_ = false;
};

}  // namespace brevanto
