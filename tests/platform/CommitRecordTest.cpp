// The commit record is read back only as the batch writes it: a table of
// records, each either the writer's form with its entries or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "impl/CommitRecord.h"

namespace {

using commit_record::Entry;

// Two directions are checked: what Format writes comes back equal, and a table of bytes written by
// hand is accepted or refused as a whole.
TEST(CommitRecord, ReadsExactlyWhatTheWriterWrites) {
  // The second target holds a blank and a line break. It can be read back because the length in
  // front of a target, not a separator, says where it ends.
  const std::vector<Entry> entries = {
      {"a1B2c3", "F_Page.inf"}, {"ZZZZZZ", "/other folder/kept\nline.inf"}, {"000000", "H_Page0.inf"}};
  const std::string written = commit_record::Format(entries);
  // The first 18 bytes are the heading with its line break, the next 18 the start of the first
  // entry: six random characters, the target's length in bytes (F_Page.inf has 10), then the
  // target.
  EXPECT_EQ(written.substr(0, 36), "Pelomira commit 1\na1B2c3 10 F_Page.i");
  // Holds only if Parse gives a value at all and its entries are equal in content and order.
  EXPECT_EQ(commit_record::Parse(written), entries);

  // The rows below spell the lengths out as 4095 and 4096, so they fit only while kMaxTargetBytes
  // is 4095; a change of the bound has to change them too.
  const std::string longest(commit_record::kMaxTargetBytes, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  };
  // The rows with bad paths give the right length, /x/../a.i being 9 bytes for instance, so it is
  // the path that gets refused and not the count. The huge length has 23 digits, more than a
  // 64-bit integer can hold.
  const Case cases[] = {
      {"one entry", "Pelomira commit 1\nabcdef 5 a.inf\nend 1\n", true},
      {"the longest target", "Pelomira commit 1\nabcdef 4095 " + longest + "\nend 1\n", true},
      {"no entry", "Pelomira commit 1\nend 0\n", false},
      {"empty", "", false},
      {"another version", "Pelomira commit 2\nabcdef 5 a.inf\nend 1\n", false},
      {"cut off before its end", "Pelomira commit 1\nabcdef 5 a.inf\n", false},
      {"cut off inside its end", "Pelomira commit 1\nabcdef 5 a.inf\nend 1", false},
      {"bytes after its end", "Pelomira commit 1\nabcdef 5 a.inf\nend 1\nx", false},
      {"a count that is wrong", "Pelomira commit 1\nabcdef 5 a.inf\nend 2\n", false},
      {"a count with a leading zero", "Pelomira commit 1\nabcdef 5 a.inf\nend 01\n", false},
      {"a length that is too short", "Pelomira commit 1\nabcdef 4 a.inf\nend 1\n", false},
      {"a length that is too long", "Pelomira commit 1\nabcdef 6 a.inf\nend 1\n", false},
      {"a length with a leading zero", "Pelomira commit 1\nabcdef 05 a.inf\nend 1\n", false},
      {"a length beyond the bound", "Pelomira commit 1\nabcdef 4096 " + longest + "x\nend 1\n", false},
      {"a huge length", "Pelomira commit 1\nabcdef 99999999999999999999999 a\nend 1\n", false},
      {"a random part of five", "Pelomira commit 1\nabcde 5 a.inf\nend 1\n", false},
      {"a random part that is no letter", "Pelomira commit 1\nabc-ef 5 a.inf\nend 1\n", false},
      {"a random part that is not ASCII", "Pelomira commit 1\nabc\xe3\x81\x82 5 a.inf\nend 1\n", false},
      {"a target twice", "Pelomira commit 1\nabcdef 5 a.inf\nbcdefg 5 a.inf\nend 2\n", false},
      {"a relative path", "Pelomira commit 1\nabcdef 7 x/a.inf\nend 1\n", false},
      {"a path with ..", "Pelomira commit 1\nabcdef 9 /x/../a.i\nend 1\n", false},
      {"a path with .", "Pelomira commit 1\nabcdef 8 /x/./a.i\nend 1\n", false},
      {"a path with an empty part", "Pelomira commit 1\nabcdef 7 /x//a.i\nend 1\n", false},
      {"a path ending in /", "Pelomira commit 1\nabcdef 3 /x/\nend 1\n", false},
      {"the root", "Pelomira commit 1\nabcdef 1 /\nend 1\n", false},
      {"a name ..", "Pelomira commit 1\nabcdef 2 ..\nend 1\n", false},
      {"a NUL in the target", std::string("Pelomira commit 1\nabcdef 3 a\0b\nend 1\n", 35), false},
      {"no line break after the target", "Pelomira commit 1\nabcdef 5 a.inf end 1\n", false},
  };
  for (const Case& c : cases) {
    // Only acceptance is compared here; that accepted entries carry the right content rests on the
    // round trip above.
    EXPECT_EQ(commit_record::Parse(c.bytes).has_value(), c.read) << c.what;
  }
}

}  // namespace
