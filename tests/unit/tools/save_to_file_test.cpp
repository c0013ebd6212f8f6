// The save to file: which cells go into the body and how the save point moves, the
// file's exact bytes, the dialogue, and a save that cannot be written.
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/directory.hpp"
#include "shell/main_loop.hpp"
#include "tool_fixture.hpp"

namespace tools_test {
namespace {

using shell::kBufferLast;
using shell::kNoMark;

// Runs the save tool through its typed dialogue and compares the files it writes byte by byte.
// Table entries prepare the receive buffer through a callback, save() types a name and runs the
// tool, and bodyOf() strips header and trailer so that a case states only its body. The buffer's
// save point, wrap state and marks link one save to the next, so the order of receive, mark and
// save decides what each file holds. Later tests provoke refusals, unusable names and failed
// writes, and check that the buffer and existing files stay as they were.
constexpr std::string_view kHeaderAt50Baud =
    "----- Ombra Strumentale -----\r\n"
    " 50.00 Baudot - 66 wpm\r\n"
    " 12-20-2026   14:05:09\r\n"
    "-----------------------------\r\n"
    " \r\n";
// Begins with two line breaks of its own, so a body's last break is told apart from the trailer:
// "CD\r\n" is followed by two more.
constexpr std::string_view kTrailer = "\r\n\r\n -----FINE----\r\n \r\n";

// The helpers are public because the lambdas in the case tables call them from outside the class.
class SaveTest : public ToolTest {
  public:
    // Type the name and Enter; the save runs to its end.
    void save(const std::string& name) {
        keys(name + "\r");
        ASSERT_TRUE(run(tools::saveToFile));
        // Leftover keys would mean that the tool ended before it had read the whole name and
        // Enter.
        ASSERT_TRUE(fake.console.scriptDone());
    }
    // The body of a saved file: what lies between the standard header and the trailer.
    static std::string bodyOf(const std::string& file) {
        const std::string bytes = readFile(file);
        EXPECT_EQ(bytes.substr(0, kHeaderAt50Baud.size()), kHeaderAt50Baud);
        EXPECT_GE(bytes.size(), kHeaderAt50Baud.size() + kTrailer.size());
        // EXPECT does not stop the function, so this return is needed: on a file that is too short
        // the subtractions below would wrap around, and substr would throw or return the wrong
        // bytes.
        if (bytes.size() < kHeaderAt50Baud.size() + kTrailer.size()) return {};
        EXPECT_EQ(bytes.substr(bytes.size() - kTrailer.size()), kTrailer);
        return bytes.substr(kHeaderAt50Baud.size(),
                            bytes.size() - kHeaderAt50Baud.size() - kTrailer.size());
    }
    // Sets the cells only. The caller still has to set textEnd and the wrap state, or the save
    // does not see the ring as full.
    void fillRing(char ch) {
        for (int i = 0; i <= kBufferLast; ++i) t.buffer.cells[i] = ch;
    }
};

// saveFrom and wrapCount are the values expected after the save, not before it. setUp runs inside
// the test on the live fixture and may itself save, as long as it uses another name than "log".
struct SaveCase {
    const char* name;
    std::function<void(SaveTest&)> setUp;
    std::string body;
    std::int16_t saveFrom;
    std::int16_t wrapCount;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// A save takes the marked region if there is a start mark, otherwise the whole ring if the text
// has wrapped, otherwise the cells from saveFrom up to but not including textEnd.
const SaveCase kSaveCases[] = {
    {"FirstSaveStopsBeforeTextEnd", [](SaveTest& s) { s.receive("AB\nCD"); }, "AB\r\nCD", 5, 0},
    {"PrintableCellLeftAtTextEndIsNotWritten",
     [](SaveTest& s) {
         // HELLO stays in the cells when the indices are cleared, so after AB the cell at textEnd
         // = 2 still holds an L, which must not reach the file.
         s.receive("HELLO");
         s.t.buffer.clearIndices();
         s.receive("AB");
     },
     "AB", 2, 0},
    {"LineBreakAtTextEndIsNotWritten",
     [](SaveTest& s) {
         s.receive("AB");
         s.t.buffer.cells[2] = shell::kLineBreak;
     },
     "AB", 2, 0},
    {"IncrementalSaveStartsAtTheFirstCellNotSaved",
     [](SaveTest& s) {
         // The first save moves saveFrom to 2; CD and its break then fill cells 2 to 4, so only
         // they are written and saveFrom becomes 5.
         s.receive("AB");
         s.save("first");
         s.receive("CD\n");
     },
     "CD\r\n", 5, 0},
    {"SecondSaveInARowHasNoBody",
     [](SaveTest& s) {
         s.receive("AB");
         s.save("first");
     },
     "", 2, 0},
    {"WrappedBufferIsSavedWholeOldestFirst",
     [](SaveTest& s) {
         // The walk goes from cell 10 to 5000 and then from 0 to 9. S and E take two of the 5001
         // cells, which leaves 4999 dots between them.
         s.fillRing('.');
         s.t.buffer.cells[10] = 'S';  // the oldest, at textEnd
         s.t.buffer.cells[9] = 'E';   // the newest
         s.t.buffer.textEnd = 10;
         s.t.buffer.textWrapped = true;
         s.t.buffer.wrapCount = 2;
     },
     "S" + std::string(4999, '.') + "E", 10, 0},
    {"WrappedWithTextEndAtTheRingEnd",
     [](SaveTest& s) {
         // The walk begins on the last cell and continues at 0, so a single cell is read before
         // the index goes round.
         s.fillRing('.');
         s.t.buffer.cells[kBufferLast] = 'S';
         s.t.buffer.cells[kBufferLast - 1] = 'E';
         s.t.buffer.textEnd = kBufferLast;
         s.t.buffer.textWrapped = true;
     },
     "S" + std::string(4999, '.') + "E", kBufferLast, 0},
    {"WrappedWithTextEndAtZero",
     [](SaveTest& s) {
         // The oldest cell is 0, so the walk is one straight run to 5000 and does not go round.
         s.fillRing('.');
         s.t.buffer.cells[0] = 'S';
         s.t.buffer.cells[kBufferLast] = 'E';
         s.t.buffer.textEnd = 0;
         s.t.buffer.textWrapped = true;
     },
     "S" + std::string(4999, '.') + "E", 0, 0},
    {"CodesWithoutTextWrapOnlyTheCounter",
     [](SaveTest& s) {
         // wrapCount alone does not select the whole ring; textWrapped decides, and the save still
         // sets the counter back to 0.
         s.receive("AB");
         s.t.buffer.wrapCount = 3;  // shifts and the like past the ring's end, no text
     },
     "AB", 2, 0},
    {"MarkedRegionWithAnEndMark",
     [](SaveTest& s) {
         // Both marks are inclusive, so cells 1 to 3 are written, and the save point goes one past
         // the end mark, to 4.
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 1;
         s.t.buffer.markEnd = 3;
     },
     "BCD", 4, 0},
    {"MarkedRegionWithoutAnEndMarkStopsBeforeTextEnd",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 4;
     },
     "EFG", 7, 0},
    {"EndMarkAtTextEndStopsBeforeIt",
     [](SaveTest& s) {
         // textEnd is 7 and its cell is not text, so an end mark there is cut back to cell 6.
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 2;
         s.t.buffer.markEnd = 7;
     },
     "CDEFG", 7, 0},
    {"EndMarkJustBeforeTextEndIsTheLastCell",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.markStart = 2;
         s.t.buffer.markEnd = 6;
     },
     "CDEFG", 7, 0},
    {"MarkedRegionTakesPrecedenceOverTheWrapAndClearsIt",
     [](SaveTest& s) {
         s.receive("ABCDEFG");
         s.t.buffer.textWrapped = true;
         s.t.buffer.wrapCount = 1;
         s.t.buffer.markStart = 1;
         s.t.buffer.markEnd = 2;
     },
     "BC", 3, 0},
    {"StartMarkAfterEndMarkGivesNoBody",
     [](SaveTest& s) {
         // An empty region still counts as a save: header and trailer are written, and saveFrom
         // moves to the start mark, 5.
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
         // Eight cells are received, the final 0 included, and saveFrom passes all eight although
         // only three are written. The expected text is split because "\x7fA" would be read as one
         // longer hexadecimal escape.
         s.receive(std::string{1, 31, 127, char(128), char(255), 'A', '\n', 0});
     },
     "\x7f"
     "A\r\n",
     8, 0},
};

class SaveCases : public SaveTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCases, WritesTheChosenCellsAndMovesTheSavePoint) {
    const SaveCase& c = GetParam();
    c.setUp(*this);
    // Read before the save, which clears the marks. An unset mark has to lie above kBufferLast for
    // this to come out false.
    const bool marked = t.buffer.markStart <= kBufferLast;
    save("log");
    EXPECT_EQ(bodyOf("log.tty"), c.body);
    EXPECT_EQ(t.buffer.saveFrom, c.saveFrom);
    EXPECT_EQ(t.buffer.wrapCount, c.wrapCount);
    EXPECT_EQ(t.buffer.markStart, kNoMark);
    EXPECT_EQ(t.buffer.markEnd, kNoMark);
    const std::string prompt =
        marked ? " File destinazione [ MARCATO ] ? " : " File destinazione ? ";
    // The text starts in column 5, so its last column is 4 plus its length; the 7 is the length of
    // "log.tty".
    EXPECT_EQ(row(24, 5, 4 + static_cast<int>(prompt.size()) + 7), prompt + "log.tty");
}

