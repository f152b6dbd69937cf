// Replacing a set of data files all or nothing.
//
// Each file is written whole to a temporary file beside its target, all of
// them are flushed to disk with one syncfs per file system (an fsync per
// file costs ten times as much for hundreds of small files), then a commit
// record listing every temporary is written, flushed and renamed into place:
// that rename is the moment the batch is committed. Then each temporary is
// renamed over its target, the folders are flushed so the renames last, and
// the record is removed. A crash before the record's rename leaves only
// temporaries, which the next start removes; a crash after it leaves a
// record, which the next start finishes.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes.h"
#include "CommitRecord.h"
#include "Files.h"
#include "RegularFiles.h"
#include "World.h"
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

// A test may make the k-th temporary fail as on a full disk.
bool WriteTemporary(int fd, const std::string& bytes) {
  if (platform::TheWorld().SaveWriteFails()) {
    errno = ENOSPC;
    return false;
  }
  return WriteAll(fd, bytes);
}

// A test may end the process at a chosen step of a commit, as a kill would.
void CommitStep() { platform::TheWorld().CommitStep(); }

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

// A name in folder; an empty folder is the current one.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : IncludeTrailingPathDelimiter(folder) + name;
}

int OpenFolder(const std::string& folder) {
  return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool SyncFolder(const std::string& folder) {
  int fd = OpenFolder(folder);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Flushes every file system that holds one of the folders, once each.
bool SyncFileSystems(const std::set<std::string>& folders) {
  std::set<dev_t> synced;
  bool ok = true;
  for (const std::string& folder : folders) {
    int fd = OpenFolder(folder);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      ok = false;
    } else if (synced.insert(st.st_dev).second && syncfs(fd) != 0) {
      ok = false;
    }
    if (fd >= 0) close(fd);
  }
  return ok;
}

// The final target of the link at path, an absolute path without links;
// empty when the link leads nowhere.
std::string FinalTarget(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string TemporaryOf(const std::string& target, const std::string& randomPart) {
  return ExtractFilePath(target) + "." + ExtractFileName(target) + "." + randomPart;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The names in folder, and which of them are symbolic links. Only names
// whose kind the listing does not tell are looked at.
struct Listing {
  std::vector<std::string> names;
  std::set<std::string> links;
};
Listing ListFolder(const std::string& folder) {
  Listing listing;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return listing;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool link = e->d_type == DT_LNK;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      link = lstat(InFolder(folder, name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    if (link) listing.links.insert(name);
    listing.names.push_back(name);
  }
  closedir(d);
  return listing;
}

// The final targets of the links in folder whose names end in suffix.
std::set<std::string> LinkedTargets(const std::string& folder, const Listing& listing, const std::string& suffix) {
  std::set<std::string> targets;
  for (const std::string& name : listing.links) {
    if (!EndsWith(name, suffix)) continue;
    const std::string target = FinalTarget(InFolder(folder, name));
    if (!target.empty()) targets.insert(target);
  }
  return targets;
}

// Removes the temporaries in folder of the targets whose names pass wanted.
template <typename Wanted>
void RemoveTemporariesIn(const std::string& folder, const std::vector<std::string>& names, Wanted wanted) {
  const size_t tail = 1 + commit_record::kRandomPartBytes;
  for (const std::string& name : names) {
    if (name[0] != '.' || name.size() < 2 + tail || name[name.size() - tail] != '.') continue;
    const std::string target = name.substr(1, name.size() - 1 - tail);
    if (wanted(target) && commit_record::IsRandomPart(name.substr(name.size() - tail + 1)))
      unlink(InFolder(folder, name).c_str());
  }
}

}  // namespace

TAtomicSaveBatch::~TAtomicSaveBatch() {
  for (const File& f : files_) unlink(f.temporary.c_str());
}

void TAtomicSaveBatch::Stage(const std::string& path, const TStringList& lines) {
  if (!files_.empty() && ExtractFilePath(path) != ExtractFilePath(files_.front().path))
    throw EFCreateError("The file \"" + path + "\" lies in another folder than the batch's.");
  // A file that already holds these lines is left as it is: most pages are
  // unchanged at a close, and replacing a file costs far more than reading it.
  if (record_ && record_->KnownToHold(path, lines)) return;
  std::string bytes = lines.Text();
  if (HoldsAlready(path, bytes)) {
    if (record_) record_->Wrote(path, std::move(bytes));
    return;
  }

  // A link that the user made stays a link: what it leads to is replaced,
  // when that is a regular file. A pipe or a device where a data file
  // belongs is no data and is replaced, but not through a link, which may
  // lead anywhere; a folder cannot be replaced by a file.
  std::string target = path;
  struct stat st;
  const bool link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (link) {
    target = FinalTarget(path);
    if (target.empty()) throw EFCreateError("The link \"" + path + "\" leads nowhere.");
  }
  mode_t mode = 0644;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || (link && !S_ISREG(st.st_mode))))
    throw EFCreateError("\"" + path + "\" cannot be replaced by a file.");
  if (exists && S_ISREG(st.st_mode)) {
    // The rename would replace a read-only file as readily as any other; the
    // user made it so that it stays as it is. Root may write every file, so
    // the mode bits are asked too.
    if ((st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      throw EFCreateError("Cannot replace the read-only file \"" + path + "\".");
    mode = st.st_mode & 0777;
  }
  std::string temporary = TemporaryOf(target, "XXXXXX");
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + path + "\".");
  bool ok = fchmod(fd, mode) == 0 && WriteTemporary(fd, bytes);
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(temporary.c_str());
    throw EFCreateError("Cannot write file \"" + path + "\".");
  }
  // The same file staged again takes the place of its earlier lines.
  for (File& f : files_) {
    if (f.target != target) continue;
    unlink(f.temporary.c_str());
    f.temporary = temporary;
    f.bytes = std::move(bytes);
    return;
  }
  files_.push_back({path, target, temporary, std::move(bytes)});
}

void TAtomicSaveBatch::Commit() {
  if (files_.empty()) return;
  const std::string folder = ExtractFilePath(files_.front().path);
  std::set<std::string> folders{folder};
  for (const File& f : files_) folders.insert(ExtractFilePath(f.target));
  if (!SyncFileSystems(folders)) throw EFCreateError("Cannot flush the files of \"" + folder + "\" to disk.");

  // One file needs no record: its rename alone replaces it whole.
  const bool recorded = files_.size() > 1;
  const std::string record = folder + commit_record::kName;
  if (recorded) {
    CommitStep();
    std::vector<commit_record::Entry> entries;
    for (const File& f : files_) {
      const std::string randomPart = f.temporary.substr(f.temporary.size() - commit_record::kRandomPartBytes);
      entries.push_back({randomPart, f.target == f.path ? ExtractFileName(f.target) : f.target});
    }
    const std::string fresh = folder + commit_record::kNewName;
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, commit_record::Format(entries)) && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok || rename(fresh.c_str(), record.c_str()) != 0 || !SyncFolder(folder)) {
      unlink(fresh.c_str());
      unlink(record.c_str());
      throw EFCreateError("Cannot write the commit record in \"" + folder + "\".");
    }
    CommitStep();
  }

  // From here on the batch is committed: a file that cannot be renamed now is
  // renamed by the next start, which finds the record.
  std::vector<File> files;
  files.swap(files_);
  std::string failed;
  platform::World& world = platform::TheWorld();
  for (File& f : files) {
    const bool renamed = rename(f.temporary.c_str(), f.target.c_str()) == 0;
    if (record_ && renamed) record_->Wrote(f.path, std::move(f.bytes));
    if (record_ && !renamed) record_->Forget(f.path);
    if (!renamed && failed.empty()) failed = f.path;
    if (renamed) world.FileReplaced(f.path);
    if (recorded) CommitStep();
  }
  bool synced = true;
  for (const std::string& f : folders) synced = SyncFolder(f) && synced;
  if (recorded) CommitStep();
  if (!failed.empty()) {
    // The temporaries that were not renamed stay for the record, which the
    // next start finishes; a batch of one file has none.
    if (!recorded) unlink(files.front().temporary.c_str());
    throw EFCreateError("Cannot replace file \"" + failed + "\".");
  }
  // Without the flush the renames may not last: the record stays, and the
  // next start renames what a power cut undid.
  if (recorded && synced) unlink(record.c_str());
}

