/*
 * Collects the settings, connection and user data that purchasing works with from the program's
 * global objects. Each global object is tested before use, and what is absent leaves the field's
 * default in place. The result is a snapshot: later changes are seen only by calling Padrao again.
 */
#include "uAmbienteCompras.h"

#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uObjetosGlobais.h"

namespace brevanto {

TConfigCompras TConfigCompras::Padrao() {
    TConfigCompras c;
    if (Config) {
        c.referenciaOuCodigo = Config->ReferenciaOuCodigo();
        c.qtdeDigCodProduto = Config->QtdeDigCodProduto();
        c.aprovarSolicitCompraAuto = Config->AprovarSolicitCompraAuto();
        c.enviarSolicCmpAutoCotacao = Config->EnviarSolicCmpAutoCotacao();
        c.permiteEmissaoRomaneio = Config->PermiteEmissaoRomaneio();
        c.diasValidadeCotacao = Config->DiasValidadeCotacao();
        c.tipoIncFornAutoCotacao = Config->TipoIncFornAutoCotacao();
        c.codCliente = Config->CodCliente();
    }
    c.usarCodBarras = LocalConfig().UsarCodBarras();
    if (const auto& cfg = ConfiguracaoAplicacao())
        c.permitirAlterarPreco = cfg->GetBooleanDef("cotacao.permitir_alterar_preco", false);
    return c;
}

TAmbienteCompras TAmbienteCompras::Padrao() {
    TAmbienteCompras a;
    if (Connection) {
        // Only addresses are taken, so the connection keeps ownership. Without one both pointers
        // stay null, which callers test before touching the database.
        a.database = &Connection->Database();
        a.transacao = &Connection->Transaction();
    }
    a.config = TConfigCompras::Padrao();
    if (Usuarios) a.permissoes = &Usuarios->Permissoes();
    a.usuario = CodigoUsuarioLogado();
    // Without application settings forcarEnvio stays false, as it does when the key is absent.
    if (const auto& cfg = ConfiguracaoAplicacao())
        a.forcarEnvio = cfg->GetBooleanDef("roderad.forcar_envio_solicitacao_compras", false);
    return a;
}

}  // namespace brevanto
