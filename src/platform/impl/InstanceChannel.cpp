// The channel from a second start to the holder of the single-instance lock.
//
// Copies of the original: a second instance that finds the first can bring
// the first one's window to the front, and the desktop lets it take the
// focus because the user has just asked for the program. The original finds
// the window and raises it itself; here no process reaches another's
// windows, so the second start asks the holder over a Unix stream socket and
// the holder raises its own window, with the startup id or activation token
// that the second start's launcher gave it. Left out: any other request than
// "show", replies, passing the command line on.
//
// The holder never waits on a client: it reads without blocking, takes at
// most 4 KB, ends a request that stays incomplete for a few seconds and
// keeps at most a few open at once. A client never waits on the holder for
// more than a moment: connecting to a full backlog fails at once, and the
// line fits the socket's buffer.
#include "InstanceChannel.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <iterator>
#include <list>
#include <optional>
#include <set>
#include <utility>

#include "Activation.h"
#include "Forms.h"

namespace instance_channel {

namespace {

constexpr std::size_t kLongestLine = 4096;  // with its newline
constexpr int kMostOpenRequests = 8;
constexpr int kIncompleteRequestMs = 3000;
constexpr int kClientPatienceMs = 500;

// Ends an object of Qt's that may be the one whose signal is running now.
void Dispose(QObject* object) {
  if (QCoreApplication::instance()) {
    object->deleteLater();
  } else {
    delete object;
  }
}

bool AddressOf(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  return true;
}

bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == getuid();
}

// Carries out one complete request line.
void Perform(const std::string& line) {
  const std::optional<ShowRequest> request = ParseRequest(line);
  if (!request) return;
  // Each kind of desktop takes only its own kind of proof.
  const std::string& proof = activation::OnWayland() ? request->activationToken : request->startupId;
  if (!proof.empty()) activation::Offer(proof);
  if (TForm* form = Application->MainForm()) PostMessageA(form->Handle(), WM_SHOWINSTANCE, 0, 0);
}

}  // namespace

std::optional<ShowRequest> ParseRequest(const std::string& line) {
  if (!activation::IsPrintableAscii(line)) return std::nullopt;
  std::size_t at = line.find(' ');
  if (line.substr(0, at) != "show") return std::nullopt;
  ShowRequest request;
  while (at != std::string::npos) {
    const std::size_t start = at + 1, end = line.find(' ', start);
    const std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (field.rfind("startup-id=", 0) == 0) request.startupId = field.substr(11);
    if (field.rfind("activation-token=", 0) == 0) request.activationToken = field.substr(17);
    at = end;
  }
  return request;
}

// One accepted connection whose line has not come whole yet.
struct Request {
  int fd = -1;
  std::string text;
  QSocketNotifier* readable = nullptr;
  QTimer* deadline = nullptr;
};

class Listener {
 public:
  Listener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~Listener() {
    for (Request& r : requests_) Close(r);
    if (notifier_) delete notifier_;
    close(fd_);
    // We still hold the lock: the file at the path is the one we made.
    unlink(path_.c_str());
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  void StartWatching() {
    if (notifier_ || !QCoreApplication::instance()) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { AcceptAll(); });
    // What came while nobody watched is waiting in the backlog.
    QTimer::singleShot(0, notifier_, [this] { AcceptAll(); });
  }

  const std::string& Path() const { return path_; }

 private:
  void AcceptAll() {
    for (;;) {
      const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      if (!PeerIsUs(fd) || static_cast<int>(requests_.size()) >= kMostOpenRequests) {
        close(fd);
        continue;
      }
      requests_.emplace_back();
      Request& r = requests_.back();
      auto it = std::prev(requests_.end());
      r.fd = fd;
      r.readable = new QSocketNotifier(fd, QSocketNotifier::Read);
      QObject::connect(r.readable, &QSocketNotifier::activated, [this, it] { Read(it); });
      r.deadline = new QTimer;
      r.deadline->setSingleShot(true);
      QObject::connect(r.deadline, &QTimer::timeout, [this, it] { End(it); });
      r.deadline->start(kIncompleteRequestMs);
      // A client that wrote and closed before we got here has its line ready.
      Read(it);
    }
  }

