// The delivery-address dialog of an order without a registered customer.
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include "fmDlgCadEnderecos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "forms/qvDBVinculo.h"
#include "ov_api/uBundle.h"
#include "ov_api/uConsultaCep.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uCadEnderecos.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"
#include "ui/DialogService.h"
#include "ui/StatusWindow.h"
#include "ui/dmImageLists.h"

namespace roderad {

// Edits one address held as a single in-memory row, which the address frame's boxes reach through
// a data binding, while type, description and default flag stay in plain widgets. A changed field
// comes to CampoAlterado, which fills in the rest of the address from the CEP, or the municipality
// code from the city. Ok posts the pending edits, takes a snapshot with Endereco(), validates it
// and writes it, and only then closes with the row's id in idEndereco. The database and
// transaction are kept by reference, so they must outlive the dialog, and nothing here commits.
TfrmDlgCadEnderecos::TfrmDlgCadEnderecos(db::Database& banco, db::Transaction& tx, QWidget* parent,
                                         TConsultaCep consultaCep)
    : forms::TfrmDlgOkCancelHelpApp(parent), consultaCep_(std::move(consultaCep)), banco_(banco), tx_(tx) {
    setObjectName("frmDlgCadEnderecos");
    setWindowTitle(QString::fromUtf8("Cadastro de endereços"));
    btnAjuda->hide();
    auto* v = new QVBoxLayout(pnlConteudo);
    auto* g = new QGridLayout;
    v->addLayout(g);
    g->addWidget(new QLabel("Tipo*:", pnlConteudo), 0, 0);
    cboTipo = new QComboBox(pnlConteudo);
    cboTipo->setObjectName("cboTipo");
    // The order matters: Endereco() turns the index into a letter of "RCFO", so a new or moved
    // entry needs the same change there.
    cboTipo->addItems({"Residencial", "Comercial", "Faturamento", "Outro"});
    cboTipo->setCurrentIndex(0);
    g->addWidget(cboTipo, 1, 0);
    g->addWidget(new QLabel("Nome Local*:", pnlConteudo), 0, 1);
    edtDescricao = new QLineEdit(pnlConteudo);
    edtDescricao->setObjectName("edtDescricao");
    edtDescricao->setMaxLength(50);
    // setText sends the cursor to the end, hence the saved position, which lets the user type in
    // the middle of the text. It does not emit textEdited, so the handler does not call itself.
    connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtDescricao->cursorPosition();
        edtDescricao->setText(t.toUpper());
        edtDescricao->setCursorPosition(pos);
    });
    g->addWidget(edtDescricao, 1, 1);
    chkPrincipal = new QCheckBox(QString::fromUtf8("Padrão"), pnlConteudo);
    chkPrincipal->setObjectName("chkPrincipal");
    g->addWidget(chkPrincipal, 1, 2);

    endereco_ = std::make_unique<db::TClientDataSet>("cdsEndereco");
    endereco_->AddField("TIPO", db::ftString, 1);
    endereco_->AddField("DESCRICAO", db::ftString, 50);
    endereco_->AddField("PRINCIPAL", db::ftString, 1);
    endereco_->AddField("AENDERECO", db::ftString, 50);
    endereco_->AddField("ACIDADE", db::ftString, 72);
    endereco_->AddField("ABAIRRO", db::ftString, 72);
    endereco_->AddField("AUF", db::ftString, 2);
    endereco_->AddField("ACEP", db::ftString, 8);
    endereco_->AddField("COD_MUNICIPIO", db::ftString, 8);
    endereco_->AddField("COD_PAIS", db::ftString, 4);
    endereco_->AddField("NNUMERO", db::ftInteger);
    endereco_->AddField("APONTO_REFERENCIA", db::ftString, 45);
    endereco_->CreateDataSet();

    fmeEndereco1 = new forms::TfmeEndereco(banco_, tx_, pnlConteudo);
    fmeEndereco1->setObjectName("fmeEndereco1");
    fmeEndereco1->SetTitulos(QString::fromUtf8("ENDEREÇO").toStdString(), "");
    // No country here (nor its label); the fields the note below marks as
    // required carry its "*".
    fmeEndereco1->dlcbCodPais->setVisible(false);
    fmeEndereco1->edtPais->setVisible(false);
    // Labels are matched by their exact caption, so a caption changed in the frame would lose its
    // "*" here without any error. The country label is found by its buddy instead.
    for (QLabel* l : fmeEndereco1->findChildren<QLabel*>()) {
        const QString texto = l->text();
        if (l->buddy() == fmeEndereco1->dlcbCodPais) l->setVisible(false);
        static const std::pair<const char*, const char*> obrigatorios[] = {
            {"CEP", "CEP*:"},       {"Cidade", "Cidade*:"}, {"UF", "UF*:"}, {"Endereço", "Logradouro*:"},
            {"Bairro", "Bairro*:"}, {"Número", "Número*:"}};
        for (const auto& [antes, depois] : obrigatorios)
            if (texto == QString::fromUtf8(antes)) l->setText(QString::fromUtf8(depois));
    }
    v->addWidget(fmeEndereco1);
    v->addWidget(new QLabel(QString::fromUtf8("* Preenchimento obrigatório"), pnlConteudo));
    if (ui::TImageLists* imagens = ui::ImageLists()) {
        QImage img;
        if (imagens->ObterImagemDaBarra(ui::TImageLists::ibPesquisar, img))
            fmeEndereco1->spdFindCEP->setIcon(QIcon(QPixmap::fromImage(img)));
        if (imagens->ObterImagemDaBarra(ui::TImageLists::ibCopiarEndereco, img))
            fmeEndereco1->spdCopiaEndereco->setIcon(QIcon(QPixmap::fromImage(img)));
    }

    vinculo_ = new forms::TVinculoDados(this);
    // The names are matched to the frame's boxes by position, so their order must follow what the
    // frame expects.
    fmeEndereco1->Ligar(*vinculo_, {"ACEP", "AENDERECO", "NNUMERO", "ABAIRRO", "AUF", "ACIDADE", "COD_MUNICIPIO",
                                    "COD_PAIS", "APONTO_REFERENCIA", ""});
    vinculo_->SetDataSet(endereco_.get());
    endereco_->Append();
    endereco_->FieldByName("TIPO").SetAsString("R");
    // Hooked up only after the new row and its first value are in place, so that setting them up
    // does not run the handler.
    vinculo_->OnCampoAlterado = [this](db::TField& f) { CampoAlterado(f); };
    fmeEndereco1->OnCEPSelecionado = [this](forms::TfmeEndereco&, const std::shared_ptr<core::IBundle>& dados) {
        CEPSelecionado(dados);
    };

    // The button must not close the dialog by itself; btnOkClick sets mrOk once the address is
    // written.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { btnOkClick(); }); };
}

