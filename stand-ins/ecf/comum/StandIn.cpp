/*
 * Holds one process-wide state that two sides share: the exported library functions, which log
 * calls and read values, and the ov_standin_ entry points, through which a test fills and inspects
 * it. A command goes through Chamada, which appends it to the log, takes the next queued answer
 * for its name if there is one, and sets the last status either way. A status query goes through
 * Registrar, which logs it and leaves that status alone. Scripts and values have to be set before
 * the call that should see them, and a reset drops them. No lock guards the state, so calls must
 * not overlap across threads.
 */
#include "StandIn.h"

#include <cstring>

namespace standin {

namespace {

struct Registro {
    std::string nome;
    std::vector<std::string> argumentos;
};

struct Estado {
    std::vector<Registro> chamadas;
    std::map<std::string, std::deque<Resposta>> roteiro;
    std::map<std::string, std::string> valores;
    Status status;
    int versao[4] = {0, 0, 0, 0};
    // Reported until ov_standin_versao sets another version; a reset brings it back into use.
    int versaoPadrao[4] = {1, 0, 0, 0};
    bool versaoDefinida = false;
    std::vector<std::function<void()>> reiniciar;
};

Estado& E() {
    // Built on first use, so other files' static initializers can register reset hooks without
    // depending on initialization order.
    static Estado e;
    return e;
}

}  // namespace

Status& UltimoStatus() { return E().status; }

std::optional<Resposta> Chamada(const char* nome, std::vector<std::string> argumentos) {
    Estado& e = E();
    e.chamadas.push_back({nome, std::move(argumentos)});
    // Uses find rather than operator[], so calling an unscripted function adds no empty queue.
    auto it = e.roteiro.find(nome);
    if (it == e.roteiro.end() || it->second.empty()) {
        // An unscripted call counts as a success: ack 6 and zeros replace what an earlier scripted
        // failure left.
        e.status = Status{};
        return std::nullopt;
    }
    // Copied before pop_front, which destroys the queued element.
    Resposta r = it->second.front();
    it->second.pop_front();
    e.status = Status{r.ack, r.st1, r.st2, r.st3};
    return r;
}

void Registrar(const char* nome, std::vector<std::string> argumentos) {
    E().chamadas.push_back({nome, std::move(argumentos)});
}

std::string Valor(const std::string& chave, const std::string& padrao) {
    auto it = E().valores.find(chave);
    return it == E().valores.end() ? padrao : it->second;
}

void DefinirValor(const std::string& chave, const std::string& valor) { E().valores[chave] = valor; }

void DefinirVersaoPadrao(int a, int b, int c, int d) {
    int* v = E().versaoPadrao;
    v[0] = a, v[1] = b, v[2] = c, v[3] = d;
}

void AoReiniciar(std::function<void()> reiniciar) { E().reiniciar.push_back(std::move(reiniciar)); }

void Preencher(char* destino, const std::string& texto, std::size_t tamanho) {
    if (!destino) return;
    std::size_t n = std::min(texto.size(), tamanho);
    std::memcpy(destino, texto.data(), n);
    // With tamanho 4, "abc" gets its zero at index 3, while "abcd" fills all four bytes and gets
    // none.
    if (n < tamanho) destino[n] = 0;
}

}  // namespace standin

using namespace standin;

// ---- control entry points

OV_EXPORTA int ov_versao_arquivo(int* a, int* b, int* c, int* d) {
    Estado& e = E();
    const int* v = e.versaoDefinida ? e.versao : e.versaoPadrao;
    if (a) *a = v[0];
    if (b) *b = v[1];
    if (c) *c = v[2];
    if (d) *d = v[3];
    return 1;
}

OV_EXPORTA void ov_standin_versao(int a, int b, int c, int d) {
    Estado& e = E();
    e.versao[0] = a, e.versao[1] = b, e.versao[2] = c, e.versao[3] = d;
    e.versaoDefinida = true;
}

OV_EXPORTA void ov_standin_reiniciar() {
    Estado& e = E();
    e.chamadas.clear();
    e.roteiro.clear();
    e.valores.clear();
    e.status = Status{};
    e.versaoDefinida = false;
    // The hooks and versaoPadrao survive the reset: hooks are registered once per process and
    // would not be added again.
    for (auto& f : e.reiniciar) f();
}

OV_EXPORTA void ov_standin_limpar_chamadas() { E().chamadas.clear(); }

OV_EXPORTA void ov_standin_roteirizar(const char* funcao, int retorno, int ack, int st1, int st2, int st3) {
    // Answers for the same function queue up and are served first in, first out, one per call.
    E().roteiro[Texto(funcao)].push_back(Resposta{retorno, ack, st1, st2, st3});
}

OV_EXPORTA void ov_standin_definir(const char* chave, const char* valor) { DefinirValor(Texto(chave), Texto(valor)); }

OV_EXPORTA int ov_standin_chamadas() { return static_cast<int>(E().chamadas.size()); }

// Copies the name of call i; returns its length, -1 when there is no such call.
OV_EXPORTA int ov_standin_nome(int i, char* buf, int tam) {
    auto& c = E().chamadas;
    if (i < 0 || i >= static_cast<int>(c.size())) return -1;
    const std::string& s = c[static_cast<std::size_t>(i)].nome;
    if (buf && tam > 0) {
        std::size_t n = std::min(s.size(), static_cast<std::size_t>(tam));
        std::memcpy(buf, s.data(), n);
    }
    // The full length, even when fewer bytes were copied, so a null buf can be used to ask for the
    // size. No ending zero is written.
    return static_cast<int>(s.size());
}

OV_EXPORTA int ov_standin_nargs(int i) {
    auto& c = E().chamadas;
    if (i < 0 || i >= static_cast<int>(c.size())) return -1;
    return static_cast<int>(c[static_cast<std::size_t>(i)].argumentos.size());
}

// Copies the bytes of argument j of call i; returns their count, -1 when absent.
OV_EXPORTA int ov_standin_arg(int i, int j, char* buf, int tam) {
    auto& c = E().chamadas;
    if (i < 0 || i >= static_cast<int>(c.size())) return -1;
    auto& a = c[static_cast<std::size_t>(i)].argumentos;
    if (j < 0 || j >= static_cast<int>(a.size())) return -1;
    const std::string& s = a[static_cast<std::size_t>(j)];
    if (buf && tam > 0) {
        std::size_t n = std::min(s.size(), static_cast<std::size_t>(tam));
        std::memcpy(buf, s.data(), n);
    }
    return static_cast<int>(s.size());
}

// The answer of a plain export: logged, scripted answer or 1.
extern "C" int ov_standin_chamada_simples(const char* nome) {
    auto r = Chamada(nome, {});
    return r ? r->retorno : 1;
}
