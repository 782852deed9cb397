/*
 * Turns a shape and a drawing verb into a blit job for the current port, and hands it to the pixel
 * engine. The public routines differ only in their bounds and in the drawing step they pass to
 * RunFillJob, which clips, opens the scopes, prepares mode and pattern, draws and reports errors.
 * A current port is required, as it is used without a check.
 */
#include "imaging/shapes/fill_jobs.h"

#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pattern_alignment.h"
#include "imaging/ports/patterns.h"
#include "imaging/scopes.h"
#include "imaging/shapes/pattern_expansion.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/transfer/color_scopes.h"
#include "pixels/lines.h"
#include "pixels/polygon_fill.h"
#include "pixels/scratch_stack.h"
#include "pixels/selector_chain.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using pixels::BlitJob;

// Empty only if the port's pen mode yields no pattern mode; there is then nothing to draw.
std::optional<int> ModeOfVerb(DrawingVerb verb, const DrawingPort& port) {
  switch (verb) {
    case DrawingVerb::kInvert: return kModePatternXor;
    case DrawingVerb::kErase:
    case DrawingVerb::kFill: return kModePatternCopy;
    default: return pixels::PatternModeOfPen(port.penMode);
  }
}

/// Gives the job the mode, the colours and the pattern of a verb. kFailed when they leave nothing to draw.
Error PrepareVerb(BlitJob& job, DrawingVerb verb, const DrawingPort& port) {
  const std::optional<int> mode = ModeOfVerb(verb, port);
  if (!mode) return Error::kFailed;
  job.mode = *mode;

  const PatternUse use = PatternUseOf(verb);
  const Point alignment = PatternAlignmentOf(port);
  // Inverting ignores the port's patterns: solid black under XOR flips each pixel of the shape.
  const std::optional<Pattern> bits = verb == DrawingVerb::kInvert ? kBlackPattern : PatternBitsOf(port, use);
  if (bits) pixels::SetPatternBits(job, pixels::AlignedBits(*bits, alignment));
  PrepareBlitMode(job, port);
  if (bits) return Error::kNone;

  // No plain bits means a pixel pattern, which is expanded for the destination and needs the job's
  // description of it.
  const PixelPatternHandle pattern = PixelPatternOf(port, use);
  return pattern ? PreparePatternForBlit(job, **pattern, alignment) : Error::kFailed;
}

/// Calls `draw` with a job for what can be seen of `bounds`, unless that is nothing.
template <typename Draw>
void RunFillJob(DrawingVerb verb, const Rect& bounds, RegionHandle region, Draw draw) {
  DrawingPort& port = *CurrentPort();
  BlitJob job = {.destination = DescribeBitsForBlit(port.bits), .destinationRect = bounds, .penSize = port.penSize};
  job.drawRect = Intersection(bounds, job.destination.bounds);
  // A shape that is wholly hidden ends here, before any scope is opened.
  if (!ClipJobToRegions(job, &port, region)) return;

  const pixels::ScratchMark mark;
  const PortPixelsScope keepPixels(port);
  const DeviceScope device(MatchDeviceToBits(job.destination));
  if (const Error error = PrepareVerb(job, verb, port); Failed(error)) {
    // kFailed stands for nothing to draw, so it does not become an imaging error.
    if (error != Error::kFailed) Report(error);
    return;
  }
  // The completion routine below runs even if drawing fails.
  Report(draw(job));
  pixels::RunBlitCompletionRoutine(job);
}

}  // namespace

void FillRectOnDevice(DrawingVerb verb, const Rect& rect, RegionHandle region) {
  RunFillJob(verb, rect, region, pixels::BlitFillRect);
}

void DrawLineOnDevice(Point from, Point to, Point penSize) {
  RunFillJob(DrawingVerb::kFrame, pixels::PenRectForLine(from, to, penSize), nullptr, [&](BlitJob& job) {
    // Replaces the port's pen size, which RunFillJob put in, so that the line matches the bounds
    // computed from `penSize`.
    job.penSize = penSize;
    return BlitLineSegment(job, from, to);
  });
}

void DrawOvalOnDevice(DrawingVerb verb, const pixels::RoundedRect& shape, pixels::Arc arc) {
  RunFillJob(verb, shape.rect, nullptr, [&](BlitJob& job) {
    // Only framing has a thickness; without one the shape is filled.
    const auto frame = verb == DrawingVerb::kFrame ? std::optional(job.penSize) : std::nullopt;
    return RasterizeOvalShape(job, shape, frame, arc);
  });
}

// The bounds must enclose the points, because clipping goes by the bounds alone.
void FillPolygonOnDevice(DrawingVerb verb, const Rect& bounds, std::span<const Point> points) {
  RunFillJob(verb, bounds, nullptr, [&](BlitJob& job) { return FillPolygon(job, points); });
}

}  // namespace hvml::imaging
