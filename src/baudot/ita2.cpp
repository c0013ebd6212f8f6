#include "baudot/ita2.hpp"

#include <variant>

namespace baudot {

namespace {

// The built-in item list: bare numbers stand for line feed (10) and carriage return
// (13), and 44 for the comma of the figures case; texts are taken as they stand.
using Item = std::variant<int, std::string_view>;

constexpr std::array<Item, 64> kItemList = {
    // letters, codes 0..31
    Item{""}, "E", 10, "A", " ", "S", "I", "U", 13, "D", "R", "J", "N", "F", "C", "K",
    "T", "Z", "L", "W", "H", "Y", "P", "Q", "O", "B", "G", "|", "M", "X", "V", "\\",
    // figures, codes 0..31
    Item{""}, "3", 10, "-", " ", "'", "8", "7", 13, " ", "4", "07", 44, "$", ":", "(",
    "5", "+", ")", "2", "#", "6", "0", "1", "9", "?", "&", "|", ".", "/", "=", "\\",
};

std::string itemText(const Item& item) {
    if (const auto* text = std::get_if<std::string_view>(&item)) return std::string(*text);
    const int number = std::get<int>(item);
    if (number == 44) return ",";
    return std::to_string(number);
}

}  // namespace

Ita2Tables loadIta2Tables() {
    Ita2Tables tables;
    for (std::size_t code = 0; code < 32; ++code) {
        tables.letters[code] = itemText(kItemList[code]);
        tables.figures[code] = itemText(kItemList[32 + code]);
    }
    return tables;
}

}  // namespace baudot
