// The tables of the fast converters, shared by every instance of the codec. Each is built once for its key and kept,
// counted by the instances that use it, until another key needs its slot or the memory manager purges it.
#pragma once

#include <array>

#include "hvml/types.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::codecs::yuv {

/// What a table holds, with its value: for the ramps the gamma as 8.8. Any kind that is not named here is the seed of
/// the destination colour table whose indices the table holds, its value the gamma.
enum TableKind : uint32_t {
  kIntensityRampTable = 0,
  kGrayRampTable = 2,
  kLumaCellTable = 4,
  kChromaTable = 6,
};

struct TableKey {
  uint32_t kind;
  uint32_t value;

  friend bool operator==(const TableKey&, const TableKey&) = default;
};

/// One instance's hold on a table. The handle tells a hold from one on whatever later took the slot.
struct TableUse {
  int slot = -1;
  Handle table = nullptr;

  explicit operator bool() const { return static_cast<bool>(table); }
  template <typename Record>
  const Record* As() const {
    return table ? table.Data<Record>() : nullptr;
  }
};

class TableCache {
 public:
  static constexpr int kSlots = 23;

  /// The table for `key`, built by `build` (ByteSpan) -> Error into `size` bytes when it is not held. Fails with
  /// Error::kOutOfMemory when every slot holds a table in use, or with what the allocation or the build answers.
  template <typename Build>
  Result<TableUse> Acquire(TableKey key, int32_t size, Build build) {
    if (const TableUse found = Find(key)) return found;
    const TableUse made = TRY(Make(key, size));
    if (const Error error = build(ByteSpan(made.table.Data(), size)); Failed(error)) {
      Abandon(made);
      return error;
    }
    return made;
  }

  /// Nothing for an empty use, or one whose slot has gone to another table. The last release leaves the table
  /// purgeable.
  void Release(TableUse& use);

  /// Frees every table, in use or not.
  void FreeAll();

 private:
  struct Slot {
    Handle table = nullptr;
    TableKey key = {};
    uint32_t uses = 0;
  };

  TableUse Find(TableKey key);
  Result<TableUse> Make(TableKey key, int32_t size);
  void Abandon(const TableUse& use);
  void Empty(Slot& slot);

  std::array<Slot, kSlots> slots_{};
};

}  // namespace hvml::codecs::yuv
