#pragma once
// The dialog that registers a delivery address for an order without a
// registered customer: it checks the address, reuses an equal ENDERECOS row or
// inserts one (in the transaction it is given, committed with the order) and
// hands the row's id back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace core {
class IBundle;
class ICepInfo;
}  // namespace core
namespace db {
class Database;
class TClientDataSet;
class TField;
class Transaction;
}  // namespace db
namespace forms {
class TfmeEndereco;
class TVinculoDados;
}  // namespace forms

namespace roderad {

struct TEnderecoCadastro;

class TfrmDlgCadEnderecos : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // The web lookup of a postal code the table lacks (empty: the postal-code
    // web service).
    using TConsultaCep = std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)>;

    // The address is checked and written in that database and transaction.
    TfrmDlgCadEnderecos(db::Database& banco, db::Transaction& tx, QWidget* parent = nullptr,
                        TConsultaCep consultaCep = {});
    ~TfrmDlgCadEnderecos() override;

    // Shows the dialog on that database and transaction; true with the
    // address row's id when it closed with Ok. The order window calls it only
    // for orders without a customer.
    static bool Cadastrar(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> cliente,
                          std::int32_t& id, TConsultaCep consultaCep = {});

    // The postal-code search's result: its "cep" goes into the record.
    void CEPSelecionado(const std::shared_ptr<core::IBundle>& dados);
    void btnOkClick();

    // The record as the rules read it.
    TEnderecoCadastro Endereco() const;
    db::TClientDataSet& cdsEndereco() { return *endereco_; }

private:
    QComboBox* cboTipo = nullptr;
    QLineEdit* edtDescricao = nullptr;
    QCheckBox* chkPrincipal = nullptr;
    forms::TfmeEndereco* fmeEndereco1 = nullptr;

public:
    std::int32_t idEndereco = 0;

protected:
    bool FormKeyDown(QKeyEvent& key) override;

private:
    void CampoAlterado(db::TField& campo);
    void Focar(const std::string& campo);

    std::unique_ptr<db::TClientDataSet> endereco_;
    forms::TVinculoDados* vinculo_ = nullptr;
    bool buscandoCep_ = false;
    TConsultaCep consultaCep_;
    db::Database& banco_;
    db::Transaction& tx_;
};

}  // namespace roderad
