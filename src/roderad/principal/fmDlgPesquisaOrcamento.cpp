// TfrmDlgPesquisaOrcamento: the search of service orders and service quotes.
#include "fmDlgPesquisaOrcamento.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/qvIBQuery.h"
#include "brevanto/uConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include "db/Field.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgSenhaVendedor.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "rtl/Format.h"
#include "uPesquisaOrcamentoRegras.h"
#include "ui/DialogService.h"

namespace roderad {

// Builds the surroundings from the program's context. The permission check keeps the pointer to
// the user data, not a copy, so that object must outlive every use of the result. Without user
// data each right is denied.
TAmbientePesquisaOrcamento TAmbientePesquisaOrcamento::Padrao(const TContextoPrograma& contexto) {
    TAmbientePesquisaOrcamento a;
    brevanto::TUsuarios* usuarios = contexto.usuarios;
    a.temPermissao = [usuarios](const std::string& chave) {
        return usuarios && core::HasPermission(usuarios->Permissoes(), chave);
    };
    // The salesperson password is asked for when the configuration demands it and the user is not
    // a supervisor. If the configuration or the user data is missing, the protection is off.
    a.protecaoSenhaVendedor =
        contexto.config && contexto.config->UsarSenhaParaVendedor() && usuarios && !usuarios->GetLSupervisor();
    a.pedirSenhaVendedor = [](int& codigo, std::string& nome) {
        return forms::TfrmDlgPedeSenhaVendedor::Executar(codigo, nome);
    };
    return a;
}

TfrmDlgPesquisaOrcamento::TfrmDlgPesquisaOrcamento(QWidget* parent, TAmbientePesquisaOrcamento ambiente)
    : forms::TfrmDlgPesquisa("frmDlgPesquisaOrcamento", parent), ambiente_(std::move(ambiente)) {
    setWindowTitle("Pesquisa Orcamentos/Ordens de Serviços");
    cboCampo->hide();
    chkContarRegistros->hide();
    SetColunas({{"NUMERO", "Numero", 10, true, ui::TColumnAlignment::Default, ""},
                {"ID", "Número Anterior", 10, false, ui::TColumnAlignment::Default, ""},
                {"PLACA", "Placa", 8, true, ui::TColumnAlignment::Default, ""},
                {"ACODCLIENTE", "Cliente", 6, true, ui::TColumnAlignment::Default, "00000"},
                {"NOMECLIENTE", "Nome", 30, true, ui::TColumnAlignment::Default, ""},
                {"DATAEMISSAO", "Data Emi.", 10, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"},
                {"VALORPEDIDO", "Valor", 12, true, ui::TColumnAlignment::Default, "##,###,##0.00"},
                {"ASTATUS", "Status", 14, true, ui::TColumnAlignment::Default, ""},
                {"ATIPO", "Tipo", 14, true, ui::TColumnAlignment::Default, ""},
                {"NUM_CHASSI", "Chassi", 17, true, ui::TColumnAlignment::Default, ""},
                {"DESCR_VEICULO", "Descrição Veículo", 20, true, ui::TColumnAlignment::Default, ""},
                {"SITUACAO", "Situação", 15, true, ui::TColumnAlignment::Default, ""}});

    auto* linha = new QHBoxLayout;
    grpCampo = new QGroupBox("Pesquisando por...", this);
    grpCampo->setObjectName("grpCampo");
    auto* gradeCampo = new QGridLayout(grpCampo);
    rgCampo = new QButtonGroup(this);
    rgCampo->setObjectName("rgCampo");
    const char* campos[] = {"F3 - Placa",        "F4 - Cliente", "F5 - Data Emissão",     "F6 - No Controle",
                            "F7 - Tipo Veículo", "F8 - Chassi",  "F9 - Desc. do Veículo", "F10 - Modelo Veículo",
                            "F11 - Situação"};
    // The button's id is its position, and FormKeyDown counts the same way from F3, so texts, ids
    // and keys must keep one order. The grid has three columns: id 7 (F10) lands in row 2, column
    // 1.
    for (int i = 0; i < 9; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(campos[i]), grpCampo);
        rgCampo->addButton(b, i);
        gradeCampo->addWidget(b, i / 3, i % 3);
    }
    rgCampo->button(0)->setChecked(true);
    grpStatus = new QGroupBox("Status...", this);
    grpStatus->setObjectName("grpStatus");
    auto* gradeStatus = new QGridLayout(grpStatus);
    rgStatus = new QButtonGroup(this);
    rgStatus->setObjectName("rgStatus");
    const char* status[] = {"Aberto ", "Pendente ", "Concluido", "Ag. Pgto Serviços", "Todos"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(status[i]), grpStatus);
        rgStatus->addButton(b, i);
        gradeStatus->addWidget(b, i / 3, i % 3);
    }
    rgStatus->button(4)->setChecked(true);
    linha->addWidget(grpCampo, 3);
    linha->addWidget(grpStatus, 2);
    if (auto* f = qobject_cast<QFormLayout*>(pnlDetalhe->layout())) f->addRow(linha);
    resize(820, 560);
    connect(rgCampo, &QButtonGroup::idClicked, this, [this](int) { ConfigurarCampo(); });

