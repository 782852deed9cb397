// The media's stored form, changes to its samples, and what can be asked about it.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

// Replaces the handler's video flags and track mode with the stored ones.
Error ReadMediaInformation(Handler& video, AtomReadStream* stream, Media media);
Error WriteMediaInformation(Handler& video, AtomWriteStream* stream);
// Both conversions work in place and refuse a handle too short for an ImageDescription.
Error DescriptionToHostOrder(Handle description);
Error DescriptionToFileOrder(Handle description);

// Both ways of appending clear dataSize in the caller's own description, even if the delegate then
// fails.
Error AppendSampleReference(Handler& video, int32_t dataOffset, int32_t size, int32_t durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, int32_t* time);
Error AppendSampleReferences(Handler& video, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                             int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used);
// The decoder is closed even when the new description is refused.
Error SetSampleDescription(Handler& video, int32_t index, Handle description);

// The last result arrives through `status`; the call itself returns kNone.
Error GetStatus(const Handler& video, int32_t* status);
// Above 1 when the codec is faster than the media needs.
Error GetRateEstimate(const Handler& video, Fixed* rate);
Error GetChunkSizes(const Handler& video, int32_t* minimum, int32_t* maximum);
Error HasCharacteristic(FourCc characteristic, Flag* has);
Error GetMediaTypeName(const Handler& video, PString* name, uint32_t flags, int32_t* language);
Error ResetFrameCount(Handler& video);
// Frames shown per second since the last ResetFrameCount.
Fixed FrameRateEstimate(Handler& video);

}  // namespace hvml::video_handler
