#include "uContextoProdutos.h"

#include "rtl/Format.h"
#include "uLogger.h"

namespace brevanto {

TContextoProdutos& ContextoProdutos() {
    static TContextoProdutos contexto;
    return contexto;
}

bool TemPermissao(const std::string& chave) {
    const auto& f = ContextoProdutos().TemPermissao;
    return f && f(chave);
}

void GravarLogSistema(int tipo, const std::string& texto, db::Database* database, db::Transaction* transaction) {
    const auto& f = ContextoProdutos().GravarLogSistema;
    if (f) {
        f(tipo, texto, database, transaction);
        return;
    }
    core::GetLogger()->Debug(rtl::Format("Log do sistema (%.2d): %s", tipo, texto));
}

}  // namespace brevanto
