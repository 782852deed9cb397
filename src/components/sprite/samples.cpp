/*
 * Brings the sprites to the state of a media time. TakeOnSamples finds the sample for the time,
 * and MoveToSample loads its key frame if that is another one, makes a stage if there is none,
 * builds the sprites and applies samples to them. The key sample stays loaded as long as its
 * sprites, which point into its bytes, while lastSample changes with the sample applied.
 * DisposeSprites sets sampleInForce to 0, and that makes MoveToSample build again.
 */
#include "components/sprite/samples.h"

#include "components/common/ask_target.h"
#include "components/sprite/slots.h"
#include "components/sprite/stage.h"
#include "support/stored_records.h"

namespace hvml::sprite_handler {
namespace {

/// A sample whose decompressor cannot be opened has no effect, and is no failure.
constexpr Error kNoDecompressor = Error::kNoSuchHandler;

/// The previous sample is given up if the sample cannot be borrowed beside it.
Result<Sample> LoadSample(Handler& handler, int32_t number, void (*dropPrevious)(Handler&)) {
  void* data = nullptr;
  int32_t size = 0;
  int32_t descriptionIndex = 0;
  const auto borrow = [&] {
    return media_handler::BorrowSampleData(handler.delegate, number, &data, &size, &descriptionIndex);
  };
  if (Failed(borrow())) {
    dropPrevious(handler);
    TRY(borrow());
  }
  // The loan is in the sample from here on, so each early return below gives it back.
  Sample sample = {number, ByteView(static_cast<const uint8_t*>(data), size), {handler.delegate, number}};

  const Handle description = TRY(ask::Target<Handle>(handler, media_handler::GetDescriptionHandle, descriptionIndex));
  if (const FourCc subtype = atom_samples::DecompressorOf(BytesOf(description))) {
    if (Failed(handler.decompressor.Open(subtype))) return kNoDecompressor;
    sample.decompressed = TRY(handler.decompressor.Decompress(sample.bytes));
    // The view in bytes needs a block that does not move. The loan can end below, because the view
    // no longer points into the borrowed data.
    LockHandle(sample.decompressed.Get());
    sample.bytes = BytesOf(sample.decompressed.Get());
    sample.loan = {};
  }
  TRY(atom_samples::Check(sample.bytes));
  return sample;
}

void DropKeyFrame(Handler& handler) {
  // The sprites go first, since they use the descriptions and the image data that are released
  // after them.
  DisposeSprites(handler);
  for (const ImageDescriptionHandle description : std::exchange(handler.imageDescriptions, {})) {
    if (description) ReleaseHandle(description);
  }
  handler.keyFrame = {};
  handler.keySample = {};
}

Error CopyImageDescriptions(Handler& handler) {
  const Buffer<StoredImage>& images = handler.keyFrame.images;
  if (!handler.imageDescriptions.Resize(images.size())) return Error::kOutOfMemory;
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].description.empty()) continue;
    Handle copy = nullptr;
    TRY(HandleFromBytes(images[i].description.data(), &copy, images[i].description.size()));
    SwapImageDescriptionToHost(BytesOf(copy));
    handler.imageDescriptions[i] = copy.As<ImageDescription>();
  }
  return Error::kNone;
}

Error LoadKeyFrame(Handler& handler, int32_t number) {
  Sample sample = TRY(LoadSample(handler, number, DropSamples));
  DropKeyFrame(handler);
  // The key sample is stored only once it has been read. After a failure its number is still 0, so
  // the key frame counts as not loaded.
  handler.keyFrame = TRY(ReadKeyFrame(AtomTree(sample.bytes)));
  handler.keySample = std::move(sample);
  if (handler.keyFrame.HasBackgroundSprite() != bool{handler.stage.background}) DisposeStage(handler);
  return CopyImageDescriptions(handler);
}

/// The first sample stands in where no key frame comes before.
Result<int32_t> KeyFrameOf(const Handler& handler, int32_t sample) {
  return std::max(TRY(ask::SyncSamplesOf(handler, sample, true)).previous, 1);
}

Error ApplySampleNumbered(Handler& handler, int32_t number) {
  if (number == handler.keySample.number) {
    ApplySample(handler, AtomTree(handler.keySample.bytes));
  } else {
    // Only the last sample may be dropped to make room, because the sprites still show images out
    // of the key sample.
    handler.lastSample = TRY(LoadSample(handler, number, [](Handler& same) { same.lastSample = {}; }));
    ApplySample(handler, AtomTree(handler.lastSample.bytes));
  }
  handler.sampleInForce = number;
  return Error::kNone;
}

Error MoveToSample(Handler& handler, int32_t sample) {
  const int32_t key = TRY(KeyFrameOf(handler, sample));
  if (key != handler.keySample.number) TRY(LoadKeyFrame(handler, key));
  if (!handler.stage.world) TRY(MakeStage(handler));

  const bool isCumulative = handler.properties.format == SampleFormat::kCumulative;
  // Cumulative samples build on each other, so going back means starting at the key frame. With
  // key frame 5 and sample 8 in force, a move to 6 rebuilds, sets 5 in force and applies 6; a move
  // from 6 to 8 applies 7 and 8. Other formats apply the wanted sample alone.
  if (handler.sampleInForce == 0 || (isCumulative && sample < handler.sampleInForce)) {
    TRY(BuildSprites(handler));
    handler.sampleInForce = key;
  }
  if (!isCumulative) return ApplySampleNumbered(handler, sample);
  while (handler.sampleInForce < sample) TRY(ApplySampleNumbered(handler, handler.sampleInForce + 1));
  return Error::kNone;
}

}  // namespace

Error TakeOnSamples(Handler& handler, TimeValue mediaTime) {
  // Dropping sets timeInForce to kNoTime, so the next line returns with no sprites left.
  if (mediaTime == kNoTime) DropSamples(handler);
  if (mediaTime == handler.timeInForce) return Error::kNone;

  const int32_t sample = TRY(ask::SampleAt(handler, mediaTime)).sample;
  const Error error = sample == handler.sampleInForce ? Error::kNone : MoveToSample(handler, sample);
  if (Failed(error) && error != kNoDecompressor) {
    DropSamples(handler);
    return error;
  }
  // The time is also recorded after kNoDecompressor, so the sample is not tried again for the same
  // time.
  handler.timeInForce = mediaTime;
  return Error::kNone;
}

void DropSamples(Handler& handler) {
  DropKeyFrame(handler);
  handler.lastSample = {};
}

}  // namespace hvml::sprite_handler
