// The order list (TfrmListaRoderad) over 20,000 DAVs issued on one day, with
// the date filter of that day, from "Pesq&uisar":
// - until the first page of the grid is painted, beside the same search done
//   bare: as the window does for each search, the cursor of the search before
//   closed and its transaction ended, a new read-only transaction started, the same
//   text prepared through the Firebird OO API with the same bound values, the
//   same first rows read and kept (the rows of the search before freed), a
//   plain QTableView of the grid's size over them painted with its first row
//   chosen (the window chooses the first row of every search); the targets are a
//   median under 200 ms and at most 1.5 times the bare search;
// - until every row is in the grid (the rest read at once), beside the bare
//   search reading and keeping every row (shown for reference).
// The bare grid paints the raw rows with dates and numbers made text; the
// window paints its own columns, formatted and coloured.
// Each round runs one side's two searches and then the other side's (the side
// that starts alternates), so each first page follows a whole-list search with
// nothing of either side left open, and the cursor a first page leaves open
// (with the server still sending its batch) is closed by the same side's next
// search, never while the other side is timed. Each figure is the median of
// 31 searches.
#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/uListaRoderad.h"
#include "ui/CaixaDataCalendario.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPedidos = 20000;
constexpr int kAmostras = 31;

class TDireitos final : public roderad::IAutorizacoesPedido {
public:
    bool TemPermissao(const std::string& chave) override {
        return chave == "P_VER_TODOS_F11" || chave == "PED_OUTROS_VEND";
    }
    std::optional<roderad::TAutorizacao> Autorizar(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string&) override { return {}; }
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

// The bare search: rows kept as read (raw message buffers), shown by a plain grid.
class ListaNua final : public QAbstractTableModel {
public:
    explicit ListaNua(benchsupport::BareConnection& b, std::string sql) : b_(b), sql_(std::move(sql)) {}
    ~ListaNua() override {
        Fechar();
        if (meta_) meta_->release();
    }

    // A new search: the one before closed, a new transaction, the text
    // prepared, the parameters bound, up to `maximo` rows read (all when < 0)
    // in place of the rows before.
    int Pesquisar(int maximo) {
        Fechar();
        using namespace Firebird;
        // Read-only, read committed: the window's own kind of search transaction.
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_nowait, isc_tpb_read};
        tra_ = b_.att->startTransaction(&b_.st, sizeof tpb, tpb);
        stmt_ = b_.att->prepare(&b_.st, tra_, 0, sql_.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        in_ = stmt_->getInputMetadata(&b_.st);
        out_ = stmt_->getOutputMetadata(&b_.st);
        out_->addRef();
        if (meta_) meta_->release();
        meta_ = out_;
        std::vector<unsigned char> entrada(in_->getMessageLength(&b_.st), 0);
        auto slot = [&](unsigned i) {
            *reinterpret_cast<short*>(entrada.data() + in_->getNullOffset(&b_.st, i)) = 0;
            return entrada.data() + in_->getOffset(&b_.st, i);
        };
        // Parameters in the text's order: tipo, inicio, fim.
        unsigned char* tipo = slot(0);
        if (in_->getType(&b_.st, 0) == SQL_VARYING) {
            const unsigned short um = 1;
            std::memcpy(tipo, &um, 2);
            tipo[2] = 'V';
        } else {
            std::memset(tipo, ' ', in_->getLength(&b_.st, 0));
            tipo[0] = 'V';
        }
        for (unsigned i : {1u, 2u}) {
            auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(slot(i));
            ts->timestamp_date = b_.util->encodeDate(2024, 3, 5);
            ts->timestamp_time = i == 1 ? b_.util->encodeTime(0, 0, 0, 0) : b_.util->encodeTime(23, 59, 59, 0);
        }
        rs_ = stmt_->openCursor(&b_.st, tra_, in_, entrada.data(), out_, 0);
        const unsigned tamanho = out_->getMessageLength(&b_.st);
        std::vector<std::vector<unsigned char>> novas;
        std::vector<unsigned char> buffer(tamanho);
        while (maximo < 0 || static_cast<int>(novas.size()) < maximo) {
            if (rs_->fetchNext(&b_.st, buffer.data()) != IStatus::RESULT_OK) {
                Fechar();
                break;
            }
            novas.push_back(buffer);
        }
        beginResetModel();
        linhas_ = std::move(novas);
        colunas_ = static_cast<int>(meta_ ? meta_->getCount(&b_.st) : 0);
        endResetModel();
        return static_cast<int>(linhas_.size());
    }
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(linhas_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return colunas_; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !meta_) return {};
        const unsigned c = static_cast<unsigned>(i.column());
        const unsigned char* l = linhas_[static_cast<std::size_t>(i.row())].data();
        if (*reinterpret_cast<const short*>(l + meta_->getNullOffset(&b_.st, c))) return QString();
        const unsigned char* v = l + meta_->getOffset(&b_.st, c);
        const int escala = meta_->getScale(&b_.st, c);
        switch (meta_->getType(&b_.st, c) & ~1u) {
            case SQL_VARYING: {
                unsigned short n;
                std::memcpy(&n, v, 2);
                return QString::fromLatin1(reinterpret_cast<const char*>(v + 2), n);
            }
            case SQL_TEXT:
                return QString::fromLatin1(reinterpret_cast<const char*>(v), meta_->getLength(&b_.st, c)).trimmed();
            case SQL_SHORT:
                return QString::number(*reinterpret_cast<const short*>(v) * std::pow(10.0, escala));
            case SQL_LONG:
                return QString::number(*reinterpret_cast<const int*>(v) * std::pow(10.0, escala));
            case SQL_INT64:
                return QString::number(static_cast<double>(*reinterpret_cast<const long long*>(v)) *
                                       std::pow(10.0, escala));
            case SQL_DOUBLE:
                return QString::number(*reinterpret_cast<const double*>(v));
            case SQL_TIMESTAMP: {
                unsigned a, m, d;
                b_.util->decodeDate(reinterpret_cast<const ISC_TIMESTAMP*>(v)->timestamp_date, &a, &m, &d);
                return QStringLiteral("%1/%2/%3")
                    .arg(d, 2, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(a);
            }
            default:
                return QString();
        }
    }

private:
    // Ends the search before: its cursor closed, its transaction committed
    // (the rows it read stay for the grid).
    void Fechar() {
        if (rs_) rs_->close(&b_.st);
        rs_ = nullptr;
        if (in_) in_->release();
        in_ = nullptr;
        if (out_) out_->release();
        out_ = nullptr;
        if (stmt_) stmt_->free(&b_.st);
        stmt_ = nullptr;
        if (tra_) tra_->commit(&b_.st);
        tra_ = nullptr;
    }

