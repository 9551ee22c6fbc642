#pragma once
// The client of the delivery platform and its request objects.
//
// TRendivaClient posts a new delivery to <end point>/orders/delivery/new/ and a
// cancellation to <end point>/orders/delivery/canceled/ (one "/" at the end of
// the end point is dropped first), each body the object's JSON text in UTF-8,
// with the headers "x-api-key" (the configured key), "Content-Type:
// application/json" and the platform's User-Agent. The reply is a JSON object
// with "resultCode" (0: accepted), "transaction_id" and "resultMsg".
//
// Settings of the configuration given to the constructor (copied there):
//   server.end_point           base address (must be present at a request)
//   server.api_key             the key (must be present; may be empty)
//   server.connect_timeout     milliseconds to connect, TLS included (10000)
//   server.timeout             milliseconds for the whole request (30000)
//   webserver.ssl.ca_file      PEM file of the trusted authorities (the system's)
//   webserver.ssl.enabled, webserver.ssl.options.version, .mode: accepted and
//     ignored: an https address is always verified (chain and host name) and
//     spoken with TLS 1.2 or later; an http address is refused
//     (net::EInsecureAddress, naming the setting): the key never goes in the
//     clear.
//
// The key and the bodies (which carry the customer's documents, phone, e-mail
// and address) are never logged: the log keeps the address, the body's size
// and the reply's status. Log lines go to the process-wide logger at DEBUG and,
// with LogAtivo on, to OnLog.
//
// Failures raise: core::EValidationError for a missing key or end point; a
// plain rtl::Exception for a status outside 200-299, a reply that is not a
// JSON object and a reply whose "resultCode" is not 0; the network layer's
// exceptions (net/NetErrors.h) for connection, TLS and time-out failures. The
// request is never repeated by the client: a POST leaves at most once.
//
// The client keeps no state between requests. One thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "uRendivaIntf.h"
#include "uRestJsonClient.h"

namespace core {
class IConfiguration;
}

