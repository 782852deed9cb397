// Serves DescribeCodec from a 'cdci' resource of the codec's file.
#pragma once

#include "hvml/codec_records.h"

namespace hvml::codecs {

/// The resource stays in `cache`, purgeable, and is read again only if it has been purged.
Error ReadCodecInfo(ComponentInstance self, int16_t resourceId, Handle& cache, CodecInfoRecord* info);

/// The same, with the component's reference constant as the cache.
Error ReadCodecInfo(ComponentInstance self, int16_t resourceId, CodecInfoRecord* info);

}  // namespace hvml::codecs
