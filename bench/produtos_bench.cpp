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
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "demo/DemoProdutos.h"
#include "dmBaseProdutos.h"
#include "support/TestDatabase.h"
#include "uContextoProdutos.h"
#include "uEstoque.h"

using namespace Firebird;

namespace {

using Relogio = std::chrono::steady_clock;

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ---------------------------------------------------------------- bare client API

struct Bare {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;

    explicit Bare(const std::string& nome) {
        IProvider* prov = master->getDispatcher();
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        for (const auto& linha : testsupport::ConnectionParams()) {
            const auto eq = linha.find('=');
            const std::string n = linha.substr(0, eq), v = linha.substr(eq + 1);
            if (n == "user_name") dpb->insertString(&st, isc_dpb_user_name, v.c_str());
            else if (n == "password") dpb->insertString(&st, isc_dpb_password, v.c_str());
            else if (n == "lc_ctype") dpb->insertString(&st, isc_dpb_lc_ctype, v.c_str());
        }
        att = prov->attachDatabase(&st, nome.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        prov->release();
        Iniciar();
    }
    ~Bare() {
        if (tra) tra->rollback(&st);
        att->detach(&st);
    }
    void Iniciar() {
        // read_committed, rec_version, nowait: the program's default transaction.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        tra = att->startTransaction(&st, sizeof(tpb), tpb);
    }
    void Rollback() {
        tra->rollbackRetaining(&st);
    }
};

// A statement prepared once, with its input and output buffers.
struct BareStmt {
    Bare& b;
    IStatement* stmt;
    IMessageMetadata* in;
    IMessageMetadata* out;
    std::vector<unsigned char> inBuf, outBuf;

    BareStmt(Bare& bare, const std::string& sql) : b(bare) {
        stmt = b.att->prepare(&b.st, b.tra, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        in = stmt->getInputMetadata(&b.st);
        out = stmt->getOutputMetadata(&b.st);
        inBuf.assign(in->getMessageLength(&b.st), 0);
        outBuf.assign(out->getMessageLength(&b.st), 0);
    }
    ~BareStmt() {
        in->release();
        out->release();
        stmt->free(&b.st);
    }
    void Texto(unsigned i, const std::string& v) {
        unsigned char* p = inBuf.data() + in->getOffset(&b.st, i);
        *reinterpret_cast<short*>(inBuf.data() + in->getNullOffset(&b.st, i)) = 0;
        if (in->getType(&b.st, i) == SQL_VARYING) {
            const auto n = static_cast<unsigned short>(std::min<std::size_t>(v.size(), in->getLength(&b.st, i)));
            std::memcpy(p, &n, 2);
            std::memcpy(p + 2, v.data(), n);
        } else {
            const unsigned n = in->getLength(&b.st, i);
            std::memset(p, ' ', n);
            std::memcpy(p, v.data(), std::min<std::size_t>(v.size(), n));
        }
    }
    void Numero(unsigned i, double v) {
        unsigned char* p = inBuf.data() + in->getOffset(&b.st, i);
        *reinterpret_cast<short*>(inBuf.data() + in->getNullOffset(&b.st, i)) = 0;
        const int escala = in->getScale(&b.st, i);
        switch (in->getType(&b.st, i)) {
            case SQL_DOUBLE: *reinterpret_cast<double*>(p) = v; break;
            case SQL_LONG: *reinterpret_cast<int*>(p) = static_cast<int>(std::llround(v * std::pow(10.0, -escala))); break;
            case SQL_SHORT: *reinterpret_cast<short*>(p) = static_cast<short>(std::llround(v * std::pow(10.0, -escala))); break;
            default: *reinterpret_cast<long long*>(p) = std::llround(v * std::pow(10.0, -escala)); break;
        }
    }
    unsigned Executar() {
        stmt->execute(&b.st, b.tra, in, inBuf.data(), out, outBuf.data());
        return static_cast<unsigned>(stmt->getAffectedRecords(&b.st));
    }
    // Runs the query and reads every row into the buffer; returns the row count.
    int Consultar(const std::function<void(const unsigned char*)>& linha = {}) {
        IResultSet* rs = stmt->openCursor(&b.st, b.tra, in, inBuf.data(), out, 0);
        int n = 0;
        while (rs->fetchNext(&b.st, outBuf.data()) == IStatus::RESULT_OK) {
            if (linha) linha(outBuf.data());
            ++n;
        }
        rs->close(&b.st);
        return n;
    }
};

// ---------------------------------------------------------------- fixture

struct Banco {
    std::unique_ptr<testsupport::TestDatabase> arquivo;
    int produtos;

