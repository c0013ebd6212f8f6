// Runs the installer on the fake platform inside a fresh temporary directory, which
// becomes the current directory for the test, so the colour files land there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "colore/installer.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/files.hpp"
#include "support/script_end.hpp"
#include "support/temp_dir.hpp"

namespace colore::testing {

class ColoreTest : public testing_support::InTempDir {
  protected:
    // Until Esc ends the installer, or nothing when it waits past the end of the script.
    std::optional<Outcome> run() {
        return testing_support::untilScriptEnds([this] { return runInstaller(fp.io); });
    }

    void type(const std::string& chars) { fp.console.keys(chars); }
    // One value typed and ended with Enter.
    void enter(const std::string& text) { type(text + "\r"); }
    void enterAll(const std::vector<std::string>& texts) {
        for (const auto& text : texts) enter(text);
    }

    static std::optional<std::string> fileText(const std::string& name) {
        return testing_support::readFileIfAny(name);
    }
    static void writeFile(const std::string& name, const std::string& text) {
        testing_support::writeFile(name, text);
    }
    static std::string crlfLines(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines) text += line + "\r\n";
        return text;
    }

    platform::fake::FakePlatform fp;
    platform::Screen& screen = fp.screen;
};

}  // namespace colore::testing
