#pragma once
// The program's file dialogs: Qt's own dialog (not the desktop's), speaking
// Portuguese and starting in the user's documents folder, or in the home
// folder when the user has none (never the program's folder).
//
// InstalarTraducaoQt loads Qt's own Portuguese texts (column titles, buttons,
// tool tips of the dialogs Qt draws) from Qt's translations folder; the labels
// PrepararDialogoArquivo sets hold without them.
#include <QString>
#include <QStringList>

class QCoreApplication;
class QFileDialog;

namespace ui {

// The folder a file dialog starts in: the documents folder when it exists,
// else the home folder.
QString PastaInicialArquivos();

// A name without folder placed in PastaInicialArquivos(); a path as it is.
QString NaPastaInicial(const QString& arquivo);

// The file types of a filter written as "Name|*.a;*.b|Other|*.c" (name and
// patterns in turn) as the dialog's entries, one per name, each with all its
// patterns: "Name (*.a *.b)", "Other (*.c)".
QStringList FiltrosArquivo(const QString& filtro);

// Sets the dialog to Qt's own, its starting folder and its labels ("Examinar:",
// "Nome do arquivo:", "Tipo de arquivo:", "Salvar"/"Abrir", "Cancelar"); its
// list shows sizes, folder types and dates in the program's locale
// (UsarLocalePortugues: "2,5 kB", "Pasta", "16/12/2026 05:06"). Call after
// setAcceptMode.
void PrepararDialogoArquivo(QFileDialog& dlg);

// Installs Qt's pt_BR translation in the application (owned by it); false
// when Qt's translations folder has no such file.
bool InstalarTraducaoQt(QCoreApplication& app);

// Portuguese (Brazil) as the default locale of the widgets: calendars name
// months and weekdays in Portuguese, number boxes of Qt take "," as the
// decimal separator. Whole numbers are shown without thousands separators, as
// before (codes and ids are not quantities). Only Qt's widgets follow it: the
// program's own formatting (the run time's) keeps its fixed Brazilian settings
// and never reads a locale.
void UsarLocalePortugues();

}  // namespace ui
