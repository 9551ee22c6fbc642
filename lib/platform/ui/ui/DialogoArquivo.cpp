// The program's file dialogs and Qt's Portuguese texts.
#include "DialogoArquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <QTreeView>

namespace ui {

QStringList FiltrosArquivo(const QString& filtro) {
    const QStringList partes = filtro.split('|');
    QStringList entradas;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QStringList padroes;
        for (const QString& p : partes[i + 1].split(';', Qt::SkipEmptyParts)) padroes << p.trimmed();
        entradas << partes[i].trimmed() + " (" + padroes.join(' ') + ")";
    }
    return entradas;
}

QString PastaInicialArquivos() {
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder Qt names the home folder itself; either way
    // the folder must be there.
    if (!documentos.isEmpty() && QFileInfo(documentos).isDir()) return QDir(documentos).absolutePath();
    return QDir::homePath();
}

QString NaPastaInicial(const QString& arquivo) {
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isRelative()) return arquivo;
    return QDir(PastaInicialArquivos()).filePath(arquivo);
}

namespace {

// Qt's file list writes sizes, folder types and dates in the machine's own
// locale (English on a station without one): here they follow the program's
// (sizes as "2,5 kB", "Pasta", dates as "dd/mm/yyyy hh:mm").
class TArquivosNoLocalePrograma final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& indice, int papel) const override {
        const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (papel != Qt::DisplayRole || !arquivos || !indice.isValid()) return QIdentityProxyModel::data(indice, papel);
        const QModelIndex origem = mapToSource(indice);
        const QLocale local;
        switch (indice.column()) {
            case 1:
                if (arquivos->isDir(origem)) return QString();
                return local.formattedDataSize(arquivos->size(origem), 1, QLocale::DataSizeTraditionalFormat);
            case 2:
                if (arquivos->isDir(origem)) return QString::fromUtf8("Pasta");
                break;
            case 3:
                return local.toString(arquivos->lastModified(origem), "dd/MM/yyyy HH:mm");
            default:
                break;
        }
        return QIdentityProxyModel::data(indice, papel);
    }
};

}  // namespace

void PrepararDialogoArquivo(QFileDialog& dlg) {
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setProxyModel(new TArquivosNoLocalePrograma(&dlg));
    // The list's size, type and date are read whole; the name takes the rest.
    if (auto* lista = dlg.findChild<QTreeView*>("treeView"); lista && lista->header()->count() >= 4) {
        QHeaderView* titulos = lista->header();
        titulos->setStretchLastSection(false);
        titulos->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < 4; ++c) titulos->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    dlg.setDirectory(PastaInicialArquivos());
    const bool salvar = dlg.acceptMode() == QFileDialog::AcceptSave;
    dlg.setLabelText(QFileDialog::LookIn, QString::fromUtf8("Examinar:"));
    dlg.setLabelText(QFileDialog::FileName, QString::fromUtf8("Nome do arquivo:"));
    dlg.setLabelText(QFileDialog::FileType, QString::fromUtf8("Tipo de arquivo:"));
    dlg.setLabelText(QFileDialog::Accept, salvar ? QString::fromUtf8("&Salvar") : QString::fromUtf8("&Abrir"));
    dlg.setLabelText(QFileDialog::Reject, QString::fromUtf8("Cancelar"));
}

bool InstalarTraducaoQt(QCoreApplication& app) {
    // The application owns its translator.
    auto* traducao = new QTranslator(&app);
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

void UsarLocalePortugues() {
    QLocale local(QLocale::Portuguese, QLocale::Brazil);
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(local);
}

}  // namespace ui
