// TVinculoDados: plain Qt controls bound to the fields of one dataset.
#include "db/Colunas.h"
#include "db/DataSet.h"
#include "db/Field.h"

#include "qvDBVinculo.h"

#include <optional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ov_api/uExceptions.h"
#include "qvDBCtrls.h"
#include "rtl/EditStyle.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace forms {

namespace {
enum Tipo { kEdit, kMemo, kValor, kCheck, kLista };

// A text typed into a date field's box that is no date.
bool DataInvalida(const db::TField& f, const std::string& texto) {
    return (f.DataType() == db::ftDate || f.DataType() == db::ftDateTime) && ui::TextoNaoEData(texto);
}
bool CampoNumero(const db::TField& f) {
    switch (f.DataType()) {
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint:
        case db::ftFloat:
        case db::ftCurrency:
        case db::ftBCD:
            return true;
        default:
            return false;
    }
}

}  // namespace

class TVinculoDados::TLink final : public db::TDataLink {
public:
    explicit TLink(TVinculoDados& owner) : owner_(owner) {}
    void DataEvent(db::TDataSet&, db::TDataEvent event, db::TField* field) override { owner_.Evento(event, field); }
    void DataSetDestroyed(db::TDataSet&) override { owner_.ds_ = nullptr; }

private:
    TVinculoDados& owner_;
};

TVinculoDados::TVinculoDados(QObject* parent) : QObject(parent), link_(std::make_unique<TLink>(*this)) {}

TVinculoDados::~TVinculoDados() { SetDataSet(nullptr); }

void TVinculoDados::SetDataSet(db::TDataSet* ds) {
    if (ds_ == ds) return;
    if (ds_) ds_->RemoveDataLink(link_.get());
    ds_ = ds;
    if (ds_) ds_->AddDataLink(link_.get());
    Atualizar();
}

db::TField* TVinculoDados::Campo(const std::string& nome) const {
    if (!ds_ || !ds_->Active()) return nullptr;
    return ds_->FindField(nome);
}

db::TField* TVinculoDados::CampoDe(const QObject* controle) const {
    if (!controle) return nullptr;
    for (const Ligacao& l : ligacoes_)
        if (l.controle.data() == controle) return Campo(l.campo);
    return nullptr;
}

bool TVinculoDados::Editar() {
    if (!ds_ || !ds_->Active()) return false;
    if (ds_->State() == db::dsEdit || ds_->State() == db::dsInsert) return true;
    if (ds_->IsEmpty()) {
        if (!incluirSeVazio_) return false;
        ds_->Append();
        return true;
    }
    ds_->Edit();
    return true;
}

void TVinculoDados::Digitado() {
    // The dataset goes into editing at the first key, so the window offers its
    // save at once; the control being typed keeps its text (it is pending).
    digitando_ = true;
    ui::CallHandler([this] { Editar(); });
    digitando_ = false;
}

void TVinculoDados::Ligar(QLineEdit* edit, const std::string& campo) {
    const std::size_t i = ligacoes_.size();
    ligacoes_.push_back({edit, campo, kEdit, false});
    connect(edit, &QLineEdit::textEdited, this, [this, i](const QString&) {
        if (mostrando_) return;
        ligacoes_[i].pendente = true;
        Digitado();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, i] { Gravar(ligacoes_[i], false); });
    Mostrar(ligacoes_.back());
}

void TVinculoDados::Ligar(QPlainTextEdit* memo, const std::string& campo) {
    const std::size_t i = ligacoes_.size();
    ligacoes_.push_back({memo, campo, kMemo, false});
    connect(memo, &QPlainTextEdit::textChanged, this, [this, i, memo] {
        if (mostrando_) return;
        ligacoes_[i].pendente = true;
        if (memo->hasFocus()) Digitado();
    });
    Mostrar(ligacoes_.back());
}

