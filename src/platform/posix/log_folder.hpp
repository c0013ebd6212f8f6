// The receive log's files in a folder of the user's choice, appended to with
// write(2) and never truncated. The file last written stays open. What is pending
// when the program ends by a signal or a crash is written by the cleanup registry.
#pragma once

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
    void close();

    std::string folder_;
    std::string openName_;
    int fd_ = -1;
};

}  // namespace platform::posix
