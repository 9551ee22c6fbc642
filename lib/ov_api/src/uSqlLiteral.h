#pragma once
// The one routine through which a literal value is written into SQL text
// (criteria, WHERE lists, "in" lists). Values from users, files or peers go
// as bound parameters; where a literal must stand in the text, it goes here.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The text between single quotes, each single quote inside doubled:
// D'AVILA -> 'D''AVILA'.
std::string QuotedSqlStr(std::string_view text);

// A number written for SQL text: "." as decimal separator, no grouping.
// The text form checks that the whole text (blanks around it aside) is a plain
// number (sign, digits, optional "." and decimals, optional exponent) and returns
// it trimmed; anything else raises EArgumentoInvalido "Valor numérico inválido: %s".
std::string SqlNumber(std::string_view text);
std::string SqlNumber(std::int64_t value);
// General format with up to 15 significant digits (exponent where the general
// format chooses it: 1E-5); NaN and infinities raise EArgumentoInvalido.
std::string SqlNumber(long double value);
inline std::string SqlNumber(double value) { return SqlNumber(static_cast<long double>(value)); }
inline std::string SqlNumber(int value) { return SqlNumber(static_cast<std::int64_t>(value)); }

}  // namespace core
