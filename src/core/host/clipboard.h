// The clipboard, where each scrap type has the format that is named by its four characters.
#pragma once

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::host {

/// Replaces all that the clipboard holds. kFailed when it cannot be opened or the type names no format, and
/// kOutOfMemory when there is no room for the bytes, which change nothing.
Error PutClipboardData(ByteView data, FourCc type);
/// 0 when there is no such data.
int32_t ClipboardDataSize(FourCc type);
/// Copies as much as fits, and answers how much that was.
int32_t CopyClipboardData(ByteSpan buffer, FourCc type);

}  // namespace hvml::host
