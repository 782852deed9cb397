// The streams through which a movie is read and written. Media handlers use them for their own atoms.
//
// Reading answers kInvalidMovieData for an atom that is malformed or cut short.
#pragma once

#include "hvml/media.h"
#include "hvml/user_data.h"

namespace hvml {

/// The `formatMarker` of a movie in the old format.
inline constexpr uint16_t kOldMovieFormat = 0xFFFF;
/// As a write stream's `fileRefNum`: write through its data handler.
inline constexpr int16_t kWriteThroughDataHandler = -1;

enum AtomDispatchFlags : uint16_t {
  kAtomAtMostOnce = 0x1,
  kAtomRequired = 0x4,
  kAtomSeen = 0x8,  ///< Set by DispatchChildAtoms.
};

#pragma pack(push, 2)

/// A window onto a stored movie. Stream offsets count from the start of its 'moov' atom.
struct AtomReadStream {
  Handle buffer;
  int32_t position;   ///< In `buffer`.
  int32_t available;  ///< The valid bytes of `buffer`.
  uint16_t formatMarker;
  int32_t streamOffset;  ///< Of the first byte of `buffer`.
  int16_t incremental;
  int32_t capacity;
  Handle sourceResource;
  int16_t fileRefNum;
  uintptr_t fileOffsetOrRoutine;
  /// Moves the window so that it starts at the position and holds `count` bytes.
  Error (*refill)(AtomReadStream* stream, int32_t count);
};
static_assert(OnTarget(sizeof(AtomReadStream) == 38));

struct AtomWriteStream {
  Handle buffer;           ///< The bytes not yet flushed.
  int32_t position;        ///< In `buffer`.
  Handle targetReference;  ///< An alias of the file being written, or null.
  int32_t streamOffset;    ///< Of the first byte of `buffer`.
  int16_t flushes;
  int32_t capacity;
  Handle targetResource;
  int16_t fileRefNum;
  int32_t baseOffset;  ///< Where the stream starts in its file.
  int32_t limit;       ///< The file offset that it must not pass, or 0.
  ComponentInstance dataHandler;
  Error (*reserve)(AtomWriteStream* stream, int32_t count);
  Error (*patch)(AtomWriteStream* stream, int32_t atomStart, uint32_t bigEndianSize);
  Movie movie;
};
static_assert(OnTarget(sizeof(AtomWriteStream) == 52));

struct AtomDispatchEntry {
  FourCc type;
  uint16_t flags;  ///< AtomDispatchFlags.
  /// Called at the atom's header; leaves the position at its end.
  Error (*routine)(AtomReadStream* stream, void* refCon);
  void* refCon;
};
static_assert(OnTarget(sizeof(AtomDispatchEntry) == 14));

#pragma pack(pop)

// Writing.

/// The caller has filled `buffer` and `targetReference`, and for a file the fields from `fileRefNum` to `dataHandler`.
inline constexpr Call<2, 468, Error(AtomWriteStream* stream, bool toResource, bool toFile)> OpenAtomWriteStream;
/// Writes out what the buffer holds, if the stream has a file or resource; for a resource it then releases the buffer.
inline constexpr Call<2, 469, Error(AtomWriteStream* stream)> FlushAtomWriteStream;

/// Writes a header of size 0 and sets `*start` to its stream offset, for EndAtom.
inline constexpr Call<2, 310, Error(AtomWriteStream* stream, int32_t* start, FourCc type)> BeginAtom;
/// Patches the header that BeginAtom wrote at `start` with the size written since, even if it was flushed already.
inline constexpr Call<2, 462, Error(AtomWriteStream* stream, int32_t start)> EndAtom;
/// The caller fills the room and then advances the position.
inline constexpr Call<2, 311, Error(AtomWriteStream* stream, int32_t count, uint8_t** room)> ReserveAtomStreamBytes;
/// Writes the handle's first `count` bytes. kBadParameter if it holds fewer.
inline constexpr Call<2, 403, Error(AtomWriteStream* stream, Handle bytes, int32_t count)> WriteAtomStreamBytes;
/// Writes a record that starts with its own big-endian size, or a size of 0 for null.
inline constexpr Call<2, 385, Error(AtomWriteStream* stream, Handle record)> WriteSizePrefixedData;
/// Writes an atom of that type whose body is the whole handle.
inline constexpr Call<2, 438, Error(AtomWriteStream* stream, Handle body, FourCc type)> WriteAtomFromHandle;
/// Writes the list's items, without an atom header of its own. A null list writes nothing.
inline constexpr Call<2, 315, Error(AtomWriteStream* stream, UserData list)> WriteUserDataBody;
/// `name` holds a length-prefixed string, or is null.
inline constexpr Call<2, 376, Error(AtomWriteStream* stream, const HandlerHeader* header, Handle name)>
    WriteHandlerAtom;

// Reading. Calls that read an atom start at its header and, unless they say otherwise, leave the position at its end.

/// The type of the atom at the position, without moving; 0 when there is no whole header.
inline constexpr Call<2, 319, FourCc(AtomReadStream* stream)> PeekAtomType;
/// Brings the whole atom into the buffer, tells the position at which it ends, and steps over its header.
inline constexpr Call<2, 433, Error(AtomReadStream* stream, int32_t* end)> EnterAtom;
/// The same as EnterAtom.
inline constexpr Call<2, 320, Error(AtomReadStream* stream, int32_t* end)> EnterAtomAlias;
/// Moves past the atom, which must lie wholly in the stream.
inline constexpr Call<2, 321, Error(AtomReadStream* stream)> SkipAtom;
/// Calls the routine of each child that has an entry, and skips the others. A child that runs past the container ends
/// the visit without an error, with the position at its header: the enclosing visit reads it there if it lists it, and
/// otherwise skips it by its size.
inline constexpr Call<2, 434, Error(AtomReadStream* stream, int32_t count, AtomDispatchEntry* entries)>
    DispatchChildAtoms;

/// These two copy the first `count` bytes of the body.
inline constexpr Call<2, 432, Error(AtomReadStream* stream, void* destination, int32_t count)> ReadAtomBodyBytes;
/// kBadParameter unless the handle has room for them at `offset`.
inline constexpr Call<2, 322, Error(AtomReadStream* stream, Handle destination, int32_t offset, int32_t count)>
    ReadAtomBodyIntoHandle;
/// A new handle, or null for an empty body.
inline constexpr Call<2, 425, Error(AtomReadStream* stream, Handle* body)> ReadAtomBodyToHandle;
/// Reads plain bytes, making or growing the handle as needed.
inline constexpr Call<2, 404, Error(AtomReadStream* stream, Handle* bytes, int32_t count)> ReadBytesToHandle;
/// The reverse of WriteSizePrefixedData.
inline constexpr Call<2, 386, Error(AtomReadStream* stream, Handle* record)> ReadSizePrefixedData;
/// A new list of the atom's items, which the caller disposes; null on failure.
inline constexpr Call<2, 317, Error(AtomReadStream* stream, UserData* list)> ReadUserDataAtom;
/// Makes or refills `*name` if the atom has a name. Leaves the position where it was.
inline constexpr Call<2, 318, Error(AtomReadStream* stream, HandlerHeader* header, Handle* name)> ReadHandlerAtom;

}  // namespace hvml
