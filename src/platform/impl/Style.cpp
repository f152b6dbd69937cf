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

void InstallFontSubstitutes() {
  // The design names the Windows Japanese gothic faces; map them to the
  // gothic faces that a Japanese Linux desktop installs, best first.
  const QStringList proportional = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic",
                                    "TakaoPGothic", "IPAGothic"};
  const QStringList fixed = {"IPAGothic", "Noto Sans Mono CJK JP", "VL Gothic", "TakaoGothic"};
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"), proportional);
  QFont::insertSubstitutions("MS PGothic", proportional);
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), fixed);
  QFont::insertSubstitutions("MS Gothic", fixed);
}
