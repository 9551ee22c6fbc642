/*
 * Edits the printer settings of one printing purpose at a time. The index in the purpose box is
 * the purpose number that ties everything together: the list, the switch that finds the settings
 * object and the keys of both value maps. Choosing a purpose fills the frame from its unconfirmed
 * values or, failing those, from the settings, and remembers the latter as the baseline. Edits in
 * the frame come back through OnChange and are kept as a snapshot of the whole frame. OK validates
 * the snapshots first, and only then writes their differences from the baselines.
 */
#include "fmDlgConfigImpressoras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "frConfigImpressora.h"
#include "ov_api/uExceptions.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// An entry's position is its purpose number, so this order and the cases of ConfigDaFinalidade
// must change together: entry 8, "DAV - Roderad", belongs to case 8, ImpressoraDAVConfig. An entry
// inserted in the middle shifts the number of those after it.
const std::vector<TFinalidadeImpressora>& FinalidadesImpressora() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<TFinalidadeImpressora> lista = {
        {"Relatórios", false},
        {"Bloquetos", false},
        {"Comandas ", false},
        {"Crédito", true},
        {"Etiquetas", false},
        {"Roderad de Compra", true},
        {"Orçamentos - Roderad", true},
        {"Orçamentos em PdfEmail - Roderad", false},
        {"DAV - Roderad", true},
        {"DAV em Pdf/Email - Roderad", false},
        {"Pré-Venda - Roderad", true},
        {"Pré-Venda em Pdf/Email - Roderad", false},
        {"Romaneio Separação", true},
        {"Ordem de Serviço - Service", true},
        {"Ordem de Serviço em Pdf/Email - Service ", false},
        {"Ordem de Serviço Técnica Bobina - Service  ", true},
        {"Orçamento - Service", true},
        {"Orçamento em Pdf/Email - Service", false},
        {"Carnê", true},
    };
    return lista;
}

// Throws for a number outside 0 to 18, including the -1 of an empty selection. The writing
// functions call it before they index the purpose list, whose operator[] checks no bounds.
brevanto::TCustomImpressoraConfig& ConfigDaFinalidade(brevanto::TLocalConfig& c, int finalidade) {
    switch (finalidade) {
        case 0:
            return c.ImpressoraRelatoriosConfig();
        case 1:
            return c.ImpressoraBloquetosConfig();
        case 2:
            return c.ImpressoraComandasConfig();
        case 3:
            return c.ImpressoraComprovanteCreditoConfig();
        case 4:
            return c.ImpressoraEtiquetaCodBarraConfig();
        case 5:
            return c.ImpressoraPedidoCompraConfig();
        case 6:
            return c.ImpressoraOrcamentoConfig();
        case 7:
            return c.ImpressoraOrcamentoPdfEmailConfig();
        case 8:
            return c.ImpressoraDAVConfig();
        case 9:
            return c.ImpressoraDAVPdfEmailConfig();
        case 10:
            return c.ImpressoraPreVendaConfig();
        case 11:
            return c.ImpressoraPreVendaPdfEmailConfig();
        case 12:
            return c.ImpressoraRomaneioSepConfig();
        case 13:
            return c.ImpressoraServiceOSConfig();
        case 14:
            return c.ImpressoraServiceOSPdfEmailConfig();
        case 15:
            return c.ImpressoraServiceOSTecnicaBobinaConfig();
        case 16:
            return c.ImpressoraServiceOrcamentosConfig();
        case 17:
            return c.ImpressoraServiceOrcamentosPdfEmailConfig();
        case 18:
            return c.ImpressoraCarneConfig();
        default:
            throw core::EArgumentoInvalido("Finalidade de impressora inválida");
    }
}

