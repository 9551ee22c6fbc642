/*
 * Fills the shared products context from the company parameters and answers which company, tax
 * regime, user and rights apply. Each answer prefers a value set in the context and otherwise asks
 * the process-wide objects at the time of the call, so those answers do not depend on the
 * parameters having been loaded.
 */
#include "uContextoProdutos.h"

#include "dmEmpresas.h"
#include "dmUsuarios.h"
#include "ov_api/uPermissoes.h"
#include "uConfig.h"
#include "uObjetosGlobais.h"

namespace brevanto {

TContextoProdutos& ContextoProdutos() {
    static TContextoProdutos contexto;
    return contexto;
}

void CarregarContextoProdutos() {
    // Without Config the context keeps whatever it held. Otherwise only the parameter fields are
    // overwritten; the company, user, rights and status-window settings survive a reload.
    if (!Config) return;
    TConfig& c = *Config;
    TContextoProdutos& x = ContextoProdutos();
    x.PermiteEmissaoRomaneio = c.PermiteEmissaoRomaneio();
    x.VenderSemEstoque = c.VenderSemEstoque();
    x.DigitoVerificador = c.DigitoVerificador();
    x.CodCliente = c.CodCliente();
    x.QtdeDigCodProduto = c.QtdeDigCodProduto();
    x.ReferenciaOuCodigo = c.ReferenciaOuCodigo();
    x.TemIntegracaoWms = c.TemIntegracaoWms();
    x.UsaFotosServidorWms = c.UsaFotosServidorWms();
    x.EndPointWms = c.EndPointWms();
    x.ApiKeyWms = c.ApiKeyWms();
    x.TiposProdutoVendaveis = TConfig::TiposProdutoVendaveis();
    x.PodeCadProdSemNCM = c.PodeCadProdSemNCM();
    x.AuditarAltPrecosProduto = c.AuditarAltPrecosProduto();
    x.ReservarPedidoNoSalvar = c.ReservarPedidoNoSalvar();
    x.ReservarOSNoSalvar = c.ReservarOSNoSalvar();
    x.MetodoArred = c.MetodoArred();
}

std::string EmpresaProdutos() {
    const auto& x = ContextoProdutos();
    // Presence decides, not content: a CodEmpresa set to an empty text is still returned.
    return x.CodEmpresa ? *x.CodEmpresa : EmpresaAtual();
}

std::string CRTEmpresaProdutos() {
    const auto& x = ContextoProdutos();
    if (x.CRT) return *x.CRT;
    return Empresas ? Empresas->GetCRT() : std::string();
}

int UsuarioProdutos() {
    const auto& x = ContextoProdutos();
    return x.CodUsuario ? *x.CodUsuario : CodigoUsuarioLogado();
}

bool TemPermissaoProdutos(const std::string& chave) {
    const auto& x = ContextoProdutos();
    // A function set here decides alone, even when it refuses. Without one, a missing users object
    // means no permission.
    if (x.TemPermissao) return x.TemPermissao(chave);
    return Usuarios && core::HasPermission(Usuarios->Permissoes(), chave);
}

}  // namespace brevanto
