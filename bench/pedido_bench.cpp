// Writing a new 50-item order: the program's figure beside the same statements
// run through the bare Firebird client API in the same run.
//
//   program   TRoderad (header, then its 50 lines through the items object,
//             each row with its digest), the order's history lines and
//             picking-queue rows (TBaseRoderad::RegistrarHistorico,
//             RegistrarFilaSeparacao), the reservations of the whole order
//             (TBaseProdutos::ReservarPeloPedido), then the commit
//   bare      the same statements, each prepared once: the id, the header
//             insert, the history and queue inserts, the 50 line inserts with
//             their history and queue rows, the reservation statements (the
//             item list, then per item the sector update, the product update
//             and the reservation row), then the commit
//
// Targets: program median under 100 ms and at most 1.5 x the bare median.
// Usage: bench_pedido [orders per side (default 60)]
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "dmBaseProdutos.h"
#include "dmConnection.h"
#include "dmEmpresas.h"
#include "dmRoderad.h"
#include "dmRoderad_Items.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "support/TestDatabase.h"
#include "uConsultaFactory.h"
#include "uContextoProdutos.h"
#include "uObjetosGlobais.h"

using namespace Firebird;

namespace {

using Relogio = std::chrono::steady_clock;
constexpr int kItens = 50;

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Produto(int i) { return rtl::Format("B%.5d", i); }

// ---------------------------------------------------------------- bare client API

struct Bare {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IUtil* util = master->getUtilInterface();
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;

