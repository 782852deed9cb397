/*
 * Feeds hand-built regions, whole and damaged, to ReadRegion and checks how many bytes it accepts,
 * with 0 standing for a refusal.
 */
#include "components/common/input_values.h"

#include "harness/test.h"
#include "hvml/regions.h"

namespace hvml {
namespace {

constexpr int16_t kEnd = kRegionEndMark;

// The view borrows the words, which must outlive it, and shows them in the machine's own byte
// order.
ByteView BytesOfWords(const std::vector<int16_t>& words) {
  return {reinterpret_cast<const uint8_t*>(words.data()), words.size() * sizeof(int16_t)};
}

TEST_CASE("a region from another track is taken only if it is whole and in order") {
  const struct {
    const char* what;
    std::vector<int16_t> words;
    // Bytes, not words: the first case has six words, but its leading 10 covers five, so the 99 is
    // left out.
    size_t size;
  } kCases[] = {
      {"a rectangle, with bytes to spare", {10, 0, 0, 4, 4, 99}, 10},
      {"scan lines", {28, 0, 0, 4, 4, 0, 0, 4, kEnd, 4, 0, 4, kEnd, kEnd}, 28},
      {"less than a header", {10, 0, 0, 4}, 0},
      {"a size below the header's", {8, 0, 0, 4, 4}, 0},
      {"longer than the data", {30, 0, 0, 4, 4, 0, 0, 4, kEnd, 4, 0, 4, kEnd, kEnd}, 0},
      {"no last end mark", {26, 0, 0, 4, 4, 0, 0, 4, kEnd, 4, 0, 4, kEnd}, 0},
      {"an odd number of columns", {18, 0, 0, 4, 4, 0, 0, kEnd, kEnd}, 0},
      {"falling lines", {28, 0, 0, 4, 4, 4, 0, 4, kEnd, 0, 0, 4, kEnd, kEnd}, 0},
  };
  for (const auto& test : kCases) {
    CAPTURE(test.what);
    const Result<ByteView> region = inputs::ReadRegion(BytesOfWords(test.words));
    CHECK((region ? region->size() : 0) == test.size);
  }
}

}  // namespace
}  // namespace hvml