void GravarFinalidade(brevanto::TLocalConfig& config, int finalidade, const TValoresImpressora& v) {
    brevanto::TCustomImpressoraConfig& c = ConfigDaFinalidade(config, finalidade);
    c.SetNomeImpPadrao(v.nomeImpressora);
    // Both conditions are needed: the cast tells whether the object has the roll-printer settings,
    // and completa whether this purpose uses them. If either fails, only name and preview are
    // written.
    if (auto* b = dynamic_cast<brevanto::TCustomImpressoraBobinaConfig*>(&c);
        b && FinalidadesImpressora()[static_cast<std::size_t>(finalidade)].completa) {
        b->SetModelo(v.modelo);
        b->SetQtdeLinhasAvancar(v.qtdeLinhasAvancar);
        b->SetAtivarGuilhotina(v.ativarGuilhotina);
        b->SetTipoComunicacao(v.tipoComunicacao == 0 ? 0 : 1);
        b->SetVelocidade(v.velocidade);
        b->SetPorta(v.porta);
        b->SetPreVisualizar(v.preVisualizar);
        b->SetQtdeVias(v.qtdeVias);
    } else {
        c.SetPreVisualizar(v.preVisualizar);
    }
}

// Both sides of each comparison are values read from the frame, not from the settings. A stored
// speed that the frame does not list, say "110", loads as an empty text; if left alone it is empty
// on both sides and the stored "110" survives.
void GravarFinalidade(brevanto::TLocalConfig& config, int finalidade, const TValoresImpressora& v,
                      const TValoresImpressora& carregados) {
    brevanto::TCustomImpressoraConfig& c = ConfigDaFinalidade(config, finalidade);
    if (v.nomeImpressora != carregados.nomeImpressora) c.SetNomeImpPadrao(v.nomeImpressora);
    // Compared before the cast because the preview belongs to printer-only purposes too.
    if (v.preVisualizar != carregados.preVisualizar) c.SetPreVisualizar(v.preVisualizar);
    auto* b = dynamic_cast<brevanto::TCustomImpressoraBobinaConfig*>(&c);
    if (!b || !FinalidadesImpressora()[static_cast<std::size_t>(finalidade)].completa) return;
    if (v.modelo != carregados.modelo) b->SetModelo(v.modelo);
    if (v.qtdeLinhasAvancar != carregados.qtdeLinhasAvancar) b->SetQtdeLinhasAvancar(v.qtdeLinhasAvancar);
    if (v.ativarGuilhotina != carregados.ativarGuilhotina) b->SetAtivarGuilhotina(v.ativarGuilhotina);
    // A stored type such as 5 checks neither button and loads as -1. While it stays -1 nothing is
    // written; once the value differs, anything but 0 is stored as 1.
    if (v.tipoComunicacao != carregados.tipoComunicacao) b->SetTipoComunicacao(v.tipoComunicacao == 0 ? 0 : 1);
    if (v.velocidade != carregados.velocidade) b->SetVelocidade(v.velocidade);
    if (v.porta != carregados.porta) b->SetPorta(v.porta);
    if (v.qtdeVias != carregados.qtdeVias) b->SetQtdeVias(v.qtdeVias);
}

// Both ranges include their ends: 0 lines pass, 0 copies do not. Copies are tested first, so their
// message is the one given when both values are wrong.
void ValidarValores(const TValoresImpressora& v) {
    if (v.qtdeVias < 1 || v.qtdeVias > 3)
        throw core::EValidationError("Erro: Informe um valor entre 1 e 3 para quantidade de vias e tente novamente");
    if (v.qtdeLinhasAvancar < 0 || v.qtdeLinhasAvancar > 20)
        throw core::EValidationError(
            "Erro: Informe um valor entre 0 e 20 para quantidade de linhas à avançar e tente novamente");
}

// ---- TfrmDlgConfigImpressoras ---------------------------------------------------------

