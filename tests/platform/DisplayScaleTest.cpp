// Pictures at the display's pixel ratio. This program runs twice, at 100 %
// and at 200 % (QT_SCALE_FACTOR, which the offscreen platform honours as a
// screen of that ratio would be); each test expects what the ratio it runs
// at should give. Sizes the program itself sees stay 32 x 32 at both.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "IconFixtures.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "impl/Images.h"

namespace {

// An SVG of 32 x 32 logical pixels in black and white cells of one device
// pixel at ratio (its view box counts device pixels). Drawn at the
// display's pixels every pixel is a cell's own colour; drawn at 32 pixels
// and enlarged, the cells blur into grey.
std::string CheckerSvg(int ratio) {
  const int cells = 32 * ratio;
  const std::string side = std::to_string(cells);
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 " + side + " " +
                    side + "'><rect width='" + side + "' height='" + side + "' fill='#ffffff'/>";
  for (int y = 0; y < cells; ++y)
    for (int x = y % 2; x < cells; x += 2)
      svg += "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' width='1' height='1'/>";
  return svg + "</svg>";
}

// Where a picture's pixels differ from the checker's cells, as "x,y" and
// the colour found there; empty when none does.
std::string FirstOffChecker(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb cell = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      if ((picture.pixel(x, y) | 0xFF000000u) != cell)
        return std::to_string(x) + "," + std::to_string(y) + " " +
               QColor::fromRgba(picture.pixel(x, y)).name(QColor::HexArgb).toStdString();
    }
  return "";
}

class DisplayScaleTest : public MainWindowTest {
 protected:
  static int Ratio() { return static_cast<int>(qApp->devicePixelRatio()); }

  // Starts the program with one page whose items show the icon paths, in a
  // row from the left.
  void StartWith(const std::vector<std::string>& iconPaths) {
    std::string records;
    for (std::size_t i = 0; i < iconPaths.size(); ++i)
      records += "item" + IntToStr(static_cast<int>(i)) + "\r\n/tmp\r\n" + iconPaths[i] + "\r\n" +
                 IntToStr(static_cast<int>(10 + 80 * i)) + "\r\n10\r\n" + IntToStr(static_cast<int>(i)) + "\r\n\r\n";
    WriteFile(dir + "F_State.inf", "上側\r\n0\r\n");
    WriteFile(dir + "F_Page.inf", "0\r\n10\r\n20\r\n800\r\n300\r\nページ\r\n//HIDE PAGES//\r\n");
    WriteFile(dir + "F_Page0.inf", records);
    Reopen();
    ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  }

  // The picture item i of the current page shows.
  const QImage& PictureOf(int i) {
    TImageList* images = form->PageImages[0].get();
    return images->Image(form->ListView1->Items()[i]->ImageIndex())->image;
  }
};

TEST_F(DisplayScaleTest, TheRatioIsTheOneThisRunIsFor) {
  const char* scale = std::getenv("QT_SCALE_FACTOR");
  ASSERT_NE(scale, nullptr) << "run by ctest at QT_SCALE_FACTOR 1 and 2";
  EXPECT_EQ(qApp->devicePixelRatio(), std::atof(scale));
  EXPECT_EQ(DevicePixels(32), 32 * Ratio());
}

