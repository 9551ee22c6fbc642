#pragma once
// What the suite's services need from the process-wide business objects of the
// current company and the logged user (numbering, system log, inventories,
// notifications). Those objects live above this unit: when the start-up creates
// them, their owners install the providers here, and clear them when the
// objects go. Without a provider the answers are empty.
//
// The providers may be asked from any thread (the notification checks read the
// logged user's code on their worker); the installation is locked.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace brevanto {

class TConnection;

// The current company's code as text; "" while no provider is installed.
std::string CodigoEmpresaAtual();
// The current company's state code; "" while no provider is installed.
std::string UFEmpresaAtual();
// The logged user's code; 0 while no provider is installed.
int CodigoUsuarioLogado();

struct TProvedorEmpresaAtual {
    std::function<std::string()> Codigo;
    std::function<std::string()> UF;
};
// Installs the companies object's answers (an empty provider removes them).
void SetProvedorEmpresaAtual(TProvedorEmpresaAtual provedor);
// Installs the users object's answer (an empty function removes it).
void SetProvedorUsuarioLogado(std::function<int()> provedor);

// Held while the process-wide Connection is made or freed, and while a worker
// thread makes a connection of its own from it, so a worker never reads a
// connection that is going away.
std::mutex& TravaConexaoGlobal();
// For worker threads: a new, connected connection to the process-wide
// connection's database (TConnection::CriarNovaConexao), made under the lock.
// Raises rtl::Exception "A conexão com o banco de dados foi encerrada" when the
// process-wide connection is gone.
std::unique_ptr<TConnection> CriarConexaoDeTrabalho();

}  // namespace brevanto
