// The choice of output device, and its volume.
#include "hvml/features.h"
#include "sound/channels/channels.h"
#include "sound/manager/device_link.h"
#include "sound/manager/manager.h"
#include "sound/manager/preferences.h"
#include "sound/opening.h"
#include "support/byte_reader.h"

namespace hvml::sound {
namespace {

constexpr FourCc kChoiceType = "odev"_cc;
constexpr std::string_view kChoiceName = "Output Device";
constexpr uint32_t kVolumeNotSet = 0xFFFFFFFF;

#pragma pack(push, 2)
// Stored byte for byte as a preference, so its layout is a file format: 4 bytes of version, 20 of
// key and 256 of name.
struct DeviceChoice {
  uint32_t version;
  ComponentKey key;
  PString name;
};
static_assert(sizeof(DeviceChoice) == 280);
#pragma pack(pop)

Result<DeviceChoice> Describe(Component device) {
  DeviceChoice choice = {.version = kSoundManagerVersion};
  const OwnedHandle name(AllocateHandle(0));
  if (!name) return Error::kOutOfMemory;
  TRY(DescribeComponent(device, &choice.key, name.Get(), nullptr, nullptr));
  choice.name.Assign(ByteReader(BytesOf(name.Get())).PString());
  return choice;
}

std::optional<DeviceChoice> LoadChoice() {
  const Result<OwnedHandle> stored = LoadPreference(kChoiceType, kChoiceName);
  if (!stored) return std::nullopt;
  const ByteView bytes = BytesOf(stored->Get());
  DeviceChoice choice = {};
  // A short record leaves the rest of the choice zero, and a long one is cut off.
  std::copy_n(bytes.data(), std::min(bytes.size(), sizeof choice), reinterpret_cast<uint8_t*>(&choice));
  // The name begins at byte 24 with its length, so a name of 5 characters needs 24 + 1 + 5 = 30
  // bytes; 29 are refused.
  if (bytes.size() <= offsetof(DeviceChoice, name) + choice.name.length) return std::nullopt;
  return choice;
}

Component FindChosen(const DeviceChoice& choice) {
  const ComponentKey key = {kSoundOutputDeviceType, choice.key.subtype, choice.key.manufacturer};
  for (Component next = Component::kNone; (next = NextMatchingComponent(next, &key)) != Component::kNone;) {
    const Result<DeviceChoice> found = Describe(next);
    // Several devices may share a subtype and manufacturer, so the name decides. A device that
    // cannot be described is passed over.
    if (found && found->key.subtype == key.subtype && found->name.View() == choice.name.View()) return next;
  }
  return Component::kNone;
}

Component FindUsual() {
  int32_t subtype = 0;
  // The value of this feature is itself the subtype of the device to look for.
  GetSelectorValue(kSoundHardwareFeature, &subtype);
  const ComponentKey key = {kSoundOutputDeviceType, static_cast<FourCc>(subtype), kOwnManufacturer};
  return NextMatchingComponent(Component::kNone, &key);
}

/// Opens the device for the call unless a channel has it open.
Error WithDevice(Component device, auto use) {
  // Declared before the link, so that the link is destroyed first, while the shared device list is
  // still locked.
  SoundLock lock;
  DeviceLink link;
  // Asking does not prepare the device for output.
  TRY(link.Open(device, DeviceUse::kAsking));
  return use(link);
}

Error RememberDefault(Component device) {
  SoundLock lock;
  SoundGlobals& globals = *TRY(Globals());
  globals.defaultDevice = device;
  // Otherwise a volume set while the old default was in force would go to the next device opened.
  globals.pendingHardwareVolume.reset();
  return Error::kNone;
}

}  // namespace

Error GetDefaultOutputDevice(Component* device) {
  SoundLock lock;
  // A reference, so the assignment below stores the answer for later calls. While it stays kNone,
  // each call searches again.
  Component& known = TRY(Globals())->defaultDevice;
  if (known == Component::kNone) {
    const std::optional<DeviceChoice> choice = LoadChoice();
    known = choice ? FindChosen(*choice) : FindUsual();
  }
  // A chosen device that is missing may yet be registered, so its stand-in is not remembered.
  *device = known != Component::kNone ? known : FindUsual();
  return *device == Component::kNone ? Error::kNoSoundOutputDevice : Error::kNone;
}

Error SetDefaultOutputDevice(Component device) {
  // Described before anything changes, so that a device that cannot be described leaves the
  // default alone.
  const DeviceChoice choice = TRY(Describe(device));
  // Takes effect before the choice is stored; if storing fails, the new default still holds for as
  // long as the globals do.
  TRY(RememberDefault(device));
  return StoreRecordPreference(kChoiceType, kChoiceName, choice);
}

Error GetOutputDeviceInfo(Component device, FourCc selector, void* value) {
  return WithDevice(device, [&](const DeviceLink& link) {
    // A thread that asks whether the device plays a sound whose start it holds would find it never playing: it starts
    // what it holds first, all together still.
    if (selector == kSoundInfoHardwareBusy && HoldsStartOn(link)) StartHeldBlocks();
    return link.Send(QueryInfo, SoundSourceId::kNone, selector, value);
  });
}

Error SetOutputDeviceInfo(Component device, FourCc selector, Word value) {
  return WithDevice(
      device, [&](const DeviceLink& link) { return link.Send(ChangeInfo, SoundSourceId::kNone, selector, value); });
}

Error GetHardwareVolume(uint32_t* volume) {
  return GetOutputDeviceInfo(Component::kNone, kSoundInfoHardwareVolume, volume);
}

Error SetHardwareVolume(uint32_t volume) {
  // With a channel open the volume goes to the default device at once. Otherwise it waits in the
  // globals until DeviceLink::Open sends it, and a second call before then replaces it.
  if (CountChannels() > 0) return SetOutputDeviceInfo(Component::kNone, kSoundInfoHardwareVolume, volume);
  SoundLock lock;
  TRY(Globals())->pendingHardwareVolume = volume;
  return Error::kNone;
}

Error GetDefaultOutputVolume(uint32_t* volume) {
  SoundLock lock;
  *volume = TRY(Globals())->defaultOutputVolume;
  return Error::kNone;
}

Error SetDefaultOutputVolume(uint32_t volume) {
  SoundLock lock;
  // The marker for no setting is never stored: it becomes full volume.
  TRY(Globals())->defaultOutputVolume = volume == kVolumeNotSet ? kFullOutputVolume : volume;
  return Error::kNone;
}

}  // namespace hvml::sound