    tmrProtecaoSenhaVendedor = new QTimer(this);
    tmrProtecaoSenhaVendedor->setObjectName("tmrProtecaoSenhaVendedor");
    // One tick a second, but the timer is not started here; LiberarAcesso starts it once a
    // salesperson has been accepted.
    tmrProtecaoSenhaVendedor->setInterval(1000);
    connect(tmrProtecaoSenhaVendedor, &QTimer::timeout, this, [this] { tmrProtecaoSenhaVendedorTimer(); });
    ultimaEntrada_.start();
    // Watching the whole application, not just this dialog, makes input in any of its windows
    // count as activity. Qt drops the filter when the dialog is destroyed.
    qApp->installEventFilter(this);
    ConfigurarCampo();
}

// Notes the time of the last key, click or mouse move and lets the event go on to the base class,
// whose answer is returned unchanged.
bool TfrmDlgPesquisaOrcamento::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            ultimaEntrada_.restart();
            break;
        default:
            break;
    }
    return forms::TfrmDlgPesquisa::eventFilter(watched, event);
}

// Whole seconds since the last input, rounded down: 14999 ms gives 14.
int TfrmDlgPesquisaOrcamento::SegundosOcioso() const { return static_cast<int>(ultimaEntrada_.elapsed() / 1000); }

// Fits the search box to the chosen field. The general settings are restored first, because the
// cases below change only what differs and would otherwise inherit the limits of the field chosen
// before.
void TfrmDlgPesquisaOrcamento::ConfigurarCampo() {
    edtWhat->SetEditStyle(ui::esGeneral);
    edtWhat->SetOptions(ui::kDefaultFilterOptions);
    edtWhat->SetAcceptChars("");
    edtWhat->SetMaxLength(60);
    switch (rgCampo ? rgCampo->checkedId() : 0) {
        case CampoOSPlaca:
            edtWhat->SetMaxLength(8);
            break;
        case CampoOSCliente:
            edtWhat->SetMaxLength(55);
            break;
        case CampoOSDataEmissao:
            edtWhat->SetOptions(ui::foNumeric | ui::foChar);
            edtWhat->SetAcceptChars("/");
            edtWhat->SetMaxLength(10);
            // Choosing the date field offers today's date, whose ten characters fill the limit
            // just set.
            edtWhat->SetText(rtl::FormatDateTime("dd/mm/yyyy", rtl::Now()));
            break;
        case CampoOSNumero:
            edtWhat->SetOptions(ui::foNumeric);
            edtWhat->SetMaxLength(10);
            break;
        case CampoOSTipoVeiculo:
            edtWhat->SetMaxLength(100);
            break;
        case CampoOSChassi:
            edtWhat->SetOptions(ui::foNumeric | ui::foChar);
            edtWhat->SetMaxLength(20);
            break;
        default:
            edtWhat->SetMaxLength(30);
            break;
    }
}

// Asks for a salesperson's password unless access is already open. The timer is stopped while the
// question is on screen. If it is refused or no password handler exists, the timer stays stopped
// and access stays closed.
bool TfrmDlgPesquisaOrcamento::LiberarAcesso() {
    if (AcessoLiberado) return true;
    tmrProtecaoSenhaVendedor->stop();
    int codigo = 0;
    std::string nome;
    if (!ambiente_.pedirSenhaVendedor || !ambiente_.pedirSenhaVendedor(codigo, nome)) return false;
    // The code is padded to three digits, so salesperson 7 is shown as 007.
    MostrarStatus(4, rtl::Format("Acesso liberado para: %.3d-%s", codigo, nome));
    CodVendedorLiberado = codigo;
    // In milliseconds: access ends after 15 seconds without input.
    TempoProtecao = 15000;
    AcessoLiberado = true;
    // The idle count starts again here, so time spent in the password dialog is not held against
    // the new access.
    ultimaEntrada_.restart();
    tmrProtecaoSenhaVendedor->start();
    return true;
}

