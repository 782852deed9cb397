// The records that name a file's preview, and the small rules about them.
#pragma once

#include <optional>
#include <string_view>

#include "hvml/file_previews.h"
#include "support/bytes.h"

namespace hvml::compression {

/// The resource or atom that holds a preview.
struct NamedPreview {
  FourCc type;
  int16_t id;
};

inline constexpr FourCc kLegacyPreviewNoteType = "PRVL"_cc;
inline constexpr int16_t kLegacyNoteId = 0;

/// A 'pnot' record as the resource manager loaded it, in host order; nothing when it is too short to be one.
std::optional<PreviewNote> ReadLoadedNote(ByteView bytes);
/// A 'pnot' record as stored, most significant byte first; nothing when it is too short to be one.
std::optional<PreviewNote> ReadStoredNote(ByteView bytes);

/// Whether a 'PRVL' record is the older record of version 3, whole or not.
bool IsLegacyNote(ByteView bytes);
/// The preview that an older 'PRVL' record of version 3 names; nothing for any other record, or one cut short.
std::optional<NamedPreview> ReadLegacyNote(ByteView bytes);

/// The extension of the name's last part, upper-cased and padded with blanks; 0 for none, or one longer than four.
FourCc FileNameExtension(std::string_view name);

/// A preview made a minute or more before the file last changed no longer shows it.
bool PreviewIsOutOfDate(uint32_t previewDate, uint32_t fileModified);

}  // namespace hvml::compression
