/*
 * Reads a line, cuts one field out of it and asks again as long as the line holds more than one. A
 * blank line ends the loop with an empty string.
 */
#include "colore/field_input.hpp"

#include "platform/catalog.hpp"
#include "platform/line_input.hpp"

namespace colore {

std::string fieldInput(platform::Screen& screen, platform::Console& console) {
    for (;;) {
        const std::string line = platform::lineInput(screen, console, "? ");
        screen.newline();

        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos) return {};
        std::string field;
        bool several = false;
        if (line[i] == '"') {
            auto close = line.find('"', i + 1);
            // Text in quotes is kept whole, commas and blanks included; without a closing quote it
            // runs to the end of the line.
            field =
                line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            if (close != std::string::npos) {
                auto after = line.find_first_not_of(" \t", close + 1);
                several = after != std::string::npos;
            }
        } else {
            auto comma = line.find(',', i);
            // The comma alone counts, so "5," is refused just like "5,3".
            several = comma != std::string::npos;
            field = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            auto last = field.find_last_not_of(' ');
            field.erase(last == std::string::npos ? 0 : last + 1);
        }
        if (!several) return field;
        screen.print(platform::translated(platform::N_("Ricominciare da capo")));
        screen.newline();
    }
}

}  // namespace colore
