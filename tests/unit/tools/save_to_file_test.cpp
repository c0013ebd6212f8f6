// The save to file: which cells go into the body and how the save point moves, the
// file's exact bytes, the dialogue, and a save that cannot be written.
#include <sys/resource.h>

#include <csignal>

#include "platform/directory.hpp"
#include "tool_fixture.hpp"

namespace tools_test {
namespace {

using shell::kBufferLast;
using shell::kNoMark;

constexpr std::string_view kHeaderAt50Baud =
    "----- Ombra Strumentale -----\r\n"
    " 50.00 Baudot - 66 wpm\r\n"
    " 12-20-2026   14:05:09\r\n"
    "-----------------------------\r\n"
    " \r\n";
constexpr std::string_view kTrailer = "\r\n\r\n -----FINE----\r\n \r\n";

class SaveTest : public ToolTest {
  public:
    // Type the name and Enter; the save runs to its end.
    void save(const std::string& name) {
        keys(name + "\r");
        ASSERT_TRUE(run(tools::saveToFile));
        ASSERT_TRUE(fp.console.scriptDone());
    }
    // The body of a saved file: what lies between the standard header and the trailer.
    static std::string bodyOf(const std::string& file) {
        const std::string bytes = readFile(file);
        EXPECT_EQ(bytes.substr(0, kHeaderAt50Baud.size()), kHeaderAt50Baud);
        EXPECT_GE(bytes.size(), kHeaderAt50Baud.size() + kTrailer.size());
        if (bytes.size() < kHeaderAt50Baud.size() + kTrailer.size()) return {};
        EXPECT_EQ(bytes.substr(bytes.size() - kTrailer.size()), kTrailer);
        return bytes.substr(kHeaderAt50Baud.size(),
                            bytes.size() - kHeaderAt50Baud.size() - kTrailer.size());
    }
    void fillRing(char ch) {
        for (int i = 0; i <= kBufferLast; ++i) t.buffer.cells[i] = ch;
    }
};

struct SaveCase {
    const char* name;
    std::function<void(SaveTest&)> setUp;
    std::string body;
    std::int16_t saveFrom;
    std::int16_t wrapCount;
};

const SaveCase kSaveCases[] = {
    {"FirstSaveRunsThroughTheCellAtTextEnd", [](SaveTest& s) { s.receive("AB\nCD"); },
     "AB\r\nCD\r\n", 6, 0},
    {"PrintableCellLeftAtTextEndIsWritten",
     [](SaveTest& s) {
         s.receive("HELLO");
         s.t.buffer.clearIndices();
         s.receive("AB");
     },
     "ABL", 3, 0},
    {"ControlCodeAtTextEndWritesNothing",
     [](SaveTest& s) {
         s.receive("AB");
         s.t.buffer.cells[2] = 7;
     },
     "AB", 3, 0},
    {"IncrementalSaveStartsAfterTheCellAtTextEnd",
     [](SaveTest& s) {
         s.receive("AB");
         s.save("first");
         s.receive("CD\n");
     },
     "D\r\n\r\n", 6, 0},
    {"SecondSaveInARowHasNoBody",
     [](SaveTest& s) {
         s.receive("AB");
         s.save("first");
     },
     "", 3, 0},
    {"WrappedBufferIsSavedWholeFromAfterTextEnd",
     [](SaveTest& s) {
         s.fillRing('.');
         s.t.buffer.cells[11] = 'S';
         s.t.buffer.cells[10] = 'E';
         s.t.buffer.textEnd = 10;
         s.t.buffer.wrapCount = 2;
     },
     "S" + std::string(4999, '.') + "E", 11, 0},
    {"WrappedWithTextEndAtTheRingEndStartsAtTheSpareCell",
     [](SaveTest& s) {
         s.fillRing('.');
         s.t.buffer.cells[0] = 'S';
         s.t.buffer.cells[kBufferLast - 1] = 'E';
         s.t.buffer.textEnd = kBufferLast;
         s.t.buffer.wrapCount = 1;
     },
     "S" + std::string(4998, '.') + "E", kBufferLast, 0},
    {"MarkedRegionWithAnEndMark",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 1;
         s.t.buffer.markEnd = 3;
     },
     "BCD", 4, 0},
    {"MarkedRegionWithoutAnEndMarkRunsThroughTextEnd",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 4;
     },
     "EFG\r\n", 8, 0},
    {"EndMarkAtTextEndRunsThroughTextEnd",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 2;
         s.t.buffer.markEnd = 7;
     },
     "CDEFG\r\n", 8, 0},
    {"MarkedRegionTakesPrecedenceOverTheWrapAndClearsIt",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.wrapCount = 1;
         s.t.buffer.markStart = 1;
         s.t.buffer.markEnd = 2;
     },
     "BC", 3, 0},
    {"StartMarkAfterEndMarkGivesNoBody",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 5;
         s.t.buffer.markEnd = 2;
     },
     "", 5, 0},
    {"StartMarkBeyondTextEndGivesNoBody",
     [](SaveTest& s) {
         s.receive("ABC");
         s.t.buffer.markStart = 10;
     },
     "", 10, 0},
    {"OnlyCodes32To127AndLineBreaksReachTheFile",
     [](SaveTest& s) {
         s.receive(std::string{1, 31, 127, char(128), char(255), 'A', '\n', 0});
     },
     "\x7f"
     "A\r\n\r\n",
     9, 0},
};

