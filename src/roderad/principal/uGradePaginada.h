#pragma once
// A grid model over an open query that reads its rows a page at a time: the
// first page when the query is handed over, the next one each time the view
// asks for more (scrolling to the end), so a customer with thousands of rows
// opens as fast as one with ten. Each row keeps its texts, the values the
// grid does not show (ids and codes a detail grid needs) and the colours it
// is drawn with when not selected.
//
// The query stays open on the transaction it was made in until the model is
// closed, reopened or destroyed. A database error while reading a page goes
// to the application-wide handler; the rows read so far stay and no more are
// read.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {
class Statement;
}

namespace roderad {

struct TLinhaGrade {
    std::vector<std::string> Textos;  // one per column
    std::vector<std::string> Chaves;  // values kept for the row, not shown
    int Fonte = -1;                   // 0xRRGGBB, -1 for the grid's own colour
    int Fundo = -1;
};

class TModeloGradePaginada : public QAbstractTableModel {
public:
    using TConversor = std::function<TLinhaGrade(db::Statement&)>;

    TModeloGradePaginada(const QStringList& titulos, TConversor conversor, int tamanhoPagina = 10,
                         QObject* parent = nullptr);
    ~TModeloGradePaginada() override;

    // Takes an opened query: the old rows go, the first page is read.
    void Abrir(std::unique_ptr<db::Statement> consulta);
    // Drops the rows and closes the query.
    void Fechar();
    // Reads the remaining rows.
    void LerTudo();
    // True when the query has no more rows to give (or none is open).
    bool TodasLidas() const;
    int TamanhoPagina() const { return tamanhoPagina_; }
    const TLinhaGrade& Linha(int linha) const { return linhas_.at(static_cast<std::size_t>(linha)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // Reads up to `maximo` rows and appends them; the rows read.
    int Ler(int maximo);

    QStringList titulos_;
    TConversor conversor_;
    int tamanhoPagina_;
    std::unique_ptr<db::Statement> consulta_;
    std::vector<TLinhaGrade> linhas_;
};

}  // namespace roderad
