/*
 * Converts atom bodies between their stored big-endian form and records in memory. A Fields
 * overload lists a record's fields in stored order, and Load and Store both walk that list, so the
 * two directions cannot drift apart. The parsers take their reader by value, which leaves the
 * caller's position alone, and they check versions and lengths before they answer.
 */
#include "media/format/leaf_atoms.h"

#include "media/user_data/item_list.h"

namespace hvml::media {
namespace {

constexpr uint32_t kOldMovieVersion = 0xFF000000;

// Each record lists its stored fields once, for reading and for writing.

void Fields(auto& visit, MovieHeader& h) {
  // The order here is the order in the file, and a field's type sets its stored width. Changing
  // either changes the format.
  visit(h.versionAndFlags, h.creationTime, h.modificationTime, h.timeScale, h.duration, h.preferredRate,
        h.preferredVolume, h.reserved, h.matrix.m, h.previewTime, h.previewDuration, h.posterTime, h.selectionTime,
        h.selectionDuration, h.currentTime, h.nextTrackID);
}

void Fields(auto& visit, TrackHeader& h) {
  visit(h.versionAndFlags, h.creationTime, h.modificationTime, h.trackID, h.timeScaleOverride, h.duration,
        h.pendingOffset, h.reserved, h.layer, h.alternateGroup, h.volume, h.reserved2, h.matrix.m, h.width, h.height);
}

void Fields(auto& visit, MediaHeader& h) {
  visit(h.versionAndFlags, h.creationTime, h.modificationTime, h.timeScale, h.duration, h.language, h.quality);
}

void Fields(auto& visit, HandlerHeader& h) {
  visit(h.versionAndFlags, h.type, h.subtype, h.manufacturer, h.flags, h.flagsMask);
}

void Fields(auto& visit, TrackLoadSettings& s) {
  visit(s.preloadStart, s.preloadDuration, s.preloadFlags, s.defaultHints);
}

void Fields(auto& visit, EditListEntry& e) { visit(e.duration, e.mediaTime, e.mediaRate); }

template <typename Field>
void ForEachInteger(Field& field, auto action) {
  // Arrays, nested ones too, are walked down to their integers, so matrix.m needs no special case.
  if constexpr (std::is_array_v<Field>) {
    for (auto& element : field) ForEachInteger(element, action);
  } else {
    action(field);
  }
}

// Does not itself report a short body. Callers finish with IfComplete, or check with Holds first
// as ParseEditList does.
template <typename Record>
Record Load(ByteReader& body) {
  const auto load = [&]<typename T>(T& integer) { integer = body.Big<T>(); };
  // A fold over the comma runs from left to right, so the bytes are taken in the listed order.
  const auto visit = [&](auto&... fields) { (ForEachInteger(fields, load), ...); };
  Record record;
  Fields(visit, record);
  return record;
}

// The record is taken by value because Fields wants references that are not const, while callers
// hold const records.
void Store(ByteWriter& body, auto record) {
  const auto store = [&]<typename T>(T integer) { body.Big<T>(integer); };
  const auto visit = [&](auto&... fields) { (ForEachInteger(fields, store), ...); };
  Fields(visit, record);
}

template <typename Header>
Result<Header> LoadVersionZero(ByteReader& body) {
  const auto header = Load<Header>(body);
  if (header.versionAndFlags & kVersionMask) return Error::kInvalidMovieData;
  return IfComplete(body, header);
}

}  // namespace

Result<MovieHeader> ParseMovieHeader(ByteReader body) {
  const auto header = Load<MovieHeader>(body);
  // Version zero and the old format's mark pass. With 0xFF in the top byte the first test is true,
  // but FormatOf answers kOld and the header is accepted.
  if ((header.versionAndFlags & kVersionMask) && FormatOf(header) != MovieFormat::kOld) return Error::kInvalidMovieData;
  return IfComplete(body, header);
}

MovieFormat FormatOf(const MovieHeader& header) {
  return (header.versionAndFlags & kVersionMask) == kOldMovieVersion ? MovieFormat::kOld : MovieFormat::kCurrent;
}

Result<TrackHeader> ParseTrackHeader(ByteReader body) { return LoadVersionZero<TrackHeader>(body); }
Result<MediaHeader> ParseMediaHeader(ByteReader body) { return LoadVersionZero<MediaHeader>(body); }

Result<TrackLoadSettings> ParseLoadSettings(ByteReader body) {
  const auto settings = Load<TrackLoadSettings>(body);
  return IfComplete(body, settings);
}

void StoreMovieHeader(ByteWriter& body, const MovieHeader& header) { Store(body, header); }
void StoreTrackHeader(ByteWriter& body, const TrackHeader& header) { Store(body, header); }
void StoreMediaHeader(ByteWriter& body, const MediaHeader& header) { Store(body, header); }
void StoreLoadSettings(ByteWriter& body, const TrackLoadSettings& settings) { Store(body, settings); }

Result<StoredEdits> ParseEditList(ByteReader body) {
  StoredEdits edits = {.flags = body.U32()};
  const uint32_t count = body.U32();
  // The count is checked against the bytes present before any memory is reserved for it. The
  // entry's size in memory is used as its stored size, so the two must stay equal.
  if ((edits.flags & kVersionMask) || !body.Holds(count, sizeof(EditListEntry))) return Error::kInvalidMovieData;
  if (!edits.entries.Resize(count)) return Error::kOutOfMemory;
  for (EditListEntry& entry : edits.entries) entry = Load<EditListEntry>(body);
  return edits;
}

void StoreEditList(ByteWriter& body, uint32_t flags, std::span<const EditListEntry> entries) {
  body.U32(flags);
  body.U32(entries.size());
  for (const EditListEntry& entry : entries) Store(body, entry);
}

Result<StoredHandler> ParseHandler(ByteReader body) {
  StoredHandler handler = {.header = TRY(LoadVersionZero<HandlerHeader>(body))};
  // A body that ends after the header leaves the name unset, which differs from an empty name:
  // StoreHandler then writes no length byte.
  if (!body.AtEnd()) {
    const uint8_t length = body.U8();
    // substr stops at the end of the text, so a length of 10 with 4 bytes left gives a name of 4.
    handler.name = AsText(body.Rest()).substr(0, length);
  }
  return handler;
}

void StoreHandler(ByteWriter& body, const StoredHandler& handler) {
  Store(body, handler.header);
  if (handler.name) body.PString(*handler.name);
}

Result<Buffer<uint8_t>> ParseUserData(ByteReader body, MovieFormat format) {
  Buffer<uint8_t> items;
  for (;;) {
    // Read through a copy, so `body` still stands at the start of the item and the size field is
    // copied along with it.
    const uint32_t size = ByteReader(body).U32();
    // This is the ordinary way out. A size too small for an item header, zero included, or one
    // that runs past the body ends the list, and the items so far are kept without an error.
    if (size < kItemHeaderBytes || !body.Holds(size)) return items;
    if (!items.Append(body.Bytes(size))) return Error::kOutOfMemory;
    // An old item of 13 bytes takes up 14. The padding is skipped and not copied, so the result is
    // packed in either format.
    if (format == MovieFormat::kOld) body.Skip(size % 2);
  }
}

}  // namespace hvml::media
