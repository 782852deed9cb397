// Read streams over the places where a movie can lie.
#pragma once

#include "core/handles.h"
#include "hvml/movie_files.h"
#include "media/atom_streams/atom_walk.h"

namespace hvml::media {

/// A stream over all of a handle, which must not be purged meanwhile.
AtomReadStream StreamOverHandle(Handle atoms);

/// Where a 'moov' atom of a known size can be read piece by piece.
struct AtomSource {
  MovieReadRoutine* read;
  void* refCon;
  int32_t size;
};

/// A stream over a source, with a buffer of its own.
class SourceStream : Pinned {
 public:
  explicit SourceStream(const AtomSource& source) : source_(source) {}

  /// Reads the atom at once if there is plenty of room for it, and otherwise opens a window.
  Error Open();
  /// Starts again with a window, which holds one leaf atom at a time.
  Error OpenWindow();

  bool HoldsWholeAtom() const { return !stream_.incremental; }
  AtomReadStream* Get() { return &stream_; }

 private:
  static Error Refill(AtomReadStream* stream, int32_t count);
  Error MakeRoom(int32_t count);

  AtomSource source_;
  OwnedHandle buffer_;
  AtomReadStream stream_ = {};
};

}  // namespace hvml::media
