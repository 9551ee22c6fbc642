#pragma once
// TfrmDlgCadClienteSimplificado: the quick customer registration ("Cadastro
// Simplificado de Clientes"): name, phones, CPF or CNPJ, RG, contact, birth
// date, e-mail and one address in one modal dialog; a CNPJ can fill the name,
// mobile and address from the company registry. Ok runs the checks and writes
// the customer (in the default transaction of the connection it is given,
// committed keeping its context); a check or a save that fails keeps the dialog open with what the
// user typed and says why (a refused save is rolled back first).
#include <memory>
#include <string>

#include "fmCadClientes.h"
#include "fmDlgOkCancelHelpApp.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class TClientDataSet;
}

namespace core {
class IBundle;
}

namespace forms {

class TfmeEndereco;
class TVinculoDados;

class TfrmDlgCadClienteSimplificado : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    TfrmDlgCadClienteSimplificado(TAmbienteCadClientes ambiente, bool exigirCpfCnpj, bool validarEndereco,
                                  bool criarFornecedor, QWidget* parent = nullptr);
    ~TfrmDlgCadClienteSimplificado() override;

    QLabel* lblCpfCnpj = nullptr;
    QLineEdit* edtCpfCnpj = nullptr;
    QToolButton* spdCarregarDadosSefaz = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QLineEdit* edtTel = nullptr;
    QLineEdit* edtTelCel = nullptr;
    QLineEdit* edtRG = nullptr;
    QLineEdit* edtContato = nullptr;
    QLineEdit* edtDataNascimento = nullptr;
    QLineEdit* edtEmail = nullptr;
    TfmeEndereco* fmeEndereco1 = nullptr;

    // The in-memory address record.
    db::TClientDataSet& Endereco() { return *endereco_; }
    // The digits of the document box.
    std::string Documento() const;
    // The typed birth date ("" when only the mask shows).
    std::string DataNascimentoDigitada() const;
    // The document box shows its number through the CPF or CNPJ mask.
    void MascararDocumento();
    void CarregarDadosReceita();

    // The saved customer ("codigo", "nome", "apelido", "telefone", "celular",
    // "cpf_cnpj", "cnpj", "cpf", "rg"); empty until a save succeeded.
    std::shared_ptr<core::IBundle> Resultado() const { return resultado_; }

    // Shows the dialog; true with the new customer's data when it was saved.
    static bool Cadastrar(std::shared_ptr<core::IBundle>& resultado, const std::string& cpfCnpj, bool criarFornecedor,
                          bool exigirCpfCnpj, bool validarEndereco,
                          TAmbienteCadClientes ambiente = TAmbienteCadClientes::Padrao());

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkClick();
    bool ValidarFechamento();
    void ValidarEndereco();
    void SairDocumento();
    bool Perguntar(const std::string& texto);
    void Gravar();
    TAmbienteCadClientes amb_;
    bool exigirCpfCnpj_, validarEndereco_, criarFornecedor_;
    std::unique_ptr<db::TClientDataSet> endereco_;
    TVinculoDados* vinculo_ = nullptr;
    std::shared_ptr<core::IBundle> resultado_;
};

}  // namespace forms