// endereco_ is freed as soon as this body ends, while the binding, created with the dialog as its
// parent, goes later; detaching it first keeps it from holding a freed dataset.
TfrmDlgCadEnderecos::~TfrmDlgCadEnderecos() { vinculo_->SetDataSet(nullptr); }

TEnderecoCadastro TfrmDlgCadEnderecos::Endereco() const {
    TEnderecoCadastro e;
    const db::TClientDataSet& d = *endereco_;
    auto t = [&](const char* campo) { return d.FieldByName(campo).AsString(); };
    // With nothing selected the index is -1, which max turns into 0 and so "R"; index 2,
    // "Faturamento", gives "F".
    e.tipo = std::string(1, "RCFO"[std::max(0, cboTipo->currentIndex()) % 4]);
    e.descricao = edtDescricao->text().toStdString();
    e.principal = chkPrincipal->isChecked();
    e.aendereco = t("AENDERECO");
    e.acidade = t("ACIDADE");
    e.abairro = t("ABAIRRO");
    e.auf = t("AUF");
    e.acep = t("ACEP");
    e.codMunicipio = t("COD_MUNICIPIO");
    e.codPais = t("COD_PAIS");
    e.apontoReferencia = t("APONTO_REFERENCIA");
    // A number left blank becomes an empty text, which keeps it distinct from a typed 0.
    e.nnumero = d.FieldByName("NNUMERO").IsNull() ? std::string() : t("NNUMERO");
    return e;
}

