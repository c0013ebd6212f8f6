// The compiled message catalogs, as the programs read them: every translation fits the
// columns its Italian original takes, keeps its places and its answer keys, and shows
// in the code page. Every language in the build is read, so a new catalog is checked
// without a line of its own.
#include "platform/catalog.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/keys.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kCatalogs = RTTY_CATALOG_FOLDER;

// The message pairs of a GNU .mo file (the header, msgid "", left out).
std::vector<std::pair<std::string, std::string>> readCatalog(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&](std::size_t at) {
        std::uint32_t w = 0;
        for (int i = 3; i >= 0; --i)
            w = (w << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
        return static_cast<std::size_t>(w);
    };
    EXPECT_EQ(word(0), 0x950412deu) << path << " is not a little-endian catalog";
    const std::size_t count = word(8), originals = word(12), translations = word(16);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < count; ++i) {
        const auto text = [&](std::size_t table) {
            return bytes.substr(word(table + 8 * i + 4), word(table + 8 * i));
        };
        std::string id = text(originals);
        if (!id.empty()) pairs.emplace_back(std::move(id), text(translations));
    }
    return pairs;
}

std::vector<fs::path> compiledCatalogs() {
    std::vector<fs::path> found;
    for (const auto& language : fs::directory_iterator(kCatalogs)) {
        const fs::path mo = language.path() / "LC_MESSAGES" / "rtty.mo";
        if (fs::exists(mo)) found.push_back(mo);
    }
    return found;
}

std::vector<std::string> places(const std::string& text) {
    std::vector<std::string> found;
    for (const char* place : {"{s}", "{d}", "{e}", "{n}"})
        for (auto at = text.find(place); at != std::string::npos; at = text.find(place, at + 1))
            found.emplace_back(place);
    return found;
}

TEST(Catalog, EveryTranslationFitsTheColumnsOfItsItalianOriginal) {
    const auto catalogs = compiledCatalogs();
    ASSERT_FALSE(catalogs.empty()) << "no catalog under " << kCatalogs;
    for (const fs::path& mo : catalogs) {
        SCOPED_TRACE(mo.string());
        const auto pairs = readCatalog(mo);
        EXPECT_FALSE(pairs.empty());
        for (const auto& [italian, translation] : pairs) {
            SCOPED_TRACE("\"" + italian + "\" -> \"" + translation + "\"");
            // The screen shows CP437: each character is one column, none is lost.
            const std::string shown = platform::utf8ToCp437(translation);
            EXPECT_LE(shown.size(), italian.size());
            EXPECT_EQ(std::count(shown.begin(), shown.end(), '?'),
                      std::count(translation.begin(), translation.end(), '?'))
                << "a character the code page does not have";
            EXPECT_EQ(places(translation), places(italian));
            // A question names its keys: a translation names two as well.
            if (italian.find("(S/N)") != std::string::npos) {
                const char yes = platform::yesKeyOf(shown);
                EXPECT_NE(yes, 'S') << "no (yes/no) keys named";
                EXPECT_TRUE(platform::isYes(shown, yes));
            }
        }
    }
}

// The answer keys are the ones the question names, in either case.
TEST(AnswerKeys, FollowTheLanguageOfTheQuestion) {
    const struct {
        const char* question;
        char key;
        bool yes;
    } cases[] = {
        {" Sei SICURO ? (S/N) ", 'S', true},  {" Sei SICURO ? (S/N) ", 's', true},
        {" Sei SICURO ? (S/N) ", 'N', false}, {" Sei SICURO ? (S/N) ", 'Y', false},
        {" Quit, SURE ? (Y/N) ", 'Y', true},  {" Quit, SURE ? (Y/N) ", 'y', true},
        {" Quit, SURE ? (Y/N) ", 'S', false}, {" Quit, SURE ? (Y/N) ", 'n', false},
        {"CONFERMI ?(S/N) ", 's', true},      {"CONFIRM ?(Y/N)  ", 'y', true},
        {"a text naming no keys", 'S', true}, {"a text naming no keys", 'Y', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.question) + " " + c.key);
        EXPECT_EQ(platform::isYes(c.question, platform::Key(c.key)), c.yes);
    }
    EXPECT_FALSE(platform::isYes(" Sei SICURO ? (S/N) ", platform::Key::extended(59)));
}

// The language comes from the locale: English for an English one, the Italian text
// as it is for C, POSIX and a language without a catalog.
TEST(Catalog, TheLocaleChoosesTheLanguage) {
    ::unsetenv("LANGUAGE");
    platform::openCatalog(kCatalogs.string());
    constexpr const char* kQuestion = " Sei SICURO ? (S/N) ";
    if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr)
        GTEST_SKIP() << "no en_US.UTF-8 locale (scripts/install-deps.sh makes it)";
    EXPECT_EQ(platform::translated(kQuestion), " Quit, SURE ? (Y/N) ");
    ::setenv("LANGUAGE", "de", 1);  // a language without a catalog: the next one, or Italian
    EXPECT_EQ(platform::translated(kQuestion), " Quit, SURE ? (Y/N) ");
    ::unsetenv("LANGUAGE");
    for (const char* italian : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(italian);
        ASSERT_NE(std::setlocale(LC_ALL, italian), nullptr);
        EXPECT_EQ(platform::translated(kQuestion), kQuestion);
    }
    // A text that is not in the catalog stays as it is in every language.
    std::setlocale(LC_ALL, "en_US.UTF-8");
    EXPECT_EQ(platform::translated("RTTY.tmp"), "RTTY.tmp");
    std::setlocale(LC_ALL, "C");
}

// A catalog that is not there, or that cannot be read, leaves the Italian texts, and
// says nothing.
TEST(Catalog, AMissingOrUnreadableCatalogLeavesTheItalianTexts) {
    ::unsetenv("LANGUAGE");
    const fs::path folder =
        fs::temp_directory_path() / ("rtty-catalog-" + std::to_string(::getpid()));
    fs::create_directories(folder / "en" / "LC_MESSAGES");
    std::ofstream(folder / "en" / "LC_MESSAGES" / "rtty.mo") << "not a catalog";
    if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr)
        GTEST_SKIP() << "no en_US.UTF-8 locale (scripts/install-deps.sh makes it)";
    constexpr const char* kQuestion = " Sei SICURO ? (S/N) ";
    for (const fs::path& place : {fs::path("/nonexistent/locale"), folder}) {
        SCOPED_TRACE(place.string());
        platform::openCatalog(place.string());
        EXPECT_EQ(platform::translated(kQuestion), kQuestion);
    }
    std::setlocale(LC_ALL, "C");
    fs::remove_all(folder);
}

}  // namespace
