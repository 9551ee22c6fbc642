// The order window's posting with several stations on one database, through
// the program's own start: the last units of a product posted at the same
// moment by stations in processes of their own (each stored item has its
// whole reservation; a station that lost the unit is told so and stores
// nothing of it), and a save whose commit went through while the next
// transaction could not start (the window keeps the order it stored).
#include "PedidoProgramaBase.h"

#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/ui/Controle.h"

namespace pedido_teste {
namespace {

using ui::test::Controle;

class ReservasPedidoProgramaTest : public PedidoProgramaTest {
protected:
    static std::vector<std::string> Partes(const std::string& texto, char separador) {
        std::vector<std::string> r;
        std::stringstream in(texto);
        for (std::string parte; std::getline(in, parte, separador);) r.push_back(parte);
        return r;
    }
    // A new DAV of the demo customer with one unit of the product posted (the
    // post saves it).
    static TfrmPedido* NovoDAVCom(TfrmMain& principal, const std::string& produto) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return nullptr;
        DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produto, "1");
        return j;
    }
    // The product typed in the entry bar with its quantity, not posted yet.
    static void DigitarProduto(TfrmPedido& j, const std::string& produto, const QString& qtde) {
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), qtde);
    }
    static std::string SemEstoque(const std::string& produto) {
        return "Não há estoque disponível no setor p/ vendas.\r\nProduto: " + produto;
    }
};

