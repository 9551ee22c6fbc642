/*
 * Lets the user try a size and a compression on a JPEG and look at the outcome before accepting
 * them. Executar fills the two percentage boxes from the caller's values, runs one preview and
 * then shows the dialog. Visualizar works from the original path and the current text of the
 * boxes, through a temporary file that lives no longer than the call. Because each preview starts
 * again from the original, losses from earlier tries do not add up.
 */
#include "fmDlgJpegPreview.h"

#include <unistd.h>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>

#include "ov_api/uJpeg.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace forms {

TfrmDlgJpegPreview::TfrmDlgJpegPreview(const std::string& arquivo, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), arquivo_(arquivo) {
    setObjectName("frmDlgJpegPreview");
    setWindowTitle(QString::fromUtf8("Pré-visualização"));
    resize(640, 520);
    auto* v = new QVBoxLayout(pnlConteudo);
    auto* f = new QHBoxLayout();
    edtPercTamanho = new QLineEdit(pnlConteudo);
    edtPercTamanho->setObjectName("edtPercTamanho");
    edtPercCompressao = new QLineEdit(pnlConteudo);
    edtPercCompressao->setObjectName("edtPercCompressao");
    for (auto* e : {edtPercTamanho, edtPercCompressao}) {
        e->setMaxLength(3);
        ui::SomenteNumeros(e, 0);
    }
    f->addWidget(new QLabel("Tamanho", pnlConteudo));
    f->addWidget(edtPercTamanho);
    f->addWidget(new QLabel("%", pnlConteudo));
    f->addWidget(new QLabel(QString::fromUtf8("Compressão"), pnlConteudo));
    f->addWidget(edtPercCompressao);
    f->addWidget(new QLabel("%", pnlConteudo));
    btnVisualizar = new QPushButton("Visualizar", pnlConteudo);
    btnVisualizar->setObjectName("btnVisualizar");
    f->addWidget(btnVisualizar);
    lblTamanhoArquivo = new QLabel(pnlConteudo);
    lblTamanhoArquivo->setObjectName("lblTamanhoArquivo");
    f->addWidget(lblTamanhoArquivo, 1);
    v->addLayout(f);
    auto* scroll = new QScrollArea(pnlConteudo);
    imgPrevisualizacao = new QLabel(scroll);
    imgPrevisualizacao->setObjectName("imgPrevisualizacao");
    scroll->setWidget(imgPrevisualizacao);
    v->addWidget(scroll, 1);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { Visualizar(); }); });
}

void TfrmDlgJpegPreview::Visualizar() {
    std::string modelo = (std::filesystem::temp_directory_path() / "roderad_previa_XXXXXX.jpg").string();
    // mkstemps replaces the six X in place and creates the file, so from here modelo holds the
    // real, unique name. The 4 is the length of the ".jpg" suffix, which must stay in step with
    // the template above.
    const int fd = ::mkstemps(modelo.data(), 4);
    if (fd < 0) throw rtl::Exception("Não foi possível criar o arquivo temporário da pré-visualização");
    ::close(fd);
    // Removes the temporary file on every way out of Visualizar, a throw from the steps below
    // included. The error_code form of remove keeps the destructor from throwing while another
    // exception is under way.
    struct Apagar {
        std::string p;
        ~Apagar() {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    } apagar{modelo};
    // The scaling reads the original and writes the temporary file; the compression then works on
    // that file alone, so the order cannot be swapped. An empty box reads as 0.
    core::RedimensionarJpeg(arquivo_, modelo, std::atoi(edtPercTamanho->text().toStdString().c_str()));
    // The box holds compression while the call is given quality: 30 typed here gives 100 - 30 =
    // 70.
    core::ComprimirJpeg(modelo, modelo, 100 - std::atoi(edtPercCompressao->text().toStdString().c_str()));
    QPixmap imagem(QString::fromStdString(modelo));
    imgPrevisualizacao->setPixmap(imagem);
    // The scroll area does not resize its widget by default, so the label must take the picture's
    // size itself for the scroll bars to match.
    imgPrevisualizacao->resize(imagem.size());
    // Integer division drops the remainder: 2047 bytes show as 1 Kb, and less than 1024 as 0.
    lblTamanhoArquivo->setText(QString::fromStdString(
        rtl::Format("Tamanho do arquivo: %d Kb", static_cast<int>(std::filesystem::file_size(modelo) / 1024))));
}

bool TfrmDlgJpegPreview::Executar(const std::string& arquivo, int& tamanho, int& compressao) {
    TfrmDlgJpegPreview dlg(arquivo);
    dlg.edtPercTamanho->setText(QString::number(tamanho));
    dlg.edtPercCompressao->setText(QString::number(compressao));
    ui::CallHandler([&dlg] { dlg.Visualizar(); });
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    // Read from the boxes at Ok, not from the last preview, so a value changed without pressing
    // Visualizar is still returned.
    tamanho = dlg.edtPercTamanho->text().toInt();
    compressao = dlg.edtPercCompressao->text().toInt();
    return true;
}

}  // namespace forms
