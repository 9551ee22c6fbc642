#pragma once
// What the products objects, the stock strategies, the discount rules and the
// reservation repair read of their surroundings: the company parameters
// (TConfig), the current company (TEmpresas), the logged user (TUsuarios), the
// system log and the status window. The start-up fills it from those objects
// once they are loaded (and again when the logged user or company changes);
// until then it holds the values of an empty parameter row: nothing enabled,
// no rights, no company.
//
// Read on the user-interface thread and, read-only, by workers that run stock
// work on connections of their own; it is only written while no such worker runs.
#include <functional>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

struct TContextoProdutos {
    // ---- company parameters (TConfig) ----
    bool PermiteEmissaoRomaneio = false;   // permite_emissao_romaneio: fiscal and physical stock
    bool VenderSemEstoque = false;         // lvendersemestoque
    bool DigitoVerificador = false;        // ldigito_verificador
    int CodCliente = 0;                    // cod_cliente: customer personalization number
    int QtdeDigCodProduto = 0;             // QtdeDigCodProduto
    bool ReferenciaOuCodigo = false;       // lreferenciaoucodigo
    bool TemIntegracaoWms = false;         // tem_integracao_wms
    bool UsaFotosServidorWms = false;      // usa_fotos_servidor_wms
    std::string EndPointWms;               // end_point_wms
    std::string ApiKeyWms;                 // api_key_wms (never logged or shown)
    std::string TiposProdutoVendaveis = "1,2,3,7,8,A";
    bool PodeCadProdSemNCM = false;        // pode_cad_prod_sem_ncm
    bool AuditarAltPrecosProduto = false;  // auditar_alt_precos_produto
    bool ReservarPedidoNoSalvar = false;   // reservar_pedido_no_salvar
    bool ReservarOSNoSalvar = false;       // reservar_os_no_salvar
    std::string MetodoArred;               // metodo_arred ("A": ABNT rounding)

    // ---- current company (TEmpresas) ----
    std::string CodEmpresa;  // acodempresa
    std::string CRT;         // tax regime ("3": normal)

    // ---- logged user (TUsuarios) ----
    int CodUsuario = 0;
    // True when the logged user holds the permission key; unset: no right.
    std::function<bool(const std::string& chave)> TemPermissao;

    // ---- system log (GetSysEventLogger / ISysEventLogger) ----
    // Writes one line of the given event type for the logged user and the
    // station, in the given database and transaction (null: the process-wide
    // connection and its default transaction). Unset: the line is only
    // written to the diagnostic log at DEBUG level.
    std::function<void(int tipo, const std::string& texto, db::Database* database, db::Transaction* transaction)>
        GravarLogSistema;

    // ---- status window (TfrmDlgStatus) ----
    // Shows a non-modal status text and returns what closes it. Unset: nothing is shown.
    std::function<std::function<void()>(const std::string& mensagem)> ExibirStatus;
};

// The process-wide context.
TContextoProdutos& ContextoProdutos();

// Helpers over the context.
bool TemPermissao(const std::string& chave);
void GravarLogSistema(int tipo, const std::string& texto, db::Database* database = nullptr,
                      db::Transaction* transaction = nullptr);

}  // namespace brevanto
