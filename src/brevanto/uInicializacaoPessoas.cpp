/*
 * Registers how the process-wide people and company objects are created and released, without
 * creating them here. Each object's step pairs a lambda that builds it on the main data module's
 * database and transaction with one that resets it; the station check has nothing to release. The
 * password verifier works apart from these objects, on the database and transaction passed to it.
 */
#include "uInicializacaoPessoas.h"

#include "dm1.h"
#include "dmCEPS.h"
#include "dmClientes.h"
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
        [](Tdm1& dm) {
            Empresas = std::make_unique<TEmpresas>(dm.BancoDoPrograma(), dm.TransacaoDoPrograma());
            Empresas->AbrirLista("", -1);
            // The current-company provider goes in only after Empresas exists and its list is
            // open.
            InstalarProvedorEmpresaAtual();
        },
        [] { Empresas.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::Usuarios,
        [](Tdm1& dm) {
            Usuarios = std::make_unique<TUsuarios>(dm.BancoDoPrograma(), dm.TransacaoDoPrograma());
            // The handler keeps a reference to the data module, so the module must outlive
            // Usuarios or at least its permission loading.
            Usuarios->SetOnPermissoesCarregadas(
                [&dm](TCustomUsuarios& u) { dm.AplicarPermissoesUsuario(&u.Permissoes()); });
            InstalarProvedorUsuarioLogado();
        },
        [] { Usuarios.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::CEPS,
        [](Tdm1& dm) { CEPS = std::make_unique<TCEPS>(dm.BancoDoPrograma(), dm.TransacaoDoPrograma()); },
        [] { CEPS.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::Clientes,
        [](Tdm1& dm) { Clientes = std::make_unique<TClientes>(dm.BancoDoPrograma(), dm.TransacaoDoPrograma()); },
        [] { Clientes.reset(); });
    RegistrarPassoInicializacao(
        TPassoInicializacao::Contas,
        [](Tdm1& dm) { ProcessoContas() = std::make_unique<TContas>(dm.BancoDoPrograma(), dm.TransacaoDoPrograma()); },
        [] { ProcessoContas().reset(); });
    RegistrarPassoInicializacao(TPassoInicializacao::ValidarEstacao, [](Tdm1& dm) {
        // Tested first because the next line dereferences the database pointer.
        if (!dm.BancoDoPrograma()) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        TEstacoes::ValidarEstacao(*dm.BancoDoPrograma(), *dm.TransacaoDoPrograma(), LocalConfig().EstacaoID());
    });
    SetVerificadorSenhaUsuario([](db::Database* database, db::Transaction* transacao, const std::string& usuario,
                                  const std::string& senha, std::string& nome) {
        // A temporary object is used, so checking a password leaves the global Usuarios as it was.
        // Permission loading is switched off before the user is opened.
        TUsuarios usuarios(database, transacao);
        usuarios.SetCarregarPermissoes(false);
        // Cleared first, so an unknown user or a wrong password returns false with an empty name.
        nome.clear();
        if (!usuarios.AbrirPorNome(usuario)) return false;
        const bool valido = usuarios.ConferirSenha(senha);
        if (valido) nome = usuarios.GetNome();
        return valido;
    });
}

}  // namespace brevanto
