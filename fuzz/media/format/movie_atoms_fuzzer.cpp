// Walks a movie's atoms twice, in memory and through a window, and parses every leaf. Both walks must see the same.
#include <cstdlib>
#include <vector>

#include "media/atom_streams/atom_walk.h"
#include "media/format/image_atoms.h"
#include "media/format/leaf_atoms.h"
#include "media/format/reference_movies.h"
#include "support/stored_records.h"

namespace hvml::media {
namespace {

using Bytes = std::vector<uint8_t>;

void Require(bool condition) {
  if (!condition) std::abort();
}

/// What is parsed is stored again as it came.
template <typename Record>
void CheckStored(ByteView body, const Result<Record>& record, auto store) {
  // Refusing a body is a valid answer. Only accepted records must survive the return trip.
  if (!record) return;
  ByteWriter stored;
  store(stored, *record);
  // The body may go on after the record, so only its beginning is compared: a record that stores
  // as 24 bytes must match the first 24 of a body of 30. The sizes are compared first because
  // first() may not be asked for more than there is.
  Require(stored.Size() <= body.size() && std::ranges::equal(stored.Written(), body.first(stored.Size())));
}

// Swapping to host order and back must restore every byte, even when the record is malformed or
// cut short.
void CheckSwapped(ByteView record, auto toHost, auto toFile) {
  Bytes copy(record.begin(), record.end());
  toHost(copy);
  toFile(copy);
  Require(std::ranges::equal(copy, record));
}

// Each parser gets the same body whatever its atom type, so it also meets data meant for the
// others.
void ParseAsEveryLeaf(ByteView body) {
  CheckStored(body, ParseMovieHeader(body), StoreMovieHeader);
  CheckStored(body, ParseTrackHeader(body), StoreTrackHeader);
  CheckStored(body, ParseMediaHeader(body), StoreMediaHeader);
  CheckStored(body, ParseLoadSettings(body), StoreLoadSettings);
  CheckStored(body, ParseEditList(body),
              [](ByteWriter& out, const StoredEdits& edits) { StoreEditList(out, edits.flags, edits.entries); });
  // These results are not stored again, so for them only the reading is tried.
  static_cast<void>(ParseHandler(body));
  static_cast<void>(ParseMovieReference(body));
  static_cast<void>(ParseRegion(body));
  static_cast<void>(ParseColorTable(body));
  CheckSwapped(body, SwapRegionToHost, SwapRegionToFile);
  CheckSwapped(body, SwapColorTableToHost, SwapColorTableToFile);
  CheckSwapped(body, SwapImageDescriptionToHost, SwapImageDescriptionToFile);

  for (const MovieFormat format : {MovieFormat::kCurrent, MovieFormat::kOld}) {
    Require(ParseUserData(body, format)->size() <= body.size());
    static_cast<void>(ParseMatteImage(body, format));
  }
  // Each feature's own code serves as its value, so no feature is unknown and the input decides
  // how the comparisons turn out.
  const auto alternatives = ParseAlternatives(body, [](FourCc feature) { return std::optional(feature); });
  // The routine gives a fixed number, so that the same input repeats the same choice.
  if (alternatives && !alternatives->empty()) ChooseAlternative(*alternatives, [] { return 2800; });
}

// Depth counts the containers now open. The leaves are the bodies joined in the order met, which
// is what the two walks are compared by.
struct Walk {
  int depth = 0;
  Bytes leaves;
};

// The body is copied because the next refill may replace the block it lies in. Only the windowed
// walk parses it, where the block ends with the bytes asked for.
Error ReadLeaf(AtomReadStream* stream, Walk& walk) {
  const ByteView body = TRY(TakeAtomBody(stream));
  walk.leaves.insert(walk.leaves.end(), body.begin(), body.end());
  if (stream->incremental) ParseAsEveryLeaf(body);
  return Error::kNone;
}

// The table names this function for tracks and media, so containers may nest in any order that the
// input spells.
Error ReadContainer(AtomReadStream* stream, Walk& walk) {
  static constexpr ChildAtom<Walk> kChildren[] = {
      {kTrackAtom, kAtomAnyNumber, ReadContainer},
      {kMediaAtom, kAtomAtMostOnce, ReadContainer},
      {kTrackHeaderAtom, kAtomExactlyOnce, ReadLeaf},
      {kUserDataAtom, kAtomAnyNumber, ReadLeaf},
  };
  // The old depth returns when this container is done, so its siblings start from the same level.
  const ScopedValue deeper(walk.depth, walk.depth + 1);
  // The depth has already been raised: the outermost container is at 1, levels up to 5 are read,
  // and the sixth is skipped. This bounds the recursion.
  return walk.depth > 5 ? SkipAtom(stream) : ReadChildAtoms(stream, kChildren, walk);
}

/// Each refill makes a block of exactly the size asked for, so that a read beyond it is caught.
struct Window {
  AtomReadStream stream;
  ByteView source;
  Bytes block;
  uint8_t* address;

  static Error Refill(AtomReadStream* stream, int32_t count) {
    // The stream has no file here, so that field carries the address of the window.
    Window& self = *reinterpret_cast<Window*>(stream->fileOffsetOrRoutine);
    ByteReader source(self.source);
    // The next byte lies at the block's place in the source plus the position within it. The sum
    // is made in 64 bits, so it cannot overflow.
    source.Seek(int64_t{stream->streamOffset} + stream->position);
    const ByteView bytes = source.Bytes(count);
    // A request beyond the source fails before the window or the stream has changed.
    if (!source.Ok()) return Error::kInvalidMovieData;
    self.block = Bytes(bytes.begin(), bytes.end());
    // The stream finds its bytes through this pointer, so it must follow the new block.
    self.address = self.block.data();
    // The offset must take in the position before that is cleared. From offset 100 and position
    // 20, a request for 8 bytes makes a block of bytes 120 to 127, with offset 120 and position 0.
    stream->streamOffset += stream->position;
    stream->position = 0;
    stream->available = count;
    return Error::kNone;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseAsEveryLeaf({data, size});

  // All the bytes are available from the start, so this walk has no use for a refill and refuses
  // any.
  AtomReadStream whole = {.buffer = &data, .available = static_cast<int32_t>(size), .refill = RefuseRefill};
  Walk inMemory;
  const Error outcome = ReadContainer(&whole, inMemory);

  Window window = {.source = {data, size}};
  // The stream is filled in once the window exists, because it holds the window's own address. The
  // window must stay in place during the walk.
  window.stream = {.buffer = &window.address,
                   .incremental = true,
                   .fileOffsetOrRoutine = reinterpret_cast<uintptr_t>(&window),
                   .refill = Window::Refill};
  Walk windowed;
  const Error windowedOutcome = ReadContainer(&window.stream, windowed);

  // Only the walk in memory notices that a last, unknown atom is cut short.
  Require(inMemory.leaves == windowed.leaves && (Failed(outcome) || !Failed(windowedOutcome)));
  return 0;
}

}  // namespace hvml::media
