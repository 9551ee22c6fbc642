/*
 * Holds the two ends of a date period and describes them as text, formatting each end separately
 * so that a period open on one side still shows its other date.
 */
#include "uPeriodo.h"

#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace core {

namespace {
std::string Extremo(const rtl::Variant& v) {
    if (rtl::VarIsNullOrEmpty(v)) return "(?)";
    return rtl::FormatDateTime("dd/mm/yyyy", v.AsDateTime());
}
}  // namespace

std::string DescricaoPeriodo(const rtl::Variant& inicio, const rtl::Variant& fim) {
    return rtl::Format("Periodo de %s a %s", Extremo(inicio), Extremo(fim));
}

std::shared_ptr<IPeriodo> TPeriodo::Create(rtl::Variant inicio, rtl::Variant fim) {
    return std::make_shared<TPeriodo>(std::move(inicio), std::move(fim));
}

}  // namespace core
