// Product search: the dialog's search (the search statement, which sums the
// quantities on pending purchase orders for the rows it reads, and the first
// page of the grid model) beside the same statement run through the bare
// Firebird client API in the same run, on one database with 1,000,000 products
// (the demo generator at scale 1000) and 10,000 items on pending purchase
// orders.
//
//   by code, barcode, reference prefix, description prefix
//
// Each round runs both sides, taking turns at going first, so that a slower
// spell of the machine falls on both.
// Target: median under 100 ms and at most 1.5 x the bare statements.
// Usage: bench_pesquisaproduto [products (default 1000000)] [iterations (default 30)]
#include "brevanto/qvIBQuery.h"
#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"
#include "demo/DemoProdutos.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "forms/CustomEdit.h"
#include "forms/uPesquisaProdutoRegras.h"

using namespace benchsupport;

int main(int argc, char** argv) {
    const int quantidade = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int iteracoes = argc > 2 ? std::atoi(argv[2]) : 30;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    testsupport::TestDatabase arquivo("bench_pesquisaproduto");
    auto d = arquivo.Connect();
    {
        db::Transaction tx(*d);
        tx.Start();
        const auto t0 = Clock::now();
        dbcreate::demo::GenerateProdutos(*d, tx, std::max(1, quantidade / 1000));
        d->ExecuteImmediate(tx, "update or insert into tabparam (acodempresa) values ('01') matching (acodempresa)");
        // 10,000 open items on 100 pending purchase orders.
        d->ExecuteImmediate(tx,
                            "execute block as declare i integer = 0; begin while (i < 100) do begin "
                            "insert into roderad (id, numero, tipo, status, acodempresa) values (:i + 1, :i + 1, 'C', "
                            "'P', '01'); i = i + 1; end end");
        d->ExecuteImmediate(tx,
                            "execute block as declare i integer = 0; begin while (i < 10000) do begin "
                            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, nunid_trans, "
                            "status) values (mod(:i, 100) + 1, :i + 1, '01', lpad(mod(:i * 97, 1000000) + 1, 7, '0'), "
                            "2, 1, 'E'); i = i + 1; end end");
        tx.Commit();
        std::printf("database: %d products made in %.1f s\n", quantidade,
                    std::chrono::duration<double>(Clock::now() - t0).count());
    }

    const int digitos = std::max(6, static_cast<int>(std::to_string(quantidade).size()));
    auto codigo = [digitos](int i) {
        std::string s = std::to_string(i);
        return std::string(static_cast<std::size_t>(digitos) - s.size(), '0') + s;
    };
    struct Busca {
        const char* nome;
        int campo;
        std::string texto;
    };
    const std::vector<Busca> buscas{
        {"by code", 0, codigo(quantidade / 2 + 1)},
        {"by barcode", 2,
         "789" + std::string(10 - std::to_string(quantidade / 3).size(), '0') + std::to_string(quantidade / 3)},
        {"by reference prefix", 3, "REF-" + codigo(quantidade / 4).substr(0, static_cast<std::size_t>(digitos - 2))},
        {"by description prefix", 1,
         "PRODUTO " + codigo(quantidade / 5).substr(0, static_cast<std::size_t>(digitos - 2))},
    };

    bool falhou = false;
    BareConnection bare(arquivo.Name());
    for (const Busca& b : buscas) {
        forms::TAmbientePesquisaProduto ambiente;
        ambiente.banco = d.get();
        ambiente.configLocal = &brevanto::LocalConfig();
        forms::TfrmDlgPesquisaProduto dlg(ambiente);
        dlg.Opcoes = 10;
        dlg.cboCampo->setCurrentIndex(b.campo);
        dlg.edtWhat->SetText(b.texto);
        std::vector<double> tp, tb;
        int linhas = 0;
        std::string sql;
        auto programa = [&](int k) {
            const auto t0 = Clock::now();
            dlg.TfrmDlgPesquisa::Pesquisar();
            const int n = std::min(100, dlg.GridModel().rowCount());
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < dlg.GridModel().VisibleColumnCount(); ++c) (void)dlg.GridModel().CellText(r, c);
            if (k >= 3) tp.push_back(MsSince(t0));
            linhas = dlg.GridModel().rowCount();
            sql = dlg.Query1().SQLText();
        };
        // The bare floor: the statement, prepared in a new transaction each time
        // as the dialog does.
        auto floor = [&](int k) {
            const auto t0 = Clock::now();
            bare.Begin();
            {
                BareStmt sel(bare, sql);
                sel.Consultar();
            }
            bare.tra->rollback(&bare.st);
            bare.tra = nullptr;
            if (k >= 3) tb.push_back(MsSince(t0));
        };
        // The dialog's statement text is known after its first search; from
        // then on each round runs both sides, taking turns at going first.
        programa(0);
        for (int k = 0; k < iteracoes + 3; ++k) {
            if (k % 2 == 0) {
                floor(k);
                if (k > 0) programa(k);
            } else {
                programa(k);
                floor(k);
            }
        }
        char prefixo[64];
        std::snprintf(prefixo, sizeof prefixo, "%-24s (%5d rows) ", b.nome, linhas);
        falhou |= !ReportBesideFloor(prefixo, Median(tp), Median(tb), 100.0, 1.5);
    }
    return falhou ? 1 : 0;
}
