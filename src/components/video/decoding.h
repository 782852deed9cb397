// The decompression sequence, and giving it frames. A track that feeds others gives its frames to them instead.
#pragma once

#include "components/video/chunk_buffers.h"

namespace hvml::video_handler {

/// The frames in the codec's own memory had to go before the sequence could; the next service opens a new one.
inline constexpr Error kSequenceNotReopened{1234};

/// When the codec is to show a frame.
struct Showing {
  TimeValue time;
  TimeValue duration;
};

/// The sample table's own handle.
Result<ImageDescriptionHandle> DescriptionNumbered(const Handler& video, int32_t index);

Rect ImageRectOf(ImageDescriptionHandle description);

/// Maps an image onto the track's rectangle, and that into the port.
TransformMatrix3x3 MatrixForImage(const Handler& video, const Rect& image);

CodecSetting CodecSettingFor(const Handler& video, FourCc codecType);

/// The SequenceCallerFlags that the play hints ask for.
uint16_t BaseFrameFlags(const Handler& video);

/// Has a sequence open that takes frames of this description. `frame` is the first of them.
Error PrepareSequenceFor(Handler& video, int32_t descriptionIndex, ByteView frame);
void CloseDecoder(Handler& video);

// These pass the handler's settings on to the sequence, if there is one.
void UpdateSequenceMatrix(Handler& video);
void UpdateSequenceMatte(Handler& video);
void UpdateSequenceMode(Handler& video);
void UpdateSequenceFlags(Handler& video);

/// Decodes a frame at once, and answers its FrameOutFlags.
Result<uint16_t> DecodeSample(Handler& video, int32_t sample, const SampleData& data, uint16_t flags,
                              TimeValue duration = 0);

/// Decodes a frame whose data is there: at once, or at its showing. The codec's report tells when that is over.
Error DecodeScheduledFrame(Handler& video, ScheduledFrame& frame, uint16_t flags, std::optional<Showing> showing = {});

/// Shows the pending frame, if it is this one and the image buffer still holds it.
bool ShowFromBuffer(Handler& video, int32_t sample);

}  // namespace hvml::video_handler
