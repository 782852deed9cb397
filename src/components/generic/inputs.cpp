/*
 * Takes the values that other tracks send to this one and puts them into force. SetSourceSample
 * looks up the type of the input and hands the data to the setter for that type; no data means
 * that the input has ended, and the track's own value applies again. Matrix, clip and graphics
 * mode are held in drawingInputs, the volume factor and the balance flag in the handler itself.
 * When the track references change, the old receivers are let go, new ones are found and the
 * inputs are ended.
 */
#include "components/generic/inputs.h"

#include "components/generic/lending.h"
#include "components/generic/offscreen.h"
#include "components/generic/settings.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"

namespace hvml::generic_handler {
namespace {

using inputs::InputData;

// `wasOpaque` has to be read before the input changes, since Mode() already gives the new mode
// here.
void AnnounceMode(Handler& generic, bool wasOpaque) {
  const ScopedValue announcing(generic.announcingInput, true);
  const GraphicsModeInput mode = generic.Mode();
  media_handler::SetTransferMode(generic.target, mode.mode, &mode.opColor);
  NoteModeChange(generic, wasOpaque);
}

Error SetModeInput(Handler& generic, InputData data) {
  const bool wasOpaque = ModeIsOpaque(generic);
  TRY(generic.drawingInputs.SetMode(data));
  AnnounceMode(generic, wasOpaque);
  return Error::kNone;
}

// Without data the factor is 256, so ending the input brings back the plain volume. The track's
// own volume is passed to SetVolume again only if the factor differs: a second 128 in a row does
// nothing.
Error SetVolumeInput(Handler& generic, InputData data) {
  const int16_t factor = TRY(inputs::ReadOptionalValue<int16_t>(data)).value_or(kUnchangedVolume);
  if (std::exchange(generic.volumeFactor, factor) != factor) SetVolume(generic, generic.volume);
  return Error::kNone;
}

Error SetBalanceInput(Handler& generic, InputData data) {
  const std::optional<int16_t> balance = TRY(inputs::ReadOptionalValue<int16_t>(data));
  const bool hadInput = std::exchange(generic.hasBalanceInput, balance.has_value());
  // An input that is in force does not announce a change to 0.
  if (hadInput ? balance == 0 : !balance) return Error::kNone;
  const ScopedValue announcing(generic.announcingInput, true);
  media_handler::SetBalance(generic.target, balance.value_or(generic.balance));
  return Error::kNone;
}

// Without data the track's own localization is used. The derived handler owns the handle once it
// has accepted it, hence the Take; if it refuses, the handle is freed here and the refusal is not
// reported.
Error SetLocalization(const Handler& generic, InputData data) {
  OwnedHandle localization;
  TRY(data ? HandleFromBytes(data->data(), localization.Out(), data->size())
           : GetTrackSoundLocalization.KeepingError(generic.track, localization.Out()));
  if (!Failed(media_handler::DerivedSetSoundLocalization(generic.target, localization.Get()))) {
    static_cast<void>(localization.Take());
  }
  return Error::kNone;
}

Error SetInput(Handler& generic, int32_t input, InputData data) {
  switch (TRY(generic.inputTypes.Of(input))) {
    case InputType::kMatrix: return generic.drawingInputs.SetMatrix(generic.track, data);
    case InputType::kClip: return generic.drawingInputs.SetClip(generic.track, data);
    case InputType::kVolume: return SetVolumeInput(generic, data);
    case InputType::kBalance: return SetBalanceInput(generic, data);
    case InputType::kGraphicsMode: return SetModeInput(generic, data);
    case InputType::kSoundLocalization: return SetLocalization(generic, data);
    default: return Error::kNone;
  }
}

void EndInputs(Handler& generic) {
  // Both are read before EndAll clears the mode that they depend on.
  const bool wasOpaque = ModeIsOpaque(generic);
  const bool hadMode = generic.drawingInputs.Mode().has_value();
  generic.drawingInputs.EndAll(generic.track);
  if (hadMode) AnnounceMode(generic, wasOpaque);
  SetVolumeInput(generic, std::nullopt);
  SetBalanceInput(generic, std::nullopt);
}

}  // namespace

Error TrackReferencesChanged(Handler& generic) {
  if (!generic.track) return Error::kNone;
  // Goes first, while the list still names the old receivers that have to be flushed.
  DropReceivers(generic);
  if (!generic.Can(kMediaFeedsTracksItself)) {
    generic.receivers = TRY(inputs::FindReceivers(generic.movie, generic.track));
  }
  SetTrackDrawFirst.KeepingError(generic.track, !generic.receivers.empty());
  EndInputs(generic);

  const Error error = media_handler::TrackReferencesUpdated(generic.target);
  // A handler that does not implement the call answers kBadSelector, which is no failure here.
  return error == Error::kBadSelector ? Error::kNone : error;
}

Error SetInputMap(Handler& generic, Handle inputMap) {
  generic.inputTypes.SetMap(inputMap);
  media_handler::SetInputMapReference(generic.target, inputMap);
  return Error::kNone;
}

Error SetSourceSample(Handler& generic, int32_t input, int32_t /*descriptionIndex*/, Handle /*description*/, void* data,
                      int32_t size, const CompletionRecord* completion, Word /*extra1*/, Word /*extra2*/) {
  // The flush mark is a marker and not data, so it is sorted out before DataOf.
  if (data == kFlushInput) return Error::kNone;
  const Error error = SetInput(generic, input, inputs::DataOf(data, size));
  // Also done when the setter failed, so the sender's loan ends either way, and only after the
  // data has been used.
  inputs::GiveBack(completion, error);
  return error;
}

Error GetTransformation(const Handler& generic, int32_t* seed, TransformMatrix3x3* matrix) {
  return generic.drawingInputs.GetTransformation(seed, matrix);
}

Error SetSoundLocalization(const Handler& generic, Handle localization) {
  if (localization) return SetLocalization(generic, BytesOf(localization));
  // Passed on as null; SetLocalization without data would fetch the track's localization instead.
  media_handler::DerivedSetSoundLocalization(generic.target, nullptr);
  return Error::kNone;
}

}  // namespace hvml::generic_handler
