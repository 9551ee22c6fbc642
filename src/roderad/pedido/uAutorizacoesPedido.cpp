/*
 * Decides who may authorise an action in the order window and gets that person's password.
 * Autorizar keeps the users holding a key and SolicitarSenhaSupervisor keeps the supervisors; both
 * pass their list to Perguntar, which runs the prompt. An empty result means that nobody
 * authorised, whether the prompt was cancelled, the tries ran out or no user qualified.
 */
#include "uAutorizacoesPedido.h"

#include <algorithm>

#include "brevanto/uTentativasSenha.h"
#include "ui/DialogService.h"

namespace roderad {

const char* const kSenhaInvalida =
    "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente novamente";

TAutorizacoesPedido::TAutorizacoesPedido(std::function<bool(const std::string&)> temPermissao, bool usuarioSupervisor,
                                         std::shared_ptr<IUsuariosAutorizacao> usuarios,
                                         brevanto::TTentativasSenha* tentativas)
    : temPermissao_(std::move(temPermissao)),
      usuarioSupervisor_(usuarioSupervisor),
      usuarios_(std::move(usuarios)),
      tentativas_(tentativas) {}

// Without a permission function the answer is no.
bool TAutorizacoesPedido::TemPermissao(const std::string& chave) { return temPermissao_ && temPermissao_(chave); }

std::optional<TAutorizacao> TAutorizacoesPedido::Perguntar(const std::string& caption, const std::string& motivo,
                                                           const std::vector<TUsuarioAutorizador>& lista) {
    // With nobody to choose from, no prompt is opened and the request counts as refused.
    if (lista.empty()) return std::nullopt;
    ui::PasswordRequest pedido;
    pedido.caption = caption;
    pedido.purpose = motivo;
    for (const auto& u : lista) pedido.users.push_back(u.nome);
    std::optional<TAutorizacao> quem;
    brevanto::TTentativasSenha& guarda = tentativas_ ? *tentativas_ : brevanto::TentativasSenha();
    // The callback holds references to locals of this call, such as quem and lista, so it must not
    // be kept after PromptPassword returns.
    pedido.validate = [&](const std::string& nome, const std::string& senha) {
        for (const auto& u : lista)
            if (u.nome == nome) {
                // The comparison goes in as a callback, so it is the guard that runs ConferirSenha
                // and counts the outcome.
                if (guarda.Conferir({brevanto::TContaSenha::TTipo::Usuario, u.codigo, u.nome}, caption,
                                    [&] { return usuarios_->ConferirSenha(u.codigo, senha); })) {
                    quem = TAutorizacao{u.codigo, u.nome};
                    return true;
                }
                break;
            }
        // The prompt stays open for another try; the clerk reads why.
        ui::MostrarErro(kSenhaInvalida);
        return false;
    };
    pedido.maxTries = 3;
    const ui::PasswordAnswer resposta = ui::PromptPassword(pedido);
    if (!resposta.ok) return std::nullopt;
    return quem;
}

std::optional<TAutorizacao> TAutorizacoesPedido::Autorizar(const std::string& chave, const std::string& mensagem) {
    // A dialog set by the window replaces the whole path: the user list is not even read.
    if (dialogoAutorizacao) return dialogoAutorizacao(chave, mensagem);
    std::vector<TUsuarioAutorizador> lista;
    if (usuarios_)
        for (const auto& u : usuarios_->Usuarios())
            if (std::find(u.chaves.begin(), u.chaves.end(), chave) != u.chaves.end()) lista.push_back(u);
    return Perguntar("Autorização", mensagem, lista);
}

std::optional<std::string> TAutorizacoesPedido::SolicitarSenhaSupervisor(const std::string& motivo) {
    // nomeUsuario must be filled in before this call, since it is returned as the authoriser's
    // name.
    if (usuarioSupervisor_) return nomeUsuario;
    std::vector<TUsuarioAutorizador> lista;
    if (usuarios_)
        for (const auto& u : usuarios_->Usuarios())
            if (u.supervisor) lista.push_back(u);
    auto quem = Perguntar("Senha do Supervisor", motivo, lista);
    if (!quem) return std::nullopt;
    return quem->nome;
}

}  // namespace roderad
