// A movie with a little of everything, and ways of comparing a movie with what was stored.
#pragma once

#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/plain_media.h"
#include "hvml/data_codecs.h"
#include "hvml/movie_playback.h"
#include "support/byte_order.h"

namespace hvml {

inline constexpr Error kOk = Error::kNone;

// The values repeat after 251 bytes rather than 256, so data misplaced by 256 bytes does not
// compare equal. Different first values tell the samples apart.
inline Bytes Pattern(int first, int size) {
  Bytes bytes(size);
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((first + i) % 251);
  return bytes;
}

// The zero word after the entry ends the user data list.
inline Bytes UserDataAtom(std::string_view text) {
  return AtomOf("udta", {AtomOf("note", {ToBytes(text)}), Words({0})});
}

// Returns a copy of the bytes, which outlives the handle released here.
inline Bytes AliasBytes(const TempFile& file) {
  OwnedHandle alias;
  REQUIRE(NewAliasForFileSpec(&file.spec, alias.Out(), true) == kOk);
  return Contents(alias.Get());
}

inline StoredMovie RichMovie() {
  // A region's first short is its length in bytes, itself included: five shorts make 10, and the
  // eighteen in the next one make 36. It has to be changed along with the number of shorts.
  const Bytes rectangle = AtomOf("clip", {AtomOf("crgn", {Shorts({10, 1, 2, 30, 40})})});
  const Bytes corner = AtomOf(
      "clip", {AtomOf("crgn", {Shorts({36, 0, 0, 8, 8, 0, 0, 8, 32767, 4, 4, 8, 32767, 8, 0, 4, 32767, 32767})})});
  // The first track varies what a sample can have: its length, its duration, whether it is a sync
  // sample and which description it uses. Its first edit has the media time -1, which marks an
  // empty stretch.
  return {.tracks = {{.width = 32,
                      .height = 24,
                      .layer = -3,
                      .descriptions = {DescriptionBytes("one "_cc, {1, 2}), DescriptionBytes("two "_cc)},
                      .samples = {{Pattern(1, 40)}, {Pattern(2, 7), 100, false}, {Pattern(3, 300), 250, true, 2}},
                      .edits = {{60, -1}, {200, 0}, {125, 200, 2 * kFixedOne}},
                      .beforeEdits = Joined({AtomOf("load", {Words({-1, 0, 0, 0x20})}), corner}),
                      .afterEdits =
                          Joined({AtomOf("tref", {AtomOf("sync", {Words({2, 0})})}), AtomOf("sloc", {{9, 8, 7}})}),
                      .afterMedia = UserDataAtom("track"),
                      .afterInformation = UserDataAtom("media")},
                     {.volume = 200, .timeScale = 1000, .samples = {{Pattern(4, 11), 500}, {Pattern(5, 12), 500}}}},
          .beforeTracks = Joined({rectangle, AtomOf("ctab", {Words({77}), Shorts({0, 1, 0, 1, 2, 3, 1, 4, 5, 6})}),
                                  AtomOf("mbfh", {{1, 0, 0, 0}})}),
          .afterTracks = UserDataAtom("movie")};
}

// Tracks are numbered from 1.
inline Media MediaOf(Movie movie, int32_t index) { return GetTrackMedia(GetMovieIndexedTrack(movie, index)); }

inline void CheckSamples(Media media, const StoredTrack& stored) {
  CHECK(CountMediaSamples(media) == std::ssize(stored.samples));
  const Handle data = AllocateHandle(0), description = AllocateHandle(0);
  for (TimeValue time = 0; const StoredSample& sample : stored.samples) {
    CAPTURE(time);
    int32_t size = 0, start = 0, duration = 0, index = 0;
    uint16_t flags = 0;
    // Asks for a time one unit into the sample, so the start that comes back must have been looked
    // up and not merely echoed. After a first sample of 150 units, asking for 151 must give 150.
    REQUIRE(ReadMediaSample(media, data, 0, &size, time + 1, &start, &duration, description, &index, 1, nullptr,
                            &flags) == kOk);
    CHECK(Bytes(data.Data(), data.Data() + size) == sample.data);
    CHECK(start == time);
    CHECK(duration == sample.duration);
    CHECK(bool(flags & kSampleNotSync) == !sample.sync);
    // Descriptions are numbered from 1. Of the 16 header bytes only the format is compared, and
    // everything after them must match exactly.
    const Bytes& described = stored.descriptions[sample.description - 1];
    CHECK(+description.Data<SampleDescriptionHeader>()->format == LoadBig<uint32_t>(&described[4]));
    CHECK(std::ranges::equal(BytesOf(description).subspan(16), ByteView(described).subspan(16)));
    time += sample.duration;
  }
}

inline void CheckSamples(Movie movie, const StoredMovie& stored) {
  // Has to hold before the loop, which asks the movie for as many tracks as were stored.
  REQUIRE(GetMovieTrackCount(movie) == std::ssize(stored.tracks));
  for (int32_t index = 1; const StoredTrack& track : stored.tracks) CheckSamples(MediaOf(movie, index++), track);
}

inline Bytes AtomBytes(Movie movie) {
  const OwnedHandle atom(AllocateHandle(0));
  REQUIRE(FlattenMovieToHandle(movie, atom.Get()) == kOk);
  return Contents(atom.Get());
}

/// The types of a data fork's atoms, which must fill it exactly.
inline std::string TopLevelTypes(const Bytes& fork) {
  std::string types;
  // Ends only when the sizes add up to exactly the length of the fork. An atom of 20 bytes in a
  // fork of 18 takes the offset past the end, where the check for 8 more bytes reports it before
  // anything is read. A size below 8 is refused too, since zero would never advance.
  for (size_t offset = 0; offset != fork.size(); offset += LoadBig<uint32_t>(&fork[offset])) {
    if (offset + 8 > fork.size() || LoadBig<uint32_t>(&fork[offset]) < 8) return types + "broken";
    types.append(&fork[offset + 4], &fork[offset + 4] + 4).append(" ");
  }
  return types;
}

/// "Compresses" by reversing the bytes.
struct ReversingCodec {
  static void Register();

