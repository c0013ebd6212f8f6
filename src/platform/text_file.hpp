// Sequential text files, opened by name (relative to the current directory), used
// and closed within one action. Reading gives items as the programs' item reader
// defines them; writing ends lines with CR LF. Opening never blocks, and reading
// gives up on anything that is not a regular file (FIFOs, devices, directories).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform {

// Replace writes the whole file under a temporary name in the same folder and renames
// it into place when it is closed with every byte written: until then, and when a
// write fails, nothing at the name changes (a link there is replaced, never written
// through), and a file that failed leaves no temporary behind.
enum class FileMode { Read, Write, Append, Replace };

// What ends an unquoted item besides a comma: a CR (with the LF after it), or also
// a bare LF, as in files written on Linux.
enum class ItemEnd { Cr, CrOrLf };

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    ~TextFile();

    // Open for reading, writing (create or truncate), appending or replacing. The name
    // is in CP437 codes, as typed; the file system has it in UTF-8. Replacing a folder
    // fails at once (EISDIR).
    Result open(const std::string& name, FileMode mode);
    bool isOpen() const { return fd_ >= 0; }

    // Read no more than this many bytes of the file from here on: what lies beyond
    // reads as the end of the file (for a file whose text is known to be short).
    void readAtMost(std::size_t bytes) { budget_ = bytes; }

    // End of file: no byte left, or a byte 26 was met. Also true for a file that is not
    // open for reading, so that read loops end.
    bool atEnd();
    // The next item: leading blanks skipped; a quoted item keeps commas, CR and LF;
    // otherwise the item runs to a comma or CR (an LF after the CR is taken too), LFs
    // inside it are dropped, NULs dropped, and blanks trimmed. Byte 26 ends the file.
    // With ItemEnd::CrOrLf a bare LF ends the item as CR LF does.
    // Nothing when the file is at its end or a read fails.
    std::optional<std::string> readItem(ItemEnd end = ItemEnd::Cr);
    // The next line as it stands: every byte up to CR LF, a lone CR or a lone LF, which
    // ends it and is not part of it; the last line may have no end. Byte 26 ends the
    // file. Nothing when the file is at its end or a read fails.
    std::optional<std::string> readLine();

    // Writes are buffered; a failure of the system's write comes back from this call
    // or from a later one, and once a write has failed every later write and the
    // close fail with the same reason.
    Result write(std::string_view text);
    Result writeLine(std::string_view text);  // text, then CR LF
    // Close; for a written file this is where buffered bytes are flushed, and a file
    // being replaced is put in place (or, after a failure, its temporary removed).
    Result close();

  private:
    int peekByte();  // -1 at end (or at a byte 26)
    void skipByte() { ++pos_; }
    bool fill();  // read the next block; false at end or on a read error
    Result flush();
    void moveFrom(TextFile& other) noexcept;

    Result openReplacing(const std::string& systemName);
    Result putInPlace(Result written);

    int fd_ = -1;
    FileMode mode_ = FileMode::Read;
    std::string name_;
    std::string target_;     // Replace: the system's name of the file put in place
    std::string temporary_;  // Replace: the temporary written until the close
    std::vector<char> buffer_;
    std::size_t pos_ = 0;                // read position in buffer_
    std::optional<std::size_t> budget_;  // bytes still to be read, when bounded
    bool eof_ = false;  // the file gave no more bytes, a read failed, or byte 26 was met
    bool readFailed_ = false;
    bool failed_ = false;  // a write failed: later writes and the close report it
    Result failure_;       // the first write failure, given again until the close
};

// Create a file that is not there yet (name in CP437 codes) holding `bytes`: written
// under a temporary name in the same folder, then linked into place, so that it is
// never seen half-written and a write that fails (a full disk) leaves no file. A file
// already there, of any kind, is left alone and the call fails.
Result createWholeFile(const std::string& name, std::string_view bytes);

// Whether a file the program names itself (CP437 codes) may be written there: when
// nothing or a regular file stands at the name. A link, even one leading nowhere, and
// anything that is not a regular file are refused, with the name.
Result ownFileFree(const std::string& name);

// Whether something other than a folder stands at the name (CP437 codes): a file of
// any kind, or a link, even one that leads nowhere.
bool fileExists(const std::string& name);

// Whether a text starts, after blanks and tabs, with a number leadingNumber reads.
bool startsWithNumber(std::string_view text);

// The leading decimal number of a text: blanks and tabs skipped, then a sign, digits,
// a decimal point and an exponent (E or D); 0 when the text holds no number. A number
// too large for a double gives an infinity: callers check the range.
double leadingNumber(std::string_view text);

}  // namespace platform
