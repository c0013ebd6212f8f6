// The settings text of a serial open: "com1:<speed>,<parity>,<data bits>,<stop bits>".
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/serial.hpp"

namespace platform {

namespace {

std::optional<int> number(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole field must be digits: "150x" stops at the x and is refused, as is a value too
    // large for int. A minus sign does parse, so the caller checks the ranges.
    if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only a is lowered, so b must be given in lower case.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

std::optional<SerialSettings> parseSerialSettings(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || !equalsNoCase(text.substr(0, colon), "com1"))
        return std::nullopt;
    std::vector<std::string_view> fields;
    std::string_view rest = text.substr(colon + 1);
    for (;;) {
        auto comma = rest.find(',');
        // Without a comma the length is npos, which takes all that remains as the last field. A
        // trailing comma therefore adds an empty fifth field, and the count below refuses the
        // text.
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // The count is tested first so that fields[1] exists, and the length of one makes reading its
    // first character below valid.
    if (fields.size() != 4 || fields[1].size() != 1) return std::nullopt;
    SerialSettings s;
    auto baud = number(fields[0]);
    auto data = number(fields[2]);
    auto stop = number(fields[3]);
    char parity = static_cast<char>(std::tolower(static_cast<unsigned char>(fields[1][0])));
    if (!baud || *baud <= 0 || !data || *data < 5 || *data > 8 || !stop ||
        (*stop != 1 && *stop != 2))
        return std::nullopt;
    if (parity != 'n' && parity != 'e' && parity != 'o') return std::nullopt;
    s.baud = *baud;
    s.parity = parity;
    s.dataBits = *data;
    s.stopBits = *stop;
    return s;
}

bool rateWithinTolerance(unsigned reported, unsigned wanted) {
    // The smaller is taken from the larger because an unsigned difference would otherwise wrap
    // round to a huge value.
    const unsigned difference = reported > wanted ? reported - wanted : wanted - reported;
    // Comparing products avoids the rounding of a division, and the wider type keeps them from
    // overflowing. For 45 wanted the limit is 135: a reported 46 gives 100 and passes, 47 gives
    // 200 and fails.
    return static_cast<unsigned long long>(difference) * 100 <=
           static_cast<unsigned long long>(wanted) * kRateTolerancePercent;
}

Result lineRefusal(LineRefusal what, const SerialSettings& s, std::string subject) {
    switch (what) {
        case LineRefusal::Rate:
            return Result::failure(Failure::RateRefused, std::move(subject),
                                   std::to_string(s.baud));
        case LineRefusal::DataBits:
            return Result::failure(Failure::DataBitsRefused, std::move(subject),
                                   std::to_string(s.dataBits));
        case LineRefusal::Parity:
            return Result::failure(s.parity == 'e'   ? Failure::EvenParityRefused
                                   : s.parity == 'o' ? Failure::OddParityRefused
                                                     : Failure::NoParityRefused,
                                   std::move(subject));
        case LineRefusal::StopBits:
            return Result::failure(Failure::StopBitsRefused, std::move(subject),
                                   std::to_string(s.stopBits));
    }
    return Result::failure(Failure::SettingsRefused, std::move(subject));
}

}  // namespace platform
