// A printer that fails: a device that refuses every write, and one that stalls (a pty
// nobody reads). Either way Print file ends with the printer error after a bounded
// wait, and the menu works again after the key.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

enum class Device { Full, Stalled };

struct PrinterCase {
    const char* name;
    Device device;
};
void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kPrinterError = " Errore su stampante !!!!";
constexpr std::string_view kMenuLine =
    " <D>ir   <S>how file   <P>rint file                 Esc = fine ";

class PrinterFaults : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterFaults, PrintGivesUpWithThePrinterError) {
    Line stalled;  // its master is never read
    ASSERT_TRUE(stalled.ok());
    SessionOptions options;
    options.environment = {
        {"RTTY_COM1", "/nonexistent/com1"},
        {"RTTY_PRINTER", GetParam().device == Device::Full ? "/dev/full" : stalled.slave()}};
    TmuxSession s("exec " + shellQuote(kBaud), options);
    ASSERT_TRUE(s.started()) << s.error();
    // Far more than a pty holds (a few KiB): the device is full long before the end.
    std::string text;
    while (text.size() < (std::size_t{1} << 20))
        text += "linea di prova per la stampante, senza virgole e lunga abbastanza\r\n";
    ASSERT_TRUE(writeFile(std::filesystem::path(s.directory()) / "stampa.tty", text));

    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F6"}));
    ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"P"}));
    ASSERT_TRUE(s.waitForText(" File da stampare ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("stampa"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    // The device printer waits 5 s for a stalled device; the deadline leaves room for a
    // loaded machine, and a print that hangs for ever fails it.
    const auto failed = s.waitFor(
        [](const Capture& c) {
            return c.row(24, 5, 4 + static_cast<int>(kPrinterError.size())) == kPrinterError;
        },
        30s);
    ASSERT_TRUE(failed) << s.capture().text();
    // The reason is in the screens' language, as the port's are.
    const std::string reason = GetParam().device == Device::Full
                                   ? "disco pieno: /dev/full"
                                   : "stampante non pronta: " + stalled.slave();
    EXPECT_EQ(failed->row(24, 5, 77).substr(0, kPrinterError.size() + 1 + reason.size()),
              std::string(kPrinterError) + " " + reason)
        << failed->text();
    if (GetParam().device == Device::Stalled) {
        // It did write until the device was full.
        int pending = 0;
        ASSERT_EQ(::ioctl(stalled.master(), FIONREAD, &pending), 0);
        EXPECT_GT(pending, 0);
    }

    // The key ends the error; the menu is drawn again and still works.
    ASSERT_TRUE(s.sendKeys({"Space"}));
    ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText("F1-F4=Speed  F5=Edit")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText(" Sei SICURO ? (S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"s"}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, PrinterFaults,
                         ::testing::Values(PrinterCase{"DeviceFull", Device::Full},
                                           PrinterCase{"StalledDevice", Device::Stalled}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace e2e::faults
