#pragma once
// State tax registrations (inscrição estadual): the check-digit rules of the
// 27 states.

namespace core {

// Checks a state registration against the rules of its state.
// `inscricao`: the registration's digits only (for the São Paulo rural
// producer form, the letter "P" followed by its 12 digits); `uf`: the state's
// two-letter code (blanks around it and lower case are accepted).
// Returns 0 when the registration is valid for that state, 1 otherwise
// (wrong length, prefix or check digit, any other character, an unknown
// state, a null text).
int ConsisteInscricaoEstadual(const char* inscricao, const char* uf) noexcept;

}  // namespace core
