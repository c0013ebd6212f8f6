// Printing through a real CUPS scheduler of the test's own: F6, P prints a saved file
// to the default queue, and the bytes that reach the backend are the file's CP437 text
// as UTF-8. A queue that rejects jobs and a scheduler that stopped answering give the
// printer error with CUPS's reason, within the program's own timeout; a queue that
// holds the job is no error.
#include <gtest/gtest.h>
#include <iconv.h>

#include "faults_support.hpp"
#include "private_cups.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

constexpr std::string_view kPrinterError = " Errore su stampante !!!!";
constexpr std::string_view kMenuLine =
    " <D>ir   <S>how file   <P>rint file                 Esc = fine ";
constexpr const char* kQueue = "rtty-test";

// A saved file with CP437 line drawing, accented letters and blocks; no line has a
// comma or blanks at its ends, so each line is printed as it stands.
const std::string kSaved =
    "\xC9\xCD\xCD\xCD RTTY \xCD\xCD\xCD\xBB\r\n"
    "21-12-2026 04:40:00\r\n"
    "CQ CQ DE IK1ABC PERCH\x90 CITT\x85 CAFF\x8A\r\n"
    "\xB0\xB1\xB2\xDB \xAB \xF8 \xE1\r\n"
    "-----FINE----\r\n";

// The text as UTF-8, converted by the C library's own CP437 table.
std::string cp437ToUtf8(const std::string& in) {
    iconv_t cd = ::iconv_open("UTF-8", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP437 in iconv)";
    std::string out(in.size() * 4, '\0');
    char* from = const_cast<char*>(in.data());
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    const std::size_t done = ::iconv(cd, &from, &fromLeft, &to, &toLeft);
    ::iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return "(iconv failed)";
    out.resize(out.size() - toLeft);
    return out;
}

enum class Fault { None, Rejects, Frozen, Holds };

struct CupsCase {
    const char* name;
    Fault fault;
};
void PrintTo(const CupsCase& c, std::ostream* os) { *os << c.name; }

class CupsPrinting : public ::testing::TestWithParam<CupsCase> {};

TEST_P(CupsPrinting, PrintFileOnAPrivateScheduler) {
    const Fault fault = GetParam().fault;
    PrivateCups cups;
    ASSERT_TRUE(cups.started()) << cups.error();
    ASSERT_TRUE(cups.addQueue(kQueue)) << cups.log();
    if (fault == Fault::Rejects) {
        ASSERT_TRUE(cups.reject(kQueue)) << cups.log();
    }
    if (fault == Fault::Holds) {
        ASSERT_TRUE(cups.stop(kQueue)) << cups.log();
    }

    SessionOptions options;
    options.environment = cups.environment(kQueue);
    options.environment.emplace_back("RTTY_COM1", "/nonexistent/com1");
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(writeFile(std::filesystem::path(s.directory()) / "stampa.tty", kSaved));

    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F6"}));
    ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"P"}));
    ASSERT_TRUE(s.waitForText(" File da stampare ? ")) << s.capture().text();
    if (fault == Fault::Frozen) cups.freeze();
    ASSERT_TRUE(s.sendText("stampa"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));

    const auto promptLine = [](const Capture& c) { return c.row(24, 5, 77); };
    if (fault == Fault::None || fault == Fault::Holds) {
        // Back at the menu, with no error on the way.
        const auto back =
            s.waitFor([&](const Capture& c) { return promptLine(c).starts_with(kMenuLine); });
        ASSERT_TRUE(back) << s.capture().text() << cups.log();
        if (fault == Fault::None) {
            const std::string expected = cp437ToUtf8(kSaved + "\r\n\r\n\r\n\r\n\r\n");
            const bool arrived = testing_support::pollUntil(
                [&] { return std::filesystem::exists(cups.jobFile(kQueue)); });
            ASSERT_TRUE(arrived) << cups.log();
            EXPECT_EQ(readFile(cups.jobFile(kQueue)), expected);
        } else {
            EXPECT_NE(cups.pendingJobs(kQueue).find(kQueue), std::string::npos) << cups.log();
            EXPECT_FALSE(std::filesystem::exists(cups.jobFile(kQueue)));
        }
    } else {
        // The error comes within the program's timeout of a few seconds; the deadline
        // leaves room for a loaded machine but not for libcups's own minute.
        const auto failed =
            s.waitFor([&](const Capture& c) { return promptLine(c).starts_with(kPrinterError); });
        if (fault == Fault::Frozen) cups.thaw();
        ASSERT_TRUE(failed) << s.capture().text() << cups.log();
        // The reason CUPS gave follows the message.
        const std::string line = promptLine(*failed);
        const std::string reason = line.substr(kPrinterError.size());
        EXPECT_EQ(reason.substr(0, 1), " ") << line;
        EXPECT_NE(reason.find_first_not_of(' '), std::string::npos) << line;
        if (fault == Fault::Frozen) {
            EXPECT_NE(line.find("nessuna risposta"), std::string::npos) << line;
        }
        if (fault == Fault::Rejects) {
            // In the screens' words, not the scheduler's English.
            EXPECT_EQ(reason, " la stampante non accetta stampe" + std::string(16, ' ')) << line;
        }
        std::cout << "  shown: [" << line << "]\n";
        EXPECT_FALSE(std::filesystem::exists(cups.jobFile(kQueue)));
        ASSERT_TRUE(s.sendKeys({"Space"}));
        ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
    }

    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText("F1-F4=Speed  F5=Edit")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"s"}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cups, CupsPrinting,
                         ::testing::Values(CupsCase{"PrintsTheFileAsUtf8", Fault::None},
                                           CupsCase{"QueueRejectsJobs", Fault::Rejects},
                                           CupsCase{"SchedulerStoppedAnswering", Fault::Frozen},
                                           CupsCase{"QueueHoldsTheJob", Fault::Holds}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace e2e::faults
