/*
 * Exercises orders, from their names and digests to cancelling, reversing, picking, conference and
 * totals, against the test database. CriarPedido plants an order with its items, receivables,
 * payments and, unless told otherwise, reservations; an operation then runs in the default
 * transaction or in a station's own. Status changes are left for the caller to commit, so tests
 * commit before reading with Texto or Contar, and use ValorPadrao while work is pending. Stock
 * checks rest on 100 units per product unless a test changes that. Later tests make two stations
 * overlap on one order and expect one to give up.
 */
#include "brevanto/dmBaseRoderad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>

#include "PedidosTeste.h"
#include "brevanto/dmClientes.h"
#include "brevanto/dmItemsPedidoHist.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmRoderad_Cheques.h"
#include "brevanto/dmRoderad_Items.h"
#include "brevanto/dmRoderad_Pgtos.h"
#include "brevanto/uMD5Registro.h"
#include "brevanto/uWmsServicosIntf.h"
#include "ov_api/uCryptService.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"

namespace brevanto {
namespace {

using teste::PedidosTest;
using teste::TPedidoTeste;

// ---------------------------------------------------------------- vocabulary

TEST(TBaseRoderadVocabulario, TypesHaveTheirShortAndLongNames) {
    struct Caso {
        const char* tipo;
        const char* sigla;
        const char* descricao;
    };
    // A purchase order has a description but no short name. An unknown letter and an empty one
    // both give empty texts, so callers get no error for a type that does not exist.
    const Caso casos[] = {
        {"V", "DAV", "DAV (Pedido)"},
        {"P", "PV", "Pré-venda (Pedido)"},
        {"C", "", "Pedido de Compra"},
        {"S", "DAV-OS", "Ordem de Serviço (Pedido)"},
        {"O", "DAV-ORC", "Orçamento (Pedido)"},
        {"T", "DAT", "DAT (Pedido)"},
        {"R", "SERV-OS", "Ordem de Serviço (Service)"},
        {"X", "SERV-ORC", "Orçamento (Service)"},
        {"Z", "", ""},
        {"", "", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TBaseRoderad::SiglaDoTipo(c.tipo), c.sigla) << c.tipo;
        EXPECT_EQ(TBaseRoderad::DescricaoDoTipo(c.tipo), c.descricao) << c.tipo;
    }
}

TEST(TBaseRoderadVocabulario, NineteenStatusesHaveLongAndShortNames) {
    struct Caso {
        const char* status;
        const char* longo;
        const char* curto;
    };
    // D and Y have a long name but an empty short one, so code that shows the short name must cope
    // with nothing to show. Q stands for any unknown status and gives two empty texts.
    const Caso casos[] = {
        {"C", "Cancelado", "Cancelado"},
        {"A", "Em aberto", "Em aberto"},
        {"G", "Ag. Aprovação", "Ag. aprovação"},
        {"D", "Aprovado", ""},
        {"S", "Aguardando separação", "Ag. separação"},
        {"O", "Em separação", "Em separação"},
        {"F", "Aguardando conferência", "Ag. conferência"},
        {"R", "Em conferência", "Em conferência"},
        {"I", "Aguardando análise", "Ag. análise"},
        {"P", "Aguardando pagamento", "Ag. pagamento"},
        {"E", "Aguardando envio p/ transportadora", "Ag. envio transp."},
        {"T", "Enviado p/ transportadora", "Enviado p/ transp."},
        {"N", "Concluído", "Concluído"},
        {"L", "Aguardando cancelamento", "Ag. cancelamento"},
        {"H", "Aguardando alteração", "Ag. alteração"},
        {"X", "Baixando no caixa", "Baixando no cx"},
        {"B", "Baixado", "Baixado"},
        {"Y", "Aguardando pagamento dos serviços", ""},
        {"U", "Aguardando unificação", "Ag. unificação"},
        {"Q", "", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TBaseRoderad::DescricaoDoStatus(c.status, false), c.longo) << c.status;
        EXPECT_EQ(TBaseRoderad::DescricaoAbreviadaDoStatus(c.status), c.curto) << c.status;
    }
    // The flag rewords P, from awaiting payment to awaiting approval, while A reads the same with
    // or without it.
    EXPECT_EQ(TBaseRoderad::DescricaoDoStatus("P", true), "Aguardando aprovação");
    EXPECT_EQ(TBaseRoderad::DescricaoDoStatus("A", true), "Em aberto");
}

// ---------------------------------------------------------------- the order record

class TBaseRoderadTest : public PedidosTest {};

TEST_F(TBaseRoderadTest, ANewOrderWrittenThroughTheObjectsCarriesItsDigestsAndIsSeenThroughBothNames) {
    // The id is drawn before anything is saved because the items need it as their Pedido_ID.
    // Generators stand outside transaction control in Firebird, so a value drawn here is not
    // handed out again even after a rollback.
    const int id = static_cast<int>(db::GenId(Connection->Database(), Connection->Transaction(), "roderad_idgen"));
    {
        // The block ends the life of both objects before the commit, so the checks below read the
        // tables and not the state the objects hold.
        TRoderad pedido(BancoPadrao(), TransacaoPadrao());
        pedido.Append();
        pedido.SetID(id);
        pedido.SetNUMERO(42);
        pedido.SetTipo("V");
        pedido.SetStatus("A");
        pedido.SetAcodempresa("01");
        pedido.SetNomeCliente("JOÃO");
        pedido.SetDataemissao(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
        pedido.SetLfaturado(false);
        pedido.FieldByName("limpresso").SetAsString("F");
        pedido.SetValorPedido(150.5);
        pedido.Gravar();

        TRoderad_Items& itens = pedido.Items();
        itens.Append();
        itens.SetPedido_ID(id);
        itens.SetItem_ID(1);
        itens.SetProduto_ID(PedidosTest::Produto(1));
        itens.SetStatus("E");
        itens.SetQtde(2);
        itens.SetValorUnit(75.25);
        itens.SetDatainclusao(rtl::EncodeDateTime(2024, 3, 5, 14, 8, 0, 0));
        itens.Gravar();
    }
    Connection->Transaction().CommitRetaining();

    // The digest joins the prefix, the number in 18 digits, customer name, issue time, type,
    // status, the two flags and the order value. Amounts carry four implied decimals: 150.5
    // becomes 1505000, filled with zeros to 18 digits. A change in order, width or scale gives
    // another digest.
    const std::string esperado =
        core::TCryptService::MD5(std::string(PrefixoMD5) + "000000000000000042" + "JOÃO" + "20240305140709" + "V" +
                                 "A" + "F" + "F" + "000000000001505000");
    EXPECT_EQ(Texto(rtl::Format("select md5 from roderad where id = %d", id)), esperado);
    EXPECT_EQ(Texto(rtl::Format("select nomecliente from pedidos where id = %d", id)), "JOÃO");
    // An item's digest follows the same scale: quantity 2 becomes 20000 and unit price 75.25
    // becomes 752500, each in 18 digits. The empty text and the two groups of zeros are fields
    // this item leaves unset; they still take part in the sequence.
    const std::string md5Item = core::TCryptService::MD5(
        std::string(PrefixoMD5) + PedidosTest::Produto(1) + "000000000000000001" + "E" + "" + "000000000000020000" +
        "000000000000000000" + "000000000000000000" + "000000000000752500" + "20240305140800");
    EXPECT_EQ(Texto(rtl::Format("select md5 from itemspedido where pedido_id = %d", id)), md5Item);
}

// Flags left Null take their column defaults when the row is inserted; the
// digest is over the values as stored, so it equals the digest of the row
// read back.
TEST_F(TBaseRoderadTest, ADigestIsOverTheValuesAsStoredDefaultsIncluded) {
    const int id = static_cast<int>(db::GenId(Connection->Database(), Connection->Transaction(), "roderad_idgen"));
    {
        TRoderad pedido(BancoPadrao(), TransacaoPadrao());
        pedido.Append();
        pedido.SetID(id);
        pedido.SetNUMERO(43);
        pedido.SetTipo("V");
        pedido.SetStatus("A");
        pedido.SetAcodempresa("01");
        pedido.SetNomeCliente("MARIA");
        // Clear leaves Null whatever Append may have put in the field, so the F read further down
        // can only come from the default applied on insertion. The item's status is cleared below
        // for the same reason and ends as E.
        pedido.FieldByName("lfaturado").Clear();
        pedido.FieldByName("limpresso").Clear();
        pedido.Gravar();

        TRoderad_Items& itens = pedido.Items();
        itens.Append();
        itens.SetPedido_ID(id);
        itens.SetItem_ID(1);
        itens.SetProduto_ID(PedidosTest::Produto(1));
        itens.FieldByName("status").Clear();
        itens.SetQtde(1);
        itens.SetValorUnit(3);
        itens.Gravar();
    }
    Connection->Transaction().CommitRetaining();

    EXPECT_EQ(Texto(rtl::Format("select lfaturado || limpresso from roderad where id = %d", id)), "FF");
    EXPECT_EQ(Texto(rtl::Format("select status from itemspedido where pedido_id = %d", id)), "E");
    // A second object reads the stored rows, so its digest is computed from what the table holds
    // and not from values left over from writing.
    TRoderad lido(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(lido.Localizar(rtl::Variant(id)));
    EXPECT_EQ(Texto(rtl::Format("select md5 from roderad where id = %d", id)), lido.GetMD5());
    // No issue time was given, and it enters the digest as 18991230000000, the zero of the date
    // type. The missing order value enters as 18 zeros.
    EXPECT_EQ(lido.GetMD5(), core::TCryptService::MD5(std::string(PrefixoMD5) + "000000000000000043" + "MARIA" +
                                                      "18991230000000" + "V" + "A" + "F" + "F" + "000000000000000000"));
    ASSERT_TRUE(lido.Items().RecordCount() > 0);
    EXPECT_EQ(Texto(rtl::Format("select md5 from itemspedido where pedido_id = %d", id)), lido.Items().GetMD5());
}

// The defaults the writers apply are the schema's: every digested column with
// a default that is not the number 0 is listed, with the same text.
TEST_F(TBaseRoderadTest, DigestDefaultsAreTheSchemasColumnDefaults) {
    struct Tabela {
        const char* nome;
        const std::vector<std::string_view>& campos;
    } tabelas[] = {
        {"RODERAD", TCamposMD5::Roderad()},
        {"ITEMSPEDIDO", TCamposMD5::ItemsPedido()},
        {"RODERAD_PGTOS", TCamposMD5::RoderadPgtos()},
        {"CLIENTE", TCamposMD5::Cliente()},
        {"PRODUTOS", TCamposMD5::Produtos()},
        {"NOTAS_ITEMS", TCamposMD5::NotasItems()},
        {"NOTAS_PGTOS", TCamposMD5::NotasPgtos()},
    };
    for (const Tabela& t : tabelas) {
        for (std::string_view campo : t.campos) {
            SCOPED_TRACE(std::string(t.nome) + "." + std::string(campo));
            std::string coluna(campo);
            // Firebird keeps unquoted names in capitals in its system tables, so the digest's
            // field names must be raised before they are compared there.
            for (char& c : coluna) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // A default may be declared on the column itself or on its domain. The column's own is
            // taken first, then the domain's, then an empty text when there is neither.
            const std::string padrao = rtl::Trim(
                Texto("select coalesce(cast(rf.rdb$default_source as varchar(200)), cast(f.rdb$default_source as "
                      "varchar(200)), '') from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                      "rf.rdb$field_source where rf.rdb$relation_name = '" +
                      std::string(t.nome) + "' and rf.rdb$field_name = '" + coluna + "'"));
            // Stays empty for a field that is not listed. A schema default missing from the list
            // thus fails the comparison, and so does a listed default the schema does not have.
            std::string esperado;
            for (const auto& p : TCamposMD5::Padroes(t.nome))
                if (p.campo == campo) esperado = "DEFAULT '" + std::string(p.valor) + "'";
            if (padrao == "DEFAULT 0") continue;  // a Null number digests as 0 already
            EXPECT_EQ(padrao, esperado);
        }
    }
}

TEST_F(TBaseRoderadTest, StatementsNamingEitherRelationWorkOnTheSameRows) {
    const int id = CriarPedido({.status = "A"});
    // pedidos and roderad are two names for the same rows: a text written through one has to be
    // read through the other, in both directions.
    ExecutarFora(rtl::Format("update pedidos set obs_ret = 'pela visão' where id = %d", id));
    EXPECT_EQ(Texto(rtl::Format("select obs_ret from roderad where id = %d", id)), "pela visão");
    ExecutarFora(rtl::Format("update roderad set obs_ret = 'pela tabela' where id = %d", id));
    EXPECT_EQ(Texto(rtl::Format("select obs_ret from pedidos where id = %d", id)), "pela tabela");
    // No id is given in this insertion, so the row must receive one on its way in.
    ExecutarFora("insert into pedidos (numero, tipo, status) values (777001, 'V', 'A')");
    EXPECT_EQ(Contar("select count(*) from roderad where numero = 777001 and id is not null"), 1);
}

TEST_F(TBaseRoderadTest, AbrirPorNumeroFiltersByTheTypeBitsAndKeepsTheDetailsWhenNothingIsFound) {
    // The same number under two types: only the type filter can tell this DAV from the pre-sale
    // that follows. Its two items, against one on the other order, also show whose details were
    // loaded.
    const int dav = CriarPedido({.numero = 555, .tipo = "V", .itens = {{Produto(2), 1, 10}, {Produto(3), 1, 10}}});
    CriarPedido({.numero = 555, .tipo = "P", .itens = {{Produto(2), 1, 10}}});
    TRoderad pedido(BancoPadrao(), TransacaoPadrao());
    // Each bit adds a letter to the type condition, so DAV and DAT together give tipo in
    // ('V','T'). The number and the company are separate conditions, which makes three.
    ASSERT_TRUE(pedido.AbrirPorNumero(555, TBaseRoderad::BitDAV | TBaseRoderad::BitDAT));
    EXPECT_EQ(pedido.GetID(), dav);
    ASSERT_EQ(pedido.qryDados.WhereList.Count(), 3);
    EXPECT_EQ(pedido.qryDados.WhereList[0], "NUMERO = '555' ");
    EXPECT_EQ(pedido.qryDados.WhereList[1], "tipo in ('V','T')");
    EXPECT_EQ(pedido.qryDados.WhereList[2], "acodempresa = '01'") << "the current company's orders";
    EXPECT_EQ(pedido.Items().RecordCount(), 2);

    // A search that finds nothing leaves the items of the order opened before in place. A caller
    // must therefore go by the returned value and not by whether there are items.
    EXPECT_FALSE(pedido.AbrirPorNumero(999999, TBaseRoderad::BitDAV));
    EXPECT_EQ(pedido.Items().RecordCount(), 2);
    EXPECT_EQ(pedido.Items().GetPedido_ID(), dav);

    // With no bits set the type condition is left out. Two conditions remain, and both orders
    // numbered 555 in the company come back.
    EXPECT_TRUE(pedido.AbrirPorNumero(555, 0));
    EXPECT_EQ(pedido.qryDados.WhereList.Count(), 2);
    EXPECT_EQ(pedido.RecordCount(), 2);

    // Another company's DAV under the same number is not found; of one number
    // given twice in the company, the most recent order is the current one.
    ExecutarFora("insert into pedidos (numero, tipo, status, acodempresa) values (556, 'V', 'A', '02')");
    EXPECT_FALSE(pedido.AbrirPorNumero(556, TBaseRoderad::BitDAV));
    const int segundo = CriarPedido({.numero = 555, .tipo = "V", .itens = {{Produto(2), 1, 10}}});
    ASSERT_TRUE(pedido.AbrirPorNumero(555, TBaseRoderad::BitDAV));
    EXPECT_EQ(pedido.GetID(), segundo);
    // The static lookup must choose the same order as the object does when a number is repeated,
    // the latest one. Otherwise an operation by number could act on another order than the one on
    // screen.
    EXPECT_EQ(TBaseRoderad::IdPorNumero("V", 555, *pedido.Database(), *pedido.Transaction()), segundo);
}

TEST_F(TBaseRoderadTest, TheDetailsFollowTheCurrentOrder) {
    const int id = CriarPedido({.itens = {{Produto(4), 1, 10}}, .pagamentos = {{"03", 20}}});
    TRoderad pedido(BancoPadrao(), TransacaoPadrao());
    // The details can be read before any order is opened: they are empty then, not closed.
    EXPECT_TRUE(pedido.Items().IsEmpty());
    ASSERT_TRUE(pedido.Localizar(id));
    EXPECT_EQ(pedido.Items().RecordCount(), 1);
    EXPECT_EQ(pedido.Pgtos().RecordCount(), 1);
    // Searching for Null finds nothing but does clear the details, unlike a number that is not
    // found in AbrirPorNumero, which keeps them.
    EXPECT_FALSE(pedido.Localizar(rtl::Variant::Null()));
    EXPECT_TRUE(pedido.Items().IsEmpty());
    EXPECT_TRUE(pedido.Pgtos().IsEmpty());
    pedido.Close();
    EXPECT_FALSE(pedido.Items().qryDados.Active());
}

TEST_F(TBaseRoderadTest, TheCustomersObjectFollowsTheOrderAndItsCustomer) {
    const int a = CriarPedido({.clienteId = 1});
    const int b = CriarPedido({.clienteId = 2});
    TRoderad pedido(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(pedido.Localizar(a));
    // The reference is taken once and stays in use: the same customers object moves along when
    // another order is opened, and a caller need not ask for it again.
    TClientes& clientes = pedido.GetClientes();
    EXPECT_EQ(clientes.GetCodigo().AsInteger(), 1);
    ASSERT_TRUE(pedido.Localizar(b));
    EXPECT_EQ(clientes.GetCodigo().AsInteger(), 2);
    pedido.Edit();
    // The customer changes as soon as the field is assigned, before the order is saved.
    pedido.SetCliente_ID(1);
    EXPECT_EQ(clientes.GetCodigo().AsInteger(), 1);
    pedido.Cancel();
    pedido.Localizar(rtl::Variant::Null());
    EXPECT_TRUE(clientes.IsEmpty());
    EXPECT_EQ(pedido.Items().RecordCount(), 0);
}

TEST_F(TBaseRoderadTest, RegistrarHistoricoWritesOneRowAsTheCallerAsks) {
    const int id = CriarPedido({.numero = 8801, .tipo = "V", .status = "S"});
    // With true the order is named by its id and the type is not needed. An empty status means the
    // order's own, here S, and the user -1 means the current one. A line break at the end of the
    // text is cut.
    TBaseRoderad::RegistrarHistorico(true, " ", id, "LINHA 1\r\nLINHA 2\r\n", "", -1, Connection->Database(),
                                     Connection->Transaction());
    // With false the order is named by type and number. Only one final line break is cut, so of
    // the two given here one remains, and an explicit user 3 is kept as it is.
    TBaseRoderad::RegistrarHistorico(false, "V", 8801, "DUAS QUEBRAS\r\n\r\n", "O", 3, Connection->Database(),
                                     Connection->Transaction());
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(
        Texto(rtl::Format("select first 1 observacoes from roderad_hist where pedido_id = %d order by row_id", id)),
        "LINHA 1\r\nLINHA 2");
    EXPECT_EQ(Texto(rtl::Format("select first 1 status from roderad_hist where pedido_id = %d order by row_id", id)),
              "S");
    EXPECT_EQ(
        Contar(rtl::Format("select first 1 usuario_id from roderad_hist where pedido_id = %d order by row_id", id)),
        teste::kUsuarioTeste);
    EXPECT_EQ(ValorFora(rtl::Format("select first 1 skip 1 observacoes from roderad_hist where pedido_id = %d order "
                                    "by row_id",
                                    id))
                  .AsString(),
              "DUAS QUEBRAS\r\n");
    EXPECT_EQ(Contar(rtl::Format("select first 1 skip 1 usuario_id from roderad_hist where pedido_id = %d order by "
                                 "row_id",
                                 id)),
              3);
    try {
        // No order has this id. The call must say so with an error of its own and not write a
        // history row that belongs to no order.
        TBaseRoderad::RegistrarHistorico(true, " ", 99999999, "X", "", -1, Connection->Database(),
                                         Connection->Transaction());
        FAIL() << "no error";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Pedido/OS não encontrado");
    }
}

// ---------------------------------------------------------------- cancelling

TEST_F(TBaseRoderadTest, CancellingRefusesMissingSettledPurchaseAndCancelledOrdersChangingNothing) {
    const int baixado = CriarPedido({.status = "B"});
    const int compra = CriarPedido({.tipo = "C", .status = "C"});
    const int cancelado = CriarPedido({.status = "C"});
    struct Caso {
        int id;
        std::string mensagem;
    };
    // The purchase order also has status C, and yet its message is the one on purchases, so the
    // type is checked before the status. For the missing order there is no type to name, and the
    // text begins with the blank after it.
    const Caso casos[] = {
        {99999991, " não cadastrado(a)!"},
        {baixado, "Não é possível Cancelar um(a) DAV (Pedido) já baixado(a)"},
        {compra, "Cancelamento de Pedido de Compra não implementado"},
        {cancelado, "Este(a) DAV (Pedido) já está cancelado(a)."},
    };
    for (const Caso& c : casos) {
        try {
            TBaseRoderad::CancelarPedido(c.id, false, Connection->Database(), Connection->Transaction());
            ADD_FAILURE() << "no error for " << c.id;
        } catch (const core::EAplicacaoLocalError& e) {
            EXPECT_EQ(e.what(), c.mensagem);
        }
    }
    EXPECT_EQ(rtl::Trim(ValorPadrao(rtl::Format("select status from roderad where id = %d", baixado)).AsString()), "B");
    // The left side counts within the caller's transaction, the right side outside it. Equal
    // counts mean the refused calls left no uncommitted history lines behind.
    EXPECT_EQ(ValorPadrao("select count(*) from roderad_hist").AsInteger(),
              ValorFora("select count(*) from roderad_hist").AsInteger());
}

TEST_F(TBaseRoderadTest, CancellingGivesBackTheReservationsCancelsOpenReceivablesAndDeletesPayments) {
    const std::string a = Produto(10), b = Produto(11);
    const int id = CriarPedido({.numero = 1234,
                                .itens = {{a, 3, 10}, {b, 2, 10}},
                                .titulos = {{"A", 0}, {"A", 0}},
                                .pagamentos = {{"03", 30}}});
    // Confirms the starting point: 3 of the 100 units are reserved, so 97 are available. Without
    // this the 100 expected after cancelling could mean that nothing had been reserved at all.
    ASSERT_DOUBLE_EQ(Disponivel(a), 97);
    TBaseRoderad::CancelarPedido(id, false, Connection->Database(), Connection->Transaction());
    Connection->Transaction().CommitRetaining();

    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), "C");
    // The change counter rises by exactly one, so the cancellation updates the order in a single
    // step as far as other readers of modify can tell.
    EXPECT_EQ(Contar(rtl::Format("select modify from roderad where id = %d", id)), 1);
    EXPECT_DOUBLE_EQ(Disponivel(a), 100);
    EXPECT_DOUBLE_EQ(Reservado(a), 0);
    EXPECT_DOUBLE_EQ(Disponivel(b), 100);
    EXPECT_DOUBLE_EQ(ReservadoTotal(b), 0);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from estoq_reserv where pedido_id = %d", id)), 0);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'C'", id)), 2);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad_pgtos where pedido_id = %d", id)), 0);
    EXPECT_EQ(Texto(rtl::Format("select observacoes from roderad_hist where pedido_id = %d", id)),
              "DAV (PEDIDO) CANCELADO(A)");
    EXPECT_EQ(Texto(rtl::Format("select status from roderad_hist where pedido_id = %d", id)), "C");
    // Each receivable leaves its own log line, so the two open ones give two lines. The text
    // begins with the order id followed by a slash, which keeps an id from matching a longer one.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from log_sys where tipo = '06' and observacoes starting with "
                                 "'Titulo Cancelado CR.N° Doc: %d/'",
                                 id)),
              2);
    EXPECT_EQ(Texto(rtl::Format("select observacoes from log_sys where tipo = '06' and observacoes starting with "
                                "'DAV (Pedido) Cancelado: ID: %.10d'",
                                id)),
              rtl::Format("DAV (Pedido) Cancelado: ID: %.10d  /  Numero:DAV0000001234  /  Cliente: CLIENTE 1  /  "
                          "Emissão: 05/03/2024  /  Valor: 150,50",
                          id));
}

