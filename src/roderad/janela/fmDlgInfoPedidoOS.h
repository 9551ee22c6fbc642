#pragma once
// The read-only summary window of one order or service order: header above,
// tabs for romaneios, vehicle, stock reservations, fiscal documents, items,
// history and delivery. Everything is read afresh by the order's id in the
// database and transaction the window is given (TInfoPedidoOS); nothing can
// be changed.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/fmDlgOkCancelHelpApp.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace db {
class Database;
class TDataSet;
class Transaction;
}  // namespace db
namespace ui {
class TDBGridModel;
}

namespace roderad {

class TInfoPedidoOS;

class TfrmDlgInfoPedidoOS : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // `rendiva`: the company hands deliveries to the delivery platform (its
    // transaction boxes show).
    TfrmDlgInfoPedidoOS(db::Database& banco, db::Transaction& tx, bool rendiva, QWidget* parent = nullptr);
    ~TfrmDlgInfoPedidoOS() override;

    // Loads every area of the order and shows the window modally. An error
    // while loading passes on and no window shows.
    static void Exibir(db::Database& banco, db::Transaction& tx, bool rendiva, std::int32_t pedidoId);

    // Loads the areas in the window's order and fills the boxes.
    void Carregar(std::int32_t pedidoId);
    // A click on a grid's title: orders the rows by that column.
    void OrdenarPorColuna(QTableView* grade, int coluna);

    TInfoPedidoOS& Dados() { return *dados_; }

private:
    QTabWidget* pgcInfo = nullptr;
    QLineEdit* edtNumero = nullptr;
    QLineEdit* edtTipo = nullptr;
    QLineEdit* edtStatus = nullptr;
    QLineEdit* edtData = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtFormaPgto = nullptr;
    QLineEdit* edtCodCliente = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QLineEdit* edtFatServicos = nullptr;
    QLineEdit* edtFatProdutos = nullptr;
    QLineEdit* edtTemServicos = nullptr;
    QLineEdit* edtTemProdutos = nullptr;
    QLineEdit* edtTipoEntrega = nullptr;
    QLineEdit* edtQtdeServicos = nullptr;
    QLineEdit* edtQtdeProdutos = nullptr;
    QLineEdit* edtQtdeTotal = nullptr;
    QTableView* dbgItensPedidoOS = nullptr;
    QTableView* dbgItensRom = nullptr;
    QTableView* dbgItensDF = nullptr;
    QTableView* dbgReservasEstoque = nullptr;
    QTableView* dbgHistorico = nullptr;
    QPlainTextEdit* memObservacoesHist = nullptr;
    QGroupBox* grpRendiva = nullptr;
    QLineEdit* edtTransacaoIdRendivaEntrega = nullptr;
    QLineEdit* edtTransacaoIdCancRendivaEntrega = nullptr;
    QLineEdit* edtTempoDecorrido = nullptr;

public:
    // The boxes of the single-record areas by "area.field" (the tests read them).
    QLineEdit* Caixa(const std::string& area, const std::string& campo) const;
    // The group title a grid shows above a column ("" for a column outside
    // any group, whose title takes both rows).
    QString GrupoDaColuna(QTableView* grade, int coluna) const;

    // A grid column: the field, its title, the group it belongs to ("": none)
    // and its width in characters.
    struct TColuna {
        const char* campo;
        const char* titulo;
        const char* grupo;
        int largura;
    };

private:
    struct TCaixa {
        std::string area, campo;
        QLineEdit* edit;
    };
    QLineEdit* NovaCaixa(QWidget* pai, const std::string& area, const std::string& campo, const QString& rotulo);
    QTableView* NovaGrade(QWidget* pai, const char* nome, db::TDataSet& ds, bool pintarCancelados,
                          const std::vector<TColuna>& colunas);
    void MostrarCaixas();
    void MostrarHistorico();

    std::unique_ptr<TInfoPedidoOS> dados_;
    std::vector<TCaixa> caixas_;
    std::vector<std::unique_ptr<ui::TDBGridModel>> modelos_;
};

}  // namespace roderad
