// TfrmDlgCadClienteSimplificado: the quick customer registration dialog.
#include "brevanto/dmCEPS.h"
#include "brevanto/dmCidades.h"
#include "brevanto/dmClientesMD.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "db/ClientDataSet.h"
#include "db/Colunas.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include "fmDlgCadClienteSimplificado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "fmCadClientes.h"
#include "fmToolBarForm.h"
#include "frEndereco.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uNumDoc.h"
#include "ov_api/uUFs.h"
#include "ov_api/uValidador.h"
#include "qvButton.h"
#include "qvDBVinculo.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCadastroRegras.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/SelectOnEntry.h"

namespace forms {

namespace {

const char kCaptionDup[] = "Cadastro de cliente";

std::string AparadoDlgCadClienteSimplificado(const QString& s) { return s.trimmed().toStdString(); }

// Runs a one-value count with the text bound as a parameter, in the connection's default
// transaction. The queries given to it compare by equality, so a value counts as a duplicate only
// in the form in which it is stored. No row gives 0.
int Contar(brevanto::TConnection& conexao, const char* sql, const char* param, const std::string& valor) {
    db::Statement st(conexao.Database(), conexao.Transaction(), sql);
    st.SetParam(param, rtl::Variant(valor));
    st.Open();
    const int n = st.Fetch() ? st.AsInteger(0) : 0;
    st.Close();
    return n;
}

// In a Qt mask "0" is a digit that may be missing and "_" only marks an empty cell. text() leaves
// empty cells out but keeps the separators, so an untouched CPF box reads "..-"; that is why the
// document is read through Documento.
const QString kMascaraCPF = "000.000.000-00;_";
const QString kMascaraCNPJ = "00.000.000/0000-00;_";

// Lets through only control characters, digits and the characters given.
class TFiltroCaracteres : public QObject {
public:
    // The box being filtered is passed as the parent, so the filter is deleted together with it.
    TFiltroCaracteres(QObject* parent, QString outros) : QObject(parent), outros_(std::move(outros)) {}

protected:
    // Returning true swallows the key. Keys without text, such as the arrows, never enter the loop
    // and pass; in the RG box "7" and "-" pass while "a" and the space are dropped.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(event)->text();
            for (QChar c : t)
                if (c.unicode() >= 32 && !(c >= '0' && c <= '9') && !outros_.contains(c)) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString outros_;
};

// The RG box: "-" and "."; the phone boxes of this dialog: "(", ")", "*", "-" and "x".
const QString kCaracteresRG = "-.";
const QString kCaracteresFone = "()*-x";

// textEdited fires only for the user's own edits, so the setText here does not call the handler
// again, and texts set by the program keep their case. setText moves the cursor to the end; it is
// put back so that typing in the middle of a word goes on there.
void Maiusculas(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
}

}  // namespace

// Builds the boxes, the in-memory address record and the links between them. The connection is
// needed already here, since the column sizes that limit the boxes are read from the database;
// Conexao raises an error when there is none.
TfrmDlgCadClienteSimplificado::TfrmDlgCadClienteSimplificado(TAmbienteCadClientes ambiente, bool exigirCpfCnpj,
                                                             bool validarEndereco, bool criarFornecedor,
                                                             QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent),
      amb_(std::move(ambiente)),
      exigirCpfCnpj_(exigirCpfCnpj),
      validarEndereco_(validarEndereco),
      criarFornecedor_(criarFornecedor) {
    setObjectName("frmDlgCadClienteSimplificado");
    setWindowTitle("Cadastro Simplificado de Clientes");
    resize(720, 520);
    auto* v = new QVBoxLayout(pnlConteudo);
    auto* g = new QGridLayout();
    v->addLayout(g);
    // Each call takes two grid rows, the label in `row` and the box under it. A box asked for at
    // row 2 therefore sits in row 3, and the next free row is 4.
    auto edit = [&](const char* nome, int row, int col, const char* rotulo, int span = 1) {
        auto* e = new QLineEdit(pnlConteudo);
        e->setObjectName(nome);
        auto* l = new QLabel(QString::fromUtf8(rotulo), pnlConteudo);
        l->setBuddy(e);
        g->addWidget(l, row, col);
        g->addWidget(e, row + 1, col, 1, span);
        return e;
    };
    edtCpfCnpj = edit("edtCpfCnpj", 0, 0, "Cpf/Cnpj:");
    edtCpfCnpj->setMaxLength(14);
    edtCpfCnpj->setInputMask(kMascaraCPF);
    // The helper returns only the box, so the label is fetched back from its grid cell; showEvent
    // rewrites its text. The cast holds because the helper has just put a QLabel there.
    lblCpfCnpj = static_cast<QLabel*>(g->itemAtPosition(0, 0)->widget());
    lblCpfCnpj->setObjectName("lblCpfCnpj");
    spdCarregarDadosSefaz = new QToolButton(pnlConteudo);
    spdCarregarDadosSefaz->setObjectName("spdCarregarDadosSefaz");
    spdCarregarDadosSefaz->setText("RF");
    spdCarregarDadosSefaz->setToolTip("Carregar dados junto a SEFAZ");
    g->addWidget(spdCarregarDadosSefaz, 1, 1);
    edtNomeCliente = edit("edtNomeCliente", 0, 2, "Nome*:", 2);
    edtNomeCliente->setToolTip(QString::fromUtf8("Nome ou razão social"));
    edtTel = edit("edtTel", 2, 0, "Fone:");
    edtTelCel = edit("edtTelCel", 2, 1, "Cel:");
    edtRG = edit("edtRG", 2, 2, "RG:");
    edtContato = edit("edtContato", 2, 3, "Contato:");
    edtDataNascimento = edit("edtDataNascimento", 4, 0, "Data Nascimento:");
    // Day, month and four-digit year, the slashes in place.
    edtDataNascimento->setInputMask("99/99/9999;_");
    edtEmail = edit("edtEmail", 4, 1, "E-Mail:", 3);
    for (QLineEdit* e : {edtNomeCliente, edtTel, edtTelCel, edtRG, edtContato, edtEmail}) Maiusculas(e);
    // Each box takes at most what the customer's column it fills can store.
    db::Database& banco = amb_.Conexao().Database();
    db::Transaction& tx = amb_.Conexao().Transaction();
    auto coluna = [&](const char* nome) { return db::TamanhoColuna(banco, tx, "CLIENTE", nome); };
    const std::pair<QLineEdit*, const char*> caixas[] = {{edtNomeCliente, "ANOME"}, {edtTel, "AFONE"},
                                                         {edtTelCel, "ACELULAR"},   {edtRG, "ARG"},
                                                         {edtContato, "ACONTATO"},  {edtEmail, "AEMAIL"}};
    for (const auto& [caixa, nome] : caixas) ui::LimitarCaixa(caixa, coluna(nome));
    // A click into the date's mask puts the cursor where the typing goes on.
    ui::CursorNoPrimeiroVazio(edtDataNascimento);
    // An empty date may be left; one such as 31/02/2020 raises the error. ValidarFechamento
    // repeats the check when Ok is pressed.
    ui::SetExitCheck(edtDataNascimento, [this] {
        rtl::TDateTime dia;
        const std::string nascimento = DataNascimentoDigitada();
        if (!nascimento.empty() && !rtl::TryStrToDate(nascimento, dia))
            throw core::EValidationError("Informe uma data de nascimento válida e tente novamente");
    });
    FiltrarSomenteDigitos(edtCpfCnpj);
    edtRG->installEventFilter(new TFiltroCaracteres(edtRG, kCaracteresRG));
    edtCpfCnpj->installEventFilter(this);
    edtTel->installEventFilter(new TFiltroCaracteres(edtTel, kCaracteresFone));
    edtTelCel->installEventFilter(new TFiltroCaracteres(edtTelCel, kCaracteresFone));
    TfrmToolBarForm::AplicarFiltro(edtDataNascimento, TFiltroTecla::Data);
    auto* obrigatoria = new QLabel(QString::fromUtf8("* Informação obrigatória"), pnlConteudo);
    g->addWidget(obrigatoria, 6, 0, 1, 2);

    // The address record, each text as long as the customer's column it fills.
    endereco_ = std::make_unique<db::TClientDataSet>("cdsEndereco");
    const std::pair<const char*, const char*> textos[] = {{"CEP", "ACEP"},         {"UF", "AUF"},
                                                          {"CIDADE", "ACIDADE"},   {"COD_MUNICIPIO", "COD_MUNICIPIO"},
                                                          {"BAIRRO", "ABAIRRO"},   {"LOGRADOURO", "AENDERECO"},
                                                          {"COD_PAIS", "COD_PAIS"}};
    for (const auto& [campo, nome] : textos) endereco_->AddField(campo, db::ftString, coluna(nome).caracteres);
    endereco_->AddField("NUMERO", db::ftInteger);
    endereco_->AddField("PONTO_REFERENCIA", db::ftString, coluna("APONTO_REFERENCIA").caracteres);
    endereco_->CreateDataSet();
    fmeEndereco1 = new TfmeEndereco(amb_.Conexao().Database(), amb_.Conexao().Transaction(), pnlConteudo);
    fmeEndereco1->setObjectName("fmeEndereco1");
    fmeEndereco1->SetTitulos("ENDEREÇO", "");
    fmeEndereco1->edtPais->setVisible(false);
    v->addWidget(fmeEndereco1);
    vinculo_ = new TVinculoDados(this);
    fmeEndereco1->Ligar(*vinculo_, {"CEP", "LOGRADOURO", "NUMERO", "BAIRRO", "UF", "CIDADE", "COD_MUNICIPIO",
                                    "COD_PAIS", "PONTO_REFERENCIA", ""});
    vinculo_->SetDataSet(endereco_.get());
    endereco_->Append();
    // The country code and the number 0 are start values that already satisfy the empty checks of
    // ValidarEndereco, so a user who leaves them alone is not stopped there.
    endereco_->FieldByName("COD_PAIS").SetAsString("1058");
    endereco_->FieldByName("NUMERO").SetAsInteger(0);
    // The company's place is only a proposal. If reading it fails, the dialog still opens, with
    // those fields as far as they were filled.
    try {
        if (auto local = amb_.localEmpresa ? amb_.localEmpresa() : std::nullopt) {
            endereco_->FieldByName("UF").SetAsString(local->uf);
            endereco_->FieldByName("CIDADE").SetAsString(local->cidade);
            if (local->codMunicipio) endereco_->FieldByName("COD_MUNICIPIO").SetAsString(*local->codMunicipio);
        }
    } catch (const std::exception&) {
    }
    // Set after the start values above, so filling those runs no lookup. From here on a changed
    // postal code fills the street, district, city and state, and a changed city looks for its
    // municipality code.
    vinculo_->OnCampoAlterado = [this](db::TField& f) {
        const std::string nome = f.FieldName();
        if (nome == "CEP") {
            const std::string cep = f.AsString();
            brevanto::TCEPS ceps(&amb_.Conexao().Database(), &amb_.Conexao().Transaction(), amb_.consultaCep);
            const bool achou = !cep.empty() && ceps.Localizar(rtl::Variant(cep));
            // A postal code that is empty or not found clears all five fields, and one found
            // without, say, a street clears just that field. Parts of the previous address thus
            // never stay beside a new code. The number and the reference point are not touched.
            auto poe = [&](const char* campo, const std::string& valor) {
                if (achou && !valor.empty())
                    endereco_->FieldByName(campo).SetAsString(valor);
                else
                    endereco_->FieldByName(campo).Clear();
            };
            poe("LOGRADOURO", achou ? ceps.GetLogradouroCompleto() : "");
            poe("BAIRRO", achou ? ceps.GetBairro_Descricao() : "");
            poe("CIDADE", achou ? ceps.GetCidade_Descricao() : "");
            poe("COD_MUNICIPIO", achou ? ceps.GetCidade_Cod_Ibge() : "");
            poe("UF", achou ? ceps.GetAUF() : "");
        } else if (nome == "CIDADE" && !f.IsNull()) {
            const std::string codigo = fmeEndereco1->CodigoIBGECidade();
            if (!codigo.empty()) endereco_->FieldByName("COD_MUNICIPIO").SetAsString(codigo);
        }
    };

    // The button must not close the dialog by itself; OkClick sets the result once the customer is
    // saved.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    connect(spdCarregarDadosSefaz, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { CarregarDadosReceita(); }); });
    ui::SetOnEnter(edtCpfCnpj, [this] {
        // The user types bare digits: the mask goes while the box has the focus.
        const QString d = QString::fromStdString(Documento());
        edtCpfCnpj->setInputMask(QString());
        // While a mask is set Qt takes the length from the mask, so the limit of 14 can be given
        // only after the mask is gone. The digits were read before that: a masked CNPJ has 18
        // characters and would be cut.
        edtCpfCnpj->setMaxLength(14);
        edtCpfCnpj->setText(d);
        // A click into the box leaves the cursor after what is typed, once
        // the click itself has placed it.
        QTimer::singleShot(0, edtCpfCnpj, [this] { edtCpfCnpj->setCursorPosition(edtCpfCnpj->text().size()); });
    });
    ui::SetOnExit(edtCpfCnpj, [this] { SairDocumento(); });
}

// The link object is a child of the dialog and is deleted by the base class, after the member
// holding the address record is gone. It lets go of the record here so that it never points to a
// destroyed one.
TfrmDlgCadClienteSimplificado::~TfrmDlgCadClienteSimplificado() { vinculo_->SetDataSet(nullptr); }

// A date typed only in part is returned as it stands: "10//" has digits, so it is not empty and
// fails the date check later.
std::string TfrmDlgCadClienteSimplificado::DataNascimentoDigitada() const {
    // The mask's slashes alone are an empty date.
    const std::string texto = AparadoDlgCadClienteSimplificado(edtDataNascimento->text());
    return rtl::OnlyDigits(texto).empty() ? std::string() : texto;
}

std::string TfrmDlgCadClienteSimplificado::Documento() const {
    return rtl::OnlyDigits(edtCpfCnpj->text().toStdString());
}

// Puts the punctuation back according to the length: 11 digits such as 12345678909 show as
// 123.456.789-09, and 14 take the CNPJ mask. Other lengths keep their text. The digits are read
// before the mask changes and set again after it.
void TfrmDlgCadClienteSimplificado::MascararDocumento() {
    const std::string d = Documento();
    if (d.size() != 11 && d.size() != 14) return;
    edtCpfCnpj->setInputMask(d.size() == 11 ? kMascaraCPF : kMascaraCNPJ);
    edtCpfCnpj->setText(QString::fromStdString(d));
}

// The event type is tested before the cast, because only key events may be treated as QKeyEvent.
// Everything else goes on to the base dialog.
bool TfrmDlgCadClienteSimplificado::eventFilter(QObject* watched, QEvent* event) {
    // F3 in the document box runs the registry lookup, whatever modifier keys are held; the box
    // claims the key first so that no shortcut takes it.
    if (watched == edtCpfCnpj && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        event->accept();
        // The same press arrives first as a ShortcutOverride and then as a KeyPress; running the
        // lookup on the second alone keeps it to one run.
        if (event->type() == QEvent::KeyPress) ui::CallHandler([this] { CarregarDadosReceita(); });
        return true;
    }
    return TfrmDlgOkCancelHelpApp::eventFilter(watched, event);
}

void TfrmDlgCadClienteSimplificado::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelpApp::showEvent(event);
    const bool semCpf = !amb_.temPermissao("CAD_CLI_S_CPF"), semCnpj = !amb_.temPermissao("CAD_CLI_S_CNPJ");
    lblCpfCnpj->setText(semCpf && semCnpj ? "Cpf*/Cnpj*" : semCpf ? "Cpf*/Cnpj" : semCnpj ? "Cpf/Cnpj*" : "Cpf/Cnpj");
}

