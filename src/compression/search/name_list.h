// The list of compressors that a host shows to its users.
#pragma once

#include "hvml/codec_search.h"

namespace hvml::compression {

Error MakeCodecNameList(CodecNameList** list, uint16_t everyComponent);
Error DisposeCodecNameList(CodecNameList* list);

}  // namespace hvml::compression
