// Loading a stored 50-item order into TPedidoUtils, beside the bare
// statements in the same run.
//
//   program   TPedidoUtils(id): the header with its customer, salesperson and
//             carrier (and its conditions text), the 50 items with their
//             products, the 3 instalments, and the 18-field item dataset built
//             with the row values
//   bare      the same three selects through the bare client API, each
//             prepared once, every row fetched and the conditions text read
//   data layer the same selects through the program's data layer (every
//             column read), printed to show where the time goes
//   Targets: program median under 30 ms and at most 1.5 x the bare median.
//
// Then the stored order's way to the send dialog: the load, the PDF of the
// standard DAV model in the temporary folder, the e-mail variables and the
// HTML body of the DAV's e-mail generator, 30 runs; target median under
// 400 ms for the whole hand-off.
//
// Usage: bench_pedido_utils [runs (default 100)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/ContextoTeste.h"
#include "roderad/documentos/uPedidoUtils.h"
#include "roderad/pedido/uGeradorEmail.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include <QApplication>

using namespace benchsupport;

namespace {

// Times the reading of one stored order in three ways, then the longer path from that order to a
// PDF and an e-mail body. Preparar writes the order once and every run reads it again. The bare
// statements and the camada lambda both take their SQL from TPedidoUtils, so a change to its
// selects reaches them without an edit here. The first loop runs the three readings in turn, and
// the second builds the document and the message from a newly loaded order. Missing either target
// makes the exit code 2.
constexpr int kItens = 50;
// The inserts in Preparar write this id as a literal 700 in the header, the items and the
// instalments, so the two must change together.
constexpr int kPedidoId = 700;

// Company, payment form, salesperson 3, carrier 12 and customer 7 are inserted before the header
// that refers to them. The amounts agree: 50 items of 2 x 94.95 give the gross 9495, and three
// instalments of 3165 give the same sum.
void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    for (const char* sql : {
             "insert into cademp (acodemp, arazaosocial, anomefantasia, auf) values ('01', 'LOJA', 'LOJA', 'CE')",
             "insert into formas_pgto (codigo, descricao) values ('02', 'DUPLICATA')",
             "insert into vendedores (acodvendedor, anome) values (3, 'ANA VENDEDORA')",
             "insert into fornecedor (acodfornecedor, atipocadastro, arazaosocial) values (12, 'T', 'TRANSPORTES')",
             "insert into cliente (acodcliente, acodempresa, anome, atipo, acpf, aemail) values (7, '01', "
             "'CLIENTE DO PEDIDO', 'F', '12345678909', 'cliente@exemplo.test')",
             "insert into roderad (id, tipo, status, numero, acodempresa, cliente_id, nomecliente, vendedor_id, "
             "transp_id, formapgto, valorpedido, nvalorbruto, condicoes_comercializacao, dataemissao) values "
             "(700, 'V', 'F', 1234, '01', 7, 'CLIENTE DO PEDIDO', 3, 12, '02', 9495, 9495, "
             "'PAGAMENTO EM TRES PARCELAS IGUAIS', '2026-12-14 10:00:00')",
         })
        d.ExecuteImmediate(tx, sql);
    for (int i = 1; i <= kItens; ++i) {
        d.ExecuteImmediate(tx, rtl::Format("insert into produtos (acodproduto, acodempresa, tipoproduto, adescricao, "
                                           "aunidade, areferencia, marca, alocalizacao) values ('P%d', '01', '0', "
                                           "'PASTILHA DE FREIO %d', 'UN', 'REF-%d', 'FRASLE', 'A%d')",
                                           i, i, i, i));
        // The remainders vary the rows: the discount runs through 0, 1 and 2, every fourth item
        // gets 'A' and every tenth gets 'C'. Item 20, for example, has discount 2, 'A' and 'C'.
        // The checks in main expect all 50 items back, the five with 'C' included.
        d.ExecuteImmediate(
            tx, rtl::Format("insert into itemspedido (pedido_id, item_id, produto_id, acodempresa, "
                            "descr_servico, aunidade, qtde, valorunit, desconto, vr_desconto, "
                            "acrescimo_desconto, npercipi, status) values (700, %d, 'P%d', '01', "
                            "'PASTILHA DE FREIO DIANTEIRA CERAMICA %d', 'UN', 2, 94.95, %d, 0, '%s', "
                            "5, '%s')",
                            i, i, i, i % 3, std::string(i % 4 ? "D" : "A"), std::string(i % 10 ? "E" : "C")));
    }
    // The month is the counter after a fixed zero, giving 2027-01-10 to 2027-03-10. The pattern
    // holds for up to nine instalments.
    for (int i = 1; i <= 3; ++i)
        d.ExecuteImmediate(tx, rtl::Format("insert into roderad_cheques (id, pedido_id, data, valor) values "
                                           "(%d, 700, '2027-0%d-10', 3165)",
                                           i, i));
    tx.Commit();
}

