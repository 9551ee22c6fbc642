/*
 * Shows, replaces and clears the footer picture of three kinds of sales print, told apart by the
 * letters "V", "P" and "O". The constructor builds one row for each kind and binds its buttons to
 * Carregar and Limpar with that letter. Reading, converting and storing are left to regras_, while
 * the labels only display the picture. A picture is handed to regras_ as soon as its button is
 * pressed, with no saving step tied to Ok.
 */
#include "fmRoderadConfig.h"

#include <utility>

#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "uRoderadConfig.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"
#include "ui/dmImageLists.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace roderad {

namespace {

// The system's file dialog with the filter.
TfrmRoderadConfig::TEscolherArquivo EscolherNoSistema() {
    return [](QWidget* parent, const std::string& filtro) {
        QString f = QString::fromStdString(filtro);
        // The filter's pairs "text|patterns" as Qt's "text (patterns);;..."
        const QStringList partes = f.split('|');
        QStringList filtros;
        // Takes the pieces two by two; a last piece without its pair is ignored.
        for (int i = 0; i + 1 < partes.size(); i += 2) {
            QString padroes = partes[i + 1];
            // Qt separates patterns with spaces: "Imagem JPEG|*.jpg;*.jpeg" becomes "Imagem JPEG
            // (*.jpg *.jpeg)".
            padroes.replace(';', ' ');
            filtros << partes[i] + " (" + padroes + ")";
        }
        QFileDialog dlg(parent, QString(), QString(), filtros.join(";;"));
        dlg.setObjectName("dlgAbrirImagem");
        dlg.setFileMode(QFileDialog::ExistingFile);
        ui::PrepararDialogoArquivo(dlg);
        // An empty string stands for nothing chosen, and Carregar then returns without changing
        // anything.
        if (ui::ExecDialog(dlg) != ui::mrOk || dlg.selectedFiles().isEmpty()) return std::string();
        return dlg.selectedFiles().first().toStdString();
    };
}

// The button simply stays without an icon when there is no image list or the list does not give
// that picture.
void Icone(QPushButton* b, int indice) {
    QImage imagem;
    if (ui::ImageLists() && ui::ImageLists()->ObterImagemDaBarra(indice, imagem))
        b->setIcon(QIcon(QPixmap::fromImage(imagem)));
}

// The recommended size text of a kind: its model's footer band.
std::string Dimensoes(const TRoderadConfig& regras, const char* formato, const std::string& tipo) {
    int altura = 0, largura = 0;
    regras.TamanhoRodapeRecomendado(tipo, altura, largura);
    // Height goes before width, so a format given here needs its two %d in that order.
    return rtl::Format(formato, altura, largura);
}

}  // namespace

// Only the formats a footer picture is read from (PNG, JPEG, BMP).
const char* const TfrmRoderadConfig::kFiltro =
    "Todas as imagens aceitas|*.png;*.jpg;*.jpeg;*.bmp|Imagem PNG|*.png|Imagem JPEG|*.jpg;*.jpeg|Imagem bitmap|*.bmp";

