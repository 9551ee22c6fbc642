/*
 * Makes query objects bound either to the process-wide connection or to a given database and
 * transaction, through one shared factory made on first use.
 */
#include "uConsultaFactory.h"

#include "db/Firebird.h"
#include "dmConnection.h"

namespace brevanto {

std::shared_ptr<IConsulta> TConsultaFactory::CriarConsulta() {
    // With no connection the object is still made; the error waits until a query is run.
    if (!Connection) return std::make_shared<TConsulta>(nullptr, nullptr);
    return std::make_shared<TConsulta>(&Connection->Database(), &Connection->Transaction());
}

std::shared_ptr<IConsulta> TConsultaFactory::CriarConsultaPadrao() { return CriarConsulta(); }

std::shared_ptr<IConsulta> TConsultaFactory::CriarConsultaIBX(db::Database& database, db::Transaction& transaction) {
    return std::make_shared<TConsulta>(&database, &transaction);
}

const std::shared_ptr<IConsultaFactory>& ConsultaFactory() {
    static const std::shared_ptr<IConsultaFactory> factory = std::make_shared<TConsultaFactory>();
    return factory;
}

}  // namespace brevanto
