// The bodies of a movie's leaf atoms. A body that is too short or of an unknown version is kInvalidMovieData; whatever
// follows its last field is ignored.
#pragma once

#include <optional>

#include "media/edits/edit_list.h"
#include "media/format/atom_types.h"
#include "media/records/headers.h"

namespace hvml::media {

/// A header's version is the top byte of its flags.
inline constexpr uint32_t kVersionMask = 0xFF000000;

/// The value, if all that was read for it was there.
template <typename T>
Result<T> IfComplete(const ByteReader& body, T value) {
  if (!body.Ok()) return Error::kInvalidMovieData;
  return value;
}

Result<MovieHeader> ParseMovieHeader(ByteReader body);
void StoreMovieHeader(ByteWriter& body, const MovieHeader& header);
MovieFormat FormatOf(const MovieHeader& header);

Result<TrackHeader> ParseTrackHeader(ByteReader body);
void StoreTrackHeader(ByteWriter& body, const TrackHeader& header);

Result<MediaHeader> ParseMediaHeader(ByteReader body);
void StoreMediaHeader(ByteWriter& body, const MediaHeader& header);

Result<TrackLoadSettings> ParseLoadSettings(ByteReader body);
void StoreLoadSettings(ByteWriter& body, const TrackLoadSettings& settings);

struct StoredEdits {
  uint32_t flags;
  Buffer<EditListEntry> entries;
};
Result<StoredEdits> ParseEditList(ByteReader body);
void StoreEditList(ByteWriter& body, uint32_t flags, std::span<const EditListEntry> entries);

struct StoredHandler {
  HandlerHeader header;
  std::optional<std::string_view> name;  ///< Cut at the end of the body.
};
Result<StoredHandler> ParseHandler(ByteReader body);
void StoreHandler(ByteWriter& body, const StoredHandler& handler);

/// The items before the first whose size cannot be right, without padding or terminator.
Result<Buffer<uint8_t>> ParseUserData(ByteReader body, MovieFormat format);

}  // namespace hvml::media
