#pragma once
// TfmeEstoqueLojas: one product's stock in this store and in every other store
// of the company, as the stock-across-stores model gathers it (this store at
// once, each remote store when its server answers). TfrmDlgConEstoqueLojas
// ("Estoque das lojas") is the modal dialog that holds it.
#include <memory>
#include <string>

#include <QWidget>

#include "fmDlgOkCancelHelp.h"

class QLabel;
class QProgressBar;
class QTableView;

namespace brevanto {
class IConsultaEstoqueLojasModel;
}
namespace ui {
class TDBGridModel;
}

namespace forms {

class TfmeEstoqueLojas : public QWidget {
    Q_OBJECT
public:
    // Empilhada: the product's boxes above the grid (the dialog). Lateral: the
    // boxes, label beside box, left of the grid and the gauge beside the total,
    // for a low page (the order window's).
    enum class TDisposicao { Empilhada, Lateral };
    explicit TfmeEstoqueLojas(QWidget* parent = nullptr, TDisposicao disposicao = TDisposicao::Empilhada);
    ~TfmeEstoqueLojas() override;

    QLabel* edtCodigo = nullptr;
    QLabel* edtDescricao = nullptr;
    QLabel* edtReferencia = nullptr;
    QLabel* edtCodBarras = nullptr;
    QTableView* dbgEstoque = nullptr;
    QLabel* lblRodapeStatus = nullptr;  // "Total  "
    QLabel* lblRodapeQtde = nullptr;    // the footer of the "Qtde" column
    QProgressBar* gauProgress = nullptr;

    void ConsultarProduto(const std::string& codigo);
    void Limpar();

    brevanto::IConsultaEstoqueLojasModel& Model() { return *model_; }
    ui::TDBGridModel& GridModel() { return *grid_; }
    // Background and boldness of a grid row (plain state).
    bool LinhaDestacada(int linha) const;  // unreachable or querying: silver
    bool LinhaEstaLoja(int linha) const;   // id 0: button face, bold

private:
    void Atualizar();

    std::unique_ptr<brevanto::IConsultaEstoqueLojasModel> model_;
    std::unique_ptr<ui::TDBGridModel> grid_;
};

class TfrmDlgConEstoqueLojas : public TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    explicit TfrmDlgConEstoqueLojas(QWidget* parent = nullptr);
    TfmeEstoqueLojas* fmeEstoqueLojas = nullptr;

    static void Consultar(const std::string& codigo);
};

}  // namespace forms
