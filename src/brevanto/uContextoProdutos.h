#pragma once
// What the products objects, the discount rules and the reservation repair
// read of their surroundings: the company parameters (TConfig), the current
// company (TEmpresas), the logged user and his rights (TUsuarios) and the
// status window.
//
// The company parameters are a copy of the process-wide Config taken by
// CarregarContextoProdutos, which the start-up calls right after it loads the
// parameters (and again after SetCodCliente); TConfig itself answers from the
// row as it was loaded, so the copy answers the same. Before that they hold the
// values of an empty parameter row: nothing enabled.
//
// The company, the user, his rights and the company's tax regime come from the
// process-wide objects unless set here (tools and tests that run without the
// start-up set them).
//
// Read on the user-interface thread and, read-only, by workers that run stock
// work on connections of their own; written only while no such worker runs.
#include <functional>
#include <optional>
#include <string>

namespace brevanto {

struct TContextoProdutos {
    // ---- company parameters (TConfig) ----
    bool PermiteEmissaoRomaneio = false;  // permite_emissao_romaneio: fiscal and physical stock
    bool VenderSemEstoque = false;        // lvendersemestoque
    bool DigitoVerificador = false;       // ldigito_verificador
    int CodCliente = 0;                   // cod_cliente: customer personalization number
    int QtdeDigCodProduto = 0;            // QtdeDigCodProduto
    bool ReferenciaOuCodigo = false;      // lreferenciaoucodigo
    bool TemIntegracaoWms = false;        // tem_integracao_wms
    bool UsaFotosServidorWms = false;     // usa_fotos_servidor_wms
    std::string EndPointWms;              // end_point_wms
    std::string ApiKeyWms;                // api_key_wms (a secret: never logged or shown)
    std::string TiposProdutoVendaveis = "1,2,3,7,8,A";
    bool PodeCadProdSemNCM = false;        // pode_cad_prod_sem_ncm
    bool AuditarAltPrecosProduto = false;  // auditar_alt_precos_produto
    bool ReservarPedidoNoSalvar = false;   // reservar_pedido_no_salvar
    bool ReservarOSNoSalvar = false;       // reservar_os_no_salvar
    std::string MetodoArred;               // metodo_arred ("A": ABNT rounding)

    // ---- set here, or taken from the process-wide objects ----
    // Current company's code; unset: EmpresaAtual() of the companies object.
    std::optional<std::string> CodEmpresa;
    // Current company's tax regime ("3": normal); unset: the companies object's CRT.
    std::optional<std::string> CRT;
    // Logged user's code; unset: CodigoUsuarioLogado().
    std::optional<int> CodUsuario;
    // The logged user's rights; unset: the users object's permission list.
    std::function<bool(const std::string& chave)> TemPermissao;

    // ---- status window (TfrmDlgStatus) ----
    // Shows a non-modal status text and returns what closes it; unset: nothing shown.
    std::function<std::function<void()>(const std::string& mensagem)> ExibirStatus;
};

// The process-wide context.
TContextoProdutos& ContextoProdutos();
// Copies the company parameters of the process-wide Config into the context
// (nothing when there is no Config).
void CarregarContextoProdutos();

// The answers, from the context or the process-wide objects.
std::string EmpresaProdutos();
std::string CRTEmpresaProdutos();
int UsuarioProdutos();
bool TemPermissaoProdutos(const std::string& chave);

}  // namespace brevanto
