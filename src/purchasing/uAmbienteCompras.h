#pragma once
// What purchasing needs of the program: the company's and the station's
// settings the purchase requests and quotations follow, and, for the screens
// and the purchasing service, where they work and the logged user's rights.
// Padrao fills these from the program's own objects (the start-up's
// registration of the purchasing service calls it at each operation). The
// logged user's code and the current company recorded on the rows come, as
// for the system log and the numbering under them, from the program's one
// provider of each.
#include <cstdint>

namespace core {
class TPermissoes;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

struct TConfigCompras {
    // TConfig's ReferenciaOuCodigo and QtdeDigCodProduto, and the station's
    // UsarCodBarras: how a typed product code is stored.
    bool referenciaOuCodigo = false;
    bool usarCodBarras = false;
    std::int32_t qtdeDigCodProduto = 0;
    // TConfig's AprovarSolicitCompraAuto: requests (not "N") are approved when written.
    bool aprovarSolicitCompraAuto = false;
    // TConfig's EnviarSolicCmpAutoCotacao: requests (not "N") go to the automatic quotation.
    bool enviarSolicCmpAutoCotacao = false;
    // TConfig's PermiteEmissaoRomaneio: the stock sector the quotation lines
    // read is 1001 (separate fiscal stock), else 1.
    bool permiteEmissaoRomaneio = false;
    // TConfig's DiasValidadeCotacao: days from now to a new quotation's end.
    int diasValidadeCotacao = 0;
    // TConfig's TipoIncFornAutoCotacao: the rule of the candidate suppliers of a new line.
    int tipoIncFornAutoCotacao = 0;
    // TConfig's CodCliente: the customer personalization (some call the line
    // observation "Aplicação").
    std::int32_t codCliente = 0;
    // The setting "cotacao.permitir_alterar_preco".
    bool permitirAlterarPreco = false;

    // The process-wide configuration, station settings and application settings
    // (without a configuration loaded, its values stay at their defaults).
    static TConfigCompras Padrao();
};

struct TAmbienteCompras {
    // Where the screens read and the requests are written (both required).
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    TConfigCompras config;
    // The logged user's rights (none: no product search) and code (whose name
    // the send-item dialog shows when the caller gives no requester).
    const core::TPermissoes* permissoes = nullptr;
    std::int32_t usuario = 0;
    // The setting "roderad.forcar_envio_solicitacao_compras": the request
    // screens cannot be dismissed without sending.
    bool forcarEnvio = false;

    // The process-wide connection and its default transaction, the logged
    // user and the settings of TConfigCompras::Padrao.
    static TAmbienteCompras Padrao();
};

}  // namespace brevanto
