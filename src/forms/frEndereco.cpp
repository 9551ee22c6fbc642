// TfmeEndereco: the block of address boxes.
#include "db/Firebird.h"

#include "frEndereco.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <utility>

#include "fmDlgPesquisaCEP.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "qvDBVinculo.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

namespace forms {

namespace {

// Swallows a typed character that is not a digit, with a beep. Keys without text (arrows, Home)
// pass, as do Ctrl and Alt combinations, so shortcuts such as copy and paste keep working.
class TFiltroDigitos final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        if (t.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        const QChar c = t.at(0);
        // Codes below 32 are editing keys that carry text, such as Backspace (8), Tab (9) and
        // Enter (13); they must reach the box.
        if (c.unicode() < 32 || c.isDigit()) return false;
        QApplication::beep();
        return true;
    }
};

// Delete empties the choice of a list.
class TFiltroApagar final : public QObject {
public:
    TFiltroApagar(QComboBox* combo) : QObject(combo), combo_(combo) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
        combo_->setCurrentIndex(-1);
        // setCurrentIndex emits currentIndexChanged but not activated, which Qt keeps for a choice
        // made by the user. It is emitted by hand, after the index is already -1, so that its
        // listeners treat the emptied list as such a choice.
        Q_EMIT combo_->activated(-1);
        return true;
    }

private:
    QComboBox* combo_;
};

using Linhas = std::vector<std::vector<std::string>>;

// Runs a query and returns its rows as text, in the column order of the select. A NULL becomes an
// empty string, so callers cannot tell it from empty text. The rows are copied out and the
// statement closed before the return, so a caller may start another query while it loops over
// them.
Linhas Ler(db::Database& banco, db::Transaction& transacao, const std::string& sql,
           const std::vector<std::pair<std::string, rtl::Variant>>& params = {}) {
    Linhas out;
    db::Statement st(banco, transacao, sql);
    for (const auto& [n, v] : params) st.SetParam(n, v);
    st.Open();
    while (st.Fetch()) {
        std::vector<std::string> l;
        for (int i = 0; i < st.ColumnCount(); ++i) l.push_back(st.IsNull(i) ? std::string() : st.AsString(i));
        out.push_back(std::move(l));
    }
    st.Close();
    return out;
}

// Trimming keeps blanks that pad a fixed-width column out of the item data, where findData would
// otherwise miss an equal value.
QString Q(const std::string& s) { return QString::fromStdString(s).trimmed(); }

}  // namespace

// The filter is a child of the box and is deleted with it.
void FiltrarSomenteDigitos(QLineEdit* edit) { edit->installEventFilter(new TFiltroDigitos(edit)); }