void TVinculoDados::Ligar(TqvDbValueCombobox* combo, const std::string& campo) {
    const std::size_t i = ligacoes_.size();
    ligacoes_.push_back({combo, campo, kValor, false});
    auto anterior = combo->OnChange;
    // The box may outlive the binding: then only its own handler runs.
    combo->OnChange = [vinculo = QPointer<TVinculoDados>(this), i, anterior](TqvDbValueCombobox& sender) {
        if (vinculo && !vinculo->mostrando_) {
            vinculo->ligacoes_[i].pendente = true;
            vinculo->Gravar(vinculo->ligacoes_[i], true);
        }
        if (anterior) anterior(sender);
    };
    Mostrar(ligacoes_.back());
}

void TVinculoDados::Ligar(QCheckBox* check, const std::string& campo) {
    const std::size_t i = ligacoes_.size();
    ligacoes_.push_back({check, campo, kCheck, false});
    connect(check, &QCheckBox::clicked, this, [this, i](bool) {
        ligacoes_[i].pendente = true;
        Gravar(ligacoes_[i], true);
    });
    Mostrar(ligacoes_.back());
}

void TVinculoDados::LigarLista(QComboBox* lista, const std::string& campo) {
    const std::size_t i = ligacoes_.size();
    ligacoes_.push_back({lista, campo, kLista, false});
    connect(lista, QOverload<int>::of(&QComboBox::activated), this, [this, i](int) {
        ligacoes_[i].pendente = true;
        Gravar(ligacoes_[i], true);
    });
    Mostrar(ligacoes_.back());
}

void TVinculoDados::Mostrar(Ligacao& l) {
    if (!l.controle) {  // the box is gone
        l.pendente = false;
        return;
    }
    db::TField* f = Campo(l.campo);
    const std::string valor = f ? f->AsString() : std::string();
    mostrando_ = true;
    switch (l.tipo) {
        case kEdit: {
            auto* e = static_cast<QLineEdit*>(l.controle.data());
            // The box takes at most what its field can store.
            if (f && !std::exchange(l.limitado, true)) {
                // A box of a number field reads its text by the number rule
                // (unless it has a rule of its own: a code box, the
                // program's number edit, a number box already).
                const db::TTamanhoColuna coluna = db::TamanhoDoCampo(*f);
                if (coluna.Numero() && !ui::CaixaDeNumero(e) && !ui::EhCaixaCodigo(e) &&
                    !dynamic_cast<ui::IEditStyle*>(e))
                    ui::SomenteNumeros(e, coluna.decimais);
                ui::LimitarCaixa(e, coluna);
            }
            const QString texto = QString::fromStdString(f ? f->DisplayText() : std::string());
            if (e->text() != texto) e->setText(texto);
            // A long value is read from its start, unless the clerk is in the box.
            if (!e->hasFocus() && e->cursorPosition() != 0) e->setCursorPosition(0);
            break;
        }
        case kMemo: {
            auto* m = static_cast<QPlainTextEdit*>(l.controle.data());
            if (f && !std::exchange(l.limitado, true)) ui::LimitarTexto(m, db::TamanhoDoCampo(*f).caracteres);
            if (m->toPlainText().toStdString() != valor) m->setPlainText(QString::fromStdString(valor));
            break;
        }
        case kValor:
            static_cast<TqvDbValueCombobox*>(l.controle.data())->SetValue(valor);
            break;
        case kCheck:
            static_cast<QCheckBox*>(l.controle.data())->setChecked(valor == "T");
            break;
        case kLista: {
            auto* c = static_cast<QComboBox*>(l.controle.data());
            c->setCurrentIndex(valor.empty() ? -1 : c->findData(QString::fromStdString(valor)));
            break;
        }
        default:
            break;
    }
    l.pendente = false;
    mostrando_ = false;
}