void TfrmDlgPesquisaOrcamento::tmrProtecaoSenhaVendedorTimer() {
    if (!ambiente_.protecaoSenhaVendedor) return;
    // Closes access once the idle time reaches 15000 / 1000 = 15 seconds. Rows already listed are
    // not touched; the next search asks for the password again through MontarSQL.
    if (SegundosOcioso() >= TempoProtecao / 1000) AcessoLiberado = false;
}

// Builds the statement from the chosen field, status and text. With the protection on, access is
// settled first and a refusal throws before any SQL is made; the accepted salesperson's code is
// then passed on to the query builder. With it off, no salesperson is passed.
void TfrmDlgPesquisaOrcamento::MontarSQL() {
    std::optional<int> vendedor;
    if (ambiente_.protecaoSenhaVendedor) {
        if (!LiberarAcesso()) throw core::ESecurityError("Acesso negado");
        vendedor = CodVendedorLiberado;
    }
    const TSqlPesquisaOrcamento q =
        SqlPesquisaOrcamento(OrdemServico, FiltroStatus, rgStatus->checkedId(), rgCampo->checkedId(), edtWhat->Text(),
                             ambiente_.temPermissao, vendedor);
    forms::TClausulasPesquisa c;
    c.selectList = q.selectList;
    c.from = q.from;
    c.where = q.where;
    c.orderBy = Ordenacao().empty() ? "p.numero" : Ordenacao();
    AplicarClausulas(c);
    Query1().OrderByClause = Ordenacao();
    Query1().RebuildSQL();
    // Values are set by name after RebuildSQL, so that they go to the parameters of the new
    // statement.
    for (const auto& [nome, valor] : q.parametros) Query1().ParamByName(nome).SetValue(valor);
}

bool TfrmDlgPesquisaOrcamento::FormKeyDown(QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && key.key() >= Qt::Key_F3 && key.key() <= Qt::Key_F11) {
        // F3 gives 0 and F11 gives 8, the ids of the field buttons; F6, for example, gives 3.
        const int i = key.key() - Qt::Key_F3;
        rgCampo->button(i)->setChecked(true);
        // Called by hand because checking a button from code does not emit idClicked, the signal
        // that otherwise leads here.
        ConfigurarCampo();
        // ConfigurarCampo has just put today's date in the box for the date field. Choosing by key
        // starts empty instead, while a click on the button keeps the date.
        if (i == CampoOSDataEmissao || i == CampoOSNumero) edtWhat->clear();
        edtWhat->setFocus();
        return true;
    }
    // Enter searches from anywhere but the grid. There the key goes to the base class.
    if (mods == Qt::NoModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !DBGrid1->hasFocus()) {
        // The class name is needed: this class's own static Pesquisar hides the inherited one.
        ui::CallHandler([this] { forms::TfrmDlgPesquisa::Pesquisar(); });
        return true;
    }
    return forms::TfrmDlgPesquisa::FormKeyDown(key);
}

void TfrmDlgPesquisaOrcamento::showEvent(QShowEvent* event) {
    forms::TfrmDlgPesquisa::showEvent(event);
    // The title is set on showing because OrdemServico gets its value after construction.
    setWindowTitle(OrdemServico ? QString::fromUtf8("Pesquisa Ordens de Serviços")
                                : QString::fromUtf8("Pesquisa Orçamentos"));
    ConfigurarCampo();
}

// Runs the search modally and returns the number of the chosen row. OrdemServico and FiltroStatus
// must be set before the dialog opens, since its title and its query read them. If the user
// cancels or there is no row, the result is false and numero keeps the caller's value.
bool TfrmDlgPesquisaOrcamento::Pesquisar(const TAmbientePesquisaOrcamento& ambiente, bool ordemServico, int& numero,
                                         int filtroStatus) {
    TfrmDlgPesquisaOrcamento dlg(nullptr, ambiente);
    dlg.OrdemServico = ordemServico;
    dlg.FiltroStatus = filtroStatus;
    dlg.CodVendedorLiberado = 0;
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    numero = dlg.Query1().FieldByName("NUMERO").AsInteger();
    return true;
}

}  // namespace roderad
