#pragma once
// Machinery shared by the stand-in vendor libraries of the fiscal printers:
// the call log (each call's function name and argument bytes), answers that a
// test scripts for the next calls of a function, named values that a test
// sets for the simulated printer to report, the file version that the
// library reports, and the control entry points (C linkage, names of our own,
// "ov_standin_...") through which tests reach all of it.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#define OV_EXPORTA extern "C" __attribute__((visibility("default")))

namespace standin {

// A scripted answer: the return code, and the status the printer reports for it.
struct Resposta {
    int retorno = 1;
    int ack = 6, st1 = 0, st2 = 0, st3 = 0;
};

// The status of the last command, as the status functions report it.
struct Status {
    int ack = 6, st1 = 0, st2 = 0, st3 = 0;
};
Status& UltimoStatus();

// Logs a call. When the test queued an answer for this function, it is taken,
// becomes the status of the last command and is returned: the caller then
// does nothing else (the printer refused or never saw the command).
std::optional<Resposta> Chamada(const char* nome, std::vector<std::string> argumentos);
// Logs a call without consulting the script (status queries).
void Registrar(const char* nome, std::vector<std::string> argumentos);

// A value the test set ("" when none).
std::string Valor(const std::string& chave, const std::string& padrao = "");
void DefinirValor(const std::string& chave, const std::string& valor);

// The version reported by ov_versao_arquivo.
void DefinirVersaoPadrao(int a, int b, int c, int d);

// The simulated printer of the library sets this to clear its own state when
// a test resets the stand-in.
void AoReiniciar(std::function<void()> reiniciar);

// Copies a text into a buffer the caller sized (the length of the text the
// caller put there, or `tamanho`), ending it with a zero byte when room is left.
void Preencher(char* destino, const std::string& texto, std::size_t tamanho);

// An argument as logged: the text's bytes, "" for a null pointer.
inline std::string Texto(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace standin
