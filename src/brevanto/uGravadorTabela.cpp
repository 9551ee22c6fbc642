/*
 * Writes changed records through SQL built from their shape and kept in a small cache. Gravar
 * computes the shape, looks for an entry with the same update kind and shape, builds one on a
 * miss, and applies it to the current record.
 */
#include "uGravadorTabela.h"

#include <utility>

#include "db/Query.h"
#include "uTableDataUpdater.h"

namespace brevanto {

namespace {
constexpr std::size_t kMaxComandos = 32;
}

struct TGravadorTabela::Entrada {
    db::TUpdateKind tipo;
    std::string forma;  // TTableDataUpdater::FormaRegistro of the records it writes
    std::string sql;
    db::TIBUpdateSQL atualizador{"TableDataUpdater"};
};

TGravadorTabela::TGravadorTabela(std::string tabela, rtl::Variant chaves, std::string excluidos)
    : tabela_(std::move(tabela)), chaves_(std::move(chaves)), excluidos_(std::move(excluidos)) {}

TGravadorTabela::~TGravadorTabela() = default;

void TGravadorTabela::Gravar(db::TDataSet& dataSet, db::TUpdateKind tipo, db::TUpdateAction& acao) {
    // The statement text is built once per form of record (the fields written
    // and their old-value conditions), not for every row.
    if (!nomesProntos_) {
        chavesForma_ = TTableDataUpdater::NomesChaveForma(chaves_);
        excluidosForma_ = TTableDataUpdater::NomesExcluidosForma(excluidos_);
        nomesProntos_ = true;
    }
    TTableDataUpdater::FormaRegistro(dataSet, tipo, chavesForma_, excluidosForma_, forma_);
    Entrada* entrada = nullptr;
    for (auto& e : cache_)
        if (e->tipo == tipo && e->forma == forma_) entrada = e.get();
    if (!entrada) {
        std::string sql = TTableDataUpdater::MontarSQL(tabela_, dataSet, tipo, chaves_, excluidos_);
        // When full, the entry added first goes, however recently it was used.
        if (cache_.size() >= kMaxComandos) cache_.erase(cache_.begin());
        auto nova = std::make_unique<Entrada>();
        nova->tipo = tipo;
        nova->forma = forma_;
        nova->sql = std::move(sql);
        // An empty statement is cached too, so a record with nothing to write is recognised next
        // time; it runs no SQL yet still counts as applied.
        if (!nova->sql.empty()) nova->atualizador.SQL(tipo).SetText(nova->sql);
        entrada = nova.get();
        cache_.push_back(std::move(nova));
    }
    if (!entrada->sql.empty()) {
        // Set on every call, because a cached entry may last have served another dataset.
        entrada->atualizador.SetDataSet(&dataSet);
        entrada->atualizador.Apply(tipo);
    }
    acao = db::uaApplied;
}

}  // namespace brevanto