// Each picture is 32 x 32 logical pixels of the display's pixels, taken from
// the best source there is: the nearest larger entry of an icon file or a
// program's icon group, an SVG rendered at that size, a PNG at its size; a
// 32 x 32 bitmap is scaled, as nothing better exists.
TEST_F(DisplayScaleTest, EachPictureComesFromTheBestSourceForTheRatio) {
  const std::string pictures = MakeTempDir();
  WriteFile(pictures + "two.ico", IconFile({{32, IconDib(24, 32, kRed)}, {64, IconDib(24, 64, kBlue)}}));
  Res program{0,
              std::nullopt,
              {Res{3, std::nullopt, {Resource(1, IconDib(24, 32, kRed)), Resource(2, Png(64, 64, kBlue))}, {}},
               Res{14, std::nullopt, {Resource(1, Group({{32, 1}, {64, 2}}))}, {}}},
              {}};
  WriteFile(pictures + "two.exe", Program(false, program));
  WriteFile(pictures + "blue.png", Png(64, 64, kBlue));
  WriteFile(pictures + "red.bmp", BitmapFile({24, 0, 32, 32}, [](int, int) { return kRed; }));

  struct Case {
    std::string iconPath;
    QRgb atOne, atTwo;  // the centre's colour at 100 % and at 200 %
  };
  const Case cases[] = {
      {pictures + "two.ico", kRed, kBlue},
      {pictures + "two.exe", kRed, kBlue},
      {pictures + "blue.png", kBlue, kBlue},
      {pictures + "red.bmp", kRed, kRed},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.iconPath);
  StartWith(paths);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].iconPath);
    const QImage& picture = PictureOf(static_cast<int>(i));
    EXPECT_EQ(picture.size(), QSize(32, 32) * Ratio());
    EXPECT_EQ(LogicalSize(picture), QSize(32, 32));
    EXPECT_EQ(QColor(Centre(picture)), QColor(Ratio() == 1 ? cases[i].atOne : cases[i].atTwo));
    EXPECT_EQ(form->ListView1->Items()[static_cast<int>(i)]->SubItems()[1], cases[i].iconPath);
  }
  TBitmap bitmap;
  bitmap.LoadFromFile(pictures + "red.bmp");
  EXPECT_EQ(bitmap.Width(), 32) << "the program sees the bitmap's own size";
  EXPECT_EQ(form->PageImages[0]->Width(), 32);
  TImageList list(nullptr, 32, 32);
  list.Add(&bitmap, nullptr);
  list.Add(&bitmap, nullptr);
  EXPECT_EQ(list.Image(0), list.Image(1)) << "a bitmap shown twice is scaled once";
}

TEST_F(DisplayScaleTest, ScalablePicturesAndTheBuiltInOnesAreDrawnAtTheDisplaysPixels) {
  const std::string svg = MakeTempDir() + "checker.svg";
  WriteFile(svg, CheckerSvg(Ratio()));
  StartWith({svg, "0", "1"});
  const QImage& checker = PictureOf(0);
  ASSERT_EQ(checker.size(), QSize(32, 32) * Ratio());
  EXPECT_EQ(FirstOffChecker(checker), "") << "every pixel is a cell's own colour";

  for (int builtIn : {0, 1}) {
    const QImage& picture = form->ImageList1->Image(builtIn)->image;
    EXPECT_EQ(picture.size(), QSize(32, 32) * Ratio());
    EXPECT_EQ(LogicalSize(picture), QSize(32, 32));
    EXPECT_EQ(form->PageImages[0]->Image(1 + builtIn), form->ImageList1->Image(builtIn)) << "shared, not copied";
  }
}

// The view draws a picture pixel for pixel into its 32 x 32 logical slot.
TEST_F(DisplayScaleTest, TheViewDrawsEachPicturePixelForPixel) {
  const std::string svg = MakeTempDir() + "checker.svg";
  WriteFile(svg, CheckerSvg(Ratio()));
  StartWith({svg});
  form->Show();
  form->ListView1->Items()[0]->SetSelected(false);  // a selected picture is drawn tinted
  Pump();
  auto* view = static_cast<QAbstractScrollArea*>(WidgetOf(form->ListView1));
  const QImage shot = view->viewport()->grab().toImage();
  ASSERT_EQ(shot.devicePixelRatio(), Ratio());
  const TListItem* item = form->ListView1->Items()[0];
  const QPoint slot(item->Left() + (TListView::ItemBoxWidth - 32) / 2, item->Top() + TListView::IconTop);
  const QImage drawn = shot.copy(QRect(slot * Ratio(), QSize(32, 32) * Ratio()));
  EXPECT_EQ(FirstOffChecker(drawn), "");
}

}  // namespace
