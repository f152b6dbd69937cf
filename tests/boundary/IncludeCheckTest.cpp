#include "IncludeCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lines(const std::vector<boundary::Violation>& violations) {
  std::string text;
  for (const boundary::Violation& v : violations) text += boundary::Describe(v) + "\n";
  return text;
}

// The program's own sources: every include of the system is one it may have.
TEST(SystemIncludes, ReachOnlyThePlatformsPublicHeadersAndAllowedStandardHeaders) {
  const std::vector<boundary::Violation> violations = boundary::CheckSystemIncludes(PELOMIRA_SOURCE_DIR);
  EXPECT_TRUE(violations.empty()) << Lines(violations);
}

// The platform's public headers name nothing of its insides either.
TEST(PublicHeaders, NameNoQtTypeAndBefriendNoImplementationClass) {
  const std::vector<boundary::Violation> violations = boundary::CheckPublicHeaders(PELOMIRA_SOURCE_DIR);
  EXPECT_TRUE(violations.empty()) << Lines(violations);
}

// A small src/ of its own: a few headers of the system and of the platform,
// and one probe file per case.
class IncludeCheck : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("pelomira-includes-" + std::to_string(random()));
    for (const char* header : {"shell/MainUnit.h", "datafiles/PasswordDigest.h", "platform/include/Classes.h",
                               "platform/impl/Handles.h", "platform/seams/TestSeams.h"})
      Write(header, "#pragma once\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& path, const std::string& text) {
    const fs::path file = root_ / "src" / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path root_;
};

struct Case {
  const char* file;  // under src/
  const char* text;
  const char* expected;  // the violations, "file:line: include" each, or "" when the file is allowed
};

TEST_F(IncludeCheck, RefusesAnIncludePastThePlatformsPublicHeaders) {
  const Case cases[] = {
      // What the system may include.
      {"shell/Probe.cpp",
       "#include \"MainUnit.h\"\n#include \"Classes.h\"\n#include <Classes.h>\n"
       "#include \"datafiles/PasswordDigest.h\"\n#include <vector>\n#include<string>\n",
       ""},
      {"datafiles/Probe.cpp", "#include \"PasswordDigest.h\"\n", ""},
      {"main.cpp", "#include \"MainUnit.h\"\n", ""},
      {"shell/Probe.cpp", "// #include <cstdio>\n/* #include <cstdio>\n#include <QWidget> */\n", ""},
      {"shell/Probe.cpp", "const char* text = \"// not a comment\";\n#include <memory> // why\n", ""},
      // The operating system and Qt, however written.
      {"shell/Probe.cpp", "#include <vector>\n#include <cstdio>\n", "src/shell/Probe.cpp:2: #include <cstdio>"},
      {"pages/Probe.cpp", "#include <QWidget>\n", "src/pages/Probe.cpp:1: #include <QWidget>"},
      {"items/Probe.h", "  #  include   < fstream >\n", "src/items/Probe.h:1: #include < fstream >"},
      {"launch/Probe.cpp", "#include \"cstdio\"\n", "src/launch/Probe.cpp:1: #include \"cstdio\""},
      {"arrange/Probe.cpp", "#inc\\\nlude <thread>\n", "src/arrange/Probe.cpp:1: #include <thread>"},
      {"desktop/Probe.cpp", "/* one */ #include <filesystem>\n", "src/desktop/Probe.cpp:1: #include <filesystem>"},
      {"prefs/Probe.cpp", "#include_next <unistd.h>\n", "src/prefs/Probe.cpp:1: #include <unistd.h>"},
      {"shell/Probe.cpp", "#include PLATFORM_HEADER\n", "src/shell/Probe.cpp:1: #include PLATFORM_HEADER"},
      // The platform's insides, by any path.
      {"shell/Probe.cpp", "\t#\tinclude\"platform/impl/Handles.h\"\n",
       "src/shell/Probe.cpp:1: #include \"platform/impl/Handles.h\""},
      {"shell/Probe.cpp", "#include \"../platform/seams/TestSeams.h\"\n",
       "src/shell/Probe.cpp:1: #include \"../platform/seams/TestSeams.h\""},
      {"shell/Probe.cpp", "#include \"../../src/platform/impl/Handles.h\"\n",
       "src/shell/Probe.cpp:1: #include \"../../src/platform/impl/Handles.h\""},
      {"main.cpp", "#include <platform/impl/Handles.h>\n", "src/main.cpp:1: #include <platform/impl/Handles.h>"},
      // A folder the check does not know is no way around it.
      {"widgets/Probe.cpp", "#include <vector>\n", "src/widgets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    Write(c.file, c.text);
    std::string found;
    for (const boundary::Violation& v : boundary::CheckSystemIncludes(root_ / "src"))
      found += v.file + (v.line ? ":" + std::to_string(v.line) : "") + (v.include.empty() ? "" : ": " + v.include);
    EXPECT_EQ(found, c.expected);
    fs::remove_all(root_ / "src" / c.file);
    fs::remove_all(root_ / "src" / "widgets");
  }
}

TEST_F(IncludeCheck, RefusesQtNamesAndFriendsFromTheInsidesInPublicHeaders) {
  // Controls.h stands for the public classes a probe may befriend.
  Write("platform/include/Controls.h", "class TControl : public TComponent {\n};\nclass TWinControl;\n");
  const Case cases[] = {
      {"platform/include/Probe.h",
       "// QWidget in a comment, \"QMenu\" in one too\nconst char* name = \"QWidget\";\n"
       "class TProbe {\n friend class TControl;\n struct Impl;\n int QUIT = 0;\n};\n",
       ""},
      {"platform/include/Probe.h", "class QWidget;\n", "src/platform/include/Probe.h:1: QWidget"},
      {"platform/include/Probe.h", "class T {\n  QMenu* menu_;\n};\n", "src/platform/include/Probe.h:2: QMenu"},
      {"platform/include/Probe.h", "int k = Qt::Key_A;\n", "src/platform/include/Probe.h:1: Qt"},
      {"platform/include/Probe.h", "class T {\n  friend struct FormEvents;\n};\n",
       "src/platform/include/Probe.h:2: friend FormEvents"},
      // A class only declared in the public headers is no class of theirs.
      {"platform/include/Probe.h", "class T {\n  friend class TWinControl;\n};\n",
       "src/platform/include/Probe.h:2: friend TWinControl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    Write(c.file, c.text);
    std::string found;
    for (const boundary::Violation& v : boundary::CheckPublicHeaders(root_ / "src"))
      found += v.file + ":" + std::to_string(v.line) + ": " + v.include;
    EXPECT_EQ(found, c.expected);
    fs::remove_all(root_ / "src" / c.file);
  }
}

}  // namespace
