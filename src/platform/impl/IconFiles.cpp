// Pictures from files: Windows bitmaps for TBitmap, and the first icon of a
// file for ExtractIconA, with the icon handles TIcon owns.
//
// Copied from Windows: ExtractIconA gives the first icon of an icon file or
// of a program's resources at the system's large icon size (32 x 32), the
// null handle when a file of a kind that carries icons has none, and 1 when
// the file is of no such kind; an icon handle is a separate object that
// DestroyIcon releases. TBitmap reads .bmp files of every common depth,
// RLE-compressed ones included.
// Added for this platform: freedesktop icon files (.png, .svg, .xpm), desktop
// entries, and programs that a desktop entry of the system starts. A file
// counts as such a program only when it is executable and starts like one
// (an ELF header or "#!"), so that documents on file systems that mark every
// file executable stay documents; IsProgramPath applies the same test.
// Only regular files are read: a pipe, socket or device is of no kind that
// carries icons, as a missing file is, and is never opened.
// Left out: icon indexes other than 0 (they give the null handle), negative
// indexes (resource IDs) and -1 (the count), 16-bit programs, and icons of
// folders.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "Associations.h"
#include "IconDecoders.h"
#include "Images.h"
#include "RegularFiles.h"
#include "ShellApi.h"
#include "SysUtils.h"

// An icon handle: its own reference to a picture that the cache may share.
struct HICON__ {
  TImage image;
};

namespace {

constexpr int kIconSize = 32;

// What identifies one version of a file within a run.
struct Stamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) { return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size}; }

// Results by path, each valid for one version of its file. A newer version
// replaces the entry, so the cache holds at most one result per path.
template <typename Value>
class StampedCache {
 public:
  const Value* Find(const std::string& path, const Stamp& stamp) const {
    auto it = entries_.find(path);
    return it != entries_.end() && it->second.first == stamp ? &it->second.second : nullptr;
  }
  const Value& Put(const std::string& path, const Stamp& stamp, Value value) {
    auto& entry = entries_[path];
    entry = {stamp, std::move(value)};
    return entry.second;
  }

 private:
  std::unordered_map<std::string, std::pair<Stamp, Value>> entries_;
};

