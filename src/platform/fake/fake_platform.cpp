/*
 * Drives a program from a script: each step waits in a queue, and a wait takes the front one,
 * which releases a key, delivers serial bytes or runs a callback. The serial port, printer and log
 * file record what they are asked to do and fail when a test sets the matching field.
 */
#include "platform/fake/fake_platform.hpp"

#include <cerrno>

namespace platform::fake {

void FakeConsole::keys(std::string_view chars) {
    for (char ch : chars) key(Key(ch));
}

void FakeConsole::takeStep() {
    if (steps_.empty()) throw ScriptEnd{};
    // The step leaves the queue before it runs, so a callback can add further steps.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    if (auto* k = std::get_if<Key>(&step)) {
        released_ = *k;
    } else if (auto* b = std::get_if<Bytes>(&step)) {
        serial_.arrive(b->data);
    } else {
        std::get<std::function<void()>>(step)();
    }
}

Key FakeConsole::readKey() {
    if (!released_) return {};
    Key k = *released_;
    released_.reset();
    return k;
}

Key FakeConsole::waitKey() {
    // Runs once per wait, even when a key is already released and no step will be taken.
    if (onWaitKey) onWaitKey();
    while (!released_) takeStep();
    return readKey();
}

void FakeConsole::idle() {
    const std::optional<int> due = timer_ != nullptr ? timer_->dueIn() : std::nullopt;
    if (due) ++timedIdles;
    // No time passes in a wait of 0: nothing of the script happens in it.
    if (!due || *due > 0) {
        ++idles;
        // A key released but not yet read ends the wait by itself, so the script stays where it
        // is.
        if (!released_) takeStep();
    }
    // The timer is asked again because the step may have moved the clock or removed the timer. One
    // first set during this wait is not told here, as due was empty when the wait began.
    if (due && timer_ != nullptr && timer_->dueIn() == 0) timer_->due();
}

Result FakeSerial::open(std::string_view settingsText) {
    // Recorded before the checks, so refused attempts are listed too.
    opens.emplace_back(settingsText);
    if (failOpen) return *failOpen;
    if (!parseSerialSettings(settingsText))
        return Result::failure(Failure::BadSettings, kName, std::string(settingsText));
    open_ = true;
    // Bytes left unread from before do not survive a new open.
    received_.clear();
    return Result::success();
}

void FakeSerial::close() {
    if (!open_) return;
    open_ = false;
    received_.clear();
    ++closes;
}

std::optional<std::uint8_t> FakeSerial::readByte() {
    if (!open_ || received_.empty()) return std::nullopt;
    auto b = received_.front();
    received_.pop_front();
    return b;
}

Result FakeSerial::setDivisor(int divisor) {
    divisors.push_back(divisor);
    return open_ ? Result::success() : Result::failure(Failure::PortClosed, kName);
}

void FakeSerial::arrive(const std::string& data) {
    if (!open_) return;
    for (char ch : data) received_.push_back(static_cast<std::uint8_t>(ch));
}

Result FakePrinter::begin() {
    ++jobs;
    return Result::success();
}

Result FakePrinter::printLine(std::string_view line) {
    // With failAtLine at 2, two lines are stored and the third is refused. A refused line is not
    // stored, so later ones fail as well until the field is changed.
    if (failAtLine && static_cast<int>(lines.size()) >= *failAtLine)
        return Result::failure(Failure::PrinterNotReady);
    lines.emplace_back(line);
    return Result::success();
}

Result FakePrinter::end() { return Result::success(); }

Result FakeLogFile::write(std::string_view name, PendingText& pending) {
    // Comes before the count and the set failure, so an empty write succeeds even while failure is
    // set.
    if (pending.empty()) return Result::success();
    ++writes;
    if (failure) return *failure;
    const std::string_view text = pending.view();
    // With room for 5 bytes and 8 pending, 5 are stored and dropped from pending, room falls to 0,
    // and the 3 left over give ENOSPC. The caller still holds those 3 for another try.
    const std::size_t taken = room ? std::min(*room, text.size()) : text.size();
    files[std::string(name)] += text.substr(0, taken);
    pending.drop(taken);
    if (room) *room -= taken;
    if (!pending.empty()) return Result::systemFailure(ENOSPC);
    return Result::success();
}

}  // namespace platform::fake
