#pragma once
// TfrmDlgAutorizacao: the supervisor authorisation with the product band.
// Autorizar shows it for one permission key of the catalog and hands back the
// authorising user's code and name.
#include "fmDlgCustomAutorizacao.h"

namespace forms {

class TfrmDlgAutorizacao : public TfrmDlgCustomAutorizacao {
    Q_OBJECT
public:
    TfrmDlgAutorizacao(const std::string& chave, std::unique_ptr<IUsuariosCredenciais> usuarios,
                       QWidget* parent = nullptr, brevanto::TTentativasSenha* tentativas = nullptr);

    // A key not in the catalog raises core::EValidationError "Permissão não
    // cadastrada: %s" before any window opens. True when one of `usuarios`
    // holding the right authorised; his code and name go to the out-parameters.
    // `tentativas`: the guard of the passwords (none: the program's).
    static bool Autorizar(std::unique_ptr<IUsuariosCredenciais> usuarios, const std::string& chave, int& codigoUsuario,
                          std::string& nomeUsuario, const std::string& mensagem,
                          brevanto::TTentativasSenha* tentativas = nullptr);
    // The same with the program's users (UsuariosPadrao).
    static bool Autorizar(const std::string& chave, int& codigoUsuario, std::string& nomeUsuario,
                          const std::string& mensagem, brevanto::TTentativasSenha* tentativas = nullptr);
};

}  // namespace forms
