// The UUCP lock file of a serial device, what other serial programs check before they
// open a port: <folder>/LCK..<device name> holding the owner's PID as ten ASCII
// characters and a newline. A lock whose PID is dead is stale and is taken over.
// The file is removed on release and, through the cleanup registry, on every way out.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// "LCK..ttyS0" for "/dev/ttyS0": the last part of the path.
std::string lockFileName(std::string_view devicePath);

class SerialLock {
  public:
    enum class Outcome {
        taken,       // the lock file is ours
        inUse,       // a live process holds it
        unavailable  // the folder cannot take a lock file: go on without one
    };

    SerialLock() = default;
    ~SerialLock() { release(); }
    SerialLock(const SerialLock&) = delete;
    SerialLock& operator=(const SerialLock&) = delete;

    Outcome take(std::string_view folder, std::string_view devicePath);
    void release();
    bool held() const { return slot_ >= 0; }
    const std::string& path() const { return path_; }

  private:
    int slot_ = -1;  // entry of the exit table that unlinks the file
    std::string path_;
};

}  // namespace platform::posix
