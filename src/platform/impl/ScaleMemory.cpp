#include "ScaleMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <string>

#include "Paths.h"
#include "RegularFiles.h"

namespace scale_memory {

namespace {

std::string Folder() {
  return paths::ConfigHome() + "/pelomira/";
}

// Replaces the record all at once, so that a start never reads half of one.
// A record that cannot be written only means that the next start fits the
// window as after a change of scale.
void Record(const std::string& text) {
  const std::string folder = Folder();
  mkdir(folder.substr(0, folder.find_last_of('/', folder.size() - 2)).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  std::string temp = folder + ".scale.XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (close(fd) != 0 || !written || rename(temp.c_str(), (folder + "scale").c_str()) != 0) unlink(temp.c_str());
}

}  // namespace

bool SameAsLastStart() {
  static const bool same = [] {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const std::string now = QString::number(ratio, 'f', 2).toStdString() + "\n";
    std::string last;
    files::ReadRegularFile(Folder() + "scale", last, 64);
    if (last != now) Record(now);
    return last == now;
  }();
  return same;
}

}  // namespace scale_memory