namespace rendiva {

// "%.4d-%.2d-%.2d %.2d:%.2d:%.2d" (no milliseconds, no time zone).
std::string DataHoraParaTexto(rtl::TDateTime valor);
// Reads such a text by position (year 1-4, month 6-7, day 9-10, hour 12-13,
// minute 15-16, second 18-19); raises rtl::EConvertError when a position does
// not hold digits or the date is not valid.
rtl::TDateTime TextoParaDataHora(const std::string& texto);

class TDeliveryPlace : public IDeliveryPlace {
public:
    std::string GetStreet() const override { return street_; }
    std::string GetNumber() const override { return number_; }
    std::string GetComplement() const override { return complement_; }
    std::string GetNeighborhood() const override { return neighborhood_; }
    std::string GetCity() const override { return city_; }
    std::string GetState() const override { return state_; }
    std::string GetPostalCode() const override { return postalCode_; }
    void SetStreet(const std::string& v) override { street_ = v; }
    void SetNumber(const std::string& v) override { number_ = v; }
    void SetComplement(const std::string& v) override { complement_ = v; }
    void SetNeighborhood(const std::string& v) override { neighborhood_ = v; }
    void SetCity(const std::string& v) override { city_ = v; }
    void SetState(const std::string& v) override { state_ = v; }
    void SetPostalCode(const std::string& v) override { postalCode_ = v; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string street_, number_, complement_, neighborhood_, city_, state_, postalCode_;
};

class TContact : public IContact {
public:
    std::string GetName() const override { return name_; }
    std::string GetCellPhoneNumber() const override { return cellPhoneNumber_; }
    std::string GetEmail() const override { return email_; }
    void SetName(const std::string& v) override { name_ = v; }
    void SetCellPhoneNumber(const std::string& v) override { cellPhoneNumber_ = v; }
    void SetEmail(const std::string& v) override { email_ = v; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string name_, cellPhoneNumber_, email_;
};

class TContacts : public IContacts {
public:
    std::shared_ptr<IContact> Get(int index) const override;
    int GetCapacity() const override { return static_cast<int>(items_.capacity()); }
    int GetCount() const override { return static_cast<int>(items_.size()); }
    void Put(int index, std::shared_ptr<IContact> item) override;
    void SetCapacity(int value) override;
    void SetCount(int value) override;
    void Clear() override { items_.clear(); }
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    std::shared_ptr<IContact> First() const override;
    int IndexOf(const std::shared_ptr<IContact>& item) const override;
    int Add(std::shared_ptr<IContact> item) override;
    void Insert(int index, std::shared_ptr<IContact> item) override;
    std::shared_ptr<IContact> Last() const override;
    int Remove(const std::shared_ptr<IContact>& item) override;
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }
    // Appends one object per contact to the given JSON array.
    void ToJSON(nlohmann::json& array) const override;
    // Clears the list and makes one TContact per element of the given array.
    void FromJSON(const nlohmann::json& array) override;

private:
    void Verificar(int index, std::size_t limite) const;
    std::vector<std::shared_ptr<IContact>> items_;
    std::recursive_mutex mutex_;
};

class TCustomer : public ICustomer {
public:
    std::string GetCustomerCode() const override { return customerCode_; }
    std::string GetPhoneNumber() const override { return phoneNumber_; }
    std::string GetCPF_CNPJ() const override { return cpfCnpj_; }
    std::string GetRazaoSocial() const override { return razaoSocial_; }
    std::string GetFantasia() const override { return fantasia_; }
    std::string GetStreet() const override { return street_; }
    std::string GetNumber() const override { return number_; }
    std::string GetComplement() const override { return complement_; }
    std::string GetNeighborhood() const override { return neighborhood_; }
    std::string GetEmail() const override { return email_; }
    std::string GetCity() const override { return city_; }
    std::string GetState() const override { return state_; }
    std::string GetPostalCode() const override { return postalCode_; }
    void SetCustomerCode(const std::string& v) override { customerCode_ = v; }
    void SetPhoneNumber(const std::string& v) override { phoneNumber_ = v; }
    void SetCPF_CNPJ(const std::string& v) override { cpfCnpj_ = v; }
    void SetRazaoSocial(const std::string& v) override { razaoSocial_ = v; }
    void SetFantasia(const std::string& v) override { fantasia_ = v; }
    void SetStreet(const std::string& v) override { street_ = v; }
    void SetNumber(const std::string& v) override { number_ = v; }
    void SetComplement(const std::string& v) override { complement_ = v; }
    void SetNeighborhood(const std::string& v) override { neighborhood_ = v; }
    void SetEmail(const std::string& v) override { email_ = v; }
    void SetCity(const std::string& v) override { city_ = v; }
    void SetState(const std::string& v) override { state_ = v; }
    void SetPostalCode(const std::string& v) override { postalCode_ = v; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string customerCode_, phoneNumber_, cpfCnpj_, razaoSocial_, fantasia_, street_, number_, complement_,
        neighborhood_, email_, city_, state_, postalCode_;
};

// Made with its delivery place, contact list and customer.
class TDestination : public IDestination {
public:
    TDestination();
    std::shared_ptr<IDeliveryPlace> GetDeliveryPlace() const override { return deliveryPlace_; }
    std::shared_ptr<IContacts> GetContacts() const override { return contacts_; }
    std::shared_ptr<ICustomer> GetCustomer() const override { return customer_; }
    std::string GetCustomerInstructions() const override { return customerInstructions_; }
    void SetDeliveryPlace(std::shared_ptr<IDeliveryPlace> v) override { deliveryPlace_ = std::move(v); }
    void SetContacts(std::shared_ptr<IContacts> v) override { contacts_ = std::move(v); }
    void SetCustomer(std::shared_ptr<ICustomer> v) override { customer_ = std::move(v); }
    void SetCustomerInstructions(const std::string& v) override { customerInstructions_ = v; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::shared_ptr<IDeliveryPlace> deliveryPlace_;
    std::shared_ptr<IContacts> contacts_;
    std::shared_ptr<ICustomer> customer_;
    std::string customerInstructions_;
};

// Made with its destination.
class TOrder : public IDeliveryOrder {
public:
    TOrder();
    std::string GetStoreCNPJ() const override { return storeCNPJ_; }
    std::string GetOrderNumber() const override { return orderNumber_; }
    rtl::TDateTime GetOrderPlacedDateTime() const override { return orderPlacedDateTime_; }
    std::shared_ptr<IDestination> GetDestination() const override { return destination_; }
    void SetStoreCNPJ(const std::string& v) override { storeCNPJ_ = v; }
    void SetOrderNumber(const std::string& v) override { orderNumber_ = v; }
    void SetOrderPlacedDateTime(rtl::TDateTime v) override { orderPlacedDateTime_ = v; }
    void SetDestination(std::shared_ptr<IDestination> v) override { destination_ = std::move(v); }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string storeCNPJ_, orderNumber_;
    rtl::TDateTime orderPlacedDateTime_ = 0;
    std::shared_ptr<IDestination> destination_;
};

class TOrderCanceled : public IOrderCanceled {
public:
    std::string GetStoreCNPJ() const override { return storeCNPJ_; }
    std::string GetOrderNumber() const override { return orderNumber_; }
    rtl::TDateTime GetCancelDate() const override { return cancelDate_; }
    std::int32_t GetCanceledBy() const override { return canceledBy_; }
    void SetStoreCNPJ(const std::string& v) override { storeCNPJ_ = v; }
    void SetOrderNumber(const std::string& v) override { orderNumber_ = v; }
    void SetCancelDate(rtl::TDateTime v) override { cancelDate_ = v; }
    void SetCanceledBy(std::int32_t v) override { canceledBy_ = v; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string storeCNPJ_, orderNumber_;
    rtl::TDateTime cancelDate_ = 0;
    std::int32_t canceledBy_ = 0;
};

using TLogEvent = std::function<void(const std::string& texto)>;

class IRendivaClient {
public:
    virtual ~IRendivaClient() = default;
    virtual TLogEvent GetOnLog() const = 0;
    virtual bool GetLogAtivo() const = 0;
    virtual void SetOnLog(TLogEvent handler) = 0;
    virtual void SetLogAtivo(bool value) = 0;
    // The reply as a JSON object (never null: every failure raises).
    virtual clients::TJsonResposta EnviarEntrega(const std::shared_ptr<IDeliveryOrder>& pedido) = 0;
    virtual clients::TJsonResposta CancelarEntrega(const std::shared_ptr<IOrderCanceled>& cancelamento) = 0;
};

class TRendivaClient : public clients::TRestJsonServerClient, public IRendivaClient {
public:
    static constexpr const char* UserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";
    static constexpr int ConnectTimeoutPadraoMs = 10000;
    static constexpr int TimeoutPadraoMs = 30000;