void TVinculoDados::Gravar(Ligacao& l, bool recusarDataInvalida) {
    if (!l.pendente || mostrando_) return;
    if (!l.controle) {  // the box is gone, and what it held with it
        l.pendente = false;
        return;
    }
    // The control's value is read before the dataset goes into editing, which shows the stored values again.
    std::string valor;
    switch (l.tipo) {
        case kEdit:
            valor = static_cast<QLineEdit*>(l.controle.data())->text().toStdString();
            break;
        case kMemo:
            valor = static_cast<QPlainTextEdit*>(l.controle.data())->toPlainText().toStdString();
            break;
        case kValor:
            valor = static_cast<TqvDbValueCombobox*>(l.controle.data())->Value();
            break;
        case kCheck:
            valor.assign(1, static_cast<QCheckBox*>(l.controle.data())->isChecked() ? 'T' : 'F');
            break;
        case kLista:
            valor = static_cast<QComboBox*>(l.controle.data())->currentData().toString().toStdString();
            break;
        default:
            break;
    }
    db::TField* f = Campo(l.campo);
    // A date that does not exist stays in its box, typed as it was, and is
    // refused: when the box is left (its exit check says so) and when the
    // record is written.
    if (f && l.tipo == kEdit && DataInvalida(*f, valor)) {
        if (recusarDataInvalida) throw core::EValidationError("Data inválida");
        Editar();  // the record is being changed: saving it is offered, and refused
        return;
    }
    // A number box's text is read by the number rule ("1.500" is 1500, as
    // every number box reads it) and stored as the number it shows; a text
    // the rule refuses stays in its box and is refused in words, as a date.
    if (f && l.tipo == kEdit && CampoNumero(*f) && !QString::fromStdString(valor).trimmed().isEmpty()) {
        const auto* e = static_cast<QLineEdit*>(l.controle.data());
        const std::string recusa = ui::RecusaDoNumero(e);
        if (!recusa.empty()) {
            if (recusarDataInvalida) throw rtl::EConvertError(recusa);
            Editar();
            return;
        }
        if (const std::optional<double> n = ui::NumeroDaCaixa(e)) valor = rtl::FloatToStr(*n);
    }
    if (!f || !Editar()) {
        l.pendente = false;
        // A number typed where no record takes it is refused in words, not
        // dropped without one.
        const auto* e = l.tipo == kEdit ? static_cast<QLineEdit*>(l.controle.data()) : nullptr;
        const bool numero = e && (ui::CaixaDeNumero(e) || ui::EhCaixaCodigo(e));
        const bool digitado =
            numero && !QString::fromStdString(valor).trimmed().isEmpty() &&
            (!f || QString::fromStdString(valor).trimmed() != QString::fromStdString(f->DisplayText()).trimmed());
        Mostrar(l);
        if (digitado) ui::MostrarAviso("Não há registro para esta operação");
        return;
    }
    l.pendente = false;
    f = Campo(l.campo);
    if (!f) return;
    if (valor.empty()) {
        if (!f->IsNull()) f->Clear();
    } else if (valor != f->AsString()) {
        f->SetAsString(valor);
    }
}

void TVinculoDados::Atualizar() {
    for (auto& l : ligacoes_) Mostrar(l);
}

void TVinculoDados::GravarPendentes() {
    for (auto& l : ligacoes_) Gravar(l, true);
}

void TVinculoDados::Evento(int event, db::TField* field) {
    struct Avisar {
        TVinculoDados& v;
        int e;
        ~Avisar() {
            if (e != db::deUpdateRecord && v.OnDadosAlterados) v.OnDadosAlterados();
        }
    } avisar{*this, event};
    switch (event) {
        case db::deUpdateRecord:
            GravarPendentes();
            break;
        case db::deFieldChange:
            for (auto& l : ligacoes_) {
                db::TField* f = Campo(l.campo);
                // A change of the whole record (a new one appended at the
                // first key) leaves the box being typed in as typed.
                if (l.pendente && (!field || digitando_)) continue;
                if (!field || f == field) Mostrar(l);
            }
            // A list may have just been refilled (the cities of a new state): show the lists again.
            for (auto& l : ligacoes_)
                if (l.tipo == kLista && !l.pendente) Mostrar(l);
            if (field && OnCampoAlterado) OnCampoAlterado(*field);
            break;
        default:
            for (auto& l : ligacoes_)
                if (!l.pendente) Mostrar(l);
            break;
    }
}

}  // namespace forms