INSTANTIATE_TEST_SUITE_P(Save, SaveCases, ::testing::ValuesIn(kSaveCases),
                         testing_support::CaseName{});

// Text received in pieces with a save after each: the bodies, joined, are the text
// as it was received, every character once and in order.
struct LogCase {
    const char* name;
    bool reorderFirst;  // F5 before the first save: it compacts the text
    std::vector<std::string> pieces;
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

// Received text ('\n' the line break) as a saved body has it.
std::string withCrLf(std::string_view text) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
}

// Line breaks every 40 characters, so that none is forced by a full line.
std::string lines(char first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i % 41 == 40) ? '\n' : static_cast<char>(first + i % 26);
    return text;
}

// The long pieces total 4900 characters, below the ring's 5001, so no case wraps and every save is
// incremental.
const LogCase kLogCases[] = {
    {"Pieces", false, {"CQ CQ DE", " IK2", "ABC\nK", "\n", "R", "73 SK\n"}},
    {"SingleCharacters", false, {"A", "B", "\n", "C", "D"}},
    {"AfterAReorder", true, {"RYRY\nCQ", " DE IK2", "\nQRZ?", "K"}},
    {"LongPieces", false, {lines('a', 2000), lines('A', 2900)}},
};

class LogCases : public SaveTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogCases, SavesInARowHoldEveryCharacterOnce) {
    const LogCase& c = GetParam();
    std::string received, saved;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        receive(c.pieces[i]);
        received += withCrLf(c.pieces[i]);
        if (i == 0 && c.reorderFirst) {
            EXPECT_TRUE(shell::reorderBuffer(t.canvas(), t.buffer));
        }
        // Each save gets a name of its own; a repeated one would bring up the overwrite question,
        // which save() does not answer.
        const std::string name = "log" + std::to_string(i);
        save(name);
        saved += bodyOf(name + ".tty");
    }
    EXPECT_EQ(saved, received);
}

