/*
 * Checks the JSON that TMapper writes for the WMS and the records it reads back from WMS answers.
 * Requests are compared as whole dumped texts, so member order, number format and empty values
 * count as much as the values themselves. Answers are parsed from literals and handed to a mapper
 * with a fixed time zone, which turns the server's UTC times into local ones. The last test feeds
 * malformed answers and expects a JSON parse error instead of a half-filled record.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clients/uWmsClientImpl.h"
#include "clients/uWmsUtils.h"
#include "net/NetErrors.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace wms {
namespace {

using Json = TMapper::Json;
using rtl::EncodeDateTime;

// The request writers are called on TMapper itself and know no zone; the answer readers are called
// on mapper_, because their dates depend on it.
class WmsMapper : public ::testing::Test {
protected:
    // Dates read in a fixed zone, whatever the machine's.
    const TMapper mapper_{"America/Sao_Paulo"};
};

// A plain nlohmann::json sorts its keys, so this text holds only while TMapper::Json keeps
// insertion order. The order date is written exactly as given, 14:07:09, with no zone shift. Item
// numbers stay integers and keep their gaps (1, then 3), while a quantity of 1 is written as 1.0.
TEST_F(WmsMapper, PedidoNovoComMembrosNaOrdemDoServidor) {
    TWmsCreateOrderRequest r;
    r.orderNumber = "DAV0000001234";
    r.orderDate = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    r.customerExternalId = "1";
    r.customerName = "JOÃO DA SILVA";
    r.sellerName = "";
    r.deliveryType = "DELIVERY";
    r.items = {{1, "P0001", 2.5, "UN"}, {3, "P0002", 1, "CX"}};
    EXPECT_EQ(TMapper::CreateOrderRequestToJson(r).dump(),
              "{\"orderNumber\":\"DAV0000001234\",\"orderDate\":\"2024-03-05 14:07:09\",\"customerExternalId\":\"1\","
              "\"customerName\":\"JOÃO DA SILVA\",\"sellerName\":\"\",\"deliveryType\":\"DELIVERY\",\"items\":["
              "{\"itemNumber\":1,\"productSku\":\"P0001\",\"quantity\":2.5,\"stockUnit\":\"UN\"},"
              "{\"itemNumber\":3,\"productSku\":\"P0002\",\"quantity\":1.0,\"stockUnit\":\"CX\"}]}");
    // An order without items must still carry a list: a JSON value that was never filled would
    // dump as null.
    r.items.clear();
    EXPECT_EQ(TMapper::CreateOrderRequestToJson(r)["items"].dump(), "[]");
}

// Here itemNumber is a floating-point value, so item 4 goes out as 4.0, unlike the integer in a
// new order.
TEST_F(WmsMapper, AlteracaoDePedidoNumeraItensComoPontoFlutuante) {
    TWmsUpdateOrderRequest r{"1", "C", "V", "IN_STORE_PICKUP", {{"delete", 4, "P0004", 2, "UN"}}};
    EXPECT_EQ(TMapper::UpdateOrderRequestToJson(r).dump(),
              "{\"customerExternalId\":\"1\",\"customerName\":\"C\",\"sellerName\":\"V\",\"deliveryType\":"
              "\"IN_STORE_PICKUP\",\"itemsChanges\":[{\"operation\":\"delete\",\"itemNumber\":4.0,\"productSku\":"
              "\"P0004\",\"quantity\":2.0,\"stockUnit\":\"UN\"}]}");
    r.items.clear();
    EXPECT_EQ(TMapper::UpdateOrderRequestToJson(r)["itemsChanges"].dump(), "[]");
}

// An absent optional leaves its member out, while an empty string is sent as an empty text. Mixing
// the two up would either wipe a product's field or fail to clear it. A creation has no optionals
// and writes its four members.
TEST_F(WmsMapper, ProdutoAlteradoEscreveSoOsMembrosDados) {
    struct Caso {
        const char* nome;
        TWmsUpdateProductRequest r;
        const char* json;
    } casos[] = {
        {"nothing", {}, "{}"},
        {"name only", {std::nullopt, "X", std::nullopt, std::nullopt}, "{\"name\":\"X\"}"},
        {"empty texts are sent", {"", std::nullopt, "", std::nullopt}, "{\"sku\":\"\",\"partNumber\":\"\"}"},
        {"all four", {"S", "N", "P", "G"}, "{\"sku\":\"S\",\"name\":\"N\",\"partNumber\":\"P\",\"gtin14\":\"G\"}"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TMapper::UpdateProductRequestToJson(c.r).dump(), c.json);
    }
    EXPECT_EQ(TMapper::CreateProductRequestToJson({"S", "N", "P", "G"}).dump(),
              "{\"sku\":\"S\",\"name\":\"N\",\"partNumber\":\"P\",\"gtin14\":\"G\"}");
    EXPECT_EQ(TMapper::LoginRequestToJson({"ana", "x"}).dump(), "{\"login\":\"ana\",\"password\":\"x\"}");
}

TEST_F(WmsMapper, ConferenciaNovaComItem) {
    TWmsCreateOrderCheckingRequest r{"DAV0000000007", "INBOUND", {{2, "P0002", 3, "UN", "AVARIA"}}};
    EXPECT_EQ(TMapper::CreateOrderCheckingRequestToJson(r).dump(),
              "{\"orderNumber\":\"DAV0000000007\",\"orderCheckingType\":\"INBOUND\",\"items\":[{\"orderItemNumber\":2,"
              "\"productSku\":\"P0002\",\"quantity\":3.0,\"stockUnit\":\"UN\",\"notes\":\"AVARIA\"}]}");
}

// Both date forms, ISO with T and Z and the plain one with a space, are read as UTC. In March 2024
// São Paulo is three hours behind, so 14:07 becomes 11:07; in December 2018 daylight saving made
// it two, so 12:00 becomes 10:00. A missing partNumber and a null gtin14 both read as empty text.
TEST_F(WmsMapper, ProdutoLidoComDatasEmHoraLocal) {
    auto j = Json::parse(R"({"id":"p1","createdAt":"2024-03-05T14:07:09.000Z","updatedAt":"2018-12-15 12:00:00",
                             "sku":"P0001","name":"N","gtin14":null})");
    TWmsProduct p = mapper_.JsonToProduct(j);
    EXPECT_EQ(p.id, "p1");
    EXPECT_TRUE(rtl::SameDateTime(p.createdAt, EncodeDateTime(2024, 3, 5, 11, 7, 9, 0)));
    EXPECT_TRUE(rtl::SameDateTime(p.updatedAt, EncodeDateTime(2018, 12, 15, 10, 0, 0, 0)));
    EXPECT_EQ(p.sku, "P0001");
    EXPECT_EQ(p.partNumber, "");
    EXPECT_EQ(p.gtin14, "");
}

TEST_F(WmsMapper, ConferenciaLidaComNulosItensEPedido) {
    auto j = Json::parse(R"({
      "id":"c1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 15:00:00","orderCheckingType":"INBOUND",
      "status":"FINISHED","startedAt":"2024-03-05 14:10:00","startedBy":null,"canceledBy":"ANA",
      "cancelationReason":null,"finishedAt":"2024-03-05 16:00:00",
      "items":[{"id":"i1","quantity":2,"stockUnit":"UN","checkedQuantity":1.5,"notes":"n",
                "product":{"id":"p1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09","sku":"P0001",
                           "name":"N","partNumber":"R","gtin14":"7891"}}],
      "order":{"id":"o1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09",
               "orderDate":"2024-03-05 12:00:00","orderNumber":"DAV0000000001","customerExternalId":"9",
               "customerName":"C","sellerName":"V","deliveryType":"DELIVERY"}})");
    // In a checking, null and absent members become empty optionals, so a caller can tell "not
    // started" from a real date. Nested dates are shifted too: the order's 12:00 becomes 9:00.
    TWmsOrderChecking c = mapper_.JsonToOrderChecking(j);
    EXPECT_EQ(c.status, "FINISHED");
    ASSERT_TRUE(c.startedAt.has_value());
    EXPECT_TRUE(rtl::SameDateTime(*c.startedAt, EncodeDateTime(2024, 3, 5, 11, 10, 0, 0)));
    EXPECT_FALSE(c.startedBy.has_value());
    EXPECT_FALSE(c.canceledAt.has_value());  // absent
    EXPECT_EQ(c.canceledBy.value_or("?"), "ANA");
    EXPECT_FALSE(c.cancelationReason.has_value());
    ASSERT_TRUE(c.finishedAt.has_value());
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_DOUBLE_EQ(c.items[0].checkedQuantity, 1.5);
    EXPECT_EQ(c.items[0].product.gtin14, "7891");
    EXPECT_EQ(c.order.orderNumber, "DAV0000000001");
    EXPECT_TRUE(rtl::SameDateTime(c.order.orderDate, EncodeDateTime(2024, 3, 5, 9, 0, 0, 0)));
    EXPECT_EQ(c.order.deliveryType, "");  // not read from the nested order
}

TEST_F(WmsMapper, FormaErradaOuDataCurtaSaoErrosClaros) {
    EXPECT_THROW(mapper_.JsonToProduct(Json::array()), net::EJSONParseError);
    // A date the WMS cut short is said in words, not as a conversion's English.
    try {
        // Both dates are unusable here, and the expected message names createdAt, the first of
        // them.
        mapper_.JsonToProduct(Json::parse(R"({"id":"p","createdAt":"2024-03-05","updatedAt":""})"));
        ADD_FAILURE() << "no error";
    } catch (const net::EJSONParseError& e) {
        EXPECT_STREQ(e.what(), "O WMS respondeu uma data inválida em createdAt: \"2024-03-05\"");
    }
    EXPECT_THROW(mapper_.JsonToProduct(Json::parse(R"({"id":{},"createdAt":"2024-03-05 14:07:09",
                                                        "updatedAt":"2024-03-05 14:07:09"})")),
                 net::EJSONParseError);
    // The items value is an object where a list belongs, and the order lacks its dates; an error
    // from either satisfies the test.
    EXPECT_THROW(mapper_.JsonToOrderChecking(Json::parse(R"({"id":"c","createdAt":"2024-03-05 14:07:09",
        "updatedAt":"2024-03-05 14:07:09","items":{},"order":{}})")),
                 net::EJSONParseError);
}

}  // namespace
}  // namespace wms
