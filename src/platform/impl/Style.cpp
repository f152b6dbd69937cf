#include "Style.h"

#include <QApplication>
#include <QFontDatabase>

#include "QtText.h"

QColor ToQColor(TColor color, QPalette::ColorRole fallbackRole) {
  if (color < 0) {
    // System colours follow the application's palette.
    QPalette p = QApplication::palette();
    switch (static_cast<unsigned>(color)) {
      case static_cast<unsigned>(clInfoBk): return p.color(QPalette::ToolTipBase);
      case static_cast<unsigned>(clBtnFace): return p.color(QPalette::Button);
      case static_cast<unsigned>(clWindowText): return p.color(QPalette::Text);
      case static_cast<unsigned>(clWindow): return p.color(QPalette::Base);
      default: return p.color(fallbackRole);
    }
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font) {
  QFont f = QApplication::font();
  if (!font.Name.empty()) f.setFamily(qs(font.Name));
  if (font.Height > 0) f.setPixelSize(font.Height);
  return f;
}

QCursor ToQCursor(TCursor cursor) {
  switch (cursor) {
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

namespace {

// The proportional Japanese gothic faces, best first; each has Latin glyphs
// of its own, so that Latin text keeps the look of the Japanese around it.
const QStringList& ProportionalGothics() {
  static const QStringList faces = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic"};
  return faces;
}

}  // namespace

void InstallFontSubstitutes() {
  // The design names the Windows Japanese gothic faces; map them to the
  // gothic faces that a Japanese Linux desktop installs, best first.
  QStringList proportional = ProportionalGothics();
  proportional.append("IPAGothic");
  const QStringList fixed = {"IPAGothic", "Noto Sans Mono CJK JP", "VL Gothic", "TakaoGothic"};
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"), proportional);
  QFont::insertSubstitutions("MS PGothic", proportional);
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), fixed);
  QFont::insertSubstitutions("MS Gothic", fixed);
}

std::string ChooseJapaneseUiFont() {
  // Qt's own boxes (files, messages, the text boxes' menu) take the
  // application's font. Left to the desktop, a Japanese locale with only the
  // IPA faces gives the fixed-width IPAGothic even for Latin text; the first
  // proportional Japanese face installed is taken instead, at the desktop's
  // size. Without one the desktop's choice stays.
  const QStringList installed = QFontDatabase::families();
  for (const QString& face : ProportionalGothics()) {
    if (!installed.contains(face)) continue;
    QFont font = QApplication::font();
    font.setFamilies({face});
    QApplication::setFont(font);
    return ss(face);
  }
  return {};
}