// Called when the focus leaves the document box. An empty box passes; 11 or 14 digits must pass
// their check, which raises an error otherwise; a length such as 12 empties the box. Only a valid
// number reaches the last line and gets back the mask removed on entry.
void TfrmDlgCadClienteSimplificado::SairDocumento() {
    const std::string d = Documento();
    if (d.empty()) return;
    if (d.size() == 11)
        core::TCPF::Validar(d);
    else if (d.size() == 14)
        core::TCNPJ::Validar(d);
    else {
        edtCpfCnpj->clear();
        throw core::EValidationError("Informe um valor válido e tente novamente");
    }
    MascararDocumento();
}

void TfrmDlgCadClienteSimplificado::CarregarDadosReceita() {
    const std::string d = Documento();
    if (d.empty()) return;
    if (d.size() == 11) {
        if (!core::TCPF::Valido(d)) throw core::EValidationError("O CPF informado é inválido");
    } else if (d.size() == 14) {
        if (!core::TCNPJ::Valido(d)) throw core::EValidationError("O CNPJ informado é inválido");
    } else {
        edtCpfCnpj->clear();
        throw core::EValidationError("Informe um valor válido e tente novamente");
    }
    // The registry is asked by CNPJ alone, so an 11-digit number that passed the CPF check above
    // ends here.
    if (d.size() != 14) throw rtl::Exception("Informe um CPF/CNPJ válido e tente novamente");
    const std::optional<TDadosCNPJ> r = amb_.consultarCNPJ(d);
    if (!r) return;
    // An inactive company is reported and nothing is filled in.
    if (!r->Ativa()) {
        ui::ShowMessageBox("Empresa inativa", ui::ApplicationTitle(), ui::MsgIcon::Warning, ui::mbOk);
        return;
    }
    brevanto::TCidades cidades(&amb_.Conexao().Database(), &amb_.Conexao().Transaction());
    // The city is looked up before any box is written, so an unknown city leaves the dialog's
    // entries untouched. After the message Abort ends the operation silently.
    if (!cidades.AbrirPorNome(rtl::AnsiUpperCase(r->Municipio), core::TUFs::GetCodigoUF(r->UF))) {
        ui::ShowMessageBox(rtl::Format("Cidade não localizada: %s-%s", r->Municipio, r->UF), ui::ApplicationTitle(),
                           ui::MsgIcon::Warning, ui::mbOk);
        rtl::Abort();
    }
    edtNomeCliente->setText(QString::fromStdString(r->Nome));
    edtTelCel->setText(QString::fromStdString(r->Telefone));
    db::TClientDataSet& e = *endereco_;
    // The record may be in browse state or still being inserted; only the first needs Edit before
    // its fields can be written.
    if (e.State() == db::dsBrowse) e.Edit();
    auto poe = [&e](const char* campo, const std::string& valor) {
        if (valor.empty())
            e.FieldByName(campo).Clear();
        else
            e.FieldByName(campo).SetAsString(valor);
    };
    poe("CEP", r->Cep);
    poe("LOGRADOURO", r->Logradouro);
    // atoi keeps the leading digits: "120A" becomes 120, while "S/N" or an empty text becomes 0.
    e.FieldByName("NUMERO").SetAsInteger(std::atoi(r->Numero.c_str()));
    poe("BAIRRO", r->Bairro);
    poe("PONTO_REFERENCIA", r->Complemento);
    poe("COD_MUNICIPIO", cidades.DataSet().FieldByName("cidade_cod_ibge").AsString());
    poe("UF", r->UF);
}

