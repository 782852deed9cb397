#pragma once

#include <optional>

#include "codecs/smc/format.h"
#include "support/byte_writer.h"
#include "support/result.h"

namespace hvml::codecs::smc {

/// The lines of one row of blocks in memory.
struct Lines {
  const uint8_t* first;
  int rowBytes;
};

/// Writes a frame's opcodes, a row of blocks at a time.
class Encoder {
 public:
  Error BeginFrame(int width, bool isTemporal);

  /// `lines` is 4 but in the image's last row. `previous` is null in a key frame.
  void WriteRow(ByteWriter& out, const Lines& source, const Lines* previous, int lines);

  /// To be called when what has been written is no longer in the writer, and so can no longer be amended.
  void ForgetOutput();

  uint8_t Flags() const { return flags_; }
  int UnchangedBlocks() const { return unchangedBlocks_; }

 private:
  /// Distinct colours, in order of first appearance.
  struct Colors {
    static Colors Of(const Block& block);
    int PlaceOf(uint8_t color) const;
    /// Adds the colours that it lacks; unless that would make more than `limit`, which changes nothing.
    bool Merge(const Colors& other, int limit);

    Block indices;
    int count;
  };

  /// What the decoder's ring will hold. A set with free places can grow while its bytes are still in the writer.
  struct CachedSet {
    Colors colors;
    std::optional<size_t> writtenAt;
  };

  struct Run {
    RunType type;
    int first;
    int count;  ///< Of blocks, or of pairs of them; 0 when no run is pending.
    Colors colors;
  };

  void Gather(const Lines& from, int lines, Buffer<Block>& blocks) const;
  int AddBlock(ByteWriter& out, int column, bool isUnchanged);
  bool StartsRepeatedPair(int column) const;
  void Extend(ByteWriter& out, RunType type, int column, const Colors& colors = {});
  void FlushRun(ByteWriter& out);
  void WriteColorRun(ByteWriter& out);
  std::optional<uint8_t> FindSet(ByteWriter& out);

  int width_ = 0;
  uint8_t flags_ = 0;
  int unchangedBlocks_ = 0;
  Buffer<Block> blocks_;
  Buffer<Block> previousBlocks_;
  Run run_ = {};
  Buffer<CachedSet> caches_[kRings];
  int setsStored_[kRings] = {};
};

}  // namespace hvml::codecs::smc
