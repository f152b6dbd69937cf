// What every test process shares: an offscreen GUI application, a private
// runtime folder, and helpers to drive widgets as a user would.
#pragma once

#include <string>
#include <vector>

// A fresh empty folder under the test process's temp root, with a trailing "/".
std::string MakeTempDir();
// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole file, or "<missing>".
std::string ReadFile(const std::string& path);
// Special files that opening for reading could wait on forever: a named pipe
// (FIFO) that nobody writes to, and a unix socket that nobody listens on.
// False when it could not be made.
bool MakeFifo(const std::string& path);
bool MakeSocket(const std::string& path);

// A Windows bitmap file of one colour (0xRRGGBB), 24 bits per pixel.
std::string BmpBytes(int width, int height, unsigned rgb);

// A Windows icon file with one 32 x 32 picture of one colour (0xRRGGBB).
std::string IcoBytes(unsigned rgb);

// The world every test process gets: temp XDG folders that hold the MIME
// database and icon themes of the system but only our own applications, and
// stand-ins for every terminal first on PATH. One of them, the "test viewer",
// is a program (a script) that opens plain text; its desktop entry
// (TestViewerEntry) has a 32 x 32 picture of TestViewerColor as its icon.
std::string TestViewerPath();
std::string TestViewerEntry();
// The fixture programs append "name|current folder|arg|arg..." to this log,
// and "|mark=<value>" when the variable PELOMIRA_MARK is set:
// - "viewer" (TestViewerPath) opens plain text (.txt);
// - "files" opens folders;
// - "app" opens text/markdown (.md) as "env PELOMIRA_MARK=wrapped app --view
//   %f", and text/x-log (.log) as "app --tty %f" in a terminal;
// - "terminal" is every terminal, logging the command it was to run;
// - "runner" opens text/csv (.csv) as a sandbox runner does: "runner run
//   --branch=stable --arch=x86_64 --command=app --file-forwarding
//   org.example.Sandboxed @@u %U @@".
//   A fixture program writes its line with one write, so a reader that
//   counts only lines ending in "\n" (WholeLines) never counts half of one.
// The world's own file types: kSampleType (files named *.pmsample), which no
// application opens, and application/x-pelomira-broken (*.pmbroken), whose
// opener "Broken Opener" cannot start (the folder it runs in is not there).
std::string LaunchLogPath();
constexpr const char* kSampleType = "application/x-pelomira-sample";
constexpr const char* kSampleTypeDescription = "Pelomira の見本";
// The lines of bytes that end in "\n", without it; a last line that has not
// yet got its "\n" is not one.
std::vector<std::string> WholeLines(const std::string& bytes);
// The whole lines of the launch log (none when there is no log).
std::vector<std::string> LaunchLogLines();
constexpr unsigned TestViewerColor = 0x20A040;
