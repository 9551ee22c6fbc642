/*
 * Round-trips a small two-field type through JSON by way of the Create factory and the interface
 * pointer, and shows that the base class leaves the object untouched.
 */
#include "ov_api/uJSONSerializable.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

class TPonto : public core::TJSONSerializable {
public:
    void ToJSON(nlohmann::json& obj) const override {
        obj["x"] = x;
        obj["y"] = y;
    }
    void FromJSON(const nlohmann::json& obj) override {
        // A missing key gives 0; a value that is not a JSON object makes value() throw.
        x = obj.value("x", 0);
        y = obj.value("y", 0);
    }
    int x = 0;
    int y = 0;
};

TEST(JSONSerializable, CreateReadsTheObjectFromJson) {
    auto p = core::TJSONSerializable::Create<TPonto>(nlohmann::json{{"x", 3}, {"y", -4}});
    EXPECT_EQ(p->x, 3);
    EXPECT_EQ(p->y, -4);
    nlohmann::json out = nlohmann::json::object();
    // Writing through the interface proves that the override is reached by virtual dispatch.
    std::shared_ptr<core::IJSONSerializable> asIntf = p;
    asIntf->ToJSON(out);
    EXPECT_EQ(out, (nlohmann::json{{"x", 3}, {"y", -4}}));
}

TEST(JSONSerializable, BaseWritesAndReadsNothing) {
    core::TJSONSerializable base;
    nlohmann::json obj = nlohmann::json::object();
    base.ToJSON(obj);
    base.FromJSON(nlohmann::json{{"a", 1}});
    EXPECT_TRUE(obj.empty());
}

}  // namespace
