// The standard media handler: the bottom of every chain of media handlers. It keeps a media's sample table, data
// references and chunk cache, and presents nothing.
//
// Wherever it needs a call that a derived handler may replace, it sends that call to its target.
#pragma once

#include "components/outputs.h"
#include "components/sample_tables/sample_layout.h"
#include "components/standard_handler/chunk_cache.h"
#include "core/handles.h"
#include "hvml/atom_containers.h"
#include "hvml/component_storage.h"
#include "hvml/media.h"
#include "hvml/media_handler_samples.h"

namespace hvml {

struct SampleTable : Pinned {
  SampleTable();
  ~SampleTable();

  /// Frees the descriptions, and with them invalidates every stamp.
  void DropDescriptions();
  bool HasDescription(int32_t index) const { return index >= 1 && std::cmp_less_equal(index, descriptions.size()); }

  uint32_t serial;  ///< Stamped into the descriptions that callers register. Never 0 and never reused.
  samples::SampleLayout layout;
  Buffer<Handle> descriptions;  ///< Owned and unstamped. Each holds at least its header and the size stated there.
  Buffer<std::optional<samples::DataExtent>> extents;  ///< For each data reference, worked out on first need.
};

enum class Access { kReading, kWriting };

struct DataReference {
  FourCc type = 0;
  uint32_t attributes = 0;
  Handle data = nullptr;
  ComponentInstance handler = ComponentId::kNone;
  bool given = false;  ///< The handler has accepted this reference.
  bool openForReading = false;
  bool openForWriting = false;

  bool HasHandler() const { return handler != ComponentId::kNone; }
  bool& OpenFor(Access access) { return access == Access::kReading ? openForReading : openForWriting; }
};

/// Owns the data and the handlers of its entries.
struct DataReferenceTable : Pinned {
  ~DataReferenceTable();

  /// Adds an entry with a copy of `data`.
  Error Add(FourCc type, uint32_t attributes, ByteView data);

  Buffer<DataReference> entries;
};

namespace standard_handler {

struct ChunkRange {
  int32_t first = 0;
  int32_t last = 0;
};

struct ChunkReading {
  int32_t headerSize = sizeof(ChunkBufferHeader);
  DataCompletionRoutine* completion = nullptr;
  void* refCon = nullptr;
};

struct Handler : TargetedStorage {
  Movie movie = nullptr;
  Media media = nullptr;
  TimeBaseRecord* timeBase = nullptr;
  int32_t timeScale = 0;
  int32_t duration = 0;

  bool attached = false;  ///< The movie has handed over its track state.
  bool active = false;
  bool editing = false;
  /// The only data reference is still the one that the new media was made with, and the next one takes its place.
  bool newMedia = false;

  HandlerHeader dataHandlerHeader = {};
  OwnedHandle dataHandlerName;
  Owned<AtomContainer, AtomContainerDispose> properties;
  int32_t minChunkSize = 0;
  int32_t maxChunkSize = 0;

  uint16_t cacheMode = 0;
  ChunkReading chunkReading;
  ChunkRange preloaded;
  bool countsProgress = false;

  OwnedObject<SampleTable> table;
  OwnedObject<ChunkCache> cache;
  OwnedObject<DataReferenceTable> references;

  Result<SampleTable*> Table() const {
    if (!table) return Error::kNoSampleTable;
    return table.Get();
  }
};

/// Serves the calls by which the handler is told, through its target, of an object that it has made.
template <auto kMember, typename Object>
Error Adopt(Handler& handler, Object* object) {
  if ((handler.*kMember).Get() != object) (handler.*kMember).Reset(object);
  return Error::kNone;
}

Error Close(Handler& handler, ComponentInstance self);
Error BindToMedia(Handler& handler, Media media, Handle reference, FourCc referenceType);
Error AdoptTrackState(Handler& handler, const TrackStateRecord* state);
Error NewSampleTable(SampleTable** table);
Error DisposeSampleTable(Handler& handler, SampleTable* table);

Error SetMediaTimeScale(Handler& handler, int32_t scale);
Error SetChunkSizes(Handler& handler, int32_t minimum, int32_t maximum);
Error GetChunkSizes(const Handler& handler, int32_t* minimum, int32_t* maximum);
/// The largest chunk that the whole chain wants, or 0.
int32_t MaxChunkSize(const Handler& handler);
Error GetPropertyAtom(const Handler& handler, Handle* container);
Error SetPropertyAtom(Handler& handler, Handle container);

// What holds for a media that has nothing to present.
Error GetOutputWord(int32_t* leadTime);
Error CompareMedia(Flag* equal, Media other, ComponentInstance otherHandler);
Error IsOpaque(Flag* opaque);

}  // namespace standard_handler
}  // namespace hvml
