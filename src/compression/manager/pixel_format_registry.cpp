/*
 * Answers pixel format questions from a single flag and a depth rule, with no stored list. While
 * the flag is off, every format has depth 0, which the info query turns into an unimplemented
 * error.
 */
#include "compression/manager/pixel_format_registry.h"

#include <cstring>

namespace hvml::compression {
namespace {

/// Registered, although nothing in the library draws it.
constexpr PixelFormat kB565 = PixelFormat{"B565"_cc};

bool gHasStandardFormats = false;

}  // namespace

void RegisterStandardPixelFormats() { gHasStandardFormats = true; }

void UnregisterAllPixelFormats() { gHasStandardFormats = false; }

int16_t PixelFormatDepth(PixelFormat format) {
  if (!gHasStandardFormats) return 0;
  return format == kB565 ? 16 : DepthOf(format);
}

Error GetPixelFormatInfo(PixelFormat format, PixelFormatInfo* info) {
  const int16_t depth = PixelFormatDepth(format);
  if (depth == 0) return Error::kCodecUnimplemented;
  if (!info) return Error::kBadParameter;

  const PixelFormatInfo known = {.recordSize = info->recordSize, .bitsPerPixel = depth};
  // The caller's recordSize bounds the copy, so a shorter record gets just its leading bytes, and
  // recordSize itself comes back unchanged.
  std::memcpy(info, &known, std::min<size_t>(known.recordSize, sizeof known));
  return Error::kNone;
}

}  // namespace hvml::compression
