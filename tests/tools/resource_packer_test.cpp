/*
 * Feeds short declaration texts to the packer and compares the outcome with spelled-out bytes or
 * messages. Successful input goes through Pack, which reads it into a fresh package, and then
 * through Hex, so that a failed check shows readable digits; Unspaced lets the expected digits be
 * grouped by field. Faulty input goes through Complaint instead, because a reported mistake ends
 * the process and would take the test run with it. The cases share no state, so each text has to
 * declare what it uses.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "harness/test.h"
#include "resource_packer/package.h"

namespace hvml::packer {
namespace {

using std::string;

// The source is called "test", which is why the expected messages begin with "test:" and a line
// number.
Package Pack(const string& text) {
  Package package;
  Source source("test", text);
  ReadDeclarations(source, package);
  return package;
}

// Writes the high half of a byte first, so 0x4E becomes "4E", and always in capitals, as the
// expected strings must be too.
string Hex(ByteView bytes) {
  string digits;
  for (const uint8_t byte : bytes) digits += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
  return digits;
}

string Unspaced(string text) {
  std::erase(text, ' ');
  return text;
}

/// What the packer prints as it gives up, which it does by ending the process.
string Complaint(const string& text) {
  // A child process takes the failure: its error output goes into the pipe, and the parent reads
  // it from the other end.
  int ends[2];
  REQUIRE(pipe(ends) == 0);
  if (fork() == 0) {
    dup2(ends[1], STDERR_FILENO);
    Pack(text);
    // Reached only if the text was accepted. The child leaves at once, without running the exit
    // handlers it inherited from the test program.
    _exit(0);
  }
  // The parent's own writing end has to be closed, or the read below would wait forever when the
  // child printed nothing.
  close(ends[1]);
  // Once the child has ended, whatever it printed is in the pipe, so a single read is enough. Text
  // beyond 200 bytes is cut off.
  wait(nullptr);
  char printed[200];
  const ssize_t count = read(ends[0], printed, sizeof printed);
  close(ends[0]);
  return string(printed, count);
}

TEST_CASE("fields spell their bytes") {
  // In this palette "r" takes index 0, "w" is moved to index 2, and the space is clear. Index 1
  // stays unused, so the cases also show how a gap is stored.
  const string prelude = R"(
    const kSeven 7  // a comment
    palette inks { "r" #FF0000  "w" #FFFFFF index 2  " " clear }
    art dot inks { "rw " "wwr" }
  )";
  // Top, left, bottom and right of the drawing, which is 2 rows high and 3 pixels wide.
  const string bounds = "0000 0000 0002 0003";
  const string mapTail = "0000 0000 00000000 00480000 00480000 0000 0002 0001 0002 00000000";
  // The 0002 before the entries is the last index, not the count. Entry 1 is the gap in the
  // palette and comes out as zeros.
  const string colors = "00000000 0000 0002  0000 FFFF 0000 0000  0001 0000 0000 0000  0002 FFFF FFFF FFFF";
  // At 2 bits per pixel "rw " has the indices 0, 2, 0, in bits 00 10 00, which is 20, and "wwr" is
  // 10 10 00, or A0. The second byte of each row pads it to 16 bits.
  const string pixels = "2000 A000";

  const std::pair<string, string> cases[] = {
      {"u8 1 kSeven i8 -1 u16 0x1234 i16 -2 u32 0xFFFFFFFE i32 -3", "01 07 FF 1234 FFFE FFFFFFFE FFFFFFFD"},
      {"code 'STR#' fixed -1.5 point 1 -1 rect 1 2 3 4", "53545223 FFFE8000 0001FFFF 0001000200030004"},
      {R"(pstring "é" "µ…" cstring "\r\xA5\"" text "Ä“˜" hex "0a F1")", "038EB5C9 0DA52200 80D2F7 0AF1"},
      {"u8 1 align 4 zeros 1 padded 3 { u8 2 } repeat 2 { u8 3 4 }", "01000000 00 020000 03040304"},
      {"counted u8 { u8 1 2 { u8 3 u8 4 } } last_index u16 {} sized u16 { u32 5 }", "0201020304 FFFF 000400000005"},
      {"offset u16 end color #0180FF label end", "0008 01018080FFFF"},
      {R"(bits mono { "X.~ XXXXX" } mask mono { "X.~ " } even)", "AF80 C000"},
      {"pixels dot depth 4 bits dot mask dot", "0200 2200 8020 C0E0"},
      {"color_icon dot depth 2", "00000000 8002" + bounds + mapTail + "00000000 00000000  00000000 0002" + bounds +
                                     "00000000 0002" + bounds + "00000000 C000E000 80002000" + colors + pixels},
      {"pixel_pattern dot depth 2", "0001 0000001C 0000004E 00000000 FFFF 00000000 9224922492249224 00000000 8002" +
                                        bounds + mapTail + "00000052 00000000" + pixels + colors},
      {"picture dot depth 2", "009C" + bounds + "0011 02FF 0C00 FFFE 0000 00480000 00480000" + bounds +
                                  "00000000 0001 000A" + bounds + "0098 8002" + bounds + mapTail + "00000000 00000000" +
                                  colors + bounds + bounds + "0000" + pixels + "00FF"},
  };
  for (const auto& [fields, expected] : cases) {
    INFO(doctest::String(fields.c_str()));
    // Every case stands in a resource of its own behind the same prelude, so offsets and alignment
    // start from zero.
    CHECK(Hex(Pack(prelude + "resource 'test' 1 {" + fields + "}").resources[0].data) == Unspaced(expected));
  }
}

TEST_CASE("a picture's longer rows are stored as runs") {
  // Eight pixels at depth 8 make a row of 8 bytes, the shortest that is stored as runs: 09 counts
  // the packed bytes, and 07 announces 8 literal ones.
  const Package package = Pack(R"(resource 'PICT' 1 { picture mono { "X......X" } depth 8 })");
  CHECK(Hex(package.resources[0].data).ends_with(Unspaced("09 07 0100000000000001 00FF")));
}

TEST_CASE("the resource file has its header, data and map") {
  const string file = MakeResourceFile(Pack(R"(
    resource 'bbbb' 2 "Two" purgeable preload { u8 0xBB }
    resource 'aaaa' -1 {}
    resource 'bbbb' 1 { u8 0xCC }
  )"));
  // Data offset 0x100, map offset 0x10E, data length 14 and map length 0x56. The data are three
  // lengths of 4 bytes and two single bytes. The expected map repeats this header and lists 'aaaa'
  // before 'bbbb', though it was declared later, while the two 'bbbb' resources keep their
  // declared order.
  const string header = "00000100 0000010E 0000000E 00000056";
  CHECK(Hex(AsBytes(file)) == Unspaced(header + string(2 * 240, '0') + "00000000 00000001BB 00000001CC" + header +
                                       "00000000 0000 0000 001C 0052 0001 61616161 0000 0012 62626262 0001 001E"
                                       "FFFF FFFF 00000000 00000000 0002 0000 24000004 00000000"
                                       "0001 FFFF 00000009 00000000 0354776F"));
}

TEST_CASE("one declaration gives a component's resources and its export") {
  const Package package = Pack(R"(
    component -2 { type 'imdc' subtype 'raw ' entry "Go" version 0x20001 flags 0x38 registration 0x11
                   name "N" icon 'ICON' 9 }
  )");
  // The order is fixed: the text of the name is declared while the properties are being read, then
  // the registration, then the entry's name.
  REQUIRE(package.resources.size() == 3);
  CHECK(Hex(package.resources[0].data) == "014E");
  // The flags 0x38 appear near the end, in the platform entry, while the head holds zero in their
  // place. The registration 0x11 has become 0x19, as the packer adds the bit for platform entries.
  CHECK(Hex(package.resources[1].data) ==
        Unspaced("696D6463 72617720 766E6E63 00000000 00000000 000000000000 535452208300 000000000000 49434F4E0009"
                 "00020001 00000019 0000 00000001 00000038 646C6C65FFFE 0004"));
  CHECK(Hex(package.resources[2].data) == "476F00");
  CHECK(MakeExportList(package) == "EXPORTS\n  Go\n");
}

TEST_CASE("mistakes are reported with their line") {
  // The line breaks inside the texts matter, as they show that the line reported is that of the
  // mistake and not that of the declaration's start.
  const std::pair<string, string> cases[] = {
      {"resource 'test' 1 {}\nresource 'test' 1 {}", "test:2: this type and id 1 are taken by test:1"},
      {"resource 'test' 1 {\nu8 256 }", "test:2: expected a whole number from 0 to 255"},
      {"resource 'test' 1 { u8 1", "test:1: expected a field"},
      {"resource 'test' 1 { text \"中\" }", "test:1: a character is not in the Roman set"},
      {"resource 'test' 1 { sized u8 { zeros 256 } }", "test:1: 256 does not fit its field"},
      {"art a mono {\n\"XX\"\n\"X\"\n}", "test:3: this row is not as long as the first"},
      {"component 1 { type 'test' }", "test:1: an entry is needed"},
  };
  for (const auto& [text, expected] : cases) CHECK(Complaint(text) == expected + "\n");
}

}  // namespace
}  // namespace hvml::packer
