/*
 * Turns a job's transfer mode into one row operator with its operands, chosen once in the
 * constructor, and applies it to runs of pixels in Draw. Where a mode cannot work on the indices
 * of an indexed destination, WorkThroughRgb makes Draw look up their colours first and turn the
 * results back into indices. That choice has to precede OperandOf, whose answer depends on it.
 */
#include "pixels/transfer_mode.h"

#include "pixels/translation.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

/// The bits of a mode that tell the eight boolean modes, or the eight arithmetic ones, apart.
constexpr int kModeKindBits = 7;
constexpr int kModeModifiers = kModePatternFlag | kModeDitherFlag;

/// The forms of a mode that paints one colour: or, bic and their inverses.
struct PaintOperators {
  // SelectBooleanPixelOp tries these in order: a one-bit source takes the first form even when the
  // job is colourised.
  RowOperator oneBit;
  RowOperator colorized;
  RowOperator plain;
};

// The set and clear variants differ only in their plain form. The other two paint with the colour
// in operands_.a, so the direction of the bits does not matter to them.
constexpr PaintOperators kSetWhereSet = {OperateOnRow<OpPaintWhereSet>, OperateOnRow<OpSelectWhereSet>,
                                         OperateOnRow<OpOr>};
constexpr PaintOperators kClearWhereSet = {OperateOnRow<OpPaintWhereSet>, OperateOnRow<OpSelectWhereSet>,
                                           OperateOnRow<OpAndNotSource>};
constexpr PaintOperators kSetWhereClear = {OperateOnRow<OpPaintWhereClear>, OperateOnRow<OpSelectWhereClear>,
                                           OperateOnRow<OpOrNotSource>};
constexpr PaintOperators kClearWhereClear = {OperateOnRow<OpPaintWhereClear>, OperateOnRow<OpSelectWhereClear>,
                                             OperateOnRow<OpAnd>};

const PaintOperators& PaintOperatorsFor(bool actsWhereSet, bool setsBits) {
  if (actsWhereSet) return setsBits ? kSetWhereSet : kClearWhereSet;
  return setsBits ? kSetWhereClear : kClearWhereClear;
}

/// Indices cannot be tinted or painted over bit by bit unless they are all black or white.
bool BooleanModeNeedsRgb(int kind, bool colorize, const SourceTraits& source) {
  if (source.isOneBit) return false;
  switch (kind) {
    case kModeCopy: return colorize;
    case kModeNotCopy: return true;
    case kModeXor:
    case kModeNotXor: return false;
    default: return source.isPatternSource;
  }
}

/// Index arithmetic takes index 0 for white and all ones for black, as the standard tables have them. A table in
/// another order, such as that of an 8-bit screen, which follows the system palette, has its indices painted over
/// through their colours.
bool KeepsStandardOrder(const BlitBitsDescription& destination) {
  // The size test guards both lookups: at 8 bits, last is 255 and the table needs 256 entries. An
  // empty table counts as out of order.
  const auto entries = destination.colorTable.entries;
  const size_t last = PixelMaskOf(destination.depth);
  return entries.size() > last && entries.front().rgb == kWhiteRgb && entries[last].rgb == kBlackRgb;
}

// True from 0x7F80 to 0x807F, the weights that round to 0x80 in the high byte. All three
// components must pass before blending becomes plain averaging.
bool IsAboutHalf(uint32_t weight) { return (weight + 0x80) >> 8 == 0x80; }

/// Null for the modes that compare whole pixels.
template <int kBits>
RowOperator ComponentOperator(int mode, const Operands& operands) {
  using Op = Arithmetic<kBits>;
  switch (mode) {
    case kModeBlend:
      return std::all_of(std::begin(operands.weights), std::end(operands.weights), IsAboutHalf)
                 ? OperateOnRow<Op::OpAverage>
                 : OperateOnRow<Op::OpBlend>;
    case kModeAddPin: return OperateOnRow<Op::OpAddPin>;
    case kModeAddOver: return OperateOnRow<Op::OpAddOver>;
    case kModeSubtractPin: return OperateOnRow<Op::OpSubtractPin>;
    case kModeMax: return OperateOnRow<Op::OpMax>;
    case kModeSubtractOver: return OperateOnRow<Op::OpSubtractOver>;
    case kModeMin: return OperateOnRow<Op::OpMin>;
    default: return nullptr;
  }
}

}  // namespace

