// A UTF-8 (or plain ASCII) text made plain ASCII for the line: accented vowels become
// the vowel and an apostrophe, as Italian is written on a teleprinter ("perche'"),
// typographic quotes and dashes their ASCII forms; anything else outside ASCII, and
// bytes that are no UTF-8, are left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

std::string plainText(std::string_view utf8);

// Every line end (LF, CR LF or a lone CR) as CR LF, and a last line end if the text has none.
std::string withCrLf(std::string_view text);

// The text to send: the built-in sample when no file is named, standard input for
// "-", else the file's bytes; none, with the reason on standard error, when the file
// cannot be read.
std::optional<std::string> readText(const std::optional<std::string>& file);

}  // namespace sim
