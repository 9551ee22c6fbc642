#pragma once
// TfrmDlgPesquisaOrcamento: the service module's search of service orders
// ("R") or service quotes ("X") ("Pesquisa Orcamentos/Ordens de Serviços"),
// by plate, customer, date, number, vehicle type, chassis, vehicle
// description, model or situation, each field behind its right. With the
// salesperson-password protection on, a user who is not a supervisor searches
// only the orders of the salesperson who typed his password; the release lapses
// after 15 idle seconds. The rules are uPesquisaOrcamentoRegras's.
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <string>

#include "forms/fmDlgPesquisa.h"
#include "roderad/pedido/uContextoPrograma.h"

class QButtonGroup;
class QGroupBox;
class QTimer;

namespace roderad {

// What the search needs of the program (tests replace it).
struct TAmbientePesquisaOrcamento {
    std::function<bool(const std::string& chave)> temPermissao;
    // The salesperson-password protection applies (the setting on and the user no supervisor).
    bool protecaoSenhaVendedor = false;
    // The salesperson password dialog: code and name on success.
    std::function<bool(int& codigo, std::string& nome)> pedirSenhaVendedor;
    // The program's own: the rights of the context's logged user, its
    // configuration's protection and the salesperson password dialog.
    static TAmbientePesquisaOrcamento Padrao(const TContextoPrograma& contexto);
};

class TfrmDlgPesquisaOrcamento : public forms::TfrmDlgPesquisa {
    Q_OBJECT
public:
    TfrmDlgPesquisaOrcamento(QWidget* parent, TAmbientePesquisaOrcamento ambiente);

    bool OrdemServico = false;
    int FiltroStatus = -1;
    int CodVendedorLiberado = 0;
    int TempoProtecao = 0;
    bool AcessoLiberado = false;

    void MontarSQL() override;
    void ConfigurarCampo() override;
    bool LiberarAcesso();
    int SegundosOcioso() const;
    void tmrProtecaoSenhaVendedorTimer();

    // On Ok the chosen row's number.
    static bool Pesquisar(const TAmbientePesquisaOrcamento& ambiente, bool ordemServico, int& numero, int filtroStatus);

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* grpCampo = nullptr;
    QButtonGroup* rgCampo = nullptr;
    QGroupBox* grpStatus = nullptr;
    QButtonGroup* rgStatus = nullptr;
    QTimer* tmrProtecaoSenhaVendedor = nullptr;

    TAmbientePesquisaOrcamento ambiente_;
    QElapsedTimer ultimaEntrada_;
};

}  // namespace roderad
