/*
 * Compares the seed fill and the enclosed mask, which work on rows of 16-bit words, with a
 * recursive search in random mazes. Model and result share one layout, so whole word lists are
 * compared, padding included. The expected mask is what stays set after a full image has been
 * flooded clear from its edges.
 */
#include "imaging/transfer/flood_fill.h"

#include <random>

#include "harness/test.h"

namespace hvml::imaging {
namespace {

constexpr int kWords = 3;
constexpr int kWidth = 16 * kWords;
constexpr int kHeight = 21;
/// One word longer than the area, which the fills must leave alone.
constexpr int kRowWords = kWords + 1;
constexpr uint16_t kPadding = 0x5A5A;

struct Image {
  explicit Image(uint16_t word = 0) : words(kRowWords * kHeight, word) {
    for (int y = 0; y < kHeight; ++y) words[y * kRowWords + kWords] = kPadding;
  }

  // The leftmost pixel is the top bit of its word: x = 17 is bit 0x4000 of word 1.
  bool At(int x, int y) const { return words[y * kRowWords + x / 16] & 0x8000 >> x % 16; }
  void Toggle(int x, int y) { words[y * kRowWords + x / 16] ^= 0x8000 >> x % 16; }

  std::vector<uint16_t> words;
};

/// Gives `value` to all that can be reached from a pixel.
void ModelFlood(const Image& boundaries, Image& image, int x, int y, bool value) {
  // A pixel that already has the value ends the search, so no pixel is toggled twice and the
  // recursion cannot go on for ever.
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight || boundaries.At(x, y) || image.At(x, y) == value) return;
  image.Toggle(x, y);
  for (const int step : {-1, 1}) {
    ModelFlood(boundaries, image, x + step, y, value);
    ModelFlood(boundaries, image, x, y + step, value);
  }
}

Image Maze(unsigned seed) {
  std::mt19937 random(seed);
  Image maze;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Rows 3, 10 and 17 get a solid word, in words 0, 1 and 2, so a fill also meets words
      // without an open pixel.
      const bool solidWord = y % 7 == 3 && x / 16 == y / 7;
      if (solidWord || random() % 100 < 36) maze.Toggle(x, y);
    }
  }
  return maze;
}

TEST_CASE("flood fills of random mazes equal a search pixel by pixel") {
  for (unsigned seed = 0; seed < 100; ++seed) {
    CAPTURE(seed);
    Image maze = Maze(seed);
    // The seed must be open, or the model would reach nothing.
    if (maze.At(17, 9)) maze.Toggle(17, 9);

    Image reached;
    ModelFlood(maze, reached, 17, 9, true);
    // Starts with stray bits, which the fill has to clear wherever it does not reach.
    Image filled(0x1234);
    SeedFillBits(maze.words.data(), filled.words.data(), 2 * kRowWords, 2 * kRowWords, kHeight, kWords, 17, 9);
    CHECK(filled.words == reached.words);

    Image enclosed(0xFFFF);
    for (int y = 0; y < kHeight; ++y) {
      // The top and bottom rows are entered at every pixel, the others only at columns 0 and 47.
      const int step = y == 0 || y == kHeight - 1 ? 1 : kWidth - 1;
      for (int x = 0; x < kWidth; x += step) ModelFlood(maze, enclosed, x, y, false);
    }
    // The top bit is a mark that must not count towards the stride: 0x8008 still means 8 bytes.
    const auto markedRowBytes = static_cast<int16_t>(0x8000 | 2 * kRowWords);
    ComputeEnclosedMask(maze.words.data(), filled.words.data(), markedRowBytes, markedRowBytes, kHeight, kWords);
    CHECK(filled.words == enclosed.words);
  }
}

TEST_CASE("a seed outside the area reaches nothing") {
  const Image open;
  // These lie just above, left of, below and right of the area, as v comes first.
  for (const Point seed : {Point{-1, 0}, {0, -1}, {kHeight, 0}, {0, kWidth}}) {
    Image filled(0x1234);
    SeedFillBits(open.words.data(), filled.words.data(), 2 * kRowWords, 2 * kRowWords, kHeight, kWords, seed.h, seed.v);
    CHECK(filled.words == open.words);
  }
}

}  // namespace
}  // namespace hvml::imaging
