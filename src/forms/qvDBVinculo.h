#pragma once
// TVinculoDados: binds plain Qt controls to the fields of one dataset, as the
// data-aware controls of the registration windows do. A control shows its
// field's value whenever the record, the dataset or that field changes; what
// the user types puts the dataset into editing and reaches the field when the
// control is left (or Enter is pressed), and before every post; a choice in a
// list reaches it at once. Text boxes write an empty text as Null.
// A dataset without rows takes no typing unless SetIncluirSeVazio is on: then
// the first typed value appends the row (a one-row detail such as the
// employer, which exists only once something is typed into it).
// A text box takes at most its field's characters, a number box its digits,
// and a date box a date (ui/LimiteCaixa.h): a date that does not exist is
// refused when the box is left and when the record is written, and stays in
// the box as typed.
// Boxes and binding may go in either order: a box destroyed before the
// binding is forgotten (the dataset's later changes leave it alone), and a
// value box outliving the binding no longer calls it.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TDataSet;
class TField;
}  // namespace db

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace forms {

class TqvDbValueCombobox;

class TVinculoDados final : public QObject {
    Q_OBJECT
public:
    explicit TVinculoDados(QObject* parent = nullptr);
    ~TVinculoDados() override;

    void SetDataSet(db::TDataSet* ds);
    db::TDataSet* DataSet() const { return ds_; }

    void Ligar(QLineEdit* edit, const std::string& campo);
    void Ligar(QPlainTextEdit* memo, const std::string& campo);
    void Ligar(TqvDbValueCombobox* combo, const std::string& campo);
    // A check box storing "T" ticked and "F" clear.
    void Ligar(QCheckBox* check, const std::string& campo);
    // A list whose items carry the stored key as their data (Qt::UserRole).
    void LigarLista(QComboBox* lista, const std::string& campo);

    // Called after a field of the dataset changed (the controls show it first).
    std::function<void(db::TField& campo)> OnCampoAlterado;
    // Called after any change of the dataset (state, record, data).
    std::function<void()> OnDadosAlterados;

    // Whether typing into an open dataset without rows appends its first row
    // (off by default: the typing is dropped and the control shows the field).
    void SetIncluirSeVazio(bool incluir) { incluirSeVazio_ = incluir; }
    bool IncluirSeVazio() const { return incluirSeVazio_; }

    // The field a control shows and writes: nullptr when the control is not
    // bound here, or the dataset is closed or has no such field.
    db::TField* CampoDe(const QObject* controle) const;

    // Shows every field again.
    void Atualizar();
    // Writes the pending typing of every control to its field; a date box
    // holding a date that does not exist raises "Data inválida" and keeps it.
    void GravarPendentes();

private:
    class TLink;
    friend class TLink;
    void Evento(int evento, db::TField* field);
    struct Ligacao {
        QPointer<QObject> controle;  // null once the box is destroyed
        std::string campo;
        int tipo = 0;
        bool pendente = false;
        bool limitado = false;  // bounded by its field's size (once, when the field is first there)
    };
    void Mostrar(Ligacao& l);
    // A date that does not exist is kept pending; with recusarDataInvalida it
    // raises "Data inválida".
    void Gravar(Ligacao& l, bool recusarDataInvalida);
    bool Editar();
    // The user typed into a control: the dataset goes into editing.
    void Digitado();
    db::TField* Campo(const std::string& nome) const;
    db::TDataSet* ds_ = nullptr;
    std::vector<Ligacao> ligacoes_;
    bool mostrando_ = false;
    bool incluirSeVazio_ = false;
    // The first key typed is putting the dataset into editing (a new record
    // may get its defaults): the box being typed in keeps what is typed.
    bool digitando_ = false;
    std::unique_ptr<TLink> link_;
};

}  // namespace forms
