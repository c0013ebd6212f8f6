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

namespace colore::testing {

class ColoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "colore-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // Until Esc ends the installer, or nothing when it waits past the end of the script.
    std::optional<Outcome> run() {
        try {
            return runInstaller(fp.io);
        } catch (const platform::fake::ScriptEnd&) {
            return std::nullopt;
        }
    }

    void type(const std::string& chars) { fp.console.keys(chars); }
    // One value typed and ended with Enter.
    void enter(const std::string& text) { type(text + "\r"); }
    void enterAll(const std::vector<std::string>& texts) {
        for (const auto& text : texts) enter(text);
    }

    static std::optional<std::string> fileText(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string crlfLines(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines) text += line + "\r\n";
        return text;
    }

    platform::fake::FakePlatform fp;
    platform::Screen& screen = fp.screen;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// Names parameterised cases by their name field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

}  // namespace colore::testing
