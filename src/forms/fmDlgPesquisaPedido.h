#pragma once
// TfrmDlgPesquisaPedido: the order search of one document type
// ("Pesquisa Roderad"). FiltroStatus: bits 8 "C", 1 "A", 2 "P", 4 "B"; -1 and
// 95 mean every status.
#include "fmDlgPesquisa.h"

namespace forms {

class TfrmDlgPesquisaPedido : public TfrmDlgPesquisa {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    TfrmDlgPesquisaPedido(db::Database& banco, QWidget* parent, char tipo);
    // The same on the program's database (BancoPadrao).
    TfrmDlgPesquisaPedido(QWidget* parent, char tipo);

    char TipoPedido = 'V';
    int FiltroStatus = -1;

    void MontarSQL() override;
    void ConfigurarCampo() override;
    void AlternarOrdenacao(int coluna) override;
    std::string CampoOrdenacao(int coluna) override;

    // The search on that database, among the current company's orders. On Ok
    // the row's number (and its id, which names the row from then on).
    static bool Pesquisar(db::Database& banco, char tipo, int& numero, int filtroStatus);
    static bool Pesquisar(db::Database& banco, char tipo, int& numero, int& id, int filtroStatus);
};

}  // namespace forms
