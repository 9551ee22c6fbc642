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
    // A typed postal code is looked up through the process-wide CEPS; with
    // `consultaCep` given, through a postal-code object of its own that uses it.
    explicit TClientesMD(TCEPS::TConsultaCep consultaCep = {});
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
    // The process-wide CEPS, or `proprio` made here when there is none or a
    // lookup of its own was given.
    TCEPS& CepsParaConsulta(std::unique_ptr<TCEPS>& proprio);
    TCEPS::TConsultaCep consultaCep_;
    bool guarda_ = false;
    rtl::Variant clienteAplicando_;
};

}  // namespace brevanto
