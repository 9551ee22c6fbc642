#pragma once
// The two money rules: truncation with a tolerance and rounding half to even.
// Both work in the extended type (long double) and treat a value below zero as
// the mirror of its absolute value, so -1,2396 truncates to -1,24 as 1,2396
// truncates to 1,24.
namespace core {

// Truncates to the unit 10^exponent (-2 keeps hundredths) after adding 0.05 of
// that unit: TruncateTo(-2, 1.2396) = 1.24, TruncateTo(-2, 1.2394) = 1.23.
long double TruncateTo(int exponent, long double value);
// The same with the arguments in the other order, as some callers write it.
inline long double TruncateTo(long double value, int exponent) { return TruncateTo(exponent, value); }

// Rounds to `decimals` places (2 keeps hundredths); a remainder within 1e-7 of
// one half is a tie and goes to the even neighbour: RoundHalfEven(2, 2.345) = 2.34,
// RoundHalfEven(2, 2.355) = 2.36.
long double RoundHalfEven(int decimals, long double value);

}  // namespace core
