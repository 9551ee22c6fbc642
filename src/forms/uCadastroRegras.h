#pragma once
// The rules of the record-editing windows that need no screen: whether a
// dataset has pending changes, which record actions are enabled, the key
// filters the registration screens bind to their edit boxes, and the messages
// of a failed delete or post.
#include <exception>
#include <string>

namespace db {
class TDataSet;
}

namespace forms {

// Editing or inserting; for a database query also unapplied cached updates;
// for a client dataset also one change or more.
bool TemAlteracoesPendentes(db::TDataSet* ds);

struct TEstadoAcoes {
    bool incluir = false;
    bool gravar = false;
    bool cancelar = false;
    bool excluir = false;  // also the print button
    bool colar = false;
};
// The enabled actions for the bound dataset (nullptr: none) and whether a
// record was copied.
TEstadoAcoes EstadoAcoes(db::TDataSet* ds, bool copiado);

// ---- key filters: the key as typed (a code point); returns the key to use,
// or 0 when it is refused (the caller discards it with a beep).
enum class TFiltroTecla {
    SomenteNumeros,
    Fone,
    Data,
    Percentual,
    Palavra,
    Alfanumerico,
    Referencia,
    Localizacao,
    Nomes,
    NomesMaiusculos,
    Observacao,
};
char32_t FiltrarTecla(TFiltroTecla filtro, char32_t tecla);

// The message shown when a delete fails: the referenced-row text for the
// server's code -530, the error's own message otherwise.
std::string MensagemErroExclusao(const std::exception& e);
// The message shown when a post fails: the duplicate-key text followed by the
// server's message for code -803, the error's own message otherwise.
std::string MensagemErroGravacao(const std::exception& e);

}  // namespace forms