// A whole regular file mapped read-only; empty when it cannot be read or is
// of another kind.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    struct stat st {};
    const int fd = files::OpenRegularFile(path, &st);
    if (fd < 0) return;
    if (st.st_size > 0) {
      void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const std::uint8_t*>(p);
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    close(fd);
  }
  ~MappedFile() {
    if (data_) munmap(const_cast<std::uint8_t*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  icons::Bytes Bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

StampedCache<TImage>& BitmapCache() {
  static StampedCache<TImage> cache;
  return cache;
}

// A Windows bitmap file's picture; null when the bytes are no bitmap.
TImage DecodeBitmapFile(const QByteArray& bytes) {
  const icons::Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
  if (!icons::BitmapPixelsPresent(data)) return nullptr;
  QImage image;
  image.loadFromData(bytes, "BMP");
  return MakeImage(std::move(image));
}

enum class IconOutcome { Picture, NoIcon, NotIconKind };

struct IconResult {
  IconOutcome outcome = IconOutcome::NotIconKind;
  TImage image;
};

IconResult FromPicture(std::optional<QImage> picture) {
  TImage image = picture ? MakeImage(icons::FitToSquare(*picture, kIconSize)) : nullptr;
  return {image ? IconOutcome::Picture : IconOutcome::NoIcon, image};
}

// A freedesktop icon file's picture, from its bytes, read as the format its
// extension names (else as its content says). Qt is given the bytes rather
// than the path, so that it never opens the file itself. Scalable pictures
// are rendered at the icon size rather than scaled from whatever size they
// state.
std::optional<QImage> ReadIconPicture(icons::Bytes bytes, const std::string& ext) {
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QByteArray::fromStdString(ext.substr(1)));
  if (reader.format() == "svg") {
    const QSize stated = reader.size();
    if (stated.isValid() && !stated.isEmpty())
      reader.setScaledSize(stated.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    else
      reader.setScaledSize(QSize(kIconSize, kIconSize));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

// Decides the file's kind (by content where it can, else by name) and reads
// its icon.
IconResult ReadIcon(const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return {};
  const MappedFile file(path);
  const icons::Bytes bytes = file.Bytes();
  if (icons::LooksLikeIconFile(bytes)) return FromPicture(icons::IconFromIconFile(bytes, kIconSize));
  if (icons::LooksLikePortableExecutable(bytes))
    return FromPicture(icons::IconFromPortableExecutable(bytes, kIconSize));

  const std::string ext = LowerExtension(path);
  if (ext == ".png" || ext == ".svg" || ext == ".xpm") return FromPicture(ReadIconPicture(bytes, ext));
  if (ext == ".desktop") return FromPicture(assoc::DesktopEntryIcon(path, kIconSize));
  if (files::IsProgramFile(path)) return FromPicture(assoc::ProgramIcon(path, kIconSize));
  // Named as a Windows icon file or program but damaged inside.
  if (ext == ".ico" || ext == ".cur" || ext == ".exe" || ext == ".dll") return {IconOutcome::NoIcon, nullptr};
  return {};
}

StampedCache<IconResult>& IconCache() {
  static StampedCache<IconResult> cache;
  return cache;
}

// The handles ExtractIconA gave and DestroyIcon has not yet released, so that
// a stale or foreign handle is refused instead of followed.
std::unordered_set<HICON>& LiveIcons() {
  static std::unordered_set<HICON> live;
  return live;
}

bool IsIconHandle(HICON icon) { return icon && icon != NoIconKind(); }

}  // namespace

void TBitmap::LoadFromFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError("Cannot open file \"" + path + "\".");
  const TImage* cached = BitmapCache().Find(path, StampOf(st));
  if (!cached) {
    std::string bytes;
    struct stat opened {};
    if (!files::ReadRegularFile(path, bytes, static_cast<std::size_t>(-1), &opened))
      throw EFOpenError("Cannot read file \"" + path + "\".");
    cached = &BitmapCache().Put(path, StampOf(opened),
                                DecodeBitmapFile(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
  }
  if (!*cached) throw EInvalidGraphic("Bitmap image is not valid");
  image_ = *cached;
}

TIcon::~TIcon() { DestroyIcon(handle_); }

void TIcon::SetImage(TImage image) {
  // The picture no longer comes from the handle: let the handle go.
  DestroyIcon(handle_);
  handle_ = nullptr;
  image_ = std::move(image);
}

void TIcon::SetHandle(HICON handle) {
  if (handle == handle_) return;
  DestroyIcon(handle_);
  const bool known = IsIconHandle(handle) && LiveIcons().count(handle);
  handle_ = known ? handle : nullptr;
  image_ = known ? handle->image : nullptr;
}

TImage IconImage(HICON icon) {
  return IsIconHandle(icon) && LiveIcons().count(icon) ? icon->image : nullptr;
}

BOOL DestroyIcon(HICON icon) {
  if (!IsIconHandle(icon) || LiveIcons().erase(icon) == 0) return FALSE;
  delete icon;
  return TRUE;
}

HICON ExtractIconA(HINSTANCE, LPCSTR file, UINT index) {
  if (!file) return NoIconKind();
  const std::string path = file;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return NoIconKind();
  const Stamp stamp = StampOf(st);
  const IconResult* result = IconCache().Find(path, stamp);
  if (!result) result = &IconCache().Put(path, stamp, ReadIcon(path, st));

  if (result->outcome == IconOutcome::NotIconKind) return NoIconKind();
  if (result->outcome == IconOutcome::NoIcon || index != 0) return nullptr;
  auto* icon = new HICON__{result->image};
  LiveIcons().insert(icon);
  return icon;
}
