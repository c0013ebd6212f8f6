// The buffer tools shared by both terminals: review and marking (F5), the file
// menu (F6) and the save to file (F7).
#pragma once

#include "shell/terminal.hpp"

namespace tools {

void reviewMode(shell::Terminal& t);
void fileMenu(shell::Terminal& t);
void saveToFile(shell::Terminal& t);

inline shell::Tools standardTools() { return shell::Tools{&reviewMode, &fileMenu, &saveToFile}; }

}  // namespace tools