// Depth 32 must not reach the shift, which would be undefined for a 32-bit value. Depth 8 gives
// 0xFF.
uint32_t PixelMaskOf(int depth) { return depth == 32 ? kRgbBits : depth == 16 ? kRgb555Bits : (1u << depth) - 1; }

// The pattern and dither flags are set aside for the comparisons and put back at the end.
// Highlighting is settled first, so that the one-bit fallback sees the mode it substitutes.
int ResolveBlitMode(int mode, bool highlighting, int destinationDepth) {
  int plain = mode & ~kModeModifiers;
  if (plain == kModeXor && highlighting) plain = kModeHighlightedXor;
  if ((plain & kModeArithmeticFlag) && destinationDepth == 1) plain = NearestBooleanMode(plain);
  return plain | (mode & kModeModifiers);
}

// Counts just the colours a mode paints with: copy uses both, or the fore colour, bic the back
// colour. An inverted mode is judged like its upright form.
bool NeedsColorizing(int mode, RgbColor fore, RgbColor back) {
  if (mode & (kModeArithmeticFlag | kModePatternFlag)) return false;
  switch (mode & kModeKindBits & ~kModeInvertedFlag) {
    case kModeCopy: return fore != kBlackRgb || back != kWhiteRgb;
    case kModeOr: return fore != kBlackRgb;
    case kModeBic: return back != kWhiteRgb;
    default: return false;
  }
}

// Pixels that search routines turn into one-bit values count as a one-bit source, yet depth stays
// that of the source: an 8-bit source can give depth 8 with isOneBit true.
SourceTraits ClassifyBlit(const BlitJob& job) {
  const bool searchedToOneBit = job.destination.depth == 1 && job.device.hasSearchRoutines;
  return {.depth = job.source.depth, .isOneBit = job.source.depth == 1 || searchedToOneBit};
}

TransferModeEngine::TransferModeEngine(const BlitJob& job, const SourceTraits& source) : job_(job) {
  operands_.mask = PixelMaskOf(job.destination.depth);
  if (job.mode & kModeArithmeticFlag) {
    SelectArithmeticPixelOp(source);
  } else {
    SelectBooleanPixelOp(source);
  }
}

void TransferModeEngine::SelectBooleanPixelOp(const SourceTraits& source) {
  const int kind = job_.mode & kModeKindBits;
  const bool inverted = kind & kModeInvertedFlag;
  // A one-bit or colourised source paints the fore and back pixels, which are the destination's own.
  const bool readsDestination = (kind & ~kModeInvertedFlag) != kModeCopy;
  const bool paintsByColor = readsDestination && source.depth > 1 && !source.isOneBit && !job_.colorize &&
                             !KeepsStandardOrder(job_.destination);
  if (job_.destination.IsIndexed() && (BooleanModeNeedsRgb(kind, job_.colorize, source) || paintsByColor)) {
    WorkThroughRgb(RgbFormOfDepth(source.depth));
  }

  // Black is all ones as an index and all zeros as a colour, so the same mode acts on opposite bits.
  const bool blackIsSet = job_.destination.IsIndexed() && !WorksThroughRgb();
  // An upright mode acts on set bits for indices and on clear bits for colours; inversion swaps
  // this.
  const bool actsWhereSet = blackIsSet != inverted;
  const uint32_t fore = OperandOf(job_.forePixel);
  const uint32_t back = OperandOf(job_.backPixel);

  switch (kind & ~kModeInvertedFlag) {
    case kModeCopy:
      // Operand a stands for clear source bits and b for set ones. An upright copy to indices has
      // black set, so b is the fore pixel; on a direct destination a is. An upright copy that is
      // not colourised leaves operator_ alone.
      operands_.a = actsWhereSet ? back : fore;
      operands_.b = actsWhereSet ? fore : back;
      if (job_.colorize || (inverted && job_.destination.IsIndexed())) {
        operator_ = OperateOnRow<OpColorize>;
      } else if (inverted) {
        operator_ = OperateOnRow<OpNotSource>;
      }
      break;
    case kModeXor: operator_ = actsWhereSet ? OperateOnRow<OpXor> : OperateOnRow<OpXorNot>; break;
    default: {
      const bool paintsFore = (kind & ~kModeInvertedFlag) == kModeOr;
      // Or paints towards black and bic towards white. On a direct destination black is zero, so
      // an upright or clears where the source is clear, which is a plain and; an upright bic sets
      // there instead.
      const PaintOperators& forms = PaintOperatorsFor(actsWhereSet, paintsFore == blackIsSet);
      operands_.a = paintsFore ? fore : back;
      operator_ = source.isOneBit ? forms.oneBit : job_.colorize ? forms.colorized : forms.plain;
    }
  }
}

