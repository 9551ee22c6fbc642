#pragma once
// TfrmDlgPesquisaCEP: the postal-code search ("Pesquisa CEP") by code or
// street, optionally within a state and one of its cities. The search runs
// on the database it is given; the states and cities are read in the given
// transaction.
#include <memory>

#include "fmDlgPesquisa.h"
#include "ov_api/uBundle.h"

namespace forms {

class TfrmDlgPesquisaCEP : public TfrmDlgPesquisa {
    Q_OBJECT
public:
    TfrmDlgPesquisaCEP(db::Database& banco, db::Transaction& transacao, QWidget* parent = nullptr);

    QComboBox* lkEditUF = nullptr;
    QComboBox* dlcbCidade = nullptr;

    void MontarSQL() override;
    void ConfigurarCampo() override;
    void AtualizarBotoes() override;

    // A new bundle in every case; on Ok on a row "cep", "endereco",
    // "complemento", "nome_bairro", "nome_cidade", "cod_ibge" and "uf".
    static bool Pesquisar(db::Database& banco, db::Transaction& transacao, std::shared_ptr<core::IBundle>& resultado);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CarregarCidades();
    db::Database& banco_;
    db::Transaction& transacao_;
};

}  // namespace forms
