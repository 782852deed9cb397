// What a world showed before a drawing that may fail: the drawing can then be undone.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// A copy of an area of a world, made when it is constructed. Without memory for it there is none, and nothing to put
/// back.
class KeptPixels {
 public:
  KeptPixels(ColorDrawingPort* world, DeviceHandle device, const Rect& area);

  /// Puts the area back as it was, within `mask` if one is given.
  void PutBack(RegionHandle mask = nullptr) const;

 private:
  ColorDrawingPort* world_;
  DeviceHandle device_;
  Rect area_;
  OwnedWorld kept_;
};

}  // namespace hvml::media
