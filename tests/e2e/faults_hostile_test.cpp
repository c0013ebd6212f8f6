// Hostile files as the colour file and as files shown with F6 S: empty, binary, one
// line of 10 MiB, a FIFO, /dev/zero, a directory, one the user may not read. The
// program opens them without blocking, gives up on what is not a regular file, and
// neither hangs nor crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"
#include "support/temp_dir.hpp"

namespace e2e::faults {
namespace {

namespace fs = std::filesystem;

// A working directory of the test's own that an unprivileged user can enter and read.
class WorkDir {
  public:
    WorkDir() {
        if (!dir_.path().empty()) ::chmod(dir_.path().c_str(), 0755);
    }
    const fs::path& path() const { return dir_.path(); }

  private:
    testing_support::TempDir dir_{testing_support::TempDir::Cwd::Stay};
};

enum class Kind { Empty, Binary, LongLine, Fifo, DevZero, Directory, Unreadable };

// Make `path` the hostile file of that kind.
bool makeHostile(const fs::path& path, Kind kind) {
    std::error_code ec;
    switch (kind) {
        case Kind::Empty:
            return writeFile(path, "");
        case Kind::Binary: {
            std::string bytes;
            std::uint32_t x = 7;
            for (int i = 0; i < 65536; ++i) {
                x = x * 1103515245u + 12345u;
                bytes.push_back(static_cast<char>(x >> 24));
            }
            return writeFile(path, bytes);
        }
        case Kind::LongLine: {
            std::string line;
            line.reserve(std::size_t{10} << 20);
            while (line.size() < (std::size_t{10} << 20)) line += "0123456789";
            return writeFile(path, line);
        }
        case Kind::Fifo:
            return ::mkfifo(path.c_str(), 0644) == 0;
        case Kind::DevZero:
            fs::create_symlink("/dev/zero", path, ec);
            return !ec;
        case Kind::Directory:
            return fs::create_directory(path, ec);
        case Kind::Unreadable:
            return writeFile(path, "2\r\n3\r\n") && ::chmod(path.c_str(), 0) == 0;
    }
    return false;
}

// The program as a user who cannot read a file of mode 000: root reads everything,
// so as root it runs as nobody.
std::string unprivileged(const std::string& program) {
    if (::geteuid() != 0) return "exec " + shellQuote(program);
    return "exec setpriv --reuid=65534 --regid=65534 --clear-groups " + shellQuote(program);
}

bool endProgram(TmuxSession& s) {
    if (!s.sendKeys({"Escape"}) || !s.waitForText(" Sei SICURO ? (S/N) ") || !s.sendKeys({"s"}))
        return false;
    const auto end = s.waitExit();
    return end && end->status == 0;
}

struct HostileCase {
    const char* name;
    Kind kind;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileColourFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileColourFile, StartsAndEndsNormally) {
    WorkDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(makeHostile(dir.path() / "ttycol.val", GetParam().kind));
    SessionOptions options;
    options.workingDirectory = dir.path();
    options.environment = {{"RTTY_COM1", "/nonexistent/com1"}};
    TmuxSession s(unprivileged(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    // Reading 10 MiB as one item takes a while in a sanitizer build.
    ASSERT_TRUE(s.waitFor(showsStatus, 60s)) << s.capture().text();
    EXPECT_EQ(s.capture().row(22, 1, 26), "║   50.00 Baudot - 66 wpm ");
    EXPECT_TRUE(endProgram(s)) << s.capture().text();
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileColourFile,
                         ::testing::Values(HostileCase{"Empty", Kind::Empty},
                                           HostileCase{"Binary", Kind::Binary},
                                           HostileCase{"OneLineOf10MiB", Kind::LongLine},
                                           HostileCase{"Fifo", Kind::Fifo},
                                           HostileCase{"DevZero", Kind::DevZero},
                                           HostileCase{"Directory", Kind::Directory},
                                           HostileCase{"Unreadable", Kind::Unreadable}),
                         testing_support::CaseName{});

constexpr std::string_view kMenuLine =
    " <D>ir   <S>how file   <P>rint file                 Esc = fine ";

TEST(HostileShownFiles, AreShownOrRefusedWithoutHanging) {
    WorkDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(writeFile(dir.path() / "ttycol.val", "1\r\n4\r\n7\r\n15\r\n4\r\n"));
    struct Shown {
        const char* name;
        Kind kind;
        // What the text window holds once the menu is back.
        std::function<bool(const Capture&)> holds;
    };
    const auto blankWindow = [](const Capture& c) {
        for (int r = 1; r <= 20; ++r)
            if (c.row(r) != std::string(80, ' ')) return false;
        return true;
    };
    // A file that is there but cannot be shown says why.
    const auto cannotRead = [](const std::string& why) {
        const std::string shown = "    Il file non si puo' leggere: " + why + "   ";
        return [shown](const Capture& c) {
            return c.row(3, 1, static_cast<int>(shown.size())) == shown;
        };
    };
    const std::vector<Shown> files = {
        {"vuoto", Kind::Empty, blankWindow},
        // Whatever its items are, they stay in the text window: the frame is intact.
        {"binario", Kind::Binary,
         [](const Capture& c) {
             return c.row(21).starts_with("╔═══") && c.row(25).starts_with("╚═══");
         }},
        // 10 MiB in rows of 80, then the line end: the last rows of digits, row 20 empty.
        {"lungo", Kind::LongLine,
         [](const Capture& c) {
             std::string digits;
             for (int i = 0; i < 8; ++i) digits += "0123456789";
             return c.row(19) == digits && c.row(20) == std::string(80, ' ');
         }},
        {"coda", Kind::Fifo, cannotRead("non e' un file regolare")},
        {"zero", Kind::DevZero, cannotRead("non e' un file regolare")},
        {"cartella", Kind::Directory, cannotRead("e' una cartella")},
        {"segreto", Kind::Unreadable, cannotRead("accesso negato")},
    };
    for (const auto& f : files)
        ASSERT_TRUE(makeHostile(dir.path() / (std::string(f.name) + ".tty"), f.kind)) << f.name;

    SessionOptions options;
    options.workingDirectory = dir.path();
    options.environment = {{"RTTY_COM1", "/nonexistent/com1"}};
    TmuxSession s(unprivileged(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F6"}));
    ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
    for (const auto& f : files) {
        ASSERT_TRUE(s.sendKeys({"S"}));
        ASSERT_TRUE(s.waitForText(" File da visualizzare ? ")) << f.name << "\n"
                                                               << s.capture().text();
        ASSERT_TRUE(s.sendText(f.name));
        ASSERT_TRUE(s.sendKeys({"Enter"}));
        // Every pause is answered until the menu is back.
        std::optional<Capture> back;
        const auto deadline = Clock::now() + 30s;
        while (!back && Clock::now() < deadline) {
            auto now = s.waitFor(
                [](const Capture& c) {
                    return c.contains(kMenuLine) || c.contains("   < SPAZIO >    ");
                },
                30s);
            if (!now) break;
            if (now->contains(kMenuLine))
                back = now;
            else
                ASSERT_TRUE(s.sendKeys({"Space"}));
        }
        ASSERT_TRUE(back) << f.name << "\n" << s.capture().text();
        EXPECT_TRUE(f.holds(*back)) << f.name << "\n" << back->text();
    }
    // Dir lists them all, without opening any: the directory as one, the FIFO and the
    // link to /dev/zero as files.
    ASSERT_TRUE(s.sendKeys({"D"}));
    const auto listed = s.waitFor([](const Capture& c) {
        return c.row(2, 10, 25) == " Files salvati: " && c.contains(kMenuLine);
    });
    ASSERT_TRUE(listed) << s.capture().text();
    EXPECT_EQ(listed->row(5),
              "binario .tty      cartella.tty<DIR> coda    .tty      lungo   .tty      " +
                  std::string(8, ' '))
        << listed->text();
    EXPECT_EQ(listed->row(6, 1, 54), "segreto .tty      vuoto   .tty      zero    .tty      ")
        << listed->text();

    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText("F1-F4=Speed  F5=Edit")) << s.capture().text();
    EXPECT_TRUE(endProgram(s)) << s.capture().text();
}

}  // namespace
}  // namespace e2e::faults
