// The grid model that reads its query's rows a page at a time.
#include "uGradePaginada.h"
#include "db/Firebird.h"

#include "ui/DialogService.h"

#include <QBrush>
#include <QColor>

namespace roderad {

// A page size below 1 becomes 1: with 0 the loop in Ler would never fetch a row and the grid would
// stay empty.
TModeloGradePaginada::TModeloGradePaginada(const QStringList& titulos, TConversor conversor, int tamanhoPagina,
                                           QObject* parent)
    : QAbstractTableModel(parent),
      titulos_(titulos),
      conversor_(std::move(conversor)),
      tamanhoPagina_(tamanhoPagina < 1 ? 1 : tamanhoPagina) {}

// Defined here because the header only forward-declares db::Statement, and the unique_ptr needs
// the full type to destroy it.
TModeloGradePaginada::~TModeloGradePaginada() = default;

void TModeloGradePaginada::Abrir(std::unique_ptr<db::Statement> consulta) {
    beginResetModel();
    linhas_.clear();
    consulta_ = std::move(consulta);
    endResetModel();
    // Read after the reset has ended, since Ler announces its own row insertion, which must not be
    // nested in a reset.
    Ler(tamanhoPagina_);
}

void TModeloGradePaginada::Fechar() {
    beginResetModel();
    linhas_.clear();
    consulta_.reset();
    endResetModel();
}

// With 25 rows and pages of 10 this reads 10, 10 and 5. The break on 0 prevents an endless loop
// when a page brings nothing.
void TModeloGradePaginada::LerTudo() {
    while (!TodasLidas())
        if (Ler(tamanhoPagina_) == 0) break;
}

bool TModeloGradePaginada::TodasLidas() const { return !consulta_ || !consulta_->Active() || consulta_->Eof(); }

int TModeloGradePaginada::Ler(int maximo) {
    if (TodasLidas()) return 0;
    // Rows are gathered here first because beginInsertRows must be told the exact range before the
    // model grows.
    std::vector<TLinhaGrade> novas;
    // The size is tested before Fetch, so no row is taken from the query beyond the page and then
    // lost.
    const bool ok = ui::CallHandler([&] {
        while (static_cast<int>(novas.size()) < maximo && consulta_->Fetch()) novas.push_back(conversor_(*consulta_));
    });
    // After an error no more pages are read; what arrived before stays.
    if (!ok) consulta_.reset();
    if (novas.empty()) return 0;
    // With 20 rows present and 5 new ones, the announced range is 20 to 24.
    const int primeira = static_cast<int>(linhas_.size());
    beginInsertRows(QModelIndex(), primeira, primeira + static_cast<int>(novas.size()) - 1);
    for (auto& l : novas) linhas_.push_back(std::move(l));
    endInsertRows();
    return static_cast<int>(novas.size());
}

int TModeloGradePaginada::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TModeloGradePaginada::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titulos_.size());
}

QVariant TModeloGradePaginada::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(linhas_.size())) return {};
    const TLinhaGrade& l = linhas_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            // A row with fewer texts than there are titles shows empty cells for the rest.
            if (index.column() < static_cast<int>(l.Textos.size()))
                return QString::fromStdString(l.Textos[static_cast<std::size_t>(index.column())]);
            return {};
        case Qt::ForegroundRole:
            // A negative colour gives an empty value, which leaves the choice to the view. The
            // value carries no alpha; fromRgb ignores it and makes the colour opaque.
            if (l.Fonte >= 0) return QBrush(QColor::fromRgb(static_cast<QRgb>(l.Fonte)));
            return {};
        case Qt::BackgroundRole:
            if (l.Fundo >= 0) return QBrush(QColor::fromRgb(static_cast<QRgb>(l.Fundo)));
            return {};
        default:
            return {};
    }
}

QVariant TModeloGradePaginada::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titulos_.size())
        return titulos_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TModeloGradePaginada::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !TodasLidas(); }

void TModeloGradePaginada::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) Ler(tamanhoPagina_);
}

}  // namespace roderad
