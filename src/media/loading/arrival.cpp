/*
 * Works out how much of a movie can play while its data is still being delivered. The first
 * question about a movie gathers the distinct data references of its enabled tracks into entries,
 * and gives each entry that can report its progress a table of the bytes needed per step of time.
 * Later questions compare those tables with what the data handlers say has arrived. The results
 * live in the movie's loading state, and the tables are dropped once nothing is outstanding.
 */
#include "media/loading/arrival.h"

#include "hvml/data_handlers.h"
#include "hvml/media_handlers.h"
#include "media/errors.h"
#include "media/loading/byte_tables.h"

namespace hvml::media {
namespace {

using Entry = MovieDataRefEntry;
// Stands in for a data reference that could not be fetched, so that the later references of the
// track keep their positions.
constexpr int16_t kNoEntry = -1;

/// `index` counts from 0. In a mask of bits, track n (from 1) is bit 0x80 >> n % 8 of byte (n - 1) / 8: track 8 is the
/// high bit of the first byte, and track 1 the next.
bool IsChosen(const MovieRecord& movie, size_t index, TrackMask mask) {
  // The two special masks are compared first because they are not addresses of bits; only what is
  // left may be read as bytes.
  if (mask == kAllTracks) return true;
  if (mask == kEnabledTracks) return (*movie.tracks[index])->IsEnabled();
  // For index 8, which is track 9, this tests 0x80 >> 1, or 0x40, in byte 1.
  return reinterpret_cast<const uint8_t*>(mask)[index / 8] & (0x80 >> (index + 1) % 8);
}

// The entry's own data handler does the comparing, and a failed comparison counts as a difference.
// The result points into the handle's memory, so it must not be used after an entry is appended.
Entry* FindEntry(Handle entries, FourCc type, Handle reference) {
  for (Entry& entry : ArrayIn<Entry>(entries)) {
    if (entry.dataRefType != type) continue;
    Flag equal = false;
    if (!Failed(data_handler::CompareReference(entry.dataHandler, reference, &equal)) && equal) return &entry;
  }
  return nullptr;
}

/// Asks a data handler for a size; nothing if it does not answer.
std::optional<int32_t> AskSize(auto call, ComponentInstance dataHandler) {
  int32_t size = 0;
  return Failed(call(dataHandler, &size)) ? std::nullopt : std::optional(size);
}

// A data handler that cannot report its available size is complete from the start: it gets no byte
// table and does not hold back the loaded time.
Entry NewEntry(ComponentInstance dataHandler, FourCc type) {
  const bool reports = ComponentCanDo(dataHandler, data_handler::GetAvailableSize.kSelector) > 0;
  return {.dataHandler = dataHandler,
          .dataRefType = type,
          .dataSize = AskSize(data_handler::GetDataSize, dataHandler).value_or(0),
          .reportsAvailability = reports,
          .complete = !reports};
}

/// The entry of one of a media's data references, which is added if need be.
Result<int16_t> EntryIndexOf(Handle entries, ComponentInstance handler, int16_t index) {
  OwnedHandle reference;
  FourCc type = 0;
  if (Failed(media_handler::GetDataReference(handler, index, reference.Out(), &type, nullptr))) return kNoEntry;
  ComponentInstance dataHandler = ComponentId::kNone;
  media_handler::GetDataHandler(handler, index, &dataHandler);

  // The span's pointer may be stale after the append below, but its size still holds the old
  // count, which is the new entry's index: with 3 known entries, the added one is number 3.
  const std::span<const Entry> known = ArrayIn<Entry>(entries);
  if (const Entry* same = FindEntry(entries, type, reference.Get())) return same - known.data();
  // The index has to fit an int16_t, so 32767 is the last one given out.
  if (known.size() > INT16_MAX) return Error::kOutOfMemory;
  const Entry added = NewEntry(dataHandler, type);
  TRY(AppendBytesToHandle(&added, entries, sizeof added));
  return known.size();
}

Result<OwnedHandle> CollectTrackDataRefs(Track track, Handle entries) {
  int16_t count = 0;
  TRY(TellHandler(track, media_handler::CountDataReferences, &count));
  OwnedHandle indexes = TRY(NewArray<int16_t>(count));
  int16_t reference = 0;
  // References count from 1, so element 0 holds the entry of reference 1. The loop may resize
  // `entries` but not `indexes`, whose span therefore stays good.
  for (int16_t& index : ArrayIn<int16_t>(indexes.Get()))
    index = TRY(EntryIndexOf(entries, HandlerOf(track), ++reference));
  return indexes;
}

// Keeps the larger need per step, because tracks can share a data reference: cells of 10 and 40
// raised by 25 and 30 become 25 and 40. `row` may run on into later rows, so the cells set the
// bound.
void Raise(Entry& entry, std::span<const int32_t> row) {
  const std::span<int32_t> cells = ArrayIn<int32_t>(entry.byteTable);
  for (size_t step = 0; step < cells.size(); ++step) {
    cells[step] = std::max(cells[step], row[step]);
    entry.neededSize = std::max<int32_t>(+entry.neededSize, row[step]);
  }
}

bool IsArriving(const Entry& entry) {
  if (!entry.reportsAvailability) return false;
  const int32_t size = AskSize(data_handler::GetDataSize, entry.dataHandler).value_or(0);
  // A size of 0, which also stands for no answer, counts as arriving. So does a missing available
  // size, since an empty optional equals no number.
  return size == 0 || AskSize(data_handler::GetAvailableSize, entry.dataHandler) != size;
}

// The fields are cleared before the handles are released, so the state keeps no dangling handle.
void DropTables(LoadingState& state) {
  DisposeMovieDataRefTables(std::exchange(state.trackIndexes, nullptr), std::exchange(state.entries, nullptr));
}

/// Only a movie that is still loading keeps tables.
Error EnsureTables(Movie movie) {
  LoadingState& state = (*movie)->loading;
  if (state.tablesBuilt) return Error::kNone;
  // If an earlier attempt failed part way, its handles are still here with `tablesBuilt` unset,
  // and would leak if overwritten.
  DropTables(state);

  const MovieHeader& header = (*movie)->header;
  // With no duration there are no steps to tabulate, so nothing is collected and the movie counts
  // as loaded.
  if (header.duration != 0) TRY(CollectMovieDataRefs(movie, kEnabledTracks, &state.trackIndexes, &state.entries));
  const bool arriving = std::ranges::any_of(ArrayIn<Entry>(state.entries), IsArriving);
  if (arriving) {
    TRY(BuildDataRefByteTables(movie, 0, header.duration, header.timeScale, kEnabledTracks, state.trackIndexes,
                               state.entries));
  } else {
    DropTables(state);
  }
  state.stillLoading = arriving;
  // Set even when the tables were dropped, so a movie found complete is not examined again.
  state.tablesBuilt = true;
  return Error::kNone;
}

void CheckArrival(Entry& entry) {
  std::optional<int32_t> available = AskSize(data_handler::GetAvailableSize, entry.dataHandler);
  // Without an available size the total size is used; if neither is known, 0 bytes count as
  // arrived.
  if (!available) available = AskSize(data_handler::GetDataSize, entry.dataHandler);
  entry.availableSize = available.value_or(0);
  entry.complete = entry.availableSize >= entry.neededSize;
  if (!entry.complete) return;
  ReleaseHandle(entry.byteTable);
  // Cleared so that DisposeMovieDataRefTables does not release the table a second time.
  entry.byteTable = nullptr;
}

/// How many steps from the start have all their data.
int64_t StepsThatHaveArrived(const Entry& entry) {
  const std::span<const int32_t> cells = ArrayIn<int32_t>(entry.byteTable);
  // Stops at the first step that lacks data. With needs of 100, 300 and 200 and 250 bytes
  // available the answer is 1, although the third step's data is there.
  return std::ranges::find_if(cells, [&](int32_t needed) { return needed > entry.availableSize; }) - cells.begin();
}

}  // namespace

Error CollectMovieDataRefs(Movie movie, TrackMask mask, Handle* trackIndexes, Handle* entries) {
  if (!trackIndexes || !entries) return Error::kBadParameter;
  *trackIndexes = *entries = nullptr;
  // Any early return through TRY releases what has been gathered and leaves both results null.
  ScopeExit undo(
      [&] { DisposeMovieDataRefTables(std::exchange(*trackIndexes, nullptr), std::exchange(*entries, nullptr)); });

  const Buffer<Track>& tracks = (*movie)->tracks;
  *trackIndexes = TRY(NewArray<Handle>(tracks.size())).Take();
  *entries = TRY(NewArray<Entry>(0)).Take();
  const std::span<Handle> indexes = ArrayIn<Handle>(*trackIndexes);
  for (size_t i = 0; i < indexes.size(); ++i) {
    // A track that is not chosen keeps a null handle, so positions in the list still match the
    // movie's tracks.
    if (IsChosen(**movie, i, mask)) indexes[i] = TRY(CollectTrackDataRefs(tracks[i], *entries)).Take();
  }
  undo.Dismiss();
  return Error::kNone;
}

Error BuildDataRefByteTables(Movie movie, TimeValue start, TimeValue end, TimeValue step, TrackMask mask,
                             Handle trackIndexes, Handle entries) {
  const int32_t stepCount = TRY(CountSteps(start, end, step));
  const std::span<Entry> all = ArrayIn<Entry>(entries);
  for (Entry& entry : all) {
    if (!entry.reportsAvailability) continue;
    if (!entry.byteTable) entry.byteTable = AllocateHandle(0);
    TRY(ResetArray<int32_t>(entry.byteTable, stepCount));
    entry.stepCount = stepCount;
  }

  // One scratch table serves all the tracks, as BuildTrackByteTable resizes and clears it each
  // time.
  const OwnedHandle table = TRY(NewArray<int32_t>(0));
  const std::span<const Handle> perTrack = ArrayIn<Handle>(trackIndexes);
  for (size_t i = 0; i < std::min(perTrack.size(), (*movie)->tracks.size()); ++i) {
    const std::span<const int16_t> indexes = ArrayIn<int16_t>(perTrack[i]);
    if (!IsChosen(**movie, i, mask) || indexes.empty()) continue;
    TRY(BuildTrackByteTable((*movie)->tracks[i], table.Get(), start, end, step, 1, indexes.size(), nullptr));
    for (size_t row = 0; row < indexes.size(); ++row) {
      // Rows lie one after another: with 10 steps, row 2 starts at cell 20.
      if (indexes[row] != kNoEntry) Raise(all[indexes[row]], ArrayIn<int32_t>(table.Get()).subspan(row * stepCount));
    }
  }
  return Error::kNone;
}

Error DisposeMovieDataRefTables(Handle trackIndexes, Handle entries) {
  const auto release = [](Handle handle) {
    if (handle) ReleaseHandle(handle);
  };
  // The inner handles go first, because they can only be reached through the two outer ones.
  for (const Entry& entry : ArrayIn<Entry>(entries)) release(entry.byteTable);
  for (const Handle indexes : ArrayIn<Handle>(trackIndexes)) release(indexes);
  release(entries);
  release(trackIndexes);
  return Error::kNone;
}

Error GetMovieLoadedTime(Movie movie, TimeValue* time) {
  Deliver(time, 0);
  if (!movie) return Error::kInvalidMovie;
  TRY(EnsureTables(movie));

  LoadingState& state = (*movie)->loading;
  int64_t loaded = (*movie)->header.duration;
  bool allArrived = true;
  for (Entry& entry : ArrayIn<Entry>(state.entries)) {
    if (!entry.complete) CheckArrival(entry);
    if (entry.complete) continue;
    allArrived = false;
    // Steps are timeScale units long: 4 steps at a scale of 600 give 2400. The least advanced
    // entry decides, and starting from the duration keeps the result within a TimeValue.
    loaded = std::min(loaded, StepsThatHaveArrived(entry) * (*movie)->header.timeScale);
  }
  if (allArrived) {
    state.stillLoading = false;
    DropTables(state);
  }
  Deliver(time, static_cast<TimeValue>(loaded));
  return Error::kNone;
}

// Reports the stored flag. After the tables are built it is GetMovieLoadedTime that asks for new
// sizes and clears it.
Error IsMovieStillLoading(Movie movie, Flag* loading) {
  if (!loading) return Error::kBadParameter;
  *loading = false;
  if (!movie) return Error::kInvalidMovie;
  TRY(EnsureTables(movie));
  *loading = (*movie)->loading.stillLoading;
  return Error::kNone;
}

Error GetDataRefNeededSize(Movie movie, FourCc type, Handle reference, int32_t* size) {
  TRY(EnsureTables(movie));
  // The entries are gone once loading has ended, so there is nothing left to search.
  if (!(*movie)->loading.stillLoading) return Error::kBadParameter;
  const Entry* entry = FindEntry((*movie)->loading.entries, type, reference);
  if (!entry) return Error::kInvalidDataReference;
  Deliver(size, entry->neededSize);
  return Error::kNone;
}

}  // namespace hvml::media