    benchsupport::BareConnection& b_;
    std::string sql_;
    Firebird::ITransaction* tra_ = nullptr;
    Firebird::IStatement* stmt_ = nullptr;
    Firebird::IMessageMetadata* in_ = nullptr;
    Firebird::IMessageMetadata* out_ = nullptr;
    Firebird::IMessageMetadata* meta_ = nullptr;  // of the rows kept
    Firebird::IResultSet* rs_ = nullptr;
    std::vector<std::vector<unsigned char>> linhas_;
    int colunas_ = 0;
};

// The measured steps, each a function of its own so a profile shows them apart.
[[gnu::noinline]] int PaginaNua(ListaNua& lista, QTableView& grade) {
    const int n = lista.Pesquisar(100);
    if (n > 0) grade.setCurrentIndex(lista.index(0, 1));  // the first row chosen, as the window does
    grade.viewport()->repaint();
    return n;
}
[[gnu::noinline]] int PaginaPrograma(roderad::TfrmListaRoderad& janela) {
    janela.btnAtualizarClick();
    janela.findChild<QTableView*>("dbgResultados")->viewport()->repaint();
    return static_cast<int>(janela.Linhas().size());
}
[[gnu::noinline]] int TudoNua(ListaNua& lista, QTableView& grade) {
    const int n = lista.Pesquisar(-1);
    grade.viewport()->repaint();
    return n;
}
[[gnu::noinline]] int TudoPrograma(roderad::TfrmListaRoderad& janela) {
    janela.btnAtualizarClick();
    janela.BuscarTodas();
    janela.findChild<QTableView*>("dbgResultados")->viewport()->repaint();
    return static_cast<int>(janela.Linhas().size());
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
    janela.findChild<ui::TCaixaDataCalendario*>("dtpInicio")->setDate(QDate(2024, 3, 5));
    janela.findChild<ui::TCaixaDataCalendario*>("dtpFim")->setDate(QDate(2024, 3, 5));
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
    ListaNua listaNua(nua, sqlNua);
    QTableView gradeNua;
    gradeNua.setModel(&listaNua);
    gradeNua.setSelectionBehavior(QAbstractItemView::SelectRows);
    gradeNua.setSelectionMode(QAbstractItemView::SingleSelection);
    gradeNua.resize(janela.findChild<QTableView*>("dbgResultados")->size());
    gradeNua.show();
    QCoreApplication::processEvents();

    std::vector<double> programa, floor, programaTudo, floorTudo;
    int linhas = 0, linhasNuas = 0, primeiras = 0, primeirasNuas = 0;
    for (int i = 0; i < kAmostras + 1; ++i) {
        double f = 0, ft = 0, p = 0, pt = 0;
        auto ladoNu = [&] {
            auto t0 = benchsupport::Clock::now();
            primeirasNuas = PaginaNua(listaNua, gradeNua);
            f = benchsupport::MsSince(t0);
            t0 = benchsupport::Clock::now();
            linhasNuas = TudoNua(listaNua, gradeNua);
            ft = benchsupport::MsSince(t0);
        };
        auto ladoPrograma = [&] {
            auto t0 = benchsupport::Clock::now();
            primeiras = PaginaPrograma(janela);
            p = benchsupport::MsSince(t0);
            t0 = benchsupport::Clock::now();
            linhas = TudoPrograma(janela);
            pt = benchsupport::MsSince(t0);
        };
        if (i % 2 == 0) {
            ladoNu();
            ladoPrograma();
        } else {
            ladoPrograma();
            ladoNu();
        }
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
