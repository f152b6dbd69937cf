// Replacing data files without ever leaving a torn one.
//
// Each file is written whole to a temporary file in its own folder, all of
// them are flushed to disk with one syncfs (an fsync per file costs ten times
// as much for hundreds of small files), then each is renamed over its
// target, and each folder is flushed once so the renames last.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "Classes.h"
#include "RegularFiles.h"
#include "SysUtils.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether the file holds exactly these bytes already.
bool HoldsAlready(const std::string& path, const std::string& bytes) {
  struct stat st;
  int fd = files::OpenRegularFile(path, &st);
  if (fd < 0) return false;
  bool same = static_cast<size_t>(st.st_size) == bytes.size();
  if (same) {
    std::string held(bytes.size(), '\0');
    size_t done = 0;
    while (done < held.size()) {
      ssize_t n = read(fd, held.data() + done, held.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    same = done == held.size() && held == bytes;
  }
  close(fd);
  return same;
}

void SyncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

TAtomicSaveBatch::~TAtomicSaveBatch() {
  for (const File& f : files_) unlink(f.temporary.c_str());
}

void TAtomicSaveBatch::Stage(const std::string& path, const TStringList& lines) {
  // A file that already holds these lines is left as it is: most pages are
  // unchanged at a close, and replacing a file costs far more than reading it.
  if (record_ && record_->KnownToHold(path, lines)) return;
  const std::string bytes = lines.Text();
  if (HoldsAlready(path, bytes)) return;
  // The rename would replace a read-only file as readily as any other; the
  // user made it so that it stays as it is. Root may write every file, so
  // the mode bits are asked too.
  mode_t mode = 0644;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if ((st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      readOnly_.push_back(path);
      return;
    }
    mode = st.st_mode & 0777;
  }
  std::string temporary = ExtractFilePath(path) + "." + ExtractFileName(path) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + path + "\".");
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(temporary.c_str());
    throw EFCreateError("Cannot write file \"" + path + "\".");
  }
  files_.push_back({path, temporary});
}

void TAtomicSaveBatch::Commit() {
  std::vector<std::string> readOnly;
  readOnly.swap(readOnly_);
  if (files_.empty() && readOnly.empty()) return;
  std::set<std::string> folders;
  for (const File& f : files_) folders.insert(ExtractFilePath(f.target));
  for (const std::string& folder : folders) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    syncfs(fd);
    close(fd);
  }
  std::vector<File> files;
  files.swap(files_);
  size_t renamed = 0;
  for (; renamed < files.size(); ++renamed) {
    if (record_) record_->Forget(files[renamed].target);
    if (rename(files[renamed].temporary.c_str(), files[renamed].target.c_str()) != 0) break;
  }
  for (const std::string& folder : folders) SyncFolder(folder);
  if (renamed < files.size()) {
    for (size_t i = renamed; i < files.size(); ++i) unlink(files[i].temporary.c_str());
    throw EFCreateError("Cannot replace file \"" + files[renamed].target + "\".");
  }
  if (!readOnly.empty()) throw EFCreateError("Cannot replace the read-only file \"" + readOnly.front() + "\".");
}

std::vector<std::string> TAtomicSaveBatch::Targets() const {
  std::vector<std::string> targets;
  for (const File& f : files_) targets.push_back(f.target);
  return targets;
}

void TAtomicSaveBatch::RemoveLeftovers(const std::string& folder, const std::string& suffix) {
  // A temporary file is named "." + the target's name + "." + six characters.
  // Only such names are looked at: a folder of hundreds of pages is listed
  // at every start, and the others need no look at their status.
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' && e->d_type != DT_DIR) names.emplace_back(e->d_name);
  }
  closedir(d);
  for (const std::string& name : names) {
    if (name.size() < 1 + suffix.size() + 7) continue;
    const std::string target = name.substr(1, name.size() - 8);
    if (name[name.size() - 7] != '.' || target.size() < suffix.size() ||
        target.compare(target.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    bool random = true;
    for (size_t i = name.size() - 6; i < name.size(); ++i)
      random = random && std::isalnum(static_cast<unsigned char>(name[i]));
    if (random) unlink((IncludeTrailingPathDelimiter(folder) + name).c_str());
  }
}
