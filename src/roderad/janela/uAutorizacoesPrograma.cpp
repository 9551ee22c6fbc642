// The program's rights and authorisations, on its database and logged user.
#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uAutorizacoesPedido.h"

#include "uAutorizacoesPrograma.h"

#include "forms/fmDlgAutorizacao.h"
#include "forms/uCredenciaisBrevanto.h"
#include "ov_api/uPermissoes.h"

namespace roderad {

namespace {

// The users who may authorise, read from the program's database; their
// passwords are checked by the users object (stored salted hash).
class TUsuariosAutorizacaoBanco final : public IUsuariosAutorizacao {
public:
    // The connection is borrowed, not owned, so it must outlive this object. It may be null: the
    // list then comes back empty and every password is refused.
    explicit TUsuariosAutorizacaoBanco(brevanto::TConnection* conexao) : conexao_(conexao) {}
    std::vector<TUsuarioAutorizador> Usuarios() override {
        std::vector<TUsuarioAutorizador> r;
        if (!conexao_) return r;
        // Columns are read below by position, so the select list and the indexes 0 to 3 must
        // change together. The coalesce calls settle nulls: a user with null inativo counts as
        // active, and one with null tipo counts as 'U'; an inactive user or one of another tipo is
        // not listed.
        db::Statement& st = db::Open(conexao_->Database(), conexao_->Transaction(),
                                     "select acodusuario, anomeusuario, lsupervisor, lsupervisordecx from usuarios "
                                     "where coalesce(inativo, 'F') <> 'T' and coalesce(tipo, 'U') = 'U' order by "
                                     "anomeusuario");
        while (st.Fetch()) {
            TUsuarioAutorizador u;
            u.codigo = st.Value(0).AsInteger();
            // A null name is listed as an empty string instead of dropping the user.
            u.nome = st.Value(1).IsNull() ? std::string() : st.Value(1).AsString();
            // Supervisors and cash supervisors answer for the supervisor's password.
            u.supervisor = (!st.Value(2).IsNull() && st.Value(2).AsString() == "T") ||
                           (!st.Value(3).IsNull() && st.Value(3).AsString() == "T");
            r.push_back(std::move(u));
        }
        st.Close();
        return r;
    }
    bool ConferirSenha(std::int32_t codigo, const std::string& senha) override {
        // Checked on the connection the users were listed from.
        if (!conexao_) return false;
        // Built at the first password check and kept for later ones, so listing the users alone
        // never creates it.
        if (!credenciais_)
            credenciais_ =
                std::make_unique<forms::TUsuariosCredenciaisBrevanto>(conexao_->Database(), conexao_->Transaction());
        return credenciais_->ConferirSenha(codigo, senha);
    }

private:
    brevanto::TConnection* conexao_;
    std::unique_ptr<forms::IUsuariosCredenciais> credenciais_;
};

}  // namespace

std::shared_ptr<IAutorizacoesPedido> AutorizacoesDoPrograma(brevanto::TConnection* conexao,
                                                            brevanto::TUsuarios* usuarios,
                                                            brevanto::TTentativasSenha* tentativas) {
    // The rights test runs the lambda at each question and so reads the user's permissions as they
    // are then, while the supervisor flag is read once, here. The lambda holds the raw usuarios
    // pointer, so that object must outlive the returned one; a null pointer answers no to every
    // key.
    auto a = std::make_shared<TAutorizacoesPedido>(
        [usuarios](const std::string& chave) { return usuarios && core::HasPermission(usuarios->Permissoes(), chave); },
        usuarios && usuarios->GetLSupervisor(), std::make_shared<TUsuariosAutorizacaoBanco>(conexao), tentativas);
    if (usuarios) a->nomeUsuario = usuarios->GetNome();
    // The dialog gets the same tentativas as the supervisor's password path, so both work on one
    // attempts object, which must stay alive as long as this callback can run.
    a->dialogoAutorizacao = [tentativas](const std::string& chave,
                                         const std::string& mensagem) -> std::optional<TAutorizacao> {
        TAutorizacao r;
        // Autorizar fills the code and name of r; when it returns false the caller gets nullopt
        // and whatever was written in r is discarded.
        if (!forms::TfrmDlgAutorizacao::Autorizar(chave, r.codigo, r.nome, mensagem, tentativas)) return std::nullopt;
        return r;
    };
    return a;
}

}  // namespace roderad