TfmeEndereco::TfmeEndereco(db::Database& banco, db::Transaction& transacao, QWidget* parent)
    : QWidget(parent), banco_(banco), transacao_(transacao) {
    setObjectName("fmeEndereco");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    lblTitulo = new QLabel(QString::fromUtf8("ENDEREÇO 1"), this);
    lblTitulo->setStyleSheet("QLabel { font-weight: bold; color: rgb(87, 108, 147); }");
    lblSubTitulo = new QLabel("(Faturamento/Trabalho)", this);
    g->addWidget(lblTitulo, 0, 0);
    g->addWidget(lblSubTitulo, 0, 1, 1, 2);
    spdCopiaEndereco = new QToolButton(this);
    spdCopiaEndereco->setObjectName("spdCopiaEndereco");
    spdCopiaEndereco->setText(">>");
    spdCopiaEndereco->setVisible(false);
    g->addWidget(spdCopiaEndereco, 0, 3);

    // Puts the caption in the given row and the box in the row below, so each line of boxes takes
    // two grid rows: row 1 holds the captions "CEP" and "Número", row 2 their boxes, and the next
    // captions start at row 3.
    auto linha = [&](int row, int col, const char* rotulo, QWidget* w, int span = 1) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(w);
        g->addWidget(l, row, col);
        g->addWidget(w, row + 1, col, 1, span);
    };
    auto edit = [&](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        return e;
    };
    auto combo = [&](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        c->setMaxVisibleItems(16);
        c->installEventFilter(new TFiltroApagar(c));
        return c;
    };
    edtCEP = edit("edtCEP");
    edtCEP->setMaxLength(8);
    FiltrarSomenteDigitos(edtCEP);
    spdFindCEP = new QToolButton(this);
    spdFindCEP->setObjectName("spdFindCEP");
    spdFindCEP->setText("...");
    spdFindCEP->setToolTip("Clique aqui para pesquisar os CEPs");
    auto* cep = new QWidget(this);
    auto* hc = new QHBoxLayout(cep);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addWidget(edtCEP);
    hc->addWidget(spdFindCEP);
    linha(1, 0, "CEP", cep);
    edtEndereco = edit("edtEndereco");
    edtEndereco->setToolTip(QString::fromUtf8("Endereço: Rua/Av. e Complemento"));
    linha(1, 1, "Endereço", edtEndereco, 2);
    edtNumero = edit("edtNumero");
    // A whole number of the number rule, of at most five digits: what is
    // typed or pasted stays, and leaving the box refuses in words what it
    // cannot store ("2,5", "-1", "1a2"), never a key dropped.
    ui::SomenteNumeros(edtNumero, 0);
    ui::LimitarInteiros(edtNumero, 5);
    linha(1, 3, "Número", edtNumero);
    edtBairro = edit("edtBairro");
    linha(3, 0, "Bairro", edtBairro);
    lkEditUF = combo("lkEditUF");
    linha(3, 1, "UF", lkEditUF);
    dlcbCidade = combo("dlcbCidade");
    linha(3, 2, "Cidade", dlcbCidade);
    edtCod_Municipio = edit("edtCod_Municipio");
    FiltrarSomenteDigitos(edtCod_Municipio);
    linha(3, 3, "Cód. Município", edtCod_Municipio);
    dlcbCodPais = combo("dlcbCodPais");
    linha(5, 0, "País", dlcbCodPais);
    edtPais = edit("edtPais");
    edtPais->setReadOnly(true);
    FiltrarSomenteDigitos(edtPais);
    edtPais->setStyleSheet("QLineEdit { background-color: rgb(224, 224, 224); }");
    g->addWidget(edtPais, 6, 1);
    edtPontoReferencia = edit("edtPontoReferencia");
    linha(5, 2, "Ponto de Referência", edtPontoReferencia, 2);
    lkRota = combo("lkRota");
    lblRota = new QLabel("Rota", this);
    g->addWidget(lblRota, 7, 0);
    g->addWidget(lkRota, 8, 0, 1, 2);
    // The route pair stays hidden, with its list unread, until the host calls MostrarRota.
    lblRota->setVisible(false);
    lkRota->setVisible(false);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    // These three boxes turn what is typed into upper case. setText moves the cursor to the end,
    // so the position is saved and put back, or typing in the middle of a word would jump. setText
    // does not emit textEdited, so the handler does not call itself.
    for (QLineEdit* e : {edtEndereco, edtBairro, edtPontoReferencia})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });

    // Each state carries two values: its letters in Qt::UserRole, which UF() returns, and its code
    // in Qt::UserRole + 1, which MostrarCidadesDaUF uses to query the cities.
    for (const auto& l : Ler(banco_, transacao_, "select auf, anomeuf, acoduf from regioes order by auf")) {
        lkEditUF->addItem(Q(l[0]) + " - " + Q(l[1]), Q(l[0]));
        lkEditUF->setItemData(lkEditUF->count() - 1, Q(l[2]), Qt::UserRole + 1);
    }
    // Adding the first item to an empty combo box selects it, so the choice is cleared again. The
    // lists are filled before the signals below are connected, so filling them starts no city
    // query.
    lkEditUF->setCurrentIndex(-1);
    for (const auto& l : Ler(banco_, transacao_, "select codigo, nome from paises order by nome"))
        dlcbCodPais->addItem(Q(l[0]) + " - " + Q(l[1]), Q(l[0]));
    dlcbCodPais->setCurrentIndex(-1);

    connect(lkEditUF, &QComboBox::currentIndexChanged, this, [this](int) { MostrarCidadesDaUF(); });
    connect(dlcbCodPais, &QComboBox::currentIndexChanged, this, [this](int) {
        AtualizarPais();
        MostrarCidadesDaUF();
    });
    connect(spdFindCEP, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { spdFindCEPClick(); }); });
    ui::SetOnExit(dlcbCidade, [this] { SairCidade(); });
    // Connected before any binding of the box, so a refused code reaches no record.
    connect(edtCod_Municipio, &QLineEdit::editingFinished, this, [this] { ChecarMunicipio(); });
    ui::SetOnExit(edtCod_Municipio, [this] { SairMunicipio(); });
}