    // Copies the configuration; raises core::EValidationError "O token de
    // acesso (api_key), não foi informado. Verifique e tente novamente" when it
    // has no "server.api_key" line.
    explicit TRendivaClient(const std::shared_ptr<core::IConfiguration>& configuracao);
    ~TRendivaClient() override;

    TLogEvent GetOnLog() const override { return onLog_; }
    bool GetLogAtivo() const override { return logAtivo_; }
    void SetOnLog(TLogEvent handler) override { onLog_ = std::move(handler); }
    void SetLogAtivo(bool value) override { logAtivo_ = value; }
    clients::TJsonResposta EnviarEntrega(const std::shared_ptr<IDeliveryOrder>& pedido) override;
    clients::TJsonResposta CancelarEntrega(const std::shared_ptr<IOrderCanceled>& cancelamento) override;

    // Raises when the reply is missing or its "resultCode" is not 0; true otherwise.
    static bool VerificarResposta(const clients::TJsonResposta& resposta);

    void Log(const std::string& texto);

private:
    clients::TJsonResposta Enviar(const core::IJSONSerializable& objeto, const std::string& caminho,
                                  const char* mensagemErroStatus);

    std::shared_ptr<core::IConfiguration> configuracao_;
    bool logAtivo_ = false;
    TLogEvent onLog_;
};

// Reading the replies: the integer under the key, the default when the key is
// absent or null; a number given as text is read too. Raises rtl::EConvertError
// when the value is not an integer.
std::int64_t InteiroDaResposta(const nlohmann::json& resposta, const char* chave, std::int64_t padrao);

}  // namespace rendiva
