// Sharing the instances of output devices. All of it is under the sound lock.
#pragma once

#include "core/handles.h"
#include "hvml/sound.h"
#include "sound/sound_lock.h"
#include "support/result.h"

namespace hvml::sound {

enum class DeviceUse { kAsking, kPlaying };

/// One use of a device's instance, which is closed with its last use.
class DeviceLink : Pinned {
 public:
  ~DeviceLink();

  /// None stands for the default device.
  Error Open(Component device, DeviceUse use);

  /// Makes a component call. Other threads may take the sound lock meanwhile, if the device is not the library's own.
  Error Send(const auto& call, auto... arguments) const {
    if (shared_->takesSoundLock) return call(shared_->instance, arguments...);
    const CallOut callOut;
    return call(shared_->instance, arguments...);
  }

  /// Waits until no thread is inside such a call. The caller's must not be.
  static void AwaitCalls();

  bool operator==(const DeviceLink& other) const { return shared_ == other.shared_; }

  struct Shared {
    Component component;
    ComponentInstance instance;
    bool takesSoundLock;
    bool prepared;
    int uses;
  };

 private:
  class [[nodiscard]] CallOut {
   public:
    CallOut();
    ~CallOut();

   private:
    std::optional<SoundUnlock> unlock_;
  };

  Shared* shared_ = nullptr;
};

bool IsOwnDevice(const ComponentKey& key);

}  // namespace hvml::sound
