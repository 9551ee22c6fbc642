// TDBGradeEditavel: the data-aware grid model whose cells the user edits.
#include "db/Colunas.h"
#include "db/DataSet.h"
#include "db/Field.h"

#include "qvDBGradeEditavel.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>

#include "CustomEdit.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

namespace forms {

namespace {

bool CampoData(const db::TField& f) {
    return f.DataType() == db::ftDate || f.DataType() == db::ftDateTime || f.DataType() == db::ftTime;
}

bool CampoDecimal(const db::TField& f) {
    return f.DataType() == db::ftFloat || f.DataType() == db::ftCurrency || f.DataType() == db::ftBCD;
}

bool CampoInteiro(const db::TField& f) {
    return f.DataType() == db::ftSmallint || f.DataType() == db::ftInteger || f.DataType() == db::ftLargeint;
}

// The number cells' editor: the program's number box.
class TEditoresGrade final : public QStyledItemDelegate {
public:
    explicit TEditoresGrade(QObject* parent) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const db::TField* f = Campo(index);
        if (!f || (!CampoDecimal(*f) && !CampoInteiro(*f))) {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            // A text cell takes at most what its column stores.
            if (auto* e = qobject_cast<QLineEdit*>(editor);
                e && f && (f->DataType() == db::ftString || f->DataType() == db::ftFixedChar))
                ui::LimitarCaixa(e, db::TamanhoDoCampo(*f));
            return editor;
        }
        auto* e = new TqvEdit(parent);
        // The cell checks what it holds as it is written to the row
        // (setModelData); leaving the editor checks nothing more.
        ui::SetOnExit(e, [] {});
        e->setObjectName("edtCelulaNumero");
        e->setFrame(false);
        e->SetDisplaySymbol(false);
        if (CampoInteiro(*f)) {
            e->SetEditStyle(esInteger);
        } else {
            e->SetEditStyle(esFloat);
            e->SetDecimalPlaces(f->DataType() == db::ftBCD && f->Size() > 0 ? f->Size() : 2);
        }
        // Bounded by its column: a digit typed past it stays in the cell and
        // is refused in words (Recusa), never written cut.
        ui::LimitarCaixa(e, db::TamanhoDoCampo(*f));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<TqvEdit*>(editor)) {
            e->SetText(index.data(Qt::EditRole).toString().toStdString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<TqvEdit*>(editor)) {
            // What the cell cannot take is refused before it is written
            // (eventFilter); written by another way, the row keeps what it held.
            const std::string erro = Recusa(*e, index);
            if (!erro.empty()) {
                ui::CallHandler([&] { throw core::EValidationError(erro); });
                return;
            }
            // The number the box holds, whatever face it shows now.
            const std::string texto = e->IsEmpty() ? std::string() : rtl::FloatToStr(e->GetAsFloat());
            model->setData(index, QString::fromStdString(texto), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // Leaving a number cell (Enter, Tab, the focus going elsewhere) with a
    // text it cannot take is refused in words before the row is written:
    // the cell stays open on the text, the focus in it (RecusarCelula).
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* e = qobject_cast<TqvEdit*>(objeto);
        if (e && RecusarCelula(e, evento, [e] {
                const QModelIndex celula = CelulaDoEditor(e);
                return celula.isValid() ? Recusa(*e, celula) : std::string();
            }))
            return true;
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }

private:
    // A number that reads as no number, or a text typed or pasted that the
    // cell cannot take as it is (letters, more decimals than it stores, a
    // fraction in a whole number, more digits than it reads exactly): never
    // written as another number.
    static std::string Recusa(const TqvEdit& e, const QModelIndex& index) {
        std::string erro = TqvEditRules::NumberTextError(e.Text(), e.EditStyle());
        if (erro.empty() && e.text() != index.data(Qt::EditRole).toString())
            erro = TqvEditRules::TextError(e.Text(), e.Settings());
        if (erro.empty()) erro = ui::RecusaDosLimites(&e);
        // Named by the cell's column, as the grid's header shows it.
        return ui::RecusaNomeada(&e, erro);
    }
    static const db::TField* Campo(const QModelIndex& index) {
        auto* m = qobject_cast<const ui::TDBGridModel*>(index.model());
        return m ? m->ColumnField(index.column()) : nullptr;
    }
};

}  // namespace

QModelIndex CelulaDoEditor(const QWidget* editor) {
    for (QWidget* w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* grade = qobject_cast<QAbstractItemView*>(w)) {
            const QModelIndex atual = grade->currentIndex();
            return grade->indexWidget(atual) == editor ? atual : QModelIndex();
        }
    return {};
}

bool RecusarCelula(QWidget* editor, QEvent* evento, const std::function<std::string()>& recusa) {
    if (!editor || !evento || !recusa) return false;
    // While the refusal's box is shown the editor loses the focus to it: the
    // view must not write the cell then (nor close it), so the box's words
    // come once and the focus comes back to the cell.
    static QPointer<QWidget> recusando;
    if (recusando == editor && evento->type() == QEvent::FocusOut) return true;
    bool saindo = false;
    if (evento->type() == QEvent::KeyPress) {
        const int k = static_cast<const QKeyEvent*>(evento)->key();
        saindo = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab;
    } else if (evento->type() == QEvent::FocusOut) {
        // The focus going to a popup or another window (the refusal's own
        // box) does not leave the cell, nor does the view closing it.
        const Qt::FocusReason r = static_cast<const QFocusEvent*>(evento)->reason();
        saindo = r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && editor->isVisible() &&
                 editor->isActiveWindow() && CelulaDoEditor(editor).isValid();
    }
    if (!saindo) return false;
    const std::string texto = recusa();
    if (texto.empty()) return false;
    recusando = editor;
    ui::CallHandler([&] { throw core::EValidationError(texto); });
    recusando = nullptr;
    if (editor->isVisible()) editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void InstalarEditoresGrade(QAbstractItemView* grade) {
    if (grade) grade->setItemDelegate(new TEditoresGrade(grade));
}

bool TDBGradeEditavel::Check(int coluna) const {
    if (coluna < 0 || coluna >= VisibleColumnCount()) return false;
    return checks_.count(rtl::AnsiUpperCase(VisibleColumn(coluna).fieldName)) > 0;
}

bool TDBGradeEditavel::LinhaNova(int row) const {
    db::TDataSet* ds = DataSet();
    return ds && ds->Active() && ds->State() == db::dsInsert && row == ui::TDBGridModel::rowCount();
}

int TDBGradeEditavel::rowCount(const QModelIndex& parent) const {
    const int n = ui::TDBGridModel::rowCount(parent);
    return LinhaNova(n) ? n + 1 : n;
}

void TDBGradeEditavel::AtualizarLinhas() {
    beginResetModel();
    endResetModel();
}

Qt::ItemFlags TDBGradeEditavel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = ui::TDBGridModel::flags(index);
    db::TField* campo = ColumnField(index.column());
    if (!campo || campo->ReadOnly()) return f;
    return Check(index.column()) ? (f | Qt::ItemIsUserCheckable) : (f | Qt::ItemIsEditable);
}

QVariant TDBGradeEditavel::data(const QModelIndex& index, int role) const {
    if (LinhaNova(index.row())) {
        db::TField* f = ColumnField(index.column());
        if (!f) return {};
        if (Check(index.column()))
            return role == Qt::CheckStateRole ? QVariant(f->AsString() == "T" ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(f->DisplayText());
        return {};
    }
    if (Check(index.column())) {
        if (role == Qt::CheckStateRole)
            return CellText(index.row(), index.column()) == "T" ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole) return QVariant();
    }
    if (role == Qt::EditRole) {
        // A text cell opens its editor on the whole stored text (the grid may
        // show less of it); a number or date cell on its value without the
        // display format.
        db::TDataSet* ds = DataSet();
        db::TField* f = ColumnField(index.column());
        if (!ds || !f || index.row() >= ui::TDBGridModel::rowCount()) return {};
        const bool texto = db::IsStringType(f->DataType());
        if (!texto && !CampoDecimal(*f) && !CampoInteiro(*f) && !CampoData(*f)) return {};
        const rtl::Variant v = ds->PeekValue(index.row(), *f);
        if (v.IsNull() || v.IsEmpty()) return QString();
        if (CampoDecimal(*f)) return QString::fromStdString(rtl::FloatToStr(static_cast<long double>(v.AsDouble())));
        if (CampoData(*f))
            return QString::fromStdString(rtl::FormatDateTime(
                f->DataType() == db::ftDate ? "dd/mm/yyyy"
                                            : (f->DataType() == db::ftTime ? "hh:nn" : "dd/mm/yyyy hh:nn"),
                v.AsDateTime()));
        return QString::fromStdString(v.AsString());
    }
    return ui::TDBGridModel::data(index, role);
}

bool TDBGradeEditavel::setData(const QModelIndex& index, const QVariant& value, int role) {
    db::TDataSet* ds = DataSet();
    db::TField* campo = ColumnField(index.column());
    if (!ds || !campo || !index.isValid()) return false;
    const bool check = Check(index.column());
    if ((check && role != Qt::CheckStateRole) || (!check && role != Qt::EditRole)) return false;
    return ui::CallHandler([&] {
        if (!LinhaNova(index.row())) SetCurrentRow(index.row());
        if (AntesDeEditar) AntesDeEditar();
        if (ds->State() != db::dsEdit && ds->State() != db::dsInsert) ds->Edit();
        if (check) {
            campo->SetAsString(value.toInt() == Qt::Checked ? "T" : "F");
        } else {
            std::string texto = value.toString().trimmed().toStdString();
            if (maiusculas_) texto = rtl::AnsiUpperCase(texto);
            if (texto.empty()) {
                campo->Clear();
            } else {
                // A date that does not exist is refused as a date box refuses it.
                rtl::TDateTime d;
                if (campo->DataType() == db::ftDate && !rtl::TryStrToDate(texto, d))
                    throw core::EValidationError("Data inválida");
                if (campo->DataType() == db::ftDateTime && !rtl::TryStrToDateTime(texto, d))
                    throw core::EValidationError("Data inválida");
                campo->SetText(texto);
            }
        }
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    });
}

}  // namespace forms
