#pragma once
// TClientesMD: the customer with its detail lists, edited in one client
// dataset and saved in one apply: attachments, commercial references,
// employer, extra addresses and accepted payment methods (nested in the
// customer row), and the lookup lists of states, cities of the current state,
// countries and payment profiles that the customer registration shows.
#include <cstddef>
#include <memory>
#include <string>

#include "db/ClientDataSet.h"
#include "db/Query.h"
#include "dmCEPS.h"
#include "dmClientes.h"

namespace brevanto {

class TClientesMD : public TClientes {
public:
    // A typed postal code is looked up through a postal-code object of its own
    // on the same database and transaction, whose web lookup is `consultaCep`
    // (when empty, the postal-code web service).
    TClientesMD(db::Database* database, db::Transaction* transaction, TCEPS::TConsultaCep consultaCep = {});
    ~TClientesMD() override;

    db::TIBQuery qryAnexos, qryRefComerciais, qryEmpregador, qryEnderecos, qryFormasPgto;
    db::TClientDataSet cdsAnexos, cdsRefComerciais, cdsEmpregador, cdsEnderecos, cdsFormasPgto;
    // Lookup lists: states (by AUF), the cities of the current state,
    // countries and payment profiles.
    db::TIBQuery qryRegioes, qryCidades, qryPaises, qryPerfisPgto;

    // The commercial references' notes are kept whole; the grid shows this
    // many characters of them.
    static constexpr std::size_t kCaracteresObservacoesGrade = 5000;

    // Adds every active cash or card payment method (methods whose flags carry
    // the value 2 left out) that the customer's list lacks, in code order.
    void CarregarFormasPgto();

protected:
    void cdsDadosAfterOpen() override;
    void AntesDeGravarRegistro(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind) override;

private:
    void Montar();
    void PrepararEnderecos();
    void PrepararEmpregador();
    void PrepararReferencias();
    void PrepararFormasPgto();
    void EnderecoCepAlterado(db::TField& campo);
    void EnderecoCidadeAlterada(db::TField& campo);
    void EnderecoMunicipioAlterado(db::TField& campo);
    void EnderecoUFAlterada(db::TField& campo);
    void EmpregadorCepAlterado(db::TField& campo);
    void FormaPgtoAlterada(db::TField& campo);
    // The postal-code object, made on first use and kept on this object's
    // transaction.
    TCEPS& CepsParaConsulta();
    TCEPS::TConsultaCep consultaCep_;
    std::unique_ptr<TCEPS> ceps_;
    bool guarda_ = false;
    rtl::Variant clienteAplicando_;
};

}  // namespace brevanto
