#include "IncludeCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace boundary {
namespace {

// The folders of the system; the rest of src/ is the platform.
const std::vector<std::string> kSystemFolders = {
    "shell", "datafiles", "pages", "items", "launch", "arrange", "desktop", "prefs",
};

// The standard C++ headers the system may include, each with what it is
// there for. Only headers the system uses today are here, and none of them
// reaches the operating system: files, processes, threads, clocks and the
// environment are the platform's to give (SysUtils.h, Classes.h, WinApi.h,
// ShellApi.h), where a test can stand in for them. So <cstdio>, <fstream>,
// <iostream>, <filesystem>, <cstdlib> (getenv, system), <csignal>, <thread>
// and <chrono> (the system keeps no time of its own; a clock it needed would
// come from the platform, set by the tests) stay out. Add a header here only
// with its reason.
const std::map<std::string, std::string> kStandardHeaders = {
    {"algorithm", "sorting and searching the system's own lists"},
    {"cstddef", "std::size_t for counts and indexes"},
    {"cstdint", "fixed-width integers of the packed click point"},
    {"memory", "std::unique_ptr for the parts a form owns"},
    {"new", "std::bad_alloc, caught where a layout would not fit in memory"},
    {"optional", "a value that may be missing from a saved file"},
    {"string", "the text of pages, items and settings"},
    {"unordered_map", "lookups by name or handle"},
    {"utility", "std::pair, std::move and std::swap"},
    {"vector", "lists of pages, items and lines"},
};

bool IsUnder(const fs::path& path, const fs::path& folder) {
  const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end() && rest != path.end();
}

// A logical line of source: physical lines joined where one ends in a
// backslash, numbered by the first of them.
struct LogicalLine {
  int number;
  std::string text;
};

std::vector<LogicalLine> ReadLogicalLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<LogicalLine> lines;
  std::string physical;
  int number = 0;
  bool continuing = false;
  while (std::getline(in, physical)) {
    ++number;
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    if (!continuing) lines.push_back({number, ""});
    continuing = !physical.empty() && physical.back() == '\\';
    if (continuing) physical.pop_back();
    lines.back().text += physical;
  }
  return lines;
}

// Replaces the comments of each line by a blank, a block comment carried
// from one line to the next. Quoted text is kept as it is, so that a "//" in
// a string starts no comment; a raw string literal is not recognised.
void StripComments(std::vector<LogicalLine>& lines) {
  bool inBlock = false;
  for (LogicalLine& line : lines) {
    const std::string& s = line.text;
    std::string code;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (inBlock) {
        if (s.compare(i, 2, "*/") == 0) inBlock = false, ++i, code += ' ';
        continue;
      }
      if (quote) {
        code += s[i];
        if (s[i] == '\\' && i + 1 < s.size()) code += s[++i];
        else if (s[i] == quote) quote = 0;
        continue;
      }
      if (s.compare(i, 2, "//") == 0) break;
      if (s.compare(i, 2, "/*") == 0) {
        inBlock = true, ++i;
        continue;
      }
      if (s[i] == '"' || s[i] == '\'') quote = s[i];
      code += s[i];
    }
    line.text = code;
  }
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The directive's operand when the line is an #include, #include_next or
// #import; nothing otherwise.
std::optional<std::string> IncludeOperand(const std::string& code) {
  std::string rest = Trim(code);
  if (rest.empty() || rest[0] != '#') return std::nullopt;
  rest = Trim(rest.substr(1));
  for (const char* directive : {"include_next", "include", "import"}) {
    const std::string name = directive;
    if (rest.compare(0, name.size(), name) != 0) continue;
    const std::string operand = rest.substr(name.size());
    // "#includes" or "#include_what" is another word, not this directive.
    if (!operand.empty() && (std::isalnum(static_cast<unsigned char>(operand[0])) || operand[0] == '_')) continue;
    return Trim(operand);
  }
  return std::nullopt;
}

class Checker {
 public:
  explicit Checker(const fs::path& srcRoot)
      : src_(fs::weakly_canonical(srcRoot)),
        base_(src_.parent_path()),
        publicHeaders_(src_ / "platform" / "include"),
        // Where the compiler looks for the system's includes, in its order
        // (see pelomira_system in src/CMakeLists.txt).
        searchPath_{src_ / "shell", src_, publicHeaders_} {}

