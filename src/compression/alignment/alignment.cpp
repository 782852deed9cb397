#include "compression/alignment/alignment.h"

namespace hvml::compression {

int AlignmentMaskForDepth(int depth, uint8_t processorType) {
  // Older processors read 32-bit pixels as fast from any address.
  constexpr uint8_t kFirstProcessorWithWideBursts = 4;
  switch (depth) {
    case 1:
    case 2: return 15;
    case 4: return 7;
    case 8: return 3;
    case 16: return 1;
    case 32: return processorType >= kFirstProcessorWithWideBursts ? 3 : 0;
    default: return 0;
  }
}

int AlignmentShift(const AlignmentSpan& span) {
  const int left = span.left;
  const int leftward = (left & ~span.mask) - left;
  const int rightward = ((left + span.mask) & ~span.mask) - left;
  if (-leftward <= rightward) return leftward;
  if (span.screenCount == 1 && span.right + rightward > span.screenRight) return leftward;
  return rightward;
}

}  // namespace hvml::compression
