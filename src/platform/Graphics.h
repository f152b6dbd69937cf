// Pictures, colours, fonts and cursors.
//
// A picture's pixels are shared copy-on-write: copying a TBitmap, a TIcon or
// a whole TImageList copies references, never pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes.h"

using TColor = std::int32_t;  // 0x00BBGGRR, or a system colour below 0
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);

enum TCursor { crDefault, crArrow, crCross, crHandPoint, crDrag };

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

class TBitmap : public TObject {
 public:
  int Width() const;
  int Height() const;
  // A new picture of the size, filled with one colour.
  void SetSize(int width, int height, TColor fill = clWhite);
  bool Empty() const { return !image_; }
  const TImage& Image() const { return image_; }
  void SetImage(TImage image) { image_ = std::move(image); }

 private:
  TImage image_;
};

class TIcon : public TObject {
 public:
  bool Empty() const { return !image_; }
  const TImage& Image() const { return image_; }
  void SetImage(TImage image) { image_ = std::move(image); }

 private:
  TImage image_;
};
