// The console on the user's terminal through ncursesw: keys as the programs read them, the
// screen model drawn by the renderer, and the keyboard and resizes watched by the
// program's one wait, which wakes whatever else registered there (the serial port, the
// program's timer).
#pragma once

#include <memory>

#include "platform/console.hpp"
#include "platform/curses/renderer.hpp"
#include "platform/posix/wait_loop.hpp"
#include "platform/result.hpp"
#include "platform/screen.hpp"

namespace platform::tui {

class CursesConsole : public Console {
  public:
    // `tooSmall` gives the words shown while the terminal is too small for the screen.
    CursesConsole(Screen& screen, posix::WaitLoop& loop, TooSmallText tooSmall);
    // Leaves curses (without keeping the screen) when finish() was not called.
    ~CursesConsole() override;
    CursesConsole(const CursesConsole&) = delete;
    CursesConsole& operator=(const CursesConsole&) = delete;

    // Take over the terminal: raw keys, no echo, the alternate screen. Registers the
    // cleanup that gives the terminal back on any way out. The reason when it cannot.
    Result start();

    Key readKey() override;
    Key waitKey() override;
    void idle() override;
    void setTimer(Timer* timer) override;
    // As idle(), but back after `milliseconds` at the latest: for a program that paces
    // itself on this console (the band display).
    void idleFor(int milliseconds);
    void beep() override;

    // Give the terminal back, leaving the model's last screen in it with the cursor
    // on the row below, where the shell's prompt comes.
    void finish();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace platform::tui
