// Run-time helpers of the platform: exceptions, number and path conversions.
//
// Text is std::string holding bytes of the system code page (UTF-8 here) and
// passes through unconverted. Paths follow this platform's rules: "/" is the
// only separator and there is no drive letter.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The root of the platform's exceptions; Message() is what the application's
// standard report shows.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
// An operation that the object's current state does not allow.
class EInvalidOperation : public Exception { using Exception::Exception; };

std::string IntToStr(long long value);

// A signed 32-bit decimal: optional blanks, an optional sign, digits, optional
// blanks. Anything else, or a value out of range, raises EConvertError.
int StrToInt(const std::string& text);

// The same rule, returning false instead of raising.
bool TryStrToInt(const std::string& text, int& value);

constexpr char PathDelim = '/';

// Raw file access: FileOpen gives a handle, or -1 when the file cannot be
// opened or is no regular file (a folder, pipe, socket or device is never
// opened); FileRead gives the bytes read, or -1.
constexpr int fmOpenRead = 0;
int FileOpen(const std::string& path, int mode);
int FileRead(int handle, void* buffer, int count);
void FileClose(int handle);

// Copies a regular file's bytes; false when it cannot be read or written.
bool CopyFileTo(const std::string& source, const std::string& destination);
// Makes a folder (its parent must exist); false when it cannot.
bool CreateDir(const std::string& path);
// Makes a folder and every missing parent; false when it cannot.
bool ForceDirectories(const std::string& path);
// Whether this user may make and replace files in the folder (false on a
// read-only file system too).
bool DirectoryIsWritable(const std::string& path);
// Whether the folder belongs to this user and neither its group nor others
// may make, replace or remove files in it.
bool DirectoryIsUsersOwn(const std::string& path);
// Whether no other user could have put files in the folder: it belongs to
// this user or to the system and only its owner may write it, or it lies on
// a read-only file system.
bool DirectoryIsGuarded(const std::string& path);
// The user's folder for application data, with a trailing "/":
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share/.
std::string UserDataDir();
// The folder where the user keeps pictures that could serve as icons, with
// a trailing "/": the user's own icons ($XDG_DATA_HOME/icons, else
// ~/.icons) when there is such a folder, else the pictures folder
// (XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures) when it is there,
// else the home folder.
std::string UserPicturesDir();
// The names (not paths) of the files in a folder, in name order.
std::vector<std::string> FileNamesIn(const std::string& folder);

// The local time now, formatted: "yyyy", "mm", "dd", "hh", "nn" (minutes)
// and "ss" are replaced, every other character is kept.
std::string FormatNow(const std::string& format);

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);  // a folder
// Whether nothing is at the path: the file, or a folder on the way to it,
// does not exist (a stick pulled out, a share not mounted). One stat, which
// follows links and opens nothing, so a pipe never blocks it. A path that
// exists but cannot be looked at, and the empty path, are not missing.
bool PathIsMissing(const std::string& path);

std::string ExtractFilePath(const std::string& path);  // up to and with the last "/"
std::string ExtractFileName(const std::string& path);  // after the last "/"
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string UpperCase(const std::string& text);  // ASCII letters only, as the system code page does
std::string Trim(const std::string& text);       // drops leading and trailing characters of code 32 or less
