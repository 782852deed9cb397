#pragma once

#include "hvml/cursors.h"
#include "hvml/ports.h"
#include "imaging/error.h"
#include "support/scope.h"

namespace hvml::imaging {

/// If `needed`, keeps the port's pixels locked until the end of the scope, and the host's cursor hidden unless
/// `onScreen` is false: off the screen there is no cursor to keep out of the way, and under some hosts hiding it costs
/// more than a whole small transfer.
class [[nodiscard]] DirectAccessScope : Pinned {
 public:
  DirectAccessScope(DrawingPort& port, bool needed, bool onScreen = true)
      : port_(needed ? &port : nullptr), hidesCursor_(needed && onScreen) {
    if (!port_) return;
    if (hidesCursor_) hvml::HideHostCursor();
    hvml::LockPortPixels(port_);
  }

  ~DirectAccessScope() {
    if (!port_) return;
    const Error outcome = ImagingError();
    hvml::UnlockPortPixels(port_);
    if (hidesCursor_) hvml::ShowHostCursor();
    SetImagingError(outcome);
  }

 private:
  DrawingPort* port_;
  bool hidesCursor_;
};

}  // namespace hvml::imaging
