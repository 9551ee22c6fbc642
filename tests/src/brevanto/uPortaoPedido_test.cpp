#include "brevanto/uPortaoPedido.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PedidosTeste.h"
#include "brevanto/dmBaseRoderad.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"

namespace brevanto {
namespace {

using teste::PedidosTest;
using teste::TPedidoTeste;

// What each step refuses, stated apart from the table: a cancelled order
// takes nothing but its outside cancellations; an approved quote lives on as
// its order; a settled order, or one the till is settling, is not changed nor
// cancelled; only an order awaiting payment is reopened; only an open or
// waiting quote is approved; only an order awaiting a merge is merged; each
// warehouse step acts only on the status the step before it left.
const std::map<TEtapaPedido, std::string> kRecusados = {
    {TEtapaPedido::Cancelar, "CDBX"},
    {TEtapaPedido::Estornar, "ADBX"},
    {TEtapaPedido::Reabrir, "CAGDSOFRIETNLHXBYU"},
    {TEtapaPedido::Aprovar, "CGDSOFRIETNLHXBYU"},
    {TEtapaPedido::Finalizar, "CBX"},
    {TEtapaPedido::Mesclar, "CAGDSOFRIPETNLHXBY"},
    {TEtapaPedido::EnviarWms, "CD"},
    {TEtapaPedido::CancelarWms, "GDSOFRIPETNLHXBYU"},
    {TEtapaPedido::EnviarEntrega, "CDX"},
    {TEtapaPedido::CancelarEntrega, "GDSOFRIPETNLHXBYU"},
    {TEtapaPedido::Imprimir, "CD"},
    {TEtapaPedido::EnviarEmail, "CD"},
    {TEtapaPedido::IniciarSeparacao, "CAGDOFRIPETNLHXBYU"},
    {TEtapaPedido::ConcluirSeparacao, "CAGDSFRIPETNLHXBYU"},
    {TEtapaPedido::IniciarConferencia, "CAGDSORIPETNLHXBYU"},
    {TEtapaPedido::ConcluirConferencia, "CAGDSOFIPETNLHXBYU"},
    {TEtapaPedido::ConcluirProcesso, "CAGDSOFRIPENLHXBYU"},
};

// Every step of the table once, each stated above, every letter a status.
TEST(TPortaoPedidoTabela, EveryStepOfTheTableIsStatedOnceOverKnownStatuses) {
    const std::string letras = TBaseRoderad::LetrasDeStatus();
    ASSERT_EQ(letras.size(), 19u);
    // Every status of the order vocabulary is said in words by the gate.
    for (char c : letras) EXPECT_NE(StatusComSituacao().find(c), std::string::npos) << c;
    EXPECT_EQ(StatusComSituacao().size(), letras.size());
    std::set<TEtapaPedido> vistas;
    for (const TRegraEtapa& r : kEtapas) {
        SCOPED_TRACE(r.participio);
        EXPECT_TRUE(vistas.insert(r.etapa).second) << "a step stated twice";
        EXPECT_TRUE(kRecusados.count(r.etapa)) << "a step the test does not know";
        for (const char* c = r.permitidos; *c; ++c)
            EXPECT_NE(letras.find(*c), std::string::npos) << "not a status: " << *c;
    }
    EXPECT_EQ(vistas.size(), kRecusados.size());
}

// Each step against each status: acts on exactly what it does not refuse, and
// the refusal says what the order is now.
TEST(TPortaoPedidoTabela, EachStepActsOnTheStatusesItDoesNotRefuseAndSaysWhyElse) {
    const std::string letras = TBaseRoderad::LetrasDeStatus();
    for (const TRegraEtapa& r : kEtapas) {
        // Each status said in words of its own.
        std::set<std::string> ditas;
        const std::string& recusados = kRecusados.at(r.etapa);
        for (char s : letras) {
            SCOPED_TRACE(std::string(r.participio) + " / " + s);
            const bool permitida = recusados.find(s) == std::string::npos;
            EXPECT_EQ(EtapaPermitida(r.etapa, std::string(1, s)), permitida);
            TPedidoNaPorta p;
            p.tipo = "V";
            p.numero = 93;
            p.status = std::string(1, s);
            const std::string recusa = RecusaDaEtapa(r.etapa, p);
            EXPECT_EQ(recusa.rfind("O DAV Nº 0000000093 ", 0), 0u) << recusa;
            EXPECT_NE(recusa.find(std::string(" e não pode ser ") + r.participio + "."), std::string::npos) << recusa;
            EXPECT_TRUE(recusa.find(" foi ") != std::string::npos || recusa.find(" está ") != std::string::npos)
                << recusa;
            ditas.insert(recusa);
        }
        EXPECT_EQ(ditas.size(), letras.size()) << r.participio;
        EXPECT_FALSE(EtapaPermitida(r.etapa, "")) << r.participio;
        EXPECT_FALSE(EtapaPermitida(r.etapa, "Z")) << r.participio;
    }
}

TEST(TPortaoPedidoTabela, ARefusalNamesTheOrderMadeFromAQuoteTheStationAndTheTypesGender) {
    struct Caso {
        const char* nome;
        TEtapaPedido etapa;
        TPedidoNaPorta pedido;
        const char* recusa;
    };
    auto pedido = [](const char* tipo, std::int32_t numero, const char* status, std::optional<std::int32_t> estacao,
                     std::optional<std::pair<std::string, std::int32_t>> gerado = std::nullopt) {
        TPedidoNaPorta p;
        p.tipo = tipo;
        p.numero = numero;
        p.status = status;
        p.estacaoStatus = estacao;
        p.pedidoGerado = std::move(gerado);
        return p;
    };
    const Caso casos[] = {
        {"an approved quote", TEtapaPedido::Cancelar, pedido("O", 37, "D", 1, std::make_pair(std::string("V"), 108)),
         "O orçamento Nº 0000000037 foi aprovado (DAV Nº 0000000108) e não pode ser cancelado."},
        {"a cancelled DAV", TEtapaPedido::Reabrir, pedido("V", 93, "C", 2),
         "O DAV Nº 0000000093 foi cancelado na estação 2 e não pode ser reaberto."},
        {"a cancelled pre-sale, its station unknown", TEtapaPedido::EnviarWms, pedido("P", 5, "C", std::nullopt),
         "A pré-venda Nº 0000000005 foi cancelada e não pode ser enviada para a conferência de mercadorias."},
        {"an open DAV", TEtapaPedido::Reabrir, pedido("V", 7, "A", 1),
         "O DAV Nº 0000000007 está em aberto e não pode ser reaberto."},
        {"a quote awaiting approval", TEtapaPedido::CancelarWms, pedido("O", 8, "P", 1),
         "O orçamento Nº 0000000008 está aguardando aprovação e não pode ser cancelado na conferência de "
         "mercadorias."},
        {"a DAV at the till", TEtapaPedido::Cancelar, pedido("V", 9, "X", 1),
         "O DAV Nº 0000000009 está sendo baixado no caixa e não pode ser cancelado."},
    };
    for (const Caso& c : casos) EXPECT_EQ(RecusaDaEtapa(c.etapa, c.pedido), c.recusa) << c.nome;
}

// ---------------------------------------------------------------- under the row's lock

class TPortaoPedidoTest : public PedidosTest {};

// Every step against every status as stored: the gate reads the row again and
// acts on it or refuses in the table's words.
TEST_F(TPortaoPedidoTest, TheGateActsOnTheStoredStatusOfEveryStepOrRefusesInTheTablesWords) {
    const int id = CriarPedido(TPedidoTeste{.status = "A", .reservar = false});
    const std::string letras = TBaseRoderad::LetrasDeStatus();
    for (char s : letras) {
        ExecutarFora(rtl::Format("update roderad set status = '%s' where id = %d", std::string(1, s), id));
        for (const TRegraEtapa& r : kEtapas) {
            SCOPED_TRACE(std::string(r.participio) + " / " + s);
            db::Transaction tx(*BancoPadrao(), {"read_committed", "rec_version", "nowait"});
            tx.Start();
            if (EtapaPermitida(r.etapa, std::string(1, s))) {
                const TPedidoNaPorta p = ExigirEtapa(r.etapa, id, *BancoPadrao(), tx);
                EXPECT_EQ(p.status, std::string(1, s));
                EXPECT_EQ(p.id, id);
            } else {
                try {
                    ExigirEtapa(r.etapa, id, *BancoPadrao(), tx);
                    ADD_FAILURE() << "acted on a status it refuses";
                } catch (const core::EValidationError& e) {
                    TPedidoNaPorta p;
                    p.tipo = "V";
                    p.numero = id;
                    p.status = std::string(1, s);
                    EXPECT_EQ(std::string(e.what()), RecusaDaEtapa(r.etapa, p));
                }
            }
            tx.Rollback();
        }
    }
}

// The station whose step changed the status is the one the refusal names, and
// the order made from an approved quote is named by its number.
TEST_F(TPortaoPedidoTest, TheRefusalNamesTheStationThatChangedTheOrderAndTheDAVMadeFromAQuote) {
    const int dav = CriarPedido(TPedidoTeste{.status = "P", .reservar = false});
    ExecutarFora(
        "insert into mon_attachments (mon_attachment_id, conexao, estacao_id) values (gen_id(gen_mon_attachments_id, "
        "1), current_connection, 2)");
    ExecutarFora(rtl::Format("update roderad set status = 'C' where id = %d", dav));
    const int orcamento = CriarPedido(TPedidoTeste{.tipo = "O", .status = "D", .reservar = false});
    const int gerado = CriarPedido(TPedidoTeste{.numero = 108, .status = "P", .reservar = false});
    ExecutarFora(rtl::Format("update roderad set pedido_id_orig = %d where id = %d", orcamento, gerado));

    db::Transaction tx(*BancoPadrao(), {"read_committed", "rec_version", "nowait"});
    tx.Start();
    EXPECT_THROW(
        {
            try {
                ExigirEtapa(TEtapaPedido::Reabrir, dav, *BancoPadrao(), tx);
            } catch (const core::EValidationError& e) {
                EXPECT_EQ(std::string(e.what()),
                          rtl::Format("O DAV Nº %.10d foi cancelado na estação 2 e não pode ser reaberto.", dav));
                throw;
            }
        },
        core::EValidationError);
    EXPECT_THROW(
        {
            try {
                ConsultarEtapa(TEtapaPedido::Cancelar, orcamento, *BancoPadrao(), tx);
            } catch (const core::EValidationError& e) {
                EXPECT_EQ(std::string(e.what()),
                          rtl::Format("O orçamento Nº %.10d foi aprovado (DAV Nº 0000000108) e não pode ser cancelado.",
                                      orcamento));
                throw;
            }
        },
        core::EValidationError);
    tx.Rollback();
}

// A row another station's transaction holds refuses in words at once; once it
// committed, the step meets what it did.
TEST_F(TPortaoPedidoTest, ARowAnotherTransactionHoldsRefusesInWordsAndThenMeetsWhatItDid) {
    const int id = CriarPedido(TPedidoTeste{.status = "P", .reservar = false});
    db::Transaction outra(BancoFora(), {"read_committed", "rec_version", "nowait"});
    outra.Start();
    {
        db::Statement st(BancoFora(), outra, rtl::Format("update roderad set status = 'C' where id = %d", id));
        st.Execute();
    }
    db::Transaction tx(*BancoPadrao(), {"read_committed", "rec_version", "nowait"});
    tx.Start();
    try {
        ExigirEtapa(TEtapaPedido::Cancelar, id, *BancoPadrao(), tx);
        ADD_FAILURE() << "the held row was taken";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  rtl::Format("O DAV Nº %.10d está sendo alterado em outra estação neste momento e não foi cancelado: "
                              "tente novamente em instantes.",
                              id));
    }
    tx.Rollback();
    outra.Commit();
    tx.Start();
    EXPECT_THROW(ExigirEtapa(TEtapaPedido::Cancelar, id, *BancoPadrao(), tx), core::EValidationError);
    tx.Rollback();
}

}  // namespace
}  // namespace brevanto
