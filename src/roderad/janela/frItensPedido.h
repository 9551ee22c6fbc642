#pragma once
// TfmeItensPedido: the item grid of the order window ("dbgItems", hint "Exibe
// os itens lançados") with its footer row. Its columns come from one table of
// column descriptions (field, title, width, format, alignment, colours, which
// documents show it, whether the cell takes input); the quote adds the
// substitute code and the delivery term. Rows are the editor's items in the
// order the last title click chose.
//
// What the clerk does here runs the editor's item rules and then tells the
// window (alterado) so it shows the new totals:
// - a click on a column title orders the rows by that field, alternating
//   ascending and descending ("Total" answers "Não é possivel organizar por
//   este campo.");
// - a double click on the product cell, or its ellipsis, opens the product
//   search and puts the chosen product into the row;
// - Ctrl+Delete deletes the row (after the grid's question and the editor's
//   checks; a row merged from another order is refused);
// - the customer's purchase order ("Ped. Compra", "Item Ped. Compra") and the
//   quote's delivery term are typed into their cells; each accepted value is
//   posted, which saves the order.
// Nothing takes input while the order cannot change or is read-only.
//
// Footer: under "Descrição" the last price update of the product being
// entered, under "Qtde" the quantity of the items not cancelled.
// User-interface thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QTableView;

namespace roderad {

class TEditorPedido;

namespace grade_itens {
class TModeloGradeItens;
class TRodapeGradeItens;
}  // namespace grade_itens

// Which columns show and how wide.
struct TConfigGradeItens {
    std::string tipoDocumento;  // "V", "P", "O", "S", "T"
    bool ipiVisivel = false;    // the company counts as an industry (never in a pre-sale)
    int personalizacao = 0;
};

class TfmeItensPedido : public QWidget {
    Q_OBJECT
public:
    TfmeItensPedido(TEditorPedido& editor, const TConfigGradeItens& config, QWidget* parent = nullptr);
    ~TfmeItensPedido() override;

    // Reads the rows and the footers again from the editor.
    void Mostrar();
    // Reads the footers only.
    void MostrarRodape();
    int QtdeLinhas() const;
    // The item number of the current row (0: none) and the field of the
    // current column (upper case; empty: none).
    std::int32_t ItemAtual() const;
    std::string CampoAtual() const;
    bool TemFoco() const;
    // The columns shown, left to right: their titles and each row's texts as
    // the grid shows them (what "Exportar" writes).
    struct TConteudo {
        std::vector<std::string> titulos;
        std::vector<std::vector<std::string>> linhas;
    };
    TConteudo Conteudo() const;
    // Freezes the grid for a walk over the items: it neither repaints nor
    // takes keys or clicks, and the hourglass cursor shows; both end when the
    // holder returned goes, whatever happened meanwhile.
    std::shared_ptr<void> Congelar();
    // Runs before anything the grid changes is posted (the window's refusal of
    // a change, which raises).
    std::function<void()> antesDeAlterar;

Q_SIGNALS:
    // An item row changed, was deleted or the order of the rows changed.
    void alterado();
    // The grid's pop-up menu was asked for at this point of the screen.
    void menuSolicitado(const QPoint& global);
    // The focus left the grid.
    void saiu();

private:
    friend class grade_itens::TModeloGradeItens;
    bool PodeAlterar() const;
    void Executar(const std::function<void()>& acao);
    void CliqueTitulo(int coluna);
    void PesquisarProduto(int linha);
    void ExcluirLinha();
    bool Editar(int linha, int coluna, const QString& texto);

    TEditorPedido& editor_;
    QTableView* dbgItems_ = nullptr;
    grade_itens::TModeloGradeItens* modelo_ = nullptr;
    grade_itens::TRodapeGradeItens* rodape_ = nullptr;
};

}  // namespace roderad
