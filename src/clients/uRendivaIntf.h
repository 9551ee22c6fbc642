#pragma once
// The request objects of the delivery platform: a new delivery (order with its
// destination, delivery place, contacts and customer) and a cancellation. Each
// object writes itself into a JSON object (ToJSON) and reads itself back from
// one (FromJSON); texts are UTF-8 in the program and in the JSON.
#include <cstdint>
#include <memory>
#include <string>

#include "ov_api/uJSONSerializable.h"
#include "rtl/DateTime.h"

namespace rendiva {

class IDeliveryPlace : public virtual core::IJSONSerializable {
public:
    virtual std::string GetStreet() const = 0;
    virtual std::string GetNumber() const = 0;
    virtual std::string GetComplement() const = 0;
    virtual std::string GetNeighborhood() const = 0;
    virtual std::string GetCity() const = 0;
    virtual std::string GetState() const = 0;
    virtual std::string GetPostalCode() const = 0;
    virtual void SetStreet(const std::string& value) = 0;
    virtual void SetNumber(const std::string& value) = 0;
    virtual void SetComplement(const std::string& value) = 0;
    virtual void SetNeighborhood(const std::string& value) = 0;
    virtual void SetCity(const std::string& value) = 0;
    virtual void SetState(const std::string& value) = 0;
    virtual void SetPostalCode(const std::string& value) = 0;
};

class IContact : public virtual core::IJSONSerializable {
public:
    virtual std::string GetName() const = 0;
    virtual std::string GetCellPhoneNumber() const = 0;
    virtual std::string GetEmail() const = 0;
    virtual void SetName(const std::string& value) = 0;
    virtual void SetCellPhoneNumber(const std::string& value) = 0;
    virtual void SetEmail(const std::string& value) = 0;
};

// A list of contacts, written as a JSON array (ToJSON/FromJSON take the array).
// Indexes are 0-based; an index out of range raises rtl::EArgumentException.
class IContacts : public virtual core::IJSONSerializable {
public:
    virtual std::shared_ptr<IContact> Get(int index) const = 0;
    virtual int GetCapacity() const = 0;
    virtual int GetCount() const = 0;
    virtual void Put(int index, std::shared_ptr<IContact> item) = 0;
    virtual void SetCapacity(int value) = 0;
    // Growing adds empty (null) entries; shrinking drops the last ones.
    virtual void SetCount(int value) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2) = 0;
    virtual std::shared_ptr<IContact> First() const = 0;
    // -1 when the item is not in the list.
    virtual int IndexOf(const std::shared_ptr<IContact>& item) const = 0;
    virtual int Add(std::shared_ptr<IContact> item) = 0;
    virtual void Insert(int index, std::shared_ptr<IContact> item) = 0;
    virtual std::shared_ptr<IContact> Last() const = 0;
    // Removes the first occurrence; its former index, or -1.
    virtual int Remove(const std::shared_ptr<IContact>& item) = 0;
    // Held between Lock and Unlock, other threads wait to use the list.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

class ICustomer : public virtual core::IJSONSerializable {
public:
    virtual std::string GetCustomerCode() const = 0;
    virtual std::string GetPhoneNumber() const = 0;
    virtual std::string GetCPF_CNPJ() const = 0;
    virtual std::string GetRazaoSocial() const = 0;
    virtual std::string GetFantasia() const = 0;
    virtual std::string GetStreet() const = 0;
    virtual std::string GetNumber() const = 0;
    virtual std::string GetComplement() const = 0;
    virtual std::string GetNeighborhood() const = 0;
    virtual std::string GetEmail() const = 0;
    virtual std::string GetCity() const = 0;
    virtual std::string GetState() const = 0;
    virtual std::string GetPostalCode() const = 0;
    virtual void SetCustomerCode(const std::string& value) = 0;
    virtual void SetPhoneNumber(const std::string& value) = 0;
    virtual void SetCPF_CNPJ(const std::string& value) = 0;
    virtual void SetRazaoSocial(const std::string& value) = 0;
    virtual void SetFantasia(const std::string& value) = 0;
    virtual void SetStreet(const std::string& value) = 0;
    virtual void SetNumber(const std::string& value) = 0;
    virtual void SetComplement(const std::string& value) = 0;
    virtual void SetNeighborhood(const std::string& value) = 0;
    virtual void SetEmail(const std::string& value) = 0;
    virtual void SetCity(const std::string& value) = 0;
    virtual void SetState(const std::string& value) = 0;
    virtual void SetPostalCode(const std::string& value) = 0;
};

class IDestination : public virtual core::IJSONSerializable {
public:
    virtual std::shared_ptr<IDeliveryPlace> GetDeliveryPlace() const = 0;
    virtual std::shared_ptr<IContacts> GetContacts() const = 0;
    virtual std::shared_ptr<ICustomer> GetCustomer() const = 0;
    virtual std::string GetCustomerInstructions() const = 0;
    virtual void SetDeliveryPlace(std::shared_ptr<IDeliveryPlace> value) = 0;
    virtual void SetContacts(std::shared_ptr<IContacts> value) = 0;
    virtual void SetCustomer(std::shared_ptr<ICustomer> value) = 0;
    virtual void SetCustomerInstructions(const std::string& value) = 0;
};

// A new delivery. ToJSON writes the order with its nested destination.
class IDeliveryOrder : public virtual core::IJSONSerializable {
public:
    virtual std::string GetStoreCNPJ() const = 0;
    virtual std::string GetOrderNumber() const = 0;
    virtual rtl::TDateTime GetOrderPlacedDateTime() const = 0;
    virtual std::shared_ptr<IDestination> GetDestination() const = 0;
    virtual void SetStoreCNPJ(const std::string& value) = 0;
    virtual void SetOrderNumber(const std::string& value) = 0;
    virtual void SetOrderPlacedDateTime(rtl::TDateTime value) = 0;
    virtual void SetDestination(std::shared_ptr<IDestination> value) = 0;
};

// A cancellation of a delivery.
class IOrderCanceled : public virtual core::IJSONSerializable {
public:
    virtual std::string GetStoreCNPJ() const = 0;
    virtual std::string GetOrderNumber() const = 0;
    virtual rtl::TDateTime GetCancelDate() const = 0;
    virtual std::int32_t GetCanceledBy() const = 0;
    virtual void SetStoreCNPJ(const std::string& value) = 0;
    virtual void SetOrderNumber(const std::string& value) = 0;
    virtual void SetCancelDate(rtl::TDateTime value) = 0;
    virtual void SetCanceledBy(std::int32_t value) = 0;
};

}  // namespace rendiva
