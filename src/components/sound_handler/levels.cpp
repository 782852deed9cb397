/*
 * Keeps the volume, balance and localization of a track in `Handler::levels` and passes them on to
 * its channel. The setters store a value first and then call the matching Send function, which
 * combines it with what other tracks feed in. Such input arrives at SetSourceSample, and TakeInput
 * sorts it by its type. It is kept apart from the track's own volume and balance, so that
 * TrackReferencesChanged can drop it and leave those as they were.
 */
#include "components/sound_handler/levels.h"

#include "components/common/input_values.h"
#include "components/common/receivers.h"
#include "components/sound_handler/channel.h"
#include "hvml/media.h"
#include "hvml/movie_playback.h"

namespace hvml::sound_handler {
namespace {

constexpr int kFullBalance = 128;
constexpr int kFullAmplitude = 255;
constexpr int kFullSideVolume = 256;

constexpr FourCc kSoundInfoLocalization = "3dif"_cc;
constexpr SoundComponentLink kLocalizer = {.key = {.type = "snfx"_cc, .subtype = "snd3"_cc}};
constexpr Localization kDefaultLocalization = {0, 0, 0, 100, -5, -5, 0, 1, 0, 0, 0, 0, 1};

// A balance that is fed in replaces the track's own, even when it is 0; the two are not added.
int BalanceInForce(const Levels& levels) { return levels.balanceInput.value_or(levels.balance); }

/// `away` is how far the balance leans to the other side.
uint16_t SideVolume(int volume, int away) {
  // Computed in 64 bits, because a scaled volume can run into the millions. At volume 200, an
  // `away` of 64 leaves 200 - 64 * 200 / 128 = 100. An input's balance has no range check, so an
  // `away` of 200 comes to -112, which saturates to 0.
  const int64_t side = volume - int64_t{std::max(away, 0)} * volume / kFullBalance;
  // Just 255, the full amplitude, is lifted to 256, the full volume of a side; 254 stays 254.
  return side == kFullAmplitude ? kFullSideVolume : Saturate<uint16_t>(side);
}

void SetVolumeScale(Handler& sound, int16_t scale) {
  if (std::exchange(sound.levels.volumeScale, scale) != scale) SendVolume(sound);
}

void SetBalanceInput(Handler& sound, std::optional<int16_t> balance) {
  const bool hadOne = std::exchange(sound.levels.balanceInput, balance).has_value();
  if (hadOne ? balance != 0 : balance.has_value()) SendBalance(sound);
}

/// What is missing of a short one is zero.
void SetLocalization(Handler& sound, ByteView bytes) {
  // The new value starts as 49 zeros, so nothing of the previous one shows through. Bytes beyond
  // the size of the array are ignored.
  Localization& localization = sound.levels.localization.emplace();
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof localization), reinterpret_cast<uint8_t*>(&localization));
  SendLocalization(sound);
}

void SendDefaultLocalization(const Handler& sound) {
  if (!sound.levels.localizerIsLinked) return;
  SetChannelInfo(sound.channel, kSoundInfoLocalization, ToWords(&kDefaultLocalization));
}

void TakeTrackLocalization(Handler& sound) {
  // Cleared first, so that a track without a localization leaves none stored.
  sound.levels.localization.reset();
  OwnedHandle copy;
  GetTrackSoundLocalization.KeepingError(sound.track, copy.Out());
  copy ? SetLocalization(sound, BytesOf(copy.Get())) : SendDefaultLocalization(sound);
}

Error TakeInput(Handler& sound, int32_t input, inputs::InputData data) {
  switch (TRY(sound.inputTypes.Of(input))) {
    case InputType::kVolume:
      // Input without a value puts the scale back to 256. A failed read returns before the scale
      // is touched.
      SetVolumeScale(sound, TRY(inputs::ReadOptionalValue<int16_t>(data)).value_or(kUnitVolumeScale));
      break;
    case InputType::kBalance: SetBalanceInput(sound, TRY(inputs::ReadOptionalValue<int16_t>(data))); break;
    case InputType::kSoundLocalization: data ? SetLocalization(sound, *data) : TakeTrackLocalization(sound); break;
    default: break;
  }
  return Error::kNone;
}

}  // namespace

