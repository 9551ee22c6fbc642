#pragma once
// The content-label dialog: the order, the date, the configuration text, the
// sheet margins and the label positions to print. OK prints a sheet and keeps
// the dialog open; the margins are stored for the station when it closes.
#include <array>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "roderad/pedido/uContextoPrograma.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace brevanto {
class TLocalConfig;
}
namespace ui {
class TCaixaDataCalendario;
}
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TqrEtiquetaConteudoGabinete;

// What the dialog takes from the program (all required).
struct TAmbienteEtiquetaConteudoGabinete {
    // Where the order is looked up.
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // The station's settings: the margins read and kept, the label printer.
    brevanto::TLocalConfig* config = nullptr;
    // The program's own: the context's connection and its default
    // transaction, the station's settings.
    static TAmbienteEtiquetaConteudoGabinete Padrao(const TContextoPrograma& contexto);
};

class TfrmDlgEtiquetaConteudoGabinete : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // Raises core::EOperacaoInvalida when the surroundings lack any of their parts.
    explicit TfrmDlgEtiquetaConteudoGabinete(TAmbienteEtiquetaConteudoGabinete ambiente, QWidget* parent = nullptr);
    ~TfrmDlgEtiquetaConteudoGabinete() override;

    // Opens the dialog on the program's surroundings (Padrao of the
    // context). Kind 0: DAV; kind 1: pre-sale; others leave the first item.
    static void Executar(const TContextoPrograma& contexto, int tipo, int numero);

private:
    QComboBox* cboTipoPedido = nullptr;
    QLineEdit* edtNumPedido = nullptr;
    QToolButton* spdFindPedido = nullptr;
    ui::TCaixaDataCalendario* edtData = nullptr;
    QPlainTextEdit* memConfiguracao = nullptr;
    QLineEdit* edtTop = nullptr;
    QLineEdit* edtBotton = nullptr;
    QLineEdit* edtLeft = nullptr;
    QLineEdit* edtRight = nullptr;
    std::array<QCheckBox*, 6> chkEtiqueta{};

public:
    // "P" for item 0, "V" for item 1.
    char TipoEscolhido() const;
    // Looks the typed number up among the chosen type's orders.
    // The order's number the box shows (0: none, or a text it refuses).
    int NumeroPedido() const;
    void edtNumPedidoExit();
    void PesquisarPedido();
    // Prints one sheet. A date box holding no date ("31/02/2026", or blank)
    // prints nothing: "Data inválida." (as every refusal: the program's title, the error icon) and the focus on it.
    void Imprimir();
    // Fills the report as a print would (for the caller that prints it).
    void PrepararRelatorio(TqrEtiquetaConteudoGabinete& relatorio) const;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    TAmbienteEtiquetaConteudoGabinete a_;
};

}  // namespace roderad
