// The program's texts for a terminal (TerminalTexts.h).
#include "TerminalTexts.h"

namespace terminal {

// The search from position 0 makes this a prefix test, and the character after "ja" must then end
// the language code: "ja_JP.UTF-8" passes on its '_', "jam" fails, and so does an empty name.
bool IsJapanese(const std::string& messagesLocale) {
  return messagesLocale.rfind("ja", 0) == 0 &&
         (messagesLocale.size() == 2 || messagesLocale[2] == '_' || messagesLocale[2] == '.' ||
          messagesLocale[2] == '@');
}

namespace {

// Both languages carry the same option list, so an option added to AnswerArguments needs its line
// in each of the two texts.
std::string Usage(const std::string& program, bool japanese) {
  if (japanese)
    return "使い方: " + program +
           " [オプション]\n"
           "よく使うフォルダ、ファイル、プログラムをページごとのアイコンで開くランチャーです。\n"
           "Shift+F10 でどこからでもウインドウを前面に出します。すでに動いているときに\n"
           "もう一度起動すると、動いている方のウインドウが出てきます。\n"
           "\n"
           "  -h, --help     この説明を表示して終了します\n"
           "      --version  版を表示して終了します\n"
           "\n"
           "データファイルはプログラムと同じフォルダに置きます。インストールしたものは\n"
           "$XDG_DATA_HOME/pelomira/（ふつうは ~/.local/share/pelomira/）に置きます。\n"
           "詳しくは man pelomira と、メニューの「Help (&H)」をご覧下さい。\n";
  return "Usage: " + program +
         " [OPTION]\n"
         "A launcher that keeps folders, files and programs as icons on named pages\n"
         "(its window speaks Japanese). Shift+F10 brings the window to the front from\n"
         "anywhere; starting it again while it runs brings back the running copy's window.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "The data files lie next to the program; an installed copy keeps them in\n"
         "$XDG_DATA_HOME/pelomira/ (usually ~/.local/share/pelomira/).\n"
         "More in man pelomira and in the window's \"Help (&H)\" menu.\n";
}

}  // namespace

Answer AnswerArguments(const std::string& program, const std::vector<std::string>& args,
                       const std::string& version, const std::string& messagesLocale) {
  const bool japanese = IsJapanese(messagesLocale);
  // Unknown arguments are skipped, not refused, so "-style fusion --help" still gives the usage.
  // Options match only as whole strings: "--help=x" counts as unknown.
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") return {0, Usage(program, japanese), ""};
    // The version line is the same in both languages.
    if (arg == "--version") return {0, "Pelomira " + version + "\n", ""};
  }
  // Anything else is left alone, as the program always has: it reads no
  // other argument, and Qt takes its own ("-style", "-platform") itself.
  return {};
}

std::string NoDisplayLine(const std::string& program, const std::string& display, const std::string& waylandDisplay,
                          const std::string& messagesLocale) {
  const bool japanese = IsJapanese(messagesLocale);
  // Returning here when both values are empty guarantees that the parentheses in the messages
  // below name at least one display.
  if (display.empty() && waylandDisplay.empty())
    return japanese ? program + ": ウインドウを出すディスプレイがありません（DISPLAY も WAYLAND_DISPLAY もありません）\n"
                    : program + ": no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";
  std::string named;
  if (!waylandDisplay.empty()) named = "WAYLAND_DISPLAY=" + waylandDisplay;
  // With both set, named becomes "WAYLAND_DISPLAY=wayland-0, DISPLAY=:0"; with DISPLAY alone the
  // separator is dropped. The std::string is needed because two plain character pointers cannot be
  // joined with +.
  if (!display.empty()) named += (named.empty() ? "" : ", ") + std::string("DISPLAY=") + display;
  return japanese ? program + ": ディスプレイにつながりません（" + named + "）\n"
                  : program + ": cannot connect to the display (" + named + ")\n";
}

}  // namespace terminal
