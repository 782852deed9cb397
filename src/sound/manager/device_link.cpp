/*
 * Keeps one instance of each output device in gDevices and counts the links that use it. Open
 * finds or opens the instance, prepares it for its first playing use and sends it any volume that
 * was waiting; the last link to go closes it. Around calls to foreign devices, CallOut releases
 * the sound lock and keeps the count that AwaitCalls watches.
 */
#include "sound/manager/device_link.h"

#include <list>

#include "sound/manager/manager.h"
#include "sound/opening.h"

namespace hvml::sound {
namespace {

// A list, because links keep pointers to its elements while others come and go.
std::list<DeviceLink::Shared> gDevices;
int gCallsOut = 0;

std::optional<uint32_t> TakePendingVolume() {
  const Result<SoundGlobals*> globals = Globals();
  return globals ? std::exchange((*globals)->pendingHardwareVolume, std::nullopt) : std::nullopt;
}

Result<DeviceLink::Shared*> FindOrOpen(Component device) {
  const auto found = std::ranges::find(gDevices, device, &DeviceLink::Shared::component);
  if (found != gDevices.end()) return &*found;
  const ComponentInstance instance = OpenInstanceOrZero(device);
  if (instance == ComponentId::kNone) return Error::kCannotOpenHandler;
  return &gDevices.emplace_back(device, instance, IsOwnDevice(KeyOf(device)));
}

}  // namespace

bool IsOwnDevice(const ComponentKey& key) {
  return key.manufacturer == kOwnManufacturer && (key.subtype == kWaveOutDevice || key.subtype == kDirectSoundDevice);
}

DeviceLink::CallOut::CallOut() {
  // Changed only while the lock is held: before it is released here, and after it is retaken in
  // the destructor.
  ++gCallsOut;
  unlock_.emplace();
}

DeviceLink::CallOut::~CallOut() {
  unlock_.reset();
  --gCallsOut;
}

void DeviceLink::AwaitCalls() {
  while (gCallsOut > 0) Doze();
}

Error DeviceLink::Open(Component device, DeviceUse use) {
  const ResourceFileKeeper keeper;
  if (device == Component::kNone) TRY(GetDefaultOutputDevice(&device));
  shared_ = TRY(FindOrOpen(device));
  // Counted before anything can fail, so that the destructor closes an instance opened just for
  // this link.
  ++shared_->uses;

  if (use == DeviceUse::kPlaying && !shared_->prepared) {
    TRY(Send(PrepareOutput, 0));
    shared_->prepared = true;
  }
  if (const std::optional<uint32_t> volume = TakePendingVolume()) {
    Send(ChangeInfo, SoundSourceId::kNone, kSoundInfoHardwareVolume, *volume);
  }
  return Error::kNone;
}

DeviceLink::~DeviceLink() {
  if (!shared_ || --shared_->uses > 0) return;
  const ComponentInstance instance = shared_->instance;
  // Taken off the list before the lock is released, so that no other thread can find an instance
  // that is closing.
  gDevices.remove_if([this](const Shared& device) { return &device == shared_; });
  // Any device waits for its feeder as it closes.
  SoundUnlock unlock;
  CloseInstance(instance);
}

}  // namespace hvml::sound
