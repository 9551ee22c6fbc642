// TfrmDlgPesquisaCliente: the customer search.
#include "fmDlgPesquisaCliente.h"
#include "brevanto/qvIBQuery.h"
#include "uConsultaSituacaoCliente.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolTip>
#include <utility>
#include <vector>

#include "CustomEdit.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "db/Field.h"
#include "ov_api/uFormatador.h"
#include "qvButton.h"
#include "qvGradeCores.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"

namespace forms {

namespace {

// Lets the user find one customer and hands the chosen row back in a bundle. An option set, merged
// before the dialog is shown, feeds the query clauses and decides whether phones are visible. Row
// changes and model resets refresh the document box, while the overdue count of a row decides
// whether it is painted red. The static entries all end in PesquisarComOpcoes, which runs the
// dialog and reads the row while the dialog still exists. The situation lookup receives the code
// of the current row and prefers the dialog's own callback to the shared one.
std::string Aparado(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

}  // namespace

TfrmDlgPesquisaCliente::TfrmDlgPesquisaCliente(QWidget* parent, std::function<void(int codigo)> consultarSituacao)
    : TfrmDlgPesquisaCliente(BancoPadrao(), parent, std::move(consultarSituacao)) {}

TfrmDlgPesquisaCliente::TfrmDlgPesquisaCliente(db::Database& banco, QWidget* parent,
                                               std::function<void(int codigo)> consultarSituacao)
    : TfrmDlgPesquisaPessoa("frmDlgPesquisaCliente", banco, parent), consultarSituacao_(std::move(consultarSituacao)) {
    opcoes_ = core::TConfiguration::Create();
    for (const char* k : {"ExibirClientes", "ExibirConvenios", "ExibirClientesDeCheque", "ExibirAdmCartao",
                          "ExibirClientesInativos", "ExibirFone"})
        opcoes_->SetBoolean(k, false);
    setWindowTitle(QString::fromUtf8("Pesquisa Cliente/Convênio/Adm. de Cartão"));
    resize(900, 680);  // fits a 1366x768 screen
    SetCampos(CamposPesquisaCliente());
    cboCampo->setCurrentIndex(1);
    using ui::TColumnAlignment;
    SetColunas({{"ACODCLIENTE", "Código", 7, true, TColumnAlignment::Default, ""},
                {"BLOQUEADA", "Blq", 3, true, TColumnAlignment::Center, ""},
                {"ANOME", "Nome", 35, true, TColumnAlignment::Default, ""},
                {"AAPELIDO", "Fantasia/Apelido", 20, true, TColumnAlignment::Default, ""},
                {"AFONE", "Fone", 13, true, TColumnAlignment::Default, ""},
                {"ACONTATO", "Contato", 15, true, TColumnAlignment::Default, ""},
                {"ACPF", "CPF", 14, true, TColumnAlignment::Default, ""},
                {"ACGC", "CNPJ", 18, true, TColumnAlignment::Default, ""},
                {"ACGF", "IE", 14, true, TColumnAlignment::Default, ""},
                {"ATIPO", "Tipo", 4, true, TColumnAlignment::Default, ""},
                {"AENDERECO", "Ender.", 30, true, TColumnAlignment::Default, ""},
                {"NNUMERO", "Nº", 6, true, TColumnAlignment::Default, ""},
                {"ABAIRRO", "Bairro", 15, true, TColumnAlignment::Default, ""},
                {"ACIDADE", "Cidade", 15, true, TColumnAlignment::Default, ""},
                {"AUF", "UF", 3, true, TColumnAlignment::Default, ""},
                {"APONTO_REFERENCIA", "Ponto de Referência", 20, true, TColumnAlignment::Default, ""},
                {"DESC_FORMA_PGTO", "Forma de Pgto.", 15, true, TColumnAlignment::Default, ""}});
    AdicionarCampoDetalhe("Código:", "ACODCLIENTE");
    AdicionarCampoDetalhe("Nome:", "ANOME");
    // The document box shows the CPF of a person and the CNPJ of a company.
    edtCpfCnpj = new QLabel(pnlDetalhe);
    // The "edt" prefix matters: the loop that limits the box heights selects labels by it.
    edtCpfCnpj->setObjectName("edtCpfCnpj");
    edtCpfCnpj->setStyleSheet("QLabel { background-color: rgb(224, 224, 224); border: 1px solid gray; padding: 1px; }");
    lblCpfCnpj = new QLabel("CPF", pnlDetalhe);
    lblCpfCnpj->setObjectName("lblCpfCnpj");
    // This row is built by hand because its caption and its source column both change with the
    // person type, while AdicionarCampoDetalhe ties a box to a single column. AtualizarDocumento
    // fills it.
    static_cast<QFormLayout*>(pnlDetalhe->layout())->addRow(lblCpfCnpj, edtCpfCnpj);
    AdicionarCampoDetalhe("Tipo:", "ATIPO");
    edtFone_ = AdicionarCampoDetalhe("Fone:", "AFONE");
    edtCelular_ = AdicionarCampoDetalhe("Celular:", "ACELULAR");
    AdicionarCampoDetalhe("Endereço:", "AENDERECO");
    AdicionarCampoDetalhe("Nº:", "NNUMERO");
    AdicionarCampoDetalhe("Bairro:", "ABAIRRO");
    AdicionarCampoDetalhe("Cidade:", "ACIDADE");
    AdicionarCampoDetalhe("UF:", "AUF");
    AdicionarCampoDetalhe("Ponto de Referência:", "APONTO_REFERENCIA");
    AdicionarCampoDetalhe("Forma de Pgto.:", "DESC_FORMA_PGTO");
    AdicionarCampoDetalhe("Fantasia:", "AAPELIDO");
    AdicionarCampoDetalhe("Contato:", "ACONTATO");
    AdicionarCampoDetalhe("IE:", "ACGF");
    // The detail boxes stand close together in two columns, so ten result rows
    // and every detail fit a 768-line screen.
    for (QLabel* caixa : pnlDetalhe->findChildren<QLabel*>())
        if (caixa->objectName().startsWith("edt")) caixa->setMaximumHeight(18);
    auto* forma = static_cast<QFormLayout*>(pnlDetalhe->layout());
    // The captions are looked up while the form layout still exists, since only it knows which
    // label belongs to which box. showEvent needs them to hide a caption together with its box.
    rotuloFone_ = forma->labelForField(edtFone_);
    rotuloCelular_ = forma->labelForField(edtCelular_);
    std::vector<std::pair<QWidget*, QWidget*>> pares;
    for (int i = 0; i < forma->rowCount(); ++i) {
        QLayoutItem* rotulo = forma->itemAt(i, QFormLayout::LabelRole);
        QLayoutItem* caixa = forma->itemAt(i, QFormLayout::FieldRole);
        // A row lacking either a label or a field item is skipped, so both pointers are valid in
        // each stored pair.
        if (rotulo && caixa) pares.emplace_back(rotulo->widget(), caixa->widget());
    }
    // A widget keeps its installed layout until that layout is deleted, so the form must go before
    // the grid can take its place. Code that casts pnlDetalhe->layout() to QFormLayout has to run
    // before this point.
    delete forma;  // the boxes stay children of the panel
    auto* grade = new QGridLayout(pnlDetalhe);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setVerticalSpacing(0);
    // Rounds up, so an odd pair lands in the left half. With 16 pairs metade is 17 / 2 = 8: pair 7
    // goes to row 7, column 0, and pair 8 to row 0, column 2. With 17 pairs the left half holds 9
    // and the right 8.
    const int metade = static_cast<int>(pares.size() + 1) / 2;
    for (int i = 0; i < static_cast<int>(pares.size()); ++i) {
        const int coluna = i < metade ? 0 : 2;
        grade->addWidget(pares[static_cast<std::size_t>(i)].first, i % metade, coluna);
        grade->addWidget(pares[static_cast<std::size_t>(i)].second, i % metade, coluna + 1);
    }
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    lblSituacao = new QLabel("Tecle CTRL-F12 para consultar a Situação do Cliente", pnlDetalhe);
    lblSituacao->setObjectName("lblSituacao");
    // Rows 0 to metade - 1 hold the pairs, so row metade is the first free one; the hint spans all
    // four columns.
    grade->addWidget(lblSituacao, metade, 0, 1, 4);

    actConsultarSituacaoCliente = new QAction(QString::fromUtf8("Consultar Situação do Cliente"), this);
    actConsultarSituacaoCliente->setObjectName("actConsultarSituacaoCliente");
    actConsultarSituacaoCliente->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    // With the window context the shortcut works wherever the focus is inside the dialog, not just
    // on the grid.
    actConsultarSituacaoCliente->setShortcutContext(Qt::WindowShortcut);
    addAction(actConsultarSituacaoCliente);
    // Under this policy the grid builds its context menu from its own actions, so the menu entry
    // and the shortcut share one QAction.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addAction(actConsultarSituacaoCliente);
    connect(actConsultarSituacaoCliente, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { ConsultarSituacao(); }); });

