#pragma once
// The date arithmetic of the period frame and its date picker, without widgets.
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace forms {

struct TPeriodoRange {
    rtl::TDateTime inicio = 0;
    rtl::TDateTime fim = 0;
};

class TPeriodoRules {
public:
    // The entries of the preset list, in order.
    static const std::vector<std::string>& Presets();
    // The range of preset `index` relative to `today`; false for an index outside the list.
    static bool Preset(int index, rtl::TDateTime today, TPeriodoRange& range);
    // "<" and ">": the month before or after the one of `inicio`, whole.
    static TPeriodoRange MesAnterior(rtl::TDateTime inicio);
    static TPeriodoRange ProximoMes(rtl::TDateTime inicio);
    // "Período de %s a %s" with both dates as "dd/mm/yyyy".
    static std::string Descricao(rtl::TDateTime inicio, rtl::TDateTime fim);
};

// The selection of the date picker: a click chooses one day; a click with
// Shift stretches the range from its anchor to that day, at most 365 days.
class TDateRangeSelection {
public:
    static constexpr int kMaxDays = 365;
    explicit TDateRangeSelection(rtl::TDateTime today) { Select(today, false); }
    void Select(rtl::TDateTime day, bool extend);
    rtl::TDateTime Inicio() const { return inicio_; }
    rtl::TDateTime Fim() const { return fim_; }

private:
    rtl::TDateTime anchor_ = 0;
    rtl::TDateTime inicio_ = 0;
    rtl::TDateTime fim_ = 0;
};

}  // namespace forms
