/*
 * Answers questions about the current company and user through installed provider functions, which
 * live in function-local statics behind one mutex. Each query copies its provider under that mutex
 * and calls the copy after releasing it. A second, separate mutex covers the process-wide
 * Connection while a worker derives its own connection from it.
 */
#include "uObjetosGlobais.h"

#include <mutex>

#include "dmConnection.h"
#include "rtl/Exceptions.h"

namespace brevanto {

namespace {

std::mutex& TravaObjetosGlobais() {
    static std::mutex m;
    return m;
}
TProvedorEmpresaAtual& Empresa() {
    static TProvedorEmpresaAtual p;
    return p;
}
std::function<int()>& Usuario() {
    static std::function<int()> p;
    return p;
}

}  // namespace

std::string CodigoEmpresaAtual() {
    std::function<std::string()> f;
    {
        std::lock_guard<std::mutex> g(TravaObjetosGlobais());
        // Only the copy is made under the lock: the mutex is not recursive, so a provider that
        // asked for another of these answers while it was held would deadlock. A copy already
        // taken can still run after its provider is replaced.
        f = Empresa().Codigo;
    }
    return f ? f() : std::string();
}

std::string UFEmpresaAtual() {
    std::function<std::string()> f;
    {
        std::lock_guard<std::mutex> g(TravaObjetosGlobais());
        f = Empresa().UF;
    }
    return f ? f() : std::string();
}

int CodigoUsuarioLogado() {
    std::function<int()> f;
    {
        std::lock_guard<std::mutex> g(TravaObjetosGlobais());
        f = Usuario();
    }
    return f ? f() : 0;
}

void SetProvedorEmpresaAtual(TProvedorEmpresaAtual provedor) {
    std::lock_guard<std::mutex> g(TravaObjetosGlobais());
    Empresa() = std::move(provedor);
}

void SetProvedorUsuarioLogado(std::function<int()> provedor) {
    std::lock_guard<std::mutex> g(TravaObjetosGlobais());
    Usuario() = std::move(provedor);
}

std::mutex& TravaConexaoGlobal() {
    static std::mutex m;
    return m;
}

std::unique_ptr<TConnection> CriarConexaoDeTrabalho() {
    std::lock_guard<std::mutex> g(TravaConexaoGlobal());
    if (!Connection) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    return Connection->CriarNovaConexao();
}

}  // namespace brevanto