    delegate_ = new TDelegateLinhaVermelha([this](int row) { return LinhaVermelha(row); }, this);
    DBGrid1->setItemDelegate(delegate_);
    connect(&GridModel(), &ui::TDBGridModel::currentRowChanged, this, [this](int) { AtualizarDocumento(); });
    // A reset is handled besides the row change, so a new result, even an empty one, refreshes the
    // document box when the current row number stays the same.
    connect(&GridModel(), &QAbstractItemModel::modelReset, this, [this] { AtualizarDocumento(); });
}

TfrmDlgPesquisaCliente::~TfrmDlgPesquisaCliente() {
    // The grid model belongs to the base class and may still signal while the
    // base is being destroyed, after this part of the object is gone.
    disconnect(&GridModel(), nullptr, this, nullptr);
}

bool TfrmDlgPesquisaCliente::LinhaVermelha(int row) const {
    auto* self = const_cast<TfrmDlgPesquisaCliente*>(this);
    auto& q = self->Query1();
    // An inactive query or a row outside the model gives false, so PeekValue is reached only with
    // an index from 0 to rowCount() - 1.
    if (!q.Active() || row < 0 || row >= self->GridModel().rowCount()) return false;
    db::TField* f = q.FindField("QTD_EM_ATRASO");
    if (!f) return false;
    // The value is read by row index because painting covers rows other than the current one.
    rtl::Variant v = q.PeekValue(row, *f);
    // A null or empty count is treated as nothing overdue: 0 leaves the row plain, 1 already
    // paints it red.
    return !v.IsNull() && !v.IsEmpty() && v.AsInteger() > 0;
}