class SaveCases : public SaveTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCases, WritesTheChosenCellsAndMovesTheSavePoint) {
    const SaveCase& c = GetParam();
    c.setUp(*this);
    const bool marked = t.buffer.markStart <= kBufferLast;
    save("log");
    EXPECT_EQ(bodyOf("log.tty"), c.body);
    EXPECT_EQ(t.buffer.saveFrom, c.saveFrom);
    EXPECT_EQ(t.buffer.wrapCount, c.wrapCount);
    EXPECT_EQ(t.buffer.markStart, kNoMark);
    EXPECT_EQ(t.buffer.markEnd, kNoMark);
    const std::string prompt =
        marked ? " File destinazione [ MARCATO ] ? " : " File destinazione ? ";
    EXPECT_EQ(row(24, 5, 4 + static_cast<int>(prompt.size()) + 7), prompt + "log.tty");
}

INSTANTIATE_TEST_SUITE_P(Save, SaveCases, ::testing::ValuesIn(kSaveCases), CaseName{});

TEST_F(SaveTest, SavedFileHoldsHeaderBodyTrailerAndLastLine) {
    t.rx.speedIndex = 2;
    receive("RYRY\nCQ CQ");
    save("log");
    EXPECT_EQ(readFile("log.tty"),
              "----- Ombra Strumentale -----\r\n"
              " 56.88 Baudot - 75 wpm\r\n"
              " 12-20-2026   14:05:09\r\n"
              "-----------------------------\r\n"
              " \r\n"
              "RYRY\r\nCQ CQ\r\n"
              "\r\n\r\n"
              " -----FINE----\r\n"
              " \r\n");
}

TEST_F(SaveTest, EmptyBufferIsReportedAndNothingIsAsked) {
    keys("x");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_TRUE(fp.console.scriptDone());
    EXPECT_EQ(row(24, 5, 49), " BUFFER VUOTO!!!! dai un tasto per continuare");
    EXPECT_TRUE(platform::matchDirectory("*.tty").empty());
}

TEST_F(SaveTest, EmptyAnswerShowsTheExtensionAndSavesNothing) {
    receive("AB");
    keys("\r");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_EQ(row(24, 5, 29), " File destinazione ? .tty");
    EXPECT_TRUE(platform::matchDirectory("*.tty").empty());
    EXPECT_EQ(t.buffer.saveFrom, 0);
}