TEST_F(TBaseRoderadTest, ASettledReceivableStopsTheCancellationWithNothingChanged) {
    const std::string a = Produto(12);
    // The settled receivable is the second, so the refusal must name it as number 2. The first is
    // open and would be cancelled if the rows were changed one by one as they are checked.
    const int id = CriarPedido({.itens = {{a, 4, 10}}, .titulos = {{"A", 0}, {"B", 50}}});
    try {
        TBaseRoderad::CancelarPedido(id, false, Connection->Database(), Connection->Transaction());
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()), rtl::Format("Não é possível cancelar o(a) DAV (Pedido): o título Nº %d/2 já "
                                                     "foi baixado (pago). Estorne a baixa do título e tente novamente.",
                                                     id));
    }
    // Nothing changed, even before the caller rolls back.
    EXPECT_EQ(rtl::Trim(ValorPadrao(rtl::Format("select status from roderad where id = %d", id)).AsString()), "P");
    // One receivable is still open and, below, the 4 units are still reserved: the check on
    // settled receivables comes before the first write, so the caller has nothing to undo.
    EXPECT_EQ(ValorPadrao(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'A'", id))
                  .AsInteger(),
              1);
    EXPECT_DOUBLE_EQ(
        ValorPadrao("select nestoqreserv from produtos_estoque where setor_id = 1 and acodproduto = '" + a + "'")
            .AsDouble(),
        4);
}