INSTANTIATE_TEST_SUITE_P(Save, LogCases, ::testing::ValuesIn(kLogCases),
                         testing_support::CaseName{});

// After a wrap the first save holds the ring's text, oldest first: the last 5001
// characters received; the saves after it again every new character once.
TEST_F(SaveTest, FirstSaveAfterAWrapHoldsTheRingOldestFirst) {
    const std::string first = lines('a', 3000);
    const std::string second = lines('A', 3000);
    receive(first);
    save("before");
    receive(second);
    ASSERT_TRUE(t.buffer.textWrapped);
    // The wrap overrides the save point of 3000: the last 5001 of 6000 characters are written, so
    // characters 999 to 2999, already in "before", appear again.
    save("wrapped");
    const std::string all = first + second;
    EXPECT_EQ(bodyOf("wrapped.tty"), withCrLf(std::string_view(all).substr(all.size() - 5001)));
    receive("NEW");
    save("after1");
    receive("\nER");
    save("after2");
    EXPECT_EQ(bodyOf("after1.tty") + bodyOf("after2.tty"), "NEW\r\nER");
}

// A reorder that keeps all 5001 cells, then one more character: the next save holds
// it, last, after the 5000 cells before it.
TEST_F(SaveTest, CharacterAfterAFullReorderIsSaved) {
    const std::string full = lines('a', 6000);
    receive(full);
    EXPECT_TRUE(shell::reorderBuffer(t.canvas(), t.buffer));
    // textEnd now lies one past the last cell. The Z has to go round to the ring's start and
    // replaces the oldest character, hence 5000 old ones plus Z.
    ASSERT_EQ(t.buffer.textEnd, kBufferLast + 1);
    receive("Z");
    save("after");
    const std::string kept = full.substr(full.size() - 5000) + "Z";
    EXPECT_EQ(bodyOf("after.tty"), withCrLf(kept));
}

