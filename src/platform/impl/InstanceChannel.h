// The way a second start of the program reaches the first: a Unix stream
// socket beside the single-instance lock, on which the holder of the lock
// listens. Platform-internal.
//
// Requests are one line of printable ASCII, at most 4 KB with its newline:
//
//   show [startup-id=ID] [activation-token=TOKEN]
//
// The holder answers nothing; the asking process writes its line and goes.
// Both ends check that the other runs as the same user and drop the request
// otherwise, and neither waits on the other for more than a moment.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "WinApi.h"

namespace instance_channel {

// The socket that belongs to a lock file: "<name>.lock" becomes
// "<name>.sock" in the same folder.
std::string SocketPathFor(const std::string& lockPath);

// What a request line asks: to show the window, with the proof of the
// user's request that the asking start was given (each may be empty).
struct ShowRequest {
  std::string startupId;
  std::string activationToken;
};
// The request of one line (without its newline), none when the line is not
// a request to show or holds anything but printable ASCII. Fields it does not
// know are passed over; a later field of a kind replaces an earlier one.
std::optional<ShowRequest> ParseRequest(const std::string& line);

// One listening socket, owned by the handle of the lock it belongs to. Its
// end stops listening, ends the open requests and removes the socket file.
class Listener;
struct EndListener {
  void operator()(Listener* listener) const;
};
using ListenerPtr = std::unique_ptr<Listener, EndListener>;

// Listens at path. The caller holds the lock, so a socket left there by a
// holder that died is ours to replace; anything else at the path is left
// alone and there is no listener (null): the program then runs without.
// Requests wait in the backlog until an application exists and Watch runs.
ListenerPtr Listen(const std::string& path);

// Starts watching every listening socket on the event loop; call once the
// application object exists. Each request to show posts WM_SHOWINSTANCE to
// the application's main form, after handing the proof of the user's request
// to the next raise of our window.
void Watch();

// Removes every listening socket file before the process ends without
// running destructors.
void ForgetAll();

// Asks the listener at path to show its window, handing it whichever proof
// of the user's request is given (either may be empty; one that is not
// printable ASCII is left out). ERROR_SUCCESS when the request was handed
// over; ERROR_FILE_NOT_FOUND when nobody listens there (no socket, or one
// that its holder left behind); ERROR_ACCESS_DENIED when the listener runs
// as another user; ERROR_BUSY when it could not take the request at once.
DWORD AskToShow(const std::string& path, const std::string& startupId, const std::string& activationToken);

}  // namespace instance_channel
