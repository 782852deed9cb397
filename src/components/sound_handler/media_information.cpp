/*
 * Stores the sound track's own part of the media information, the balance and some fields kept for
 * writing back, and answers questions about the media as a whole. Reading, writing and comparing
 * go through the delegate handler, and this code adds what is particular to sound. The balance
 * read here lands in the same `levels` that the channel's volume is made from.
 */
#include "components/sound_handler/media_information.h"

#include "components/common/media_information_atom.h"
#include "components/common/media_type_names.h"
#include "components/sound_handler/levels.h"
#include "components/sound_handler/sample_table.h"
#include "hvml/atom_streams.h"
#include "support/atoms.h"
#include "support/fixed_point.h"

namespace hvml::sound_handler {
namespace {

constexpr FourCc kSoundHeaderAtom = "smhd"_cc;
constexpr size_t kSoundHeaderBytes = 8;

Error ReadSoundHeader(AtomReadStream* stream, void* handler) {
  Handler& sound = *static_cast<Handler*>(handler);
  uint8_t bytes[kSoundHeaderBytes];
  TRY(ReadAtomBodyBytes.KeepingError(stream, bytes, sizeof bytes));

  ByteReader body(bytes);
  // Checked before anything is stored, so a header of another version leaves the handler's fields
  // untouched.
  if (const uint8_t version = body.U8(); version != 0) return Error::kInvalidMovieData;
  sound.storedFlags = body.U24();
  // Assigned directly and not through SetBalance, so that reading a movie neither counts as a
  // change of its media nor sends a command.
  sound.levels.balance = body.I16();
  sound.storedReserve = body.I16();
  return Error::kNone;
}

Error WriteSoundHeader(const Handler& sound, AtomWriteStream* stream) {
  ByteWriter out;
  {
    const AtomScope atom(out, kSoundHeaderAtom);
    // One long holds both version and flags. The flags were read as 24 bits, which leaves the
    // version's byte 0, as ReadSoundHeader demands.
    out.U32(sound.storedFlags);
    out.I16(sound.levels.balance);
    out.I16(sound.storedReserve);
  }
  return WriteAtomBytes(stream, out);
}

/// The whole part of the rate of each of a handler's descriptions.
Result<Buffer<uint32_t>> SampleRatesOf(ComponentInstance handler) {
  int32_t count = 0;
  TRY(media_handler::CountSampleDescriptions(handler, &count));
  // One handle serves for all descriptions, each overwriting the last. Their indices start at 1.
  const OwnedHandle description(AllocateHandle(0));
  Buffer<uint32_t> rates;
  for (int32_t index = 1; index <= count; ++index) {
    TRY(media_handler::GetSampleDescription(handler, index, description.Get()));
    if (!rates.Push(ReadFields(BytesOf(description.Get())).sampleRate / kFixedOne)) return Error::kOutOfMemory;
  }
  return rates;
}

bool SoundsAlike(const Handler& sound, ComponentInstance other) {
  int16_t balance = 0;
  // A handler that cannot tell its balance is not held to differ by it.
  if (!Failed(media_handler::GetBalance(other, &balance)) && balance != sound.levels.balance) return false;
  const auto ours = SampleRatesOf(sound.target);
  const auto theirs = SampleRatesOf(other);
  if (!ours || !theirs) return false;
  // Each of our rates must equal all of theirs. Ours {44100} against {44100, 44100} counts 2 of 2
  // and matches; against {44100, 22050} it counts 1 of 2 and does not. If either side has no
  // descriptions, the test passes.
  return std::ranges::all_of(
      *ours, [&](uint32_t rate) { return std::cmp_equal(std::ranges::count(*theirs, rate), theirs->size()); });
}

}  // namespace

Error ReadMediaInformation(Handler& sound, AtomReadStream* stream, Media media) {
  const AtomDispatchEntry header = {kSoundHeaderAtom, kAtomAtMostOnce | kAtomRequired, ReadSoundHeader, &sound};
  return media_handler::MediaInformationWithExtras(sound.delegate, stream, media, 1, &header);
}

Error WriteMediaInformation(const Handler& sound, AtomWriteStream* stream) {
  return WriteMediaInformationAtom(sound.delegate, stream, [&] { return WriteSoundHeader(sound, stream); });
}

Error DescriptionToHostOrder(Handle description) {
  SwapDescriptionToHost(BytesOf(description));
  return Error::kNone;
}

Error DescriptionToFileOrder(Handle description) {
  SwapDescriptionToFile(BytesOf(description));
  return Error::kNone;
}

Error CompareMedia(const Handler& sound, Flag* equal, Media other, ComponentInstance otherHandler) {
  Flag alike = false;
  const Error error = media_handler::CompareMedia(sound.delegate, &alike, other, otherHandler);
  // A failure of the delegate is delivered as "not equal", not returned as an error, and the other
  // handler is then not asked for its rates.
  Deliver(equal, !Failed(error) && alike && SoundsAlike(sound, otherHandler));
  return Error::kNone;
}

Error CopySettingsFrom(Handler& sound, Media /*other*/, ComponentInstance otherHandler) {
  int16_t balance = 0;
  // If the other handler has no balance to give, ours stays as it is.
  TRY(media_handler::GetBalance(otherHandler, &balance));
  return SetBalance(sound, balance);
}

Error GetRateEstimate(const Handler& sound, Fixed* rate) {
  // Delivered first, so that the caller has a 0 if one of the next two steps fails.
  Deliver(rate, 0);
  TRY(ask::Target<int32_t>(sound, media_handler::CountSamples));
  // A rate up to the reference gives 1, and a rate of 0 also ends there, short of the division.
  // Twice the reference gives 0.5.
  const SoundRate sampleRate = TRY(DescriptionFieldsNumbered(sound, 1)).sampleRate;
  // Halved, both rates are positive as a Fixed.
  Deliver(rate,
          sampleRate > kSoundReferenceRate ? math::DivideFixed(kSoundReferenceRate / 2, sampleRate / 2) : kFixedOne);
  return Error::kNone;
}

Error GetOutputWord(const Handler& sound, int32_t* leadTime) {
  // As many units as the media's time scale has in a second, so the lead is one second.
  Deliver(leadTime, sound.mediaScale);
  return Error::kNone;
}

Error HasCharacteristic(FourCc characteristic, Flag* has) {
  Deliver(has, characteristic == kAudibleCharacteristic);
  return Error::kNone;
}

Error GetMediaTypeName(const Handler& sound, PString* name, uint32_t /*flags*/, int32_t* language) {
  return ReadMediaTypeName(sound.self, MediaTypeName::kSound, name, language);
}

}  // namespace hvml::sound_handler
