// What other tracks feed into this one: images for the codec, and a matrix, a clip or a graphics mode.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// Ends every input, and gives back what its sender has lent it.
Error SetInputMap(Handler& video, Handle inputMap);

Error SetSourceSample(Handler& video, int32_t input, int32_t descriptionIndex, Handle description, void* data,
                      int32_t size, const CompletionRecord* completion, Word extra1, Word extra2);
Error QueueSourceSample(Handler& video, int32_t input, int32_t descriptionIndex, Handle description, void* data,
                        int32_t size, const CompletionRecord* completion, const FrameTimeRecord* time, Word extra1,
                        Word extra2);
Error FlushSourceSamples(Handler& video, int32_t input);
Error GetTransformation(const Handler& video, int32_t* seed, TransformMatrix3x3* matrix);
Error GetSourceRegion(const Handler& video, RegionHandle region, int32_t mediaTime);

/// Gives back the queued frames whose time is over.
void ExpireSourceFrames(Handler& video, TimeValue now);

void EndDrawingInputs(Handler& video);

// For a sequence that has just been opened, and one that has been closed.
Error AttachImageInputs(Handler& video);
void ForgetDataSources(Handler& video);

}  // namespace hvml::video_handler
