// The start-up load of the settings and the page list: a main window made
// over a program folder whose F_State.inf, F_Page.inf or F_Page0.inf holds
// the fuzzer's bytes. The first byte picks the file:
//   0  F_State.inf, beside a sound page list
//   1  F_Page.inf, beside sound settings
//   2  both: the settings up to the first NUL byte, the page list after it
//   3  F_Page0.inf (the first page, whose icons the load resolves), beside a
//      sound page list and settings
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "Classes.h"
#include "FuzzWorld.h"
#include "MainUnit.h"
#include "datafiles/PasswordDigest.h"

namespace {

const char* const kSettings = "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n";
const char* const kPageList = "0\r\n100\r\n100\r\n600\r\n400\r\nP0\r\nP1\r\n//HIDE PAGES//\r\nH0\r\n";

// A plain password of an older settings file is turned into a new digest
// at the load, at the full 600,000 iterations (a fifth of a second). That
// derivation is no parsing; the fuzzer would soon learn to ask for it on
// every input, so such settings are passed over. A line that starts as a
// digest but is none is a damaged line, which makes no digest.
bool AsksForADigest(const std::string& settings) {
  TStringList lines;
  lines.SetText(settings);
  if (lines.Count() < 4) return false;
  const std::string& stored = lines.Get(3);
  return !stored.empty() && !IsPasswordDigest(stored) && stored.rfind(DigestPrefix, 0) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::MakeApplication();
  static const std::string dir = fuzz::MakeFolder("program");
  const std::string rest = fuzz::Text(data + 1, size - 1);
  std::string settings = kSettings, pageList = kPageList, firstPage;
  switch (data[0] % 4) {
    case 0:
      settings = rest;
      break;
    case 1:
      pageList = rest;
      break;
    case 2: {
      const std::size_t nul = rest.find('\0');
      settings = rest.substr(0, nul);
      pageList = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
      break;
    }
    default:
      firstPage = rest;
  }
  if (AsksForADigest(settings)) return 0;

  fuzz::WriteFile(dir + "F_State.inf", settings);
  fuzz::WriteFile(dir + "F_Page.inf", pageList);
  if (data[0] % 4 == 3)
    fuzz::WriteFile(dir + "F_Page0.inf", firstPage);
  else
    unlink((dir + "F_Page0.inf").c_str());

  TfrmMain* form = fuzz::OpenMainWindow(dir);
  fuzz::CloseMainWindow(form);
  return 0;
}
