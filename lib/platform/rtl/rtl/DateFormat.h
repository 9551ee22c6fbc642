#pragma once
// A FormatDateTime format read once, to write many values without reading the
// format again (a log's time stamps). Formats made only of numbers (day, month,
// year, hour, minute, second, millisecond), separators and quoted texts are
// kept as steps; any other format (names of months or days, "c", "t", "ddddd",
// a 12-hour clock) is written by FormatDateTime each time. Either way the text
// is the one FormatDateTime(format, value) gives.
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"

namespace rtl {

class TCompiledDateFormat {
public:
    // An empty format means "c", as for FormatDateTime.
    explicit TCompiledDateFormat(std::string_view format);
    // Whether the format was kept as steps.
    bool IsCompiled() const { return compiled_; }
    const std::string& Format() const { return format_; }
    // Appends FormatDateTime(Format(), dt).
    void AppendTo(std::string& out, TDateTime dt) const;

    // One step: a fixed text, or a number of the decoded value written with
    // at least `digits` digits.
    struct Step {
        enum Kind { Text, Year2, Year, Month, Day, Hour, Minute, Second, Millis } kind;
        std::string text;
        int digits = 0;
    };

private:
    std::string format_;
    std::vector<Step> steps_;
    bool compiled_ = false;
};

}  // namespace rtl
