#pragma once
// Objects that write their state into a JSON object and read it back from one
// (the query criteria and everything else that travels as JSON).
// Only the forward declarations of the JSON library are seen here; units that
// build or read JSON include <nlohmann/json.hpp> in their sources.
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace core {

class IJSONSerializable {
public:
    virtual ~IJSONSerializable() = default;
    // Writes the object's state into the given JSON object.
    virtual void ToJSON(nlohmann::json& obj) const = 0;
    // Reads the object's state from the given JSON object.
    virtual void FromJSON(const nlohmann::json& obj) = 0;
};

// Base of the serializable objects: both operations do nothing here.
// Held through std::shared_ptr like every reference-counted interface.
class TJSONSerializable : public virtual IJSONSerializable {
public:
    TJSONSerializable() = default;
    ~TJSONSerializable() override = default;

    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

    // Makes a T with its parameterless constructor and reads it from the JSON object.
    template <class T, class... Args>
    static std::shared_ptr<T> Create(const nlohmann::json& obj, Args&&... args) {
        auto p = std::make_shared<T>(std::forward<Args>(args)...);
        p->FromJSON(obj);
        return p;
    }
};

}  // namespace core
