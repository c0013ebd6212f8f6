#include "platform/curses/key_burst.hpp"

#include <array>
#include <string>
#include <string_view>

#include "platform/curses/key_map.hpp"

namespace platform::tui {

namespace {

// Function keys as common terminals send them when their terminfo entry says
// otherwise, which curses then does not recognise: PuTTY's F1..F4, the F5..F12 of
// emulators that claim to be a vt100, the vt100's own F1..F4 and the Linux console's
// F1..F5. The text after the ESC.
struct SequenceKey {
    std::u32string_view sequence;
    std::uint8_t scan;
};
// clang-format off
constexpr std::array<SequenceKey, 25> kSequenceKeys{{
    {U"[11~", 59}, {U"[12~", 60}, {U"[13~", 61}, {U"[14~", 62},
    {U"[15~", 63}, {U"[17~", 64}, {U"[18~", 65}, {U"[19~", 66},
    {U"[20~", 67}, {U"[21~", 68}, {U"[23~", scan::kF11}, {U"[24~", scan::kF12},
    {U"OP", 59},   {U"OQ", 60},   {U"OR", 61},   {U"OS", 62},
    {U"[[A", 59},  {U"[[B", 60},  {U"[[C", 61},  {U"[[D", 62},  {U"[[E", 63},
    {U"[A", scan::kUp}, {U"[B", scan::kDown}, {U"[C", scan::kRight}, {U"[D", scan::kLeft},
}};
// clang-format on

Key sequenceKey(std::u32string_view sequence) {
    for (const auto& k : kSequenceKeys)
        if (k.sequence == sequence) return extendedKey(k.scan);
    return {};
}

}  // namespace

std::vector<Key> keysOfBurst(const std::vector<InputEvent>& events) {
    enum class State { Plain, AfterEsc, InSequence, Ss3, LinuxFunction };
    std::vector<Key> keys;
    State state = State::Plain;
    std::u32string sequence;  // what followed the ESC so far
    // The sequence is complete: a key when it is one of the table's, else nothing.
    const auto finish = [&](char32_t last) {
        sequence.push_back(last);
        if (Key k = sequenceKey(sequence); !k.none()) keys.push_back(std::move(k));
        state = State::Plain;
    };
    for (const InputEvent& e : events) {
        if (!e.isCode) {
            const char32_t ch = static_cast<char32_t>(e.value);
            if (state == State::AfterEsc) {
                if (ch == U'[' || ch == U'O') {
                    sequence.assign(1, ch);
                    state = ch == U'[' ? State::InSequence : State::Ss3;
                    continue;
                }
                keys.push_back(Key(kEsc));
                state = State::Plain;
            } else if (state == State::InSequence) {
                if (ch == U'[' && sequence == U"[") {
                    sequence.push_back(ch);
                    state = State::LinuxFunction;
                    continue;
                }
                if (ch >= 0x20 && ch <= 0x3F) {  // parameters and intermediates
                    sequence.push_back(ch);
                    continue;
                }
                state = State::Plain;
                if (ch >= 0x40 && ch <= 0x7E) {  // the final byte
                    finish(ch);
                    continue;
                }
            } else if (state == State::Ss3 || state == State::LinuxFunction) {
                state = State::Plain;
                if (ch >= 0x40 && ch <= 0x7E) {
                    finish(ch);
                    continue;
                }
            }
            if (ch == static_cast<char32_t>(kEsc)) {
                state = State::AfterEsc;
                continue;
            }
            if (Key k = keyFromChar(ch); !k.none()) keys.push_back(std::move(k));
            continue;
        }
        if (state == State::AfterEsc) keys.push_back(Key(kEsc));
        state = State::Plain;
        if (Key k = keyFromCode(e.value); !k.none()) keys.push_back(std::move(k));
    }
    if (state == State::AfterEsc) keys.push_back(Key(kEsc));
    return keys;
}

}  // namespace platform::tui
