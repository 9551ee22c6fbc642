// Products and stock: the program's figures beside the same statements run
// through the bare Firebird client API in the same run, on one database with
// 1,000,000 products (the demo generator at scale 1000).
//
//   lookup by code / barcode / reference   TBaseProdutos::Localizar,
//                                          AbrirPorCodigoBarras, AbrirPorReferencia
//                                          vs the same SELECT (prepared once) and
//                                          its row fetched, bare
//   reserving a 50-item order              TBaseProdutos::ReservarPeloPedido
//                                          vs the same statements bare (the item
//                                          list, then per item the sector update,
//                                          the product update and the
//                                          reservation row)
//
// Targets: lookup median under 2 ms and at most 1.5 x the bare select;
// reservation median under 50 ms and at most 1.5 x the bare statements.
// Usage: bench_produtos [products (default 1000000)] [iterations (default 1000)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brevanto/dmBaseProdutos.h"
#include "brevanto/uContextoProdutos.h"
#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "demo/DemoProdutos.h"
#include "support/BareFirebird.h"
#include "support/BareReserva.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

using namespace benchsupport;

namespace {

// ---------------------------------------------------------------- fixture

struct Banco {
    std::unique_ptr<testsupport::TestDatabase> arquivo;
    int produtos;

    explicit Banco(int quantidade) : produtos(quantidade) {
        arquivo = std::make_unique<testsupport::TestDatabase>("bench_produtos");
        auto d = arquivo->Connect();
        db::Transaction tx(*d);
        tx.Start();
        const auto t0 = Clock::now();
        dbcreate::demo::GenerateProdutos(*d, tx, std::max(1, quantidade / 1000));
        tx.Commit();
        // The items of the order to reserve: 50 goods products with stock.
        tx.Start();
        d->ExecuteImmediate(tx,
                            "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, lfaturado) "
                            "values (1, 1, 'V', 'P', '01', 1, 'F')");
        d->ExecuteImmediate(tx,
                            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, status) "
                            "select first 50 1, row_number() over (order by acodproduto), '01', acodproduto, 1, "
                            "'E' from produtos p where tipoproduto = '1' and exists (select 1 from "
                            "produtos_estoque e where e.acodproduto = p.acodproduto and e.setor_id = 1 and "
                            "e.nestoqatual >= 1) and acodproduto > '000500'");
        tx.Commit();
        std::printf("database: %d products made in %.1f s\n", quantidade,
                    std::chrono::duration<double>(Clock::now() - t0).count());
    }
};

// "<name padded to 28> program median ... ratio ...  OK|OVER TARGET"; true when within the targets.
bool Relatorio(const char* nome, double programa, double floor, double limite, double razaoMaxima) {
    char prefixo[64];
    std::snprintf(prefixo, sizeof prefixo, "%-28s ", nome);
    return ReportBesideFloor(prefixo, programa, floor, limite, razaoMaxima);
}

std::string Codigo(int i, int digitos) {
    std::string s = std::to_string(i);
    return std::string(static_cast<std::size_t>(std::max(0, digitos - static_cast<int>(s.size()))), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
    const int quantidade = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int iteracoes = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int digitos = std::max(6, static_cast<int>(std::to_string(quantidade).size()));
    Banco banco(quantidade);
    compartilhado::TEstoqueFactory::Registrar();
    brevanto::ContextoProdutos().CodEmpresa = "01";
    brevanto::ContextoProdutos().CodUsuario = 1;

    auto d = banco.arquivo->Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    brevanto::TBaseProdutos produtos(d.get(), &tx, true, false);
    BareConnection bare(banco.arquivo->Name());
    bare.Begin();

    std::mt19937 rng(42);
    std::vector<int> sorteio(static_cast<std::size_t>(iteracoes));
    for (int& i : sorteio) i = 1 + static_cast<int>(rng() % static_cast<unsigned>(quantidade));

    struct Busca {
        const char* nome;
        std::function<bool(int)> programa;
        std::string coluna;
        std::function<std::string(int)> valor;
    };
    const Busca buscas[] = {
        {"lookup by code", [&](int i) { return produtos.Localizar(rtl::Variant(Codigo(i, digitos))); }, "acodproduto",
         [&](int i) { return Codigo(i, digitos); }},
        {"lookup by barcode", [&](int i) { return produtos.AbrirPorCodigoBarras("789" + Codigo(i, 10)); }, "acodbarras",
         [&](int i) { return "789" + Codigo(i, 10); }},
        {"lookup by reference", [&](int i) { return produtos.AbrirPorReferencia("REF-" + Codigo(i, digitos)); },
         "areferencia", [&](int i) { return "REF-" + Codigo(i, digitos); }},
    };
    bool falhou = false;
    for (const Busca& b : buscas) {
        // Warm-up: the program's statement and the server's pages.
        for (int k = 0; k < 50; ++k) b.programa(sorteio[static_cast<std::size_t>(k)]);
        BareStmt sel(bare,
                     "select p.*, f.arazaosocial as fabricante from produtos p left join fornecedor f on "
                     "(p.fabricante_id = f.acodfornecedor) where (p.acodempresa = ?) and (p." +
                         b.coluna + " = ?)");
        sel.Texto(0, "01");
        // The pages of the products looked up are read once before measuring,
        // so neither side pays the disk for the other.
        for (int k = 0; k < iteracoes; ++k) {
            sel.Texto(1, b.valor(sorteio[static_cast<std::size_t>(k)]));
            sel.Consultar();
        }
        std::vector<double> tp, tb;
        for (int k = 0; k < iteracoes; ++k) {
            const int i = sorteio[static_cast<std::size_t>(k)];
            bool achou = false;
            int n = 0;
            auto medirPrograma = [&] {
                const auto t0 = Clock::now();
                achou = b.programa(i);
                tp.push_back(MsSince(t0));
            };
            auto medirBare = [&] {
                sel.Texto(1, b.valor(i));
                const auto t0 = Clock::now();
                n = sel.Consultar();
                tb.push_back(MsSince(t0));
            };
            // Alternating which side goes first.
            if (k % 2 == 0) {
                medirPrograma();
                medirBare();
            } else {
                medirBare();
                medirPrograma();
            }
            if (!achou || n != 1) {
                std::printf("%s: product %d not found\n", b.nome, i);
                return 1;
            }
        }
        falhou |= !Relatorio(b.nome, Median(tp), Median(tb), 2.0, 1.5);
    }

    // ---- reserving a 50-item order (rolled back after each run)
    const int rodadas = std::max(20, iteracoes / 10);
    BareReserva reserva(bare);
    auto reservarBare = [&] {
        const std::vector<std::string> codigos = reserva.Itens(1);
        reserva.Reservar(1, codigos);
        return codigos.size();
    };
    std::vector<double> rp, rb;
    for (int k = 0; k < rodadas + 5; ++k) {
        auto t0 = Clock::now();
        produtos.ReservarPeloPedido(1, true, false);
        const double programa = MsSince(t0);
        tx.RollbackRetaining();
        t0 = Clock::now();
        const std::size_t n = reservarBare();
        const double floor = MsSince(t0);
        bare.tra->rollbackRetaining(&bare.st);
        if (n != 50) {
            std::printf("the order has %zu items instead of 50\n", n);
            return 1;
        }
        if (k >= 5) {  // the first runs warm the statements up
            rp.push_back(programa);
            rb.push_back(floor);
        }
    }
    falhou |= !Relatorio("reserve a 50-item order", Median(rp), Median(rb), 50.0, 1.5);
    return falhou ? 2 : 0;
}
