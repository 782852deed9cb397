// The stored form of a sample table: the 'stbl' atom.
#pragma once

#include "components/sample_tables/sample_layout.h"
#include "support/byte_writer.h"
#include "support/result.h"

namespace hvml::samples {

inline constexpr FourCc kSampleTableAtom = "stbl"_cc;
inline constexpr FourCc kDescriptionsAtom = "stsd"_cc;
inline constexpr FourCc kTimeRunsAtom = "stts"_cc;
inline constexpr FourCc kSyncSamplesAtom = "stss"_cc;
inline constexpr FourCc kChunkRunsAtom = "stsc"_cc;
inline constexpr FourCc kSizesAtom = "stsz"_cc;
inline constexpr FourCc kChunkOffsetsAtom = "stco"_cc;
inline constexpr FourCc kShadowPairsAtom = "stsh"_cc;
inline constexpr FourCc kShadowListAtom = "stid"_cc;  ///< The one atom whose body is little-endian.

// Read, but never written.
inline constexpr FourCc kOtherTimeRunsAtom = "stgs"_cc;
inline constexpr FourCc kWideChunkOffsetsAtom = "co64"_cc;

/// Movies of the old format store the first sample of each chunk run as well.
enum class TableFormat { kCurrent, kOld };

struct StoredTable {
  SampleLayout layout;
  /// Whole descriptions, each with at least its header, as they lie in the bytes that were read.
  Buffer<ByteView> descriptions;
};

/// Reads the body of an 'stbl' atom.
Result<StoredTable> ReadSampleTable(ByteView body, TableFormat format = TableFormat::kCurrent);

/// Writes a whole 'stbl' atom. The descriptions follow one another, and are in stored order already.
void WriteSampleTable(ByteWriter& out, const SampleLayout& layout, size_t descriptionCount, ByteView descriptions);

/// Turns a description's header from stored order into host order or back, and wipes its stamp.
void SwapDescriptionHeader(SampleDescriptionHeader& header);

}  // namespace hvml::samples
