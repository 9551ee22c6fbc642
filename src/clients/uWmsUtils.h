#pragma once
// Date texts of the WMS server and the conversion of the server's UTC times
// to local time.
//
// The server writes and reads times as "yyyy-mm-dd hh:nn:ss" (it may add "T"
// in place of the blank, a fraction and a zone mark, which are not read).
// Times written by the program go out as they are (local time, no zone);
// times read back are UTC and are moved to local time with the rule of the
// time zone in force on the value's own date (summer and winter differ).
//
// The zone is named by the caller (its tzdata name, or empty for the
// machine's); the WMS client reads in the zone it is given. Thread-safe.
#include <string>
#include <string_view>

#include "rtl/DateTime.h"

namespace wms {

// "%.4d-%.2d-%.2d %.2d:%.2d:%.2d" of the value (no zone conversion).
std::string DateTimeToWmsText(rtl::TDateTime value);

// Year from characters 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16,
// second 18-19 (counted from 1); milliseconds 0; the separators and anything
// after the 19th character are not looked at. A text shorter than 19
// characters or a field that is not a number raises rtl::EConvertError naming
// the text that is not an integer; a field out of range (month 13) raises the
// date-encoding error.
rtl::TDateTime WmsTextToDateTime(std::string_view text);

// The UTC value moved to the local time of the named zone (a tzdata name such
// as "America/Sao_Paulo"; empty: the machine's zone), using the offset that
// zone has at that instant. An unknown name raises core::EArgumentoInvalido
// "Fuso horário desconhecido: <name>".
rtl::TDateTime UtcToLocal(rtl::TDateTime utc, std::string_view zona);

}  // namespace wms
