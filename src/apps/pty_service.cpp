/*
 * Opens a pseudo-terminal line, announces its device and waits on it by polling, with a stop
 * request ending each wait. The object exists only once the line and any link are made, so its
 * destructor has a link to remove only if one was really created.
 */
#include "apps/pty_service.hpp"

#include <cstdio>

#include "apps/stop_signal.hpp"

namespace apps {

namespace {
constexpr double kTerminalLook = 0.05;  // how often a wait looks for the terminal, seconds
}

std::unique_ptr<PtyService> PtyService::open(const char* name,
                                             const std::optional<std::string>& link) {
    std::string error;
    auto line = sim::PtyLine::open(error);
    // A failed link drops the line as well, so the single test below handles both failures and
    // error holds the reason.
    if (line && link && !line->linkAt(*link, error)) line.reset();
    if (!line) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return nullptr;
    }
    std::unique_ptr<PtyService> service(new PtyService(name, std::move(line), link));
    std::printf("RTTY_COM1=%s\n", service->device().c_str());
    // Standard output to a pipe is buffered in full, so without the flush a reader would not see
    // the device while the program waits.
    std::fflush(stdout);
    return service;
}

PtyService::~PtyService() {
    if (link_) line_->unlinkAt(*link_);
}

bool PtyService::waitForTerminal() const {
    // An open port returns without a message, but a stop already requested still gives false.
    if (line_->slaveOpen()) return !stop::requested();
    {
        const stop::LetThrough stops;  // a terminal stopped by Ctrl-S holds no stop
        std::fprintf(stderr, "%s: waiting for the terminal to open %s\n", name_,
                     line_->slavePath().c_str());
    }
    while (!line_->slaveOpen())
        if (!stop::pause(kTerminalLook)) return false;
    return true;
}

void PtyService::holdUntilStop(const char* what) const {
    {
        const stop::LetThrough stops;
        std::fprintf(stderr, "%s: %s; Ctrl-C ends\n", name_, what);
    }
    stop::untilStop();
}

}  // namespace apps
