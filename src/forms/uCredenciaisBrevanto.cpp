/*
 * Answers the credential interfaces from the database through a users object and a salespeople
 * object, positioned on a row by code. A look-up leaves its row loaded and the password check
 * right after it can reuse that row, so the order of calls matters. Writes run in the given
 * transaction and end in a retaining commit or, on an exception, a retaining rollback before the
 * exception goes on to the caller. A commit here also commits whatever else is pending in that
 * transaction.
 */
#include "uCredenciaisBrevanto.h"

#include "brevanto/dmUsuarios.h"
#include "brevanto/dmVendedores.h"
#include "brevanto/uLogSistema.h"
#include "brevanto/uSenhasProvisorias.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "ov_api/uPermissoes.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"

namespace forms {

namespace {

// Runs f and commits; a failing commit is handled like a failing f. InTransaction is asked first
// so that no rollback is tried on a closed transaction and the first error is the one raised
// again.
template <class F>
void NaTransacao(db::Transaction& t, F&& f) {
    try {
        f();
        t.CommitRetaining();
    } catch (...) {
        if (t.InTransaction()) t.RollbackRetaining();
        throw;
    }
}

// Whether the object holds, unchanged, the row of the user with the code.
bool NaLinha(brevanto::TUsuarios& usuarios, std::int32_t codigo) {
    db::TDataSet& ds = usuarios.DataSet();
    // Any state but browse means an edit or insert may be under way, so the buffer could differ
    // from the stored row.
    if (!ds.Active() || ds.IsEmpty() || ds.State() != db::dsBrowse) return false;
    const rtl::Variant v = usuarios.GetCodigo();
    return !v.IsNull() && !v.IsEmpty() && v.AsInteger() == codigo;
}

}  // namespace

TUsuariosCredenciaisBrevanto::TUsuariosCredenciaisBrevanto(db::Database& database, db::Transaction& transacao)
    : transacao_(&transacao), usuarios_(std::make_unique<brevanto::TUsuarios>(&database, &transacao)) {
    // Only TemPermissao needs the rights: it reads them for its own look-up.
    usuarios_->SetCarregarPermissoes(false);
    // Nothing here reads or writes the user's groups.
    usuarios_->qryGrupos.SetDataSource(nullptr);
}

TUsuariosCredenciaisBrevanto::~TUsuariosCredenciaisBrevanto() = default;

db::TTamanhoColuna TUsuariosCredenciaisBrevanto::ColunaCodigo() {
    if (!usuarios_->Database() || !usuarios_->Transaction()) return {};
    return db::TamanhoColuna(*usuarios_->Database(), *usuarios_->Transaction(), "USUARIOS", "ACODUSUARIO");
}

// The code returned is the argument; the other fields come from the row, which stays loaded for
// ConferirSenhaLocalizado.
std::optional<TUsuarioEncontrado> TUsuariosCredenciaisBrevanto::Localizar(std::int32_t codigo) {
    if (!usuarios_->Localizar(rtl::Variant(codigo))) return std::nullopt;
    TUsuarioEncontrado u;
    u.codigo = codigo;
    u.nome = usuarios_->GetNome();
    u.inativo = usuarios_->GetInativo();
    u.email = usuarios_->GetEmail();
    return u;
}

bool TUsuariosCredenciaisBrevanto::ConferirSenha(std::int32_t codigo, const std::string& senha) {
    if (!usuarios_->Localizar(rtl::Variant(codigo))) return false;
    return usuarios_->ConferirSenha(senha);
}

bool TUsuariosCredenciaisBrevanto::ConferirSenhaLocalizado(const TUsuarioEncontrado& usuario,
                                                           const std::string& senha) {
    // Another call, such as Foto for someone else, may have moved the object; comparing then would
    // test a different person's password.
    if (!NaLinha(*usuarios_, usuario.codigo)) return ConferirSenha(usuario.codigo, senha);
    return usuarios_->ConferirSenha(senha);
}

bool TUsuariosCredenciaisBrevanto::TemPermissao(std::int32_t codigo, const std::string& chave) {
    // The destructor switches the rights off again on each way out, the early return and an
    // exception included; otherwise later look-ups would go on loading them.
    struct TComDireitos {
        brevanto::TUsuarios& u;
        ~TComDireitos() { u.SetCarregarPermissoes(false); }
    } comDireitos{*usuarios_};
    // Must precede Localizar, since the rights are read with the row.
    usuarios_->SetCarregarPermissoes(true);
    if (!usuarios_->Localizar(rtl::Variant(codigo))) return false;
    return core::HasPermission(usuarios_->Permissoes(), chave);
}

std::string TUsuariosCredenciaisBrevanto::Foto(std::int32_t codigo) {
    if (!usuarios_->Localizar(rtl::Variant(codigo))) return {};
    // CarregarFoto hands its bytes to a bitmap interface; this local one just keeps them, and
    // dados stays empty when nothing is loaded.
    struct TBytes final : brevanto::IBitmap {
        std::string dados;
        void LoadFromBytes(const std::string& d) override { dados = d; }
    } bytes;
    usuarios_->CarregarFoto(bytes);
    return bytes.dados;
}

void TUsuariosCredenciaisBrevanto::GravarSenha(std::int32_t codigo, const std::string& novaSenha) {
    if (!usuarios_->Localizar(rtl::Variant(codigo))) return;
    try {
        usuarios_->Edit();
        usuarios_->SetASenha(novaSenha);
        usuarios_->Gravar();
        transacao_->CommitRetaining();
    } catch (...) {
        if (transacao_->InTransaction()) transacao_->RollbackRetaining();
        throw;
    }
}

rtl::TDateTime TUsuariosCredenciaisBrevanto::GravarSenhaProvisoria(std::int32_t codigo, const std::string& senha) {
    // The date is returned only after the commit; a failure raises, so the caller gets no validity
    // for a password that was not stored.
    rtl::TDateTime validade = 0;
    NaTransacao(*transacao_, [&] {
        validade = brevanto::TSenhasProvisorias::Gravar(*usuarios_->Database(), *transacao_, codigo, senha);
    });
    return validade;
}

void TUsuariosCredenciaisBrevanto::DescartarSenhaProvisoria(std::int32_t codigo, const std::string& senha) {
    // Passing the password limits the removal to that one: the password of a newer request stays
    // pending.
    NaTransacao(*transacao_,
                [&] { brevanto::TSenhasProvisorias::Descartar(*usuarios_->Database(), *transacao_, codigo, senha); });
}

void TUsuariosCredenciaisBrevanto::AnularSenhaProvisoria(const TUsuarioEncontrado& usuario) {
    // No password is passed here, so whichever temporary one is pending goes.
    NaTransacao(*transacao_,
                [&] { brevanto::TSenhasProvisorias::Descartar(*usuarios_->Database(), *transacao_, usuario.codigo); });
}

bool TUsuariosCredenciaisBrevanto::UsarSenhaProvisoria(const TUsuarioEncontrado& usuario, const std::string& senha) {
    bool usada = false;
    try {
        usada = brevanto::TSenhasProvisorias::Usar(*usuarios_->Database(), *transacao_, usuario.codigo, senha);
        if (!usada) return false;
        // The log row joins the same transaction, so the new password and its record are committed
        // or rolled back together.
        brevanto::GravarLogSistemaDoUsuarioNaTransacao(
            rtl::Format("A senha provisória enviada por email ao usuário (%.3d-%s) passou a ser a sua senha",
                        usuario.codigo, usuario.nome),
            4, usuario.codigo, *transacao_);
        transacao_->CommitRetaining();
    } catch (...) {
        if (transacao_->InTransaction()) transacao_->RollbackRetaining();
        throw;
    }
    // The row the object holds had the old password.
    usuarios_->Localizar(rtl::Variant(usuario.codigo));
    return true;
}

TVendedoresSenhaBrevanto::TVendedoresSenhaBrevanto(db::Database& database, db::Transaction& transacao)
    : transacao_(&transacao), vendedores_(std::make_unique<brevanto::TVendedores>(&database, &transacao)) {}

TVendedoresSenhaBrevanto::~TVendedoresSenhaBrevanto() = default;

db::TTamanhoColuna TVendedoresSenhaBrevanto::ColunaCodigo() {
    if (!vendedores_->Database() || !vendedores_->Transaction()) return {};
    return db::TamanhoColuna(*vendedores_->Database(), *vendedores_->Transaction(), "VENDEDORES", "ACODVENDEDOR");
}

std::optional<TVendedorEncontrado> TVendedoresSenhaBrevanto::Localizar(std::int32_t codigo) {
    if (!vendedores_->Localizar(rtl::Variant(codigo))) return std::nullopt;
    return TVendedorEncontrado{codigo, vendedores_->GetNome()};
}

bool TVendedoresSenhaBrevanto::ConferirSenha(std::int32_t codigo, const std::string& senha) {
    if (!vendedores_->Localizar(rtl::Variant(codigo))) return false;
    return vendedores_->ConferirSenha(senha);
}

void TVendedoresSenhaBrevanto::GravarSenha(std::int32_t codigo, const std::string& novaSenha) {
    // The look-up stays outside the transaction helper: an unknown code leaves without writing or
    // committing anything.
    if (!vendedores_->Localizar(rtl::Variant(codigo))) return;
    NaTransacao(*transacao_, [&] {
        vendedores_->Edit();
        vendedores_->SetASenha(novaSenha);
        vendedores_->Gravar();
    });
}

void TVendedoresSenhaBrevanto::RegistrarLog(std::uint8_t tipo, const std::string& texto) {
    // Commits by itself, so the row of a refused password change is kept although nothing else was
    // stored.
    NaTransacao(*transacao_, [&] { brevanto::GravarLogSistemaNaTransacao(texto, tipo, *transacao_); });
}

}  // namespace forms
