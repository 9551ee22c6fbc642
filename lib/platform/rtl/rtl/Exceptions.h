#pragma once
// Base exception of the run time and the silent abort.
#include <stdexcept>
#include <string>

namespace rtl {

// Every exception of the program derives from this one. The message is the
// Portuguese text shown to the user (UTF-8).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    const char* Message() const noexcept { return what(); }
    // The class name as the log's "%e" conversion and error boxes show it.
    virtual const char* ClassName() const noexcept { return "Exception"; }
};

// Declares an exception class deriving from `Base` whose ClassName() is its name.
#define RTL_DECLARE_EXCEPTION(Name, Base)                                 \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        const char* ClassName() const noexcept override { return #Name; } \
    }

// Conversion of a text to a number, date or boolean failed; the message names the text.
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
// A variant could not be converted to the asked type.
RTL_DECLARE_EXCEPTION(EVariantTypeCastError, Exception);
// File input/output (ini files, string lists, text files).
RTL_DECLARE_EXCEPTION(EInOutError, Exception);
RTL_DECLARE_EXCEPTION(EIniFileException, Exception);
// A string list operation that the list's rules refuse (duplicates, index out of range).
RTL_DECLARE_EXCEPTION(EStringListError, Exception);
RTL_DECLARE_EXCEPTION(EArgumentException, Exception);
// Floating point faults: "Invalid floating point operation" (a value that does not
// fit a Currency, NaN) and "Floating point division by zero".
RTL_DECLARE_EXCEPTION(EInvalidOp, Exception);
RTL_DECLARE_EXCEPTION(EZeroDivide, Exception);

// The silent exception: handlers show and log nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EAbort"; }
};

// Raises EAbort.
[[noreturn]] void Abort();

}  // namespace rtl
