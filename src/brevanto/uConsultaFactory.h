#pragma once
// The process-wide factory of query objects. Its default form works on the
// process-wide connection ("Connection") and its default transaction; the IBX
// form (IConsultaFactoryIBX, reached by a cast of the factory) binds the query
// object to the database and transaction the caller gives.
#include <memory>

#include "uConsultas.h"

namespace brevanto {

class IConsultaFactory {
public:
    virtual ~IConsultaFactory() = default;
    // A new query object on the process-wide connection and its default
    // transaction (as they are when the object is made).
    virtual std::shared_ptr<IConsulta> CriarConsulta() = 0;
    // The same as CriarConsulta.
    virtual std::shared_ptr<IConsulta> CriarConsultaPadrao() = 0;
};

class IConsultaFactoryIBX : public IConsultaFactory {
public:
    // A new query object bound to the given database and transaction; both
    // must outlive it.
    virtual std::shared_ptr<IConsulta> CriarConsultaIBX(db::Database& database, db::Transaction& transaction) = 0;
};

class TConsultaFactory final : public IConsultaFactoryIBX {
public:
    std::shared_ptr<IConsulta> CriarConsulta() override;
    std::shared_ptr<IConsulta> CriarConsultaPadrao() override;
    std::shared_ptr<IConsulta> CriarConsultaIBX(db::Database& database, db::Transaction& transaction) override;
};

// The one factory, alive for the whole run. Callers that give a database and
// transaction use std::dynamic_pointer_cast<IConsultaFactoryIBX>(ConsultaFactory()).
const std::shared_ptr<IConsultaFactory>& ConsultaFactory();

}  // namespace brevanto
