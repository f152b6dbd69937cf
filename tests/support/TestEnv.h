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
