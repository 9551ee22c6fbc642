#include "uAmbienteSituacaoCliente.h"

#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "roderad/pedido/uConexaoPrograma.h"

namespace roderad {

TAmbienteSituacaoCliente TAmbienteSituacaoCliente::Padrao() {
    TAmbienteSituacaoCliente a;
    NaConexaoDoPrograma(a.database, a.transacao);
    if (brevanto::Usuarios) a.permissoes = &brevanto::Usuarios->Permissoes();
    if (brevanto::Config) {
        a.jurosMora = brevanto::Config->JurosMora();
        a.percMulta = brevanto::Config->PercMulta();
        for (int i = 1; i <= 5; ++i) a.situacoes[static_cast<std::size_t>(i - 1)] = brevanto::Config->Situacao(i);
    }
    a.limiteHistorico = brevanto::LocalConfig().ReadInteger("performance.max_reg_hist_cli_compras", 10);
    a.cabecalho = TCabecalhoRelatorio::Padrao();
    return a;
}

}  // namespace roderad
