// The texts the program writes to a terminal: its usage, its version and
// the one line that says there is no display. Japanese under a Japanese
// locale, as the window speaks; English otherwise, so that a terminal
// without Japanese fonts still reads them. Plain text in, text out.
// Platform-internal.
#pragma once

#include "Internal.h"

#include <string>
#include <vector>

namespace terminal {

struct Answer {
  int exitCode = -1;  // -1: nothing was asked, the program starts
  std::string out;    // for standard output
  std::string err;    // for standard error
};

// True when the locale name (the first set of LC_ALL, LC_MESSAGES, LANG)
// asks for Japanese texts: "ja", "ja_JP.UTF-8" and the like.
bool IsJapanese(const std::string& messagesLocale);

// The answer to the arguments after the program's name. "-h" and "--help"
// give the usage, "--version" the version, each with exit code 0 (the first
// of them wins). Anything else, or nothing: exit code -1, the program
// starts as it always has. program is the name the user typed, without its
// folder.
Answer AnswerArguments(const std::string& program, const std::vector<std::string>& args,
                       const std::string& version, const std::string& messagesLocale);

// The one line, ending in "\n", that says why the window cannot be shown:
// with neither display variable set there is no display at all, else the
// display named could not be reached. Empty values count as unset.
std::string NoDisplayLine(const std::string& program, const std::string& display, const std::string& waylandDisplay,
                          const std::string& messagesLocale);

// The argument the autostart entry starts the program with.
constexpr const char* kStartedAtLogin = "--autostart";

// From the process (ProgramOptions.cpp): the locale name that chooses the
// texts' language, the name the program was started by, without its folder
// ("pelomira" until AnswerProgramOptions has seen the arguments), and
// whether those arguments held kStartedAtLogin.
std::string MessagesLocale();
const std::string& ProgramName();
bool ArgumentsAskedLoginStart();

}  // namespace terminal