    explicit Banco(int quantidade) : produtos(quantidade) {
        arquivo = std::make_unique<testsupport::TestDatabase>("bench_produtos");
        auto d = arquivo->Connect();
        db::Transaction tx(*d);
        tx.Start();
        const auto t0 = Relogio::now();
        dbcreate::demo::GenerateProdutos(*d, tx, std::max(1, quantidade / 1000));
        tx.Commit();
        // The items of the order to reserve: 50 goods products with stock.
        tx.Start();
        d->ExecuteImmediate(tx, "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, lfaturado) "
                                "values (1, 1, 'V', 'P', '01', 1, 'F')");
        d->ExecuteImmediate(tx, "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, status) "
                                "select first 50 1, row_number() over (order by acodproduto), '01', acodproduto, 1, "
                                "'E' from produtos p where tipoproduto = '1' and exists (select 1 from "
                                "produtos_estoque e where e.acodproduto = p.acodproduto and e.setor_id = 1 and "
                                "e.nestoqatual >= 1) and acodproduto > '000500'");
        tx.Commit();
        std::printf("database: %d products made in %.1f s\n", quantidade,
                    std::chrono::duration<double>(Relogio::now() - t0).count());
    }
};

void Relatorio(const char* nome, double programa, double floor, double limite, double razaoMaxima) {
    const double razao = floor > 0 ? programa / floor : 0;
    std::printf("%-28s program median %8.3f ms   bare median %8.3f ms   ratio %5.2f   %s\n", nome, programa, floor,
                razao, programa < limite && razao <= razaoMaxima ? "OK" : "OVER TARGET");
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
    Bare bare(banco.arquivo->Name());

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
        BareStmt sel(bare, "select p.*, f.arazaosocial as fabricante from produtos p left join fornecedor f on "
                           "(p.fabricante_id = f.acodfornecedor) where (p.acodempresa = ?) and (p." + b.coluna +
                               " = ?)");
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
                const auto t0 = Relogio::now();
                achou = b.programa(i);
                tp.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            auto medirBare = [&] {
                sel.Texto(1, b.valor(i));
                const auto t0 = Relogio::now();
                n = sel.Consultar();
                tb.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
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
        Relatorio(b.nome, Mediana(tp), Mediana(tb), 2.0, 1.5);
        falhou |= !(Mediana(tp) < 2.0 && Mediana(tp) <= 1.5 * Mediana(tb));
    }

    // ---- reserving a 50-item order (rolled back after each run)
    const int rodadas = std::max(20, iteracoes / 10);
    BareStmt itens(bare, "select i.produto_id acodproduto, p.acodempresa, i.qtde quant, i.status from itemspedido i "
                         "inner join pedidos p on (i.pedido_id = p.id) inner join produtos prd on (i.produto_id = "
                         "prd.acodproduto) where (p.id = ?) and (p.lfaturado = 'F') and (prd.tipoproduto not in "
                         "('2','3')) and (p.status in ('A','P','S','O','F','R','U','B'))");
    BareStmt pe(bare, "update produtos_estoque set nestoqatual = nestoqatual - ?, nestoqreserv = nestoqreserv + ? "
                      "where (acodempresa = ?) and (acodproduto = ?) and (setor_id = ?) and (nestoqatual >= ?)");
    BareStmt pr(bare, "update produtos set nestoqatual = nestoqatual - ?, nestoqreserv = nestoqreserv + ? where "
                      "(acodempresa = ?) and (acodproduto = ?) and (nestoqatual >= ?)");
    BareStmt up(bare, "update estoq_reserv set quant = quant + ? where (acodempresa = ?) and (acodproduto = ?) and "
                      "(pedido_id = ?)");
    BareStmt ins(bare, "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select ?, ?, "
                       "p.estacao_id, ?, p.id from pedidos p where p.id = ?");
    auto reservarBare = [&] {
        itens.Numero(0, 1);
        std::vector<std::string> codigos;
        const unsigned offCodigo = itens.out->getOffset(&bare.st, 0);
        itens.Consultar([&](const unsigned char* linha) {
            unsigned short n;
            std::memcpy(&n, linha + offCodigo, 2);
            codigos.emplace_back(reinterpret_cast<const char*>(linha + offCodigo + 2), n);
        });
        for (const std::string& c : codigos) {
            pe.Numero(0, 1); pe.Numero(1, 1); pe.Texto(2, "01"); pe.Texto(3, c); pe.Numero(4, 1); pe.Numero(5, 1);
            if (pe.Executar() != 1) throw std::runtime_error("bare reservation refused");
            pr.Numero(0, 1); pr.Numero(1, 1); pr.Texto(2, "01"); pr.Texto(3, c); pr.Numero(4, 1);
            pr.Executar();
            up.Numero(0, 1); up.Texto(1, "01"); up.Texto(2, c); up.Numero(3, 1);
            if (up.Executar() == 0) {
                ins.Texto(0, "01"); ins.Texto(1, c); ins.Numero(2, 1); ins.Numero(3, 1);
                ins.Executar();
            }
        }
        return codigos.size();
    };
    std::vector<double> rp, rb;
    for (int k = 0; k < rodadas + 5; ++k) {
        auto t0 = Relogio::now();
        produtos.ReservarPeloPedido(1, true, false);
        const double programa = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
        tx.RollbackRetaining();
        t0 = Relogio::now();
        const std::size_t n = reservarBare();
        const double floor = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
        bare.Rollback();
        if (n != 50) {
            std::printf("the order has %zu items instead of 50\n", n);
            return 1;
        }
        if (k >= 5) {  // the first runs warm the statements up
            rp.push_back(programa);
            rb.push_back(floor);
        }
    }
    Relatorio("reserve a 50-item order", Mediana(rp), Mediana(rb), 50.0, 1.5);
    falhou |= !(Mediana(rp) < 50.0 && Mediana(rp) <= 1.5 * Mediana(rb));
    return falhou ? 2 : 0;
}
