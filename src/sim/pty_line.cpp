/*
 * Creates a pseudo-terminal, keeps its master descriptor for the object's lifetime and reads the
 * slave's state through it. openCooked does the creation; open builds on it, making the slave raw
 * with no rate before any terminal arrives. Rate, frame and hang-up are asked of the system on
 * each call, so a change made on the slave shows at the next one.
 */
#include "sim/pty_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/termios2.hpp"

namespace sim {

std::unique_ptr<PtyLine> PtyLine::openCooked(std::string& error) {
    // Non-blocking mode is what lets discardInput stop once nothing is left to read.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        // The message is built before close, which could overwrite errno.
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return nullptr;
    }
    const char* name = ::ptsname(master);
    if (!name) {
        error = std::string("no name for the pseudo-terminal: ") + std::strerror(errno);
        ::close(master);
        return nullptr;
    }
    return std::unique_ptr<PtyLine>(new PtyLine(master, name));
}

std::unique_ptr<PtyLine> PtyLine::open(std::string& error) {
    auto line = openCooked(error);
    if (!line) return nullptr;
    // Open the slave once to make it raw (nothing sent before the terminal sets the
    // line is changed) with no rate, and close it: from then on the master sees a hang-up until
    // the terminal opens it.
    const int fd = ::open(line->slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Returning from here destroys line, which closes the master.
        error = line->slave_ + ": " + std::strerror(errno);
        return nullptr;
    }
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        // No rate until a terminal sets one (a pty would say 38400 and be flooded).
        ::cfsetispeed(&t, B0);
        ::cfsetospeed(&t, B0);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::close(fd);
    return line;
}

PtyLine::~PtyLine() { ::close(master_); }

bool PtyLine::slaveOpen() const {
    // POLLHUP is reported without being asked for, and the zero timeout makes this a check that
    // never waits.
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
}

unsigned PtyLine::rate() const {
    unsigned input = 0, output = 0;
    if (platform::posix::getTermios2Rate(master_, &input, &output) != 0) return 0;
    // The input rate wins; an input rate of 0 falls back to the output rate.
    return input ? input : output;
}

line::Frame PtyLine::characterFrame() const {
    termios t{};
    if (::tcgetattr(master_, &t) != 0) return {8, 'n', 2};
    static constexpr int kBits[] = {5, 6, 7, 8};
    const int dataBits = kBits[(t.c_cflag & CSIZE) == CS5   ? 0
                               : (t.c_cflag & CSIZE) == CS6 ? 1
                               : (t.c_cflag & CSIZE) == CS7 ? 2
                                                            : 3];
    // PARODD only matters while PARENB is set, so that flag is tested first.
    const char parity = (t.c_cflag & PARENB) == 0 ? 'n' : (t.c_cflag & PARODD) ? 'o' : 'e';
    return {dataBits, parity, (t.c_cflag & CSTOPB) ? 2.0 : 1.0};
}

void PtyLine::discardInput() const {
    char scrap[512];
    while (::read(master_, scrap, sizeof scrap) > 0) {
    }
}

bool PtyLine::linkAt(const std::string& path, std::string& error) const {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone is still found and replaced.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = path + " exists and is no symbolic link";
            return false;
        }
        ::unlink(path.c_str());
    }
    // If the old link could not be removed, this call fails because the path exists, and the
    // reason is reported here.
    if (::symlink(slave_.c_str(), path.c_str()) != 0) {
        error = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void PtyLine::unlinkAt(const std::string& path) const {
    char points[4096];
    const ssize_t n = ::readlink(path.c_str(), points, sizeof points - 1);
    // readlink adds no terminating zero, so the length it returns bounds the comparison. A link
    // since pointed elsewhere does not match and stays.
    if (n > 0 && std::string_view(points, static_cast<std::size_t>(n)) == slave_)
        ::unlink(path.c_str());
}

}  // namespace sim
