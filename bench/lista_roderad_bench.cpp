// The order list (TfrmListaRoderad) over 20,000 DAVs issued on one day, with
// the date filter of that day, from "Pesq&uisar":
// - until the first page of the grid is painted, beside the same query run
//   bare through the Firebird OO API (same text, same bound values) reading
//   the same first rows; the targets are a median under 200 ms and at most 1.5
//   times the bare query;
// - until every row is in the grid (the rest read at once), beside the bare
//   query reading every row (shown for reference).
// Each figure is the median of 15 searches.
#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include "roderad/fmListaRoderad.h"
#include "roderad/uListaRoderad.h"

#include <QApplication>
#include <QDateEdit>
#include <QTableView>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPedidos = 20000;
constexpr int kAmostras = 15;

class TDireitos final : public roderad::IAutorizacoesPedido {
public:
    bool TemPermissao(const std::string& chave) override {
        return chave == "P_VER_TODOS_F11" || chave == "PED_OUTROS_VEND";
    }
    std::optional<roderad::TAutorizacao> Autorizar(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> SolicitarSenhaSupervisor() override { return {}; }
};

void Executar(db::Database& d, const std::string& sql) {
    db::Transaction tx(d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    db::Statement st(d, tx);
    st.SetParamCheck(false);  // the block's own variables are not parameters
    st.SetSQL(sql);
    st.Execute();
    tx.Commit();
}

}  // namespace

int Medir(int argc, char** argv);

int main(int argc, char** argv) {
    try {
        return Medir(argc, argv);
    } catch (const Firebird::FbException& e) {
        char texto[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "bare client error: %s\n", texto);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 2;
}

int Medir(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::TestDatabase banco("bench-lista");
    auto d = banco.Connect();
    Executar(*d, "insert into vendedores (acodvendedor, anome, aapelido) values (1, 'VENDEDOR UM', 'UM')");
    Executar(*d,
             "insert into formas_pgto (codigo, descricao, flags, a_vista, tipo_doc) values ('03', 'CREDIARIO', 9, "
             "'F', 'C')");
    Executar(*d,
             "execute block as declare i integer = 0; begin while (i < " + std::to_string(kPedidos) +
                 ") do begin i = i + 1; insert into roderad (id, numero, tipo, status, acodempresa, "
                 "nomecliente, dataemissao, valorpedido, formapgto, lfaturado, vendedor_id, modify) values (:i, :i, "
                 "'V', iif(mod(:i, 7) = 0, 'B', 'A'), '01', 'CLIENTE ' || :i, timestamp '2024-03-05 10:00:00', 150.5, "
                 "'03', 'F', 1, 0); end end");

    // The program: the list window on its own connection.
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    roderad::TAmbienteListaRoderad ambiente;
    ambiente.base.database = d.get();
    ambiente.base.transacao = &tx;
    ambiente.base.autorizacoes = std::make_shared<TDireitos>();
    ambiente.codVendedor = 1;
    roderad::TfrmListaRoderad janela('V', ambiente);
    janela.dtpInicio->setDate(QDate(2024, 3, 5));
    janela.dtpFim->setDate(QDate(2024, 3, 5));
    janela.show();
    QCoreApplication::processEvents();

    // The floor: the same text with the same values, every row fetched.
    roderad::TListaRoderad regras('V', ambiente);
    roderad::TFiltroLista filtro;
    filtro.campo = roderad::TCampoFiltro::Data;
    filtro.inicio = filtro.fim = rtl::EncodeDate(2024, 3, 5);
    const roderad::TConsultaLista consulta = regras.MontarConsulta(filtro);
    benchsupport::BareConnection nua(banco.Name());
    nua.Begin();
    // The bare API takes positional markers.
    const std::string sqlNua = std::regex_replace(consulta.sql, std::regex(":[a-z_]+"), "?");
    benchsupport::BareStmt st(nua, sqlNua);
    // Parameters in the text's order: tipo, inicio, fim.
    st.Texto(0, "V");
    st.Momento(1, 2024, 3, 5, 0, 0, 0);
    st.Momento(2, 2024, 3, 5, 23, 59, 59);

    std::vector<double> programa, floor, programaTudo, floorTudo;
    int linhas = 0, linhasNuas = 0, primeiras = 0, primeirasNuas = 0;
    for (int i = 0; i < kAmostras + 1; ++i) {
        auto t0 = benchsupport::Clock::now();
        primeirasNuas = st.ConsultarPrimeiras(100);
        const double f = benchsupport::MsSince(t0);
        t0 = benchsupport::Clock::now();
        janela.btnAtualizarClick();
        janela.dbgResultados->viewport()->repaint();
        const double p = benchsupport::MsSince(t0);
        primeiras = static_cast<int>(janela.Linhas().size());

        t0 = benchsupport::Clock::now();
        linhasNuas = st.Consultar();
        const double ft = benchsupport::MsSince(t0);
        t0 = benchsupport::Clock::now();
        janela.btnAtualizarClick();
        janela.BuscarTodas();
        janela.dbgResultados->viewport()->repaint();
        const double pt = benchsupport::MsSince(t0);
        linhas = static_cast<int>(janela.Linhas().size());
        if (i == 0) continue;  // the first round warms the server's cache
        floor.push_back(f);
        programa.push_back(p);
        floorTudo.push_back(ft);
        programaTudo.push_back(pt);
    }
    std::printf("first page: %d rows (bare: %d); whole list: %d rows (bare: %d)\n", primeiras, primeirasNuas, linhas,
                linhasNuas);
    const bool ok = benchsupport::ReportBesideFloor("order list, first page shown: ", benchsupport::Median(programa),
                                                    benchsupport::Median(floor), 200.0, 1.5);
    // For reference only: the whole list read at once.
    benchsupport::ReportBesideFloor("order list, every row in the grid: ", benchsupport::Median(programaTudo),
                                    benchsupport::Median(floorTudo), 1e9, 1.5);
    janela.hide();
    return ok ? 0 : 1;
}
