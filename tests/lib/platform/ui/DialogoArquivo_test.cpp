/*
 * Checks the texts and column widths of the Qt file dialog's detail view under the program's
 * locale. The test fills a temporary folder with one subfolder and one file of known size and
 * date, opens the dialog on it and reads the cells through the dialog's proxy model. The default
 * locale is shared by the whole process, so it is saved first and restored at the end.
 */
#include "ui/DialogoArquivo.h"

#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "support/ui/QtTestApp.h"

namespace {

// The file dialog's list in the program's locale: a folder is "Pasta", a size
// and a date are written as in Brazil, never in the machine's locale.
TEST(DialogoArquivoTest, TheFileListSpeaksThePrograms) {
    ui::test::EnsureApplication();
    const QLocale antes;
    ui::UsarLocalePortugues();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir("sub"));
    QFile arquivo(pasta.filePath("dados.bin"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // 2560 bytes are 2.5 times 1024, which gives the "2,5 kB" expected below.
    arquivo.write(QByteArray(2560, 'x'));
    arquivo.close();
    const QDateTime quando(QDate(2026, 2, 3), QTime(14, 5));
    // The time is set in a second opening, after the write is closed, so that writing cannot stamp
    // the file again.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
    arquivo.close();

    QFileDialog dlg;
    ui::PrepararDialogoArquivo(dlg);
    dlg.setViewMode(QFileDialog::Detail);
    dlg.setDirectory(pasta.path());
    dlg.show();
    auto* arquivos = dlg.findChild<QFileSystemModel*>();
    ASSERT_NE(arquivos, nullptr);
    QAbstractProxyModel* lista = dlg.proxyModel();
    ASSERT_NE(lista, nullptr);
    const QModelIndex raiz = arquivos->index(pasta.path());
    // QFileSystemModel reads a folder in the background, so the test waits until both entries are
    // there.
    QTRY_COMPARE(arquivos->rowCount(raiz), 2);
    auto linha = [&](const QString& nome) {
        QStringList colunas;
        // The proxy may order rows differently from the file model, so the index is mapped before
        // its row is used. Columns 1 to 3 follow the name.
        const QModelIndex i = lista->mapFromSource(arquivos->index(pasta.filePath(nome)));
        for (int c = 1; c < 4; ++c) colunas << lista->index(i.row(), c, i.parent()).data().toString();
        return colunas.join(" | ").toStdString();
    };
    // A folder has no size, so its line starts with the separator; its date is that of the run and
    // is left out.
    EXPECT_EQ(linha("sub").substr(0, std::string(" | Pasta | ").size()), " | Pasta | ");
    EXPECT_EQ(linha("dados.bin").substr(0, 8), "2,5 kB |") << linha("dados.bin");
    EXPECT_NE(linha("dados.bin").find("| 03/02/2026 14:05"), std::string::npos) << linha("dados.bin");
    // The size, the type and the date are read whole in their columns.
    auto* vista = dlg.findChild<QTreeView*>("treeView");
    ASSERT_NE(vista, nullptr);
    QApplication::processEvents();
    const QModelIndex i = lista->mapFromSource(arquivos->index(pasta.filePath("dados.bin")));
    for (int c = 1; c < 4; ++c) {
        const QString texto = lista->index(i.row(), c, i.parent()).data().toString();
        EXPECT_GE(vista->header()->sectionSize(c), vista->fontMetrics().horizontalAdvance(texto))
            << c << " " << texto.toStdString();
    }
    dlg.hide();
    QLocale::setDefault(antes);
}

}  // namespace
