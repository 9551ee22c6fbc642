#pragma once
// TClientes: the customers (CLIENTE), one company each. The main dataset is
// the client dataset cdsDados, fed by the provider from qryDados ("c.*" from
// "cliente c"); every open adds the current company's condition.
//
// Saving (provider, table CLIENTE, key acodcliente): a new row gets its code
// from CLIENTES_IDGEN; duplicate CPF and CNPJ-with-IE are refused on insert
// and change; every written row gets its digest (anome, acgc, acgf of the row
// being written); a change of name or address data is copied to the supplier
// made from the customer. Nothing here commits except CriarFornecedor, which
// inserts the supplier (and its ledger account) and commits both in this
// object's transaction.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "uPessoas.h"

namespace brevanto {

// The counters of the credit-situation procedures.
struct TSituacaoCliente {
    std::int32_t DiasAtraso = 0;
    std::int32_t EmAtraso = 0;
    std::int32_t EmProtesto = 0;
    std::int32_t EmAdvogado = 0;
    std::int32_t Devolvidos = 0;
    std::array<std::int32_t, 5> Slots{};
};

class TClientes : public TPessoas {
public:
    TClientes(db::Database* database, db::Transaction* transaction);
    ~TClientes() override;

    db::TClientDataSet cdsDados;
    db::TDataSet& DataSet() override { return cdsDados; }

    // "c.ACODEMPRESA= '<company>'" and "c.ACODCLIENTE= <code>" ("c.ACODCLIENTE IS NULL" for Null).
    bool Localizar(const rtl::Variant& chave) override;
    // The company; unless -1 or 7: bit 4 agreements only, bits 1 and 2 the kinds 'F' and 'J'.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // Any company.
    bool Existe(const rtl::Variant& chave) override;
    // The company, the code and, when `tipos` is not blank, the registration
    // types among "N", "C", "Q", "A" that it contains.
    bool AbrirPorCodigo(std::int32_t codigo, const std::string& tipos);

    rtl::Variant GetCodigo() override;
    std::string GetNome() override;
    void SetCodigo(const rtl::Variant& valor) override;
    void SetNome(const std::string& valor) override;
    void SetObservacoes(const std::string& valor) override;
    std::string GetObservacoes() override;
    // Customers have no photo.
    void CarregarFoto(IBitmap& bitmap) override;
    virtual void ValidarVendedor(db::TField& campo);
    virtual void ValidarCorretor(db::TField& campo);

    // These read in the database and transaction given.
    static bool NomeDoCliente(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo,
                              std::string& nome);
    // Agreements only.
    static bool LocalizarNomeCliente(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                     std::string& nome);
    // "" when there is no such customer.
    static std::string GetPagamento(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo);

    // Kind 0 customer, 1 cheque issuer; false when the customer is not regular.
    bool VerificarSituacao(int tipo, TSituacaoCliente& situacao);
    // The id of the customer's account; Null when none.
    rtl::Variant GetContaCliente();
    // Refuses an account already linked to another customer.
    void ValidarContaCredito(const rtl::Variant& contaId);
    void CriarFornecedor();
    static void ValidarCNPJ(db::TField& campo);
    std::string GetMD5();

    void SetNnumero2(std::int32_t valor);
    void SetAcelular(const std::string& valor);
    std::string GetAcelular();
    void SetDnascimento(rtl::TDateTime valor);
    std::string GetTipo_Cadastro();
    std::string GetClasse_Abc();
    rtl::Variant GetTransportadora_ID();
    rtl::Variant GetVendedor_ID();
    rtl::Variant GetCorretor_ID();
    bool GetLinativo();
    bool GetBloqueado();
    std::string GetEmail_Nfe();
    void SetEmail_Nfe(const std::string& valor);
    std::string GetInd_Ie();
    std::string GetCrt();
    std::string GetDoc_Estrangeiro();
    std::string GetWhatsapp();
    std::string GetFacebook();
    std::string GetInstagram();
    std::string GetTwitter();
    double GetPerc_Acrescimo();
    bool GetNao_Destac_Ref_Prod_Nfe();

protected:
    // Reopens through the provider with the WHERE entries and order.
    bool Abrir(std::initializer_list<std::string> where, const std::string& ordem);
    virtual void cdsDadosAfterOpen();
    virtual void cdsDadosNewRecord();
    virtual void cdsDadosBeforePost();
    virtual void AntesDeGravarRegistro(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind);
    virtual void DepoisDeGravarRegistro(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind);

private:
    void Montar();
    void ChecarDuplicidadeInsercao(db::TDataSet& delta);
    void ChecarDuplicidadeAlteracao(db::TDataSet& delta);
    void ValidarVendedorCorretor(db::TField& campo, bool corretor);
};

// The process-wide customers object (made and freed by the start-up sequence).
extern std::unique_ptr<TClientes> Clientes;

}  // namespace brevanto
