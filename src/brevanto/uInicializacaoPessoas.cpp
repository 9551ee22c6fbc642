#include "uInicializacaoPessoas.h"

#include "dm1.h"
#include "dmCEPS.h"
#include "dmClientes.h"
#include "dmConnection.h"
#include "dmContas.h"
#include "dmEmpresas.h"
#include "dmEstacoes.h"
#include "dmUsuarios.h"
#include "ov_api/uExceptions.h"
#include "uLocalConfig.h"

namespace brevanto {

void RegistrarPassosPessoas() {
    RegistrarPassoInicializacao(
        TPassoInicializacao::Empresas,
        [](Tdm1&) {
            Empresas = std::make_unique<TEmpresas>();
            Empresas->AbrirLista("", -1);
            InstalarProvedorEmpresaAtual();
        },
        [] { Empresas.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::Usuarios,
        [](Tdm1& dm) {
            Usuarios = std::make_unique<TUsuarios>();
            Usuarios->SetOnPermissoesCarregadas(
                [&dm](TCustomUsuarios& u) { dm.AplicarPermissoesUsuario(&u.Permissoes()); });
            InstalarProvedorUsuarioLogado();
        },
        [] { Usuarios.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::CEPS, [](Tdm1&) { CEPS = std::make_unique<TCEPS>(); }, [] { CEPS.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::Clientes, [](Tdm1&) { Clientes = std::make_unique<TClientes>(); },
        [] { Clientes.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::Contas, [](Tdm1&) { ProcessoContas() = std::make_unique<TContas>(); },
        [] { ProcessoContas().reset(); });
    RegistrarPassoInicializacao(TPassoInicializacao::ValidarEstacao, [](Tdm1&) {
        if (!Connection) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        TEstacoes::ValidarEstacao(Connection->Database(), Connection->Transaction(), LocalConfig().EstacaoID());
    });
    SetVerificadorSenhaUsuario([](const std::string& usuario, const std::string& senha, std::string& nome) {
        TUsuarios usuarios;
        usuarios.SetCarregarPermissoes(false);
        nome.clear();
        if (!usuarios.AbrirPorNome(usuario)) return false;
        const bool valido = usuarios.ConferirSenha(senha);
        if (valido) nome = usuarios.GetNome();
        return valido;
    });
}

}  // namespace brevanto
