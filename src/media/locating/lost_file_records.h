// The plain rules behind the search for a lost file: its prompt, which candidates are shown, and the table of file
// references that the media layer keeps.
#pragma once

#include <span>
#include <string_view>

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::media {

/// Puts `insertion` into `text`: for `which` above 0 in place of the first "^" that is followed by the character
/// `which`, for `which` below 0 in front, and for 0 at the end. What would pass 255 characters is cut off.
void ReplaceParamText(PString& text, std::string_view insertion, int which);

/// Whether the open dialog leaves out a candidate created at `candidate`, when the lost file was created at `lost`
/// (local seconds since 1904; 0 when the alias does not know). Copies made in another time zone stay.
bool HidesLostFileCandidate(uint32_t candidate, uint32_t lost);

/// The creation date that an alias record holds for its target, or 0.
uint32_t AliasTargetCreationDate(ByteView record);

/// The name and the folder of a host path.
struct PathParts {
  std::string_view name;
  std::string_view folder;
};
PathParts SplitHostPath(std::string_view path);

/// Removes from a table of file references, {count, header, entries} in host order, every entry of `key`. Answers the
/// size that the table keeps; a damaged table is left alone.
size_t RemoveFileReferenceEntries(std::span<uint8_t> table, uint16_t key);

}  // namespace hvml::media
