/*
 * Writes a sample layout back as one atom in the form that ReadSampleTable reads. WriteSampleTable
 * keeps the outer atom open while the helpers add the children, and a helper with nothing to store
 * returns before it opens an atom. Stored flags go out as they were read, and values that the
 * reader can work out again, such as start times, are left out.
 */
#include "components/sample_tables/table_atoms.h"
#include "support/atoms.h"

namespace hvml::samples {
namespace {

/// Writes the usual atom: version and flags, a count, and the entries. An empty list is left out.
template <typename List, typename WriteEntry>
void WriteList(ByteWriter& out, FourCc type, uint32_t flags, const List& list, WriteEntry writeEntry) {
  if (list.empty()) return;
  const AtomScope atom(out, type);
  out.U32(flags);
  out.U32(static_cast<uint32_t>(list.size()));
  for (const auto& entry : list) writeEntry(entry);
}

void WriteDescriptions(ByteWriter& out, uint32_t flags, size_t count, ByteView descriptions) {
  if (count == 0) return;
  const AtomScope atom(out, kDescriptionsAtom);
  out.U32(flags);
  out.U32(static_cast<uint32_t>(count));
  out.Bytes(descriptions);
}

void WriteSizes(ByteWriter& out, const SampleLayout& layout) {
  if (layout.sampleCount == 0) return;
  const AtomScope atom(out, kSizesAtom);
  out.U32(layout.storedFlags.sizes);
  out.I32(layout.constantSize);
  out.I32(layout.sampleCount);
  // The one size stands for all samples, and the reader expects no entries after it.
  if (layout.constantSize != 0) return;
  for (int32_t sample = 1; sample <= layout.sampleCount; ++sample) {
    // The difference of two 64-bit sums; a size that ReadSizes accepted fits 32 bits.
    out.I32(static_cast<int32_t>(layout.SizeOfSample(sample)));
  }
}

void WriteShadowList(ByteWriter& out, const Buffer<int32_t>& shadows) {
  if (shadows.empty()) return;
  const AtomScope atom(out, kShadowListAtom);
  // Zero is the same in either byte order, so this word need not go through Little.
  out.U32(0);
  out.Little<uint32_t>(static_cast<uint32_t>(shadows.size()));
  for (const int32_t shadow : shadows) out.Little<int32_t>(shadow);
}

}  // namespace

void WriteSampleTable(ByteWriter& out, const SampleLayout& layout, size_t descriptionCount, ByteView descriptions) {
  const StoredFlags& flags = layout.storedFlags;
  const auto writeNumber = [&](int32_t number) { out.I32(number); };

  const AtomScope table(out, kSampleTableAtom);
  WriteDescriptions(out, flags.descriptions, descriptionCount, descriptions);
  WriteList(out, kTimeRunsAtom, flags.timeRuns, layout.timeRuns, [&](const TimeRun& run) {
    out.I32(run.sampleCount);
    out.I32(run.sampleDuration);
  });
  WriteList(out, kSyncSamplesAtom, flags.syncSamples, layout.syncSamples, writeNumber);
  // The first sample is not stored, so runs go out in the current format even if they were read
  // from an old movie.
  WriteList(out, kChunkRunsAtom, flags.chunkRuns, layout.chunkRuns, [&](const ChunkRun& run) {
    out.I32(run.firstChunk);
    out.I32(run.samplesPerChunk);
    out.I32(run.descriptionIndex);
  });
  WriteSizes(out, layout);
  WriteList(out, kChunkOffsetsAtom, flags.chunkOffsets, layout.chunkOffsets, writeNumber);
  WriteList(out, kShadowPairsAtom, flags.shadowPairs, layout.shadowPairs, [&](const ShadowPair& pair) {
    out.I32(pair.sample);
    out.I32(pair.shadow);
  });
  WriteShadowList(out, layout.shadowList);
}

}  // namespace hvml::samples
