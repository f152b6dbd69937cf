// A fresh main window per test, made through the program's own creation
// sequence, with its program folder in a temp directory and every dialog
// answered from the script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainUnit.h"
#include "TestEnv.h"
#include "TestSeams.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the main window again over the same program folder, without
  // closing the old one (nothing is written).
  void Reopen();

  // The dialogs shown since the last call, as "kind|text".
  std::vector<std::string> Dialogs();

  // Puts page slot s's lines: one record per item (name, path, icon, x, y, image).
  struct Item {
    std::string name, path, icon;
    int x, y, image;
  };
  static std::vector<std::string> Records(const std::vector<Item>& items);
  void SetLines(int slot, const std::vector<std::string>& lines);
  std::vector<std::string> Lines(int slot) const;
  // Adds n pages after the first, named P1, P2, ..., each with one item "I<k>".
  void AddPages(int n);
  std::vector<std::string> TabCaptions() const;
  std::vector<std::string> ViewCaptions() const;
  void KeyUp(WORD key);

  // The test's own world and dialog script, from before SetUp to after
  // TearDown.
  seams::TestScope seams_;
  TfrmMain* form = nullptr;
  std::string dir;
  // What the creation sequence showed (a first start shows that the data
  // files could not be read).
  std::vector<std::string> creationDialogs;
  // The top-level widgets there were before the window was made.
  long long topLevelsBefore = 0;
};
