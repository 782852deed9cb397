// DIB sections through which pixels pass between the pixel engine and GDI.
#pragma once

#include "imaging/host/dib.h"
#include "pixels/bits_description.h"

namespace hvml::imaging {

/// Kept from one use to the next for as long as its format and its size will do.
class ScratchDib {
 public:
  /// Makes it ready for pixels like those of `model`, in a form that every host can draw. `bounds` gives its
  /// coordinates and its least size. False on failure.
  bool Prepare(const pixels::BlitBitsDescription& model, const Rect& bounds);
  void Release();

  HDC Context() const { return context_; }
  /// GDI may still be at work on them until GdiFlush.
  const pixels::BlitBitsDescription& Bits() const { return bits_; }

 private:
  bool Allocate(PixelFormat format, const Rect& size);

  HDC context_ = nullptr;
  SelectedDib dib_;
  PixelMapRecord map_ = {};
  pixels::BlitBitsDescription bits_;
};

/// For a source that has no DIB of its own.
extern ScratchDib gSourceDib;
/// For one row of a screen that only GDI can reach.
extern ScratchDib gRowDib;
/// For the pixels of a window that only GDI can reach, while the pixel engine draws on them.
extern ScratchDib gWindowDib;

}  // namespace hvml::imaging