TfmeEndereco::~TfmeEndereco() = default;

void TfmeEndereco::SetTitulos(const std::string& titulo, const std::string& subTitulo) {
    lblTitulo->setText(QString::fromStdString(titulo));
    lblSubTitulo->setText(QString::fromStdString(subTitulo));
}

void TfmeEndereco::MostrarRota() {
    // Clearing first lets the host call this again to refresh the list without doubling the
    // routes.
    lkRota->clear();
    for (const auto& l : Ler(banco_, transacao_, "select ROTA_ID,DESCRICAO from CADROTAS order by ROTA_ID"))
        lkRota->addItem(Q(l[1]), Q(l[0]));
    lkRota->setCurrentIndex(-1);
    lblRota->setVisible(true);
    lkRota->setVisible(true);
}

void TfmeEndereco::Ligar(TVinculoDados& v, const TCampos& c) {
    v.Ligar(edtCEP, c.cep);
    v.Ligar(edtEndereco, c.endereco);
    v.Ligar(edtNumero, c.numero);
    v.Ligar(edtBairro, c.bairro);
    v.LigarLista(lkEditUF, c.uf);
    v.Ligar(edtCod_Municipio, c.municipio);
    v.LigarLista(dlcbCidade, c.cidade);
    v.LigarLista(dlcbCodPais, c.pais);
    v.Ligar(edtPontoReferencia, c.pontoReferencia);
    // The route is the one optional field: a host that leaves its name empty gets no binding for
    // that box.
    if (!c.rota.empty()) v.LigarLista(lkRota, c.rota);
}

std::string TfmeEndereco::UF() const { return lkEditUF->currentData().toString().toStdString(); }

std::string TfmeEndereco::CodigoIBGECidade() const {
    return dlcbCidade->currentIndex() < 0
               ? std::string()
               : dlcbCidade->itemData(dlcbCidade->currentIndex(), Qt::UserRole + 1).toString().toStdString();
}

void TfmeEndereco::CarregarCidades() {
    // No listed state is expected to match -1, so the comparison in MostrarCidadesDaUF fails and
    // the cities are read again even for the same state.
    ufDasCidades_ = -1;
    MostrarCidadesDaUF();
}

// Keeps the city list in step with the chosen state and then selects the former city again by
// name. If ufDasCidades_ is 35 and the chosen state's code is 35, the list is kept and no query
// runs; another code replaces the list, and no state leaves it empty.
void TfmeEndereco::MostrarCidadesDaUF() {
    const QString atual = dlcbCidade->currentData().toString();
    // Clearing, refilling and reselecting would each emit currentIndexChanged. Blocked, the refill
    // is not announced to listeners as a change of city.
    QSignalBlocker b(dlcbCidade);
    const int uf = lkEditUF->currentIndex();
    const int codigoUF = uf >= 0 ? lkEditUF->itemData(uf, Qt::UserRole + 1).toInt() : -1;
    if (uf < 0 || codigoUF != ufDasCidades_) {
        dlcbCidade->clear();
        ufDasCidades_ = -1;
        if (uf >= 0) {
            const auto linhas = Ler(banco_, transacao_,
                                    "select cidade_cod_ibge, cidade_descricao \r\nfrom cidade \r\nwhere uf_cod_ibge = "
                                    ":acoduf \r\norder by cidade_descricao",
                                    {{"acoduf", rtl::Variant(codigoUF)}});
            for (const auto& l : linhas) {
                dlcbCidade->addItem(Q(l[1]), Q(l[1]));
                dlcbCidade->setItemData(dlcbCidade->count() - 1, Q(l[0]), Qt::UserRole + 1);
            }
            ufDasCidades_ = codigoUF;
        }
    }
    // A city that the new list lacks gives -1 from findData, so a city of the former state does
    // not stay chosen.
    dlcbCidade->setCurrentIndex(atual.isEmpty() ? -1 : dlcbCidade->findData(atual));
}

