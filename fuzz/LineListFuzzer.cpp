// The line list: TStringList::SetText and LoadFromFile on the fuzzer's
// bytes, against a splitter written the plain way, and the round trip
// through Text and SaveToFile.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes.h"
#include "Files.h"
#include "FuzzWorld.h"
#include "SysUtils.h"
#include "impl/TextFiles.h"

namespace {

// One byte at a time: CR LF, a lone CR and a lone LF each end a line.
std::vector<std::string> PlainSplit(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeWorld();
  static const std::string folder = fuzz::MakeFolder("lines");
  const std::string text = fuzz::Text(data, size);

  TStringList fromText;
  fromText.SetText(text);
  for (int i = 0; i < fromText.Count(); ++i)
    if (fromText.Get(i).find_first_of("\r\n") != std::string::npos) std::abort();

  // The same lines as the plain splitter, and "as written" exactly when
  // writing the lines gives the text back.
  std::vector<std::string> split;
  const bool asWritten = textfiles::SplitLines(text, split);
  if (split != PlainSplit(text)) std::abort();
  if (asWritten != (fromText.Text() == text)) std::abort();

  // A line beyond the limit is seen wherever it is, and only then.
  bool tooLong = false;
  std::vector<std::string> limited;
  textfiles::SplitLines(text, limited, TStringList::MaxLineBytes, tooLong);
  bool anyTooLong = false;
  for (const std::string& line : split) anyTooLong = anyTooLong || line.size() > TStringList::MaxLineBytes;
  if (tooLong != anyTooLong) std::abort();

  // The file gives the same lines as the text, or is refused for a line
  // beyond the limit.
  fuzz::WriteFile(folder + "in.txt", text);
  TStringList fromFile;
  try {
    fromFile.LoadFromFile(folder + "in.txt");
    if (tooLong || !(fromFile == fromText)) std::abort();
  } catch (const EFOpenError&) {
    if (!tooLong) std::abort();
    return 0;
  }

  // Read with a record, a file as written stays as its bytes: the same
  // lines, seen through View before and after they are made strings, and
  // the same text.
  TFileRecord record;
  TStringList kept;
  kept.LoadFromFile(folder + "in.txt", record);
  if (!(kept == fromText) || kept.Count() != fromText.Count()) std::abort();
  for (int i = 0; i < kept.Count(); ++i)
    if (kept.View(i) != fromText.Get(i)) std::abort();
  if (asWritten && kept.Text() != text) std::abort();
  std::vector<std::uint32_t> starts;
  const bool startsFound = textfiles::LineStarts(text, starts, TStringList::MaxLineBytes, tooLong);
  if (startsFound != asWritten || (startsFound && starts.size() != split.size())) std::abort();
  if (kept.Count() > 0) {
    kept.Put(kept.Count() - 1, "changed");
    if (kept.Get(kept.Count() - 1) != "changed" || kept.Count() != fromText.Count()) std::abort();
    for (int i = 0; i + 1 < kept.Count(); ++i)
      if (kept.Get(i) != fromText.Get(i)) std::abort();
  }

  // What is saved reads back as the same lines.
  TStringList again;
  again.SetText(fromText.Text());
  if (!(again == fromText)) std::abort();
  fromText.SaveToFile(folder + "out.txt");
  TStringList saved;
  saved.LoadFromFile(folder + "out.txt");
  if (!(saved == fromText)) std::abort();
  return 0;
}