void TransferModeEngine::SelectArithmeticPixelOp(const SourceTraits& source) {
  const int mode = job_.mode & ~kModeModifiers;
  const bool indexed = job_.destination.IsIndexed();
  const RgbForm form = RgbFormOfDepth(indexed ? source.depth : job_.destination.depth);

  const uint16_t components[] = {job_.opColor.blue, job_.opColor.green, job_.opColor.red};
  // The places run from blue up to red. A weight of zero is raised to 1, so no operator meets a
  // zero.
  for (int place = 0; place < 3; ++place) operands_.weights[place] = std::max<uint32_t>(components[place], 1);

  operator_ = form == RgbForm::k555 ? ComponentOperator<5>(mode, operands_) : ComponentOperator<8>(mode, operands_);
  // Component arithmetic means nothing on indices, so an indexed destination goes through colours
  // here. Modes without a component operator compare whole pixels and stay with the destination's
  // own values.
  if (operator_) {
    if (indexed) WorkThroughRgb(form);
    return;
  }

  operands_.a = OperandOf(job_.backPixel);
  operands_.b = OperandOf(job_.hilitePixel);
  if (mode == kModeTransparent) {
    operator_ = OperateOnRow<OpTransparent>;
  } else {
    operator_ = source.isSolidPattern ? OperateOnRow<OpHighlightAll> : OperateOnRow<OpHighlight>;
  }
}

// The mask, the operands and both conversions must agree on one form. rgbTable_ is filled before
// the lookup is made from it.
void TransferModeEngine::WorkThroughRgb(RgbForm form) {
  form_ = form;
  operands_.mask = form == RgbForm::k555 ? kRgb555Bits : kRgbBits;
  rgbTable_ = BuildTranslationTable(job_.destination, form);
  toColor_ = PixelConversion::Lookup(rgbTable_);
  toPixel_ = PixelConversion::ToIndex(form, job_.device);
}

uint32_t TransferModeEngine::OperandOf(uint32_t pixel) const {
  // A 32-bit pixel keeps its top byte. Other depths are masked first, so stray high bits cannot
  // spoil a comparison or the table lookup below, where an index beyond the device's entries
  // becomes black.
  if (job_.destination.depth == 32) return pixel;
  pixel &= PixelMaskOf(job_.destination.depth);
  if (!WorksThroughRgb()) return pixel;

  // The low byte of each component: the standard tables repeat the high one there.
  const RgbColor color = pixel < job_.device.entries.size() ? job_.device.entries[pixel].rgb : kBlackRgb;
  const uint32_t rgb = Argb(0, color.red & 0xFF, color.green & 0xFF, color.blue & 0xFF);
  return form_ == RgbForm::k555 ? ArgbTo555(rgb) : rgb;
}

// Has an effect only when working through colours; otherwise the operator's results are already
// destination pixels and need no conversion.
void TransferModeEngine::MatchResultsWith(PixelConversion conversion) {
  if (WorksThroughRgb()) toPixel_ = conversion;
}

// Works through a fixed buffer, so a run may have any length: with chunks of 64, 150 pixels would
// go as 64, 64 and 22. The operator combines the source with what was just read, so the order of
// the steps is fixed.
void TransferModeEngine::Draw(int x, int y, PixelView source) const {
  if (IsPlainCopy()) return job_.destination.Write(x, y, source);

  uint32_t buffer[kChunkPixels];
  for (int done = 0; done < std::ssize(source); done += kChunkPixels) {
    const PixelSpan pixels(buffer, std::min<size_t>(source.size() - done, kChunkPixels));
    job_.destination.Read(x + done, y, pixels);
    toColor_(pixels);
    operator_(operands_, source.data() + done, pixels);
    toPixel_(pixels);
    job_.destination.Write(x + done, y, pixels);
  }
}

// Translation comes first, because the operand conversion expects pixels that are already in the
// destination's terms.
ConversionChain IndexedSourceConversions(const BlitJob& job, const TransferModeEngine& mode) {
  return {job.needsTranslation ? PixelConversion::Lookup(job.translationTable) : PixelConversion(), mode.ToOperand()};
}

}  // namespace hvml::pixels
