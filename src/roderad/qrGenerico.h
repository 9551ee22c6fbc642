#pragma once
// The bases of every report form.
//
// TqrGenerico: the root report form (Letter portrait, inches, 12.7 mm margins,
// Arial 10 pt, prints when empty) with one data query qryDados on the
// process-wide connection and its default transaction (a report whose caller
// gives its database moves it there with TqrGenHeader::UsarBanco).
//
// TqrGenHeader: the common page header (company logo, name, address, phone,
// e-mail, title, print date and time) and footer (maker's line, program
// version, page number) of the management reports, on A4 portrait in
// millimetres. Its queries run on a read-only transaction of its own, which is
// committed after the report is printed or previewed, also when that fails.
//
// TqrCustomListagem: the listing base (column header, detail with optional
// alternating colours, summary with the count of listed rows).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/qvIBQuery.h"
#include "db/Firebird.h"
#include "report/QuickRep.h"

namespace roderad {

class TqrGenerico : public report::TQuickRep {
public:
    TqrGenerico();
    ~TqrGenerico() override;

    // No SQL; on the process-wide connection and its default transaction
    // (unbound when there is no connection).
    brevanto::TqvIBQuery qryDados;
};

class TqrGenHeader : public TqrGenerico {
public:
    // Moves qryDados to IBTransactionRO, points the report at the station's
    // report printer (raising devices::EPrinter when it is not installed) and
    // reads the program's version.
    TqrGenHeader();
    ~TqrGenHeader() override;

    // Report title printed by qrlTitulo.
    std::string Titulo;
    // The program file's version, read at construction.
    std::string VersaoSistema;
    // The clock whose year the maker's line carries.
    std::function<std::chrono::system_clock::time_point()> Relogio = [] { return std::chrono::system_clock::now(); };

    // "concurrency", "nowait", "read" on the process-wide database.
    db::Transaction IBTransactionRO;

    report::TQRBand& QRBand1;
    report::TQRLabel& QRLabel3;
    report::TQRSysData& QRSysData1;
    report::TQRLabel& qrlTitulo;
    report::TQRDBImage& QRDBImage1;
    report::TQRDBText& QRDBText5;
    report::TQRDBText& QRDBText4;
    report::TQRLabel& QRLabel6;
    report::TQRDBText& QRDBText6;
    report::TQRDBText& qrdbEmail;
    report::TQRBand& QRBand4;
    report::TQRLabel& QRLabel15;
    report::TQRLabel& QRLabel2;
    report::TQRSysData& QRSysData2;
    report::TQRLabel& qrlVersaoSistema;

    // Moves a query the report owns (a member, alive as long as the report)
    // to IBTransactionRO and its database; UsarBanco moves it along.
    void UsarTransacaoRO(db::TIBQuery& consulta);
    // Points IBTransactionRO (which must not be active yet), qryDados and the
    // queries moved by UsarTransacaoRO at that database, for a report whose
    // caller gives the database it reads.
    void UsarBanco(db::Database& banco);

    // Opens qryDados when it has SQL; an error of the exception family is shown
    // as a warning and swallowed (the report goes on without rows).
    virtual void AbrirDados();

    // Previews / prints the report and then commits IBTransactionRO, also when
    // the preview or the printing fails.
    void Visualizar();
    void Imprimir();
    // Commits IBTransactionRO when it is active.
    void FinalizarTransacaoRO();

    // The maker's fixed line for a year.
    static std::string LinhaFabricante(int ano);

protected:
    // The report's BeforePrint; descendants call the inherited one.
    virtual void qrGenericoBeforePrint(bool& imprimir);

private:
    double deslocamentoAplicado_ = 0;
    std::vector<db::TIBQuery*> consultasRO_;
};

class TqrCustomListagem : public TqrGenHeader {
public:
    TqrCustomListagem();
    ~TqrCustomListagem() override;

    int ContadorItens = 0;
    bool LinhasZebradas = false;
    bool ExibirQtdeItens = true;

    report::TQRBand& qrbColumnHeader;
    report::TQRBand& qrbDetail;
    report::TQRBand& qrbSummary;
    report::TQRLabel& qrlQtdeItens;
    report::TQRLabel& qrlFim;
    report::TQRChildBand& qrbInfoComplementar;

protected:
    void qrGenericoBeforePrint(bool& imprimir) override;
};

}  // namespace roderad
