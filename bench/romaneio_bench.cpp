// Picking lists on a fresh database:
//  - a 500-item grouped list through the full-page form to PDF (item query,
//    order memo, layout, PDF), beside a floor of the bare item query plus the
//    same pages drawn with direct QPainter calls on a QPdfWriter; targets:
//    median under 1.5 s, at most 1.5 x the floor;
//  - a 2,000-item dot-matrix list to its file, beside a floor of the bare item
//    query plus the same lines written with plain formatted writes: the
//    customer's and the order's lines from the same two statements run bare,
//    and each page's heading (borders, company, date, page, title, customer,
//    column titles) and page break written as the list writes them; target
//    at most 1.5 x the floor; fifteen measured rounds, the two sides taking
//    turns at going first.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/uConfig.h"
#include "db/Firebird.h"
#include "report/QuickRep.h"
#include "roderad/ContextoTeste.h"
#include "roderad/documentos/qrRomaneioSeparacao.h"
#include "roderad/documentos/uRomaneioSeparacao.h"
#include "roderad/documentos/uRomaneioSeparacaoMatricial.h"
#include "rtl/StrUtils.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include "report/Fonts.h"

namespace {

using report::TDrawKind;
using report::TPageModel;

// These ids are written as plain numbers in the SQL of Preparar, so both places must change
// together.
constexpr int kPedidoFormulario = 1;
constexpr int kPedidoMatricial = 2;

// Loads the database through a connection of its own, which closes on return. Everything is
// committed by then, so the program's connection and the bare one both see it.
void Preparar(testsupport::TestDatabase& banco) {
    auto d = banco.Connect();
    db::Transaction tx(*d);
    // The statements run in the order listed, with the company, seller, customer and products
    // going in before the orders and items that name them. In order 1, items 1 and 501 both get
    // product B00001 (mod(500, 500) + 1 = 1), so its 1,000 items group into 500 lines. The orders'
    // fixed date is repeated as literal text in the dot-matrix floor.
    const std::vector<std::string> sql = {
        "insert into cademp (acodemp, arazaosocial, auf, acidade, aendereco) values ('01', 'LOJA UM', 'CE', "
        "'FORTALEZA', 'RUA DAS FLORES')",
        "insert into tabparam (acodempresa) values ('01')",
        "insert into vendedores (acodvendedor, anome) values (5, 'MARIA VENDEDORA')",
        "insert into cliente (acodcliente, acodempresa, anome) values (1, '01', 'CLIENTE UM')",
        "execute block as declare i integer = 1; begin while (i <= 2000) do begin "
        "insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, nestoqatual, areferencia, "
        "alocalizacao, marca, aunidade, npeso_bruto, npeso_liq) values (:i, 'B' || lpad(:i, 5, '0'), '01', "
        "'PRODUTO DE TESTE NUMERO ' || :i, '1', 100, 'REF-' || :i, 'CORREDOR ' || mod(:i, 97), 'MARCA ' || "
        "mod(:i, 13), 'UN', 1.5, 1.25); i = i + 1; end end",
        "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, cliente_id, nomecliente, "
        "dataemissao, vendedor_id, tipo_entrega) values (1, 1, 'V', 'P', '01', 1, 1, 'CLIENTE UM', "
        "'2025-03-05 14:07:09', 5, 'B')",
        "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, cliente_id, nomecliente, "
        "dataemissao, vendedor_id, tipo_entrega) values (2, 2, 'V', 'P', '01', 1, 1, 'CLIENTE UM', "
        "'2025-03-05 14:07:09', 5, 'B')",
        // Order 1: 500 products, each in two items (grouped into 500 lines).
        "execute block as declare i integer = 1; begin while (i <= 1000) do begin "
        "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, status) values "
        "(1, :i, '01', 'B' || lpad(mod(:i - 1, 500) + 1, 5, '0'), 2, 10, 'E'); i = i + 1; end end",
        // Order 2: 2,000 items, one per product.
        "execute block as declare i integer = 1; begin while (i <= 2000) do begin "
        "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, status) values "
        "(2, :i, '01', 'B' || lpad(:i, 5, '0'), 1, 10, 'E'); i = i + 1; end end",
    };
    // Each statement gets its own transaction, so every step finds the previous ones already
    // committed.
    for (const std::string& s : sql) {
        tx.Start();
        d->ExecuteImmediate(tx, s);
        tx.Commit();
    }
}

// The bare item query: every row read column by column; returns the rows.
int ConsultaCrua(benchsupport::BareConnection& b, const std::string& sqlComNomes, int pedido,
                 const std::function<void(benchsupport::BareStmt&, const unsigned char*)>& linha = {}) {
    // The bare API takes positional parameters.
    const std::string nome = ":pedido_id";
    std::string sql;
    std::size_t de = 0;
    // Copies the text between occurrences and puts a question mark in place of each name, so "a =
    // :pedido_id or b = :pedido_id" becomes "a = ? or b = ?". The match is on the bare text, so no
    // other parameter may begin with the same name.
    for (std::size_t p; (p = sqlComNomes.find(nome, de)) != std::string::npos; de = p + nome.size()) {
        sql.append(sqlComNomes, de, p - de);
        sql.push_back('?');
    }
    // Adds what follows the last occurrence, or the whole statement when the name does not appear.
    sql.append(sqlComNomes, de, std::string::npos);
    benchsupport::BareStmt s(b, sql);
    // Every parameter receives the order number, so the statement must not have parameters of any
    // other kind.
    for (unsigned i = 0; i < s.in->getCount(&b.st); ++i) s.Numero(i, pedido);
    // The callback is optional. An empty std::function tests as false, and then the rows are
    // fetched and counted without further work.
    return s.Consultar([&](const unsigned char* buf) {
        if (linha) linha(s, buf);
    });
}

// A text column of a fetched row (empty when null).
std::string TextoCru(benchsupport::BareConnection& b, benchsupport::BareStmt& s, const unsigned char* buf, unsigned i) {
    // The metadata gives the position of each column inside the raw row buffer, so nothing here
    // depends on a fixed layout.
    const unsigned char* p = buf + s.out->getOffset(&b.st, i);
    // A non-zero indicator marks the column as null. It is tested before the data is used, because
    // the data bytes of a null column mean nothing.
    if (*reinterpret_cast<const short*>(buf + s.out->getNullOffset(&b.st, i))) return std::string();
    // A varying column starts with a two-byte length followed by that many bytes, so the text is
    // cut to its real size. memcpy is used because the address need not suit a direct read.
    if (s.out->getType(&b.st, i) == SQL_VARYING) {
        unsigned short n;
        std::memcpy(&n, p, 2);
        return std::string(reinterpret_cast<const char*>(p + 2), n);
    }
    // A fixed-length column has no stored length, so the full declared width is returned,
    // including any trailing blanks.
    return std::string(reinterpret_cast<const char*>(p), s.out->getLength(&b.st, i));
}

// An integer column of a fetched row (0 when null).
int InteiroCru(benchsupport::BareConnection& b, benchsupport::BareStmt& s, const unsigned char* buf, unsigned i) {
    if (*reinterpret_cast<const short*>(buf + s.out->getNullOffset(&b.st, i))) return 0;
    const unsigned char* p = buf + s.out->getOffset(&b.st, i);
    // The number of bytes read has to follow the column's type. Reading a two-byte column as four
    // would pull in bytes of its neighbour. Whatever is neither SQL_SHORT nor SQL_INT64 is read as
    // a 32-bit integer, so the function is only for integer columns.
    switch (s.out->getType(&b.st, i)) {
        case SQL_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case SQL_INT64: {
            std::int64_t v;
            std::memcpy(&v, p, 8);
            // Narrows to int, which is enough for the small ids this benchmark creates.
            return static_cast<int>(v);
        }
        default: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// The same pages drawn with direct QPainter calls on a QPdfWriter.
void PdfPiso(const TPageModel& m, const std::string& arquivo) {
    // Draws a model that has already been laid out, so the floor bears the cost of drawing and
    // writing but not of layout. The painter is declared after the writer and ends first, which
    // completes the file before the caller stops its clock.
    QPdfWriter w(QString::fromStdString(arquivo));
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    // Landscape has to match the program's pages, or items towards the right edge would fall off
    // the sheet.
    w.setPageOrientation(QPageLayout::Landscape);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    // Model units are 96 per inch and the writer uses 1200, so every coordinate is multiplied by
    // 12.5.
    const double k = 1200.0 / 96.0;
    p.scale(k, k);
    // Fonts are built once per name, size and weight and reused on all pages.
    std::map<std::tuple<std::string, double, bool>, QFont> fontes;
    for (std::size_t i = 0; i < m.Pages.size(); ++i) {
        // The first page exists as soon as painting starts. Asking for one at i = 0 would put a
        // blank page in front.
        if (i) w.newPage();
        for (const auto& it : m.Pages[i].Items) {
            switch (it.Kind) {
                case TDrawKind::Text: {
                    auto chave = std::make_tuple(it.Font.Name, it.Font.Size, it.Font.Bold);
                    auto f = fontes.find(chave);
                    if (f == fontes.end()) f = fontes.emplace(chave, report::fonts::QtFont(it.Font, 1200)).first;
                    p.setFont(f->second);
                    // Only the starting corner matters for the text: it is set to the left and may
                    // run past its box without being cut.
                    p.drawText(QRectF(it.X, it.Y, it.W, it.H), Qt::AlignLeft | Qt::TextDontClip,
                               QString::fromStdString(it.Text));
                    break;
                }
                case TDrawKind::Line:
                    p.drawLine(QPointF(it.X, it.Y), QPointF(it.X + it.W, it.Y + it.H));
                    break;
                // Every kind other than text and line is drawn as a filled rectangle in the item's
                // brush colour.
                default:
                    p.fillRect(QRectF(it.X, it.Y, it.W, it.H), QColor::fromRgba(it.BrushColor));
                    break;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before QApplication is constructed, which is when Qt picks its platform. It lets
    // the benchmark run without a display unless the user has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::TestDatabase banco("romaneio");
    Preparar(banco);
    // Created before Config, which is given pointers to this connection's database and
    // transaction.
    brevanto::Connection = std::make_unique<brevanto::TConnection>(benchsupport::ConnectionParam("user_name"),
                                                                   benchsupport::ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(banco.Name());
    brevanto::Connection->Conectar();
    brevanto::Config =
        std::make_unique<brevanto::TConfig>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    // Reads the configuration from the prepared database, so it comes after both Preparar and
    // Conectar.
    brevanto::Config->Carregar();
    // A separate connection for the floor. Its single transaction stays open through both parts,
    // which is enough because the floor only reads.
    benchsupport::BareConnection bare(banco.Name());
    bare.Begin();

    const auto dir = std::filesystem::temp_directory_path();
    const std::string pdf = (dir / "bench_romaneio.pdf").string();
    const std::string pisoPdf = (dir / "bench_romaneio_piso.pdf").string();
    // The statement text comes from the program's own builder, so the floor runs the program's
    // query and follows it when it changes. The arguments must keep selecting the grouped rows,
    // since the loop expects 500 of them.
    const std::string sqlFormulario = roderad::SqlItensRomaneio(roderad::TConsultaRomaneio::Formulario, true, false, 3);

    // The program's surroundings, as its entry builds them.
    const roderad::TAmbienteRomaneioSeparacao ambiente =
        roderad::TAmbienteRomaneioSeparacao::Padrao(roderad::teste::ContextoDoTeste());

    // Full-page list.
    std::vector<double> programa, piso;
    int paginas = 0;
    // Six rounds run and the first is only a warm-up, so each median is taken over five figures.
    for (int rodada = 0; rodada < 6; ++rodada) {
        auto t0 = benchsupport::Clock::now();
        roderad::TRomaneioSeparacaoPadrao modelo(ambiente, kPedidoFormulario, true, false, "B", 3);
        // Grouping is set before the report is built, so that the layout has 500 lines instead of
        // 1,000.
        modelo.SetAgrupado(true);
        auto r = modelo.MontarRelatorio();
        r->ExportToPdf(pdf);
        const double tp = benchsupport::MsSince(t0);
        // The pages are taken over before the report's transaction is ended, and the shared
        // pointer keeps them for the floor to draw. Both steps come after the clock has stopped,
        // so they are not charged to the program.
        auto paginasModelo = r->PreparedPages();
        r->FinalizarTransacaoRO();
        paginas = paginasModelo->PageCount();

        t0 = benchsupport::Clock::now();
        // The floor fetches the rows only to pay for the query. What it draws next comes from the
        // program's own pages, so both PDFs hold the same items.
        const int linhas = ConsultaCrua(bare, sqlFormulario, kPedidoFormulario);
        PdfPiso(*paginasModelo, pisoPdf);
        const double tf = benchsupport::MsSince(t0);
        // 1,000 items over 500 products must give 500 rows. With another count the two sides would
        // not be doing comparable work, so the run stops.
        if (linhas != 500) {
            std::printf("wrong row count: %d\n", linhas);
            return 1;
        }
        if (rodada > 0) {
            programa.push_back(tp);
            piso.push_back(tf);
        }
    }
    std::printf("full-page list: 500 grouped lines, %d pages\n", paginas);
    // This part has both an absolute limit, 1500 ms, and a ratio to the floor, 1.5.
    const bool okFormulario = benchsupport::ReportBesideFloor("500-item list to PDF: ", benchsupport::Median(programa),
                                                              benchsupport::Median(piso), 1500.0, 1.5);

    // Dot-matrix list.
    const std::string sqlMatricial = roderad::SqlItensRomaneio(roderad::TConsultaRomaneio::Matricial, false, false, 3);
    // The two vectors are used again, so the figures of the full-page part must be cleared out
    // first.
    programa.clear();
    piso.clear();
    // Round 0 is a warm-up. Of the 15 measured rounds the floor goes first in the 8 odd ones and
    // the program in the 7 even ones.
    for (int rodada = 0; rodada < 16; ++rodada) {
        double tp = 0;
        double tf = 0;
        int linhas = 0;
        // Leaves its result in tp. The inner block ends before the clock is read, so destroying
        // the list and its temporary file is timed too.
        auto medirPrograma = [&] {
            const auto t0 = benchsupport::Clock::now();
            {
                roderad::TRomaneioSeparacaoMatricial modelo(ambiente, kPedidoMatricial, true, false, "B", 3);
                roderad::TArquivoTemporario arquivo("bench_romaneio_");
                arquivo.Escrever(modelo.MontarTexto());
            }
            tp = benchsupport::MsSince(t0);
        };
        // Writes the same list by hand and leaves the time in tf and the row count in linhas.
        // Building the customer lines, running the item query and writing the file are all inside
        // the clock, as they are for the program.
        auto medirPiso = [&] {
            const auto t0 = benchsupport::Clock::now();
            std::string saida;
            // One buffer serves every formatted line. The formats limit each text with a precision
            // and give lines of 133 characters plus the line end, far below 512, so the value
            // snprintf returns can be used directly as the length.
            char linha[512];
            // The customer's and the order's lines, from the same two statements.
            std::string clienteLinhas;
            {
                benchsupport::BareStmt c(
                    bare,
                    "select pd.numero, pd.cliente_id, pd.nomecliente, pd.dataemissao, c.afone\r\nfrom "
                    "pedidos pd\r\n left join cliente c on (pd.cliente_id = c.acodcliente)\r\nwhere "
                    "pd.id = ?\r\norder by pd.numero");
                c.Numero(0, kPedidoMatricial);
                // The customer's row is read first because its id is a parameter of the order
                // statement, which is opened while this cursor is still on the row.
                c.Consultar([&](const unsigned char* buf) {
                    const int id = InteiroCru(bare, c, buf, 1);
                    const int n =
                        std::snprintf(linha, sizeof linha, "| CLIENTE: %5.5d-%-57.57s FONE: %-50.50s |\r\n", id,
                                      TextoCru(bare, c, buf, 2).c_str(), TextoCru(bare, c, buf, 4).c_str());
                    // The line is appended before the inner query runs, because the inner callback
                    // writes over the same buffer.
                    clienteLinhas.append(linha, static_cast<std::size_t>(n));
                    benchsupport::BareStmt o(
                        bare,
                        "select distinct pd.numero, pd.dataemissao, pd.vendedor_id, v.anome from pedidos pd left join "
                        "cliente c on (pd.cliente_id = c.acodcliente) left join vendedores v on (pd.vendedor_id = "
                        "v.acodvendedor) where pd.id = ? and pd.cliente_id = ? order by pd.numero");
                    o.Numero(0, kPedidoMatricial);
                    o.Numero(1, id);
                    // Columns are taken by position: 0 is the number, 2 the seller's code and 3
                    // the seller's name. Order 2 prints as 0000000002 and seller 5 as 005. The
                    // date is literal text that matches the timestamp inserted by Preparar, so no
                    // timestamp is decoded.
                    o.Consultar([&](const unsigned char* l) {
                        const int numero = InteiroCru(bare, o, l, 0), vendedor = InteiroCru(bare, o, l, 2);
                        const int m =
                            std::snprintf(linha, sizeof linha, "| DAV: %.10d Data: %s Vendedor: %.3d-%-76.76s |\r\n",
                                          numero, "05/03/2025 14:07", vendedor, TextoCru(bare, o, l, 3).c_str());
                        clienteLinhas.append(linha, static_cast<std::size_t>(m));
                    });
                });
            }
            // naPagina is the line count of the current page, and 0 means that a heading is due
            // before the next item. pagina is the number that the next heading will print.
            int naPagina = 0, pagina = 1;
            const int linhasCliente = 1;
            // Each run of dashes is the column's text width plus two blanks: 13 + 2 = 15 for the
            // code, 38 + 2 = 40 for the description. A change in the item format below has to be
            // repeated here.
            const std::string bordaTabela = "+" + std::string(15, '-') + "+" + std::string(18, '-') + "+" +
                                            std::string(40, '-') + "+" + std::string(22, '-') + "+" +
                                            std::string(17, '-') + "+" + std::string(9, '-') + "+----+\r\n";
            // 131 dashes and two corners make the same 133 characters as the table lines.
            const std::string borda = "+" + std::string(131, '-') + "+\r\n";
            linhas = ConsultaCrua(
                bare, sqlMatricial, kPedidoMatricial, [&](benchsupport::BareStmt& s, const unsigned char* buf) {
                    // The heading is written when an item arrives and not when a page closes, so a
                    // page is only started if there is an item to put on it.
                    if (naPagina == 0) {
                        // The page's heading: company, date, page, title, customer, column titles.
                        saida += borda;
                        saida.append(linha,
                                     static_cast<std::size_t>(std::snprintf(
                                         linha, sizeof linha, "| %-106.106s DATA  : %s |\r\n", "", "05/03/25 14:07")));
                        saida.append(
                            linha, static_cast<std::size_t>(std::snprintf(
                                       linha, sizeof linha, "| %-106.106s PAGINA:          %5.5d |\r\n", "", pagina)));
                        saida.append(linha, static_cast<std::size_t>(
                                                std::snprintf(linha, sizeof linha, "| %-79.79s %49.49s |\r\n",
                                                              "RELACAO DE MERCADORIAS PARA SEPARACAO",
                                                              "Tipo de Entrega: Balcao (Entrega imediata)")));
                        saida += borda;
                        // These lines were built once before the item query and are repeated on
                        // every page.
                        saida += clienteLinhas;
                        saida += bordaTabela;
                        saida +=
                            "| CODIGO        | REFERENCIA       | DESCRICAO                              | "
                            "LOCALIZACAO          | MARCA           | QTDE    | UN |\r\n";
                        saida += bordaTabela;
                        // Counting from 8 and breaking at 55 leaves 47 items per page. The 2,000
                        // items therefore take 43 pages, the last with 26 items.
                        naPagina = 8;
                        ++pagina;
                    }
                    // produto_id, areferencia, adescricao, alocalizacao, marca, quantity, unit
                    auto texto = [&](unsigned i) {
                        const unsigned char* p = buf + s.out->getOffset(&bare.st, i);
                        if (*reinterpret_cast<const short*>(buf + s.out->getNullOffset(&bare.st, i)))
                            return std::string();
                        if (s.out->getType(&bare.st, i) == SQL_VARYING) {
                            unsigned short n;
                            std::memcpy(&n, p, 2);
                            return std::string(reinterpret_cast<const char*>(p + 2), n);
                        }
                        return std::string(reinterpret_cast<const char*>(p), s.out->getLength(&bare.st, i));
                    };
                    // Width and precision are equal in each column, so short text is padded and
                    // long text is cut, and the bars stay aligned. The column numbers follow the
                    // select list of SqlItensRomaneio. The quantity is the literal "1" because
                    // Preparar gives every item of order 2 a quantity of 1.
                    const int n = std::snprintf(linha, sizeof linha,
                                                "| %-13.13s | %-16.16s | %-38.38s | %-20.20s | %-15.15s | %7.7s | "
                                                "%2.2s |\r\n",
                                                texto(1).c_str(), texto(2).c_str(), texto(3).c_str(), texto(4).c_str(),
                                                texto(8).c_str(), "1", texto(5).c_str());
                    saida.append(linha, static_cast<std::size_t>(n));
                    // The count is raised before the test, so the item just written is included.
                    // The limit is 56 - 1 = 55.
                    if (++naPagina >= 56 - linhasCliente) {
                        saida += bordaTabela;
                        // A form feed moves the printer to the next sheet. Setting the counter to
                        // zero afterwards makes the next item write a new heading.
                        saida += "\x0C\r\n";
                        naPagina = 0;
                    }
                });
            // Closes the table on the last page, which the loop leaves open because it draws a
            // bottom border only at a page break.
            saida += bordaTabela;
            saida += "QTDE ITEMS:  " + std::to_string(linhas) + "\r\n\x0C\x1B\x12";
            {
                // The block ends the temporary file's life before the clock is read, matching what
                // medirPrograma does.
                roderad::TArquivoTemporario arquivo("bench_romaneio_piso_");
                arquivo.Escrever(saida);
            }
            tf = benchsupport::MsSince(t0);
        };
        // The two sides take turns at going first.
        if (rodada % 2 == 0) {
            medirPrograma();
            medirPiso();
        } else {
            medirPiso();
            medirPrograma();
        }
        // Order 2 has one item per product, so any count other than 2,000 means the floor did not
        // write the full list.
        if (linhas != 2000) {
            std::printf("wrong row count: %d\n", linhas);
            return 1;
        }
        if (rodada > 0) {
            programa.push_back(tp);
            piso.push_back(tf);
        }
    }
    // The limit of 1e9 ms is out of reach, so this part is judged by the 1.5 ratio alone.
    const bool okMatricial = benchsupport::ReportBesideFloor(
        "2,000-item dot-matrix list: ", benchsupport::Median(programa), benchsupport::Median(piso), 1e9, 1.5);

    std::filesystem::remove(pdf);
    std::filesystem::remove(pisoPdf);
    // Config was given pointers into Connection, so it is released first. Both are gone before the
    // test database leaves scope.
    brevanto::Config.reset();
    brevanto::Connection.reset();
    // Both lists must meet their targets for an exit code of 0.
    return okFormulario && okMatricial ? 0 : 1;
}
