#pragma once
// A date period whose ends are variants holding a date-time or Null.
#include <memory>
#include <string>

#include "rtl/Variant.h"

namespace core {

// The period frame of the forms implements the same interface. The date
// accessors have two names (GetInicio / GetDataInicial ...); the second set
// forwards to the first, so an implementation overrides only the first.
class IPeriodo {
public:
    virtual ~IPeriodo() = default;
    virtual rtl::Variant GetInicio() const = 0;
    virtual void SetInicio(const rtl::Variant& value) = 0;
    virtual rtl::Variant GetFim() const = 0;
    virtual void SetFim(const rtl::Variant& value) = 0;
    // "Periodo de %s a %s" with each end as "dd/mm/yyyy", "(?)" for a Null end.
    virtual std::string GetDescricao() const = 0;

    rtl::Variant GetDataInicial() const { return GetInicio(); }
    void SetDataInicial(const rtl::Variant& value) { SetInicio(value); }
    rtl::Variant GetDataFinal() const { return GetFim(); }
    void SetDataFinal(const rtl::Variant& value) { SetFim(value); }
};

// The description every implementation gives.
std::string DescricaoPeriodo(const rtl::Variant& inicio, const rtl::Variant& fim);

class TPeriodo final : public IPeriodo {
public:
    TPeriodo(rtl::Variant inicio, rtl::Variant fim) : inicio_(std::move(inicio)), fim_(std::move(fim)) {}
    static std::shared_ptr<IPeriodo> Create(rtl::Variant inicio, rtl::Variant fim);

    rtl::Variant GetInicio() const override { return inicio_; }
    void SetInicio(const rtl::Variant& value) override { inicio_ = value; }
    rtl::Variant GetFim() const override { return fim_; }
    void SetFim(const rtl::Variant& value) override { fim_ = value; }
    std::string GetDescricao() const override { return DescricaoPeriodo(inicio_, fim_); }

private:
    rtl::Variant inicio_;
    rtl::Variant fim_;
};

}  // namespace core
