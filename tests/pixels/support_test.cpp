/*
 * Exercises the support code under pixel transfers: heap use, scratch memory, fills, colour-table
 * translation and the chain of client selectors. The replaced operator new counts for the whole
 * program, and the first test reads that count on both sides of each transfer. In the last test
 * the callbacks write to one shared log, so that the order of calls can be compared as a string.
 */
#include <cstdlib>
#include <new>
#include <string>

#include "pixels/canvas.h"
#include "pixels/scratch_stack.h"
#include "pixels/selector_chain.h"
#include "pixels/translation.h"

/// Counts every use of the heap through new, to show what a transfer takes from it.
static int gHeapAllocations = 0;

// Asks for at least one byte, because malloc(0) may answer null, which would look like exhaustion
// here.
void* operator new(size_t size) {
  ++gHeapAllocations;
  if (void* block = std::malloc(size ? size : 1)) return block;
  std::abort();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace hvml::pixels {
namespace {

TEST_CASE("a transfer of a whole screen takes nothing from the heap, in any of its paths") {
  Canvas screen32(kBgra, RectOfSize(640, 480), 1);
  Canvas screen8(kIndexed8, RectOfSize(640, 480), 2);
  Canvas half32(kBgra, RectOfSize(320, 240), 3);
  Canvas half8(kIndexed8, RectOfSize(320, 240), 5);
  Canvas deepMask(kIndexed8, RectOfSize(640, 480), 4);
  const Ring hole({0, 0, 480, 640}, {100, 100, 300, 500});
  struct Case {
    const char* name;
    BlitJob job;
    bool masked;
  };
  Case cases[] = {
      {"same format", JobFor(half32, RectOfSize(320, 240), screen32, RectOfSize(320, 240)), false},
      {"32 to 8", JobFor(screen32, screen8), false},
      {"8 to 32 through a region", JobFor(screen8, screen32), true},
      {"enlarged", JobFor(half32, screen32), false},
      {"shrunk and dithered", JobFor(screen32, half8, kModeDitherFlag), false},
      {"blended through a deep mask", JobFor(screen8, screen32, kModeBlend), false},
  };
  // Index 5 is the blended case, so the order of the table matters.
  cases[5].job.mask = deepMask.Bits();
  cases[5].job.requestedMaskRect = deepMask.bounds;

  for (Case& test : cases) {
    CAPTURE(test.name);
    const imaging::RegionView regions[] = {hole.View()};
    const int before = gHeapAllocations;
    Error outcome = Error::kNone;
    // `masked` becomes a length of 0 or 1: no region, or just the ring.
    if (ClipTransferToMaps(test.job) && ClipToRegions(test.job, std::span(regions).first(test.masked))) {
      outcome = DrawTransfer(test.job);
    }
    // Read before the checks, so that nothing they allocate is counted.
    const int taken = gHeapAllocations - before;
    CHECK(outcome == Error::kNone);
    CHECK(taken == 0);
  }
}

TEST_CASE("scratch memory comes cleared, grows, and is given back to the mark") {
  const ScratchMark outer;
  const uint8_t* first = nullptr;
  {
    const ScratchMark mark;
    const std::span<uint8_t> small = *ScratchAlloc<uint8_t>(5);
    std::ranges::fill(small, 1);
    // Makes the stack grow while `small` is in use, whose bytes must stay as they are.
    std::ranges::fill(*ScratchAlloc<uint8_t>(1 << 20), 2);
    CHECK(small[4] == 1);
    first = small.data();
  }
  // With the inner mark gone, the same address is handed out again, and the byte that held 1 must
  // have been cleared by this call.
  CHECK(ScratchAlloc<uint8_t>(5)->data() == first);
  CHECK(first[4] == 0);
  CHECK(ScratchAlloc<uint32_t>(INT32_MAX).error() == Error::kScratchExhausted);
}

TEST_CASE("a fill sets exactly its run in every format") {
  for (const PixelFormat format : kAllFormats) {
    for (const int count : {1, 6, 33, 100}) {
      // One row from x = -2 to 104: the run starts three pixels in, and the longest still leaves
      // 101 to 104 to check.
      Canvas canvas(format, {0, -2, 1, 105});
      const Canvas before = canvas;
      // Keeps the format's low bits. The constant is odd, so the pixel is non-zero at any depth: 1
      // at one bit, 9 at four, 0x79 at eight.
      const uint32_t pixel = 0x12345679 & (~0u >> (32 - canvas.Depth()));
      canvas.Bits().Fill(1, 0, count, pixel);
      CHECK(0 == canvas.Mismatches([&](int x, int y) { return x >= 1 && x <= count ? pixel : before.At(x, y); }));
    }
  }
}

TEST_CASE("colour tables are placed by position or by value, and completed with greys") {
  const auto colors = [](PixelFormat format, uint16_t flags, std::vector<ColorTableEntry> entries) {
    BlitBitsDescription bits = DescribePixels(nullptr, 0, {}, format);
    bits.colorTable = {2000, flags, entries};
    const PixelTable table = BuildTranslationTable(bits, RgbForm::k888);
    return std::vector<uint32_t>(table.begin(), table.begin() + (1 << bits.depth));
  };
  const RgbColor green = ColorOf(0x008000);
  const RgbColor red = ColorOf(0xFF0000);
  using Colors = std::vector<uint32_t>;

  // Values that are all 0 cannot tell entries apart, so position decides; the one gap, index 3,
  // gets black.
  CHECK(colors(kIndexed2, 0, {{0, red}, {0, green}, {0, red}}) == Colors{0xFF0000, 0x008000, 0xFF0000, 0});
  // Placed by value, this leaves gaps at 0 and 2. The greys are spread over the gaps, not the
  // indices, so 2 gets black rather than 0x555555.
  CHECK(colors(kIndexed2, 0, {{3, green}, {1, red}}) == Colors{0xFFFFFF, 0xFF0000, 0, 0x008000});
  CHECK(colors(kIndexed2, kDeviceColorTable, {{3, green}, {1, red}}) == Colors{0x008000, 0xFF0000, 0xFFFFFF, 0});
  // 200 is out of range, and the third entry is beyond the two that one bit allows, so index 0
  // stays a gap and turns black.
  CHECK(colors(kIndexed1, 0, {{200, green}, {1, red}, {0, green}}) == Colors{0, 0xFF0000});
  CHECK(colors(kIndexed2, 0, {}) == Colors{0xFFFFFF, 0xAAAAAA, 0x555555, 0});
}

TEST_CASE("entries that refer to the palette fall back on their colour") {
  const ColorTableEntry entries[] = {{5, kWhiteRgb}, {6, ColorOf(0x123456)}};
  BlitBitsDescription bits = DescribeBitMap(nullptr, 0, {});
  bits.colorTable = {2000, kPaletteColorTable, entries};
  DeviceColors device = DeviceFor(32);
  // Only entry 5 has a pixel, 77, which wins over its white; entry 6 has none and takes its own
  // colour.
  device.pixelOfPaletteEntry = [](int entry) { return entry == 5 ? std::optional(77u) : std::nullopt; };

  const PixelTable table = BuildColorizedTranslationTable(bits, {}, 32, device);
  CHECK(table[0] == 77);
  CHECK(table[1] == 0x123456);
}

std::string gLog;

bool Declines(BlitJob&, void* name) {
  gLog += static_cast<const char*>(name);
  return false;
}

bool Takes(BlitJob& job, void*) {
  job.completionArgument = &gLog;
  // Writes to the log but to no pixel, so a job taken this way leaves the destination untouched.
  job.rowRoutine = [](BlitJob&) {
    gLog += "rows ";
    return Error::kNone;
  };
  return true;
}

// Answers false the first time and true the second, so a finished job shows "done" twice.
bool CompletesSecondTime(void* argument) {
  std::string& log = *static_cast<std::string*>(argument);
  log += "done ";
  return log.ends_with("done done ");
}

TEST_CASE("clients of a class are asked newest first, and the one that takes a job also completes it") {
  const ScopeExit forget(ForgetBlitSelectors);
  // The source pixel is 1 and the destination 0, so "drawn" means that the library itself did the
  // copy.
  const auto copy = [] {
    Canvas source(kBgra, 1, {1});
    Canvas destination(kBgra, 1, {0});
    gLog.clear();
    Run(JobFor(source, destination));
    return gLog + (destination.At(0, 0) ? "drawn" : "left");
  };
  char older[] = "older ";
  char newer[] = "newer ";
  char other[] = "other ";

  CHECK(InsertBlitSelector({Declines, nullptr, BlitClass::kCopy, older}));
  CHECK(InsertBlitSelector({Declines, nullptr, BlitClass::kMaskedCopy, other}));
  CHECK(InsertBlitSelector({Declines, nullptr, BlitClass::kCopy, newer}));
  CHECK_FALSE(InsertBlitSelector({Declines, nullptr, BlitClass::kCount, other}));
  CHECK(copy() == "newer older drawn");

  CHECK(InsertBlitSelector({Takes, CompletesSecondTime, BlitClass::kCopy}));
  CHECK(copy() == "rows done done left");
  EnableClientSelectors(false);
  CHECK(copy() == "drawn");
  EnableClientSelectors(true);

  CHECK_FALSE(RemoveBlitSelector(Takes, BlitClass::kMaskedCopy));
  CHECK(RemoveBlitSelector(Takes, BlitClass::kCopy));
  // Two clients share this routine and class; one call removes just the newer, as the next log
  // shows.
  CHECK(RemoveBlitSelector(Declines, BlitClass::kCopy));
  CHECK(copy() == "older drawn");
}

}  // namespace
}  // namespace hvml::pixels
