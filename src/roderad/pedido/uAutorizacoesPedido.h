#pragma once
// The rights and authorisations of the order window through the dialog
// service: the logged user's own rights answer at once; otherwise a user who
// holds the key (or a supervisor, for the supervisor's password) is chosen
// from a list and types the password in the password prompt, checked against
// the stored credentials at each Ok through the program's guard of passwords
// (brevanto::TTentativasSenha: a wrong one is counted for that user across
// the boxes and their reopenings, written to the system log, and makes the
// next try for him wait); a refused password is said in an error box
// (kSenhaInvalida) and the prompt stays open for another try (three in all).
// The window may put the full
// authorisation dialog in place of the prompt (dialogoAutorizacao).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uAmbienteEditorPedido.h"

namespace brevanto {
class TTentativasSenha;
}

namespace roderad {

// The refusal of a wrong password.
extern const char* const kSenhaInvalida;

struct TUsuarioAutorizador {
    std::int32_t codigo = 0;
    std::string nome;
    bool supervisor = false;
    std::vector<std::string> chaves;  // the permission keys the user holds
};

class IUsuariosAutorizacao {
public:
    virtual ~IUsuariosAutorizacao() = default;
    // The active users who may authorise.
    virtual std::vector<TUsuarioAutorizador> Usuarios() = 0;
    // The password is the stored one of that user (constant-time compare).
    virtual bool ConferirSenha(std::int32_t codigo, const std::string& senha) = 0;
};

class TAutorizacoesPedido : public IAutorizacoesPedido {
public:
    // `tentativas`: the guard of the passwords (none: the program's).
    TAutorizacoesPedido(std::function<bool(const std::string& chave)> temPermissao, bool usuarioSupervisor,
                        std::shared_ptr<IUsuariosAutorizacao> usuarios,
                        brevanto::TTentativasSenha* tentativas = nullptr);

    bool TemPermissao(const std::string& chave) override;
    std::optional<TAutorizacao> Autorizar(const std::string& chave, const std::string& mensagem) override;
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string& motivo) override;

    // The logged user's name: a supervisor who is not asked for the password
    // is named as the one who authorised.
    std::string nomeUsuario;
    // In place of the password prompt for Autorizar (the window's dialog).
    std::function<std::optional<TAutorizacao>(const std::string& chave, const std::string& mensagem)>
        dialogoAutorizacao;

private:
    std::optional<TAutorizacao> Perguntar(const std::string& caption, const std::string& motivo,
                                          const std::vector<TUsuarioAutorizador>& lista);

    std::function<bool(const std::string&)> temPermissao_;
    bool usuarioSupervisor_;
    std::shared_ptr<IUsuariosAutorizacao> usuarios_;
    brevanto::TTentativasSenha* tentativas_;
};

}  // namespace roderad
