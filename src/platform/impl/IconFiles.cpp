// Pictures from files: Windows bitmaps for TBitmap, and the first icon of a
// file for ExtractIconA, with the icon handles TIcon owns.
//
// Copied from Windows: ExtractIconA gives the first icon of an icon file or
// of a program's resources at the system's large icon size (32 x 32, in
// logical pixels: the picture has the display's pixel ratio), the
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
// carries icons, as a missing file is, and is never opened. Files are read
// in bounded pieces, never mapped, and a picture over the limits of
// Pictures.h counts as one that does not decode (the null handle). What a
// picture file gives is kept for the next runs (PictureCache.h), so that an
// unchanged one is not decoded again.
// Left out: icon indexes other than 0 (they give the null handle), negative
// indexes (resource IDs) and -1 (the count), 16-bit programs, and icons of
// folders.
#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "Associations.h"
#include "IconDecoders.h"
#include "Images.h"
#include "PictureCache.h"
#include "Pictures.h"
#include "RecentCache.h"
#include "RegularFiles.h"
#include "ShellApi.h"
#include "SysUtils.h"

// An icon handle: its own reference to a picture that the cache may share.
struct HICON__ {
  TImage image;
};

namespace {

// The icon size in logical pixels; pictures are made at DevicePixels of it.
constexpr int kIconSize = 32;

// How much of a file is read to tell its kind: an icon file's first bytes,
// or a program's DOS and PE headers with its section table.
constexpr std::size_t kHeadBytes = 64u << 10;

icons::Bytes AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::size_t PictureBytes(const TImage& image) {
  return image ? static_cast<std::size_t>(image->image.sizeInBytes()) : 0;
}

// A bitmap's pixels, and room for the copy an image list scales it to (the
// list's size in the display's pixels), which it keeps along.
std::size_t BitmapBytes(const TImage& image) {
  const auto listSide = static_cast<std::size_t>(DevicePixels(kIconSize));
  return image ? PictureBytes(image) + 4 * listSide * listSide : 0;
}

RecentCache<TImage>& BitmapCache() {
  static RecentCache<TImage> cache(pictures::kCachedFiles, pictures::kCachedBytes, BitmapBytes);
  return cache;
}

// A Windows bitmap file's picture; null when the bytes are no bitmap or the
// picture is over the limits.
TImage DecodeBitmapFile(const std::string& bytes) {
  if (!icons::BitmapPixelsPresent(AsBytes(bytes))) return nullptr;
  return MakeImage(pictures::Read(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "bmp", 0));
}

enum class IconOutcome { Picture, NoIcon, NotIconKind };

struct IconResult {
  IconOutcome outcome = IconOutcome::NotIconKind;
  TImage image;
  int pixels = 0;  // the device pixels a side it was read for
  // Decided by the file's name and bytes alone, so that the next runs may
  // take it while the file stays as it is; an icon of the theme or a
  // program's kind are not.
  bool fromFileAlone = false;
};

IconResult FromPicture(std::optional<QImage> picture, int pixels, bool fromFileAlone = false) {
  TImage image = picture && !picture->isNull()
                     ? MakeImage(ShownAt(icons::FitToSquare(*picture, pixels), kIconSize))
                     : nullptr;
  return {image ? IconOutcome::Picture : IconOutcome::NoIcon, image, pixels, fromFileAlone};
}

// A program's icon from its headers (in head) and the section that holds
// its resources, read on its own: a program may be hundreds of megabytes,
// and its resources lie anywhere in it.
IconResult ReadProgramIcon(const files::RegularFile& file, const std::string& head, int pixels) {
  const std::optional<icons::FileRange> section = icons::ResourceSection(AsBytes(head));
  std::string resources;
  const std::size_t length =
      section ? static_cast<std::size_t>(std::min<std::uint64_t>(section->length, pictures::kMaxFileBytes)) : 0;
  if (!section) return {IconOutcome::NoIcon, nullptr, pixels, true};
  // A read that fails may not fail next time: that outcome is not kept.
  if (!file.Read(section->offset, length, resources)) return {IconOutcome::NoIcon, nullptr, pixels};
  return FromPicture(icons::IconFromPortableExecutable(AsBytes(head), section->offset, AsBytes(resources), pixels),
                     pixels, true);
}

// Decides the file's kind (by content where it can, else by name) and reads
// its icon at pixels a side, from the best source the file has: the
// nearest larger entry of an icon directory, a scalable picture rendered at
// that size. Only what the kind needs is read, and never more than the
// limits allow: an icon file whole up to pictures::kMaxFileBytes (entries
// beyond are missing), a program's headers and resource section, a picture
// file up to its format's limit.
IconResult ReadIcon(const std::string& path, int pixels) {
  const files::RegularFile file(path);
  std::string head;
  if (!file.IsOpen() || !file.Read(0, kHeadBytes, head)) return {IconOutcome::NotIconKind, nullptr, pixels};
  bool wholeRead = true;
  if (icons::StartsLikeIconFile(AsBytes(head))) {
    std::string whole;
    wholeRead = file.Read(0, pictures::kMaxFileBytes, whole);
    if (wholeRead && icons::LooksLikeIconFile(AsBytes(whole)))
      return FromPicture(icons::IconFromIconFile(AsBytes(whole), pixels), pixels, true);
  }
  if (icons::LooksLikePortableExecutable(AsBytes(head))) return ReadProgramIcon(file, head, pixels);

  const QByteArray format = pictures::FormatOf(path);
  if (format == "png" || format == "svg" || format == "xpm") {
    // Only a picture is kept: none may come of a read that fails this once.
    IconResult r = FromPicture(pictures::ReadFile(file, format, pixels), pixels);
    r.fromFileAlone = r.outcome == IconOutcome::Picture;
    return r;
  }
  if (format == "desktop") return FromPicture(assoc::DesktopEntryIcon(path, pixels), pixels);
  if (files::IsProgramFile(path)) return FromPicture(assoc::ProgramIcon(path, pixels), pixels);
  // Named as a Windows icon file or program but damaged inside.
  if (format == "ico" || format == "cur" || format == "exe" || format == "dll")
    return {IconOutcome::NoIcon, nullptr, pixels, wholeRead};
  return {IconOutcome::NotIconKind, nullptr, pixels};
}

RecentCache<IconResult>& IconCache() {
  static RecentCache<IconResult> cache(pictures::kCachedFiles, pictures::kCachedBytes,
                                       [](const IconResult& r) { return PictureBytes(r.image); });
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

void picture_cache::ForgetRecentPictures() {
  BitmapCache().Clear();
  IconCache().Clear();
}

void TBitmap::LoadFromFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError("Cannot open file \"" + path + "\".");
  TImage image;
  if (const TImage* cached = BitmapCache().Find(path, FileStamp::Of(st))) {
    image = *cached;
  } else if (std::optional<picture_cache::Found> kept = picture_cache::Find(picture_cache::Source::Bitmap, path, st)) {
    image = kept->picture ? MakeImage(std::move(kept->image)) : nullptr;
    BitmapCache().Put(path, FileStamp::Of(st), image);
  } else {
    const files::RegularFile file(path);
    std::string bytes;
    // One byte more than allowed tells a file over the limit.
    if (!file.IsOpen() || !file.Read(0, pictures::kMaxFileBytes + 1, bytes))
      throw EFOpenError("Cannot read file \"" + path + "\".");
    if (bytes.size() <= pictures::kMaxFileBytes) image = DecodeBitmapFile(bytes);
    BitmapCache().Put(path, FileStamp::Of(st), image);
    picture_cache::Note(picture_cache::Source::Bitmap, path, st, image ? &image->image : nullptr);
  }
  if (!image) throw EInvalidGraphic("Bitmap image is not valid");
  image_ = std::move(image);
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
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return NoIconKind();
  const FileStamp stamp = FileStamp::Of(st);
  const int pixels = DevicePixels(kIconSize);
  IconResult result;
  const IconResult* cached = IconCache().Find(path, stamp);
  // A result read for another pixel ratio is read again at this one.
  if (cached && cached->pixels == pixels) {
    result = *cached;
  } else if (std::optional<picture_cache::Found> kept = picture_cache::Find(picture_cache::Source::Icon, path, st);
             kept && (!kept->picture || kept->image.width() == pixels)) {
    result = kept->picture ? IconResult{IconOutcome::Picture, MakeImage(std::move(kept->image)), pixels, true}
                           : IconResult{IconOutcome::NoIcon, nullptr, pixels, true};
    IconCache().Put(path, stamp, result);
  } else {
    result = ReadIcon(path, pixels);
    IconCache().Put(path, stamp, result);
    if (result.fromFileAlone)
      picture_cache::Note(picture_cache::Source::Icon, path, st, result.image ? &result.image->image : nullptr);
  }

  if (result.outcome == IconOutcome::NotIconKind) return NoIconKind();
  if (result.outcome == IconOutcome::NoIcon || index != 0) return nullptr;
  auto* icon = new HICON__{result.image};
  LiveIcons().insert(icon);
  return icon;
}
