// The terminals' options in a real terminal: --port wins over RTTY_COM1, --printer over
// RTTY_PRINTER, and -C makes another folder the working one (colour file, saved texts,
// and a printer file named relatively); colore -C writes its colour file there.
#include <gtest/gtest.h>

#include "faults_support.hpp"
#include "support/case_name.hpp"

namespace e2e::faults {
namespace {

namespace fs = std::filesystem;

// The leading space and the spacing inside are part of the match. The menu is awaited once
// anywhere on the screen and, after printing, as the start of row 24 from column 5.
constexpr std::string_view kMenuLine =
    " <D>ir   <S>how file   <P>rint file                 Esc = fine ";

// Ends a terminal by its own quit dialogue. The answer is sent only once the question is on
// screen, and the chain stops at the first step that fails. The terminal must be on its main
// screen, since Escape inside the F6 menu only leaves that menu.
bool endTerminal(TmuxSession& s) {
    if (!s.sendKeys({"Escape"}) || !s.waitForText(" Sei SICURO ? (S/N) ") || !s.sendKeys({"s"}))
        return false;
    const auto end = s.waitExit();
    return end && end->status == 0;
}

// One terminal program paired with one spelling of the directory option, so that two cases cover
// both spellings and both colour files.
struct OptionCase {
    const char* name;
    const char* program;
    const char* dirOption;  // "-C" or "--dir="
    const char* colourFile;
};
// GoogleTest finds this by argument lookup and prints the case's name in its messages, instead of
// the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class TerminalOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(TerminalOptions, PortPrinterAndDirectoryOverrideTheEnvironment) {
    const OptionCase& c = GetParam();
    SessionOptions options;
    // Both values are chosen to fail: the port path does not exist, and writes to /dev/full fail
    // for lack of space. If either won over its option, the checks below would show it.
    options.environment = {{"RTTY_COM1", "/nonexistent/from-environment"},
                           {"RTTY_PRINTER", "/dev/full"}};
    const std::string program = std::string(RTTY_BIN_DIR) + "/" + c.program;
    // The short option takes its folder as a separate word, "-C lavoro", while the long one has it
    // attached, "--dir=lavoro". The std::string makes == compare text and not pointers.
    const std::string dirArgument = std::string(c.dirOption) == "-C"
                                        ? std::string("-C lavoro")
                                        : c.dirOption + std::string("lavoro");
    // The folder must exist before the program enters it, hence mkdir first. With exec the program
    // replaces the shell, so the exit status read at the end is its own.
    TmuxSession s("mkdir lavoro && exec " + shellQuote(program) + " " + dirArgument +
                      " --port /nonexistent/from-option --printer stampa.prn",
                  options);
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitFor(showsStatus)) << s.capture().text();
    const fs::path work = fs::path(s.directory()) / "lavoro";
    // The colour file must be there by the time the status line shows, in the chosen folder and
    // not in the one the program was started from.
    EXPECT_TRUE(fs::exists(work / c.colourFile));
    EXPECT_FALSE(fs::exists(fs::path(s.directory()) / c.colourFile));

    ASSERT_TRUE(s.sendKeys({"F10"}));
    // The message names the path that was tried, so it proves which of the two ports was used.
    ASSERT_TRUE(s.waitForText(" COM1 /nonexistent/from-option: ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"F10"}));
    ASSERT_TRUE(s.waitFor([](const Capture& cap) {
        return cap.row(22).find("OFF") != std::string::npos;
    })) << s.capture().text();

    // Only "testo" is typed at the prompt and the program adds the extension: ttycol.val goes with
    // testo.tty, asccol.val with testo.asc. Writing the file in the chosen folder checks that
    // texts are looked up there.
    const std::string extension = std::string(c.colourFile) == "ttycol.val" ? ".tty" : ".asc";
    ASSERT_TRUE(writeFile(work / ("testo" + extension), "PRIMA RIGA\r\nSECONDA RIGA\r\n"));
    ASSERT_TRUE(s.sendKeys({"F6"}));
    ASSERT_TRUE(s.waitForText(kMenuLine)) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"P"}));
    ASSERT_TRUE(s.waitForText(" File da stampare ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendText("testo"));
    ASSERT_TRUE(s.sendKeys({"Enter"}));
    // The file prompt took the menu's place, so the menu's return tells that printing is over and
    // the output can be read.
    ASSERT_TRUE(s.waitFor([](const Capture& cap) { return cap.row(24, 5).starts_with(kMenuLine); }))
        << s.capture().text();
    // The 26 bytes of the text are followed by five more CR LF pairs, 36 bytes in all.
    EXPECT_EQ(readFile(work / "stampa.prn"), "PRIMA RIGA\r\nSECONDA RIGA\r\n\r\n\r\n\r\n\r\n\r\n");
    // Back to the main screen first, because endTerminal() needs its Escape to raise the quit
    // question.
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    ASSERT_TRUE(s.waitForText("F5=Edit")) << s.capture().text();
    EXPECT_TRUE(endTerminal(s)) << s.capture().text();
}

INSTANTIATE_TEST_SUITE_P(Options, TerminalOptions,
                         ::testing::Values(OptionCase{"Baud", "baud", "-C", "ttycol.val"},
                                           OptionCase{"Ia5term", "ia5term",
                                                      "--dir=", "asccol.val"}),
                         testing_support::CaseName{});

TEST(ColoreOptions, DirectoryReceivesTheColourFile) {
    const std::string program = std::string(RTTY_BIN_DIR) + "/colore";
    TmuxSession s("mkdir lavoro && exec " + shellQuote(program) + " -C lavoro");
    ASSERT_TRUE(s.started()) << s.error();
    ASSERT_TRUE(s.waitForText("Seleziona: < A >scii < B >audot ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"b"}));
    // Each value once its own prompt is on row 22.
    const std::pair<std::string_view, const char*> entries[] = {{" FONDO SCHERMO", "1"},
                                                                {" FONDO EVIDENZIATE", "4"},
                                                                {" COLORE MENU'", "7"},
                                                                {" COLORE TESTO", "15"},
                                                                {" FONDO MARCATO", "2"}};
    // Waiting for each prompt keeps a value from being typed into the field before it.
    for (const auto& [prompt, value] : entries) {
        const std::string_view shown = prompt;  // a lambda cannot take a structured binding
        ASSERT_TRUE(s.waitFor([shown](const Capture& cap) {
            return cap.row(22).starts_with(shown);
        })) << s.capture().text();
        ASSERT_TRUE(s.sendText(value));
        ASSERT_TRUE(s.sendKeys({"Enter"}));
    }
    ASSERT_TRUE(s.waitForText("CONFERMI ?(S/N) ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"s"}));
    const fs::path file = fs::path(s.directory()) / "lavoro" / "ttycol.val";
    // The file is written some time after the confirmation, so it is polled. It holds the five
    // answers in the order they were asked, one to a line.
    ASSERT_TRUE(testing_support::pollUntil([&] {
        return readFile(file) == "1\r\n4\r\n7\r\n15\r\n2\r\n";
    })) << readFile(file);
    EXPECT_FALSE(fs::exists(fs::path(s.directory()) / "ttycol.val"));
    // A key leads back to the first question, and only from there does Escape end the program.
    ASSERT_TRUE(s.sendKeys({"Space"}));
    ASSERT_TRUE(s.waitForText("Seleziona: < A >scii < B >audot ? ")) << s.capture().text();
    ASSERT_TRUE(s.sendKeys({"Escape"}));
    const auto end = s.waitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

}  // namespace
}  // namespace e2e::faults