TEST_F(SaveTest, SavedFileHoldsHeaderBodyTrailerAndLastLine) {
    // Changes only the second header line, which is why the whole file is compared here instead of
    // using bodyOf().
    t.rx.speedIndex = 2;
    receive("RYRY\nCQ CQ");
    save("log");
    EXPECT_EQ(readFile("log.tty"),
              "----- Ombra Strumentale -----\r\n"
              " 56.88 Baudot - 75 wpm\r\n"
              " 12-20-2026   14:05:09\r\n"
              "-----------------------------\r\n"
              " \r\n"
              "RYRY\r\nCQ CQ"
              "\r\n\r\n"
              " -----FINE----\r\n"
              " \r\n");
}

TEST_F(SaveTest, EmptyBufferIsReportedAndNothingIsAsked) {
    keys("x");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_TRUE(fake.console.scriptDone());
    EXPECT_EQ(row(24, 5, 49), " BUFFER VUOTO!!!! dai un tasto per continuare");
    EXPECT_TRUE(platform::matchDirectory("*.tty").empty());
}

TEST_F(SaveTest, EmptyAnswerShowsTheExtensionAndSavesNothing) {
    receive("AB");
    // An empty answer leaves the dialogue without a file, although the extension has already been
    // shown.
    keys("\r");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_EQ(row(24, 5, 29), " File destinazione ? .tty");
    EXPECT_TRUE(platform::matchDirectory("*.tty").empty());
    EXPECT_EQ(t.buffer.saveFrom, 0);
}

TEST_F(SaveTest, AnyAnswerButYesLeavesAnExistingFileUntouched) {
    // Enter and Esc are among the refusals, so the question has no default that overwrites. The
    // save point and start mark must survive each of them for a later save.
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
        EXPECT_TRUE(fake.console.scriptDone());
        EXPECT_EQ(readFile("log.tty"), "old");
        EXPECT_EQ(row(24, 5, 31), "dai un tasto per continuare");
        EXPECT_EQ(t.buffer.saveFrom, 0);
        EXPECT_EQ(t.buffer.markStart, 1);
    }
}

TEST_F(SaveTest, YesOverwritesAndIsShownAfterTheQuestion) {
    writeFile("log.tty", "old");
    // 0640 differs from the 0644 a new file gets under the usual umask of 022, so equality shows
    // that the mode was carried over.
    std::filesystem::permissions("log.tty", std::filesystem::perms(0640));
    receive("AB");
    keys("log\rs");
    ASSERT_TRUE(run(tools::saveToFile));
    EXPECT_EQ(row(24, 5, 44), "Il file ESISTE!!! scrivo sopra ? (S/N) s");
    EXPECT_EQ(bodyOf("log.tty"), "AB");
    // The new file keeps the old one's permissions.
    EXPECT_EQ(std::filesystem::status("log.tty").permissions(), std::filesystem::perms(0640));
}

