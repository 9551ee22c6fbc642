/*
 * Turns a choice of period into a first and a last day, both with the time of day dropped. Fixed
 * presets are computed from the current day, whole months are stepped from a given start date, and
 * a day-by-day selection grows around an anchor. Only the selection keeps state between calls; the
 * rest depends on its arguments alone.
 */
#include "PeriodoRules.h"

#include <algorithm>
#include <cmath>

#include "rtl/Format.h"

namespace forms {

// The position of each caption is the index Preset switches on, so reordering or inserting one
// means renumbering the cases there.
const std::vector<std::string>& TPeriodoRules::Presets() {
    static const std::vector<std::string> presets = {
        "Hoje",
        "Este Mês",
        "Próximo Mês",
        "Próximos 15 dias",
        "Desde o início do mês até agora",
        "Mês Anterior",
        "De agora até o final do mês",
        "Ultimos 15 dias",
        "Desde o início do ano até agora",
        "De agora até o final do ano",
    };
    return presets;
}

bool TPeriodoRules::Preset(int index, rtl::TDateTime today, TPeriodoRange& r) {
    using namespace rtl;
    TDateTime d = DateOf(today);
    switch (index) {
        case 0:
            r = {d, d};
            break;
        case 1:
            r = {DateOf(StartOfTheMonth(d)), DateOf(EndOfTheMonth(d))};
            break;
        case 2: {
            // Going to day 1 before stepping keeps the month length out of it: 31 January gives 1
            // February, then that month's last day.
            TDateTime next = IncMonth(StartOfTheMonth(d), 1);
            r = {DateOf(next), DateOf(EndOfTheMonth(next))};
            break;
        }
        case 3:
            r = {d, d + 15};
            break;
        case 4:
            r = {DateOf(StartOfTheMonth(d)), d};
            break;
        case 5: {
            TDateTime last = IncMonth(StartOfTheMonth(d), -1);
            r = {DateOf(last), DateOf(EndOfTheMonth(last))};
            break;
        }
        case 6:
            r = {d, DateOf(EndOfTheMonth(d))};
            break;
        case 7:
            r = {d - 15, d};
            break;
        case 8:
            r = {DateOf(StartOfTheYear(d)), d};
            break;
        case 9:
            r = {d, EncodeDate(YearOf(d), 12, 31)};
            break;
        default:
            // An unknown index, such as -1, leaves r as the caller passed it.
            return false;
    }
    return true;
}

TPeriodoRange TPeriodoRules::MesAnterior(rtl::TDateTime inicio) {
    rtl::TDateTime start = rtl::DateOf(rtl::IncMonth(rtl::StartOfTheMonth(inicio), -1));
    return {start, rtl::DateOf(rtl::EndOfTheMonth(start))};
}

TPeriodoRange TPeriodoRules::ProximoMes(rtl::TDateTime inicio) {
    rtl::TDateTime start = rtl::DateOf(rtl::IncMonth(rtl::StartOfTheMonth(inicio), 1));
    return {start, rtl::DateOf(rtl::EndOfTheMonth(start))};
}

std::string TPeriodoRules::Descricao(rtl::TDateTime inicio, rtl::TDateTime fim) {
    return rtl::Format("Período de %s a %s", rtl::DateToStr(inicio), rtl::DateToStr(fim));
}

void TDateRangeSelection::Select(rtl::TDateTime day, bool extend) {
    day = rtl::DateOf(day);
    if (!extend) anchor_ = day;
    // Counting both ends, the range holds at most kMaxDays days; a farther day is cut back towards
    // the anchor.
    double span = std::min<double>(std::fabs(day - anchor_), kMaxDays - 1);
    if (day >= anchor_) {
        inicio_ = anchor_;
        fim_ = anchor_ + span;
    } else {
        // The anchor becomes the last day here: anchor on the 10th, extended to the 7th, gives 7
        // to 10.
        inicio_ = anchor_ - span;
        fim_ = anchor_;
    }
}

}  // namespace forms