void SendVolume(Handler& sound) {
  const Levels& levels = sound.levels;
  // The scale counts in 256ths: volume 256 at scale 128 gives 128. A negative scale turns a
  // positive volume negative, and then the channel is given up.
  const int volume = levels.volume * levels.volumeScale / kUnitVolumeScale;
  if (volume < 0) {
    if (levels.volume > 0) GiveUpChannel(sound);
  } else if (sound.abilities.sixteenBit) {
    const int balance = BalanceInForce(levels);
    // The high word is the right side and the low word the left. Volume 200 at balance 64 sends
    // 200 for the right and 100 for the left.
    Command(sound, kVolumeCommand, 0, Word{SideVolume(volume, -balance)} << 16 | SideVolume(volume, balance));
  } else {
    Command(sound, kAmplitudeCommand, static_cast<int16_t>(std::min(volume, kFullAmplitude)));
  }
}

void SendBalance(Handler& sound) {
  if (!sound.channel) return;
  // With this ability the balance travels inside the volume command. Otherwise it goes out as
  // flags, which tell just the two extremes, -128 and 128, from the rest.
  if (sound.abilities.sixteenBit) return SendVolume(sound);

  uint32_t flags = ChannelFlags(sound);
  if (BalanceInForce(sound.levels) <= -kFullBalance) flags |= kChannelLeftOnly;
  if (BalanceInForce(sound.levels) >= kFullBalance) flags |= kChannelRightOnly;
  Command(sound, kReinitCommand, 0, flags);
}

// `levels.localization` must hold a value by the time the channel is ready for it, as it is
// dereferenced unchecked; SetLocalization sees to that.
void SendLocalization(Handler& sound) {
  Levels& levels = sound.levels;
  if (!sound.channel || sound.managerVersion < kManagerWithClocks) return;
  // The localizer has to be linked before it can be given a position. If linking fails the flag
  // stays false, and the next call tries again.
  if (!levels.localizerIsLinked && Failed(SetChannelInfo(sound.channel, kSoundInfoPreMixer, ToWords(&kLocalizer)))) {
    return;
  }
  levels.localizerIsLinked = true;
  SetChannelInfo(sound.channel, kSoundInfoLocalization, ToWords(&*levels.localization));
}

Error SetVolume(Handler& sound, int16_t volume) {
  sound.levels.volume = volume;
  SendVolume(sound);
  return Error::kNone;
}

Error GetBalance(const Handler& sound, int16_t* balance) {
  Deliver(balance, sound.levels.balance);
  return Error::kNone;
}

Error SetBalance(Handler& sound, int16_t balance) {
  if (std::abs(balance) > kFullBalance) return Error::kBadParameter;
  // Setting the same balance again returns here, so it does not count as a change of the media.
  if (std::exchange(sound.levels.balance, balance) == balance) return Error::kNone;
  CountMediaChange.KeepingError(sound.media);
  SendBalance(sound);
  return Error::kNone;
}

Error SetPlayHints(Handler& sound, uint32_t hints, uint32_t mask) {
  // Bits outside `mask` survive: stored 0x81 with hints 0x02 and mask 0x82 becomes 0x01 | 0x02 =
  // 0x03.
  sound.hints = (sound.hints & ~mask) | (hints & mask);
  if (mask & kPlayHintInterpolates) SendBalance(sound);
  return Error::kNone;
}

Error SetSoundLocalization(Handler& sound, Handle localization) {
  localization ? SetLocalization(sound, BytesOf(localization)) : SendDefaultLocalization(sound);
  return Error::kNone;
}

Error SetInputMap(Handler& sound, Handle inputMap) {
  sound.inputTypes.SetMap(inputMap);
  return Error::kNone;
}

Error TrackReferencesChanged(Handler& sound) {
  SetVolumeScale(sound, kUnitVolumeScale);
  SetBalanceInput(sound, std::nullopt);
  if (sound.levels.localizerIsLinked) TakeTrackLocalization(sound);
  return Error::kNone;
}

Error SetSourceSample(Handler& sound, int32_t input, int32_t /*descriptionIndex*/, Handle /*description*/, void* data,
                      int32_t size, const CompletionRecord* completion, Word, Word) {
  if (data == kFlushInput) return Error::kNone;
  // The outcome is kept rather than returned at once, so that the data is given back after a
  // failure too, and not before it has been read.
  const Error outcome = TakeInput(sound, input, inputs::DataOf(data, size));
  inputs::GiveBack(completion);
  return outcome;
}

}  // namespace hvml::sound_handler
