#pragma once
// The start-up sequence and the main data module.
//
// LerLocalizacaoDados reads where the database is from the station settings
// file; Tdm1's creation runs the start-up sequence that connects, registers the
// run in MON_ATTACHMENTS, checks the station's clock, the quote-validity
// parameter and the database's version, loads the company parameters, creates
// the process-wide business objects, checks the station and queues the
// month-end inventory; its destruction stamps the run's exit and frees what the
// sequence made. Any exception of the sequence ends it at once: it is logged and
// shown by Tdm1's application-wide handler, the later steps do not run and
// InicializacaoConcluida stays false, so the program ends without a logon.
//
// Pluggable steps. The business objects of the companies, users, postal codes,
// customers, products and accounts, and the station check, live above this
// unit; each joins the sequence by registering its step here
// (RegistrarPassoInicializacao), with the function that makes its process-wide
// object and the one that frees it. A step nobody registered is left out.
//
// The screens install what the sequence shows (the error box, message boxes,
// the splash of uSplash.h) and how the application is told to end
// (SetServicosInicializacao); without them messages go to the standard error.
//
// User-interface thread only.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "rtl/DateTime.h"

namespace core {
class TPermissoes;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

class Tdm1;

// ---- process-wide values -------------------------------------------------------------

// The postal-code database's path and server name followed by ":" (read and
// kept; nothing uses them).
extern std::string CaminhoBancoDadosCeps;
extern std::string ServidorBancoDadosCeps;
// This run's row of MON_ATTACHMENTS (0 until the row is written).
extern std::int32_t MonAttachmentId;
// Stamps the logged user (name and code) and the company on this run's
// MON_ATTACHMENTS row (MonAttachmentId), in a session of its own on the
// connection, committed at once. An error is logged, not raised: the stamp
// never stops a logon.
class TConnection;
void CarimbarUsuarioNaExecucao(TConnection& conexao, const std::string& nomeUsuario, std::int32_t codUsuario,
                               const std::string& codEmpresa);
// The current company's state code and that state's sale ICMS rate (REGIOES);
// set by the sequence when the companies object exists.
extern std::string UFEmpresaInicializacao;
extern double AliquotaICMSVendaUF;

// The product-photo services factory of the service clients.
class IProductImagesServicesFactory;
extern std::shared_ptr<IProductImagesServicesFactory> ProductImagesServicesFactory;
// Makes the factory from the WMS end point and its API key; installed by the
// service clients. Without it no factory is made.
using TCriadorProductImagesServicesFactory = std::function<std::shared_ptr<IProductImagesServicesFactory>(
    const std::string& endPoint, const std::string& apiKey)>;
void SetCriadorProductImagesServicesFactory(TCriadorProductImagesServicesFactory criador);

// ---- station settings location ----------------------------------------------------------

// Reads section "Data Location" of "bv_config.ini" in the program's folder.
// A missing file raises the run time's base exception "Arquivo de configurações
// (bv_config.ini) não encontrado". Sets ArquivoConfigLocal, ServidorBancoDados
// ("servername" + ":") and CaminhoBancoDados ("brevanto"); writes an empty
// "brevanto" when the key is absent. An empty or absent "servername" is written
// back as "localhost", and this run uses "localhost" too. Returns true.
bool LerLocalizacaoDados();
// The same for the settings file in the given folder.
bool LerLocalizacaoDados(const std::string& pastaPrograma);

// ---- pluggable steps ------------------------------------------------------------------------

// The steps that create process-wide business objects, in the sequence's order.
enum class TPassoInicializacao {
    Empresas,        // TEmpresas, its list opened (the current company's row current)
    Usuarios,        // TUsuarios, its permissions-loaded event set to Tdm1::AplicarPermissoesUsuario
    CEPS,            // TCEPS
    Clientes,        // TClientes
    Produtos,        // TProdutos
    Contas,          // TContas
    ValidarEstacao,  // TEstacoes.ValidarEstacao with LocalConfig().EstacaoID()
    SetorProdutos,   // the products object's stock sector set to 1
};
// Registers (or replaces) a step: `executar` makes and keeps the process-wide
// object; `liberar`, when given, frees it (Tdm1's destruction calls it for
// every step that ran, in the order accounts, products, customers, postal
// codes, users, then after the parameters the companies).
void RegistrarPassoInicializacao(TPassoInicializacao passo, std::function<void(Tdm1&)> executar,
                                 std::function<void()> liberar = {});
bool PassoRegistrado(TPassoInicializacao passo);
// Forgets every registered step (tests).
void RemoverPassosInicializacao();

// ---- what the screens and the application provide --------------------------------------------

struct TServicosInicializacao {
    // The standard error box of an exception.
    std::function<void(const std::exception& e)> MostrarExcecao;
    // A message box with the error icon and an Ok button.
    std::function<void(const std::string& texto, const std::string& titulo)> MostrarMensagemErro;
    // MostrarErro: caption "Erro", error icon.
    std::function<void(const std::string& texto)> MostrarErro;
    // Tells the application to end once control returns to the message loop.
    std::function<void()> TerminarAplicacao;
    // Puts the mouse cursor back to the default.
    std::function<void()> RestaurarCursor;
};
// Installs the services (empty members fall back to the standard error).
void SetServicosInicializacao(TServicosInicializacao servicos);

// The password check of the users object, on the database and transaction
// Tdm1 gives (the program's): whether the user exists and the password is that
// user's, and the user's name.
using TVerificarSenhaUsuario =
    std::function<bool(db::Database* database, db::Transaction* transacao, const std::string& usuario,
                       const std::string& senha, std::string& nomeUsuario)>;
void SetVerificadorSenhaUsuario(TVerificarSenhaUsuario verificador);

// ---- the main data module ---------------------------------------------------------------------

class Tdm1 {
public:
    // Runs the start-up sequence (dm1Create); an exception of the sequence goes
    // to ApplicationEvents1Exception.
    Tdm1();
    // DataModuleDestroy.
    ~Tdm1();
    Tdm1(const Tdm1&) = delete;
    Tdm1& operator=(const Tdm1&) = delete;

    // The application-wide exception handler: restores the cursor, logs the
    // message at ERROR and shows the standard error box (nothing for the silent
    // abort).
    void ApplicationEvents1Exception(const std::exception& e);
    // The password dialog's validation.
    void qvPwdDlgValidate(const std::string& usuario, const std::string& senha, bool& valido,
                          std::string& nomeRetornado);
    // Permissions-loaded handler of the users object: the customer search
    // shows phone numbers to users holding "VER_FONECEL_CLI".
    void AplicarPermissoesUsuario(const core::TPermissoes* permissoes);
    // The most width of a hint, in pixels.
    static constexpr int LarguraMaximaDica = 200;

    // Whether the sequence told the application to end.
    bool TerminacaoSolicitada() const { return terminar_; }

    // Where the objects the sequence makes work: the program's connection's
    // database and default transaction (null while there is no connection).
    // The sequence's steps hand them to the business objects they make.
    db::Database* BancoDoPrograma() const;
    db::Transaction* TransacaoDoPrograma() const;

    // The clock check: raises core::EValidationError when the whole minutes
    // between the two moments are not 0.
    static void VerificarHoraEstacao(rtl::TDateTime servidor, rtl::TDateTime local);

private:
    void dm1Create();
    void DataModuleDestroy();
    void RegistrarExecucao();
    void ExecutarPasso(TPassoInicializacao passo);
    void TerminarAplicacao();

    bool terminar_ = false;
    bool criouConexao_ = false;
    bool criouConfig_ = false;
    bool executados_[8] = {};
};

}  // namespace brevanto