TEST_F(TBaseRoderadTest, CancellingAnInvoicedOrderReturnsItsStockOnlyWhenAwaitingUnification) {
    const std::string a = Produto(13);
    // Neither order holds reservations, since invoiced goods have left the stock. Both sell the
    // same product, in the different quantities 5 and 7, so the final stock tells which of them
    // was returned.
    const int aguardando =
        CriarPedido({.numero = 4321, .status = "U", .faturado = true, .itens = {{a, 5, 10}}, .reservar = false});
    const int outro = CriarPedido({.status = "P", .faturado = true, .itens = {{a, 7, 10}}, .reservar = false});
    TBaseRoderad::CancelarPedido(aguardando, false, Connection->Database(), Connection->Transaction());
    TBaseRoderad::CancelarPedido(outro, false, Connection->Database(), Connection->Transaction());
    Connection->Transaction().CommitRetaining();
    // 100 + 5 = 105: only the order awaiting unification gives its goods back. Returning both
    // would make 112, and the 7 alone 107.
    EXPECT_DOUBLE_EQ(Disponivel(a), 105);
    EXPECT_EQ(Texto("select aobservacao from movestoq where acodproduto = '" + a + "' and atipomov <> 'I'"),
              "CANC. OF. PED. Nº 0000004321");
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", outro)), "C");
}

