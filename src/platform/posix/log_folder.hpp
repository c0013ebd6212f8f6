// The receive log's files in a folder of the user's choice, appended to with
// write(2) and never truncated. The file last written stays open while it is the one
// at its path. A link or anything but a regular file in a day file's place is refused,
// never written through. What is pending when the program ends by a signal or a crash
// is written by the cleanup registry.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/log_file.hpp"

namespace platform::posix {

class LogFolder : public LogFile {
  public:
    explicit LogFolder(std::string folder);
    ~LogFolder() override;
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    Result write(std::string_view name, PendingText& pending) override;
    void keepOnExit(PendingText* pending) override;

  private:
    Result open(std::string_view name, const std::string& path);
    // The open file is still the one at `path`: neither moved, removed nor replaced.
    bool stillAt(const std::string& path) const;
    void close();

    std::string folder_;
    std::string openName_;
    int fd_ = -1;
    dev_t openDevice_ = 0;
    ino_t openInode_ = 0;
};

}  // namespace platform::posix
