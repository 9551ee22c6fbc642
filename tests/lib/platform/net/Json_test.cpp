#include "net/Json.h"

#include <gtest/gtest.h>

#include "net/NetErrors.h"

namespace {

TEST(Json, ParsesObjectsAndRefusesOtherTexts) {
    auto obj = net::ParseJsonObject("{\"cep\":\"01001000\",\"erro\":false,\"n\":1}");
    EXPECT_EQ(obj["cep"], "01001000");
    EXPECT_EQ(net::ParseJson("[1,2]").size(), 2u);
    for (const char* bad : {"", "{", "{\"a\":}", "<html>erro</html>", "{\"a\":1}lixo"})
        EXPECT_THROW(net::ParseJson(bad), net::EJSONParseError) << bad;
    for (const char* notObject : {"[]", "\"texto\"", "42", "null"})
        EXPECT_THROW(net::ParseJsonObject(notObject), net::EJSONParseError) << notObject;
}

}  // namespace
