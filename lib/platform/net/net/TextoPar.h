#pragma once
// A text a peer sent (an error message of the WMS or the delivery platform, a
// status line's reason phrase) as the program shows and logs it: cut to a
// readable length, so whatever a peer answers, a box stays within the screen
// and a log line stays a line.
#include <cstddef>
#include <string>
#include <string_view>

namespace net {

// The most characters of a peer's text that are kept.
inline constexpr std::size_t kMaxTextoPar = 300;

// The text whole when it has at most kMaxTextoPar characters; otherwise its
// first kMaxTextoPar characters followed by "…". Characters are counted, so
// a character is never cut in half; bytes that are not UTF-8 count one each.
std::string TextoDoPar(std::string_view texto);

}  // namespace net
