// Following the track and its movie.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

Error BindToMedia(Handler& generic, Media media, Handle reference, FourCc referenceType);
// `state` must not be null.
Error AdoptTrackState(Handler& generic, const TrackStateRecord* state);
// `end` is a time, not a length. Both ends are compared with the range set last.
Error PrepareForMovie(Handler& generic, TimeValue start, TimeValue end);
Error SetActive(Handler& generic, bool active);
Error TrackEdited(Handler& generic, TimeValue start, TimeValue duration);
Error SetMovieTimeScale(Handler& generic, TimeScale scale);
Error SetMediaTimeScale(const Handler& generic, TimeScale scale);

Error SetPlaybackTime(const Handler& generic, TimeValue time, Fixed rate);
// Bits outside `mask` keep their value.
Error SetPlayHints(Handler& generic, uint32_t hints, uint32_t mask);
Error GetPlayHints(const Handler& generic, uint32_t* hints);
// `status` is written only on success.
Error GetStatus(const Handler& generic, int32_t* status);
Error PreloadRange(Handler& generic, TimeValue time, TimeValue duration, uint32_t flags);
Error ReleasePreload(Handler& generic);

// `unused` and `referenceTime` matter to the delegate alone; a derived handler that answers a step
// search does not get them.
Error NextInterestingTime(const Handler& generic, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found,
                          Word unused, TimeValue referenceTime);
// `stepCount` is left unwritten when the derived handler's simple table serves the call.
Error MakeTimeTable(const Handler& generic, Handle table, TimeValue start, TimeValue end, TimeValue step,
                    int16_t firstReference, int16_t lastReference, int32_t* stepCount);

}  // namespace hvml::generic_handler
