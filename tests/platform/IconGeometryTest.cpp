// Where an icon view's items lie and what a point hits. The rectangles and
// hits are plain geometry; the captions' lines need the application's fonts,
// and the cache of laid-out captions is checked against a real view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <climits>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "Widgets.h"
#include "impl/IconGeometry.h"
#include "impl/IconView.h"

namespace {

using Part = IconGeometry::Part;

const char* PartName(Part part) {
  switch (part) {
    case Part::Icon: return "icon";
    case Part::Caption: return "caption";
    default: return "none";
  }
}

TEST(IconGeometry, DrawnPositionsStayWithinTheFarthestPlace) {
  EXPECT_EQ(IconGeometry::DrawnPosition(INT_MAX, INT_MIN), QPoint(IconGeometry::Farthest, -IconGeometry::Farthest));
  EXPECT_EQ(IconGeometry::DrawnPosition(-30, 4000), QPoint(-30, 4000));
  EXPECT_EQ(IconGeometry::IconRect(QPoint(100, 200)), QRect(119, 202, 32, 32));
}

// Captions are centred under the icon, one line of their own width when
// short, two lines at most within the box when long, the second elided.
TEST(IconGeometry, CaptionRectanglesForShortWrappedAndEmptyCaptions) {
  const IconGeometry geometry(QApplication::font());
  const QFontMetrics metrics(QApplication::font());
  struct Case {
    const char* what;
    QString text;
    int count;
    QString firstLine;  // empty: not checked
    bool elided;
  };
  const std::vector<Case> cases = {
      {"empty", "", 0, "", false},
      {"short", "Ab", 1, "Ab", false},
      {"line breaks show as spaces", "a\r\nb", 1, "a  b", false},
      {"two words that wrap", "Wrapping Wrapping", 2, "Wrapping", false},
      {"too long for two lines", "one two three four five six seven eight nine ten eleven", 2, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IconGeometry::CaptionLayout layout = geometry.LayoutCaption(c.text);
    ASSERT_EQ(layout.count, c.count);
    if (!c.firstLine.isEmpty()) {
      EXPECT_EQ(layout.lines[0], c.firstLine);
    }
    if (c.count == 2) {
      EXPECT_EQ(layout.lines[1].endsWith(QChar(0x2026)), c.elided) << layout.lines[1].toStdString();
    }
    EXPECT_EQ(layout.rect.top(), IconGeometry::TextTop);
    if (c.count == 0) {
      EXPECT_EQ(layout.rect, QRect(TListView::ItemBoxWidth / 2, IconGeometry::TextTop, 0, 0));
      continue;
    }
    int widest = 0;
    for (int i = 0; i < layout.count; ++i) widest = std::max(widest, metrics.horizontalAdvance(layout.lines[i]));
    EXPECT_EQ(layout.rect.width(), std::min(TListView::ItemBoxWidth, widest + 2 * IconGeometry::TextPadding));
    EXPECT_EQ(layout.rect.height(), c.count * metrics.height() + IconGeometry::TextPadding);
    EXPECT_EQ(layout.rect.left(), TListView::ItemBoxWidth / 2 - layout.rect.width() / 2);
    EXPECT_LE(layout.rect.right(), TListView::ItemBoxWidth - 1);
  }
}

// The icon wins over the caption; the box's corners and the space beside
// and below a short caption hit nothing.
TEST(IconGeometry, HitTestingFindsTheIconTheCaptionAndTheGaps) {
  const IconGeometry geometry(QApplication::font());
  const QPoint at(100, 200);
  const IconGeometry::CaptionLayout caption = geometry.LayoutCaption("Ab");
  const QRect text = caption.rect.translated(at);
  const QRect box = geometry.BoxRect(at);
  ASSERT_LT(text.bottom(), box.bottom());
  struct Case {
    const char* what;
    QPoint point;
    Part part;
  };
  const std::vector<Case> cases = {
      {"icon centre", QPoint(135, 218), Part::Icon},
      {"icon's top-left pixel", QPoint(119, 202), Part::Icon},
      {"icon's bottom-right pixel", QPoint(150, 233), Part::Icon},
      {"box corner left of the icon", QPoint(100, 200), Part::None},
      {"right of the icon", QPoint(151, 233), Part::None},
      {"between icon and caption", QPoint(135, 200 + IconGeometry::TextTop - 1), Part::None},
      {"caption centre", text.center(), Part::Caption},
      {"caption's top-left pixel", text.topLeft(), Part::Caption},
      {"left of the short caption", QPoint(text.left() - 1, text.top()), Part::None},
      {"right of the short caption", QPoint(text.right() + 1, text.top()), Part::None},
      {"below the caption in the box", QPoint(text.center().x(), text.bottom() + 1), Part::None},
      {"outside the box", QPoint(box.right() + 1, 218), Part::None},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(PartName(geometry.PartAt(at, caption, c.point)), PartName(c.part)) << c.what;
}

// The captions a view has laid out follow renames, deletions, a cleared list
// and a new font.
TEST(IconGeometry, LaidOutCaptionsFollowTheItems) {
  const auto topLevelsBefore = QApplication::topLevelWidgets().size();
  auto* form = new TForm(nullptr);
  auto* lv = new TListView(form);
  lv->SetParent(form);
  form->SetBounds(0, 0, 400, 300);
  form->Show();
  auto* view = static_cast<IconView*>(WidgetOf(lv));
  const IconGeometry& geometry = view->Geometry();
  auto lines = [&](int index) {
    const IconGeometry::CaptionLayout& layout = geometry.CaptionOf(*lv->Items()[index]);
    std::string out;
    for (int i = 0; i < layout.count; ++i) out += (i ? "|" : "") + layout.lines[i].toStdString();
    return out;
  };
  for (const char* caption : {"one", "two", "three"}) lv->Items().Add()->SetCaption(caption);
  EXPECT_EQ(lines(1), "two");

  lv->Items()[1]->SetCaption("Wrapping Wrapping");
  EXPECT_EQ(lines(1), "Wrapping|Wrapping");
  lv->Items().Delete(0);
  EXPECT_EQ(lines(0), "Wrapping|Wrapping");
  EXPECT_EQ(lines(1), "three");
  // The later of two items at one place is drawn over the earlier one.
  lv->Items()[1]->SetPosition(lv->Items()[0]->Left(), lv->Items()[0]->Top());
  const IconGeometry::Hit hit = geometry.HitTest(lv->Items(), geometry.CaptionRect(*lv->Items()[1]).center());
  EXPECT_EQ(hit.item, lv->Items()[1]);
  EXPECT_STREQ(PartName(hit.part), "caption");

  lv->Items().Clear();
  lv->Items().Add()->SetCaption("four");
  EXPECT_EQ(lines(0), "four");

  const int before = geometry.CaptionRect(*lv->Items()[0]).height();
  QFont larger = view->font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  view->setFont(larger);
  EXPECT_GT(geometry.CaptionRect(*lv->Items()[0]).height(), before);

  delete form;
  Pump();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevelsBefore) << "a window outlived its form";
}

}  // namespace
