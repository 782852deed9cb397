#pragma once

#include "hvml/cursors.h"
#include "hvml/ports.h"
#include "imaging/error.h"
#include "support/scope.h"

namespace hvml::imaging {

/// If `needed`, keeps the host's cursor hidden and the port's pixels locked until the end of the scope.
class [[nodiscard]] DirectAccessScope : Pinned {
 public:
  DirectAccessScope(DrawingPort& port, bool needed) : port_(needed ? &port : nullptr) {
    if (!port_) return;
    hvml::HideHostCursor();
    hvml::LockPortPixels(port_);
  }

  ~DirectAccessScope() {
    if (!port_) return;
    const Error outcome = ImagingError();
    hvml::UnlockPortPixels(port_);
    hvml::ShowHostCursor();
    SetImagingError(outcome);
  }

 private:
  DrawingPort* port_;
};

}  // namespace hvml::imaging
