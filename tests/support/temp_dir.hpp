// A fresh temporary folder for the length of a test, removed afterwards; by default it
// is the current folder meanwhile, and the one before comes back at the end. Its name
// is short: the file menu's directory line shows it whole.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/files.hpp"

namespace testing_support {

class TempDir {
  public:
    enum class Cwd { Enter, Stay };

    explicit TempDir(Cwd cwd = Cwd::Enter) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rtty-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no temporary folder under " << pattern;
            return;
        }
        path_ = pattern;
        if (cwd == Cwd::Enter) {
            old_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!old_.empty()) std::filesystem::current_path(old_, ec);
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string text() const { return path_.string(); }

  private:
    std::filesystem::path path_;
    std::filesystem::path old_;
};

// A test fixture run inside its own TempDir.
class InTempDir : public ::testing::Test {
  protected:
    static void writeBytes(const std::string& name, std::string_view bytes) {
        writeFile(name, bytes);
    }
    static std::string readBytes(const std::string& name) { return readFile(name); }

    TempDir temp_;
    const std::filesystem::path& dir_ = temp_.path();
};

}  // namespace testing_support
