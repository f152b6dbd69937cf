// Picture files made by the tests and the fuzz targets' seeds, byte by byte: Windows bitmaps, icon
// pictures and icon files, PNGs with chosen headers, Windows programs with
// resource trees, and shell links; and ExtractIconA's answer as readable text.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WinApi.h"
#include "impl/IconDecoders.h"

inline const QRgb kRed = qRgb(255, 0, 0);
inline const QRgb kGreen = qRgb(0, 255, 0);
inline const QRgb kBlue = qRgb(0, 0, 255);

// Little-endian words.
std::string U16(unsigned v);
std::string U32(std::uint32_t v);
void PutU32(std::string& s, std::size_t at, std::uint32_t v);

icons::Bytes AsBytes(const std::string& s);

// A shell link file: the header's size (0x4C) and the shell link class id,
// then tail.
std::string ShellLinkBytes(const std::string& tail);

using ColourAt = std::function<QRgb(int x, int y)>;

// The top-left quarter in one colour and the rest in another: enough to see
// a picture upside down, mirrored, or with red and blue swapped.
ColourAt Quarter(QRgb corner, QRgb rest);

// Equal colours, allowing for 5-bit channels widened without filling the
// low bits.
bool Near(QRgb a, QRgb b);

struct BmpCase {
  int bpp;
  int compression;  // 0 none, 1 RLE8, 2 RLE4
  int w, h;
};

// A .bmp file; pictures of up to 8 bits use a palette of blue and red.
std::string BitmapFile(const BmpCase& c, const ColourAt& colour);

// An RLE8 .bmp file whose header states width x height and whose pixel
// data is only the end-of-bitmap code: a few hundred bytes, whatever size
// it states.
std::string RleBitmapStating(std::int32_t width, std::int32_t height);

// An icon picture as a DIB: colour rows then the AND mask rows.
std::string IconDib(int bpp, int size, const ColourAt& colour, const std::function<bool(int, int)>& masked);
std::string IconDib(int bpp, int size, QRgb colour);

// A PNG of one colour, as Qt writes it.
std::string Png(int w, int h, QRgb colour);

// A PNG whose header states width x height, 8-bit RGBA, that holds only
// its first rows (all transparent black): libpng decodes those and then
// fails for want of data. Every chunk is well formed.
std::string PngStatingRows(std::uint32_t width, std::uint32_t height, std::uint32_t rows);

// A complete black-and-white PNG (1 bit a pixel, all black): a few
// kilobytes for millions of pixels.
std::string BlackPng(std::uint32_t width, std::uint32_t height);

// The bytes compressed as a gzip file (as .svgz files are).
std::string Gzip(const std::string& bytes);

struct Picture {
  int size;  // as the directory states it
  std::string data;
};

// An icon file (type 1) or cursor file (type 2) of the pictures.
std::string IconFile(const std::vector<Picture>& pictures, unsigned type = 1);

// An icon file of count entries of the stated size that all share one
// picture's bytes.
std::string SharedIconFile(unsigned count, int size, const std::string& picture);

// One node of a program's resource tree: a directory of children, or data.
struct Res {
  std::uint32_t id = 0;
  std::optional<std::u16string> name;  // named entries must come first among siblings
  std::vector<Res> children;
  std::optional<std::string> data;
};

Res Leaf(std::uint32_t id, std::string data);
// A resource with one language.
Res Resource(std::uint32_t id, std::string data);

constexpr std::uint32_t kResourceRva = 0x1000;

// A program in two parts: its headers, from offset 0, and its one section,
// which holds the resource bytes (none when resources is null), loaded at
// kResourceRva and stored at file offset sectionAt, in the PE32 or PE32+
// layout.
struct ProgramParts {
  std::string headers;
  std::uint32_t sectionAt;
  std::string section;
};
ProgramParts ProgramLaidOut(bool plus, const std::optional<std::string>& resources, std::uint32_t sectionAt);

// The same program as one file, the section right after the headers.
std::string ProgramWith(bool plus, const std::optional<std::string>& resources);

// A program with the resource tree under root (none when root is null).
std::string Program(bool plus, const std::optional<Res>& root);

// The resource bytes of the tree under root, for ProgramLaidOut.
std::string ResourceSectionOf(const Res& root);

// A GRPICONDIR listing pictures by their RT_ICON IDs.
std::string Group(const std::vector<std::pair<int, std::uint16_t>>& sizeAndId);

// A program whose one icon group lists count 32-pixel entries, RT_ICON IDs
// 1 to count, which all share one language directory and so one picture.
std::string SharedPictureProgram(unsigned count, const std::string& picture);

// A program whose first group shows red at 32 pixels among a green 16 and a
// blue PNG 48; a second group holds a better-looking but wrong green 32.
Res IconResources();

// Writes a sparse file of size bytes, holes but for the pieces given (each
// at its offset); throws std::runtime_error when it cannot.
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces);

QColor Centre(const QImage& image);

// The picture of an icon handle; the handle is released.
QImage PictureOf(HICON handle);

// ExtractIconA's answer for one file, as text for readable failures:
// "kind" for 1, "none" for null, else the picture's size and centre colour.
std::string Extract(const std::string& path);
