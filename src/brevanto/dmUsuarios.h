#pragma once
// The program's users (USUARIOS rows of type "U") and their rights.
//
// TCustomUsuarios reads and writes users, keeps the current row's rights in
// Permissoes (reloaded whenever the main dataset lands on a row with a code,
// while the loading switch is on) and the user's group memberships
// (qryGrupos, written with the user). TUsuarios is the concrete object for
// rows of type "U". The start-up sequence makes the process-wide instance
// (Usuarios), which the logon positions on the logged user; every rights test
// of the program asks its Permissoes.
//
// Passwords: SetASenha stores a salted PBKDF2 hash (uSenhas); ConferirSenha
// compares a typed password with it in constant time. A row still holding the
// previous program's scrambled form is checked against it once and then holds
// the hash (TSenhas::ConferirEMigrar, in a transaction of its own). No password
// is ever read back, logged or shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "db/Query.h"
#include "ov_api/uPermissoes.h"
#include "rtl/StringList.h"
#include "uPessoas.h"

namespace brevanto {

class TCustomUsuarios : public TPessoas {
public:
    using TNotifyEvent = std::function<void(TCustomUsuarios&)>;

    TCustomUsuarios(db::Database* database, db::Transaction* transaction);
    ~TCustomUsuarios() override;

    // The memberships of the current user: usuario_id, grupo_id and the
    // group's anomeusuario, protegido and tipo (read only).
    db::TIBQuery qryGrupos;
    db::TIBUpdateSQL updGrupos;

    rtl::Variant GetCodigo() override;
    std::string GetNome() override;
    void SetCodigo(const rtl::Variant& valor) override;
    void SetNome(const std::string& valor) override;
    // Sets the type columns of a new row.
    virtual void DefinirTipo() = 0;

    // The WHERE list holds only "ANOMEUSUARIO = '<name in upper case>'" (any
    // company, any type).
    bool AbrirPorNome(const std::string& nome);

    // Stores the hash of the password in ASENHA.
    void SetASenha(const std::string& senha);
    // Whether the typed password is the current row's (constant-time compare).
    bool ConferirSenha(const std::string& senha);
    bool GetLSupervisor();
    bool GetInativo();

    // The rights of the current row's user.
    core::TPermissoes& Permissoes() { return permissoes_; }
    // Loads the rights of the current row (see dmUsuarios.cpp for the rules).
    void CarregarPermissoes();
    // CarregarPermissoes, then the loaded-rights handler when one is set.
    void AtualizarPermissoes();
    void SetOnPermissoesCarregadas(TNotifyEvent handler) { onPermissoesCarregadas_ = std::move(handler); }
    void SetCarregarPermissoes(bool valor) { carregarPermissoes_ = valor; }
    bool GetCarregarPermissoes() const { return carregarPermissoes_; }

    // The statement that reads the rights of a user and of the user's groups.
    static const char* SqlPermissoes();

protected:
    // Whether a type "U" row with the name exists (any company), in the
    // module's transaction.
    bool ExisteNomeNaTransacao(const std::string& nome);

private:
    void Montar();
    core::TPermissoes permissoes_;
    bool carregarPermissoes_ = true;
    TNotifyEvent onPermissoesCarregadas_;
    std::string senhaSalva_;
};

class TUsuarios : public TCustomUsuarios {
public:
    using TCustomUsuarios::TCustomUsuarios;

    // WHERE "ACODEMPRESA = '<company>'", "TIPO = 'U'" and "ACODUSUARIO = <code>"
    // ("ACODUSUARIO IS NULL" for Null).
    bool Localizar(const rtl::Variant& chave) override;
    // WHERE "ACODEMPRESA= '<company>'" and "TIPO = 'U'", ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // Type "U" rows with the code, any company.
    bool Existe(const rtl::Variant& chave) override;
    void DefinirTipo() override;
    rtl::Variant GetCod_Vendedor();

    // These read in the database and transaction given.
    // Whether a type "U" row with the name exists.
    static bool ExisteNome(db::Database& banco, db::Transaction& transacao, const std::string& nome);
    // The name of the user with the code (cleared first); false when not found.
    static bool NomeDoUsuario(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo,
                              std::string& nome);
    // The names of the supervisors (bit 1) and/or cash supervisors (bit 2).
    static void ListarSupervisores(db::Database& banco, db::Transaction& transacao, rtl::TStringList& lista,
                                   std::int32_t flags);
};

// The process-wide users object (made and freed by the start-up sequence).
extern std::unique_ptr<TUsuarios> Usuarios;

// The logged user's code: the process-wide users object's current row; 0 when
// there is none.
std::int32_t UsuarioLogado();
// Makes the process-wide object answer the logged user's code to
// uObjetosGlobais (CodigoUsuarioLogado); installed at load and again by the
// start-up step that makes the object.
void InstalarProvedorUsuarioLogado();

}  // namespace brevanto
