// rtty-sim --audio: the text as the audio a receiver would give, not as codes.
#pragma once

namespace sim {

// The whole of the --audio mode, from the command line to the written sound; the exit status.
int runAudio(int argc, char** argv);

}  // namespace sim
