#include "compression/sequences/buffer_plan.h"

#include <optional>

#include "compression/manager/services.h"
#include "compression/sequences/image_buffer.h"
#include "support/geometry.h"
#include "support/matrix.h"
#include "support/pixel_format.h"
#include "support/rect_mapping.h"

namespace hvml::compression {
namespace {

/// A sequence with this many above it gets none below, so that every chain ends.
constexpr int kMaxParents = 3;

struct Plan {
  Placement decoding;  ///< Into the buffer, at its origin.
  Placement transfer;
};

TransformMatrix3x3 Translated(TransformMatrix3x3 matrix, int dh, int dv) {
  math::ComposeTranslation(matrix, math::LongToFixed(dh), math::LongToFixed(dv));
  return matrix;
}

/// The codec draws the whole image as it is, and the transfer places it.
Plan AtImageSize(const Sequence& sequence) {
  const Rect image = ImageRectOf(sequence);
  return {{image, kIdentityMatrix, image}, PlacementOf(sequence)};
}

/// The codec draws `part` of the image as it is to appear, and the transfer only moves it.
Plan AtFinalSize(const Sequence& sequence, const Rect& part) {
  Rect placed = part;
  math::MapIntRect(sequence.matrix, placed);
  const int dh = placed.left;
  const int dv = placed.top;
  return {
      {part, Translated(sequence.matrix, -dh, -dv), Offset(placed, -dh, -dv)},
      {Offset(sequence.destinationRect, -dh, -dv), Translated(kIdentityMatrix, dh, dv), sequence.destinationRect},
  };
}

Plan AtRequestedSize(const Sequence& sequence) {
  const Rect image = ImageRectOf(sequence);
  const Rect requested = RectOfSize(sequence.prepared.requestedWidth, sequence.prepared.requestedHeight);
  const Rect part = MappedRect(sequence.sourceRect, image, requested);
  TransformMatrix3x3 matrix = math::RectMapping(part, sequence.sourceRect);
  math::ComposeMatrices(sequence.matrix, matrix);
  return {{image, math::RectMapping(image, requested), requested}, {part, matrix, sequence.destinationRect}};
}

bool RequestsASize(const Sequence& sequence) {
  const auto isSize = [](int32_t extent) { return extent > 0 && extent <= INT16_MAX; };
  return sequence.HasCapability(kCapabilityChoosesBufferSize) && isSize(sequence.prepared.requestedWidth) &&
         isSize(sequence.prepared.requestedHeight);
}

/// A plan that leaves the transfer less to do than AtImageSize, if the codec can do more.
std::optional<Plan> WithCodecPlacing(const Sequence& sequence) {
  if (RequestsASize(sequence)) return AtRequestedSize(sequence);
  const Placement whole = PlacementOf(sequence);
  const bool isPlain = IsPlainScaling(whole.matrix);
  if (KeepsSize(whole) ? isPlain : !sequence.HasCapability(kCapabilityScales)) return std::nullopt;

  // Uncompressed pixels would meet the same codec again further down the chain, so what it can place, it must.
  if (StoredFormatOf(sequence) != PixelFormat::kNone) {
    if (!isPlain && !sequence.HasCapability(kCapabilityTransforms)) return std::nullopt;
    return AtFinalSize(sequence, whole.from);
  }

  // A codec may have agreed to just the scale that it was shown.
  const Plan plan = AtFinalSize(sequence, ImageRectOf(sequence));
  return isPlain && ScaleClassOf(plan.decoding) == ScaleClassOf(whole) ? std::optional(plan) : std::nullopt;
}

/// The codec carries out the mode if it can and the pixels are then in their place; otherwise the transfer does.
Plan WithModes(const Sequence& sequence, Plan plan) {
  const bool lacksAlpha = IsAlphaMode(sequence.transferMode) && ImageDepthOf(sequence) != 32;
  const int16_t mode = lacksAlpha ? int16_t{kModeDitherFlag} : sequence.transferMode;
  const bool isInPlace = KeepsSize(plan.transfer) && IsPlainScaling(plan.transfer.matrix);

  if (IsCopyMode(mode)) {
    plan.decoding.mode = plan.transfer.mode = mode;
  } else if (isInPlace && sequence.HasCapability(kCapabilityTransferModes)) {
    plan.decoding.mode = mode;
    plan.transfer.mode = kModeDitherFlag;
  } else {
    plan.decoding.mode = kModeCopy;
    plan.transfer.mode = mode;
  }
  return plan;
}

int ParentsOf(const Sequence& sequence) { return sequence.chain.parent ? 1 + ParentsOf(*sequence.chain.parent) : 0; }

/// Whether the buffer is to be drawn on by a chained sequence, or else by the imaging layer.
Result<bool> TakesAChain(const Sequence& sequence, const Placement& transfer) {
  const bool onlyACodecCan = !IsPlainScaling(transfer.matrix) || IsAlphaMode(transfer.mode);
  if (ParentsOf(sequence) >= kMaxParents) return onlyACodecCan ? Result<bool>(Error::kNoCodec) : false;

  const auto isDrawable = [](PixelFormat format) { return kDrawableFormats.Has(WithoutGray(format)); };
  const bool onlyImagingCan =
      sequence.matte || sequence.customTransfer || sequence.blitModeOverride || sequence.destination.spansDevices;
  return onlyACodecCan || !onlyImagingCan || std::ranges::none_of(sequence.prepared.formats, isDrawable);
}

/// A transfer that looks at colours or at alpha must find them as the image has them.
std::vector<PixelFormat> FormatsFor(const Sequence& sequence, const Placement& transfer) {
  std::vector<PixelFormat> formats = sequence.prepared.formats;
  if (IsCopyMode(transfer.mode)) return formats;
  const int depth = ImageDepthOf(sequence);
  const auto loss = [&](PixelFormat format) {
    if (format == StoredFormatOf(sequence) || format == FormatOfDepth(sequence.depth)) return 0;
    return DepthOf(format) >= depth ? 1 : 2;
  };
  std::ranges::stable_sort(formats, {}, loss);
  return formats;
}

int RoundedUp(int value, int step) { return (value + step - 1) / step * step; }

WorldRequest WorldFor(const Sequence& sequence, const Plan& plan) {
  const CodecCapabilities& codec = sequence.capabilities;
  const Rect& from = plan.decoding.from;
  const Rect& to = plan.decoding.to;
  const auto scaled = [](int extra, int drawn, int stored) {
    return static_cast<int>((int64_t{std::max(extra, 0)} * drawn + stored - 1) / stored);
  };

  // The codec has counted its extra rows from the source rect, but is to draw the whole image.
  const int step = std::max<int>(codec.bandIncrement, 1);
  const int blockRows = from == sequence.sourceRect ? 0 : RoundedUp(from.Height(), step) - from.Height();
  const int rows = to.Height() + scaled(std::max<int>(codec.extraRows, blockRows), to.Height(), from.Height());

  const bool mayBeInBands = plan.decoding.matrix == kIdentityMatrix && IsPlainScaling(plan.transfer.matrix) &&
                            !sequence.CallerAsks(kCallerWantsImageBuffer | kCallerDrawsBufferOnly);
  return {
      .width = to.Width() + scaled(codec.extraColumns, to.Width(), from.Width()),
      .rows = rows,
      .minimumRows = mayBeInBands ? std::clamp<int>(codec.bandHeight, 1, std::max(rows, 1)) : rows,
      .rowStep = mayBeInBands ? step : 0,
      .depth = 0,
      .isTemporary = sequence.isTemporary,
  };
}

/// The pixels that an image covers when it is turned, skewed or seen in perspective: those whose top left corner it
/// covers. They are in the buffer's coordinates.
Error TraceOutline(const Placement& decoding, RegionHandle outline) {
  const Rect& area = decoding.to;
  const int rowBytes = static_cast<int>(PaddedRowBytes(area.Width(), 1));
  Buffer<uint8_t> bits;
  if (!bits.Resize(int64_t{rowBytes} * area.Height())) return Error::kOutOfMemory;

  TransformMatrix3x3 inverse;
  if (!math::InverseOfMatrix(decoding.matrix, inverse)) return Error::kBadParameter;
  math::Corners corners = math::CornersOf(math::ToFixed(decoding.from));
  math::MapFixedPoints(decoding.matrix, corners);
  const FixedRect box = math::BoundsOf(corners);
  const auto covers = [&](int h, int v) {
    FixedPoint point = {WrappingAdd(h * kFixedOne, box.left & 0xFFFF), WrappingAdd(v * kFixedOne, box.top & 0xFFFF)};
    return !Failed(math::MapFixedPoints(inverse, {&point, 1})) &&
           Contains(decoding.from, PointAt(point.x >> math::kFixedBits, point.y >> math::kFixedBits));
  };
  for (int v = 0; v < area.Height(); ++v) {
    for (int h = 0; h < area.Width(); ++h) Pixels<PixelFormat::kIndexed1>::Store(&bits[v * rowBytes], h, covers(h, v));
  }
  const BitMapRecord image = {bits.data(), static_cast<uint16_t>(rowBytes), area};
  return RegionFromBitImage(outline, &image);
}

Error SettleOutline(const Frame& frame, const Plan& plan) {
  OwnedRegion& outline = frame.sequence.buffer.outline;
  const bool fillsItsRect = math::MatrixKindOf(plan.decoding.matrix) < MatrixKind::kLinear;
  outline.Reset(fillsItsRect ? nullptr : AllocEmptyRegion());
  if (fillsItsRect) return Error::kNone;
  if (!outline) return Error::kOutOfMemory;

  TRY(TraceOutline(plan.decoding, outline.Get()));
  const Point shift = plan.transfer.to.TopLeft() - plan.transfer.from.TopLeft();
  OffsetRegionBy(outline.Get(), shift.h, shift.v);
  if (frame.mask) IntersectRegions(outline.Get(), frame.mask, outline.Get());
  return Error::kNone;
}

Error CarryOut(Frame& frame, const Plan& plan) {
  Sequence& sequence = frame.sequence;
  ImageBuffer& buffer = sequence.buffer;
  if (plan.decoding.to.IsEmpty() || plan.decoding.to.Width() > kRowBytesMask) return Error::kOutOfMemory;
  if (sequence.CallerAsks(kCallerShowsBufferOnly) && plan.decoding != buffer.decoding) {
    return Error::kCodecBufferRefused;
  }

  const bool takesAChain = TRY(TakesAChain(sequence, plan.transfer));
  TRY(SettleOutline(frame, plan));
  const ChainRequest chain = {plan.transfer, &frame.destination, TransferMaskOf(frame)};
  const std::vector<PixelFormat> formats = FormatsFor(sequence, plan.transfer);
  const bool isNew = TRY(PrepareSequenceBuffers(
      sequence,
      {
          .world = WorldFor(sequence, plan),
          .formats = formats,
          .destinationColors = sequence.HasCapability(kCapabilityMapsColors) ? frame.destination.colorTable : nullptr,
          .prefersDestinationColors = !IsCopyMode(plan.decoding.mode),
          .chain = takesAChain ? &chain : nullptr,
      }));

  if (isNew) frame.outFlags |= kFrameMadeImageBuffer;
  if (isNew || plan.decoding != buffer.decoding) sequence.prepared.aim = DrawingTarget::kNone;
  buffer.decoding = plan.decoding;
  buffer.transfer = plan.transfer;
  buffer.isCurrent = true;
  return Error::kNone;
}

}  // namespace

Error PlanBuffer(Frame& frame) {
  const Sequence& sequence = frame.sequence;
  if (const std::optional<Plan> placing = WithCodecPlacing(sequence)) {
    const Error result = CarryOut(frame, WithModes(sequence, *placing));
    if (result != Error::kOutOfMemory) return result;
  }
  return CarryOut(frame, WithModes(sequence, AtImageSize(sequence)));
}

RegionHandle TransferMaskOf(const Frame& frame) {
  const OwnedRegion& outline = frame.sequence.buffer.outline;
  return outline ? outline.Get() : frame.mask;
}

}  // namespace hvml::compression
