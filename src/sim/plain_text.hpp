// A UTF-8 (or plain ASCII) text made plain ASCII for the line: accented vowels become
// the vowel and an apostrophe, as Italian is written on a teleprinter ("perche'"),
// typographic quotes and dashes their ASCII forms; anything else outside ASCII, and
// bytes that are no UTF-8, are left out.
#pragma once

#include <string>
#include <string_view>

namespace sim {

std::string plainText(std::string_view utf8);

// Every line end (LF, CR LF or a lone CR) as CR LF, and a last line end if the text has none.
std::string withCrLf(std::string_view text);

}  // namespace sim
