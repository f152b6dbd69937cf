// What a terminal may ask of the program before any window exists.
#pragma once

// Answers --help and --version on standard output before anything else
// happens: no display is needed and a running copy is left alone. Returns
// the exit code of such an answer (0), or -1 when the arguments ask for
// nothing and the program should start; any other argument is left alone,
// except that the autostart entry's own is noted for the start.
int AnswerProgramOptions(int argc, const char* const* argv);