// Stations in processes of their own, each with a DAV holding one item, post
// the same product at one moment while its sales sector holds fewer units than
// there are stations: exactly as many posts succeed as there are units, the
// others are told in Portuguese that there is no stock and store nothing of
// the item (no row, no history line, no picking-queue row, and the row leaves
// their screen); every stored item of the open DAVs has its whole reservation
// and the sector's stock ends at zero, never below.
TEST_F(ReservasPedidoProgramaTest, UltimasUnidadesPostadasPorVariasEstacoesAoMesmoTempo) {
    constexpr int kEstacoes = 3;
    constexpr int kUnidades = 2;
    if (ProcessoDoPrograma()) {
        // "<product of the DAV>|<product contested>|<file that says go>"
        const std::vector<std::string> caso = Partes(CasoDoPrograma(), '|');
        ui::test::ScriptedDialogs dialogos;
        FinalizarProcessoDoPrograma(
            dialogos,
            RodarComPedidos(dialogos, "1", "1234", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                ASSERT_EQ(caso.size(), 3u);
                TfrmPedido* j = NovoDAVCom(principal, caso[0]);
                ASSERT_NE(j, nullptr);
                const std::int32_t id = Id(*j);
                DigitarProduto(*j, caso[1], "1");
                Avisar("pronto " + std::to_string(id));
                const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!std::filesystem::exists(caso[2]) && std::chrono::steady_clock::now() < limite) QTest::qWait(2);
                // The refusal, shown only to a station that lost the unit.
                dialogos.ExpectExceptionBox(SemEstoque(caso[1]));
                Tecla(Controle<QLineEdit>(*j, "edtQtde"), Qt::Key_Return);
                const bool recusado = dialogos.Done();
                dialogos.Service().script.clear();
                int linhas = 0;
                for (const auto& l : j->Editor().Documento().LinhasItens())
                    if (!l.Excluida() && l.atual.PRODUTO_ID == caso[1]) ++linhas;
                Avisar("resultado " + std::to_string(Id(*j)) + " " + (recusado ? "recusado " : "aceito ") +
                       std::to_string(linhas));
            }));
    }

    // Each station's DAV holds a product of its own; the last one is contested.
    const std::vector<std::string> produtos = Produtos(kEstacoes + 1);
    ASSERT_EQ(produtos.size(), static_cast<std::size_t>(kEstacoes + 1));
    const std::string& produto = produtos.back();
    Gravar("update produtos_estoque set nestoqatual = :n where acodproduto = :p and setor_id = 1",
           {{"n", kUnidades}, {"p", produto}});
    // No shortage alert (its purchase request) for the few units left.
    Gravar("update produtos set nestoquemin = 0, npontoressup = 0 where acodproduto = :p", {{"p", produto}});
    const double reservadoAntes =
        Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble();
    const std::string sinal =
        (std::filesystem::temp_directory_path() / ("roderad-reservas-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(sinal);

    // The stations start one after the other (each writes the settings beside
    // the program) and each keys its DAV in; then all post at once.
    std::vector<std::unique_ptr<TProcessoPrograma>> estacoes;
    std::vector<std::int32_t> pedidos;
    for (int i = 0; i < kEstacoes; ++i) {
        estacoes.push_back(
            std::make_unique<TProcessoPrograma>(produtos[static_cast<std::size_t>(i)] + "|" + produto + "|" + sinal));
        const std::optional<std::string> pronto = estacoes.back()->Linha("pronto ", std::chrono::seconds(90));
        ASSERT_TRUE(pronto) << "station " << i << " did not get ready:\n" << estacoes.back()->Saida();
        pedidos.push_back(std::stoi(*pronto));
        ASSERT_NE(pedidos.back(), 0) << estacoes.back()->Saida();
    }
    std::ofstream(sinal) << "1";

    int aceitos = 0;
    std::map<std::int32_t, bool> recusados;
    for (int i = 0; i < kEstacoes; ++i) {
        TProcessoPrograma& estacao = *estacoes[static_cast<std::size_t>(i)];
        const std::optional<std::string> resultado = estacao.Linha("resultado ", std::chrono::seconds(60));
        ASSERT_TRUE(resultado) << "station " << i << " did not post:\n" << estacao.Saida();
        EXPECT_EQ(estacao.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << estacao.Saida();
        EXPECT_EQ(estacao.Saida().find("Failure"), std::string::npos) << estacao.Saida();
        const std::vector<std::string> r = Partes(*resultado, ' ');
        ASSERT_EQ(r.size(), 3u) << *resultado;
        const std::int32_t id = std::stoi(r[0]);
        EXPECT_EQ(id, pedidos[static_cast<std::size_t>(i)]) << "the station kept its DAV";
        const bool recusado = r[1] == "recusado";
        recusados[id] = recusado;
        if (!recusado) ++aceitos;
        EXPECT_EQ(r[2], recusado ? "0" : "1") << "the product's rows on the station's screen";
    }
    std::filesystem::remove(sinal);
    EXPECT_EQ(aceitos, kUnidades);

    for (const auto& [id, recusado] : recusados) {
        SCOPED_TRACE("DAV id " + std::to_string(id) + (recusado ? " (refused)" : " (accepted)"));
        const db::NamedValues v = {{"id", id}, {"p", produto}};
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id and produto_id = :p", v).AsInteger(),
                  recusado ? 0 : 1);
        EXPECT_EQ(
            Valor("select count(*) from tbl_itens_separacao where pedido_id = :id and acodproduto = :p", v).AsInteger(),
            recusado ? 0 : 1);
        EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes containing :p", v)
                      .AsInteger(),
                  recusado ? 0 : 1);
        // Every goods item of the open DAV is reserved whole.
        EXPECT_EQ(Texto("select list(i.produto_id || '=' || i.qtde || '/' || coalesce(e.quant, 0), ',') from "
                        "itemspedido i left join estoq_reserv e on e.pedido_id = i.pedido_id and e.acodproduto = "
                        "i.produto_id where i.pedido_id = :id and i.status = 'E' and coalesce(e.quant, 0) <> i.qtde",
                        {{"id", id}}),
                  "<null>");
    }
    EXPECT_DOUBLE_EQ(
        Valor("select nestoqatual from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble(),
        0);
    EXPECT_DOUBLE_EQ(
        Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble(),
        reservadoAntes + kUnidades);
}

// The order window's save commits, and then the next transaction cannot
// start (the server refuses the start once, through a database trigger of the
// test's own): the window keeps the order it stored, shows nothing, and the
// next post stores its item into the same order instead of a second one.
TEST_F(ReservasPedidoProgramaTest, FalhaAoIniciarATransacaoAposOCommitNaoDuplicaOPedido) {
    // The test's seam: armed, the commit of a transaction that inserted an
    // order makes the next start of a transaction on that attachment fail once.
    struct TCostura {
        TCostura() {
            Ddl({"create sequence teste_armar", "create sequence teste_falhar", "create sequence teste_falhas",
                 "create exception teste_inicio 'Falha simulada no início da transação'",
                 "create trigger teste_pedido_inserido for roderad after insert as declare variable x integer; "
                 "begin if (gen_id(teste_armar, 0) > 0) then x = rdb$set_context('USER_TRANSACTION', "
                 "'TESTE_PEDIDO', '1'); end",
                 "create trigger teste_commit on transaction commit as declare variable x bigint; begin if "
                 "(rdb$get_context('USER_TRANSACTION', 'TESTE_PEDIDO') = '1' and gen_id(teste_armar, 0) > 0) then "
                 "begin x = gen_id(teste_armar, -gen_id(teste_armar, 0)); x = gen_id(teste_falhar, "
                 "current_connection - gen_id(teste_falhar, 0)); end end",
                 "create trigger teste_inicio on transaction start as declare variable x bigint; begin if "
                 "(gen_id(teste_falhar, 0) = current_connection) then begin x = gen_id(teste_falhar, "
                 "-current_connection); x = gen_id(teste_falhas, 1); exception teste_inicio; end end"});
        }
        ~TCostura() {
            Ddl({"drop trigger teste_inicio", "drop trigger teste_commit", "drop trigger teste_pedido_inserido",
                 "drop exception teste_inicio", "drop sequence teste_falhas", "drop sequence teste_falhar",
                 "drop sequence teste_armar"});
        }
        static void Armar() { Ddl({"alter sequence teste_armar restart with 1"}); }
        static std::int64_t Falhas() { return Valor("select gen_id(teste_falhas, 0) from rdb$database").AsInt64(); }
        static void Ddl(const std::vector<std::string>& comandos) {
            auto d = Conectar();
            for (const std::string& c : comandos) {
                db::Transaction tx(*d);
                tx.Start();
                d->ExecuteImmediate(tx, c);
                tx.Commit();
            }
        }
    } costura;

    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    const std::int64_t pedidosAntes = Valor("select count(*) from roderad").AsInt64();
    ui::test::ScriptedDialogs dialogos;
    std::int32_t idPrimeiro = 0, idSegundo = 0, numeroPrimeiro = 0, numeroSegundo = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
        TCostura::Armar();
        Lancar(*j, produtos[0], "1");
        idPrimeiro = Id(*j);
        numeroPrimeiro = j->Editor().Documento().Cabecalho().NUMERO;
        Lancar(*j, produtos[1], "1");
        idSegundo = Id(*j);
        numeroSegundo = j->Editor().Documento().Cabecalho().NUMERO;
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(TCostura::Falhas(), 1) << "the start after the save's commit did not fail";
    ASSERT_NE(idPrimeiro, 0) << "the window lost the id of the order it stored";
    EXPECT_EQ(idSegundo, idPrimeiro);
    EXPECT_EQ(numeroSegundo, numeroPrimeiro);
    EXPECT_EQ(Valor("select count(*) from roderad").AsInt64(), pedidosAntes + 1);
    EXPECT_EQ(Texto("select list(produto_id, ',') from (select produto_id from itemspedido where pedido_id = :id "
                    "order by item_id)",
                    {{"id", idPrimeiro}}),
              produtos[0] + "," + produtos[1]);
    EXPECT_EQ(Valor("select numero from roderad where id = :id", {{"id", idPrimeiro}}).AsInteger(), numeroPrimeiro);
}

}  // namespace
}  // namespace pedido_teste
