#pragma once
// Scale labels: 13-digit in-store barcodes beginning with "2" that carry a
// product code and the weight or the price of the package.
#include <memory>
#include <string>

namespace core {

class ICodBarrasInfo {
public:
    virtual ~ICodBarrasInfo() = default;
    virtual bool GetValido() const = 0;
    virtual std::string GetCodigo() const = 0;
    // Kilograms for weight labels, currency units for price labels.
    virtual double GetValor() const = 0;
    virtual bool GetEhPeso() const = 0;
    virtual void SetValido(bool value) = 0;
    virtual void SetCodigo(std::string value) = 0;
    virtual void SetValor(double value) = 0;
    virtual void SetEhPeso(bool value) = 0;
};

class TCodBarrasInfo final : public ICodBarrasInfo {
public:
    bool GetValido() const override { return valido_; }
    std::string GetCodigo() const override { return codigo_; }
    double GetValor() const override { return valor_; }
    bool GetEhPeso() const override { return ehPeso_; }
    void SetValido(bool value) override { valido_ = value; }
    void SetCodigo(std::string value) override { codigo_ = std::move(value); }
    void SetValor(double value) override { valor_ = value; }
    void SetEhPeso(bool value) override { ehPeso_ = value; }

private:
    bool valido_ = false;
    std::string codigo_;
    double valor_ = 0;
    bool ehPeso_ = false;
};

class TAnalisadorCodBarras {
public:
    TAnalisadorCodBarras() = delete;
    // A new result each call. Positions 2-5 are the product code; with weight
    // labels 6-9 are kilograms and 10-12 grams, with price labels 6-10 are whole
    // units and 11-12 hundredths; the check digit (13) is not examined. A scale
    // label whose value positions are not digits raises rtl::EConvertError.
    static std::shared_ptr<ICodBarrasInfo> Analisar(const std::string& codigo, bool etiquetaPeso);
};

}  // namespace core
