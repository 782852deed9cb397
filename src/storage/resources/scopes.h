// Guards for the resource manager's ambient state.
#pragma once

#include "hvml/low_memory.h"
#include "hvml/resources.h"
#include "support/scope.h"

namespace hvml {

/// At the end of the scope, makes the file that is current now current again.
class [[nodiscard]] CurrentResourceFileScope : Pinned {
 public:
  CurrentResourceFileScope() = default;
  /// Makes `file` current meanwhile.
  explicit CurrentResourceFileScope(FileRefNum file) { MakeResourceFileCurrent(file); }
  ~CurrentResourceFileScope() { MakeResourceFileCurrent(saved_); }

 private:
  FileRefNum saved_ = CurrentResourceFileRefNum();
};

/// Turns the loading of found resources on or off until the end of the scope.
class [[nodiscard]] ResourceAutoLoadScope : Pinned {
 public:
  explicit ResourceAutoLoadScope(bool load) { SetResourceAutoLoad(load); }
  ~ResourceAutoLoadScope() { SetResourceAutoLoad(saved_); }

 private:
  bool saved_ = GetResourceLoadFlag();
};

}  // namespace hvml