  void Read(std::list<Request>::iterator it) {
    Request& r = *it;
    char buffer[kLongestLine];
    for (;;) {
      const ssize_t n = read(r.fd, buffer, kLongestLine - r.text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) break;  // an end without a newline is no request
      r.text.append(buffer, static_cast<std::size_t>(n));
      const std::size_t newline = r.text.find('\n');
      if (newline != std::string::npos) {
        const std::string line = r.text.substr(0, newline);
        End(it);
        Perform(line);
        return;
      }
      if (r.text.size() >= kLongestLine) break;
    }
    End(it);
  }

  void End(std::list<Request>::iterator it) {
    Close(*it);
    requests_.erase(it);
  }

  static void Close(Request& r) {
    r.readable->setEnabled(false);
    r.deadline->stop();
    Dispose(r.readable);
    Dispose(r.deadline);
    close(r.fd);
  }

  const int fd_;
  const std::string path_;
  QSocketNotifier* notifier_ = nullptr;
  std::list<Request> requests_;
};

namespace {
std::set<Listener*>& Listeners() {
  static std::set<Listener*> listeners;
  return listeners;
}
}  // namespace

void EndListener::operator()(Listener* listener) const {
  Listeners().erase(listener);
  delete listener;
}

std::string SocketPathFor(const std::string& lockPath) {
  const std::string suffix = ".lock";
  if (lockPath.size() >= suffix.size() && lockPath.compare(lockPath.size() - suffix.size(), suffix.size(), suffix) == 0)
    return lockPath.substr(0, lockPath.size() - suffix.size()) + ".sock";
  return lockPath + ".sock";
}

ListenerPtr Listen(const std::string& path) {
  sockaddr_un address;
  if (!AddressOf(path, address)) return nullptr;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid() || unlink(path.c_str()) != 0) return nullptr;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return nullptr;
  }
  // Others are refused by their user id anyway; they need not reach it.
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, kMostOpenRequests) != 0) {
    close(fd);
    unlink(path.c_str());
    return nullptr;
  }
  ListenerPtr listener(new Listener(fd, path));
  Listeners().insert(listener.get());
  listener->StartWatching();
  return listener;
}

void Watch() {
  for (Listener* listener : Listeners()) listener->StartWatching();
}

void ForgetAll() {
  for (Listener* listener : Listeners()) unlink(listener->Path().c_str());
}

DWORD AskToShow(const std::string& path, const std::string& startupId, const std::string& activationToken) {
  std::string line = "show";
  const std::pair<std::string, std::string> fields[] = {{"startup-id=", startupId},
                                                        {"activation-token=", activationToken}};
  for (const auto& [key, value] : fields) {
    if (value.empty() || !activation::IsPrintableAscii(value) || value.find(' ') != std::string::npos) continue;
    if (line.size() + 1 + key.size() + value.size() + 1 > kLongestLine) continue;
    line += " " + key + value;
  }
  line += '\n';

  sockaddr_un address;
  if (!AddressOf(path, address)) return ERROR_FILE_NOT_FOUND;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ERROR_BUSY;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A full backlog (EAGAIN) means a holder that does not accept: we do not wait for it.
    return errno == ENOENT || errno == ECONNREFUSED ? ERROR_FILE_NOT_FOUND : ERROR_BUSY;
  }
  // The credentials of a listening socket are those of whoever listened.
  if (!PeerIsUs(fd)) return ERROR_ACCESS_DENIED;

  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return ERROR_BUSY;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= kClientPatienceMs) return ERROR_BUSY;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(kClientPatienceMs - waited));
  }
  return ERROR_SUCCESS;
}

}  // namespace instance_channel
