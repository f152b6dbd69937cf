/*
 * Gives each test a main window over a new program folder, with helpers that fill page slots and
 * read back what the window shows. SetUp counts the top-level widgets before the form exists, and
 * TearDown compares with that count once the form is deleted. Dialogs come from a list that is
 * emptied by reading, so each reader gets only what came after the one before.
 */
#include "MainWindowFixture.h"

#include <QApplication>

#include "ItemRecord.h"
#include "SysUtils.h"

void MainWindowTest::SetUp() {
  topLevelsBefore = QApplication::topLevelWidgets().size();
  dir = MakeTempDir();
  // Has to come before CreateForm, since the window looks for its data files while it is being
  // created.
  seams::SetProgramFileDir(dir);
  Application->CreateForm(frmMain);
  form = frmMain;
  creationDialogs = Dialogs();
}

void MainWindowTest::Reopen() {
  delete form;
  // Throws away what was shown so far, so that creationDialogs holds only the new window's
  // dialogs.
  Dialogs();
  Application->CreateForm(frmMain);
  form = frmMain;
  creationDialogs = Dialogs();
}

void MainWindowTest::TearDown() {
  delete form;
  frmMain = nullptr;
  // What the window left for deletion goes now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(static_cast<long long>(QApplication::topLevelWidgets().size()), topLevelsBefore)
      << "a window outlived the main window";
  // The guard is global and would otherwise carry over into the next test.
  KeyGuard = TKeyGuard::KeyUpActs;
  std::vector<std::string> left = Dialogs();
  EXPECT_TRUE(left.empty()) << "dialogs the test did not look at: " << (left.empty() ? "" : left[0]);
  std::vector<std::string> problems = seams::ScriptProblems();
  // The message is evaluated only on failure, so problems[0] is not touched when the list is
  // empty.
  EXPECT_TRUE(problems.empty()) << problems[0];
}

std::vector<std::string> MainWindowTest::Dialogs() {
  std::vector<std::string> out;
  for (const auto& d : seams::TakeShownDialogs()) out.push_back(d.kind + "|" + d.text);
  return out;
}

std::vector<std::string> MainWindowTest::Records(const std::vector<Item>& items) {
  TStringList lines;
  for (const auto& i : items) {
    TItemRecord record;
    record.Name = i.name;
    record.Fields[TItemRecord::Path] = i.path;
    record.Fields[TItemRecord::IconPath] = i.icon;
    record.Fields[TItemRecord::X] = IntToStr(i.x);
    record.Fields[TItemRecord::Y] = IntToStr(i.y);
    record.Fields[TItemRecord::ImageIndex] = IntToStr(i.image);
    record.AppendTo(lines);
  }
  std::vector<std::string> out;
  for (int k = 0; k < lines.Count(); ++k) out.push_back(lines.Get(k));
  return out;
}

void MainWindowTest::SetLines(int slot, const std::vector<std::string>& lines) {
  if (!form->PageLines[slot]) form->CreatePageSlot(slot);
  form->PageLines[slot]->Clear();
  for (const auto& l : lines) form->PageLines[slot]->Add(l);
}

std::vector<std::string> MainWindowTest::Lines(int slot) const {
  std::vector<std::string> out;
  const TStringList* lines = form->PageLines[slot].get();
  // A slot that was never created reads as no lines.
  for (int i = 0; lines && i < lines->Count(); ++i) out.push_back(lines->Get(i));
  return out;
}

void MainWindowTest::AddPages(int n) {
  // Slot 0 is the first page, so new ones start at 1: AddPages(2) puts I1 at 10, 20 and I2 at 20,
  // 40.
  for (int k = 1; k <= n; ++k) {
    form->CreatePageSlot(k);
    form->TabControl1->Tabs().Add("P" + IntToStr(k));
    SetLines(k, Records({{"I" + IntToStr(k), "/p" + IntToStr(k), "0", 10 * k, 20 * k, 0}}));
  }
}

std::vector<std::string> MainWindowTest::TabCaptions() const {
  std::vector<std::string> out;
  for (int i = 0; i < form->TabControl1->Tabs().Count(); ++i) out.push_back(form->TabControl1->Tabs().Get(i));
  return out;
}

std::vector<std::string> MainWindowTest::ViewCaptions() const {
  std::vector<std::string> out;
  for (int i = 0; i < form->ListView1->Items().Count(); ++i) out.push_back(form->ListView1->Items()[i]->Caption());
  return out;
}

void MainWindowTest::KeyUp(WORD key) { form->FormKeyUp(form, key, TShiftState{}); }
