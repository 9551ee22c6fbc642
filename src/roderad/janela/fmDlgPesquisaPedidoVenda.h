#pragma once
// TfrmDlgPesquisaPedidoVenda: the order search over a set of document types
// ("Pesquisa Roderad"), with filters on status and on invoicing. It is the
// order search of one type with a fourth field, "Data Conclusão", and the
// result query built by uPesquisaPedidoVendaRegras (typed values bound as
// parameters). Used to find a quote to approve.
#include <string>

#include "forms/fmDlgPesquisaPedido.h"

namespace roderad {

class TfrmDlgPesquisaPedidoVenda : public forms::TfrmDlgPesquisaPedido {
    Q_OBJECT
public:
    explicit TfrmDlgPesquisaPedidoVenda(QWidget* parent = nullptr);

    // Type bits (1 "V", 2 "P", 8 "S", 16 "O", 32 "T", 64 "R", 128 "X").
    int Tipos = 0;
    // Status bits (8 "C", 1 "A", 2 "P", 4 "B"); -1 and 95: every status.
    int FiltroStatus = -1;
    // 1 only invoiced, -1 only not invoiced, anything else both.
    int FiltroFaturado = 0;

    void MontarSQL() override;
    // The name field takes at most what the orders' name column holds.
    void ConfigurarCampo() override;
    // A search the server refuses says so in one Portuguese message (the
    // server's words go to the log).
    void ExecutarPesquisa() override;
    void AlternarOrdenacao(int coluna) override;
    std::string CampoOrdenacao(int coluna) override;

    // Shows the dialog modally; on Ok the chosen row's number, customer name
    // and status letter.
    static bool Pesquisar(int& numero, std::string& nomeCliente, std::string& status, int tipos, int faturado,
                          int filtroStatus);
    // The same with the row's id, which names the chosen order from then on.
    static bool Pesquisar(int& numero, int& id, std::string& nomeCliente, std::string& status, int tipos, int faturado,
                          int filtroStatus);

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace roderad
