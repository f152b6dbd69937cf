// What the program answers on a terminal: plain arguments and locale in,
// texts and exit codes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "impl/TerminalTexts.h"

namespace {

using Args = std::vector<std::string>;

TEST(TerminalTexts, AnswersHelpAndVersionAndRefusesWhatItDoesNotTake) {
  struct Case {
    const char* what;
    Args args;
    std::string locale;
    int exitCode;
    std::string outStart;  // the answer on standard output begins so
    std::string err;       // standard error, whole
  };
  // Exit code -1 means that there is nothing to answer and the program goes on to start. The first
  // argument that is a known question decides, so "x" before --help is passed over. An unknown
  // option such as --hepl is no error: both texts stay empty.
  const std::vector<Case> cases = {
      {"no arguments: the program starts", {}, "C", -1, "", ""},
      {"the usage", {"--help"}, "C", 0, "Usage: pelomira [OPTION]\n", ""},
      {"the short form", {"-h"}, "en_GB.UTF-8", 0, "Usage: pelomira [OPTION]\n", ""},
      {"the version", {"--version"}, "C", 0, "Pelomira 1.2.3\n", ""},
      {"the first question wins", {"--version", "--help"}, "C", 0, "Pelomira 1.2.3\n", ""},
      {"a question after a stray argument is still answered", {"x", "--help"}, "C", 0, "Usage:", ""},
      {"the usage in Japanese", {"--help"}, "ja_JP.UTF-8", 0, "使い方: pelomira [オプション]\n", ""},
      {"the version is the same in every language", {"--version"}, "ja", 0, "Pelomira 1.2.3\n", ""},
      {"any other argument: the program starts as without", {"--hepl"}, "C", -1, "", ""},
      {"a file: the program starts, opening none", {"notes.txt"}, "ja_JP.UTF-8", -1, "", ""},
      {"the login start's own flag", {"--autostart"}, "C", -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const terminal::Answer answer = terminal::AnswerArguments("pelomira", c.args, "1.2.3", c.locale);
    EXPECT_EQ(answer.exitCode, c.exitCode);
    // Only the beginning is compared, so the rest of the usage can change without touching the
    // table.
    EXPECT_EQ(answer.out.substr(0, c.outStart.size()), c.outStart);
    // Needed beside the check above, because an empty outStart matches the beginning of any text;
    // this makes sure that nothing is printed when the program is to start.
    EXPECT_EQ(answer.out.empty(), c.outStart.empty());
    EXPECT_EQ(answer.err, c.err);
  }
}

TEST(TerminalTexts, TheUsageNamesTheProgramAsItWasStartedAndEndsInANewline) {
  for (const char* locale : {"C", "ja_JP.UTF-8"}) {
    // The capital P differs from the name passed in the table above, so a usage line with a fixed
    // "pelomira" would not satisfy the search below.
    const std::string out = terminal::AnswerArguments("Pelomira", {"--help"}, "1.0.0", locale).out;
    EXPECT_NE(out.find("Pelomira"), std::string::npos) << locale;
    EXPECT_NE(out.find("--version"), std::string::npos) << locale;
    // Without the final newline the shell's prompt would follow on the same line.
    EXPECT_EQ(out.back(), '\n') << locale;
  }
}

TEST(TerminalTexts, SaysInOneLineWhichDisplayIsMissing) {
  struct Case {
    std::string display, wayland, locale, line;
  };
  // The line names just the variables that were given. When both are, WAYLAND_DISPLAY comes before
  // DISPLAY, and the order is part of the expected text, as is the newline at the end.
  const std::vector<Case> cases = {
      {"", "", "C", "pelomira: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
      {":7", "", "C", "pelomira: cannot connect to the display (DISPLAY=:7)\n"},
      {"", "wayland-1", "C", "pelomira: cannot connect to the display (WAYLAND_DISPLAY=wayland-1)\n"},
      {":7", "wayland-1", "C", "pelomira: cannot connect to the display (WAYLAND_DISPLAY=wayland-1, DISPLAY=:7)\n"},
      {"", "", "ja_JP.UTF-8",
       "pelomira: ウインドウを出すディスプレイがありません（DISPLAY も WAYLAND_DISPLAY もありません）\n"},
      {":7", "", "ja_JP.UTF-8", "pelomira: ディスプレイにつながりません（DISPLAY=:7）\n"},
  };
  for (const Case& c : cases) {
    // The inputs themselves label a failure, since these cases have no name of their own.
    SCOPED_TRACE(c.display + "|" + c.wayland + "|" + c.locale);
    EXPECT_EQ(terminal::NoDisplayLine("pelomira", c.display, c.wayland, c.locale), c.line);
  }
}

TEST(TerminalTexts, JapaneseOnlyForAJapaneseLocale) {
  // The language code must end after "ja" or be followed by a territory, a codeset or a modifier,
  // which begin with "_", "." and "@". Comparing only the first two letters would also accept
  // "jam", which is in the list below.
  for (const char* locale : {"ja", "ja_JP", "ja_JP.UTF-8", "ja.UTF-8", "ja@x"}) EXPECT_TRUE(terminal::IsJapanese(locale)) << locale;
  for (const char* locale : {"", "C", "C.UTF-8", "POSIX", "jam", "en_US.UTF-8", "de_DE"})
    EXPECT_FALSE(terminal::IsJapanese(locale)) << locale;
}

}  // namespace