// ---------------------------------------------------------------- reversing

TEST_F(TBaseRoderadTest, ReversingDeletesUnsettledReceivablesKeepsSettledOnesAndRebuildsReservations) {
    const std::string a = Produto(20);
    // One receivable in each state shows the rule: the open and the cancelled one are deleted,
    // while the settled one stays because money was received for it.
    const int id = CriarPedido(
        {.status = "P", .itens = {{a, 6, 10}}, .titulos = {{"A", 0}, {"C", 0}, {"B", 50}}, .pagamentos = {{"03", 40}}});
    // Gives the order an invoice flag and a link that the reversal has to take back. The row goes
    // through a separate statement because it must be in place before the object opens the order.
    ExecutarFora(rtl::Format("update roderad set lfaturado = 'T', nota_id = 77 where id = %d", id));
    TRoderad pedido(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(pedido.Localizar(id));
    pedido.Estornar(false);
    // The log line of the reversal is committed at once.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from log_sys where tipo = '05' and observacoes starting with 'DAV "
                                 "(Pedido) Estornado: ID: %d  /'",
                                 id)),
              1);
    Connection->Transaction().CommitRetaining();

    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), "A");
    EXPECT_EQ(Texto(rtl::Format("select lfaturado from roderad where id = %d", id)), "F");
    EXPECT_TRUE(ValorFora(rtl::Format("select nota_id from roderad where id = %d", id)).IsNull());
    EXPECT_EQ(Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d", id)), 1);
    EXPECT_EQ(Texto(rtl::Format("select status from contasreceber where pedido_id = %d", id)), "B");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad_pgtos where pedido_id = %d", id)), 0);
    // The order already held 6 units, and the reversal releases them before reserving again.
    // Reserved stays at 6 and available at 94; reserving on top would give 12 and 88.
    EXPECT_DOUBLE_EQ(Disponivel(a), 94);
    EXPECT_DOUBLE_EQ(Reservado(a), 6);
    EXPECT_EQ(Contar(rtl::Format("select quant from estoq_reserv where pedido_id = %d", id)), 6);
    EXPECT_EQ(Texto(rtl::Format("select observacoes from roderad_hist where pedido_id = %d", id)),
              "DAV (PEDIDO) ESTORNADO(A)");
    // Two lines for two deleted receivables, the open and the cancelled one. The settled one is
    // kept and gets no such line.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from log_sys where tipo = '03' and observacoes starting with "
                                 "'Titulo Excluído CR.N° Doc: %d/'",
                                 id)),
              2);
}

TEST_F(TBaseRoderadTest, ReversingRefusesOpenSettledAndInvoicedOrders) {
    const int aberto = CriarPedido({.status = "A"});
    const int baixado = CriarPedido({.status = "B"});
    const int comNota = CriarPedido({.status = "P"});
    // The invoice is tied to the order by pedido_id, and its number is what the message has to
    // quote, so that the clerk knows which document stands in the way.
    ExecutarFora(rtl::Format("insert into notas (documento, pedido_id, astatus) values ('000123', %d, 'C')", comNota));
    struct Caso {
        int id;
        std::string mensagem;
    };
    const Caso casos[] = {
        {aberto, "Não é possível estornar um Pedido/OS já em aberto"},
        {baixado, "Não é possível estornar um Pedido/OS já baixado"},
        {comNota,
         "Não é possivel estornar um Pedido/OS que tenha gerado uma nota fiscal N° '000123'. \r Por favor, "
         "exclua a nota ou faça outro pedido e tente novamente"},
    };
    for (const Caso& c : casos) {
        TRoderad pedido(BancoPadrao(), TransacaoPadrao());
        ASSERT_TRUE(pedido.Localizar(c.id));
        try {
            pedido.Estornar(false);
            ADD_FAILURE() << "no error for " << c.id;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.what(), c.mensagem);
        }
    }
    // The log line of a reversal is committed at once, so it would outlast a rollback. The refusal
    // must therefore come before it is written. The blank after the id keeps order 12 from
    // matching a line on order 120.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from log_sys where tipo = '05' and observacoes containing 'ID: %d '",
                                 comNota)),
              0);
    TRoderad pedido(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(pedido.Localizar(baixado));
    // The argument true allows the reversal of a settled order, which false refuses. It goes back
    // a single step, to P, and not to open. Nothing is committed yet, hence the read in the
    // default transaction.
    pedido.Estornar(true);
    EXPECT_EQ(rtl::Trim(ValorPadrao(rtl::Format("select status from roderad where id = %d", baixado)).AsString()), "P");
}

