// colore: the colour installer. Runs on the real console; when the colour file
// cannot be written the reason goes to stderr once the terminal is restored.
#include <iostream>

#include "colore/installer.hpp"
#include "platform/posix/linux_platform.hpp"

int main() {
    colore::Outcome outcome;
    {
        platform::posix::LinuxPlatform machine;
        outcome = colore::runInstaller(machine.io());
        machine.finish();
    }
    if (!outcome.message.empty()) std::cerr << outcome.message << '\n';
    return outcome.status;
}
