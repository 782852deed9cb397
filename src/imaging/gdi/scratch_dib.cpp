/*
 * Three DIB sections are kept for reuse, each selected into a memory context of its own. Prepare
 * keeps the present DIB while its format matches and its size suffices; otherwise Allocate
 * releases it and builds another. The description, and the colours of an indexed format, are set
 * afresh either way.
 */
#include "imaging/gdi/scratch_dib.h"

#include "imaging/ports/pixel_maps.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

/// The format with the same canonical pixels that needs no unusual masks.
PixelFormat HostFormOf(PixelFormat format) {
  switch (DepthOf(format)) {
    case 16: return format == PixelFormat::kL565 ? format : PixelFormat::kL555;
    case 24: return PixelFormat::kBgr;
    case 32: return PixelFormat::kBgra;
    default: return format;
  }
}

}  // namespace

ScratchDib gSourceDib;
ScratchDib gRowDib;
ScratchDib gWindowDib;

bool ScratchDib::Prepare(const pixels::BlitBitsDescription& model, const Rect& bounds) {
  const PixelFormat format = HostFormOf(model.format);
  const Rect size = RectOfSize(bounds.Width(), bounds.Height());
  const bool willDo = dib_.pixels && map_.pixelFormat == format && Contains(map_.bounds, size);
  if (!willDo && !Allocate(format, size)) return false;

  if (model.IsIndexed()) SetDibColors(context_, model.colorTable.entries);
  bits_ = pixels::DescribePixels(dib_.pixels, map_.RowBytes(), bounds, format);
  return true;
}

bool ScratchDib::Allocate(PixelFormat format, const Rect& size) {
  Release();
  if (!FitsPixelMap(size, DepthOf(format))) return false;
  DescribePixels(map_, size, DepthOf(format), format);
  context_ = CreateCompatibleDC(nullptr);
  if (context_) dib_ = CreatePixelStorageDib(map_, context_);
  // After a failure the context may remain, but pixels is null, so the next Prepare comes back
  // here and Release deletes it.
  return dib_.pixels != nullptr;
}

void ScratchDib::Release() {
  if (dib_.pixels) {
    // GDI does not delete a bitmap that is still selected, so the replaced one goes back first.
    SelectObject(context_, dib_.replaced);
    DeleteObject(dib_.bitmap);
  }
  if (context_) DeleteDC(context_);
  *this = {};
}

}  // namespace hvml::imaging
