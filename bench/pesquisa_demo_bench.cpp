// The searches that list thousands of rows, on the demo database
// (RODERAD_BENCH_SCALE, default 10: 10,000 products, 24,819 customers), as
// the clerk opens them: the search dialog, shown offscreen, "Pes&quisar"
// pressed (the search statement opened and its first rows read) and the
// result grid painted, for
//
//   products, description prefix ("PRODUTO", every product)
//   products, empty text         (every product)
//   products, barcode prefix     ("789", every product)
//   products, ordered by price, ascending and descending (empty text, every
//                                product; the price column's title clicked
//                                once or twice)
//   customers, a name holding an "A" ("%A%", nearly every customer)
//
// Beside each, its floor in the same run, the dialog's steps done through
// the bare Firebird client API: the last search's cursor closed (and its
// transaction rolled back where the dialog ends it: the product search's),
// the dialog's statement (as the dialog last ran it) prepared, opened and as
// many rows fetched as the dialog read. The whole result read bare is printed too, for scale.
// Each round runs both sides, taking turns at going first. Target: median
// under 100 ms and at most 1.5 x the bare first rows.
// Usage: bench_pesquisa_demo [iterations (default 20)]
#include "brevanto/qvIBQuery.h"
#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"
#include "dbcreate/DemoData.h"
#include "forms/fmDlgPesquisaCliente.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"
#include "ui/DBGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/CustomEdit.h"

using namespace benchsupport;

namespace {

int Escala() {
    const char* e = std::getenv("RODERAD_BENCH_SCALE");
    return e && std::atoi(e) > 0 ? std::atoi(e) : 10;
}

}  // namespace

int main(int argc, char** argv) {
    const int iteracoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    const int escala = Escala();
    testsupport::TestDatabase arquivo("bench_pesquisa_demo", "demo" + std::to_string(escala),
                                      [escala](db::Database& d) { dbcreate::GenerateDemoData(d, escala); });
    auto d = arquivo.Connect();

    auto produtos = [&d]() -> std::unique_ptr<forms::TfrmDlgPesquisa> {
        forms::TAmbientePesquisaProduto ambiente;
        ambiente.banco = d.get();
        ambiente.configLocal = &brevanto::LocalConfig();
        auto p = std::make_unique<forms::TfrmDlgPesquisaProduto>(ambiente);
        p->Opcoes = 10;
        return p;
    };
    auto clientes = [&d]() -> std::unique_ptr<forms::TfrmDlgPesquisa> {
        auto c = std::make_unique<forms::TfrmDlgPesquisaCliente>(*d);
        for (const char* k :
             {"ExibirClientes", "ExibirConvenios", "ExibirClientesDeCheque", "ExibirAdmCartao", "ExibirFone"})
            c->Opcoes()->SetBoolean(k, true);
        return c;
    };
    struct Busca {
        const char* nome;
        std::function<std::unique_ptr<forms::TfrmDlgPesquisa>()> dialogo;
        int campo;
        std::string texto;
        bool novaTransacao;    // each search in a transaction of its own (the product search's)
        int cliquesPreco = 0;  // clicks on the price column's title before the searches
    };
    const std::vector<Busca> buscas{
        {"products, description prefix", produtos, 1, "PRODUTO", true},
        {"products, empty text", produtos, 1, "", true},
        {"products, barcode prefix", produtos, 2, "789", true},
        {"products, by price", produtos, 1, "", true, 1},
        {"products, by price descending", produtos, 1, "", true, 2},
        {"customers, name holding an A", clientes, 1, "%A%", false},
    };

    std::printf("Searches on the demo database at scale %d, first rows on screen (median of %d, ms)\n", escala,
                iteracoes);
    bool falhou = false;
    BareConnection bare(arquivo.Name());
    for (const Busca& b : buscas) {
        std::unique_ptr<forms::TfrmDlgPesquisa> janela = b.dialogo();
        forms::TfrmDlgPesquisa& dlg = *janela;
        dlg.show();
        QApplication::processEvents();
        // The ordering a click on the price column's title chooses (the
        // searches below keep it).
        for (int c = 0; c < dlg.GridModel().VisibleColumnCount(); ++c)
            if (dlg.GridModel().VisibleColumn(c).fieldName == "NPRECOVENDA")
                for (int k = 0; k < b.cliquesPreco; ++k) dlg.AlternarOrdenacao(c);
        std::vector<double> tp, tb, tTudo;
        int lidas = 0, linhas = 0;
        std::string sql;
        auto programa = [&](bool conta) {
            dlg.cboCampo->setCurrentIndex(b.campo);
            dlg.edtWhat->SetText(b.texto);
            const auto t0 = Clock::now();
            dlg.Pesquisar();
            dlg.DBGrid1->viewport()->repaint();
            if (conta) tp.push_back(MsSince(t0));
            lidas = dlg.Query1().RecordCountRead();
            sql = dlg.Query1().SQLText();
        };
        // The bare floor, the same steps as the dialog's: the last search's
        // cursor closed and its transaction rolled back, the statement
        // prepared in a new transaction, opened, and the rows the dialog read
        // fetched; the cursor stays open until the next round.
        std::unique_ptr<BareStmt> aberta;
        Firebird::IResultSet* cursor = nullptr;
        auto fecharFloor = [&](bool transacao) {
            if (cursor) cursor->close(&bare.st);
            cursor = nullptr;
            aberta.reset();
            if (transacao && bare.tra) bare.tra->rollback(&bare.st);
            if (transacao) bare.tra = nullptr;
        };
        auto floor = [&](bool conta) {
            const auto t0 = Clock::now();
            fecharFloor(b.novaTransacao);
            if (!bare.tra) bare.Begin();
            aberta = std::make_unique<BareStmt>(bare, sql);
            cursor = aberta->stmt->openCursor(&bare.st, bare.tra, aberta->in, aberta->inBuf.data(), aberta->out, 0);
            for (int n = 0;
                 n < lidas && cursor->fetchNext(&bare.st, aberta->outBuf.data()) == Firebird::IStatus::RESULT_OK; ++n) {
            }
            if (conta) tb.push_back(MsSince(t0));
        };
        auto tudo = [&] {
            fecharFloor(true);
            const auto t0 = Clock::now();
            bare.Begin();
            {
                BareStmt sel(bare, sql);
                linhas = sel.Consultar();
            }
            bare.tra->rollback(&bare.st);
            bare.tra = nullptr;
            tTudo.push_back(MsSince(t0));
        };
        programa(false);
        for (int k = 0; k < iteracoes + 2; ++k) {
            const bool conta = k >= 2;
            if (k % 2 == 0) {
                floor(conta);
                programa(conta);
            } else {
                programa(conta);
                floor(conta);
            }
            if (conta && k % 4 == 0) tudo();
        }
        fecharFloor(true);
        dlg.hide();
        char prefixo[96];
        std::snprintf(prefixo, sizeof prefixo, "%-30s (%5d rows, %4d read) ", b.nome, linhas, lidas);
        if (b.cliquesPreco > 0) std::printf("  %s: ordered by %s\n", b.nome, dlg.Ordenacao().c_str());
        falhou |= !ReportBesideFloor(prefixo, Median(tp), Median(tb), 100.0, 1.5);
        std::printf("  the whole result read bare: median %.1f ms\n", Median(tTudo));
    }
    return falhou ? 1 : 0;
}
