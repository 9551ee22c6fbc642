#pragma once
// The bases of every report form.
//
// Every report is built with the surroundings it reports on
// (TAmbienteRelatorio): the database and transaction of its data, the company
// whose name, address and logo head its pages and the settings that choose
// what that header shows. Only TAmbienteRelatorio::Padrao reads the
// connection, companies and configuration, of the context it is handed.
//
// TqrGenerico: the root report form (Letter portrait, inches, 12.7 mm margins,
// Arial 10 pt, prints when empty) with one data query qryDados on the
// surroundings' database and transaction.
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
#include "roderad/pedido/uContextoPrograma.h"

namespace brevanto {
class TEmpresas;
}

namespace roderad {

// What the common page header prints of the company.
struct TCabecalhoRelatorio {
    // The companies object whose current row heads the page (refreshed before
    // each layout); none: the header's company fields print empty.
    brevanto::TEmpresas* empresas = nullptr;
    // TConfig's ImprimirRazSclNosRelatorios, ImprimirCNPJNosRelatorios and
    // ImprimirEmailNosRelatorios.
    bool imprimirRazaoSocial = false;
    bool imprimirCNPJ = false;
    bool imprimirEmail = false;

    // The program's own: the companies object and the configuration of the
    // context handed in.
    static TCabecalhoRelatorio Padrao(const TContextoPrograma& contexto);
};

struct TAmbienteRelatorio {
    // Where the report's data is read: qryDados of TqrGenerico runs on this
    // database and transaction; TqrGenHeader reads on a read-only transaction
    // of its own on the database. None: the queries stay unbound.
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    TCabecalhoRelatorio cabecalho;

    // The database; core::EOperacaoInvalida "Sem conexão com o banco de
    // dados" when there is none.
    db::Database& Banco() const;

    // The program's own: the context's connection and its default
    // transaction, with TCabecalhoRelatorio::Padrao.
    static TAmbienteRelatorio Padrao(const TContextoPrograma& contexto);
};

class TqrGenerico : public report::TQuickRep {
protected:
    // Before qryDados, which is made on it.
    TAmbienteRelatorio ambiente_;

public:
    explicit TqrGenerico(TAmbienteRelatorio ambiente);
    ~TqrGenerico() override;

    // No SQL; on the surroundings' database and transaction.
    brevanto::TqvIBQuery qryDados;

    const TAmbienteRelatorio& Ambiente() const { return ambiente_; }
};

class TqrGenHeader : public TqrGenerico {
public:
    // Moves qryDados to IBTransactionRO, points the report at the station's
    // report printer (raising devices::EPrinter when it is not installed) and
    // reads the program's version.
    explicit TqrGenHeader(TAmbienteRelatorio ambiente);
    ~TqrGenHeader() override;

    // Report title printed by qrlTitulo.
    std::string Titulo;
    // The program file's version, read at construction.
    std::string VersaoSistema;
    // The clock whose year the maker's line carries.
    std::function<std::chrono::system_clock::time_point()> Relogio = [] { return std::chrono::system_clock::now(); };

    // "concurrency", "nowait", "read" on the surroundings' database.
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
    explicit TqrCustomListagem(TAmbienteRelatorio ambiente);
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
