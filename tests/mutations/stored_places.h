// Where a movie file's own tables put each sample, read without the library's help, so that what the library answers
// as a sample's bytes can be held against the bytes that the file has at that place. Offsets and sizes are summed in 64
// bits, so that a size of 0x80000000 or more, or a sum that would wrap in 32 bits, shows as what it is: a place that
// the file cannot hold.
#pragma once

#include <optional>
#include <vector>

#include "support/byte_reader.h"

namespace hvml {

struct StoredPlace {
  uint64_t offset;
  uint64_t size;
};

struct StoredTrackPlaces {
  int32_t id = 0;
  FourCc mediaType = 0;
  /// Tables that can be read only one way: one 'stsd', 'stsc', 'stsz' and 'stco' each, of version 0, whose chunk runs
  /// start at the first chunk and ascend, and place exactly as many samples as the sizes count. Otherwise the library
  /// may read them in a way of its own, and the places below are not known.
  bool plain = false;
  std::vector<StoredPlace> samples;  ///< Sample 1 first.
};

namespace stored_places {

/// Calls `visit(type, body)` for each whole atom in `bytes`, in order, up to the first that does not fit.
template <typename Visit>
void ForEachAtom(ByteView bytes, Visit visit) {
  for (ByteReader reader(bytes); reader.Remaining() >= 8;) {
    const uint32_t size = reader.U32();
    const FourCc type = reader.FourCc();
    if (size < 8 || size - 8 > reader.Remaining()) return;
    visit(type, reader.Bytes(size - 8));
  }
}

/// The one child of this type, or nothing when there is none or more than one.
inline std::optional<ByteView> OnlyChild(ByteView bytes, FourCc type) {
  std::optional<ByteView> found;
  int count = 0;
  ForEachAtom(bytes, [&](FourCc child, ByteView body) {
    if (child == type) found = body, ++count;
  });
  return count == 1 ? found : std::nullopt;
}

/// More than a damaged count should make anyone keep.
inline constexpr uint32_t kMostSamples = 1 << 20;

inline bool ReadPlaces(ByteView table, StoredTrackPlaces& track) {
  const auto stsd = OnlyChild(table, "stsd"_cc), stsc = OnlyChild(table, "stsc"_cc);
  const auto stsz = OnlyChild(table, "stsz"_cc), stco = OnlyChild(table, "stco"_cc);
  if (!stsd || !stsc || !stsz || !stco || OnlyChild(table, "co64"_cc)) return false;
  ByteReader descriptions(*stsd), runs(*stsc), sizes(*stsz), offsets(*stco);
  for (ByteReader* reader : {&descriptions, &runs, &sizes, &offsets}) {
    if (reader->U8() != 0) return false;
    reader->Skip(3);
  }
  const uint32_t descriptionCount = descriptions.U32();
  const uint32_t runCount = runs.U32(), chunkCount = offsets.U32();
  const uint32_t constantSize = sizes.U32(), sampleCount = sizes.U32();
  if (sampleCount > kMostSamples || !runs.Holds(runCount, 12) || !offsets.Holds(chunkCount, 4) ||
      (constantSize == 0 && !sizes.Holds(sampleCount, 4)) || runCount == 0) {
    return false;
  }

  struct Run {
    uint32_t firstChunk, samplesPerChunk, description;
  };
  std::vector<Run> chunkRuns(runCount);
  for (Run& run : chunkRuns) run = {runs.U32(), runs.U32(), runs.U32()};
  std::vector<uint32_t> chunkOffsets(chunkCount);
  for (uint32_t& offset : chunkOffsets) offset = offsets.U32();
  for (uint32_t i = 0; i < runCount; ++i) {
    const Run& run = chunkRuns[i];
    const uint32_t previous = i == 0 ? 0 : chunkRuns[i - 1].firstChunk;
    if ((i == 0 && run.firstChunk != 1) || run.firstChunk <= previous || run.firstChunk > chunkCount ||
        run.samplesPerChunk == 0 || run.samplesPerChunk > kMostSamples || run.description == 0 ||
        run.description > descriptionCount) {
      return false;
    }
  }

  for (uint32_t i = 0; i < runCount; ++i) {
    const uint32_t end = i + 1 < runCount ? chunkRuns[i + 1].firstChunk : chunkCount + 1;
    for (uint32_t chunk = chunkRuns[i].firstChunk; chunk < end; ++chunk) {
      uint64_t offset = chunkOffsets[chunk - 1];
      for (uint32_t k = 0; k < chunkRuns[i].samplesPerChunk; ++k) {
        if (track.samples.size() == sampleCount) return false;
        const uint64_t size = constantSize ? constantSize : sizes.U32();
        track.samples.push_back({offset, size});
        offset += size;
      }
    }
  }
  return track.samples.size() == sampleCount;
}

}  // namespace stored_places

/// Each track of the file's one movie atom, in order; none when the file has no movie atom before its first damaged
/// atom, or more than one.
inline std::vector<StoredTrackPlaces> ReadStoredPlaces(ByteView file) {
  using namespace stored_places;
  const auto movie = OnlyChild(file, "moov"_cc);
  if (!movie) return {};
  std::vector<StoredTrackPlaces> tracks;
  ForEachAtom(*movie, [&](FourCc type, ByteView body) {
    if (type != "trak"_cc) return;
    StoredTrackPlaces& track = tracks.emplace_back();
    const auto header = OnlyChild(body, "tkhd"_cc), media = OnlyChild(body, "mdia"_cc);
    if (!header || !media) return;
    ByteReader fields(*header);
    if (fields.U8() != 0) return;
    fields.Skip(3 + 8);
    track.id = fields.I32();
    const auto handler = OnlyChild(*media, "hdlr"_cc), information = OnlyChild(*media, "minf"_cc);
    if (!handler || !information || !fields.Ok()) return;
    ByteReader names(*handler);
    names.Skip(8);
    track.mediaType = names.FourCc();
    const auto table = OnlyChild(*information, "stbl"_cc);
    track.plain = table && names.Ok() && ReadPlaces(*table, track);
  });
  return tracks;
}

}  // namespace hvml
