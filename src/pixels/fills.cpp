#include "pixels/fills.h"

#include <cstring>

#include "pixels/selector_chain.h"

namespace hvml::pixels {
namespace {

/// Dithering and the alpha modes mean nothing to a pen.
constexpr int kPenModeBits = 0xFCBF;
/// Every arithmetic pen mode with this bit highlights.
constexpr int kHighlightingPenFlag = 16;

/// Small enough to stay in the nearest cache while it is copied again and again.
constexpr size_t kRepeatedBytes = 8192;

bool Copies(const BlitJob& job) {
  return job.mode == kModePatternCopy || (job.mode == kModeNotPatternCopy && job.pattern.IsBits());
}

SourceTraits TraitsOfPattern(const BlitJob& job, PatternPainter::Use use) {
  const int depth = job.destination.depth;
  const bool spans = use == PatternPainter::Use::kSpans;
  return {
      .depth = depth,
      .isOneBit = job.pattern.IsBits() || depth == 1,
      .isPatternSource = spans,
      .isSolidPattern = job.pattern.IsSolid() && !(spans && depth == 32),
  };
}

Error FillRows(BlitJob& job) {
  MaskRowEngine mask = TRY(BuildMaskRowEngine(job));
  const PatternPainter painter(job, PatternPainter::Use::kRect);
  for (int y = job.drawRect.top; y < job.drawRect.bottom; ++y) {
    for (const PixelRun run : mask.RunsOf(y)) painter.Paint(y, run.left, run.right);
  }
  return Error::kNone;
}

/// Draws the top row and copies its bytes into the others: several rows at once where nothing lies between them.
Error FillSolid(BlitJob& job) {
  const BlitBitsDescription& bits = job.destination;
  const Rect& area = job.drawRect;
  PatternPainter(job, PatternPainter::Use::kRect).Paint(area.top, area.left, area.right);

  const int pixelBytes = DepthOf(bits.format) / 8;
  const int bytes = area.Width() * pixelBytes;
  // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): the area is not empty, and its pixels are whole bytes.
  const int mostRows = bytes == bits.rowBytes ? std::max<int>(kRepeatedBytes / bytes, 1) : 1;
  uint8_t* const first = bits.Row(area.top) + bits.Column(area.left) * pixelBytes;
  for (int done = 1; done < area.Height();) {
    const int rows = std::min({done, mostRows, area.Height() - done});
    std::memcpy(first + done * bits.rowBytes, first, rows * bytes);
    done += rows;
  }
  return Error::kNone;
}

RowRoutine SelectFillLoop(BlitJob& job) {
  const bool hasWholeBytes = job.destination.depth >= 8 && !job.destination.isHostDrawn;
  // Reading a screen back is slow.
  const bool repeats = hasWholeBytes && !job.destination.isScreen && !job.IsMasked();
  return repeats && job.pattern.IsSolid() && Copies(job) ? FillSolid : FillRows;
}

}  // namespace

std::optional<int> PatternModeOfPen(int penMode) {
  const int mode = (penMode & kPenModeBits) | kModePatternFlag;
  if (!IsValidTransferMode(mode)) return std::nullopt;
  return mode & kHighlightingPenFlag ? kModePatternHighlight : mode;
}

void SetPatternBits(BlitJob& job, const Pattern& bits) {
  const bool inverts = bits == kWhitePattern && !(job.mode & kModeArithmeticFlag);
  job.pattern = {.bits = inverts ? kBlackPattern : bits};
  if (inverts) job.mode ^= kModeInvertedFlag;
}

PatternPainter::PatternPainter(const BlitJob& job, Use use)
    : job_(job),
      setPixel_(job.forePixel),
      clearPixel_(job.backPixel),
      tileRows_(job.pattern.layout, job.drawRect.top, job.pattern.tileTop) {
  if (Copies(job)) {
    if (job.mode & kModeInvertedFlag) std::swap(setPixel_, clearPixel_);
    return;
  }
  mode_.emplace(job, TraitsOfPattern(job, use));
  if (job.mode & kModeArithmeticFlag) return;

  // The other boolean modes take black and white, and bring their own colour.
  const uint32_t ones = PixelMaskOf(job.destination.depth);
  setPixel_ = job.destination.IsIndexed() ? ones : 0;
  clearPixel_ = setPixel_ ^ ones;
}

void PatternPainter::Paint(int y, int left, int right) const {
  const BlitPattern& pattern = job_.pattern;
  if (!mode_ && pattern.IsSolid()) return job_.destination.Fill(left, y, right - left, setPixel_);

  uint32_t buffer[kChunkPixels];
  for (int x = left; x < right; x += kChunkPixels) {
    const PixelSpan pixels(buffer, std::min(right - x, kChunkPixels));
    if (pattern.IsBits()) {
      ReadPatternBits(pattern.bits, x, y, setPixel_, clearPixel_, pixels);
    } else {
      ReadTile(pattern, job_.destination.Column(x), tileRows_.OffsetOf(y), pixels);
    }

    if (mode_) {
      mode_->ToOperand()(pixels);
      mode_->Draw(x, y, pixels);
    } else {
      job_.destination.Write(x, y, pixels);
    }
  }
}

Error BlitFillRect(BlitJob& job) {
  RunBlitSelectorChain(job, job.IsMasked() ? BlitClass::kMaskedFill : BlitClass::kFill, SelectFillLoop);
  return job.rowRoutine(job);
}

SpanFiller::SpanFiller(BlitJob& job)
    : job_(job), mask_(BuildMaskRowEngine(job)), outcome_(mask_.error()), painter_(job, PatternPainter::Use::kSpans) {
  // Only a client leaves a row routine, which is then called for each span.
  RunBlitSelectorChain(job, BlitClass::kSpanFill, [](BlitJob&) -> RowRoutine { return nullptr; });
}

void SpanFiller::FillSpan(int y, EdgeX left, EdgeX right) {
  if (Failed(outcome_)) return;
  for (const PixelRun run : mask_->RunsOf(y)) {
    job_.span = {y, ColumnOf(left, run.left, run.right), ColumnOf(right, run.left, run.right)};
    if (job_.span.left >= job_.span.right) continue;
    if (!job_.rowRoutine) {
      painter_.Paint(y, job_.span.left, job_.span.right);
    } else if (const Error error = job_.rowRoutine(job_); Failed(error)) {
      outcome_ = error;
    }
  }
}

}  // namespace hvml::pixels
