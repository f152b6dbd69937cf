// Pictures, colours, fonts and cursors.
//
// A picture's pixels are shared copy-on-write: copying a TBitmap, a TIcon or
// a whole TImageList copies references, never pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "Classes.h"
#include "WinApi.h"

using TColor = std::int32_t;  // 0x00BBGGRR, or a system colour below 0
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);

enum TCursor { crDefault, crArrow, crCross, crHandPoint, crDrag, crHourGlass };

enum class TFontCharset { Default, ShiftJIS };

struct TFont {
  std::string Name;  // a face name; a name the system lacks is mapped to a near one
  int Height = 0;    // character height in pixels (0: the platform's default)
  TFontCharset Charset = TFontCharset::Default;
  TColor Color = clWindowText;
};

// The pixels of one picture; platform-internal.
class TImageData;
using TImage = std::shared_ptr<const TImageData>;

class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBitmap : public TObject {
 public:
  // Reads a Windows bitmap file (1, 4, 8, 16, 24 and 32 bits per pixel, RLE
  // compressed or not). Raises EFOpenError when the file cannot be read or is
  // no regular file (a pipe, socket or device is never opened) and
  // EInvalidGraphic when it is no valid bitmap; the picture is then unchanged.
  void LoadFromFile(const std::string& path);
  // One of the pictures that come with the program: "FOLDER" (a yellow
  // folder) or "QUESTION" (a white speech balloon with a blue question
  // mark), 32 x 32. Raises EInvalidGraphic for another name.
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  int Width() const;
  int Height() const;
  // A new picture of the size, filled with one colour.
  void SetSize(int width, int height, TColor fill = clWhite);
  // The colour of one pixel (clBlack outside the picture).
  TColor Pixel(int x, int y) const;
  bool Empty() const { return !image_; }
  const TImage& Image() const { return image_; }
  void SetImage(TImage image) { image_ = std::move(image); }

 private:
  TImage image_;
};

// An icon. Given a handle (from ExtractIconA), the icon owns it and releases
// it when it gets another one or dies; null and 1 make an empty icon.
class TIcon : public TObject {
 public:
  TIcon() = default;
  ~TIcon() override;
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;

  bool Empty() const { return !image_; }
  const TImage& Image() const { return image_; }
  void SetImage(TImage image);
  HICON Handle() const { return handle_; }
  void SetHandle(HICON handle);

 private:
  TImage image_;
  HICON handle_ = nullptr;
};
