// Splitting command lines by the Windows rules: plain text in, parts out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "impl/CommandLine.h"

namespace {

using Parts = std::vector<std::string>;

// The program and its arguments follow different rules, and the table takes them in that order. In
// the program, quotes only group and backslashes are literal. In an argument, a run of backslashes
// before a quote is halved, and an odd one left over makes the quote literal: p a\\\"b has three,
// so one stays, the last escapes the quote, and the argument reads a\"b.
TEST(CommandLine, SplitsTheProgramAndItsArgumentsByTheWindowsRules) {
  struct Case {
    const char* what;
    std::string line;
    // The program first, then the arguments, with the grouping quotes gone. An empty quoted part
    // still counts, so "" a b gives three parts, while a line of blanks gives none.
    Parts parts;
  };
  // Raw literals show the quotes and backslashes just as the command line holds them. The rows
  // with tabs are ordinary literals, because \t in a raw one would be a backslash and a letter.
  const std::vector<Case> cases = {
      {"nothing", "", {}},
      {"blanks only", " \t ", {}},
      {"a program alone", "prog", {"prog"}},
      {"spaces and tabs separate, in runs, at both ends", "  prog \t a   b\t", {"prog", "a", "b"}},
      {"quotes group a program with blanks", R"("my prog" x)", {"my prog", "x"}},
      {"the program keeps its backslashes", R"("C:\Program Files\app.exe" x)", {R"(C:\Program Files\app.exe)", "x"}},
      {"a backslash before a quote in the program is a folder separator", R"(C:\dir\"a b"\x.exe)",
       {R"(C:\dir\a b\x.exe)"}},
      {"the program's quotes group only, even doubled", R"("say ""hi""" x)", {"say hi", "x"}},
      {"quoted and bare text of the program join", R"("my prog"x y)", {"my progx", "y"}},
      {"an unclosed quote takes the program to the end", R"("my prog arg)", {"my prog arg"}},
      {"an empty program in front", R"("" a b)", {"", "a", "b"}},
      {"quotes group an argument", R"(p "a b" c)", {"p", "a b", "c"}},
      {"quoted and bare text of an argument join", R"(p a"b c"d)", {"p", "ab cd"}},
      {"an empty quoted argument", R"(p "" "")", {"p", "", ""}},
      {"a quote pair inside bare text is nothing", R"(p a""b)", {"p", "ab"}},
      {"an unclosed quote takes the argument to the end", R"(p "a b)", {"p", "a b"}},
      {"two quotes in quotes are one quote", R"(p "say ""hi""")", {"p", R"(say "hi")"}},
      {"a doubled quote keeps the group open", R"(p "a"" b")", {"p", R"(a" b)"}},
      {"four quotes are one quote", R"(p """")", {"p", R"(")"}},
      {"one backslash before a quote: a literal quote", R"(p a\"b)", {"p", R"(a"b)"}},
      {"two backslashes before a quote: one, and the quote groups", R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {"three backslashes before a quote: one and a literal quote", R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {"four backslashes before a quote: two, and the quote groups", R"(p \\\\"a b")", {"p", R"(\\a b)"}},
      {"backslashes before a closing quote", R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {"backslashes elsewhere are literal", R"(p a\\b c\d)", {"p", R"(a\\b)", R"(c\d)"}},
      {"a trailing backslash is literal", R"(p a\)", {"p", R"(a\)"}},
      {"shell characters are only characters", R"(p $(id) ; a|b 'c d')", {"p", "$(id)", ";", "a|b", "'c", "d'"}},
  };
  // EXPECT lets the loop go on after a failing row, so one broken rule does not hide the others.
  for (const Case& c : cases) EXPECT_EQ(processes::SplitCommandLine(c.line), c.parts) << c.what << ": " << c.line;
}

}  // namespace
