// Stored movies built by hand, without help from the library.
//
//   const StoredMovie movie = {.tracks = {{.samples = {{Bytes(40, 1)}, {Bytes(25, 2)}}}}};
//   const TempFile file = File("clip.mov", movie.File());
//
// The atoms come in the order and the form in which the library writes them.
#pragma once

#include <string>

#include "harness/atoms.h"

namespace hvml {

/// Big-endian 16-bit words.
inline Bytes Shorts(std::initializer_list<int> words) {
  Bytes bytes;
  for (const int word : words) bytes.insert(bytes.end(), {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
  return bytes;
}

inline void Extend(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

inline Bytes StoredIdentityMatrix() { return Words({kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFractOne}); }

/// A sample description of the first data reference; `fields` follow its 16-byte header.
inline Bytes DescriptionBytes(FourCc format, const Bytes& fields = {}) {
  return Joined({Words({16 + std::ssize(fields), format, 0, 1}), fields});
}

/// `fields` of an image with the standard colours of its depth.
inline Bytes ImageDescriptionFields(int width, int height, int depth, int64_t dataSize = 0) {
  constexpr int64_t kResolution = 72 * kFixedOne;
  return Joined({Words({0, 0, 0, 0}), Shorts({width, height}), Words({kResolution, kResolution, dataSize}), Shorts({1}),
                 Bytes(32), Shorts({depth, -1})});
}

/// With an empty name.
inline Bytes HandlerAtom(FourCc type, FourCc subtype, uint32_t flags = 0) {
  return AtomOf("hdlr", {Words({0, type, subtype, 0, flags, 0}), {0}});
}

inline Bytes MovieHeaderAtom(int32_t timeScale = 600, int32_t duration = 0, int32_t nextTrackId = 1, int version = 0) {
  return AtomOf("mvhd", {Words({int64_t{version} << 24, 0, 0, timeScale, duration, kFixedOne}), Shorts({255}),
                         Bytes(10), StoredIdentityMatrix(), Words({0, 0, 0, 0, 0, 0, nextTrackId})});
}

/// A table atom of version 0: the count, then `entries` of `wordsEach` words.
inline Bytes TableAtom(std::string_view type, const std::vector<int64_t>& entries, int wordsEach) {
  if (entries.empty()) return {};
  Bytes words;
  for (const int64_t word : entries) Extend(words, Words({word}));
  return AtomOf(type, {Words({0, std::ssize(entries) / wordsEach}), words});
}

/// The media type of PlainMediaHandler (harness/plain_media.h).
inline constexpr FourCc kPlainMediaType = "plan"_cc;

struct StoredSample {
  Bytes data;
  int32_t duration = 100;
  bool sync = true;
  int32_t description = 1;
};

struct StoredEdit {
  int32_t duration;
  int32_t mediaTime;  ///< -1 for an empty edit.
  Fixed rate = kFixedOne;
};

/// Each sample is a chunk of its own.
struct StoredTrack {
  FourCc mediaType = kPlainMediaType;
  uint32_t handlerFlags = 0;  ///< 1 lets the generic handler stand in.
  int32_t id = -1;            ///< -1 for its place in the movie.
  uint32_t flags = 0xF;       ///< Enabled, and of every usage.
  int width = 0;
  int height = 0;
  int volume = 0;
  int layer = 0;
  int alternateGroup = 0;
  int32_t timeScale = 600;
  int32_t ownTimeScale = 0;   ///< As old movies store it: the scale of the edits, 0 for the movie's.
  int32_t pendingOffset = 0;  ///< As old movies store it: an offset still to be added, in the movie's scale.
  std::vector<Bytes> descriptions = {DescriptionBytes("data"_cc)};
  std::vector<StoredSample> samples = {};
  std::vector<StoredEdit> edits = {};  ///< None for one edit of the whole media.
  /// An entry of 'dref'; by default the movie's own file.
  Bytes dataReference = AtomOf("alis", {Words({1})});

  // Further atoms, ready made.
  Bytes beforeEdits = {};        ///< 'load', 'clip', 'matt'.
  Bytes afterEdits = {};         ///< 'tref', 'sloc'.
  Bytes afterMedia = {};         ///< 'udta'.
  Bytes informationHeader = {};  ///< First in 'minf': the handler's own, such as 'vmhd'.
  Bytes afterInformation = {};   ///< 'udta' and 'imap' of the media.

  Bytes Data() const {
    Bytes data;
    for (const StoredSample& sample : samples) Extend(data, sample.data);
    return data;
  }

  int64_t MediaDuration() const {
    int64_t duration = 0;
    for (const StoredSample& sample : samples) duration += sample.duration;
    return duration;
  }

  std::vector<StoredEdit> Edits(int32_t movieScale) const {
    if (!edits.empty() || samples.empty()) return edits;
    return {{static_cast<int32_t>(MediaDuration() * movieScale / timeScale), 0}};
  }

  int32_t Duration(int32_t movieScale) const {
    int32_t duration = 0;
    for (const StoredEdit& edit : Edits(movieScale)) duration += edit.duration;
    return duration;
  }

  Bytes SampleTableAtom(int64_t dataOffset) const {
    std::vector<int64_t> times, syncs, chunks, offsets;
    Bytes sizes;
    for (int64_t number = 1; const StoredSample& sample : samples) {
      if (times.empty() || times.back() != sample.duration) times.insert(times.end(), {0, sample.duration});
      ++times[times.size() - 2];
      if (sample.sync) syncs.push_back(number);
      if (chunks.empty() || chunks.back() != sample.description) {
        chunks.insert(chunks.end(), {number, 1, sample.description});
      }
      Extend(sizes, Words({std::ssize(sample.data)}));
      offsets.push_back(dataOffset);
      dataOffset += std::ssize(sample.data);
      ++number;
    }
    if (syncs.size() == samples.size()) syncs.clear();

    Bytes described;
    for (const Bytes& description : descriptions) Extend(described, description);
    return AtomOf("stbl", {AtomOf("stsd", {Words({0, std::ssize(descriptions)}), described}),
                           TableAtom("stts", times, 2), TableAtom("stss", syncs, 1), TableAtom("stsc", chunks, 3),
                           samples.empty() ? Bytes() : AtomOf("stsz", {Words({0, 0, std::ssize(samples)}), sizes}),
                           TableAtom("stco", offsets, 1)});
  }

  Bytes MediaAtom(int64_t dataOffset) const {
    const Bytes information =
        AtomOf("minf", {informationHeader, HandlerAtom("dhlr"_cc, "alis"_cc),
                        AtomOf("dinf", {AtomOf("dref", {Words({0, 1}), dataReference})}), SampleTableAtom(dataOffset)});
    return AtomOf("mdia", {AtomOf("mdhd", {Words({0, 0, 0, timeScale, MediaDuration(), 0})}),
                           HandlerAtom("mhlr"_cc, mediaType, handlerFlags), information, afterInformation});
  }

  Bytes HeaderAtom(int32_t trackId, int32_t duration) const {
    return AtomOf("tkhd", {Words({flags, 0, 0, trackId, ownTimeScale, duration, pendingOffset, 0}),
                           Shorts({layer, alternateGroup, volume, 0}), StoredIdentityMatrix(),
                           Words({width * kFixedOne, height * kFixedOne})});
  }

  Bytes Atom(int32_t place, int32_t movieScale, int64_t dataOffset) const {
    std::vector<int64_t> list;
    for (const StoredEdit& edit : Edits(movieScale))
      list.insert(list.end(), {edit.duration, edit.mediaTime, edit.rate});
    return AtomOf("trak",
                  {HeaderAtom(id < 0 ? place : id, Duration(movieScale)), beforeEdits,
                   AtomOf("edts", {TableAtom("elst", list, 3)}), afterEdits, MediaAtom(dataOffset), afterMedia});
  }
};

struct StoredMovie {
  int32_t timeScale = 600;
  std::vector<StoredTrack> tracks = {};
  Bytes beforeTracks = {};  ///< 'clip', 'ctab', 'mbfh'.
  Bytes afterTracks = {};   ///< 'udta'.

  /// The samples, track after track.
  Bytes DataAtom() const {
    Bytes data;
    for (const StoredTrack& track : tracks) Extend(data, track.Data());
    return AtomOf("mdat", {data});
  }

  /// For a file that starts with DataAtom().
  Bytes Atom() const {
    Bytes atoms;
    int32_t count = 0, duration = 0;
    for (int64_t dataOffset = 8; const StoredTrack& track : tracks) {
      Extend(atoms, track.Atom(++count, timeScale, dataOffset));
      dataOffset += std::ssize(track.Data());
      duration = std::max(duration, track.Duration(timeScale));
    }
    return AtomOf("moov", {MovieHeaderAtom(timeScale, duration, count + 1), beforeTracks, atoms, afterTracks});
  }

  /// A data fork with the samples and then the movie.
  Bytes File() const { return Joined({DataAtom(), Atom()}); }
};

}  // namespace hvml
