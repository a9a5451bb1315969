#pragma once

#include <string>
#include <string_view>

namespace lcg_random {

// Quotes UTF-8 text for a message, so that what the user typed is shown
// unambiguously and nothing invisible or terminal-controlling is printed raw.
// The delimiter is ' unless the text holds a ' and no ", then ". Inside, a
// backslash and the delimiter get a backslash; tab, line feed and carriage
// return become \t, \n and \r; every other non-printable code point becomes
// \xhh, \uhhhh or \Uhhhhhhhh (lower-case hex). A byte that is not valid UTF-8
// is shown as \xhh of the byte. The result is always valid UTF-8.
std::string quote_text(std::string_view text);

}  // namespace lcg_random
