// TDBGradeEditavel: the data-aware grid model whose cells the user edits.
#include "db/DataSet.h"
#include "db/Field.h"

#include "qvDBGradeEditavel.h"

#include <QString>

#include "rtl/CodePage.h"
#include "ui/DialogService.h"

namespace forms {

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
        // A text cell opens its editor on the whole stored text (the grid may show less of it).
        db::TDataSet* ds = DataSet();
        db::TField* f = ColumnField(index.column());
        if (!ds || !f || !db::IsStringType(f->DataType()) || index.row() >= ui::TDBGridModel::rowCount()) return {};
        const rtl::Variant v = ds->PeekValue(index.row(), *f);
        return (v.IsNull() || v.IsEmpty()) ? QString() : QString::fromStdString(v.AsString());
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
            if (texto.empty())
                campo->Clear();
            else
                campo->SetAsString(texto);
        }
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    });
}

}  // namespace forms