// A caller may supply its own way of choosing a file; an empty function falls back to the system
// dialog.
TfrmRoderadConfig::TfrmRoderadConfig(TAmbienteRoderadConfig ambiente, TEscolherArquivo escolher, QWidget* parent)
    : forms::TfrmDlgOkCancelHelpApp(parent),
      regras_(std::move(ambiente)),
      escolher_(escolher ? std::move(escolher) : EscolherNoSistema()) {
    setObjectName("frmRoderadConfig");
    setWindowTitle("Configurações");
    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* titulo = new QLabel("Configurações adicionais de impressão de pedidos / orçamentos de vendas", pnlConteudo);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto* grupo = new QGroupBox("Imagem do Rodapé", pnlConteudo);
    auto* grade = new QGridLayout(grupo);
    auto* explicacao = new QLabel(
        "Nesta opção, é possível configurar uma imagem que aparecerá no rodapé da impressao do pedido (DAV, PV e "
        "Orçamento)\nDica: Informe uma imagem, nas medidas recomendas, contendo toda a informação que desejas que "
        "seja impresso.",
        grupo);
    explicacao->setWordWrap(true);
    grade->addWidget(explicacao, 0, 0, 1, 3);

    // The references point at the dialog's own members, so the loop below creates the widgets and
    // fills those members in one pass.
    struct TLinhaTipo {
        QLabel*& rotulo;
        QLabel*& imagem;
        QPushButton*& carregar;
        QPushButton*& limpar;
        const char* tipo;
        std::string texto;
    };
    // The size texts are asked of regras_ while the table is built, so regras_ must already be
    // constructed.
    TLinhaTipo linhas[] = {
        {lblDAV, imgDAV, btnCarregarDAV, btnLimparDAV, "V",
         Dimensoes(regras_, "DAV (Dimensões recomendadas da imagem: Altura: %d px X Largura %d px)", "V")},
        {lblPreVenda, imgPreVenda, btnCarregarPreVenda, btnLimparPreVenda, "P",
         Dimensoes(regras_, "Pré-Venda (Dimensões recomendadas da imagem: Altura: %d px X Largura %d px)", "P")},
        {lblOrcamento, imgOrcamento, btnCarregarOrcamento, btnLimparOrcamento, "O",
         Dimensoes(regras_, "Orçamento (Dimensões recomendadas da imagem: Altura: %d px X Largura %d px)", "O")}};
    // Row 0 holds the explanation and each kind takes two rows, the text above and the picture
    // with its buttons below: "V" uses 1 and 2, "P" 3 and 4, "O" 5 and 6.
    int linha = 1;
    for (auto& l : linhas) {
        const std::string tipo = l.tipo;
        l.rotulo = new QLabel(QString::fromStdString(l.texto), grupo);
        l.imagem = new QLabel(grupo);
        l.imagem->setObjectName(QString("img") + l.tipo);
        l.imagem->setFrameShape(QFrame::Box);
        l.imagem->setMinimumSize(400, 60);
        l.imagem->setToolTip("Coloque aqui a logo da empresa");
        l.carregar = new QPushButton(grupo);
        l.carregar->setObjectName(QString("btnCarregar") + l.tipo);
        l.carregar->setToolTip("Clique aqui para carregar a imagem que aparecerá no rodape dos pedidos e orçamentos");
        Icone(l.carregar, 7);
        l.limpar = new QPushButton(grupo);
        l.limpar->setObjectName(QString("btnLimpar") + l.tipo);
        l.limpar->setToolTip("Clique aqui para apagar a imagem");
        Icone(l.limpar, 6);
        grade->addWidget(l.rotulo, linha, 0, 1, 3);
        grade->addWidget(l.imagem, linha + 1, 0);
        grade->addWidget(l.carregar, linha + 1, 1);
        grade->addWidget(l.limpar, linha + 1, 2);
        linha += 2;
        // The lambdas keep their own copy of the letter, because the table and the loop variables
        // are gone by the time a button is clicked.
        connect(l.carregar, &QPushButton::clicked, this, [this, tipo] { ui::CallHandler([&] { Carregar(tipo); }); });
        connect(l.limpar, &QPushButton::clicked, this, [this, tipo] { ui::CallHandler([&] { Limpar(tipo); }); });
        // Has to follow the creation of the label, since Imagem finds it through the member just
        // filled.
        MostrarArmazenada(tipo);
    }
    layout->addWidget(grupo);
    layout->addWidget(
        new QLabel("* Atenção! Funcionalidade INDISPONÍVEL para modelos de impressão em impressora térmica (Bobina)",
                   pnlConteudo));
}

void TfrmRoderadConfig::Executar(const TContextoPrograma& contexto) {
    TfrmRoderadConfig dlg(TAmbienteRoderadConfig::Padrao(contexto));
    // The result is not needed, as the buttons have already passed their changes on.
    ui::ExecDialog(dlg);
}

// Any letter other than "V" and "P" falls to the quote's label, so a new kind needs its own test
// here.
QLabel* TfrmRoderadConfig::Imagem(const std::string& tipo) const {
    if (tipo == "V") return imgDAV;
    if (tipo == "P") return imgPreVenda;
    return imgOrcamento;
}

// With no stored picture, or bytes that Qt cannot read, the pixmap stays null and the label is
// emptied.
void TfrmRoderadConfig::MostrarArmazenada(const std::string& tipo) {
    std::string bmp;
    QPixmap figura;
    if (regras_.LerImagemRodape(tipo, bmp))
        figura.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<uint>(bmp.size()));
    Imagem(tipo)->setPixmap(figura);
}

// The chosen file is converted to BMP, and those same bytes are both displayed and written to the
// temporary file whose name GravarImagemRodape receives.
void TfrmRoderadConfig::Carregar(const std::string& tipo) {
    const std::string arquivo = escolher_(this, kFiltro);
    if (arquivo.empty()) return;
    try {
        // Conversion comes first: if it throws, the label and the stored picture are still
        // untouched.
        const std::string bmp = TRoderadConfig::ConverterParaBMP(arquivo);
        // A private temporary file, removed when it goes out of scope.
        QTemporaryFile temporario(QDir::tempPath() + "/rodapeXXXXXX.bmp");
        if (!temporario.open())
            throw core::EValidationError("Não foi possível criar o arquivo temporário: " +
                                         temporario.errorString().toStdString());
        temporario.write(bmp.data(), static_cast<qint64>(bmp.size()));
        // The file is still open and buffered here; without the flush, a reader opening it by name
        // could find it incomplete.
        temporario.flush();
        QPixmap figura;
        figura.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<uint>(bmp.size()));
        Imagem(tipo)->setPixmap(figura);
        regras_.GravarImagemRodape(temporario.fileName().toStdString(), tipo);
    } catch (const std::exception& e) {
        // Every standard exception from the steps above, including the temporary file refusal,
        // leaves as one validation error that carries the original message.
        throw core::EValidationError(
            rtl::Format("Ocorreu um erro ao tentar carregar a imagem. Erro: %s", std::string(e.what())));
    }
}

// Acts at once, without asking for confirmation; the null pixmap empties the label.
void TfrmRoderadConfig::Limpar(const std::string& tipo) {
    Imagem(tipo)->setPixmap(QPixmap());
    regras_.LimparImagemRodape(tipo);
}

}  // namespace roderad
