// Apart from the console: <term.h> defines macros with common names.
#include "platform/curses/terminal_check.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string>

namespace platform::tui {

Result checkTerminal(int fd) {
    const char* name = std::getenv("TERM");
    const std::string shown = name ? name : "";
    int status = 0;
    // A failed newterm() leaves memory behind; setupterm() with a status does not.
    if (setupterm(nullptr, fd, &status) != OK)
        return Result::failure(Failure::UnknownTerminal, {}, shown);
    const char* cup = tigetstr("cup");
    const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0';
    del_curterm(cur_term);
    if (!addressable) return Result::failure(Failure::NoCursorMotion, {}, shown);
    return Result::success();
}

namespace {

std::string* tputsInto = nullptr;

int appendTputsByte(int ch) {
    tputsInto->push_back(static_cast<char>(ch));
    return ch;
}

}  // namespace

std::string terminalString(const char* capability) {
    std::string out;
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
    tputsInto = &out;
    tputs(capability, 1, appendTputsByte);
    tputsInto = nullptr;
    return out;
}

}  // namespace platform::tui
