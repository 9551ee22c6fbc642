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
    std::string sql;
    db::TIBUpdateSQL atualizador{"TableDataUpdater"};
};

TGravadorTabela::TGravadorTabela(std::string tabela, rtl::Variant chaves, std::string excluidos)
    : tabela_(std::move(tabela)), chaves_(std::move(chaves)), excluidos_(std::move(excluidos)) {}

TGravadorTabela::~TGravadorTabela() = default;

void TGravadorTabela::Gravar(db::TDataSet& dataSet, db::TUpdateKind tipo, db::TUpdateAction& acao) {
    const std::string sql = TTableDataUpdater::MontarSQL(tabela_, dataSet, tipo, chaves_, excluidos_);
    if (!sql.empty()) {
        Entrada* entrada = nullptr;
        for (auto& e : cache_)
            if (e->tipo == tipo && e->sql == sql) entrada = e.get();
        if (!entrada) {
            if (cache_.size() >= kMaxComandos) cache_.erase(cache_.begin());
            auto nova = std::make_unique<Entrada>();
            nova->tipo = tipo;
            nova->sql = sql;
            nova->atualizador.SQL(tipo).SetText(sql);
            entrada = nova.get();
            cache_.push_back(std::move(nova));
        }
        entrada->atualizador.SetDataSet(&dataSet);
        entrada->atualizador.Apply(tipo);
    }
    acao = db::uaApplied;
}

}  // namespace brevanto
