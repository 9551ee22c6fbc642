#pragma once
// The users of the logon and the authorisation on the program's users object
// (brevanto::TUsuarios): each call positions an own object on the user by
// code, so that what is checked is the row read now (the password check that
// follows a look-up uses the row that look-up read). Both adapters work on
// the database and transaction they are given; changes commit that
// transaction keeping its context.
#include <memory>

#include "uCredenciais.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {
class TUsuarios;
class TVendedores;
}  // namespace brevanto

namespace forms {

class TUsuariosCredenciaisBrevanto final : public IUsuariosCredenciais {
public:
    // On the database and transaction (both outlive this object).
    TUsuariosCredenciaisBrevanto(db::Database& database, db::Transaction& transacao);
    ~TUsuariosCredenciaisBrevanto() override;

    std::optional<TUsuarioEncontrado> Localizar(std::int32_t codigo) override;
    db::TTamanhoColuna ColunaCodigo() override;
    bool ConferirSenha(std::int32_t codigo, const std::string& senha) override;
    // On the row the object holds when it is that user's (read by the
    // Localizar just before); otherwise as ConferirSenha.
    bool ConferirSenhaLocalizado(const TUsuarioEncontrado& usuario, const std::string& senha) override;
    // Reads the user's rights with the row (the other calls read no rights).
    bool TemPermissao(std::int32_t codigo, const std::string& chave) override;
    // Stores the hash (TCustomUsuarios::SetASenha), saves and commits keeping
    // the transaction's context; a failure rolls back the same way and raises.
    void GravarSenha(std::int32_t codigo, const std::string& novaSenha) override;
    // brevanto::TSenhasProvisorias in the transaction, committed keeping its
    // context (rolled back the same way and raised again on failure).
    rtl::TDateTime GravarSenhaProvisoria(std::int32_t codigo, const std::string& senha) override;
    void DescartarSenhaProvisoria(std::int32_t codigo, const std::string& senha) override;
    void AnularSenhaProvisoria(const TUsuarioEncontrado& usuario) override;
    // The same; a password that was the pending one writes the system-log
    // row of the change (type 4, naming that user: nobody is logged on yet)
    // with it, and the object reads the user's row again.
    bool UsarSenhaProvisoria(const TUsuarioEncontrado& usuario, const std::string& senha) override;
    // The row's photo (TPessoas::CarregarFoto); empty without one.
    std::string Foto(std::int32_t codigo) override;

    brevanto::TUsuarios& Usuarios() { return *usuarios_; }

private:
    db::Transaction* transacao_ = nullptr;
    std::unique_ptr<brevanto::TUsuarios> usuarios_;
};

// The salespeople of the salesperson-password dialogs on the program's
// salespeople object (brevanto::TVendedores), an own one per dialog.
class TVendedoresSenhaBrevanto final : public IVendedoresSenha {
public:
    // On the database and transaction (both outlive this object).
    TVendedoresSenhaBrevanto(db::Database& database, db::Transaction& transacao);
    ~TVendedoresSenhaBrevanto() override;

    std::optional<TVendedorEncontrado> Localizar(std::int32_t codigo) override;
    db::TTamanhoColuna ColunaCodigo() override;
    bool ConferirSenha(std::int32_t codigo, const std::string& senha) override;
    // Stores the hash, saves and commits the transaction keeping its context
    // (rolled back the same way and raised again on failure).
    void GravarSenha(std::int32_t codigo, const std::string& novaSenha) override;
    // The system-log row (logged user, this station), committed the same way.
    void RegistrarLog(std::uint8_t tipo, const std::string& texto) override;

    brevanto::TVendedores& Vendedores() { return *vendedores_; }

private:
    db::Transaction* transacao_ = nullptr;
    std::unique_ptr<brevanto::TVendedores> vendedores_;
};

}  // namespace forms