std::vector<std::string> TAtomicSaveBatch::Targets() const {
  std::vector<std::string> targets;
  for (const File& f : files_) targets.push_back(f.path);
  return targets;
}

void TAtomicSaveBatch::FinishCommitted(const std::string& folder, const std::string& suffix) {
  const std::string dir = InFolder(folder, "");
  // A record that was never renamed into place never committed anything.
  unlink((dir + commit_record::kNewName).c_str());
  const std::string record = dir + commit_record::kName;
  struct stat st;
  if (lstat(record.c_str(), &st) != 0) return;
  std::string bytes;
  std::optional<std::vector<commit_record::Entry>> entries;
  if (S_ISREG(st.st_mode) && files::ReadRegularFile(record, bytes, commit_record::kMaxRecordBytes + 1))
    entries = commit_record::Parse(bytes);

  // Only files of this data set are renamed: the data files of the folder
  // and the final targets of its links.
  if (entries) {
    const std::set<std::string> linked = LinkedTargets(folder, ListFolder(folder), suffix);
    for (const commit_record::Entry& e : *entries) {
      const bool ours = e.target[0] == '/' ? linked.count(e.target) > 0 : EndsWith(e.target, suffix);
      if (!ours) {
        entries.reset();
        break;
      }
    }
  }
  if (entries) {
    std::set<std::string> folders{dir};
    for (const commit_record::Entry& e : *entries) {
      const std::string target = e.target[0] == '/' ? e.target : dir + e.target;
      const std::string temporary = TemporaryOf(target, e.randomPart);
      // A temporary that is gone was renamed before the crash.
      if (lstat(temporary.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      rename(temporary.c_str(), target.c_str());
      folders.insert(ExtractFilePath(target));
    }
    for (const std::string& f : folders) SyncFolder(f);
  }
  unlink(record.c_str());
  SyncFolder(dir);
}

void TAtomicSaveBatch::RemoveLeftovers(const std::string& folder, const std::string& suffix) {
  // A temporary file is named "." + the target's name + "." + six letters or
  // digits. Only such names are looked at: a folder of hundreds of pages is
  // listed at every start, and the others need no look at their status.
  const Listing listing = ListFolder(folder);
  RemoveTemporariesIn(folder, listing.names, [&](const std::string& target) { return EndsWith(target, suffix); });
  // The temporaries of linked files lie beside the links' targets.
  std::map<std::string, std::set<std::string>> elsewhere;
  for (const std::string& target : LinkedTargets(folder, listing, suffix))
    elsewhere[ExtractFilePath(target)].insert(ExtractFileName(target));
  for (const auto& [other, names] : elsewhere) {
    RemoveTemporariesIn(other, ListFolder(other).names,
                        [&names = names](const std::string& target) { return names.count(target) > 0; });
  }
}
