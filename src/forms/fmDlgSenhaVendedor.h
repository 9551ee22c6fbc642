#pragma once
// The salesperson-password dialogs:
//  - TfrmDlgSetPwdPedido ("Digite a senha"): the password of a known
//    salesperson before he keys items into an order, and the inactivity pause
//    after which the order window asks again;
//  - TfrmDlgPedeSenhaVendedor ("Senha do Vendedor/Recepcionista"): code and
//    password of any salesperson;
//  - TfrmDlgAlteracaoSenhaVendedor ("Alterar senha do vendedor"): a
//    salesperson changes his password (never to an empty one); both outcomes
//    go to the system log.
// Passwords are compared through the salespeople object's check of the stored
// salted hash (TSenhaVendedorRegras: the code is looked up again at Ok; wrong
// passwords go through the program's guard: counted per salesperson across
// the boxes, logged, slowed).
#include <functional>
#include <memory>
#include <string>

#include "fmDlgOkCancelHelpApp.h"
#include "ov_api/uBundle.h"
#include "uCredenciais.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace forms {

class TqvEdit;

// The program's salespeople: the salespeople object on the process-wide
// connection's database and default transaction (raises "A conexão com o
// banco de dados foi encerrada" without one).
std::unique_ptr<IVendedoresSenha> CriarVendedores();

class TfrmDlgSetPwdPedido : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    TfrmDlgSetPwdPedido(IVendedoresSenha& vendedores, std::int32_t codigo, QWidget* parent = nullptr);
    QLineEdit* edtNomeVendedor = nullptr;
    QLineEdit* edtSenha = nullptr;
    QCheckBox* chkProtecao = nullptr;
    QComboBox* cboTempoPausaProtecao = nullptr;

    // The bundle is always new; on Ok it holds "tempo_liberacao_senha".
    static bool SolicitarSenha(IVendedoresSenha& vendedores, std::int32_t codigo,
                               std::shared_ptr<core::IBundle>& resultado);

protected:
    bool FormKeyDown(QKeyEvent& key) override;

private:
    void OkClick();
    TSenhaVendedorRegras regras_;
    std::int32_t codigo_;
};

class TfrmDlgPedeSenhaVendedor : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // The dialog checking the salespeople it is given.
    explicit TfrmDlgPedeSenhaVendedor(std::unique_ptr<IVendedoresSenha> vendedores, QWidget* parent = nullptr);
    ~TfrmDlgPedeSenhaVendedor() override;
    TqvEdit* edtCodVendedor = nullptr;
    QToolButton* spdFindVendedor = nullptr;
    QLineEdit* edtNomeVendedor = nullptr;
    QLineEdit* edtSenha = nullptr;

    TSenhaVendedorRegras& Regras() { return *regras_; }
    // On Ok the checked salesperson's code and name.
    static bool Executar(std::unique_ptr<IVendedoresSenha> vendedores, int& codigo, std::string& nome);
    // The same with the program's salespeople (CriarVendedores).
    static bool Executar(int& codigo, std::string& nome);

protected:
    bool FormKeyDown(QKeyEvent& key) override;

private:
    void SairCodigo();
    void OkClick();
    void Pesquisar();
    std::unique_ptr<IVendedoresSenha> vendedores_;
    std::unique_ptr<TSenhaVendedorRegras> regras_;
};

class TfrmDlgAlteracaoSenhaVendedor : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // The dialog changing the passwords of the salespeople it is given.
    explicit TfrmDlgAlteracaoSenhaVendedor(std::unique_ptr<IVendedoresSenha> vendedores, QWidget* parent = nullptr);
    ~TfrmDlgAlteracaoSenhaVendedor() override;
    TqvEdit* edtCodVendedor = nullptr;
    QToolButton* spdFindVendedor = nullptr;
    QLineEdit* edtNomeVendedor = nullptr;
    QLineEdit* edtSenhaAnterior = nullptr;
    QLineEdit* edtNovaSenha = nullptr;
    QLineEdit* edtConfirmacao = nullptr;

    static bool Executar(std::unique_ptr<IVendedoresSenha> vendedores);
    // The same with the program's salespeople (CriarVendedores).
    static bool Executar();

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SairCodigo();
    void OkClick();
    void Pesquisar();
    void Habilitar(bool habilitar);
    std::unique_ptr<IVendedoresSenha> vendedores_;
    std::unique_ptr<TSenhaVendedorRegras> regras_;
};

}  // namespace forms