// A link at the name counts as a file there, even one that leads nowhere: the save
// asks first, then puts its file in the link's place and writes nothing through it.
TEST_F(SaveTest, LinkAtTheNameIsAskedAboutAndReplaced) {
    std::filesystem::create_directory("outside");
    writeFile("outside/kept", "outside");
    struct Case {
        const char* name;
        const char* leadsTo;
    };
    for (const Case& c : {Case{"dangling", "outside/none"}, Case{"linked", "outside/kept"}}) {
        SCOPED_TRACE(c.name);
        // An existence check that follows links reports the dangling one as absent; the question
        // must appear for it all the same.
        std::filesystem::create_symlink(c.leadsTo, std::string(c.name) + ".tty");
        // No reset is needed between the passes: the first save moves the save point to 2, so the
        // second file holds just the second AB.
        receive("AB");
        keys(std::string(c.name) + "\rs");
        ASSERT_TRUE(run(tools::saveToFile));
        EXPECT_EQ(row(24, 5, 44), "Il file ESISTE!!! scrivo sopra ? (S/N) s");
        EXPECT_FALSE(std::filesystem::is_symlink(std::string(c.name) + ".tty"));
        EXPECT_EQ(bodyOf(std::string(c.name) + ".tty"), "AB");
    }
    EXPECT_FALSE(std::filesystem::exists("outside/none"));
    EXPECT_EQ(readFile("outside/kept"), "outside");
}

// A read-only tmpfs, unmounted with the test.
class ReadOnlyDisk {
  public:
    bool mount(const std::filesystem::path& at) {
        std::filesystem::create_directory(at);
        // Mounting needs privileges the process may lack. at_ is set only after success, so the
        // destructor unmounts nothing it did not mount.
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) return false;
        at_ = at;
        return true;
    }
    ~ReadOnlyDisk() {
        // The lazy unmount detaches the disk even if something still has it open.
        if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
    }

  private:
    std::filesystem::path at_;
};

// A name the save cannot make a file of: the reason and the key prompt, then the
// prompt comes back (an empty answer leaves), nothing is saved and nothing is left.
TEST_F(SaveTest, NameThatCannotBeMadeSaysWhyAndAsksAgain) {
    struct Case {
        const char* typed;
        const char* reason;
    };
    std::filesystem::create_directory("folder.tty");
    // A local of the test body, so it is unmounted before the fixture and its directory go away.
    ReadOnlyDisk readOnly;
    const bool haveReadOnly = readOnly.mount(dir.path() / "ro");
    for (const Case& c :
         {Case{"nodir/log", "cartella inesistente"}, Case{"folder", "e' una cartella"},
          Case{"ro/log", "disco in sola lettura"}}) {
        SCOPED_TRACE(c.typed);
        // Without the mount "ro" is an ordinary writable directory, where the save would succeed.
        if (std::string_view(c.typed).starts_with("ro/") && !haveReadOnly) continue;
        receive("AB");
        std::vector<std::string> shown;  // the prompt line at every wait for a key
        fake.console.onWaitKey = [&] { shown.push_back(row(24, 5, 77)); };
        const int beeps = fake.console.beeps;
        // The first Enter ends the name, x ends the wait after the message, and the last Enter is
        // the empty answer that leaves the repeated prompt.
        keys(std::string(c.typed) + "\rx\r");
        ASSERT_TRUE(run(tools::saveToFile));
        EXPECT_TRUE(fake.console.scriptDone());
        // The hook refers to shown, which ends with this pass, so it must be removed before then.
        fake.console.onWaitKey = nullptr;
        const std::string message =
            " File non salvato: " + std::string(c.reason) + " dai un tasto per continuare";
        // Columns 5 to 77 give 73 characters, so the message is padded to that length. It is
        // searched for because the hook also records other waits.
        EXPECT_NE(
            std::find(shown.begin(), shown.end(), message + std::string(73 - message.size(), ' ')),
            shown.end());
        // Beeps add up over the passes, so each one is compared with the count at its start.
        EXPECT_EQ(fake.console.beeps, beeps + 1);
        EXPECT_EQ(row(24, 5, 29), " File destinazione ? .tty");
        EXPECT_EQ(t.buffer.saveFrom, 0);
        EXPECT_TRUE(std::filesystem::is_directory("folder.tty"));
    }
    // No temporary was left behind where the folder could be written.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename();
        EXPECT_TRUE(name == "folder.tty" || name == "ro" || name == "ttycol.val") << name;
    }
}

TEST_F(SaveTest, TypedNameKeepsItsDirectoryAndBlanks) {
    std::filesystem::create_directory("sub");
    receive("AB");
    save("sub/day log");
    EXPECT_EQ(bodyOf("sub/day log.tty"), "AB");
}

