// The opening and closing that nearly every component has in common, for those who write one.
//
//   struct Handler : DerivedStorage {
//     static Error Open(ComponentInstance self) {
//       Handler* handler = NewStorage<Handler>(self);
//       return handler ? handler->OpenDelegate("mhlr"_cc, "gnrc"_cc) : Error::kOutOfMemory;
//     }
//   };
//
//   constexpr ComponentRow<Handler> kRows[] = {
//       Serves<ComponentOpen, &Handler::Open>,  // or OpenStorage<Handler>, when there is nothing more to do
//       Serves<ComponentClose, CloseStorage<Handler>>,
//       Serves<ComponentSetTarget, &Handler::SetTarget>,
//   };
//
// Close follows even a failed Open, so Open need undo nothing: the storage's destructor releases what it holds.
#pragma once

#include <new>

#include "hvml/components.h"
#include "hvml/memory.h"

namespace hvml {

/// The head of the storage of a component that calls back into the outermost instance of its chain.
struct TargetedStorage {
  ComponentInstance self;
  ComponentInstance target;

  Error SetTarget(ComponentInstance outermost) {
    target = outermost;
    return Error::kNone;
  }
};

/// The head of the storage of a component that is built on another. The delegate is closed after the destructor of
/// the rest of the storage has run; calls that it makes to its target meanwhile are still passed down to it.
struct DerivedStorage : TargetedStorage {
  ComponentInstance delegate;

  DerivedStorage() = default;
  DerivedStorage(const DerivedStorage&) = delete;
  ~DerivedStorage() {
    if (delegate != ComponentId::kNone) CloseInstance(delegate);
  }

  /// Opens the base component and tells the whole chain below that this instance is the outermost.
  Error OpenDelegate(FourCc type, FourCc subtype) {
    delegate = OpenFirstWorkingComponentOrZero(type, subtype);
    return delegate == ComponentId::kNone ? Error::kCannotOpenHandler : SetTarget(self);
  }

  Error SetTarget(ComponentInstance outermost) {
    target = outermost;
    if (delegate != ComponentId::kNone) ComponentSetTarget(delegate, outermost);
    return Error::kNone;
  }
};

/// Makes an instance's storage, zeroed but for its initialisers, and records it with the component manager. Members
/// `self` and `target`, where it has them, name the instance. Null when there is no room.
template <typename Storage>
Storage* NewStorage(ComponentInstance self) {
  void* block = AllocateClearedPointer(sizeof(Storage));
  if (!block) return nullptr;
  Storage* storage = new (block) Storage();
  if constexpr (requires { storage->self = self; }) storage->self = self;
  if constexpr (requires { storage->target = self; }) storage->target = self;
  InstanceStoragePut(self, storage);
  return storage;
}

/// Serves ComponentOpen for a component that only needs its storage made.
template <typename Storage>
Error OpenStorage(ComponentInstance self) {
  return NewStorage<Storage>(self) ? Error::kNone : Error::kOutOfMemory;
}

/// Serves ComponentClose: runs the destructor of what NewStorage made, and frees it.
template <typename Storage>
Error CloseStorage(Storage& storage, ComponentInstance /*self*/) {
  storage.~Storage();
  ReleasePointer(&storage);
  return Error::kNone;
}

/// The record that all instances of a component share, kept behind its reference constant. The first to ask makes it,
/// and it lasts until the library stops. Null when there is no room.
template <typename Record>
Record* SharedRecordOf(Component component) {
  if (void* existing = ComponentRefconGet(component)) return static_cast<Record*>(existing);
  void* block = AllocateClearedPointer(sizeof(Record));
  if (!block) return nullptr;
  ComponentRefconPut(component, block);
  return new (block) Record();
}

/// As a member of the storage: one use of a shared record that is destroyed with its last use.
template <typename Record>
class SharedRecordUse {
 public:
  SharedRecordUse() = default;
  SharedRecordUse(const SharedRecordUse&) = delete;
  ~SharedRecordUse() {
    if (!counted_ || --counted_->uses > 0) return;
    ComponentRefconPut(self_, nullptr);
    counted_->~Counted();
    ReleasePointer(counted_);
  }

  /// Call once, from Open.
  Error Acquire(ComponentInstance self) {
    self_ = self;
    counted_ = SharedRecordOf<Counted>(self);
    if (!counted_) return Error::kOutOfMemory;
    ++counted_->uses;
    return Error::kNone;
  }

  explicit operator bool() const { return counted_ != nullptr; }
  Record& operator*() const { return counted_->record; }
  Record* operator->() const { return &counted_->record; }

 private:
  struct Counted {
    Record record;
    int32_t uses;
  };

  ComponentInstance self_ = ComponentId::kNone;
  Counted* counted_ = nullptr;
};

}  // namespace hvml
