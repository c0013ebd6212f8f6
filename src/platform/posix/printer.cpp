// The device printer (non-blocking writes with a bounded wait) and the CUPS printer
// (one plain-text job per print, through libcups loaded at the first print, on a
// connection whose every exchange is bounded).
#include "platform/posix/printer.hpp"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/cp437.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/fd_io.hpp"

namespace platform::posix {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kJobTitle = "RTTY";

// The libcups functions the CUPS printer calls. The library and the ~27 it pulls in
// (TLS, Kerberos, D-Bus, ...) are loaded only when the first CUPS print begins: a
// program that never prints that way does not carry them.
struct CupsApi {
    decltype(&::cupsServer) server;
    decltype(&::ippPort) port;
    decltype(&::cupsEncryption) encryption;
    decltype(&::httpConnect2) connect;
    decltype(&::httpSetTimeout) setTimeout;
    decltype(&::httpClose) close;
    decltype(&::cupsGetNamedDest) getNamedDest;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::cupsCreateJob) createJob;
    decltype(&::cupsStartDocument) startDocument;
    decltype(&::cupsWriteRequestData) writeRequestData;
    decltype(&::cupsFinishDocument) finishDocument;
    decltype(&::cupsCancelJob2) cancelJob2;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    void* address = ::dlsym(library, name);
    if (address == nullptr) return false;
    function = reinterpret_cast<Function>(address);
    return true;
}

// The table, once the library and every function in it were found; otherwise nullptr
// and the reason. A failed load is tried again at the next print. The library stays
// loaded to the end of the program.
const CupsApi* loadCups(Result& why) {
    static CupsApi api{};
    static bool loaded = false;
    if (loaded) return &api;

    ::dlerror();
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    const auto unavailable = [&why] {
        const char* error = ::dlerror();
        why = Result::failure(Failure::CupsUnavailable, {}, error != nullptr ? error : "?");
        return nullptr;
    };
    if (library == nullptr) return unavailable();
    CupsApi found{};
    if (!resolve(library, "cupsServer", found.server) || !resolve(library, "ippPort", found.port) ||
        !resolve(library, "cupsEncryption", found.encryption) ||
        !resolve(library, "httpConnect2", found.connect) ||
        !resolve(library, "httpSetTimeout", found.setTimeout) ||
        !resolve(library, "httpClose", found.close) ||
        !resolve(library, "cupsGetNamedDest", found.getNamedDest) ||
        !resolve(library, "cupsFreeDests", found.freeDests) ||
        !resolve(library, "cupsLastError", found.lastError) ||
        !resolve(library, "cupsLastErrorString", found.lastErrorString) ||
        !resolve(library, "cupsCreateJob", found.createJob) ||
        !resolve(library, "cupsStartDocument", found.startDocument) ||
        !resolve(library, "cupsWriteRequestData", found.writeRequestData) ||
        !resolve(library, "cupsFinishDocument", found.finishDocument) ||
        !resolve(library, "cupsCancelJob2", found.cancelJob2)) {
        unavailable();
        ::dlclose(library);
        return nullptr;
    }
    api = found;
    loaded = true;
    return &api;
}

// Called when the scheduler has not answered within the connection's timeout: 0 gives
// the exchange up, where libcups would otherwise go on waiting. It notes that it did.
int giveUp(http_t*, void* timedOut) {
    *static_cast<bool*>(timedOut) = true;
    return 0;
}

// The reason when the scheduler did not answer in time.
Result silence(const CupsApi& cups, std::chrono::milliseconds timeout) {
    return Result::failure(
        Failure::CupsSilent, cups.server(),
        std::to_string(std::chrono::ceil<std::chrono::seconds>(timeout).count()));
}

// What the scheduler refused, by its IPP status; what it said goes along in `detail`.
Result refusal(const CupsApi& cups) {
    const ipp_status_t status = cups.lastError();
    const Failure kind = status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? Failure::CupsNotAccepting
                         : status == IPP_STATUS_ERROR_NOT_FOUND        ? Failure::CupsNoSuchPrinter
                         : status == IPP_STATUS_ERROR_FORBIDDEN ||
                                 status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
                                 status == IPP_STATUS_ERROR_NOT_AUTHENTICATED
                             ? Failure::CupsForbidden
                             : Failure::CupsRefused;
    Result r = Result::failure(kind, cups.server(), cups.lastErrorString());
    r.err = static_cast<int>(status);
    return r;
}

}  // namespace

DevicePrinter::DevicePrinter(std::string path, std::chrono::milliseconds stall,
                             std::function<Moment()> now)
    : path_(std::move(path)), stall_(stall), now_(now ? std::move(now) : monotonicNow) {}

// Nobody is left to be told of a failed close.
DevicePrinter::~DevicePrinter() { (void)closeDevice(); }

Result DevicePrinter::closeDevice() {
    if (fd_ < 0) return Result::success();
    // A tty keeps its close waiting until pending output drains; after a failure
    // that output is dropped so that the close cannot hang.
    if (failed_ && ::isatty(fd_)) ::tcflush(fd_, TCOFLUSH);
    const int rc = ::close(fd_);
    const int err = errno;
    fd_ = -1;
    if (rc != 0 && err != EINTR) return Result::systemFailure(err, path_);
    return Result::success();
}

