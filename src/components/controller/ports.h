// Small services for drawing in ports that belong to the host.
#pragma once

#include "hvml/color.h"
#include "hvml/window_manager.h"
#include "imaging/scopes.h"

namespace hvml::controller {

inline constexpr Rect kEverywhere = {-32000, -32000, 32000, 32000};

inline ToolboxWindow WindowOfPort(ColorDrawingPort* port) { return AsWindow(AsPort(port)); }
bool IsListedWindow(ColorDrawingPort* port);

Point ToGlobal(ColorDrawingPort* port, Point local);
Rect ToGlobal(ColorDrawingPort* port, const Rect& local);

void InvalidateIn(ColorDrawingPort* window, const Rect& rect);
void InvalidateIn(ColorDrawingPort* window, RegionHandle region);

// These answer null when there is no room.

OwnedRegion RegionOf(const Rect& rect);
/// A copy of a clip; for none, a region that clips nothing.
OwnedRegion CopyOfClip(RegionHandle clip);

/// Does nothing if either is null.
void LimitTo(const OwnedRegion& region, const OwnedRegion& limit);

/// Replaces the current port's clip until the end of the scope. Null clips nothing.
class [[nodiscard]] ClipScope : Pinned {
 public:
  explicit ClipScope(RegionHandle clip);
  ~ClipScope();

 private:
  OwnedRegion saved_;
};

/// Gives the current port a plain pen and these colours until the end of the scope.
class [[nodiscard]] PlainPenScope : Pinned {
 public:
  explicit PlainPenScope(const RgbColor& fore = kBlackRgb, const RgbColor& back = kWhiteRgb);
  ~PlainPenScope();

 private:
  PenSettingsRecord pen_;
  RgbColor fore_;
  RgbColor back_;
};

/// Gives the current port the font of chapter names until the end of the scope.
class [[nodiscard]] SmallTextScope : Pinned {
 public:
  SmallTextScope();
  ~SmallTextScope();

 private:
  DrawingPort saved_;
};

/// Cuts the text short with dots if it is wider than the room between `left` and `right`.
void DrawCentered(PString text, int left, int right, int baseline);

}  // namespace hvml::controller
