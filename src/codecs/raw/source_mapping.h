// Leads from the destination back to the source: by steps for scaling and flipping, by a map for any other transform.
#pragma once

#include "codecs/raw/blitters/blit_rows.h"
#include "hvml/errors.h"
#include "support/buffer.h"

namespace hvml::codecs {

/// The walk that draws `sourceRect` into `destinationRect` through `matrix`.
BlitStepValues StepValuesOf(const TransformMatrix3x3& matrix, const Rect& sourceRect, const Rect& destinationRect);

/// The source pixel under the centre of every pixel of a destination rect, as BlitRowsParams wants it.
class SourceOffsetMap {
 public:
  struct Layout {
    TransformMatrix3x3 matrix;
    Rect source;
    Rect destination;
    Rect drawable;  ///< Pixels outside this have no source.
    int rowBytes;
    int pixelBytes;

    friend bool operator==(const Layout&, const Layout&) = default;
  };

  Error Build(const Layout& layout);
  bool IsFor(const Layout& layout) const { return !entries_.empty() && layout == layout_; }
  void Clear() { entries_.Clear(); }

  /// Takes the source from each pixel whose bit is 0. The bits start at the destination rect's top-left corner.
  void Mask(const uint8_t* bits, int rowBytes, int width, int height);

  const int32_t* Entries() const { return entries_.data(); }

 private:
  Layout layout_{};
  Buffer<int32_t> entries_;
};

}  // namespace hvml::codecs
