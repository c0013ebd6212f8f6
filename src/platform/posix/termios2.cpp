// termios2 speeds: TCGETS2/TCSETS2 with BOTHER, called directly (glibc has no wrapper).
#include "platform/posix/termios2.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/posix/fd_io.hpp"

namespace platform::posix {

namespace {

int ioctlRetry(int fd, unsigned long request, struct termios2* t) {
    return retry([&] { return ::ioctl(fd, request, t); });
}

}  // namespace

int setTermios2Rate(int fd, unsigned rate) {
    struct termios2 t {};
    // The current settings are read first because TCSETS2 writes the whole structure back, not
    // just the speeds.
    if (ioctlRetry(fd, TCGETS2, &t) < 0) return -1;
    // The input speed has its own field, the same codes shifted by IBSHIFT. Both are emptied
    // first, or bits of an old Bnnn code would mix with BOTHER and select another speed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = rate;
    t.c_ospeed = rate;
    return ioctlRetry(fd, TCSETS2, &t);
}

int getTermios2Rate(int fd, unsigned* inputRate, unsigned* outputRate) {
    struct termios2 t {};
    if (ioctlRetry(fd, TCGETS2, &t) < 0) return -1;
    *inputRate = t.c_ispeed;
    *outputRate = t.c_ospeed;
    return 0;
}

}  // namespace platform::posix
