// The start of an end-to-end test: a program in its own tmux session with a
// pseudo-terminal as COM1, up to its status line, then (F10) receiving on the line.
// A step that fails is a test failure with the screen as it stood; the caller
// stops on the nothing or false it returns.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "support/pty_pair.hpp"
#include "tmux_session.hpp"

namespace testing_support {

inline bool showsStatus(const e2e::Capture& c) {
    return c.row(22).find("Chrx=>") != std::string::npos;
}

// Start `command` with COM1 on `line` and wait for the status line.
inline std::unique_ptr<e2e::TmuxSession> startOnLine(const PtyPair& line, std::string command,
                                                     e2e::SessionOptions options = {}) {
    if (!line.ok()) {
        ADD_FAILURE() << "no pseudo-terminal for COM1";
        return nullptr;
    }
    options.environment.emplace_back("RTTY_COM1", line.slave());
    auto session = std::make_unique<e2e::TmuxSession>(std::move(command), std::move(options));
    if (!session->started()) {
        ADD_FAILURE() << session->error();
        return nullptr;
    }
    if (!session->waitFor(showsStatus)) {
        ADD_FAILURE() << "no status line:\n" << session->capture().text();
        return nullptr;
    }
    return session;
}

// F10, then wait until the program holds the line open and raw.
inline bool enterReceiveMode(e2e::TmuxSession& session, const PtyPair& line) {
    if (!session.sendKeys({"F10"})) {
        ADD_FAILURE() << "F10 not sent";
        return false;
    }
    if (!pollUntil([&line] { return line.ready(); })) {
        ADD_FAILURE() << "the line was not opened:\n" << session.capture().text();
        return false;
    }
    return true;
}

// Both: the program started on `line` and receiving.
inline std::unique_ptr<e2e::TmuxSession> startReceiving(const PtyPair& line, std::string command,
                                                        e2e::SessionOptions options = {}) {
    auto session = startOnLine(line, std::move(command), std::move(options));
    if (session && !enterReceiveMode(*session, line)) return nullptr;
    return session;
}

}  // namespace testing_support