  std::vector<Violation> Run() {
    for (const fs::directory_entry& entry : fs::directory_iterator(src_)) {
      if (!entry.is_directory()) continue;
      const std::string name = entry.path().filename().string();
      if (name == "platform") continue;
      if (std::find(kSystemFolders.begin(), kSystemFolders.end(), name) == kSystemFolders.end())
        Report(entry.path(), 0, "", "a folder of src/ that is neither the platform nor a known folder of the system");
    }
    std::vector<fs::path> files;
    for (const std::string& folder : kSystemFolders) {
      if (!fs::is_directory(src_ / folder)) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src_ / folder)) {
        const fs::path ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
      }
    }
    if (fs::exists(src_ / "main.cpp")) files.push_back(src_ / "main.cpp");
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) CheckFile(file);
    return violations_;
  }

 private:
  void CheckFile(const fs::path& file) {
    std::vector<LogicalLine> lines = ReadLogicalLines(file);
    StripComments(lines);
    for (const LogicalLine& line : lines) {
      const std::optional<std::string> operand = IncludeOperand(line.text);
      if (!operand) continue;
      if (const std::string reason = Judge(file, *operand); !reason.empty())
        Report(file, line.number, "#include " + *operand, reason);
    }
  }

  // Why the include is not allowed; empty when it is.
  std::string Judge(const fs::path& file, const std::string& operand) {
    if (operand.size() < 2) return "an include the check cannot read";
    const char open = operand.front();
    const size_t close = operand.find(open == '<' ? '>' : '"', 1);
    if ((open != '<' && open != '"') || close == std::string::npos)
      return "an include the check cannot read (a macro?): name the header";
    const std::string name = Trim(operand.substr(1, close - 1));
    if (name.empty()) return "an include the check cannot read";

    // A quoted name is looked for beside the including file first, then
    // where an angled one is; one found nowhere is taken as the compiler
    // does, as if it were angled.
    std::vector<fs::path> candidates;
    if (open == '"') candidates.push_back(file.parent_path() / name);
    for (const fs::path& dir : searchPath_) candidates.push_back(dir / name);
    for (const fs::path& candidate : candidates) {
      if (!fs::is_regular_file(candidate)) continue;
      const fs::path found = fs::weakly_canonical(candidate);
      if (found.parent_path() == publicHeaders_) return "";
      for (const std::string& folder : kSystemFolders)
        if (IsUnder(found, src_ / folder)) return "";
      if (IsUnder(found, src_ / "platform"))
        return "reaches into the platform past its public headers (src/platform/include)";
      return "a file outside the system and the platform's public headers";
    }
    if (kStandardHeaders.count(name)) return "";
    return "not a platform header and not a standard header the system may use "
           "(see kStandardHeaders in tests/boundary/IncludeCheck.cpp)";
  }

  void Report(const fs::path& file, int line, const std::string& include, const std::string& reason) {
    violations_.push_back({fs::relative(file, base_).generic_string(), line, include, reason});
  }

  fs::path src_;
  fs::path base_;
  fs::path publicHeaders_;
  std::vector<fs::path> searchPath_;
  std::vector<Violation> violations_;
};

// The identifiers of a line of code, in order, quoted text left out.
std::vector<std::string> Identifiers(const std::string& code) {
  std::vector<std::string> words;
  char quote = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    const auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    if (!word(c)) continue;
    size_t end = i;
    while (end < code.size() && word(code[end])) ++end;
    words.push_back(code.substr(i, end - i));
    i = end - 1;
  }
  return words;
}

// Qt's classes (QWidget), its global functions (qApp, qAsConst) and its
// namespace (Qt::Key_A); a constant in capitals (QUIT) is none of them.
bool IsQtName(const std::string& word) {
  if (word == "Qt" || word == "qApp") return true;
  if (word.size() < 3 || (word[0] != 'Q' && word[0] != 'q') || !std::isupper(static_cast<unsigned char>(word[1])))
    return false;
  return std::any_of(word.begin() + 2, word.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

std::vector<Violation> CheckHeaders(const fs::path& srcRoot) {
  const fs::path src = fs::weakly_canonical(srcRoot);
  const fs::path folder = src / "platform" / "include";
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".h") files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  struct Friend {
    fs::path file;
    int line;
    std::string name;
  };
  std::vector<Violation> violations;
  std::vector<Friend> friends;
  std::vector<std::string> defined;  // the classes the public headers define
  const auto report = [&](const fs::path& file, int line, const std::string& what, const std::string& reason) {
    violations.push_back({fs::relative(file, src.parent_path()).generic_string(), line, what, reason});
  };
  for (const fs::path& file : files) {
    std::vector<LogicalLine> lines = ReadLogicalLines(file);
    StripComments(lines);
    for (const LogicalLine& line : lines) {
      const std::vector<std::string> words = Identifiers(line.text);
      for (size_t i = 0; i < words.size(); ++i) {
        if (IsQtName(words[i])) report(file, line.number, words[i], "a Qt name in a public header of the platform");
        const bool classKey = words[i] == "class" || words[i] == "struct";
        if (!classKey || i + 1 >= words.size()) continue;
        if (i > 0 && words[i - 1] == "friend")
          friends.push_back({file, line.number, words[i + 1]});
        else if (line.text.find(';') == std::string::npos || line.text.find('{') != std::string::npos)
          defined.push_back(words[i + 1]);
      }
    }
  }
  for (const Friend& f : friends)
    if (std::find(defined.begin(), defined.end(), f.name) == defined.end())
      report(f.file, f.line, "friend " + f.name,
             "a friend that is no class of the public headers: give the control a platform side (struct Impl) "
             "instead");
  return violations;
}

}  // namespace

std::vector<Violation> CheckSystemIncludes(const fs::path& srcRoot) { return Checker(srcRoot).Run(); }

std::vector<Violation> CheckPublicHeaders(const fs::path& srcRoot) { return CheckHeaders(srcRoot); }

std::string Describe(const Violation& violation) {
  std::ostringstream out;
  out << violation.file;
  if (violation.line > 0) out << ":" << violation.line;
  out << ": ";
  if (!violation.include.empty()) out << violation.include << ": ";
  out << violation.reason;
  return out.str();
}

}  // namespace boundary