// An order a merge took into another one is not reversed: the goods stay on
// the order that merged it alone, and the clerk reads which one that is.
TEST_F(TBaseRoderadTest, ReversingAnOrderMergedIntoAnotherIsRefusedNamingThatOrder) {
    const std::string a = Produto(40);
    // The merged order is cancelled and holds no reservation; the merging one below holds the unit
    // of the same product. A reversal that went through would reserve that unit twice.
    const int mesclado = CriarPedido({.numero = 3, .status = "C", .itens = {{a, 1, 10}}, .reservar = false});
    const int unificador = CriarPedido({.numero = 61, .tipo = "P", .status = "P", .itens = {{a, 1, 10}}});
    // pedido_id is the order that took the goods over and pedido_id_orig the one merged into it.
    // This link is what sets the order apart from one that was simply cancelled.
    ExecutarFora(rtl::Format("insert into roderad_unificados (pedido_id, pedido_id_orig) values (%d, %d)", unificador,
                             mesclado));
    TRoderad pedido(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(pedido.Localizar(mesclado));
    std::string mensagem;
    try {
        pedido.Estornar(false);
    } catch (const core::EValidationError& e) {
        mensagem = e.what();
    }
    // Committing after the refusal brings to light anything it might have written before throwing;
    // a rollback would hide it.
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(
        mensagem,
        "Não é possível estornar este pedido: ele foi unificado no PV Nº 0000000061, que ficou com os seus itens.");
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", mesclado)), "C");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from estoq_reserv where pedido_id = %d", mesclado)), 0);
    EXPECT_DOUBLE_EQ(Reservado(a), 1) << "only the order that merged it holds the unit";
    EXPECT_EQ(Contar(rtl::Format("select count(*) from log_sys where tipo = '05' and observacoes containing 'ID: %d '",
                                 mesclado)),
              0);
    // The order that merged it is reversed as any other.
    TRoderad outro(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(outro.Localizar(unificador));
    outro.Estornar(false);
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", unificador)), "A");
    // Releasing and reserving again leaves the figure at 1. It would be 0 if the reservation were
    // not retaken and 2 if the old one were not released.
    EXPECT_DOUBLE_EQ(Reservado(a), 1);
}

// A reversal takes reservations again only for the types that hold them: a
// quote's reserves nothing and is not refused for want of stock, a DAV's
// still is.
TEST_F(TBaseRoderadTest, ReversingReservesOnlyForTheTypesThatHoldReservations) {
    struct Caso {
        const char* nome;
        std::string tipo;
        int produto;
        double estoque;
        bool estornado;
        double reservado;
    };
    // Quote and DAV each meet stock and no stock. The quote is reversed in both cases with nothing
    // reserved, and the DAV for 2 units passes with 100 in stock and is refused with 0.
    const Caso casos[] = {
        {"quote, stock enough", "O", 41, 100, true, 0},
        {"quote, no stock", "O", 42, 0, true, 0},
        {"DAV, stock enough", "V", 43, 100, true, 2},
        {"DAV, no stock", "V", 44, 0, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string p = Produto(c.produto);
        // The stock figure is held per sector and also on the product itself, so both are set to
        // the same number before the order is made.
        ExecutarFora(rtl::Format("update produtos_estoque set nestoqatual = %d where acodproduto = '%s'",
                                 static_cast<int>(c.estoque), p));
        ExecutarFora(rtl::Format("update produtos set nestoqatual = %d where acodproduto = '%s'",
                                 static_cast<int>(c.estoque), p));
        const int id = CriarPedido({.tipo = c.tipo, .status = "C", .itens = {{p, 2, 10}}, .reservar = false});
        TRoderad pedido(BancoPadrao(), TransacaoPadrao());
        ASSERT_TRUE(pedido.Localizar(id));
        bool recusado = false;
        try {
            pedido.Estornar(false);
            Connection->Transaction().CommitRetaining();
        } catch (const std::exception&) {
            recusado = true;
            // A refusal may come after part of the work was done in the default transaction.
            // Rolling back drops it, so that the reads below and the next case start from
            // committed data only.
            Connection->Transaction().RollbackRetaining();
        }
        EXPECT_EQ(!recusado, c.estornado);
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), c.estornado ? "A" : "C");
        EXPECT_DOUBLE_EQ(Reservado(p), c.reservado);
        // For the DAV with stock this is 100 - 2 = 98. In the other cases nothing is reserved and
        // the stock must be exactly as it was set.
        EXPECT_DOUBLE_EQ(Disponivel(p), c.estoque - c.reservado);
        EXPECT_EQ(Contar(rtl::Format("select count(*) from estoq_reserv where pedido_id = %d", id)),
                  c.reservado > 0 ? 1 : 0);
    }
}

// ---------------------------------------------------------------- separation and conference

TEST_F(TBaseRoderadTest, SeparationAndConferenceMoveOnlyFromTheExpectedStatus) {
    CriarPedido({.numero = 9001, .status = "S"});
    TBaseRoderad::IniciarSeparacao("V", 9001, 11, Connection->Database(), Connection->Transaction());
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Texto("select status from roderad where numero = 9001"), "O");
    EXPECT_EQ(Contar("select cd_usu_sep from roderad where numero = 9001"), 11);
    EXPECT_EQ(Texto("select first 1 h.observacoes from roderad_hist h join roderad r on r.id = h.pedido_id where "
                    "r.numero = 9001 order by row_id desc"),
              "SEPARAÇÃO DE PEÇAS INICIADA");

    struct Caso {
        void (*operacao)();
        std::string mensagem;
    };
    // The order now has status O, which none of these four operations starts from. Each has its
    // own sentence for the status it wanted, followed by the order's number and its actual status.
    // The lambdas capture nothing, as a plain function pointer requires.
    const Caso casos[] = {
        {[] { TBaseRoderad::IniciarSeparacao("V", 9001, 11, Connection->Database(), Connection->Transaction()); },
         "O Pedido/OS informado não está Aguardando Separação: o DAV Nº 0000009001 está em separação e não pode ser "
         "posto em separação."},
        {[] { TBaseRoderad::IniciarConferencia("V", 9001, 11, Connection->Database(), Connection->Transaction()); },
         "O Pedido/OS informado não está Faturado: o DAV Nº 0000009001 está em separação e não pode ser posto em "
         "conferência."},
        {[] {
             TBaseRoderad::ConcluirConferencia("V", 9001, 11, false, "", Connection->Database(),
                                               Connection->Transaction());
         },
         "O Pedido/OS informado não está Em Conferência: o DAV Nº 0000009001 está em separação e não pode ser "
         "conferido."},
        {[] { TBaseRoderad::ConcluirProcesso("V", 9001, 11, 0, Connection->Database(), Connection->Transaction()); },
         "O Pedido/OS informado não está Aguardando Entrega: o DAV Nº 0000009001 está em separação e não pode ser "
         "concluído."},
    };
    for (const Caso& c : casos) {
        try {
            c.operacao();
            ADD_FAILURE() << "no error: " << c.mensagem;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.what(), c.mensagem);
        }
    }
    EXPECT_EQ(rtl::Trim(ValorPadrao("select status from roderad where numero = 9001").AsString()), "O");

    // With the problem flag set the order does not move on to conference but to H, awaiting
    // changes. The text given goes to obs_ret and is also added to the history line.
    TBaseRoderad::ConcluirSeparacao("V", 9001, 11, true, "FALTOU PEÇA", Connection->Database(),
                                    Connection->Transaction());
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Texto("select status from roderad where numero = 9001"), "H");
    EXPECT_EQ(Texto("select obs_ret from roderad where numero = 9001"), "FALTOU PEÇA");
    // Text and status are joined in the query, so the final H after PEÇA is the status recorded
    // with the history line and not part of the message.
    EXPECT_EQ(Texto("select first 1 h.observacoes || h.status from roderad_hist h join roderad r on r.id = h.pedido_id "
                    "where r.numero = 9001 order by row_id desc"),
              "SEPARAÇÃO CONCLUÍDA COM PROBLEMA: FALTOU PEÇAH");
}

