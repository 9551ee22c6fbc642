#pragma once
// The application exception family and the receivable item records.
//
// Exception namespaces. Three families have classes of the same name, and each
// is a distinct type; a raising site names the one it means and a handler
// catches the one it means:
//   core::      the core family of the core library (uExceptions.h):
//               core::EValidationError, core::ERecNotFoundError, ...
//   app::       the application family: EBVApplicationError, its
//               app::EValidationError, EBVDatabaseError with its
//               app::ERecNotFoundError, and app::ESecurityPolicyError
//               (which derives from the run time's base, not from
//               EBVApplicationError);
//   app::my::   the third family: EMyApplicationError and its
//               app::my::EValidationError (customer checks of the DAV and DAT
//               windows and of the customer form).
// Every class carries only its Portuguese message; ClassName() gives the
// class's own name.
#include <array>
#include <cstdint>
#include <string>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace app {

// Root of the application family; not raised itself.
class EBVApplicationError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EBVApplicationError"; }
};
// Invalid input in the order and service entry.
RTL_DECLARE_EXCEPTION(EValidationError, EBVApplicationError);
// Root of the database-related errors; not raised itself.
RTL_DECLARE_EXCEPTION(EBVDatabaseError, EBVApplicationError);
// A document or line that cannot be found.
RTL_DECLARE_EXCEPTION(ERecNotFoundError, EBVDatabaseError);
// An operation that the user's rights or the company's rules forbid.
class ESecurityPolicyError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ESecurityPolicyError"; }
};

namespace my {

// Root of the third family; not raised itself.
class EMyApplicationError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EMyApplicationError"; }
};
// Customer checks of the DAV and DAT windows and of the customer form.
RTL_DECLARE_EXCEPTION(EValidationError, EMyApplicationError);

}  // namespace my

// The general account item: a document with its texts, dates and amount.
class TContaItemGen {
public:
    TContaItemGen() = default;
    virtual ~TContaItemGen() = default;
    TContaItemGen(const TContaItemGen&) = default;
    TContaItemGen& operator=(const TContaItemGen&) = default;

    // Copies both texts, the five general values, the two dates, the amount
    // and the last general value from the source.
    virtual void Assign(const TContaItemGen& source);

    std::string Documento;                // document text
    std::string Texto;                    // second text
    std::array<rtl::Variant, 5> Valores;  // five general values
    rtl::TDateTime DataEmissao = 0;       // issue date
    rtl::TDateTime DataVencimento = 0;    // due date
    rtl::Currency Valor;                  // amount
    rtl::Variant ValorGeral;              // one more general value
};

// A receivable item: the general item with an integer and one more value.
class TCRItem : public TContaItemGen {
public:
    // The inherited copy; then, when the source is a receivable item too, its
    // integer and its last general value.
    void Assign(const TContaItemGen& source) override;

    std::int32_t Numero = 0;
    rtl::Variant ValorCR;
};

}  // namespace app
