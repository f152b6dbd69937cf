// What every test process shares: an offscreen GUI application, a private
// runtime folder, and helpers to drive widgets as a user would.
#pragma once

#include <string>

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
// database and icon themes of the system but only our own applications. One
// of them, the "test viewer", is a program (a script) that opens plain text;
// its desktop entry's icon is a 32 x 32 picture of TestViewerColor.
std::string TestViewerPath();
// Two fixture programs append "name|current folder|arg|arg..." to this log:
// "viewer" (TestViewerPath, the opener of plain text) and "files"
// (pelomira-test-files, the opener of folders).
std::string LaunchLogPath();
constexpr unsigned TestViewerColor = 0x20A040;