// "No" is the default button, and any answer other than "Yes" counts as no, so an accidental Enter
// does not accept a duplicate.
bool TfrmDlgCadClienteSimplificado::Perguntar(const std::string& texto) {
    return ui::ShowMessageBox(texto, kCaptionDup, ui::MsgIcon::Question, ui::mbYesNo, ui::mrNo) == ui::mrYes;
}

// Each failed check raises an error, most of them after moving the focus to the box concerned. The
// checks read the record and not the boxes, which is why pending input is written to it first.
void TfrmDlgCadClienteSimplificado::ValidarEndereco() {
    vinculo_->GravarPendentes();
    db::TClientDataSet& e = *endereco_;
    TValidacaoClientes v(amb_.validacao);
    const std::string uf = e.FieldByName("UF").AsString();
    // The state "EX" skips the postal code, street, number and district. The country, city and
    // municipality checks below still apply to it.
    if (uf != "EX") {
        const std::string cep = e.FieldByName("CEP").AsString();
        if (!v.CepAceito(cep, uf)) {
            fmeEndereco1->edtCEP->setFocus();
            throw core::EValidationError("CEP inválido ou incompativel com a UF informada. Digite-o corretamente.");
        }
        if (AparadoDlgCadClienteSimplificado(QString::fromStdString(e.FieldByName("LOGRADOURO").AsString())).empty()) {
            fmeEndereco1->edtEndereco->setFocus();
            throw core::EValidationError("Endereço não preenchido. Informe corretamente.");
        }
        // Only a missing number is refused; 0 is a value and passes.
        if (e.FieldByName("NUMERO").IsNull()) {
            fmeEndereco1->edtNumero->setFocus();
            throw core::EValidationError(
                "Número do endereço não preenchido. Informe corretamente, preenchendo pelo menos com 0(zero).");
        }
        if (AparadoDlgCadClienteSimplificado(QString::fromStdString(e.FieldByName("BAIRRO").AsString())).empty()) {
            fmeEndereco1->edtBairro->setFocus();
            throw core::EValidationError("Bairro não preenchido. Informe corretamente.");
        }
    }
    if (e.FieldByName("COD_PAIS").AsString().empty()) {
        fmeEndereco1->dlcbCodPais->setFocus();
        throw core::EValidationError("Código do País não preenchido. informe corretamente.");
    }
    const std::string cidade = e.FieldByName("CIDADE").AsString();
    // An empty city passes here; one that was filled in must exist in the city table.
    if (!cidade.empty() && amb_.validacao.contarCidades(cidade) == 0) {
        fmeEndereco1->dlcbCidade->setFocus();
        throw core::EValidationError("Cidade do endereço de faturamento inválida");
    }
    amb_.validacao.validarMunicipio(e.FieldByName("COD_MUNICIPIO").AsString(), uf);
}