void TfrmDlgPesquisaCliente::ValidarPesquisa() {
    // The minimum is 3 characters when the local configuration has no such key.
    const int minimo = brevanto::LocalConfig().ReadInteger("Pesquisas.qtde_min_caract_cliente", 3);
    const std::string recusa = RecusaTextoCurto(edtWhat->Text(), minimo);
    // An empty refusal means the text was accepted, and the method returns normally. Otherwise the
    // user sees the reason before rtl::Abort is called.
    if (recusa.empty()) return;
    ui::ShowMessageBox(recusa, "Pesquisa de clientes", ui::MsgIcon::Information, ui::mbOk);
    rtl::Abort();
}

void TfrmDlgPesquisaCliente::MontarSQL() {
    AplicarClausulas(SqlPesquisaCliente(LerOpcoesPesquisaCliente(*opcoes_), cboCampo->currentIndex(), edtWhat->Text()));
}

void TfrmDlgPesquisaCliente::ConfigurarCampo() {
    // The accepted characters are cleared and the length is set to 60 before the new options go
    // in, so the options of the new field never meet the character list of the previous one. The
    // rule's own values follow.
    edtWhat->SetAcceptChars("");
    edtWhat->SetMaxLength(60);
    const TRegraDigitacao r = DigitacaoPesquisaCliente(cboCampo->currentIndex());
    edtWhat->SetOptions(r.options);
    edtWhat->SetAcceptChars(r.acceptChars);
    edtWhat->SetMaxLength(r.maxLength);
}

std::string TfrmDlgPesquisaCliente::TextoDetalhe(const std::string& campo, db::TField& f) {
    if (campo == "ATIPO") return DescricaoTipoPessoa(f.AsString());
    return TfrmDlgPesquisaPessoa::TextoDetalhe(campo, f);
}

// Only type "F" selects the CPF; every other value, an empty one included, selects the CNPJ
// column. Without a row the box is emptied but the caption keeps its last text.
void TfrmDlgPesquisaCliente::AtualizarDocumento() {
    if (!TemResultado()) {
        edtCpfCnpj->clear();
        return;
    }
    const bool pessoa = Query1().FieldByName("ATIPO").AsString() == "F";
    lblCpfCnpj->setText(pessoa ? "CPF" : "CNPJ");
    edtCpfCnpj->setText(
        QString::fromStdString(core::FormatarCpfCnpj(Query1().FieldByName(pessoa ? "ACPF" : "ACGC").AsString())));
}

