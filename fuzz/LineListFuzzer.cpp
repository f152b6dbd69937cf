// The line list: TStringList::SetText and LoadFromFile on the fuzzer's
// bytes, and the round trip through Text and SaveToFile.
#include <cstdint>
#include <cstdlib>

#include "Classes.h"
#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeWorld();
  static const std::string folder = fuzz::MakeFolder("lines");
  const std::string text = fuzz::Text(data, size);

  TStringList fromText;
  fromText.SetText(text);
  for (int i = 0; i < fromText.Count(); ++i)
    if (fromText.Get(i).find_first_of("\r\n") != std::string::npos) std::abort();

  // The file gives the same lines as the text.
  fuzz::WriteFile(folder + "in.txt", text);
  TStringList fromFile;
  fromFile.LoadFromFile(folder + "in.txt");
  if (!(fromFile == fromText)) std::abort();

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
