// A byte-addressed file: opened without truncating (created when missing), one byte
// read or written at an offset. A link or anything but a regular file at the name is
// refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.hpp"

namespace platform {

class ByteFile {
  public:
    ByteFile() = default;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ~ByteFile();

    Result open(const std::string& name);
    Result writeByte(long offset, std::uint8_t value);
    // The bytes from offset on, in one write (more only when the system takes part of them).
    Result writeAt(long offset, std::span<const std::uint8_t> bytes);
    std::optional<std::uint8_t> readByte(long offset);
    Result close();

  private:
    int fd_ = -1;
};

}  // namespace platform