// A file-size limit for the process, with SIGXFSZ ignored so that writes fail instead.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
        // without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        // The destructor calls lift() too, so a second call must do nothing.
        if (lifted_) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
        lifted_ = true;
    }
    // A copy would put back the old limit and handler a second time, possibly over a newer
    // setting.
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
void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

// The two cases cover the state a save uses: a save point of 2 left by an earlier save, and marks
// 3 to 8 together with the wrap flags.
const FailedSaveCase kFailedSaveCases[] = {
    {"Incremental",
     [](SaveTest& s) {
         s.receive("AB");
         s.save("first");
         s.receive("CDE\nFG");
     },
     "CDE\r\nFG"},
    {"MarkedAndWrapped",
     [](SaveTest& s) {
         s.receive("ABCDEFGHIJ");
         s.t.buffer.textWrapped = true;
         s.t.buffer.wrapCount = 1;
         s.t.buffer.markStart = 3;
         s.t.buffer.markEnd = 8;
     },
     "DEFGHI"},
};

class FailedSaveCases : public SaveTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveCases, LeaveTheSavePointForASaveElsewhere) {
    GetParam().setUp(*this);
    // A full copy, taken after setUp and before the failing save, to compare the indices and marks
    // against.
    const shell::ReceiveBuffer before = t.buffer;
    const int beepsBefore = fake.console.beeps;
    {
        // The first three header lines alone take 79 bytes, so a limit of 64 stops the save before
        // its body. The block ends the limit before the second save.
        FileSizeLimit limit(64);
        keys("full\rx");
        ASSERT_TRUE(run(tools::saveToFile));
    }
    EXPECT_TRUE(fake.console.scriptDone());
    EXPECT_EQ(fake.console.beeps, beepsBefore + 1);
    EXPECT_EQ(row(24, 5, 74),
              " Errore di scrittura, file non salvato !!! dai un tasto per continuare");
    // No file is left, not even half of one, and no temporary.
    EXPECT_TRUE(platform::matchDirectory("full*").empty());
    EXPECT_EQ(t.buffer.saveFrom, before.saveFrom);
    EXPECT_EQ(t.buffer.wrapCount, before.wrapCount);
    EXPECT_EQ(t.buffer.textWrapped, before.textWrapped);
    EXPECT_EQ(t.buffer.markStart, before.markStart);
    EXPECT_EQ(t.buffer.markEnd, before.markEnd);

    // The retry proves that the state is usable and not merely equal: it writes the same text the
    // failed save should have held, and only now are the marks and wrap state cleared.
    save("again");
    EXPECT_EQ(bodyOf("again.tty"), GetParam().body);
    EXPECT_EQ(t.buffer.markStart, kNoMark);
    EXPECT_EQ(t.buffer.wrapCount, 0);
    EXPECT_FALSE(t.buffer.textWrapped);
}

// An overwrite that cannot be written whole leaves the old file as it was.
TEST_F(SaveTest, FailedOverwriteKeepsTheOldFile) {
    const std::string old = "----- an earlier save -----\r\n" + std::string(200, 'o');
    writeFile("log.tty", old);
    receive(lines('a', 400));
    {
        FileSizeLimit limit(64);
        // The s agrees to the overwrite, so the failure comes after the user has given up the old
        // file; x ends the error message.
        keys("log\rsx");
        ASSERT_TRUE(run(tools::saveToFile));
    }
    EXPECT_EQ(row(24, 5, 74),
              " Errore di scrittura, file non salvato !!! dai un tasto per continuare");
    EXPECT_EQ(readFile("log.tty"), old);
    const std::vector<platform::DirectoryEntry> onlyTheOldFile = {{"log", "tty", false}};
    // The pattern has no extension, so a leftover whose name begins with "log" would show up as
    // well.
    EXPECT_EQ(platform::matchDirectory("log*"), onlyTheOldFile);
}

INSTANTIATE_TEST_SUITE_P(Save, FailedSaveCases, ::testing::ValuesIn(kFailedSaveCases),
                         testing_support::CaseName{});

}  // namespace
}  // namespace tools_test
