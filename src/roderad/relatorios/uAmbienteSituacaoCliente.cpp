/*
 * Gathers the connection, user rights, settings and page header from the program context into one
 * record; without a users or configuration object, the rights stay null and the rates stay 0.
 */
#include "uAmbienteSituacaoCliente.h"

#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "roderad/pedido/uContextoPrograma.h"

namespace roderad {

TAmbienteSituacaoCliente TAmbienteSituacaoCliente::Padrao(const TContextoPrograma& contexto) {
    TAmbienteSituacaoCliente a;
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    // Only a pointer is kept, so the rights must outlive the record.
    if (contexto.usuarios) a.permissoes = &contexto.usuarios->Permissoes();
    if (brevanto::TConfig* config = contexto.config) {
        a.jurosMora = config->JurosMora();
        a.percMulta = config->PercMulta();
        // Situacao counts from 1, the array from 0: Situacao(5) lands in situacoes[4].
        for (int i = 1; i <= 5; ++i) a.situacoes[static_cast<std::size_t>(i - 1)] = config->Situacao(i);
    }
    a.limiteHistorico = brevanto::LocalConfig().ReadInteger("performance.max_reg_hist_cli_compras", 10);
    a.cabecalho = TCabecalhoRelatorio::Padrao(contexto);
    return a;
}

}  // namespace roderad
