#pragma once
// Document numbers of people and companies: CPF and CNPJ (numeric and
// alphanumeric), as values that check and format themselves.
#include <memory>
#include <string>

namespace core {

class INumDoc {
public:
    virtual ~INumDoc() = default;
    // The held number passes the class's check (not required).
    virtual bool EhValido() const = 0;
    // The held number through the class's edit mask.
    virtual std::string Formatado() const = 0;
    virtual std::string GetNumero() const = 0;
    // Keeps the letters and digits of the text, validates them (not
    // required) and stores them; an invalid number raises EValidationError
    // and the previous number stays.
    virtual void SetNumero(const std::string& numero) = 0;
};

class TNumDocBase : public INumDoc {
public:
    bool EhValido() const override;
    std::string Formatado() const override;
    std::string GetNumero() const override;
    void SetNumero(const std::string& numero) override;

protected:
    TNumDocBase() = default;
    // The class's check and its raising form, and its edit mask.
    virtual bool ValidoNaClasse(const std::string& valor, bool requerido) const = 0;
    virtual void ValidarNaClasse(const std::string& valor, bool requerido) const = 0;
    virtual const char* Mascara() const = 0;

private:
    std::string numero_;
};

// CPF of an individual: 9 digits and 2 check digits.
class TCPF : public TNumDocBase {
public:
    static constexpr const char* MascaraEdicao = "999.999.999-99;0; ";

    TCPF() = default;
    explicit TCPF(const std::string& numero) { SetNumero(numero); }

    // The value must be written as "99999999999", "999.999.999-99" or
    // "999999999-99" with the right check digits; a run of one repeated digit
    // is refused. An empty value (or one holding only blanks and the mask's
    // ".", "-", "/") is valid when not required; any other value without
    // digits is invalid.
    static bool Valido(const std::string& valor, bool requerido = false);
    // Valido, raising EValidationError "CPF inválido" instead of returning false.
    static void Validar(const std::string& valor, bool requerido = false);

protected:
    bool ValidoNaClasse(const std::string& valor, bool requerido) const override;
    void ValidarNaClasse(const std::string& valor, bool requerido) const override;
    const char* Mascara() const override { return MascaraEdicao; }
};

// CNPJ of a company: 12 base positions (digits, or capital letters in the
// alphanumeric form) and 2 check digits.
class TCNPJ : public TNumDocBase {
public:
    static constexpr const char* MascaraEdicao = "99.999.999/9999-99;0; ";

    TCNPJ() = default;
    explicit TCNPJ(const std::string& numero) { SetNumero(numero); }

    // The letters and digits of the value, upper-cased, must be 14 long with
    // the right check digits; all zeros are refused. No letters or digits at
    // all: valid when not required.
    static bool Valido(const std::string& valor, bool requerido = false);
    // Valido, raising EValidationError "CNPJ inválido" instead of returning false.
    static void Validar(const std::string& valor, bool requerido = false);

protected:
    bool ValidoNaClasse(const std::string& valor, bool requerido) const override;
    void ValidarNaClasse(const std::string& valor, bool requerido) const override;
    const char* Mascara() const override { return MascaraEdicao; }
};

}  // namespace core
