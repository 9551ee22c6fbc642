#pragma once
// TfrmDlgPesquisaCliente: the customer search ("Pesquisa Cliente/Convênio/Adm.
// de Cartão"). Finds one customer, agreement holder or card administrator by
// code, name, document, phone, address, contact or any of its texts, within
// the registration types and activity its options allow, and hands its code,
// name, person type and document back.
//
// Phones are shown and searched only when the options carry "ExibirFone"
// (the user's right "VER_FONECEL_CLI" in the default options).
#include <functional>
#include <memory>

#include "fmDlgPesquisa.h"
#include "ov_api/uBundle.h"
#include "uPesquisaClientesRegras.h"

namespace forms {

class TDelegateLinhaVermelha;

class TfrmDlgPesquisaCliente : public TfrmDlgPesquisaPessoa {
    Q_OBJECT
public:
    // consultarSituacao: the customer financial-situation window; without one
    // the action only checks for a row.
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaCliente(db::Database& banco, QWidget* parent = nullptr,
                                    std::function<void(int codigo)> consultarSituacao = {});
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaCliente(QWidget* parent = nullptr, std::function<void(int codigo)> consultarSituacao = {});
    ~TfrmDlgPesquisaCliente() override;

    // The dialog's option set (six keys, false until merged).
    std::shared_ptr<core::IConfiguration> Opcoes() { return opcoes_; }

    QLabel* lblCpfCnpj = nullptr;
    QLabel* edtCpfCnpj = nullptr;
    QLabel* lblSituacao = nullptr;
    QAction* actConsultarSituacaoCliente = nullptr;

    void ValidarPesquisa() override;
    void MontarSQL() override;
    void ConfigurarCampo() override;
    // The person type box reads "Física" or "Jurídica".
    std::string TextoDetalhe(const std::string& campo, db::TField& f) override;

    // Whether the grid paints the row in red.
    bool LinhaVermelha(int row) const;

    // The three entries; each sets resultado to a new bundle first and returns
    // true only on Ok on a row ("codigo", "nome", "tipo", "cpf_cnpj").
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado);
    static bool PesquisarComOpcoes(std::shared_ptr<core::IBundle>& resultado,
                                   const std::shared_ptr<core::IConfiguration>& opcoes);
    static bool PesquisarComTexto(std::shared_ptr<core::IBundle>& resultado, const std::string& texto,
                                  bool partirDoPadrao);

    // Replaces this dialog's financial-situation window.
    void SetConsultaSituacao(std::function<void(int codigo)> consulta) { consultarSituacao_ = std::move(consulta); }

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;

private:
    void AtualizarDocumento();
    void ConsultarSituacao();
    std::shared_ptr<core::IConfiguration> opcoes_;
    std::function<void(int codigo)> consultarSituacao_;
    TDelegateLinhaVermelha* delegate_ = nullptr;
    QLabel* edtFone_ = nullptr;
    QLabel* edtCelular_ = nullptr;
    QWidget* rotuloFone_ = nullptr;
    QWidget* rotuloCelular_ = nullptr;
    bool ajustado_ = false;
};

}  // namespace forms
