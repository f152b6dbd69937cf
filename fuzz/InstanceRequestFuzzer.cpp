// The request line a second start sends to the running instance, as the
// running instance reads it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "impl/InstanceChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::optional<instance_channel::ShowRequest> request = instance_channel::ParseRequest(line);
  if (!request) return 0;
  // Only a request to show is taken, and what it hands on is printable text
  // out of the line itself, which goes to the display server as it is.
  if (line.compare(0, 4, "show") != 0) std::abort();
  for (const std::string* proof : {&request->startupId, &request->activationToken}) {
    if (proof->size() > size || (!proof->empty() && line.find(*proof) == std::string::npos)) std::abort();
    for (unsigned char c : *proof)
      if (c < 0x20 || c > 0x7e) std::abort();
  }
  return 0;
}
