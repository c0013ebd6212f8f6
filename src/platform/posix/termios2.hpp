// Any whole baud rate on a tty through the kernel's termios2 (BOTHER). Kept in a file
// of its own because the kernel header it needs clashes with <termios.h>.
#pragma once

namespace platform::posix {

// Set both speeds of the tty fd to rate, keeping the rest of its settings.
// 0 on success, -1 with errno set.
int setTermios2Rate(int fd, unsigned rate);

// Read back the input and output speeds of the tty fd as whole rates.
// 0 on success, -1 with errno set.
int getTermios2Rate(int fd, unsigned* inputRate, unsigned* outputRate);

}  // namespace platform::posix