void TfrmDlgCadEnderecos::CampoAlterado(db::TField& f) {
    const std::string nome = f.FieldName();
    db::TClientDataSet& d = *endereco_;
    // An empty value is stored as null, not as an empty text, which the IsNull tests below rely
    // on.
    auto poe = [&](const char* campo, const std::string& valor) {
        if (valor.empty())
            d.FieldByName(campo).Clear();
        else
            d.FieldByName(campo).SetAsString(valor);
    };
    // Clearing the CEP looks nothing up and leaves the other fields as they are.
    if (nome == "ACEP" && !f.IsNull()) {
        // The look-up works on a copy, and only the six fields below are written back: the number
        // and the reference point keep what the user typed.
        TEnderecoCadastro e = Endereco();
        // Writing ACIDADE below can bring the handler back for that field; the flag keeps the city
        // branch from then replacing the municipality code found with the CEP.
        buscandoCep_ = true;
        try {
            // The look-up of a CEP the table lacks, with the status window
            // that says which service the program waits for.
            auto consulta = [this](const std::string& cep) {
                // Lives until the look-up returns or throws, so the status window stays up for
                // just that long.
                ui::TEsperaStatus esperando(
                    rtl::Format("Aguarde. Consultando o CEP %s no serviço de consulta de CEP...", cep));
                return consultaCep_ ? consultaCep_(cep) : core::ConsultarCep(cep);
            };
            AplicarCepCadastro(banco_, tx_, e, consulta);
            poe("AENDERECO", e.aendereco);
            poe("ABAIRRO", e.abairro);
            poe("ACIDADE", e.acidade);
            poe("AUF", e.auf);
            poe("COD_MUNICIPIO", e.codMunicipio);
            poe("COD_PAIS", e.codPais);
        } catch (...) {
            // Without this a failed look-up would leave the city branch switched off, and a city
            // chosen afterwards would keep the old municipality code.
            buscandoCep_ = false;
            throw;
        }
        buscandoCep_ = false;
    } else if (nome == "ACIDADE" && !f.IsNull() && !buscandoCep_) {
        // The code is written into the same row, which must be in an editing state to take it.
        if (d.State() == db::dsBrowse) d.Edit();
        TEnderecoCadastro e = Endereco();
        AplicarCidadeCadastro(banco_, tx_, e);
        poe("COD_MUNICIPIO", e.codMunicipio);
    }
}

void TfrmDlgCadEnderecos::CEPSelecionado(const std::shared_ptr<core::IBundle>& dados) {
    if (!dados) return;
    // A row still being inserted is already writable; only one at rest needs Edit first.
    if (endereco_->State() == db::dsBrowse) endereco_->Edit();
    endereco_->FieldByName("ACEP").SetAsString(dados->GetString("cep"));
}

bool TfrmDlgCadEnderecos::FormKeyDown(QKeyEvent& key) {
    // The base dialog gets the key first, and F3 is looked at only if it did not take it.
    if (forms::TfrmDlgOkCancelHelpApp::FormKeyDown(key)) return true;
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier && fmeEndereco1->edtCEP->hasFocus()) {
        ui::CallHandler([this] { fmeEndereco1->spdFindCEPClick(); });
        return true;
    }
    return false;
}

// Takes the field names that ValidarEnderecoCadastro reports; an empty or unlisted name, or a
// disabled box, leaves the focus where it is.
void TfrmDlgCadEnderecos::Focar(const std::string& campo) {
    QWidget* w = nullptr;
    if (campo == "descricao")
        w = edtDescricao;
    else if (campo == "cep")
        w = fmeEndereco1->edtCEP;
    else if (campo == "uf")
        w = fmeEndereco1->lkEditUF;
    else if (campo == "cidade")
        w = fmeEndereco1->dlcbCidade;
    else if (campo == "municipio")
        w = fmeEndereco1->edtCod_Municipio;
    else if (campo == "bairro")
        w = fmeEndereco1->edtBairro;
    else if (campo == "endereco")
        w = fmeEndereco1->edtEndereco;
    else if (campo == "numero")
        w = fmeEndereco1->edtNumero;
    if (w && w->isEnabled()) w->setFocus();
}

void TfrmDlgCadEnderecos::btnOkClick() {
    // Must come before Endereco(): text still being edited in a box is not in the record until it
    // is posted.
    vinculo_->GravarPendentes();
    const TEnderecoCadastro e = Endereco();
    std::string campo;
    try {
        ValidarEnderecoCadastro(banco_, tx_, e, &campo);
    } catch (...) {
        // campo is declared outside the try so that the name set by the failed check is still
        // readable here; the error then goes on to the caller, and the dialog stays open.
        Focar(campo);
        throw;
    }
    // If the write throws, neither the message nor mrOk is reached, so the user can correct the
    // address and try again.
    idEndereco = GravarEnderecoCadastro(banco_, tx_, e);
    ui::ShowMessageBox("Endereço adicionado com sucesso", "Cadastro de endereços", ui::MsgIcon::Information, ui::mbOk);
    SetModalResult(ui::mrOk);
}

bool TfrmDlgCadEnderecos::Cadastrar(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> /*cliente*/,
                                    std::int32_t& id, TConsultaCep consultaCep) {
    TfrmDlgCadEnderecos dlg(banco, tx, nullptr, std::move(consultaCep));
    // On any other result the caller's id is left untouched.
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    id = dlg.idEndereco;
    return true;
}

}  // namespace roderad
