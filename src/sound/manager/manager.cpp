/*
 * Holds the sound manager's global state and starts, stops and answers queries about the manager
 * as a whole. InitSoundManagerGlobals creates the state and publishes its address in low memory;
 * until then, and after ReleaseSoundCaches, Globals fails and so do the calls built on it.
 * StopSoundManager abandons the channels first, then closes the library's devices, and releases
 * the state last.
 */
#include "sound/manager/manager.h"

#include "core/low_memory/low_memory.h"
#include "hvml/low_memory.h"
#include "media/time/callbacks.h"
#include "sound/channels/channels.h"
#include "sound/formats/formats.h"
#include "sound/input/input.h"
#include "sound/manager/device_link.h"
#include "sound/opening.h"

namespace hvml::sound {
namespace {

constexpr int16_t kFullLoad = 100;
constexpr int16_t kLoadPerChannel = 7;
constexpr Word kSynthesizerVersion = 0x30000;
constexpr uint32_t kSampledSoundInitFlags = 0x07CF;
constexpr uint32_t kOtherInitFlags = 0x008F;

std::optional<SoundGlobals> gGlobals;

void PublishGlobals() {
  if (gLowMemory.extensionGlobals) gLowMemory.extensionGlobals->soundGlobals = gGlobals ? &*gGlobals : nullptr;
}

}  // namespace

Result<SoundGlobals*> Globals() {
  if (!gGlobals) return Error::kSoundHardwareUnavailable;
  return &*gGlobals;
}

Error InitSoundManagerGlobals() {
  SoundLock lock;
  // Starting again keeps the settings already made.
  if (!gGlobals) gGlobals.emplace();
  PublishGlobals();
  media::SetHeldStartsRelease(StartHeldBlocks);
  return Error::kNone;
}

Error ReleaseSoundCaches() {
  SoundLock lock;
  ForgetCompressions();
  gGlobals.reset();
  // Published again, so that low memory does not keep the address of the destroyed state.
  PublishGlobals();
  return Error::kNone;
}

void StopSoundManager() {
  media::SetHeldStartsRelease(nullptr);
  StopWatchingHeldStarts();
  AbandonChannels();
  // A host may have opened devices of its own accord.
  for (const FourCc subtype : {kDirectSoundDevice, kWaveOutDevice}) {
    const ComponentKey key = {kSoundOutputDeviceType, subtype, kOwnManufacturer};
    CloseInstancesThenUnregister(NextMatchingComponent(Component::kNone, &key));
  }
  ReleaseSoundCaches();
}

// Unlike a stop, this leaves gGlobals as it is and does not go through channels or devices.
void ForgetSoundManager() {
  ForgetCompressions();
  ForgetRecording();
}

Error AnswerSoundControlQuery(uint16_t synthesizer, SoundCommand* query) {
  const uint32_t allowed = synthesizer == kSampledSoundSynthesizer ? kSampledSoundInitFlags : kOtherInitFlags;
  switch (query->command) {
    // Yes only if no flag outside the allowed set is asked for: against 0x008F, 0x0003 passes and
    // 0x0100 does not.
    case kAvailableQuery: query->param1 = (query->param2 & ~allowed) == 0; break;
    case kVersionQuery: query->param2 = kSynthesizerVersion; break;
    // The load with one more channel open: with 3 open, (3 + 1) × 7 = 28.
    case kTotalLoadQuery: query->param1 = static_cast<int16_t>((CountChannels() + 1) * kLoadPerChannel); break;
    case kLoadQuery: query->param1 = kLoadPerChannel; break;
    default: return Error::kBadParameter;
  }
  return Error::kNone;
}

Error QueryManagerInfo(int16_t size, SoundManagerStatus* status) {
  // The caller's size must match exactly, since the whole structure is written.
  if (size != sizeof *status) return Error::kBadParameter;
  const int16_t channels = CountChannels();
  *status = {kFullLoad, channels, static_cast<int16_t>(channels * kLoadPerChannel)};
  return Error::kNone;
}

Error GetSoundGlobalWord(uint16_t* value) {
  SoundLock lock;
  *value = TRY(Globals())->optionWord;
  return Error::kNone;
}

Error SetSoundGlobalWord(uint16_t value) {
  SoundLock lock;
  TRY(Globals())->optionWord = value;
  return Error::kNone;
}

}  // namespace hvml::sound