    explicit Bare(const std::string& nome) {
        IProvider* prov = master->getDispatcher();
        IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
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
        // read_committed, rec_version, nowait: the program's default transaction.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        tra = att->startTransaction(&st, sizeof(tpb), tpb);
    }
    ~Bare() {
        if (tra) tra->rollback(&st);
        att->detach(&st);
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
    unsigned char* Slot(unsigned i, bool nulo = false) {
        *reinterpret_cast<short*>(inBuf.data() + in->getNullOffset(&b.st, i)) = nulo ? -1 : 0;
        return inBuf.data() + in->getOffset(&b.st, i);
    }
    void Nulo(unsigned i) { Slot(i, true); }
    void Texto(unsigned i, const std::string& v) {
        unsigned char* p = Slot(i);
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
        unsigned char* p = Slot(i);
        const int escala = in->getScale(&b.st, i);
        switch (in->getType(&b.st, i)) {
            case SQL_DOUBLE: *reinterpret_cast<double*>(p) = v; break;
            case SQL_FLOAT: *reinterpret_cast<float*>(p) = static_cast<float>(v); break;
            case SQL_LONG: *reinterpret_cast<int*>(p) = static_cast<int>(std::llround(v * std::pow(10.0, -escala))); break;
            case SQL_SHORT: *reinterpret_cast<short*>(p) = static_cast<short>(std::llround(v * std::pow(10.0, -escala))); break;
            default: *reinterpret_cast<long long*>(p) = std::llround(v * std::pow(10.0, -escala)); break;
        }
    }
    void Momento(unsigned i, int ano, int mes, int dia, int hora, int minuto, int segundo) {
        auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(Slot(i));
        ts->timestamp_date = b.util->encodeDate(static_cast<unsigned>(ano), static_cast<unsigned>(mes),
                                                static_cast<unsigned>(dia));
        ts->timestamp_time = b.util->encodeTime(static_cast<unsigned>(hora), static_cast<unsigned>(minuto),
                                                static_cast<unsigned>(segundo), 0);
    }
    unsigned Executar() {
        stmt->execute(&b.st, b.tra, in, inBuf.data(), out, outBuf.data());
        return static_cast<unsigned>(stmt->getAffectedRecords(&b.st));
    }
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

// The bare side: every statement prepared once; one call writes one order.
struct PedidoBare {
    Bare& b;
    BareStmt gen{b, "select gen_id(RODERAD_IDGEN,1) from rdb$database "};
    BareStmt cab{b, "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODEMPRESA, ESTACAO_ID, ACODUSUARIO, CLIENTE_ID, "
                    "NOMECLIENTE, DATAEMISSAO, FORMAPGTO, VALORPEDIDO, LFATURADO, LIMPRESSO, MD5) values (?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    BareStmt hist{b, "insert into roderad_hist\r\n(pedido_id, data_hora, observacoes, status, usuario_id)\r\nselect "
                     "id, current_timestamp, ?, coalesce(cast(? as char(1)), status), ?\r\nfrom pedidos where id = ?"};
    BareStmt fila{b, "insert into tbl_itens_separacao \r\n(pedido_id, item_id, acodproduto, qtde, tipo, op_type, "
                     "processado, status)\r\nvalues (?, ?, ?, ?, ?, ?, 'F', ?)"};
    BareStmt item{b, "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, ACODEMPRESA, PRODUTO_ID, DESCRICAO, QTDE, VALORUNIT, "
                     "STATUS, DATAINCLUSAO, MD5) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    BareStmt itens{b, "select i.produto_id acodproduto, p.acodempresa, i.qtde quant, i.status from itemspedido i "
                      "inner join pedidos p on (i.pedido_id = p.id) inner join produtos prd on (i.produto_id = "
                      "prd.acodproduto) where (p.id = ?) and (p.lfaturado = 'F') and (prd.tipoproduto not in "
                      "('2','3')) and (p.status in ('A','P','S','O','F','R','U','B'))"};
    BareStmt pe{b, "update produtos_estoque set nestoqatual = nestoqatual - ?, nestoqreserv = nestoqreserv + ? where "
                   "(acodempresa = ?) and (acodproduto = ?) and (setor_id = ?) and (nestoqatual >= ?)"};
    BareStmt pr{b, "update produtos set nestoqatual = nestoqatual - ?, nestoqreserv = nestoqreserv + ? where "
                   "(acodempresa = ?) and (acodproduto = ?) and (nestoqatual >= ?)"};
    BareStmt up{b, "update estoq_reserv set quant = quant + ? where (acodempresa = ?) and (acodproduto = ?) and "
                   "(pedido_id = ?)"};
    BareStmt ins{b, "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select ?, ?, "
                    "p.estacao_id, ?, p.id from pedidos p where p.id = ?"};

    void Historico(int id, const std::string& texto) {
        hist.Texto(0, texto);
        hist.Nulo(1);
        hist.Numero(2, 1);
        hist.Numero(3, id);
        if (hist.Executar() != 1) throw std::runtime_error("bare history refused");
    }

    void Fila(int id, int itemId, const std::string& produto, double qtde, const char* tipo, const char* op) {
        fila.Numero(0, id);
        if (itemId) fila.Numero(1, itemId); else fila.Nulo(1);
        if (itemId) fila.Texto(2, produto); else fila.Nulo(2);
        fila.Numero(3, qtde);
        fila.Texto(4, tipo);
        fila.Texto(5, op);
        fila.Texto(6, "E");
        fila.Executar();
    }

    void Escrever() {
        gen.Consultar();
        long long idl;
        std::memcpy(&idl, gen.outBuf.data() + gen.out->getOffset(&b.st, 0), sizeof idl);
        const int id = static_cast<int>(idl);
        cab.Numero(0, id);
        cab.Numero(1, id);
        cab.Texto(2, "V");
        cab.Texto(3, "A");
        cab.Texto(4, "01");
        cab.Numero(5, 1);
        cab.Numero(6, 1);
        cab.Numero(7, 1);
        cab.Texto(8, "CLIENTE DE BANCADA");
        cab.Momento(9, 2024, 3, 5, 14, 7, 9);
        cab.Texto(10, "03");
        cab.Numero(11, 500);
        cab.Texto(12, "F");
        cab.Texto(13, "F");
        cab.Texto(14, "0123456789ABCDEF0123456789ABCDEF");
        cab.Executar();
        Historico(id, "LANÇAMENTO DE PEDIDO INICIADO");
        Fila(id, 0, {}, 0, "S", "N");
        for (int i = 1; i <= kItens; ++i) {
            item.Numero(0, id);
            item.Numero(1, i);
            item.Texto(2, "01");
            item.Texto(3, Produto(i));
            item.Texto(4, "PRODUTO " + Produto(i));
            item.Numero(5, 1);
            item.Numero(6, 10);
            item.Texto(7, "E");
            item.Momento(8, 2024, 3, 5, 14, 7, 9);
            item.Texto(9, "0123456789ABCDEF0123456789ABCDEF");
            item.Executar();
            Historico(id, rtl::Format("INCL. ITEM %.3d: %s 1 UN x 10,00 + 0,00 = 10,00", i, Produto(i)));
            Fila(id, i, Produto(i), 1, "S", "I");
        }
        itens.Numero(0, id);
        std::vector<std::string> codigos;
        const unsigned off = itens.out->getOffset(&b.st, 0);
        itens.Consultar([&](const unsigned char* linha) {
            unsigned short n;
            std::memcpy(&n, linha + off, 2);
            codigos.emplace_back(reinterpret_cast<const char*>(linha + off + 2), n);
        });
        if (codigos.size() != kItens) throw std::runtime_error("bare: the order has not 50 items");
        for (const std::string& c : codigos) {
            pe.Numero(0, 1); pe.Numero(1, 1); pe.Texto(2, "01"); pe.Texto(3, c); pe.Numero(4, 1); pe.Numero(5, 1);
            if (pe.Executar() != 1) throw std::runtime_error("bare reservation refused");
            pr.Numero(0, 1); pr.Numero(1, 1); pr.Texto(2, "01"); pr.Texto(3, c); pr.Numero(4, 1);
            pr.Executar();
            up.Numero(0, 1); up.Texto(1, "01"); up.Texto(2, c); up.Numero(3, id);
            if (up.Executar() == 0) {
                ins.Texto(0, "01"); ins.Texto(1, c); ins.Numero(2, 1); ins.Numero(3, id);
                ins.Executar();
            }
        }
        b.tra->commitRetaining(&b.st);
    }
};

// ---------------------------------------------------------------- the program's side

struct PedidoPrograma {
    brevanto::TRoderad pedido;
    brevanto::TBaseProdutos produtos;

    void Escrever() {
        using brevanto::TBaseRoderad;
        const int id = brevanto::Connection->GenId("roderad_idgen", 1);
        pedido.Append();
        pedido.SetID(id);
        pedido.SetNUMERO(id);
        pedido.SetTipo("V");
        pedido.SetStatus("A");
        pedido.SetAcodempresa("01");
        pedido.SetEstacao_ID(1);
        pedido.SetAcodusuario(1);
        pedido.SetCliente_ID(1);
        pedido.SetNomeCliente("CLIENTE DE BANCADA");
        pedido.SetDataemissao(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
        pedido.SetFormaPgto("03");
        pedido.SetValorPedido(500);
        pedido.SetLfaturado(false);
        pedido.FieldByName("limpresso").SetAsString("F");
        pedido.Gravar();
        TBaseRoderad::RegistrarHistorico(true, " ", id, "LANÇAMENTO DE PEDIDO INICIADO", "", -1);
        TBaseRoderad::RegistrarFilaSeparacao(id, rtl::Variant::Null(), rtl::Variant::Null(), 0, "S", "N", "E");
        brevanto::TRoderad_Items& itens = pedido.Items();
        for (int i = 1; i <= kItens; ++i) {
            itens.Append();
            itens.SetPedido_ID(id);
            itens.SetItem_ID(i);
            itens.SetAcodempresa("01");
            itens.SetProduto_ID(Produto(i));
            itens.SetDescricao("PRODUTO " + Produto(i));
            itens.SetQtde(1);
            itens.SetValorUnit(10);
            itens.SetStatus("E");
            itens.SetDatainclusao(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
            itens.Gravar();
            TBaseRoderad::RegistrarHistorico(true, " ", id,
                                             rtl::Format("INCL. ITEM %.3d: %s 1 UN x 10,00 + 0,00 = 10,00", i, Produto(i)),
                                             "", -1);
            TBaseRoderad::RegistrarFilaSeparacao(id, i, Produto(i), 1, "S", "I", "E");
        }
        produtos.ReservarPeloPedido(id, true, false);
        brevanto::Connection->Transaction().CommitRetaining();
    }
};

void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
    d.ExecuteImmediate(tx, "insert into estacoes (id, acodempresa, setor_id) values (1, '01', 1)");
    for (int i = 1; i <= kItens; ++i) {
        const std::string p = Produto(i);
        d.ExecuteImmediate(tx, rtl::Format("insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, "
                                           "nestoqatual, nestoqreserv) values (%d, '%s', '01', 'PRODUTO %s', '1', "
                                           "100000000, 0)",
                                           i, p, p));
        d.ExecuteImmediate(tx, rtl::Format("insert into produtos_estoque (acodempresa, acodproduto, setor_id, "
                                           "nestoqatual, nestoqreserv, nestoqinicial) values ('01', '%s', 1, 100000000, "
                                           "0, 100000000)",
                                           p));
        d.ExecuteImmediate(tx, rtl::Format("insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, "
                                           "aobservacao, acodusuario, atipomov, estoqueatual, setor_id, ajuste) values "
                                           "(timestamp '2024-01-01 08:00:00', '01', '%s', 100000000, 'Estoque "
                                           "Inicial', 0, 'I', 0, 1, 'F')",
                                           p));
    }
    tx.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    const int pedidos = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    testsupport::TestDatabase arquivo("bench_pedido");
    {
        auto d = arquivo.Connect();
        Preparar(*d);
    }
    // The process-wide connection and objects, as after the start-up.
    std::string usuario, senha;
    for (const std::string& linha : testsupport::ConnectionParams()) {
        const auto eq = linha.find('=');
        if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
        if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
    }
    brevanto::Connection = std::make_unique<brevanto::TConnection>(usuario, senha);
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    brevanto::Empresas = std::make_unique<brevanto::TEmpresas>();
    brevanto::Empresas->AbrirLista("", -1);
    brevanto::InstalarProvedorEmpresaAtual();
    brevanto::SetProvedorUsuarioLogado([] { return 1; });
    compartilhado::TEstoqueFactory::Registrar();
    brevanto::ContextoProdutos().CodEmpresa = "01";
    brevanto::ContextoProdutos().CodUsuario = 1;

    int resultado = 0;
    {
        PedidoPrograma programa;
        Bare bare(arquivo.Name());
        PedidoBare floor{bare};
        std::vector<double> tp, tb;
        const int aquecimento = 3;
        for (int k = 0; k < pedidos + aquecimento; ++k) {
            auto t0 = Relogio::now();
            programa.Escrever();
            const double p = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
            t0 = Relogio::now();
            floor.Escrever();
            const double f = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
            if (k >= aquecimento) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        const double mp = Mediana(tp), mb = Mediana(tb);
        const double razao = mb > 0 ? mp / mb : 0;
        const bool ok = mp < 100.0 && razao <= 1.5;
        std::printf("write a new %d-item order (committed), %d orders per side\n", kItens, pedidos);
        std::printf("  program median %8.3f ms   bare median %8.3f ms   ratio %5.2f   %s\n", mp, mb, razao,
                    ok ? "OK" : "OVER TARGET");
        resultado = ok ? 0 : 2;
    }
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