TfrmDlgConfigImpressoras::TfrmDlgConfigImpressoras(brevanto::TLocalConfig& config, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), config_(config) {
    setObjectName("frmDlgConfigImpressoras");
    setWindowTitle(U("Configuração de Impressoras"));
    btnAjuda->hide();
    btnOk->SetCaption("OK");
    btnCancela->SetCaption("Cancelar");
    auto* layout = new QVBoxLayout(pnlConteudo);
    cboFinalidade = new QComboBox(pnlConteudo);
    cboFinalidade->setObjectName("cboFinalidade");
    // Added in list order, which makes the box's index the purpose number.
    for (const auto& f : FinalidadesImpressora()) cboFinalidade->addItem(U(f.descricao));
    // Adding the first item selects it, so the selection is cleared for the dialog to open with no
    // purpose. The change signal is connected further down, so nothing is loaded here.
    cboFinalidade->setCurrentIndex(-1);
    layout->addWidget(new QLabel(U("Finalidade"), pnlConteudo));
    layout->addWidget(cboFinalidade);
    fmeConfigImpressora = new TfmeConfigImpressora(pnlConteudo);
    // Becomes the fifth entry of the model box, index 4, which the frame reports as model 3.
    fmeConfigImpressora->AcrescentarModelo(U("Nitere Térmica"));
    layout->addWidget(fmeConfigImpressora);
    lblAviso = new QLabel(pnlConteudo);
    lblAviso->setObjectName("lblAviso");
    lblAviso->setWordWrap(true);
    lblAviso->setText(
        U("Fique atento ao modelo de documento usado correspondente a finalidade da impressora, pois se a "
          "configuração for realizada de forma inadequada o sistema poderá apresentar erro ao tentar imprimir\n\n"
          "Caso o modelo do documento for em bobina térmica, configure corretamente, usando os modelos aceitos "
          "(Daruma, Elgin, Bematech ou Nitere), caso contrário, configura usando modelo genérico."));
    layout->addWidget(lblAviso);

    fmeConfigImpressora->Carregar();
    fmeConfigImpressora->OnChange = [this] { ui::CallHandler([this] { Gravar(); }); };
    connect(cboFinalidade, &QComboBox::currentIndexChanged, this,
            [this] { ui::CallHandler([this] { FinalidadeAlterada(); }); });
    // The button itself carries no closing result; OkClick sets mrOk once everything has been
    // written, so a refusal leaves the dialog open.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
}

// Reads disabled controls as well. For a printer-only purpose the snapshot thus also holds a
// model, port and so on, which GravarFinalidade leaves out.
TValoresImpressora TfrmDlgConfigImpressoras::Valores() const {
    const TfmeConfigImpressora& f = *fmeConfigImpressora;
    TValoresImpressora v;
    v.nomeImpressora = f.ImpressoraEscolhida();
    v.modelo = f.Modelo();
    v.qtdeLinhasAvancar = f.QtdeLinhasAvancar();
    v.ativarGuilhotina = f.AtivarGuilhotina();
    // Neither button checked (a stored type other than 0 and 1) is kept apart,
    // so it is written only when a button is chosen.
    v.tipoComunicacao = f.TipoComunicacaoMarcado();
    v.velocidade = f.Velocidade();
    v.porta = f.Porta();
    v.preVisualizar = f.PreVisualizar();
    v.qtdeVias = f.QtdeVias();
    return v;
}