void TfrmDlgPesquisaCliente::showEvent(QShowEvent* event) {
    TfrmDlgPesquisaPessoa::showEvent(event);
    // A dialog can be shown more than once, and this adjustment is made only the first time. A
    // change to ExibirFone after that no longer affects the boxes or the column.
    if (ajustado_) return;
    ajustado_ = true;
    // The phone column follows the right, whatever the saved layout says.
    const bool fone = opcoes_->GetBooleanDef("ExibirFone", false);
    for (QWidget* w :
         {static_cast<QWidget*>(edtFone_), static_cast<QWidget*>(edtCelular_), rotuloFone_, rotuloCelular_})
        if (w) w->setVisible(fone);
    // This is a copy: only the visibility of the phone column is changed in it, and the whole list
    // then goes back through SetColunas.
    auto cols = GridModel().Columns();
    for (auto& c : cols)
        if (QString::fromStdString(c.fieldName).toLower() == "afone") c.visible = fone;
    SetColunas(std::move(cols));
    cboCampo->setToolTip(QString::fromStdString(HintCamposCliente()));
    QToolTip::showText(cboCampo->mapToGlobal(QPoint(2, 2)), cboCampo->toolTip(), cboCampo);
}

bool TfrmDlgPesquisaCliente::FormKeyDown(QKeyEvent& key) {
    // Masking ignores modifiers such as the keypad flag, while the exact comparison still rejects
    // Ctrl+Shift+F12, which goes on to the base class.
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && key.key() == Qt::Key_F12) {
        actConsultarSituacaoCliente->trigger();
        return true;
    }
    return TfrmDlgPesquisaPessoa::FormKeyDown(key);
}

void TfrmDlgPesquisaCliente::ConsultarSituacao() {
    if (!TemResultado()) {
        ui::ShowMessageBox("Escolha um cliente para ver informações detalhadas", "Consulta Situação do Cliente",
                           ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    const int codigo = Query1().FieldByName("ACODCLIENTE").AsInteger();
    // When neither callback is set, the method ends here without a message.
    if (consultarSituacao_)
        consultarSituacao_(codigo);
    else if (ConsultaSituacaoCliente())
        ConsultaSituacaoCliente()(codigo);
}

bool TfrmDlgPesquisaCliente::PesquisarComOpcoes(std::shared_ptr<core::IBundle>& resultado,
                                                const std::shared_ptr<core::IConfiguration>& opcoes) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaCliente dlg;
    // The merge must come before ExecDialog, because showEvent reads ExibirFone on the first show.
    // A null opcoes leaves all six options false.
    if (opcoes) dlg.opcoes_->Merge(opcoes);
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    auto& q = dlg.Query1();
    resultado->SetInteger("codigo", q.FieldByName("ACODCLIENTE").AsInteger());
    resultado->SetString("nome", q.FieldByName("ANOME").AsString());
    resultado->SetString("tipo", q.FieldByName("ATIPO").AsString());
    const std::string cpf = q.FieldByName("ACPF").AsString();
    // A CPF made only of blanks counts as missing, so the CNPJ is returned instead. Trimming
    // serves the test alone: a CPF that is present is returned as stored.
    resultado->SetString("cpf_cnpj", Aparado(cpf).empty() ? q.FieldByName("ACGC").AsString() : cpf);
    return true;
}

bool TfrmDlgPesquisaCliente::Pesquisar(std::shared_ptr<core::IBundle>& resultado) {
    return PesquisarComOpcoes(resultado, brevanto::OpcoesPesquisaClientes());
}

bool TfrmDlgPesquisaCliente::PesquisarComTexto(std::shared_ptr<core::IBundle>& resultado, const std::string& texto,
                                               bool partirDoPadrao) {
    // The default options are cloned, so the text is applied to a copy and not to the object
    // OpcoesPesquisaClientes returned. Without partirDoPadrao the text starts from an empty set.
    std::shared_ptr<core::IConfiguration> opcoes =
        partirDoPadrao ? brevanto::OpcoesPesquisaClientes()->Clone() : core::TConfiguration::Create();
    opcoes->SetDelimitedText(texto);
    return PesquisarComOpcoes(resultado, opcoes);
}

}  // namespace forms