TEST_F(SaveTest, AnyAnswerButYesLeavesAnExistingFileUntouched) {
    for (const platform::Key& answer : {platform::Key("N"), platform::Key("n"), kEscKey, kEnterKey,
                                        platform::extendedKey(platform::scan::kF1)}) {
        SCOPED_TRACE(testing::PrintToString(answer));
        writeFile("log.tty", "old");
        t.buffer.reset();
        receive("AB");
        t.buffer.markStart = 1;
        keys("log\r");
        key(answer);
        keys("x");  // ends the wait after the refusal
        ASSERT_TRUE(run(tools::saveToFile));
        EXPECT_TRUE(fp.console.scriptDone());
        EXPECT_EQ(readFile("log.tty"), "old");
        EXPECT_EQ(row(24, 5, 31), "dai un tasto per continuare");
        EXPECT_EQ(t.buffer.saveFrom, 0);
        EXPECT_EQ(t.buffer.markStart, 1);
    }
}

TEST_F(SaveTest, YesOverwritesAndIsShownAfterTheQuestion) {
    writeFile("log.tty", "old");
    receive("AB");
    keys("log\rs");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_EQ(row(24, 5, 44), "Il file ESISTE!!! scrivo sopra ? (S/N) s");
    EXPECT_EQ(bodyOf("log.tty"), "AB\r\n");
}

TEST_F(SaveTest, NameThatCannotBeCreatedBeepsAndAsksAgain) {
    receive("AB");
    keys("nodir/log\r\r");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_TRUE(fp.console.scriptDone());
    EXPECT_EQ(fp.console.beeps, 1);
    EXPECT_EQ(row(24, 5, 29), " File destinazione ? .tty");
    EXPECT_EQ(t.buffer.saveFrom, 0);
}

TEST_F(SaveTest, TypedNameKeepsItsDirectoryAndBlanks) {
    std::filesystem::create_directory("sub");
    receive("AB");
    save("sub/day log");
    EXPECT_EQ(bodyOf("sub/day log.tty"), "AB\r\n");
}

// A file-size limit for the process, with SIGXFSZ ignored so that writes fail instead.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        if (lifted_) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
        lifted_ = true;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool lifted_ = false;
};

struct FailedSaveCase {
    const char* name;
    std::function<void(SaveTest&)> setUp;
    std::string body;  // what the save writes once it can
};

const FailedSaveCase kFailedSaveCases[] = {
    {"Incremental",
     [](SaveTest& s) {
         s.receive("AB");
         s.save("first");
         s.receive("CDE\nFG");
     },
     "DE\r\nFG\r\n"},
    {"MarkedAndWrapped",
     [](SaveTest& s) {
         s.receive("ABCDEFGHIJ");
         s.t.buffer.wrapCount = 1;
         s.t.buffer.markStart = 3;
         s.t.buffer.markEnd = 8;
     },
     "DEFGHI"},
};

class FailedSaveCases : public SaveTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveCases, LeaveTheSavePointForASaveElsewhere) {
    GetParam().setUp(*this);
    const shell::ReceiveBuffer before = t.buffer;
    const int beepsBefore = fp.console.beeps;
    {
        FileSizeLimit limit(64);
        keys("full\rx");
        ASSERT_TRUE(run(tools::saveToFile));
    }
    EXPECT_TRUE(fp.console.scriptDone());
    EXPECT_EQ(fp.console.beeps, beepsBefore + 1);
    EXPECT_EQ(row(24, 5, 74),
              " Errore di scrittura, file non salvato !!! dai un tasto per continuare");
    EXPECT_EQ(t.buffer.saveFrom, before.saveFrom);
    EXPECT_EQ(t.buffer.wrapCount, before.wrapCount);
    EXPECT_EQ(t.buffer.markStart, before.markStart);
    EXPECT_EQ(t.buffer.markEnd, before.markEnd);

    save("again");
    EXPECT_EQ(bodyOf("again.tty"), GetParam().body);
    EXPECT_EQ(t.buffer.markStart, kNoMark);
    EXPECT_EQ(t.buffer.wrapCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Save, FailedSaveCases, ::testing::ValuesIn(kFailedSaveCases), CaseName{});

}  // namespace
}  // namespace tools_test
