/*
 * Writes data files whose items carry their page's name, then checks that a form loaded from them
 * still pairs each page with its own items. Put must run before the form loads. Loaded and
 * Expected build the same string separately, so their words and spaces must stay alike.
 */
#include "SavedLayout.h"

#include "ItemRecord.h"
#include "SysUtils.h"
#include "TestEnv.h"

namespace saved_layout {

namespace {

std::string Items(const std::string& page) {
  std::string text;
  // Seven lines an item, the last empty; the name comes first, where ItemNames reads it.
  for (const char* k : {"/1", "/2"}) text += page + k + "\r\n/" + page + k + "\r\n0\r\n5\r\n6\r\n9\r\n\r\n";
  return text;
}

// The names of the items in a page's lines, one after another.
std::string ItemNames(const TStringList* lines) {
  std::string names;
  // Null lines give an empty string, which Loaded reports as torn.
  for (int i = 0; lines && i < lines->Count(); i += TItemRecord::LineCount) names += lines->Get(i) + " ";
  return names;
}

}  // namespace

// dir must end in "/", since file names are appended directly.
void Put(const std::string& dir, int pages, int hidden) {
  std::string list = "0\r\n10\r\n20\r\n500\r\n300\r\n";
  for (int n = 0; n < pages; ++n) list += "P" + IntToStr(n) + "\r\n";
  list += "//HIDE PAGES//\r\n";
  for (int h = 0; h < hidden; ++h) list += "H" + IntToStr(h) + "\r\n";
  WriteFile(dir + "F_Page.inf", list);
  WriteFile(dir + "F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
  for (int n = 0; n < pages; ++n) WriteFile(dir + "F_Page" + IntToStr(n) + ".inf", Items("P" + IntToStr(n)));
  for (int h = 0; h < hidden; ++h) WriteFile(dir + "H_Page" + IntToStr(h) + ".inf", Items("H" + IntToStr(h)));
}

std::string Loaded(TfrmMain* form) {
  std::string whole = "whole";
  auto holds = [](const std::string& page, const TStringList* lines) {
    // The trailing space matches ItemNames; an extra, lost or reordered item fails too.
    return ItemNames(lines) == page + "/1 " + page + "/2 ";
  };
  for (int n = 0; n < form->TabControl1->Tabs().Count(); ++n) {
    const std::string page = form->TabControl1->Tabs().Get(n);
    if (!holds(page, form->PageLines[n].get()))
      return "torn: tab " + IntToStr(n) + " " + page + " holds " + ItemNames(form->PageLines[n].get());
    whole += " " + page;
  }
  whole += " |";
  // Menu item 0 is skipped: hidden page h is item h + 1, its lines in slot HiddenSlotBase + h.
  for (int h = 0; h + 1 < form->N17->Count(); ++h) {
    const std::string page = form->N17->Items(h + 1)->Caption();
    const TStringList* lines = form->PageLines[HiddenSlotBase + h].get();
    if (!holds(page, lines)) return "torn: hidden " + IntToStr(h) + " " + page + " holds " + ItemNames(lines);
    whole += " " + page;
  }
  // A page lost whole is not torn; only its missing name shows it.
  return whole;
}

std::string Expected(int pages, int hidden, int deleted) {
  std::string whole = "whole";
  // Remaining pages keep their names: Expected(3, 2, 1) gives "whole P1 P2 | H0 H1".
  for (int n = deleted; n < pages; ++n) whole += " P" + IntToStr(n);
  whole += " |";
  for (int h = 0; h < hidden; ++h) whole += " H" + IntToStr(h);
  return whole;
}

}  // namespace saved_layout
