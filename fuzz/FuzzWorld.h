// What the fuzz targets share: a private world of temp folders, files made
// from the fuzzer's bytes, and for the targets that need one, an offscreen
// application with a main window made as the program makes it.
//
// Like the tests, the targets never touch the machine's desktop or the
// user's files: HOME, the XDG folders and the program folder all lie in a
// temp folder of the process (under $TMPDIR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TfrmMain;

namespace fuzz {

// Drops Qt's warnings (a damaged picture makes several); a fatal message
// still aborts, with its text.
void SilenceQt();
// Makes the world once per process: the temp root, HOME and the XDG folders
// inside it, and QT_QPA_PLATFORM=offscreen. Safe to call for every input.
void MakeWorld();
// Also a QApplication on the offscreen platform, the program's application
// object and scripted dialogs (every one answered "cancel" unless it shows a
// single button).
void MakeApplication();

// The temp root, with a trailing "/".
const std::string& Root();
// A fresh empty folder under the root, with a trailing "/".
std::string MakeFolder(const std::string& name);

std::string Text(const std::uint8_t* data, std::size_t size);
// Writes the bytes to the file, replacing it, and gives the file a
// modification time no earlier write of this process gave any file, so that
// a reader that keeps results per file version never takes the new bytes
// for the old ones (the file system's clock may not tick between inputs).
void WriteFile(const std::string& path, const std::string& bytes);

// A main window made through the program's own creation sequence over the
// program folder dir (the data files there are loaded). The dialogs it
// shows are dropped.
TfrmMain* OpenMainWindow(const std::string& dir);
// Deletes the window without its close: nothing is written.
void CloseMainWindow(TfrmMain* form);
// Drops the record of the dialogs shown so far.
void ForgetDialogs();

}  // namespace fuzz