// The program's surroundings with the benchmark's own attachment and transaction.
roderad::TAmbientePedidoUtils Ambiente(db::Database& d, db::Transaction& tx) {
    roderad::TAmbientePedidoUtils a = roderad::TAmbientePedidoUtils::Padrao(roderad::teste::ContextoDoTeste());
    // These are plain pointers, so the database and the transaction must outlive any TPedidoUtils
    // built from the result.
    a.impressao.database = &d;
    a.impressao.transacao = &tx;
    return a;
}

// The statement text with its named parameter as the bare API's marker.
std::string Posicional(std::string sql, const std::string& nome) {
    // Turns "id = :id" into "id = ?". Only the first match is replaced, and a longer name with the
    // same beginning would match too, so the select must use the parameter just once.
    const auto p = sql.find(":" + nome);
    if (p == std::string::npos) throw std::runtime_error("no parameter " + nome);
    return sql.replace(p, nome.size() + 1, "?");
}

}  // namespace

int main(int argc, char** argv) {
    const int vezes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    // Qt picks its platform plugin while QApplication is being constructed, so the variable has to
    // be set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::TestDatabase arquivo("bench_pedido_utils");
    {
        auto d = arquivo.Connect();
        Preparar(*d);
    }
    brevanto::Connection =
        std::make_unique<brevanto::TConnection>(ConnectionParam("user_name"), ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    brevanto::Empresas =
        std::make_unique<brevanto::TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Empresas->AbrirLista("", -1);
    brevanto::InstalarProvedorEmpresaAtual();

    int resultado = 0;
    {
        BareConnection bare(arquivo.Name());
        bare.Begin();
        // Prepared once, after Begin has started the transaction they need, so the loop below
        // measures execution and fetching but not preparation.
        BareStmt cab{bare, Posicional(roderad::TPedidoUtils::SqlCabecalho(), "id")};
        BareStmt itens{bare, Posicional(roderad::TPedidoUtils::SqlItens(), "pedido_id")};
        BareStmt parcelas{bare, Posicional(roderad::TPedidoUtils::SqlParcelas(), "pedido_id")};
        // The conditions text: the header's only blob column.
        unsigned colunaBlob = 0;
        // The column is found by type, so it may move within the select. The index stays 0 when no
        // blob is found, so the search depends on the header keeping one.
        for (unsigned c = 0; c < cab.out->getCount(&bare.st); ++c)
            if (cab.out->getType(&bare.st, c) == SQL_BLOB) colunaBlob = c;
        const unsigned offsetBlob = cab.out->getOffset(&bare.st, colunaBlob);
        std::string condicoes;
        // A fetched row carries only the blob's id, and the text takes further calls to the
        // server. Reading it here makes the bare side pay for those calls too.
        auto lerBlob = [&](const unsigned char* linha) {
            ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(linha + offsetBlob);
            Firebird::IBlob* blob = bare.att->openBlob(&bare.st, bare.tra, &id, 0, nullptr);
            condicoes.clear();
            char buf[1024];
            unsigned lidos = 0;
            for (;;) {
                // RESULT_SEGMENT means that the buffer held only part of a segment, and its bytes
                // count like any others. A segment of 1500 bytes arrives as 1024 and then 476. Any
                // other result, the end of the data included, leaves the loop.
                const int r = blob->getSegment(&bare.st, sizeof buf, buf, &lidos);
                if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT) break;
                condicoes.append(buf, lidos);
            }
            blob->close(&bare.st);
        };

        db::Database& d = brevanto::Connection->Database();
        db::Transaction& tx = brevanto::Connection->Transaction();
        std::vector<double> tp, tb, tc;
        // Reads every column of every row and discards the values, choosing ReadBlob or Value by
        // the column's type. The cursor is closed at the end so that the next round can open the
        // select again.
        auto camada = [&](const std::string& sql, const char* nome) {
            db::Statement& st = db::Open(d, tx, sql, {{nome, kPedidoId}});
            const int colunas = st.ColumnCount();
            int n = 0;
            while (st.Fetch()) {
                for (int c = 0; c < colunas; ++c)
                    if (st.Columns()[static_cast<std::size_t>(c)].sqlType == SQL_BLOB)
                        (void)st.ReadBlob(c);
                    else
                        (void)st.Value(c);
                ++n;
            }
            st.Close();
            return n;
        };
        // Ten extra rounds warm up the caches and are left out of the samples, so 100 runs mean
        // 110 rounds.
        for (int k = 0; k < vezes + 10; ++k) {
            auto t0 = Clock::now();
            {
                // The inner block destroys the order before the clock is read, so the program's
                // figure includes releasing the object as well as the checks.
                roderad::TPedidoUtils pedido(Ambiente(d, tx), kPedidoId);
                if (pedido.GetQtdeItens() != kItens || pedido.ItensDataSet().RecordCount() != kItens ||
                    pedido.GetCheques().size() != 3)
                    throw std::runtime_error("program: the order is not whole");
            }
            const double p = MsSince(t0);

            t0 = Clock::now();
            cab.Numero(0, kPedidoId);
            // The text must have arrived as well as the row, otherwise the bare side would have
            // skipped work that the program does.
            if (cab.Consultar(lerBlob) != 1 || condicoes.empty()) throw std::runtime_error("bare: no order");
            itens.Numero(0, kPedidoId);
            if (itens.Consultar() != kItens) throw std::runtime_error("bare: not 50 items");
            parcelas.Numero(0, kPedidoId);
            if (parcelas.Consultar() != 3) throw std::runtime_error("bare: not 3 instalments");
            const double f = MsSince(t0);
            // This third figure is only printed and has no part in the exit code. It tells time
            // spent in the data layer from time spent building the object.
            t0 = Clock::now();
            camada(roderad::TPedidoUtils::SqlCabecalho(), "id");
            camada(roderad::TPedidoUtils::SqlItens(), "pedido_id");
            camada(roderad::TPedidoUtils::SqlParcelas(), "pedido_id");
            const double c = MsSince(t0);
            if (k >= 10) {
                tp.push_back(p);
                tb.push_back(f);
                tc.push_back(c);
            }
        }
        std::printf(
            "load a stored %d-item order into TPedidoUtils (header, items, instalments, item dataset), %d runs\n",
            kItens, vezes);
        resultado = ReportBesideFloor("  ", Median(tp), Median(tb), 30.0, 1.5) ? 0 : 2;
        std::printf("  the same selects through the data layer: %.3f ms\n", Median(tc));

        std::vector<double> tpdf;
        // The first three of the 33 runs are warm-up, which leaves 30 samples.
        for (int k = 0; k < 33; ++k) {
            auto t0 = Clock::now();
            // The order is loaded anew in each run, so the load is part of the hand-off time.
            roderad::TPedidoUtils pedido(Ambiente(d, tx), kPedidoId);
            roderad::TArquivoTemporarioPDF pdf = pedido.ExportarDocumentoPDF(false, true);
            const auto variaveis = pedido.GetVariaveisEmail();
            std::string corpo;
            roderad::TGeradorEmailFactory::CriarGerador("V", variaveis)->GerarCorpo(corpo);
            const double p = MsSince(t0);
            // These checks come after the clock is read and while pdf is still in scope. Vazio is
            // asked first, so file_size is never called for an empty result; it throws if the file
            // does not exist.
            if (pdf.Vazio() || std::filesystem::file_size(pdf.Caminho()) == 0)
                throw std::runtime_error("program: no PDF written");
            if (corpo.find("DAV") == std::string::npos) throw std::runtime_error("program: no e-mail body");
            if (k >= 3) tpdf.push_back(p);
        }
        std::printf("load, PDF, e-mail variables and body of the %d-item DAV, %zu runs\n", kItens, tpdf.size());
        // The comparison is strict, so a median of exactly 400 ms counts as over the target.
        const bool ok = Median(tpdf) < 400.0;
        std::printf("  program median %9.3f ms   target 400 ms   %s\n", Median(tpdf), ok ? "OK" : "OVER TARGET");
        // Only a failure is written here, so a miss in the first part is not undone by a good
        // second part.
        if (!ok) resultado = 2;
    }
    // The bare connection and the references to the database have ended with the block above.
    // Empresas points into Connection and so has to be released before it.
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
