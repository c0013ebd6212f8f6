// colore: the colour installer. Runs on the real console; when the colour file
// cannot be written the reason goes to stderr once the terminal is restored.
#include <iostream>

#include "cli/command_line.hpp"
#include "colore/installer.hpp"
#include "platform/posix/linux_platform.hpp"
#include "shell/system_words.hpp"

namespace {

const cli::Program kProgram{
    .name = "colore",
    .summary =
        "Choose the five screen colours of baud or ia5term and write them to that\n"
        "terminal's colour file (ttycol.val or asccol.val).",
    .epilogue =
        "Environment:\n"
        "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG\n"
        "                the screen's language: Italian, or English with an en locale\n",
};

}  // namespace

int main(int argc, char** argv) {
    std::string directory;
    const cli::Option options[] = {
        {"dir", 'C', "DIR", "work in DIR: the colour files are read and written there", &directory},
    };
    // A status of 0 ends the program here too, since the test is whether a status is present, not
    // whether it is non-zero.
    if (const cli::Parsed parsed = cli::parse(kProgram, options, argc, argv); parsed.status)
        return *parsed.status;
    // Done before the installer runs, so that the colour files it reads and writes are those in
    // DIR; an empty directory stays where the program was started.
    if (!directory.empty() && !cli::enterDirectory(argv[0], directory)) return 1;

    // Kept outside the block, because the message and status are needed after the platform object
    // is gone.
    colore::Outcome outcome;
    {
        platform::posix::LinuxPlatform machine(shell::tooSmallWords);
        if (!machine.started()) {
            std::cerr << kProgram.name << ": " << shell::standardErrorWords(machine.started())
                      << '\n';
            return 1;
        }
        outcome = colore::runInstaller(machine.io());
        // The outcome is already stored when the machine is finished, and the block's end then
        // destroys the machine before anything reaches stderr.
        machine.finish();
    }
    if (!outcome.message.empty()) std::cerr << outcome.message << '\n';
    return outcome.status;
}