Result DevicePrinter::begin() {
    (void)closeDevice();  // a job before is done with; the new one is what counts
    failed_ = false;
    // O_NONBLOCK stays on: every write below waits for the device with poll().
    const int fd = retry([&] {
        return ::open(path_.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (fd < 0) return Result::systemFailure(errno, path_);
    fd_ = fd;
    return Result::success();
}

Result DevicePrinter::printLine(std::string_view line) {
    if (fd_ < 0) return Result::failure(Failure::PrinterNotOpen, path_);
    std::string data(line);
    data += kLineEnd;

    const Moment deadline = now_() + (failed_ ? std::chrono::milliseconds(0) : stall_);
    std::size_t done = 0;
    for (;;) {
        const int err = writeOn(fd_, data.data(), data.size(), done);
        if (err == 0) break;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            failed_ = true;
            return Result::systemFailure(err, path_);
        }
        // The device is full: wait for room, but not beyond the deadline.
        const auto left = (deadline - now_()).count();
        pollfd p{fd_, POLLOUT, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & POLLOUT) == 0) {
            failed_ = true;
            return Result::failure(Failure::PrinterNotReady, path_);
        }
    }
    return Result::success();
}

Result DevicePrinter::end() { return closeDevice(); }

CupsPrinter::CupsPrinter(std::chrono::milliseconds timeout) : timeout_(timeout) {}

CupsPrinter::~CupsPrinter() { disconnect(); }

void CupsPrinter::disconnect() {
    if (http_ == nullptr) return;
    Result why;
    if (const CupsApi* cups = loadCups(why)) cups->close(http_);
    http_ = nullptr;
}

Result CupsPrinter::begin() {
    text_.clear();
    begun_ = false;
    disconnect();
    Result why;
    const CupsApi* cups = loadCups(why);
    if (cups == nullptr) return why;
    // A connection of our own, so that every exchange on it has the short timeout.
    const int milliseconds = static_cast<int>(timeout_.count());
    http_ = cups->connect(cups->server(), cups->port(), nullptr, AF_UNSPEC, cups->encryption(), 1,
                          milliseconds, nullptr);
    if (http_ == nullptr)
        return Result::failure(Failure::CupsUnreachable, cups->server(), cups->lastErrorString());
    timedOut_ = false;
    cups->setTimeout(http_, static_cast<double>(milliseconds) / 1000.0, &giveUp, &timedOut_);
    cups_dest_t* dest = cups->getNamedDest(http_, nullptr, nullptr);
    if (dest == nullptr) {
        why = timedOut_ ? silence(*cups, timeout_)
                        : Result::failure(Failure::CupsNoDefault, {}, cups->lastErrorString());
        disconnect();
        return why;
    }
    destination_ = dest->name;
    cups->freeDests(1, dest);
    begun_ = true;
    return Result::success();
}

Result CupsPrinter::printLine(std::string_view line) {
    if (!begun_) return Result::failure(Failure::PrinterNotOpen);
    text_ += line;
    text_ += kLineEnd;
    return Result::success();
}

Result CupsPrinter::end() {
    if (!begun_) return Result::success();
    begun_ = false;
    const Result submitted = submit();
    disconnect();
    return submitted;
}

Result CupsPrinter::submit() {
    // A plain-text job is read as UTF-8: codes 128..255 go as their CP437 characters.
    const std::string text = cp437ToUtf8(text_);
    text_.clear();

    // A print that began has the library loaded.
    Result why;
    const CupsApi* cups = loadCups(why);
    if (cups == nullptr) return why;
    // Why an exchange failed: the scheduler's silence, or what libcups reports.
    const auto failure = [&] { return timedOut_ ? silence(*cups, timeout_) : refusal(*cups); };
    const char* dest = destination_.c_str();
    const int job = cups->createJob(http_, dest, kJobTitle, 0, nullptr);
    if (job == 0) return failure();
    if (cups->startDocument(http_, dest, job, kJobTitle, CUPS_FORMAT_TEXT, 1) !=
        HTTP_STATUS_CONTINUE) {
        why = failure();
        // A scheduler that is silent would only make the cancel wait again.
        if (!timedOut_) cups->cancelJob2(http_, dest, job, 0);
        return why;
    }
    if (cups->writeRequestData(http_, text.data(), text.size()) != HTTP_STATUS_CONTINUE) {
        why = failure();
        if (!timedOut_) {
            cups->finishDocument(http_, dest);
            cups->cancelJob2(http_, dest, job, 0);
        }
        return why;
    }
    if (cups->finishDocument(http_, dest) != IPP_STATUS_OK) return failure();
    return Result::success();
}

std::unique_ptr<Printer> makeSystemPrinter(const std::string& device) {
    if (!device.empty()) return std::make_unique<DevicePrinter>(device);
    return std::make_unique<CupsPrinter>();
}

}  // namespace platform::posix