  static Error Decompress(const void* source, int32_t size, void* destination, int32_t room) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    // Fails before writing anything when the destination is too small.
    if (size > room) return Error::kFailed;
    std::reverse_copy(bytes, bytes + size, static_cast<uint8_t*>(destination));
    return kOk;
  }
  // Asks for 30 bytes more than are needed, so a caller has to go by the size that Compress
  // reports and not by the room it provided.
  static Error GetWorstCaseSize(int32_t sourceSize, int32_t* size) {
    *size = sourceSize + 30;
    return kOk;
  }
  static Error Compress(const void* source, int32_t sourceSize, void* destination, int32_t room, int32_t* size,
                        int32_t*) {
    *size = sourceSize;
    // Reversing is its own inverse, so the same routine works in both directions.
    return Decompress(source, sourceSize, destination, room);
  }
};

inline constexpr ComponentRow<ReversingCodec> kReversingCodecRows[] = {
    Serves<ComponentOpen, OpenStorage<ReversingCodec>>,
    Serves<ComponentClose, CloseStorage<ReversingCodec>>,
    Serves<data_codec::Decompress, ReversingCodec::Decompress>,
    Serves<data_codec::GetWorstCaseSize, ReversingCodec::GetWorstCaseSize>,
    Serves<data_codec::Compress, ReversingCodec::Compress>,
};

// Defined after the table because the table needs the complete struct. The same rows serve as
// compressor and decompressor.
inline void ReversingCodec::Register() {
  RegisterTestComponent<kReversingCodecRows>(kDataCompressorType, kMovieAtomCodec);
  RegisterTestComponent<kReversingCodecRows>(kDataDecompressorType, kMovieAtomCodec);
}

}  // namespace hvml
