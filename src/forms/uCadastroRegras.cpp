/*
 * Works out what an editing window may do from the state of its dataset, and filters keys and
 * words error messages for it. EstadoAcoes builds on TemAlteracoesPendentes, FiltrarTecla tests
 * one code point at a time with the small character helpers, and both message functions look for a
 * server code through TemCodigo. Nothing is kept between calls.
 */
#include "uCadastroRegras.h"

#include "db/ClientDataSet.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "db/Query.h"

namespace forms {

bool TemAlteracoesPendentes(db::TDataSet* ds) {
    if (!ds) return false;
    const bool editando = ds->State() == db::dsEdit || ds->State() == db::dsInsert;
    if (auto* q = dynamic_cast<db::TIBQuery*>(ds)) return editando || (q->CachedUpdates() && q->UpdatesPending());
    // Active is tested first, so a closed dataset is not asked for its change count.
    if (auto* c = dynamic_cast<db::TClientDataSet*>(ds)) return editando || (c->Active() && c->ChangeCount() > 0);
    return editando;
}

TEstadoAcoes EstadoAcoes(db::TDataSet* ds, bool copiado) {
    TEstadoAcoes e;
    if (!ds) return e;
    // Changes can be pending with no edit open, as with cached updates already posted. Save and
    // cancel are then enabled, but paste is not, because it needs a record in edit or insert
    // state.
    const bool pendente = TemAlteracoesPendentes(ds);
    const bool editando = ds->State() == db::dsEdit || ds->State() == db::dsInsert;
    e.incluir = !pendente;
    e.gravar = pendente;
    e.cancelar = pendente;
    e.excluir = ds->Active() && !ds->IsEmpty() && !pendente;
    e.colar = copiado && editando;
    return e;
}

namespace {

// Lets Backspace (8), Enter (13) and the other control codes through the filters that test it.
bool EhControle(char32_t c) { return c < 32; }
bool EhDigito(char32_t c) { return c >= '0' && c <= '9'; }
bool EhAZ(char32_t c) { return c >= 'A' && c <= 'Z'; }
// Letters of the Latin-1 range (the system locale's letters).
bool EhLetra(char32_t c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
    // letters.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}
char32_t Maiuscula(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    // Accented small letters lie 0x20 above their capitals: 0xE7 becomes 0xC7. 0xFF is left alone
    // because its capital is outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    return c;
}
bool Em(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

}  // namespace

char32_t FiltrarTecla(TFiltroTecla filtro, char32_t k) {
    switch (filtro) {
        case TFiltroTecla::SomenteNumeros:
            return EhControle(k) || EhDigito(k) ? k : 0;
        case TFiltroTecla::Fone:
            return EhControle(k) || EhDigito(k) || Em(k, U"()-/") ? k : 0;
        case TFiltroTecla::Data:
            return EhControle(k) || EhDigito(k) || k == '/' ? k : 0;
        case TFiltroTecla::Percentual:
            // A minus sign goes in as typed, as pasted: the field refuses a
            // negative percentage in words; dropped, "-5" became 5.
            if (k == '.') k = ',';
            // A typed point has become a comma by now, so "1.5" goes in as "1,5".
            return EhControle(k) || EhDigito(k) || k == ',' || k == '-' ? k : 0;
        case TFiltroTecla::Palavra:
        case TFiltroTecla::Alfanumerico:
            return EhControle(k) || EhLetra(k) || EhDigito(k) ? k : 0;
        case TFiltroTecla::Referencia:
            // Capitalising comes before the test because EhAZ knows only A to Z: "a" is accepted
            // as "A", while an accented letter is refused.
            k = Maiuscula(k);
            return EhControle(k) || Em(k, U" -./@") || EhDigito(k) || EhAZ(k) ? k : 0;
        case TFiltroTecla::Localizacao:
            k = Maiuscula(k);
            return EhControle(k) || Em(k, U"-./") || EhDigito(k) || EhAZ(k) ? k : 0;
        case TFiltroTecla::NomesMaiusculos:
            k = Maiuscula(k);
            [[fallthrough]];
        case TFiltroTecla::Nomes:
            // NomesMaiusculos arrives here with the key already capitalised, so both name filters
            // accept the same characters.
            return EhLetra(k) || EhDigito(k) || EhControle(k) || Em(k, U" \"&',-./") ? k : 0;
        case TFiltroTecla::Observacao:
            return Maiuscula(k);
    }
    // Reached only with a value outside the enumeration; the key is refused.
    return 0;
}

namespace {
bool TemCodigo(const std::exception& e, int codigo) {
    // The two exception types carry the code in different members. An update error whose own code
    // differs still goes on to the SqlCode test.
    if (auto* u = dynamic_cast<const db::EUpdateError*>(&e); u && u->ErrorCode() == codigo) return true;
    auto* d = dynamic_cast<const db::EDatabaseError*>(&e);
    return d && d->SqlCode() == codigo;
}
}  // namespace

std::string MensagemErroExclusao(const std::exception& e) {
    if (TemCodigo(e, -530)) return "Não é possível excluir este registro. Ele está sendo usado em outras tabelas";
    return e.what();
}

std::string MensagemErroGravacao(const std::exception& e) {
    if (TemCodigo(e, -803)) return std::string("Há um outro registro com o mesmo código\r\nMens. Orig.: ") + e.what();
    return e.what();
}

}  // namespace forms
