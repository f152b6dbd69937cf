// The answers to a terminal before the program starts (ProgramOptions.h).
#include "ProgramOptions.h"

#include <cstdio>
#include <cstdlib>

#include "TerminalTexts.h"

namespace terminal {

// The first variable that is set and not empty wins, so an empty LC_ALL falls through to
// LC_MESSAGES, then LANG; with none of them the result is empty.
std::string MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

namespace {
std::string programName = "pelomira";
bool loginStart = false;
}  // namespace

const std::string& ProgramName() { return programName; }
bool ArgumentsAskedLoginStart() { return loginStart; }

}  // namespace terminal

int AnswerProgramOptions(int argc, const char* const* argv) {
  // An empty argument list or an empty first argument keeps the default name.
  if (argc > 0 && argv[0] && *argv[0]) {
    const std::string name = argv[0];
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name stays whole;
    // "/usr/bin/foo" gives "foo".
    terminal::programName = name.substr(name.rfind('/') + 1);
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    // Only noted here: the argument stays in args, so AnswerArguments sees it too.
    if (args.back() == terminal::kStartedAtLogin) terminal::loginStart = true;
  }
  const terminal::Answer answer = terminal::AnswerArguments(terminal::ProgramName(),
                                                            args, PELOMIRA_VERSION, terminal::MessagesLocale());
  if (!answer.out.empty()) std::fwrite(answer.out.data(), 1, answer.out.size(), stdout);
  if (!answer.err.empty()) std::fwrite(answer.err.data(), 1, answer.err.size(), stderr);
  std::fflush(stdout);
  return answer.exitCode;
}
