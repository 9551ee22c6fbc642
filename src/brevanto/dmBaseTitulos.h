#pragma once
// TBaseTitulos: the base of the receivable objects over CONTASRECEBER. A new
// row starts open ("A") with zero amounts, situation "E", to be sent to the
// account, for the current company.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TBaseTitulos : public TDataSetBizObj {
public:
    TBaseTitulos(db::Database* database, db::Transaction* transaction);

    void SetStatus(const std::string& v);
    void SetValor_Nominal(double v);
    void SetJuros(double v);
    void SetMulta(double v);
    void SetDesconto(double v);
    void SetValor_Pago(double v);
    void SetSituacao(const std::string& v);
    void SetACodEmpresa(const std::string& v);
    void SetLEnviarConta(bool v);

protected:
    // The new-record defaults.
    void InicializarTitulo();

private:
    void Montar();
};

}  // namespace brevanto
