// Copying the samples under one edit into another media, as hvml/movie_editing.h describes it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

SampleRangeContext* ResetSampleRange(SampleRangeContext* context);

Error MediaInsertCore(Media source, Media destination, TimeValue mediaTime, TimeValue mediaDuration,
                      TimeValue* copyTime, bool byReference, TimeValue* trackTime, TimeValue trackDuration, Fixed rate,
                      SampleRangeContext* context);

}  // namespace hvml::media