void TfmeEndereco::AtualizarPais() {
    const int i = dlcbCodPais->currentIndex();
    if (i < 0) {
        edtPais->clear();
        return;
    }
    const QString t = dlcbCodPais->itemText(i);
    // The item text is "code - name" and only the first separator counts: in "55 - Brasil" it is
    // at 2, so the name starts at 5. A name that contains " - " itself stays whole.
    const int sep = t.indexOf(" - ");
    edtPais->setText(sep >= 0 ? t.mid(sep + 3) : t);
}

void TfmeEndereco::SairCidade() {
    const std::string cidade = dlcbCidade->currentData().toString().toStdString();
    // No city chosen is accepted; only a chosen name is looked up.
    if (cidade.empty()) return;
    const auto l = Ler(banco_, transacao_, "select count(*) from cidade where cidade_descricao = :cidade",
                       {{"cidade", rtl::Variant(cidade)}});
    if (l.empty() || l[0][0] == "0") throw rtl::Exception("Cidade não localizada");
}

namespace {

constexpr const char* kMunicipioInvalido =
    "O código do município deve ter 7(sete) dígitos. Verifique e tente novamente.";

// Empty, or the 7 digits of a city code (the box takes digits only).
bool CodigoMunicipioAceito(const std::string& codigo) { return codigo.empty() || codigo.size() == 7; }

}  // namespace

void TfmeEndereco::ChecarMunicipio() {
    if (CodigoMunicipioAceito(edtCod_Municipio->text().trimmed().toStdString())) return;
    // The window closing (the box hidden) takes the refused code with it
    // without a word.
    if (!edtCod_Municipio->isVisible()) rtl::Abort();
    // Set before the throw, because SairMunicipio reads it when the same leaving goes on to the
    // exit handler.
    municipioRecusado_ = true;
    throw core::EValidationError(kMunicipioInvalido);
}

// Looks the code up after its length is accepted and brings the state and city lists into line
// with it. For "12345", ChecarMunicipio has normally given the message and set the flag, so this
// method clears the flag and aborts silently; if the flag is not set, it gives the message itself.
void TfmeEndereco::SairMunicipio() {
    const std::string codigo = edtCod_Municipio->text().trimmed().toStdString();
    // Refused: once said, the focus stays without a word more.
    if (!CodigoMunicipioAceito(codigo)) {
        // The flag is read and cleared in one step, so it silences one exit and the next refusal
        // is announced again.
        if (std::exchange(municipioRecusado_, false)) rtl::Abort();
        throw core::EValidationError(kMunicipioInvalido);
    }
    municipioRecusado_ = false;
    if (codigo.empty()) return;
    const auto l = Ler(banco_, transacao_,
                       "select c.cidade_descricao, r.auf from cidade c inner join regioes r on (c.uf_cod_ibge = "
                       "r.acoduf) where cidade_cod_ibge = :cidade_cod_ibge ",
                       {{"cidade_cod_ibge", rtl::Variant(codigo)}});
    if (l.empty()) throw core::ERecNotFoundError("Município não localizado.");
    // The state and city follow the code; where they already show it, nothing
    // is chosen again (a record only shown is left unchanged).
    const int uf = lkEditUF->findData(Q(l[0][1]));
    // The state must be set before the city is searched: its currentIndexChanged runs
    // MostrarCidadesDaUF, which loads the list that findData searches below.
    if (uf != lkEditUF->currentIndex()) {
        lkEditUF->setCurrentIndex(uf);
        // As in TFiltroApagar, activated is emitted by hand because setCurrentIndex does not emit
        // it.
        Q_EMIT lkEditUF->activated(uf);
    }
    const int cidade = dlcbCidade->findData(Q(l[0][0]));
    if (cidade != dlcbCidade->currentIndex()) {
        dlcbCidade->setCurrentIndex(cidade);
        Q_EMIT dlcbCidade->activated(cidade);
    }
}

void TfmeEndereco::spdFindCEPClick() {
    std::shared_ptr<core::IBundle> dados;
    // The host's handler runs only when the search returns true and a handler is set. The frame
    // passes itself along, so one handler can serve several address blocks.
    if (TfrmDlgPesquisaCEP::Pesquisar(banco_, transacao_, dados) && OnCEPSelecionado) OnCEPSelecionado(*this, dados);
}

}  // namespace forms