void TfrmDlgConfigImpressoras::FinalidadeAlterada() {
    const int i = cboFinalidade->currentIndex();
    TfmeConfigImpressora& f = *fmeConfigImpressora;
    f.MostrarFinalidade(cboFinalidade->currentText());
    if (i < 0) return;
    // Nothing is written while the purpose's settings are being shown.
    carregando_ = true;
    f.LoadBegin();
    // Releases both loading guards on every way out: the early returns, the normal end and an
    // exception from a settings call. Left set, they would make Gravar ignore later edits.
    struct Fim {
        TfrmDlgConfigImpressoras& d;
        ~Fim() {
            d.fmeConfigImpressora->LoadEnd();
            d.carregando_ = false;
        }
    } fim{*this};
    const bool completa = FinalidadesImpressora()[static_cast<std::size_t>(i)].completa;
    f.SetSomenteImpressora(!completa);
    // Needed before the values are set, because SetPorta and SetVelocidade leave the box as it is
    // when the text is not listed. Without the reset, the previous purpose's COM3 could stay on
    // show and be recorded as this one's.
    f.Reiniciar();
    brevanto::TCustomImpressoraConfig& c = ConfigDaFinalidade(config_, i);
    auto* b = dynamic_cast<brevanto::TCustomImpressoraBobinaConfig*>(&c);
    // What was changed and not yet confirmed with Ok is shown again as it was left.
    if (auto pendente = pendentes_.find(i); pendente != pendentes_.end()) {
        const TValoresImpressora& v = pendente->second;
        f.MostrarImpressora(v.nomeImpressora);
        f.SetPreVisualizar(v.preVisualizar);
        if (!completa || !b) return;
        f.SetModelo(v.modelo);
        // Has to come before the remaining setters: for a thermal model it unchecks the preview
        // and puts the copies back to 1. With 2 copies pending, the box goes to 1 here and
        // SetQtdeVias brings back the 2.
        f.AtualizarModelo();
        f.SetQtdeLinhasAvancar(v.qtdeLinhasAvancar);
        f.SetAtivarGuilhotina(v.ativarGuilhotina);
        f.SetTipoComunicacao(v.tipoComunicacao);
        f.SetVelocidade(v.velocidade);
        f.SetPorta(v.porta);
        // Set a second time because AtualizarModelo may have cleared it since the first.
        f.SetPreVisualizar(v.preVisualizar);
        f.SetQtdeVias(v.qtdeVias);
        // Leaves carregados_ untouched. If 1 copy was loaded and 2 are pending, the baseline must
        // stay 1; taking the pending values as the baseline would make OK find no difference and
        // write nothing.
        return;
    }
    f.MostrarImpressora(c.NomeImpPadrao());
    if (!completa || !b) {
        f.SetPreVisualizar(c.PreVisualizar());
    } else {
        // The same order as for pending values, for the same reason: the model first, then what
        // AtualizarModelo may reset.
        f.SetModelo(b->Modelo());
        f.AtualizarModelo();
        f.SetQtdeLinhasAvancar(b->QtdeLinhasAvancar());
        f.SetAtivarGuilhotina(b->AtivarGuilhotina());
        f.SetTipoComunicacao(b->TipoComunicacao());
        f.SetVelocidade(b->Velocidade());
        f.SetPorta(b->Porta());
        f.SetPreVisualizar(b->PreVisualizar());
        f.SetQtdeVias(b->QtdeVias());
    }
    // What the purpose shows once loaded is what Ok compares against.
    carregados_[i] = Valores();
}

// Runs on each change the frame reports and replaces the purpose's whole snapshot. A value changed
// and then put back leaves an entry here, but it equals the baseline and OK writes nothing for it.
void TfrmDlgConfigImpressoras::Gravar() {
    const int i = cboFinalidade->currentIndex();
    if (carregando_ || fmeConfigImpressora->Carregando() || i < 0) return;
    // A number box's text it refuses is recorded as no number: Ok refuses it in words.
    if (!fmeConfigImpressora->NumerosAceitos()) return;
    pendentes_[i] = Valores();
}

void TfrmDlgConfigImpressoras::OkClick() {
    // Every purpose changed is checked first (a refused one is shown), then
    // all are written; Cancel writes nothing. A number box's text it refuses
    // stops the whole first.
    fmeConfigImpressora->ConferirNumeros();
    // Goes through the purposes in ascending number, so the first refusal is that of the
    // lowest-numbered one.
    for (const auto& [i, v] : pendentes_) {
        try {
            ValidarValores(v);
        } catch (...) {
            // Changing the index runs FinalidadeAlterada, which shows the refused pending values.
            // It only looks up pendentes_, and its loading guard keeps Gravar from changing the
            // map while this loop walks it. If the purpose is already on show, the frame is left
            // alone.
            if (cboFinalidade->currentIndex() != i) cboFinalidade->setCurrentIndex(i);
            throw;
        }
    }
    // Reached only when all snapshots have passed, so a refused purpose does not leave others
    // already written.
    for (const auto& [i, v] : pendentes_) {
        // The baseline exists once the purpose has been loaded from the settings; without one, the
        // full write is used.
        const auto carregado = carregados_.find(i);
        if (carregado != carregados_.end())
            GravarFinalidade(config_, i, v, carregado->second);
        else
            GravarFinalidade(config_, i, v);
    }
    pendentes_.clear();
    SetModalResult(ui::mrOk);
}

void TfrmDlgConfigImpressoras::Executar() {
    TfrmDlgConfigImpressoras dlg(brevanto::LocalConfig());
    ui::ExecDialog(dlg);
}

}  // namespace roderad