// Two ways to refuse: invalid data raises an error, while a "no" from the user returns false, and
// neither saves anything. The address comes last, after the questions about duplicates.
bool TfrmDlgCadClienteSimplificado::ValidarFechamento() {
    const std::string email = AparadoDlgCadClienteSimplificado(edtEmail->text());
    if (!email.empty() && !core::TValidador::ValidarEmail(email)) {
        edtEmail->setFocus();
        throw core::EValidationError("E-Mail inválido");
    }
    const std::string d = Documento();
    if (d.size() == 14 || d.size() == 11) {
        try {
            if (d.size() == 14)
                core::TCNPJ::Validar(d);
            else
                core::TCPF::Validar(d);
        } catch (...) {
            edtCpfCnpj->setFocus();
            throw;
        }
    } else if (exigirCpfCnpj_) {
        edtCpfCnpj->setFocus();
        throw core::EValidationError("Informe um CPF/CNPJ válido e tente novamente");
    }
    // Refusing to go on without a phone does not return at once: the remaining checks still run,
    // and the false is returned at the end.
    bool continuar = true;
    const std::string fone = edtTel->text().toStdString();
    if (fone.empty()) {
        if (ui::ShowMessageBox("Atenção, o telefone não foi informado. Confirma mesmo assim?", "Aviso",
                               ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes) {
            edtTel->setFocus();
            continuar = false;
        }
    } else {
        const int n = Contar(amb_.Conexao(), "select count(*) from cliente where afone = :afone", "afone", fone);
        if (n > 0 && !Perguntar(rtl::Format("Já existe(m) %d cliente(s) com este mesmo número de telefone, deseja "
                                            "continuar mesmo assim?",
                                            n)))
            return false;
    }
    const std::string nome = AparadoDlgCadClienteSimplificado(edtNomeCliente->text());
    if (nome.empty()) {
        edtNomeCliente->setFocus();
        throw core::EValidationError("Informe um nome válido e tente novamente");
    }
    const std::string nascimento = DataNascimentoDigitada();
    if (!nascimento.empty()) {
        rtl::TDateTime dataNascimento;
        if (!rtl::TryStrToDate(nascimento, dataNascimento)) {
            edtDataNascimento->setFocus();
            throw core::EValidationError("Informe uma data de nascimento válida e tente novamente");
        }
    }
    // The name is counted untrimmed because Gravar stores it that way; the e-mail below is
    // compared trimmed for the same reason.
    if (int n = Contar(amb_.Conexao(), "select count(*) from cliente where anome = :anome", "anome",
                       edtNomeCliente->text().toStdString());
        n > 0 &&
        !Perguntar(rtl::Format("Já existe(m) %d cliente(s) com este mesmo NOME, deseja continuar mesmo assim?", n)))
        return false;
    if (!email.empty())
        if (int n = Contar(amb_.Conexao(), "select count(*) from cliente where aemail = :aemail", "aemail", email);
            n > 0 && !Perguntar(rtl::Format(
                         "Já existe(m) %d cliente(s) com este mesmo E-MAIL, deseja continuar mesmo assim?", n)))
            return false;
    const std::string celular = edtTelCel->text().toStdString();
    if (!AparadoDlgCadClienteSimplificado(edtTelCel->text()).empty())
        if (int n =
                Contar(amb_.Conexao(), "select count(*) from cliente where acelular = :acelular", "acelular", celular);
            n > 0 && !Perguntar(rtl::Format("Já existe(m) %d cliente(s) com este mesmo número de celular, deseja "
                                            "continuar mesmo assim?",
                                            n)))
            return false;
    if (validarEndereco_) ValidarEndereco();
    return continuar;
}

// Writes the customer in one transaction and fills resultado_ for Cadastrar. It expects
// ValidarFechamento to have passed: the date, for example, is converted here without another
// check.
void TfrmDlgCadClienteSimplificado::Gravar() {
    vinculo_->GravarPendentes();
    db::TClientDataSet& e = *endereco_;
    brevanto::TClientesMD c(&amb_.Conexao().Database(), &amb_.Conexao().Transaction());
    std::string erro;
    // A refused write is reported through this callback. Its text is kept and the update aborted;
    // the silent abort that follows is caught below and turned into an error carrying that text.
    c.cdsDados.OnReconcileError = [&erro](db::TClientDataSet&, db::TDataSet&, db::EReconcileError& ex, db::TUpdateKind,
                                          db::TReconcileAction& acao) {
        erro = ex.what();
        acao = db::raAbort;
    };
    db::Transaction& tx = amb_.Conexao().Transaction();
    try {
        c.Localizar(rtl::Variant(-1));
        db::TDataSet& ds = c.DataSet();
        ds.Insert();
        // An empty text is stored as null and not as an empty string.
        auto poe = [&ds](const char* campo, const std::string& valor) {
            if (valor.empty())
                ds.FieldByName(campo).Clear();
            else
                ds.FieldByName(campo).SetAsString(valor);
        };
        poe("anome", edtNomeCliente->text().toStdString());
        const std::string nascimento = DataNascimentoDigitada();
        if (!nascimento.empty())
            ds.FieldByName("dnascimento").SetValue(rtl::Variant::FromDate(rtl::StrToDate(nascimento)));
        poe("afone", edtTel->text().toStdString());
        poe("acelular", edtTelCel->text().toStdString());
        const std::string email = AparadoDlgCadClienteSimplificado(edtEmail->text());
        // One box feeds two columns, the general e-mail and the one for invoices; if it is empty,
        // neither is written.
        if (!email.empty()) {
            poe("aemail", email);
            poe("email_nfe", email);
        }
        // "F" is the start value and 14 digits turn it into "J". With 11 digits the number goes to
        // acpf and "F" stays; with no document "F" stays too and both number columns are left
        // alone.
        poe("atipo", "F");
        const std::string d = Documento();
        if (d.size() == 14) {
            poe("acgc", d);
            poe("atipo", "J");
        } else if (d.size() == 11) {
            poe("acpf", d);
        }
        poe("arg", edtRG->text().toStdString());
        poe("acontato", edtContato->text().toStdString());
        poe("aendereco", e.FieldByName("LOGRADOURO").AsString());
        poe("cod_municipio", e.FieldByName("COD_MUNICIPIO").AsString());
        poe("cod_pais", e.FieldByName("COD_PAIS").AsString());
        poe("acep", e.FieldByName("CEP").AsString());
        poe("acidade", e.FieldByName("CIDADE").AsString());
        poe("abairro", e.FieldByName("BAIRRO").AsString());
        poe("auf", e.FieldByName("UF").AsString());
        poe("aponto_referencia", e.FieldByName("PONTO_REFERENCIA").AsString());
        ds.FieldByName("nnumero").SetValue(e.FieldByName("NUMERO").Value());
        ds.FieldByName("nnumero2").SetAsString("0");
        c.CarregarFormasPgto();
        c.Gravar();
        // The supplier is created before the commit, so customer and supplier are saved together
        // or not at all.
        if (criarFornecedor_) c.CriarFornecedor();
        // A retaining commit makes the save permanent but keeps the transaction's context, so the
        // data set can still be read for the result below.
        tx.CommitRetaining();
        auto r = core::TBundle::Create();
        const rtl::Variant codigo = ds.FieldByName("acodcliente").Value();
        r->SetInteger("codigo", codigo.IsNull() ? -1 : codigo.AsInteger());
        r->SetString("nome", ds.FieldByName("anome").AsString());
        r->SetString("apelido", ds.FieldByName("aapelido").AsString());
        r->SetString("telefone", ds.FieldByName("afone").AsString());
        r->SetString("celular", ds.FieldByName("acelular").AsString());
        // cpf_cnpj holds whichever number was typed and is left out when there is none, while cnpj
        // and cpf are filled from their own columns.
        if (d.size() == 14 || d.size() == 11) r->SetString("cpf_cnpj", d);
        r->SetString("cnpj", ds.FieldByName("acgc").AsString());
        r->SetString("cpf", ds.FieldByName("acpf").AsString());
        r->SetString("rg", ds.FieldByName("arg").AsString());
        resultado_ = r;
    } catch (const rtl::EAbort&) {
        // The retaining rollback undoes the partial write and leaves the transaction usable, so
        // the user can correct the entry and press Ok again.
        tx.RollbackRetaining();
        // A refused save says why and keeps the dialog and its entries.
        if (!erro.empty()) throw rtl::Exception(erro);
        throw;
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
}

// The dialog closes only when both steps succeed: an error from either one skips the last line and
// leaves it open.
void TfrmDlgCadClienteSimplificado::OkClick() {
    if (!ValidarFechamento()) return;
    Gravar();
    SetModalResult(ui::mrOk);
}

// The result is emptied first, so after a false return it holds nothing. The number passed in may
// carry punctuation; only its digits are used.
bool TfrmDlgCadClienteSimplificado::Cadastrar(std::shared_ptr<core::IBundle>& resultado, const std::string& cpfCnpj,
                                              bool criarFornecedor, bool exigirCpfCnpj, bool validarEndereco,
                                              TAmbienteCadClientes ambiente) {
    resultado.reset();
    TfrmDlgCadClienteSimplificado dlg(std::move(ambiente), exigirCpfCnpj, validarEndereco, criarFornecedor);
    const std::string d = rtl::OnlyDigits(cpfCnpj);
    if (!d.empty()) {
        // The box starts with the CPF mask, which has room for 11 digits and would cut a CNPJ. It
        // is removed before the number is set, and MascararDocumento then picks the right one.
        dlg.edtCpfCnpj->setInputMask(QString());
        dlg.edtCpfCnpj->setText(QString::fromStdString(d));
        dlg.MascararDocumento();
    }
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.resultado_) return false;
    resultado = dlg.resultado_;
    return true;
}

}  // namespace forms
