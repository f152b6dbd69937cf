// Bitmaps, image lists and the image list services of the common controls.
//
// Copies of the original: an image list holds pictures of one size by index
// and only grows while views draw from it; a handle names it for the
// services; ImageList_ReplaceIcon with index -1 appends a copy of an icon's
// picture, so the icon handle may be destroyed afterwards, and answers -1
// when it gets no icon. Left out: masks and overlay images, drawing styles
// other than the normal one, and replacing or removing a picture by index
// (the services refuse any index but -1).
// Added for this platform: an image list keeps its pictures at the
// display's pixel ratio (its size stays logical), and a bitmap's sizes and
// pixels are logical too.
#include "CommCtrl.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Images.h"
#include "ImgList.h"
#include "Style.h"

void TBitmap::SetSize(int width, int height, TColor fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(ToQColor(fill, QPalette::Base));
  image_ = MakeImage(std::move(image));
}

TColor TBitmap::Pixel(int x, int y) const {
  if (!image_) return clBlack;
  const QImage& image = image_->image;
  const qreal ratio = image.devicePixelRatio();
  const QPoint device(static_cast<int>(std::floor(x * ratio)), static_cast<int>(std::floor(y * ratio)));
  if (x < 0 || y < 0 || !image.valid(device)) return clBlack;
  QColor c = image.pixelColor(device);
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int TBitmap::Width() const { return image_ ? LogicalSize(image_->image).width() : 0; }
int TBitmap::Height() const { return image_ ? LogicalSize(image_->image).height() : 0; }

// A tool may run with a core application only, which qGuiApp would take
// for a GUI one.
qreal DisplayRatio() {
  const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

int DevicePixels(int logical) { return static_cast<int>(std::lround(logical * DisplayRatio())); }

QImage ShownAt(QImage image, int logical) {
  if (!image.isNull() && logical > 0) image.setDevicePixelRatio(static_cast<qreal>(image.width()) / logical);
  return image;
}

QSize LogicalSize(const QImage& image) {
  // Most pictures are at one pixel a point; image lists add thousands of
  // them at the start.
  if (image.devicePixelRatio() == 1.0) return image.size();
  const QSizeF size = image.deviceIndependentSize();
  return QSize(static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height())));
}

namespace {
std::unordered_map<HIMAGELIST, TImageList*>& Handles() {
  static std::unordered_map<HIMAGELIST, TImageList*> handles;
  return handles;
}
}  // namespace

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height) {}

TImageList::~TImageList() {
  Handles().erase(reinterpret_cast<HIMAGELIST>(this));
  auto listeners = std::move(listeners_);
  for (auto& l : listeners)
    if (l.onDestroy) l.onDestroy();
}

void TImageList::DeferImages(std::function<void()> make) {
  images_.clear();
  deferred_ = std::move(make);
}

// The make appends through the list's own calls, which find it gone and so
// do not run it again.
void TImageList::MakeDeferred() const {
  if (!deferred_) return;
  std::function<void()> make = std::move(deferred_);
  deferred_ = nullptr;
  make();
}

int TImageList::AddImage(const TImage& image) {
  MakeDeferred();
  if (!image) return -1;
  const QImage& src = image->image;
  // A picture smaller than the list's size is refused rather than blown up:
  // the program tells a proper icon from a small bitmap by this.
  const QSize logical = LogicalSize(src);
  if (logical.width() < width_ || logical.height() < height_) return -1;
  const qreal display = DisplayRatio();
  const QSize device(static_cast<int>(std::lround(width_ * display)), static_cast<int>(std::lround(height_ * display)));
  if (src.size() == device && logical == QSize(width_, height_)) {
    images_.push_back(image);
  } else {
    // A picture of other pixels (a 32 x 32 bitmap at 200 %, a large
    // picture) is scaled, as there is nothing better of it.
    const qreal ratio = static_cast<qreal>(device.width()) / width_;
    const QSize target = src.size().scaled(device, Qt::KeepAspectRatio);
    const TImage& copy = image->listCopy;
    if (!copy || copy->image.size() != target || copy->image.devicePixelRatio() != ratio) {
      QImage scaled = src.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaled.setDevicePixelRatio(ratio);
      image->listCopy = MakeImage(std::move(scaled));
    }
    images_.push_back(image->listCopy);
  }
  Changed();
  return Count() - 1;
}

int TImageList::Add(const TBitmap* image, const TBitmap*) { return image ? AddImage(image->Image()) : -1; }

int TImageList::AddIcon(const TIcon* icon) { return icon ? AddImage(icon->Image()) : -1; }

void TImageList::GetIcon(int index, TIcon* icon) const {
  if (!icon) return;
  MakeDeferred();
  icon->SetImage(index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : nullptr);
}

const TImage& TImageList::Image(int index) const {
  static const TImage none;
  MakeDeferred();
  return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : none;
}

void TImageList::Clear() {
  deferred_ = nullptr;
  images_.clear();
  Changed();
}

void TImageList::Assign(const TImageList& source) {
  if (&source == this) return;
  source.MakeDeferred();
  deferred_ = nullptr;
  images_ = source.images_;
  Changed();
}

HIMAGELIST TImageList::Handle() {
  auto h = reinterpret_cast<HIMAGELIST>(this);
  Handles()[h] = this;
  return h;
}

TImageList* TImageList::FromHandle(HIMAGELIST handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

void TImageList::Subscribe(const void* key, std::function<void()> onChange, std::function<void()> onDestroy) {
  Unsubscribe(key);
  listeners_.push_back({key, std::move(onChange), std::move(onDestroy)});
}

void TImageList::Unsubscribe(const void* key) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [key](const auto& l) { return l.key == key; }),
                   listeners_.end());
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  TImageList* images = TImageList::FromHandle(list);
  TImage picture = IconImage(icon);
  if (!images || !picture || index != -1) return -1;
  return images->AddImage(picture);
}

int ImageList_GetImageCount(HIMAGELIST list) {
  TImageList* images = TImageList::FromHandle(list);
  return images ? images->Count() : 0;
}

void TImageList::Changed() {
  for (auto& l : listeners_)
    if (l.onChange) l.onChange();
}
