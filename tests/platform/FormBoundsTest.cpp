// A form's bounds are its outer rectangle, frame included. Qt's offscreen
// platform gives its windows a frame too, so a form that took an outer size
// for an inner one grows here as it would under a window manager.
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <ostream>

#include "Forms.h"
#include "Widgets.h"

static void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
static void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace {

QRect BoundsOf(const TForm& form) { return QRect(form.Left(), form.Top(), form.Width(), form.Height()); }

TEST(FormBounds, AFormIsShownAndReportedWithTheOuterRectangleItWasGiven) {
  struct Case {
    const char* name;
    bool beforeShow;  // the bounds are set before the window is first shown, else after
  };
  const Case cases[] = {{"set before the first show", true}, {"set while shown", false}};
  const QRect given(30, 40, 320, 240);
  for (const auto& c : cases) {
    TForm form(nullptr);
    if (c.beforeShow) form.SetBounds(given.x(), given.y(), given.width(), given.height());
    form.Show();
    Pump();
    if (!c.beforeShow) form.SetBounds(given.x(), given.y(), given.width(), given.height());
    Pump();
    EXPECT_EQ(BoundsOf(form), given) << c.name;
    EXPECT_EQ(WidgetOf(&form)->frameGeometry(), given) << c.name;
    form.Close();
    EXPECT_EQ(BoundsOf(form), given) << c.name << ", after the close";
  }
}

TEST(FormBounds, AFormThatWasOnlySizedIsPlacedByTheWindowSystem) {
  TForm form(nullptr);
  form.SetWidth(320);
  form.SetHeight(240);
  EXPECT_EQ(form.Width(), 320);
  EXPECT_EQ(form.Height(), 240);
  form.Show();
  Pump();
  // A window moved before it is shown asks the window manager for that place.
  EXPECT_FALSE(WidgetOf(&form)->testAttribute(Qt::WA_Moved));
  EXPECT_EQ(WidgetOf(&form)->frameGeometry().size(), QSize(320, 240));
  EXPECT_EQ(BoundsOf(form), WidgetOf(&form)->frameGeometry());
}

}  // namespace
