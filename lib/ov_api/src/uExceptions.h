#pragma once
// The core exception family. Every member carries only its Portuguese message;
// handlers catch by class. Classes of the same name in the application family
// live in another namespace and are distinct types.
#include <string>

#include "rtl/Exceptions.h"

namespace core {

class EAplicacaoLocalError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EAplicacaoLocalError"; }
};

// A value fails a validation.
RTL_DECLARE_EXCEPTION(EValidationError, EAplicacaoLocalError);
// Access refused.
RTL_DECLARE_EXCEPTION(ESecurityError, EAplicacaoLocalError);
// An operation that may not be done now.
RTL_DECLARE_EXCEPTION(EOperationError, EAplicacaoLocalError);
// Operation not allowed in the current state.
RTL_DECLARE_EXCEPTION(EOperacaoInvalida, EAplicacaoLocalError);
// Bad argument.
RTL_DECLARE_EXCEPTION(EArgumentoInvalido, EAplicacaoLocalError);

// A row or answer that was not found. Besides the plain message form, it is
// built from a record kind and a key: "%s não cadastrado(a) (%s)".
class ERecNotFoundError : public EAplicacaoLocalError {
public:
    explicit ERecNotFoundError(const std::string& message) : EAplicacaoLocalError(message) {}
    ERecNotFoundError(const std::string& kind, const std::string& key);
    const char* ClassName() const noexcept override { return "ERecNotFoundError"; }
};

// Error of a fiscal printer or its library. Not a member of the family above:
// it derives from the run time's base exception and carries an integer code
// (0 when raised with the message alone).
class EECFError : public rtl::Exception {
public:
    explicit EECFError(const std::string& message) : rtl::Exception(message) {}
    EECFError(int codigo, const std::string& message) : rtl::Exception(message), codigo_(codigo) {}
    const char* ClassName() const noexcept override { return "EECFError"; }
    int Codigo() const noexcept { return codigo_; }
    void SetCodigo(int codigo) noexcept { codigo_ = codigo; }

private:
    int codigo_ = 0;
};

}  // namespace core
