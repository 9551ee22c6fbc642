#pragma once
// "Consulta Situação do Cliente": one customer's registration data, financial
// position and buying history on six pages (F2 to F7), and the print of the
// customer-situation report. The financial page needs "ABA_FINAC_STCLI", the
// purchases by payment form "ABA_CP_FP_STCLI" and the phone numbers
// "VER_FONECEL_CLI". The purchase history and the four-month averages run in
// a transaction of the dialog's own, committed also when they fail; the other
// pages read on the surroundings' database and transaction. A database error
// in a page is shown and the dialog stays open with what was loaded.
#include <functional>
#include <memory>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "roderad/relatorios/uAmbienteSituacaoCliente.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace core {
class TPermissoes;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TModeloGradePaginada;

class TfrmDlgConsultaSituacaoCliente : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgConsultaSituacaoCliente(TAmbienteSituacaoCliente ambiente, QWidget* parent = nullptr);
    ~TfrmDlgConsultaSituacaoCliente() override;

    int CodCliente = 0;
    // The rights the pages follow; at construction, the surroundings'.
    const core::TPermissoes* Permissoes = nullptr;
    // What the print button runs; by default the customer-situation report on
    // the same surroundings.
    std::function<void(int codCliente)> Imprimir;

private:
    QTabWidget* pgcPaginas = nullptr;
    QWidget* tsFinanceiro = nullptr;
    QWidget* tsProdutos = nullptr;
    QWidget* tsComprasPgto = nullptr;
    QWidget* tsPendentes = nullptr;
    QWidget* tsObservacoes = nullptr;
    QWidget* tsResumo = nullptr;

    QLineEdit* edtCodigo = nullptr;
    QLineEdit* edtNome = nullptr;
    QLineEdit* edtCnpj = nullptr;
    QLineEdit* edtCpf = nullptr;
    QLineEdit* edtFone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtCelular = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtCreditoDisponivel = nullptr;
    QLineEdit* edtApelido = nullptr;
    QLineEdit* edtRG = nullptr;
    QLineEdit* edtIE = nullptr;
    QLineEdit* edtTipoCadastro = nullptr;
    QLineEdit* edtDataCadastro = nullptr;
    QLineEdit* edtEmailNFe = nullptr;
    QLineEdit* edtNascimento = nullptr;
    // "1 - Simples Nacional" or "3 - Regime Normal"; no choice for other codes.
    QComboBox* cbxCRT = nullptr;
    QCheckBox* chkOrgaoPublico = nullptr;
    QLabel* lblFone = nullptr;
    QLabel* lblFax = nullptr;
    QLabel* lblCelular = nullptr;

    // F2
    QLabel* lblPagosEmDia = nullptr;
    QLabel* lblPagosEmAtraso = nullptr;
    QLabel* lblTitulosAVencer = nullptr;
    QTableWidget* grdAtraso = nullptr;
    QLabel* lblQtdeAtraso = nullptr;
    QLabel* lblTotalAtraso = nullptr;
    QTableWidget* grdSituacao = nullptr;
    QLineEdit* edtLimite = nullptr;
    QLineEdit* edtSaldoDevedor = nullptr;
    QLineEdit* edtSaldoDisponivel = nullptr;
    QLineEdit* edtDataCriacao = nullptr;
    QLineEdit* edtDataUltMov = nullptr;
    QCheckBox* chkChecaLimite = nullptr;
    QCheckBox* chkBloqueada = nullptr;
    QCheckBox* chkPermiteSaldoNegativo = nullptr;
    QPlainTextEdit* memMotivoBloqueio = nullptr;
    // F3: products bought, read ten at a time, and the last 15 documents of
    // the selected one.
    QTableView* grdProdutos = nullptr;
    TModeloGradePaginada* ProdutosComprados = nullptr;
    QTableWidget* grdDocumentos = nullptr;
    // F4
    QWidget* grfComprasPgto = nullptr;
    // F5: pending orders, read ten at a time, and the selected order's items.
    QTableView* grdPendentes = nullptr;
    TModeloGradePaginada* PedidosPendentes = nullptr;
    QTableWidget* grdItensPendentes = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QTableWidget* grdHistorico = nullptr;
    QLabel* lblMes[4] = {};
    QLineEdit* edtMes[4] = {};
    QLineEdit* edtMedia = nullptr;
    QLineEdit* edtMaiorCompra = nullptr;
    QLineEdit* edtMenorCompra = nullptr;
    QLineEdit* edtMediaCompras = nullptr;

public:
    // The bars of the payment-form chart: (form, total).
    std::vector<std::pair<std::string, double>> BarrasComprasPgto;

    // Loads every page for CodCliente (what showing the dialog does).
    void Carregar();
    // The pages as the rights allow (the first visible page becomes active).
    void AplicarPermissoes();

    // Opens the dialog on the program's surroundings (Padrao of the context).
    static void Executar(const TContextoPrograma& contexto, int codCliente);

protected:
    void showEvent(QShowEvent* event) override;
    bool FormKeyDown(QKeyEvent& key) override;

private:
    TAmbienteSituacaoCliente a_;

    bool Pode(const char* chave) const;
    db::Database& Banco() const;
    db::Transaction& Padrao() const;
    void CarregarCliente();
    void CarregarResumo(db::Transaction& tx);
    void CarregarFinanceiro();
    void CarregarProdutos();
    void CarregarComprasPgto();
    void CarregarPendentes();
    void CarregarDocumentosProduto(int linha);
    void CarregarItensPendente(int linha);
    bool carregado_ = false;
};

}  // namespace roderad