TEST_F(TBaseRoderadTest, EndingAConferenceWithAProblemLeavesTheOrderWaitingForChanges) {
    CriarPedido({.numero = 9101, .tipo = "P", .status = "R"});
    TBaseRoderad::ConcluirConferencia("P", 9101, 5, true, "VOLUME AVARIADO", Connection->Database(),
                                      Connection->Transaction());
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Texto("select status from roderad where numero = 9101"), "H");
    EXPECT_EQ(Texto("select obs_ret from roderad where numero = 9101"), "VOLUME AVARIADO");
    // The end of the conference is stamped even though it ended with a problem.
    EXPECT_FALSE(ValorFora("select dt_fim_cnf from roderad where numero = 9101").IsNull());
    EXPECT_EQ(Texto("select first 1 h.status from roderad_hist h join roderad r on r.id = h.pedido_id where r.numero "
                    "= 9101 order by row_id desc"),
              "S");

    CriarPedido({.numero = 9102, .tipo = "T", .status = "T"});
    // The delivery date passed in is the one stored, whatever the day on which the test runs. The
    // order has type T and also status T, two separate columns that happen to share the letter.
    TBaseRoderad::ConcluirProcesso("T", 9102, 5, rtl::EncodeDate(2024, 5, 6), Connection->Database(),
                                   Connection->Transaction());
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Texto("select status from roderad where numero = 9102"), "N");
    EXPECT_EQ(
        rtl::FormatDateTime("dd/mm/yyyy", ValorFora("select data_entrg from roderad where numero = 9102").AsDateTime()),
        "06/05/2024");
    try {
        TBaseRoderad::ConcluirProcesso("V", 424242, 5, 0, Connection->Database(), Connection->Transaction());
        FAIL() << "no error";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Pedido/OS não cadastrado(a) (0000424242)");
    }
}

TEST_F(TBaseRoderadTest, VerificarDAVFinalizadoAcceptsOnlyFinishedStatuses) {
    // A new order is made for every status, so no case depends on what an earlier one left behind.
    for (const char* s : {"B", "P", "U", "E", "T", "N"})
        EXPECT_NO_THROW(TBaseRoderad::VerificarDAVFinalizado(CriarPedido({.status = s}), Connection->Database(),
                                                             Connection->Transaction()))
            << s;
    for (const char* s : {"A", "C", "S", "X"})
        EXPECT_THROW(TBaseRoderad::VerificarDAVFinalizado(CriarPedido({.status = s}), Connection->Database(),
                                                          Connection->Transaction()),
                     core::EValidationError)
            << s;
    // An order that does not exist is refused with the same exception type as an unfinished one,
    // so a caller that catches EValidationError covers both.
    EXPECT_THROW(TBaseRoderad::VerificarDAVFinalizado(99999992, Connection->Database(), Connection->Transaction()),
                 core::EValidationError);
}

TEST_F(TBaseRoderadTest, OpenOrderTotalsCountOnlyOpenSalesOnCredit) {
    // A customer of its own keeps the orders planted for the usual test customers out of the
    // totals.
    ExecutarFora("insert into cliente (acodcliente, anome) values (30, 'CLIENTE TOTAIS')");
    const int a = CriarPedido({.status = "P", .clienteId = 30});       // 150,50
    CriarPedido({.tipo = "P", .status = "S", .clienteId = 30});        // 150,50
    CriarPedido({.status = "P", .clienteId = 30, .formaPgto = "00"});  // cash
    CriarPedido({.status = "A", .clienteId = 30});                     // not open
    CriarPedido({.tipo = "O", .status = "P", .clienteId = 30});        // a quote
    // A down payment of 50 makes value and balance differ: the value stays at 150.50 + 150.50 =
    // 301, while the balance is 301 - 50 = 251.
    ExecutarFora(rtl::Format("update roderad set nvalor_ent = 50 where id = %d", a));
    db::Database& banco = Connection->Database();
    db::Transaction& tx = Connection->Transaction();
    EXPECT_DOUBLE_EQ(TBaseRoderad::GetValorEmAberto(banco, tx, 30), 301.0);
    EXPECT_EQ(TBaseRoderad::GetQtdeRoderadEmAberto(banco, tx, 30), 2);
    EXPECT_DOUBLE_EQ(TBaseRoderad::GetSaldoEmAberto(banco, tx, 30), 251.0);
    // The last argument leaves one order out of the sum. Without order a, whose balance is 100.50,
    // the 150.50 of the other remains.
    EXPECT_DOUBLE_EQ(TBaseRoderad::GetSaldoEmAberto(banco, tx, 30, a), 150.5);
    EXPECT_DOUBLE_EQ(TBaseRoderad::GetValorEmAberto(banco, tx, 31), 0.0);
}

// ---------------------------------------------------------------- inbound goods checking

class TWmsFalso : public IWmsConferenciaMercadoriasServicos {
public:
    // Answers by the link id alone: CONF-OK is finished, any other text is still waiting, and an
    // empty or blank id is an error.
    bool VerificarConferenciaEntrada(const std::string& id) override {
        if (rtl::Trim(id).empty())
            throw core::EValidationError("Erro: O id de vinculação do item com o servidor wms não foi informado");
        return id == "CONF-OK";
    }
    void ObterOuCriarProduto(const std::string&, const std::string&, std::string&, const std::string&,
                             const std::string&) override {}
    void AtualizarProduto(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
};

TEST_F(TBaseRoderadTest, InboundCheckingMarksFinishedItemsAndCountsTheWaitingOnes) {
    std::shared_ptr<core::IBundle> recebida;
    std::shared_ptr<IConnectionSession> sessaoRecebida;
    // The factory keeps what it was called with, so the test can check that the address, the key
    // and the session reach the service. It captures locals by reference and is therefore taken
    // out again at the end.
    RegistrarWmsConferenciaMercadoriasServicos(
        [&](const std::shared_ptr<IConnectionSession>& sessao, const std::shared_ptr<core::IBundle>& cfg) {
            recebida = cfg;
            sessaoRecebida = sessao;
            return std::make_shared<TWmsFalso>();
        });
    const auto sessao = Connection->SessaoPadrao();
    // Two items have status F and can be checked. The third keeps the helper's status and must
    // appear in neither count, which is why the results are 1 and 1.
    const int id = CriarPedido(
        {.itens = {{Produto(30), 1, 1, "F"}, {Produto(31), 1, 1, "F"}, {Produto(32), 1, 1}}, .reservar = false});
    ExecutarFora(
        rtl::Format("update itemspedido set conferencia_id_ent_wms = 'CONF-OK' where pedido_id = %d and "
                    "item_id = 1",
                    id));
    ExecutarFora(
        rtl::Format("update itemspedido set conferencia_id_ent_wms = 'CONF-AG' where pedido_id = %d and "
                    "item_id = 2",
                    id));
    // Both counters start at -1, so a result of 0 could not be confused with a counter the call
    // never set.
    std::int32_t conferidos = -1, aguardando = -1;
    EXPECT_TRUE(
        TBaseRoderad::CancelarItensConferenciaWMS(sessao, "http://127.0.0.1:9/", "chave", id, conferidos, aguardando));
    EXPECT_EQ(conferidos, 1);
    EXPECT_EQ(aguardando, 1);
    ASSERT_TRUE(recebida);
    EXPECT_EQ(recebida->GetString("server.end_point"), "http://127.0.0.1:9/");
    EXPECT_EQ(recebida->GetString("server.api_key"), "chave");
    EXPECT_EQ(sessaoRecebida, sessao);
    // Nothing is committed by the test before these reads, so the operation commits its own work
    // in the session it was given. The finished item becomes C and the waiting one keeps F for a
    // later run.
    EXPECT_EQ(Texto(rtl::Format("select status from itemspedido where pedido_id = %d and item_id = 1", id)), "C");
    EXPECT_EQ(Texto(rtl::Format("select status from itemspedido where pedido_id = %d and item_id = 2", id)), "F");

    // An item without a link id stops the processing: nothing of it is kept.
    const int semId = CriarPedido({.itens = {{Produto(33), 1, 1, "F"}}, .reservar = false});
    // The item was given no link id, so the fake throws and the error must reach the caller
    // instead of being counted as waiting.
    EXPECT_THROW(TBaseRoderad::CancelarItensConferenciaWMS(sessao, "http://127.0.0.1:9/", "chave", semId, conferidos,
                                                           aguardando),
                 core::EValidationError);
    RegistrarWmsConferenciaMercadoriasServicos({});
}

// ---------------------------------------------------------------- two stations at once

// A station of its own: an attachment and a read_committed / rec_version /
// nowait transaction, as every station of the store works.
struct TEstacao {
    // Declared before tx because the transaction is built on this attachment. Members are
    // destroyed in reverse order, so the transaction also ends while its connection still exists.
    std::unique_ptr<db::Database> banco = PedidosTest::Db().Connect();
    // With nowait, a write to a row that another station has changed and not committed fails at
    // once instead of waiting for it. The tests below depend on this to have two stations in
    // conflict within a single thread.
    db::Transaction tx{*banco, {"read_committed", "rec_version", "nowait"}};
    TEstacao() { tx.Start(); }
};

enum class TOperacao { Cancelar, Estornar, Baixar };

// Runs the operation in the station's transaction (not committed).
void Executar(TOperacao op, int pedidoId, TEstacao& e) {
    switch (op) {
        case TOperacao::Cancelar:
            TBaseRoderad::CancelarPedido(pedidoId, false, *e.banco, e.tx);
            break;
        // Reversing works on an open order, so the station builds its own object on its own
        // connection and transaction. The object is gone when the case ends, while the change
        // stays pending in e.tx.
        case TOperacao::Estornar: {
            TRoderad pedido(e.banco.get(), &e.tx);
            if (!pedido.Localizar(pedidoId)) throw core::ERecNotFoundError("Pedido/OS não cadastrado!");
            pedido.Estornar(false);
            break;
        }
        case TOperacao::Baixar: {
            // The till settles an order awaiting payment and its receivables,
            // the order first, with the expected status in the statement.
            db::Statement st(*e.banco, e.tx, "update pedidos set status = 'B' where id = :id and status = 'P'");
            st.SetParam("id", pedidoId);
            try {
                st.Execute();
            } catch (const db::EDatabaseError& erro) {
                // The row is held by another station's uncommitted change. This is reported in the
                // same way as a wrong status, so callers see one kind of refusal; any other
                // database error goes on unchanged.
                if (erro.IsUpdateConflict())
                    throw EEstadoPedidoInesperado("O Pedido/OS informado não está Aguardando pagamento");
                throw;
            }
            // No conflict but no row either: another station has already committed a change and
            // the status is no longer P. The condition in the statement makes test and change one
            // step.
            if (st.RowsAffected() != 1)
                throw EEstadoPedidoInesperado("O Pedido/OS informado não está Aguardando pagamento");
            // Reached only once this transaction holds the order, so another station cannot cancel
            // or reverse it while its receivables are being settled.
            db::Statement cr(*e.banco, e.tx,
                             "update contasreceber set status = 'B', valor_pago = valor_nominal where pedido_id = :id "
                             "and status = 'A'");
            cr.SetParam("id", pedidoId);
            cr.Execute();
            break;
        }
    }
}

class TBaseRoderadConcorrenciaTest : public PedidosTest {
protected:
    // An order awaiting payment with two reserved items and two open receivables.
    int NovoPedido(const std::string& a, const std::string& b) {
        return CriarPedido({.status = "P",
                            .itens = {{a, 2, 10}, {b, 3, 10}},
                            .titulos = {{"A", 0}, {"A", 0}},
                            .pagamentos = {{"03", 100}}});
    }

