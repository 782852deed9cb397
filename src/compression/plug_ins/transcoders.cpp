/*
 * Converts compressed frames from one codec type to another through a transcoder component.
 * Opening picks a target type if the caller names none, opens a matching component and starts it
 * on the source description; the record then carries that instance to the frame calls. Frames are
 * transcoded and released through the same instance, and closing ends the transcode before the
 * instance goes.
 */
#include "compression/plug_ins/transcoders.h"

#include "compression/descriptions/descriptions.h"
#include "compression/search/codec_search.h"
#include "core/handles.h"
#include "hvml/components.h"

namespace hvml {

struct TranscoderRecord {
  FourCc tag = kTranscoderComponentType;
  ComponentInstance instance = ComponentInstance::kNone;
};

namespace compression {
namespace {

/// The first type that `source` can be turned into and that can be decompressed.
Result<FourCc> DecodableTargetOf(FourCc source) {
  const ComponentKey key = {kTranscoderComponentType, source};
  // The walk starts from an empty component and hands each match back in to get the next; an empty
  // result ends it.
  for (Component each = {}; (each = NextMatchingComponent(each, &key)) != Component{};) {
    ComponentKey found = {};
    DescribeComponent(each, &found, nullptr, nullptr, nullptr);
    if (found.manufacturer == 0) break;
    if (OpenCodec(kFirstCodec, {found.manufacturer, CodecSide::kDecompressor})) return found.manufacturer;
  }
  return Error::kNoSuchHandler;
}

Result<ComponentInstance> OpenComponentBetween(FourCc source, FourCc target) {
  const ComponentKey key = {kTranscoderComponentType, source, target};
  // The error tells two cases apart: this one stays if nothing matches, while kCannotOpenHandler
  // means that matches exist but none would open.
  Error failure = Error::kNoSuchHandler;
  for (Component each = {}; (each = NextMatchingComponent(each, &key)) != Component{};) {
    if (const ComponentInstance instance = OpenInstanceOrZero(each); instance != ComponentInstance::kNone)
      return instance;
    failure = Error::kCannotOpenHandler;
  }
  return failure;
}

/// A transcoder that copies the source's description leaves the name of the wrong codec in it.
void NameAfterCodec(ImageDescriptionHandle description, const ImageDescription& source, FourCc codecType) {
  // Only a name that equals the source's over the whole field is replaced, so a name the
  // transcoder set itself stays. If the codec lookup fails, the old name stays too.
  if (!ViewOf(description) || std::memcmp(&(*description)->name, &source.name, sizeof source.name) != 0) return;
  CodecInfoRecord info;
  if (!Failed(hvml::CodecInfoFromCache(kFirstCodec, codecType, false, &info))) (*description)->name = info.codecName;
}

}  // namespace

Error OpenTranscoder(Transcoder* transcoder, ImageDescriptionHandle source, FourCc wantedType,
                     ImageDescriptionHandle* description, const uint8_t* data, int32_t bufferSize) {
  if (description) *description = nullptr;
  if (!transcoder || !source || !description) return Error::kBadParameter;
  *transcoder = nullptr;

  // A copy of the header, so that the source's type and name are still at hand for NameAfterCodec
  // once the transcode has begun.
  const ImageDescription image = TRY(ViewOf(source)).Header();
  if (wantedType == 0) wantedType = TRY(DecodableTargetOf(image.codecType));
  const ComponentInstance instance = TRY(OpenComponentBetween(image.codecType, wantedType));

  Owned<Transcoder, CloseTranscoder> opened(NewObject<TranscoderRecord>());
  if (!opened) {
    // Nothing owns the instance until the record holds it, so it is closed by hand here; later
    // failures close it through CloseTranscoder.
    CloseInstance(instance);
    return Error::kOutOfMemory;
  }
  opened.Get()->instance = instance;

  TRY(transcoding::BeginTranscode(instance, source, description, data, bufferSize));
  NameAfterCodec(*description, image, wantedType);
  *transcoder = opened.Take();
  return Error::kNone;
}

Error CloseTranscoder(Transcoder transcoder) {
  if (!transcoder) return Error::kBadParameter;
  transcoding::EndTranscode(transcoder->instance);
  CloseInstance(transcoder->instance);
  DisposeObject(transcoder);
  return Error::kNone;
}

Error TranscodeFrame(Transcoder transcoder, const uint8_t* data, int32_t bufferSize, uint8_t** frame,
                     int32_t* frameSize) {
  if (!transcoder || !data || !frame) return Error::kBadParameter;
  return transcoding::TranscodeData(transcoder->instance, data, bufferSize, frame, frameSize);
}

Error ReleaseTranscodedFrame(Transcoder transcoder, uint8_t* frame) {
  // The frame goes back to the instance that handed it out, so release it before closing the
  // transcoder.
  if (!transcoder || !frame) return Error::kBadParameter;
  return transcoding::DisposeTranscodedData(transcoder->instance, frame);
}

}  // namespace compression
}  // namespace hvml
