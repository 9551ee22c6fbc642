#pragma once
// TfmeEndereco: the block of address boxes that the customer registrations,
// the delivery-address dialog and the order window embed: CEP with its search
// button, street, number, district, state (UF), city, IBGE municipality code,
// country and reference point. The host binds the boxes to its dataset with
// its own field names. The frame checks the city and the municipality code as
// they are left and opens the CEP search; it writes no field itself on a
// chosen CEP (the host decides through OnCEPSelecionado).
//
// Its lists (states, the cities of the chosen state, countries, routes) are
// read on the database and in the transaction it is given (both outlive it).
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace core {
class IBundle;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace forms {

class TVinculoDados;

class TfmeEndereco : public QWidget {
    Q_OBJECT
public:
    TfmeEndereco(db::Database& banco, db::Transaction& transacao, QWidget* parent = nullptr);
    ~TfmeEndereco() override;

    QLabel* lblTitulo = nullptr;
    QLabel* lblSubTitulo = nullptr;
    QLineEdit* edtCEP = nullptr;
    QToolButton* spdFindCEP = nullptr;
    QToolButton* spdCopiaEndereco = nullptr;
    QLineEdit* edtEndereco = nullptr;
    QLineEdit* edtNumero = nullptr;
    QLineEdit* edtBairro = nullptr;
    QComboBox* lkEditUF = nullptr;
    QComboBox* dlcbCidade = nullptr;
    QLineEdit* edtCod_Municipio = nullptr;
    QComboBox* dlcbCodPais = nullptr;
    QLineEdit* edtPais = nullptr;
    QLineEdit* edtPontoReferencia = nullptr;
    QLabel* lblRota = nullptr;
    QComboBox* lkRota = nullptr;

    // The host's field names for each box.
    struct TCampos {
        std::string cep, endereco, numero, bairro, uf, cidade, municipio, pais, pontoReferencia, rota;
    };
    void Ligar(TVinculoDados& vinculo, const TCampos& campos);

    void SetTitulos(const std::string& titulo, const std::string& subTitulo);
    // The route box over "select ROTA_ID,DESCRICAO from CADROTAS" (first address).
    void MostrarRota();

    // The state's letters, the chosen city's IBGE code ("" when none).
    std::string UF() const;
    std::string CodigoIBGECidade() const;

    // The search button's handler: the CEP search, then OnCEPSelecionado.
    void spdFindCEPClick();
    std::function<void(TfmeEndereco& sender, const std::shared_ptr<core::IBundle>& dados)> OnCEPSelecionado;

    // Reloads the cities of the chosen state.
    void CarregarCidades();

private:
    // The cities of the chosen state, read only when the list does not
    // already hold that state's cities (the state and the country of one
    // address are shown one after the other).
    void MostrarCidadesDaUF();
    void SairCidade();
    // Leaving "Cód. Município": a code of other than 7 digits is refused
    // once, with the Portuguese message, when the box's editing ends (before
    // the record or a look-up gets it); the focus stays there with the text.
    void ChecarMunicipio();
    void SairMunicipio();
    void AtualizarPais();
    db::Database& banco_;
    db::Transaction& transacao_;
    // The state (IBGE code) whose cities the city list holds; -1 when none.
    int ufDasCidades_ = -1;
    bool municipioRecusado_ = false;  // ChecarMunicipio said it for this leaving
};

// A digits-only key filter for a line edit (control characters pass).
void FiltrarSomenteDigitos(QLineEdit* edit);

}  // namespace forms
