/*
 * Carries an item between three forms: lines in a string list, a TItemRecord and a list view row.
 * As lines it is the name, the FieldCount fields in order and one empty line, FieldCount + 2 in
 * all; in a row the name is the caption and field k is sub item k. ShowLinesIn and AppendRowTo go
 * straight between lines and row without building a record, so a change to the layout must be made
 * in them too.
 */
#include "ItemRecord.h"

#include "SysUtils.h"

const char* const NotBmpFile = "Not_BMP_File";
const char* const DefaultImage = "DefaultImage";
const char* const FolderIconPath = "0";
const char* const QuestionIconPath = "1";

TItemRecord TItemRecord::ReadFrom(const TStringList& lines, int first) {
  TItemRecord record;
  record.Name = lines.Get(first);
  // LineOf has to agree with AppendTo, which writes field k at k + 1 lines after the name.
  for (int k = 0; k < FieldCount; ++k) record.Fields[k] = lines.Get(first + LineOf(static_cast<Field>(k)));
  return record;
}

TItemRecord TItemRecord::OfRow(const TListItem* row) {
  TItemRecord record;
  record.Name = row->Caption();
  for (int k = 0; k < FieldCount; ++k) record.Fields[k] = row->SubItems().Get(k);
  return record;
}

void TItemRecord::AppendTo(TStringList& lines) const {
  lines.Add(Name);
  for (const std::string& field : Fields) lines.Add(field);
  lines.Add("");
}

void TItemRecord::ShowLinesIn(const TStringList& lines, int first, TListItem* row) {
  row->SetCaption(lines.Get(first));
  TStringList& sub = row->SubItems();
  // Add appends, so without clearing, a row shown again would keep its old fields at the front.
  sub.Clear();
  for (int k = 0; k < FieldCount; ++k) sub.Add(lines.Get(first + LineOf(static_cast<Field>(k))));
}

void TItemRecord::AppendRowTo(const TListItem* row, TStringList& lines) {
  lines.Add(row->Caption());
  for (int k = 0; k < FieldCount; ++k) lines.Add(row->SubItems().Get(k));
  lines.Add("");
}

void TItemRecord::ShowIn(TListItem* row) const {
  row->SetCaption(Name);
  TStringList& sub = row->SubItems();
  sub.Clear();
  for (const std::string& field : Fields) sub.Add(field);
}

// Only absolute paths are looked up. An empty string, a relative path or a marker such as "0" or
// "DefaultImage" gives false without asking the disk.
bool NamesMissingFile(const std::string& path) { return !path.empty() && path[0] == '/' && PathIsMissing(path); }
