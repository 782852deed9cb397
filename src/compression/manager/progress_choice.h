#pragma once

#include "compression/manager/globals.h"
#include "hvml/components.h"
#include "support/scope.h"

namespace hvml::compression {

/// A call's progress argument for the length of its work, with kDefaultProgress made into a real record or into none.
/// Work that begins is not cancelled.
class [[nodiscard]] ProgressChoice : Pinned {
 public:
  explicit ProgressChoice(const ProgressRecord* asked) : chosen_(asked) {
    gGlobals.progressCancelled = false;
    if (asked != kDefaultProgress) return;
    hvml::OpenProgressComponent(&standard_);
    chosen_ = standard_ ? &standard_ : nullptr;
  }

  // If the display was shown, it has closed its instance itself, and the identifier names nothing.
  ~ProgressChoice() {
    if (standard_) CloseInstance(std::bit_cast<ComponentInstance>(standard_.refCon));
  }

  const ProgressRecord* Get() const { return chosen_; }

 private:
  ProgressRecord standard_{};
  const ProgressRecord* chosen_;
};

}  // namespace hvml::compression
