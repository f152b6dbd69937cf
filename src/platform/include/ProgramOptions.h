// What a terminal may ask of the program before any window exists.
#pragma once

// Answers --help and --version on standard output, and an argument the
// program does not take on standard error, before anything else happens: no
// display is needed and a running copy is left alone. Returns the exit code
// of such an answer (0, or 2 for an argument it does not take), or -1 when
// the arguments ask for nothing and the program should start.
int AnswerProgramOptions(int argc, const char* const* argv);
