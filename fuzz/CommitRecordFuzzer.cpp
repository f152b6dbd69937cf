// The commit record of a save batch: commit_record::Parse on the fuzzer's
// bytes, which must take exactly what Format writes, and the start's
// finishing of a record with those bytes, which may rename only the files of
// its own data folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes.h"
#include "Files.h"
#include "FuzzWorld.h"
#include "SysUtils.h"
#include "impl/CommitRecord.h"

namespace {

std::string Read(const std::string& path) {
  TStringList lines;
  try {
    lines.LoadFromFile(path);
  } catch (const EFOpenError&) {
    return "<missing>";
  }
  return lines.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeWorld();
  static const std::string folder = fuzz::MakeFolder("commit");
  static const std::string outside = fuzz::MakeFolder("outside");
  const std::string bytes = fuzz::Text(data, size);

  // What is read is the writer's form exactly.
  const auto entries = commit_record::Parse(bytes);
  if (entries) {
    if (commit_record::Format(*entries) != bytes) std::abort();
    for (const commit_record::Entry& e : *entries)
      if (!commit_record::IsRandomPart(e.randomPart) || !commit_record::IsTarget(e.target)) std::abort();
  }

  // A data file of the folder and one outside it, each with a temporary
  // that a record could name.
  fuzz::WriteFile(folder + "F_Page0.inf", "old\r\n");
  fuzz::WriteFile(folder + ".F_Page0.inf.a1B2c3", "new\r\n");
  fuzz::WriteFile(outside + "F_Page0.inf", "old\r\n");
  fuzz::WriteFile(outside + ".F_Page0.inf.a1B2c3", "new\r\n");
  fuzz::WriteFile(folder + commit_record::kName, bytes);
  TAtomicSaveBatch::FinishCommitted(folder, ".inf");
  TAtomicSaveBatch::RemoveLeftovers(folder, ".inf");
  if (Read(folder + commit_record::kName) != "<missing>") std::abort();
  if (Read(folder + ".F_Page0.inf.a1B2c3") != "<missing>") std::abort();
  const std::string held = Read(folder + "F_Page0.inf");
  if (held != "old\r\n" && held != "new\r\n") std::abort();
  if (Read(outside + "F_Page0.inf") != "old\r\n") std::abort();
  if (Read(outside + ".F_Page0.inf.a1B2c3") != "new\r\n") std::abort();
  return 0;
}
