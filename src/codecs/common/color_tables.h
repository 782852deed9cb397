// The two tables that a decompressor keeps between frames: the image's colours, and their values on the destination.
#pragma once

#include <atomic>

#include "hvml/codec_services.h"
#include "hvml/color.h"
#include "hvml/time_bases.h"
#include "imaging/scopes.h"

namespace hvml::codecs {

/// A copy of an image's colour table. It keeps its seed while the colours stay the same, and so what is made from it
/// need not be made again for each frame.
class ImageColors {
 public:
  /// After a failure, and for an image in direct colour, there is no table.
  Error Update(ImageDescriptionHandle description);
  /// Goes on with the standard table of a depth instead.
  void UseStandard(int16_t depth) { table_.Reset(GetColorTableById(depth)); }
  void Clear() { table_.Reset(); }

  ColorTableHandle Table() const { return table_.Get(); }

 private:
  bool Matches(ImageDescriptionHandle description) const;

  OwnedColorTable table_;
  int16_t id_ = 0;
  int16_t depth_ = 0;
};

/// One use of a colour index table of the manager's.
class IndexTableUse : Pinned {
 public:
  ~IndexTableUse() { Release(); }

  /// Makes it the table from `source` (null for direct colour) to the current device. After a failure there is none.
  Error Acquire(ColorTableHandle source);
  void Release();

  /// Null when there is no table.
  const uint32_t* Entries() const { return table_ ? (*table_)->Entries() : nullptr; }
  /// False when every index is its own value.
  bool Converts() const { return converts_; }

  /// Keeps the table locked while frames are queued.
  void Hold();
  /// May be called on a clock's thread, which must not touch the manager's tables: the next movie task unlocks it.
  void LetGo();

 private:
  struct UnlockTask : MediaProcessTask {
    IndexTableUse* owner;
  };

  static void RunUnlockTask(MediaProcessTask* task);
  void Lock();
  void Unlock();

  ColorIndexTableHandle table_ = nullptr;
  bool converts_ = false;
  std::atomic<bool> held_ = false;
  std::atomic<bool> locked_ = false;
  UnlockTask task_ = {{.routine = RunUnlockTask}, this};
};

}  // namespace hvml::codecs
