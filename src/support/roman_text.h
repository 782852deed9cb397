// Text in resources, pictures and ports is in the platform's Roman character set; the host draws its ANSI code page.
#pragma once

#include "support/bytes.h"

namespace hvml {

/// Writes as many bytes as `source` has. The destination may be the source itself.
void ConvertPlatformTextToAnsi(ByteView source, uint8_t* destination);

inline void ConvertPlatformTextToAnsi(ByteSpan text) { ConvertPlatformTextToAnsi(text, text.data()); }

/// The way back, in place. Every host character that a conversion to the host gives comes back as it was; the host's
/// curly double quotes, which none gives, become the platform's.
void ConvertAnsiTextToPlatform(ByteSpan text);

}  // namespace hvml