    // Stock, reservations and receivables agree with the order's final status.
    void VerificarConsistencia(int id, const std::string& a, const std::string& b) {
        const std::string status = Texto(rtl::Format("select status from roderad where id = %d", id));
        for (const std::string& p : {a, b}) {
            // Cancelling, reversing and settling here move units only between available and
            // reserved, so the two always add up to 100. The reserved figure must also agree
            // between the sector, the product and the reservation rows.
            EXPECT_DOUBLE_EQ(Disponivel(p) + Reservado(p), 100) << p;
            EXPECT_DOUBLE_EQ(Reservado(p), ReservadoTotal(p)) << p;
            EXPECT_DOUBLE_EQ(
                Reservado(p),
                ValorFora("select coalesce(sum(quant), 0) from estoq_reserv where acodproduto = '" + p + "'")
                    .AsDouble())
                << p;
        }
        // One row per reserved item, so an order from NovoPedido has two while it holds its goods
        // and none once it has released them.
        const int reservas = Contar(rtl::Format("select count(*) from estoq_reserv where pedido_id = %d", id));
        const int abertos =
            Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'A'", id));
        const int cancelados =
            Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'C'", id));
        const int baixados =
            Contar(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'B'", id));
        // The final status decides what must be found. Cancelled: no reservations and both
        // receivables cancelled. Open again: two reservations and no receivables left. Settled:
        // both receivables settled and the reservations still there, because Baixar does not touch
        // them. Any other status means that a station left its work half done.
        if (status == "C") {
            EXPECT_EQ(reservas, 0);
            EXPECT_EQ(cancelados, 2);
        } else if (status == "A") {
            EXPECT_EQ(reservas, 2);
            EXPECT_EQ(abertos + cancelados + baixados, 0);
        } else if (status == "B") {
            EXPECT_EQ(reservas, 2);
            EXPECT_EQ(baixados, 2);
        } else {
            ADD_FAILURE() << "status " << status;
        }
    }
};

TEST_F(TBaseRoderadConcorrenciaTest, AStationThatFindsTheOrderTakenByAnotherChangesNothing) {
    struct Caso {
        TOperacao primeira, segunda;
    };
    const Caso casos[] = {
        {TOperacao::Cancelar, TOperacao::Cancelar}, {TOperacao::Cancelar, TOperacao::Estornar},
        {TOperacao::Estornar, TOperacao::Cancelar}, {TOperacao::Estornar, TOperacao::Estornar},
        {TOperacao::Baixar, TOperacao::Cancelar},   {TOperacao::Baixar, TOperacao::Estornar},
        {TOperacao::Cancelar, TOperacao::Baixar},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // Each case takes two fresh products: 40 and 41 for the first, 42 and 43 for the next, up
        // to 52 and 53. A reservation left by one case cannot hide an error in another.
        const std::string a = Produto(40 + 2 * n), b = Produto(41 + 2 * n);
        ++n;
        const int id = NovoPedido(a, b);
        // Both transactions are open before either one writes. Everything runs in one thread, so
        // the second station must fail at once: if it waited for the first, the commit that frees
        // it would never be reached.
        TEstacao primeira, segunda;
        Executar(c.primeira, id, primeira);
        try {
            Executar(c.segunda, id, segunda);
            ADD_FAILURE() << "the second station went on (case " << n << ")";
        } catch (const EEstadoPedidoInesperado& e) {
            // The sentence is the same for all pairs, whichever operation comes second, since all
            // three start from an order awaiting payment.
            EXPECT_EQ(std::string(e.what()), "O Pedido/OS informado não está Aguardando pagamento") << n;
        }
        // The second station gives up its work first, and then the first commits. The consistency
        // check thus sees the result of one operation alone.
        segunda.tx.Rollback();
        primeira.tx.Commit();
        VerificarConsistencia(id, a, b);
    }
}

TEST_F(TBaseRoderadConcorrenciaTest, OfTwoStationsChangingTheSameOrderAtOnceExactlyOneSucceeds) {
    // Asked for once here, before any thread starts, so the two stations do not both make the
    // first call.
    core::GetLogger();
    const std::pair<TOperacao, TOperacao> pares[] = {
        {TOperacao::Cancelar, TOperacao::Cancelar},
        {TOperacao::Cancelar, TOperacao::Estornar},
        {TOperacao::Cancelar, TOperacao::Baixar},
        {TOperacao::Estornar, TOperacao::Baixar},
    };
    int n = 0;
    for (int rodada = 0; rodada < 3; ++rodada) {
        for (const auto& [op1, op2] : pares) {
            // Runs alternate between products 56/57 and 58/59, so reservations of earlier settled
            // orders may still exist. This is why the consistency check compares sums per product
            // and counts rows per order.
            const std::string a = Produto(56 + (n % 2) * 2), b = Produto(57 + (n % 2) * 2);
            ++n;
            const int id = NovoPedido(a, b);
            // The counters are atomic because both threads raise them. The error text is not, so
            // it is written under the mutex, and it is read without it only after both threads
            // have been joined.
            std::atomic<int> sucessos{0}, foraDoEstado{0}, outros{0};
            std::string outroErro;
            // Both stations start their transactions, try their change, and
            // only then commit: neither can see the other's result as already
            // settled, so the two changes truly overlap on every run.
            std::barrier largada(2), tentaram(2);
            std::mutex mutexErro;
            auto estacao = [&](TOperacao op) {
                TEstacao e;
                largada.arrive_and_wait();
                bool alterou = false;
                try {
                    Executar(op, id, e);
                    alterou = true;
                } catch (const EEstadoPedidoInesperado&) {
                    ++foraDoEstado;
                } catch (const std::exception& erro) {
                    std::lock_guard lk(mutexErro);
                    outroErro = erro.what();
                    ++outros;
                }
                // Reached after success and after failure alike, because both outcomes are caught
                // above. A station that left without arriving would keep the other one waiting
                // here for good.
                tentaram.arrive_and_wait();
                if (!alterou) {
                    // The losing station ends its transaction without writing anything, so that
                    // the check afterwards finds the winner's work only.
                    e.tx.Rollback();
                    return;
                }
                // A change that went through can still fail on commit, and then it counts as an
                // error and not as a success.
                try {
                    e.tx.Commit();
                    ++sucessos;
                } catch (const std::exception& erro) {
                    std::lock_guard lk(mutexErro);
                    outroErro = erro.what();
                    ++outros;
                }
            };
            std::thread t1(estacao, op1), t2(estacao, op2);
            t1.join();
            t2.join();
            // The station that comes second finds the order held by the
            // other's uncommitted change and gives up.
            EXPECT_EQ(sucessos.load(), 1) << "round " << n << ": " << outroErro;
            // The loser is usually refused over the order's status, but it may also meet the
            // conflict elsewhere and get a database error. Either is accepted, as long as exactly
            // one station fails.
            EXPECT_EQ(foraDoEstado.load() + outros.load(), 1) << outroErro;
            VerificarConsistencia(id, a, b);
        }
    }
}

// The picking and conference steps work in the station's transaction they are
// given: nothing shows outside it until it commits, and the finished check
// read in it sees its own change.
TEST_F(TBaseRoderadTest, StepsRunInTheStationTransactionTheyAreGiven) {
    const int id = CriarPedido({.numero = 9201, .status = "S"});
    TEstacao estacao;
    TBaseRoderad::IniciarSeparacao("V", 9201, 11, *estacao.banco, estacao.tx);
    EXPECT_EQ(Texto("select status from roderad where numero = 9201"), "S") << "not committed yet";
    // This step finds the order in picking although nothing is committed, because it runs in the
    // transaction that made the change. From S the four steps pass through O, F and R and end at
    // P.
    TBaseRoderad::ConcluirSeparacao("V", 9201, 11, false, "", *estacao.banco, estacao.tx);
    TBaseRoderad::IniciarConferencia("V", 9201, 11, *estacao.banco, estacao.tx);
    TBaseRoderad::ConcluirConferencia("V", 9201, 11, false, "", *estacao.banco, estacao.tx);
    EXPECT_NO_THROW(TBaseRoderad::VerificarDAVFinalizado(id, *estacao.banco, estacao.tx));
    // Outside the station the order still has status S, which does not count as finished, so the
    // same check gives the opposite answer until the commit.
    EXPECT_THROW(TBaseRoderad::VerificarDAVFinalizado(id, Connection->Database(), Connection->Transaction()),
                 core::EValidationError)
        << "another transaction still sees the order waiting";
    estacao.tx.Commit();
    EXPECT_EQ(Texto("select status from roderad where numero = 9201"), "P");
    // One history line per step, four in all, which appear together with the status once the
    // station commits.
    EXPECT_EQ(ValorFora(rtl::Format("select count(*) from roderad_hist where pedido_id = %d", id)).AsInteger(), 4);
}

// Each warehouse step asks the gate for the order under its lock in the
// station's transaction: an order another station's change holds at that
// moment is refused in words, and one another station cancelled is refused
// saying so; neither refusal writes anything, even once the station commits.
TEST_F(TBaseRoderadTest, WarehouseStepsAskTheGateUnderTheOrdersLock) {
    struct Caso {
        const char* status;
        void (*etapa)(std::int32_t numero, TEstacao& e);
        const char* frase;
        const char* participio;
    };
    // Each row has the status its step starts from, so the order would be accepted if no other
    // station held it. The phrase opens the refusal over a wrong status, and the participle ends
    // both kinds of message.
    const Caso casos[] = {
        {"S", [](std::int32_t n, TEstacao& e) { TBaseRoderad::IniciarSeparacao("V", n, 11, *e.banco, e.tx); },
         "O Pedido/OS informado não está Aguardando Separação", "posto em separação"},
        {"O",
         [](std::int32_t n, TEstacao& e) { TBaseRoderad::ConcluirSeparacao("V", n, 11, false, "", *e.banco, e.tx); },
         "O Pedido/OS informado não está Em Separação", "separado"},
        {"F", [](std::int32_t n, TEstacao& e) { TBaseRoderad::IniciarConferencia("V", n, 11, *e.banco, e.tx); },
         "O Pedido/OS informado não está Faturado", "posto em conferência"},
        {"R",
         [](std::int32_t n, TEstacao& e) { TBaseRoderad::ConcluirConferencia("V", n, 11, false, "", *e.banco, e.tx); },
         "O Pedido/OS informado não está Em Conferência", "conferido"},
        {"T", [](std::int32_t n, TEstacao& e) { TBaseRoderad::ConcluirProcesso("V", n, 11, 0, *e.banco, e.tx); },
         "O Pedido/OS informado não está Aguardando Entrega", "concluído"},
    };
    int numero = 9400;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.participio);
        const int id = CriarPedido({.numero = ++numero, .status = c.status, .reservar = false});
        auto historico = [id] {
            return ValorFora(rtl::Format("select count(*) from roderad_hist where pedido_id = %d", id)).AsInteger();
        };
        const int antes = historico();
        {
            TEstacao outra;
            // Any uncommitted change to the row is enough to hold it. Only the modify counter is
            // touched, so the status still fits the step and the refusal can come from nothing but
            // the lock.
            db::Statement st(*outra.banco, outra.tx,
                             rtl::Format("update roderad set modify = coalesce(modify, 0) + 1 where id = %d", id));
            st.Execute();
            TEstacao estacao;
            try {
                c.etapa(numero, estacao);
                ADD_FAILURE() << "the held order was changed";
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          rtl::Format("O DAV Nº %.10d está sendo alterado em outra estação neste momento e não foi %s: "
                                      "tente novamente em instantes.",
                                      numero, c.participio));
            }
            // Commits the refused station, so that anything it had written would become visible to
            // the checks below. The holder is rolled back, which leaves the order as it was
            // created.
            estacao.tx.Commit();
            outra.tx.Rollback();
        }
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), c.status);
        // The order is cancelled and committed outside the station, and nobody holds it any more.
        // The second refusal therefore comes from the status that the step reads.
        ExecutarFora(rtl::Format("update roderad set status = 'C' where id = %d", id));
        {
            TEstacao estacao;
            try {
                c.etapa(numero, estacao);
                ADD_FAILURE() << "the cancelled order was changed";
            } catch (const rtl::Exception& e) {
                const std::string texto = e.what();
                // rfind with position 0 tests only the start of the text. The beginning and the
                // end are compared, and what stands between them is left open.
                EXPECT_EQ(texto.rfind(rtl::Format("%s: o DAV Nº %.10d foi cancelado", c.frase, numero), 0), 0u)
                    << texto;
                const std::string fim = std::string(" e não pode ser ") + c.participio + ".";
                EXPECT_TRUE(texto.size() > fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0)
                    << texto;
            }
            estacao.tx.Commit();
        }
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), "C");
        // The count is the one taken before both attempts, so a line written by either refusal
        // would show here.
        EXPECT_EQ(historico(), antes) << "no history line";
    }
}

}  // namespace
}  // namespace brevanto
