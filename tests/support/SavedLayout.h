// A layout of data files whose every page can be told by its items, for the
// tests of saves that fail or crash partway: page "P<n>" holds the items
// "P<n>/1" and "P<n>/2", hidden page "H<h>" the items "H<h>/1" and "H<h>/2".
// Their image index lines say 9, so the first close rewrites every file.
#pragma once

#include <string>

#include "MainUnit.h"

namespace saved_layout {

void Put(const std::string& dir, int pages, int hidden);

// What the loaded window holds: "whole" followed by its visible pages'
// names ("whole P0 P1 P2 | H0 H1"), when every visible and hidden page holds
// exactly its own items; otherwise "torn:" and the first page that holds
// another's items or none.
std::string Loaded(TfrmMain* form);

// What Loaded says of the layout as Put writes it, with the first `deleted`
// visible pages deleted.
std::string Expected(int pages, int hidden, int deleted = 0);

}  // namespace saved_layout
