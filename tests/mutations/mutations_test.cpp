// Damaged movies, pictures and resource files, opened, played, drawn and disposed through the library as a host
// would. Each case damages a copy of one of a few good files in its own seeded way. A crash, a hang or a damaged
// guard byte ends the program with the case's number; the case runs again alone with
//
//   HVML_MUTATIONS=1 HVML_MUTATION_FIRST=NUMBER HVML_MUTATION_SEED=SEED
//
// and its damaged file is left in the current folder as damaged.bin. Without these settings the program runs a few
// hundred cases of seed 1; `./dev mutate` runs many more.
//
// A movie is damaged at random, or cut short at an atom's edge or in its media data, or given tables that place
// samples past the end of the file. Every movie that still opens is then drawn into new worlds, played in a window to
// its end and has its samples read, and each byte that it hands out as read must be one that the file holds at the
// place its tables say. What fails there is a finding: the program goes on, prints the case, its settings and what
// was wrong, and fails at the end. Without settings the program also runs the cases that once found a fault.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "components/generic/fixture.h"
#include "components/sound_handler/fixture.h"
#include "harness/host_window.h"
#include "harness/temp_files.h"
#include "hvml/bit_transfer.h"
#include "hvml/movie_controller.h"
#include "hvml/movie_pictures.h"
#include "hvml/patterns.h"
#include "hvml/pictures.h"
#include "hvml/resources.h"
#include "hvml/text.h"
#include "mutations/stored_places.h"
#include "support/byte_reader.h"

namespace hvml {
namespace {

enum class Kind { kMovie, kPicture, kResourceFile };

struct Original {
  Kind kind;
  std::string name;
  Bytes bytes;
};

// What a case is given to work with.

/// A track of samples that all have one description and go into the movie's file.
Track AddStoredTrack(Movie movie, FourCc type, const std::vector<Bytes>& samples, Handle description) {
  OwnedHandle reference;
  FourCc referenceType = 0;
  GetMovieDefaultDataRef(movie, reference.Out(), &referenceType);
  const Track track = NewMovieTrackSized(movie, 64 * kFixedOne, 32 * kFixedOne, 256);
  const Media media = NewTrackMediaChecked(track, type, kDefaultMovieTimeScale, reference.Get(), referenceType);
  Must(GetAndClearMediaError());
  Must(BeginMediaEditing(media));
  for (const Bytes& sample : samples) {
    Must(AddMediaSample(media, HandleOf(sample).Get(), 0, sample.size(), 200, description, 1, 0, nullptr));
  }
  Must(EndMediaEditing(media));
  Must(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne));
  return track;
}

/// The same, for samples that need no more description than their type.
Track AddStoredTrack(Movie movie, FourCc type, const std::vector<Bytes>& samples) {
  return AddStoredTrack(movie, type, samples, PlainSampleDescription(type).Get());
}

/// Sprites, a tween track that moves them and a video track and fades a volume, and chapters.
void AddAnimatedTracks(Movie movie) {
  const Track video = AddNumberedTrack(movie, {.count = 12, .box = RectOfSize(16, 8)});
  const Track sprites = AddStoredTrack(movie, kSpriteMediaType, {KeyFrameBytes(), KeyFrameBytes(1)});
  const Bytes properties = ContainerOf({Leaf(101, Shorts({0, 0, 0xFFFF})), Leaf(103, Words({2}))});
  Must(SetMediaPropertyAtoms(GetTrackMedia(sprites), HandleOf(properties).Get()));

  const auto slide = [](int32_t id, int v) {
    return TweenAtom(id, 7, Joined({StoredTranslation(0, v), StoredTranslation(40, v)}));
  };
  const Track tweens = AddStoredTrack(movie, kTweenMediaType,
                                      {ContainerOf({slide(1, 0), slide(2, 10), TweenAtom(3, 1, Shorts({256, 0}))})});
  const auto feed = [&](Track receiver, const Bytes& input) {
    Must(SetMediaInputMap(GetTrackMedia(receiver), HandleOf(ContainerOf({input})).Get()));
    Must(AddTrackReference(receiver, tweens, kSourceTrackReference, nullptr));
  };
  feed(sprites, InputAtom(-4, InputType::kSpriteMatrix, kInputSpriteAtom, 7));
  feed(video, InputAtom(1, InputType::kMatrix, "none"_cc, 0, 2));
  const Track heard = AddSoundTrack(movie, {}, Bytes(2400), 1200);
  Must(InsertMediaIntoTrack(heard, 0, 0, 1200, kFixedOne));
  feed(heard, InputAtom(1, InputType::kVolume, "none"_cc, 0, 3));

  using namespace std::literals;
  // Chapters are named by the samples of a track that is not shown.
  const OwnedHandle description(AllocateHandle(0));
  Must(GetMediaSampleDescription(GetTrackMedia(video), 1, description.Get()));
  const Track chapters =
      AddStoredTrack(movie, kVideoMediaType, {ToBytes("\0\7Opening"sv), ToBytes("\0\3End"sv)}, description.Get());
  SetTrackEnabled(chapters, false);
  Must(AddTrackReference(video, chapters, "chap"_cc, nullptr));
}

/// A track of each sound format, a quarter of a second long.
void AddSoundTracks(Movie movie) {
  struct Format {
    SoundFormat format;
    int bytesPerFrame;
  };
  constexpr int32_t kFrames = 64 * 47;
  const Format formats[] = {{{kSoundBigEndian}, 2},         {{kSoundLittleEndian, 2}, 4},
                            {{kSoundRaw, 1, 8}, 1},         {{kSoundMuLaw, 1, 8}, 1},
                            {{kSoundALaw, 2, 8, 22050}, 2}, {{kSoundInteger24, 1, 24}, 3},
                            {{kSoundInteger32, 1, 32}, 4},  {{kSoundIma4, 2}, 0}};
  std::minstd_rand random;
  for (const auto& [format, bytesPerFrame] : formats) {
    Bytes bytes(bytesPerFrame ? kFrames * bytesPerFrame : kFrames / 64 * 34 * format.channels);
    for (uint8_t& byte : bytes) byte = random();
    Must(InsertMediaIntoTrack(AddSoundTrack(movie, format, bytes, kFrames), 0, 0, kFrames, kFixedOne));
  }
}

Bytes PictureBytes(PictureHandle picture) {
  const uint8_t* bytes = Handle(picture).Data();
  Bytes copy(bytes, bytes + HandleLogicalSize(picture));
  DisposePictureHandle(picture);
  return copy;
}

/// Shapes, a pattern, a region, text and pixels of two depths.
void DrawSomething(const TestWorld& canvas) {
  const TestWorld indexed(PixelFormat::kIndexed8, 24, 16), direct(PixelFormat::kArgb, 24, 16);
  indexed.Paint([](int x, int y) { return x * 7 + y; });
  direct.Paint([](int x, int y) { return x * 0x10203 + y * 0x30201; });
  const Rect box = {2, 3, 30, 50};
  PaintRectShape(&box);
  OutlineOvalShape(&box);
  FillArcShape(&box, 20, 200, &kGrayPattern);
  PaintRoundRectShape(&box, 9, 5);
  PlacePenAt(1, 1);
  DrawLineToPoint(60, 40);
  const TestRegion region({{4, 4, 20, 20}, {10, 10, 30, 40}});
  PaintRegionShape(region);
  const PString text = PString::From("Hello");
  DrawPascalStringHost(&text);
  const Rect from = RectOfSize(24, 16), to = {20, 10, 52, 58};
  TransferPixelsBetweenMaps(indexed.Bits(), canvas.Bits(), &from, &to, kModeCopy, nullptr);
  TransferPixelsBetweenMaps(direct.Bits(), canvas.Bits(), &from, &from, kModeCopy, region);
}

std::vector<Original> PicturesDrawn() {
  TestWorld canvas(PixelFormat::kArgb, 64, 48);
  canvas.MakeCurrent();
  const Rect frame = RectOfSize(64, 48);
  const PictureHandle older = StartPictureV1(&frame);
  DrawSomething(canvas);
  FinishPictureRecording();
  const PictureParameters fine = {frame, 144 * kFixedOne, 144 * kFixedOne, 0, 0, 0};
  const PictureHandle newer = StartPictureV2(&fine);
  DrawSomething(canvas);
  FinishPictureRecording();
  return {{Kind::kPicture, "older picture", PictureBytes(older)},
          {Kind::kPicture, "newer picture", PictureBytes(newer)}};
}

/// The resource file that the library carries at the end of its own file: dialogs, menus, strings, pictures, icons,
/// cursors and registrations.
Bytes LibraryResourceFile() {
  char path[MAX_PATH] = "";
  REQUIRE(GetModuleFileNameA(GetModuleHandleA("hvml.dll"), path, sizeof path));
  const Bytes module = TempFile(path).Read();
  constexpr size_t kSignatureBytes = 12;
  REQUIRE(module.size() > kSignatureBytes + 8);
  const auto word = [&](size_t at) { return ByteReader(ByteView(module).subspan(at)).U32(); };
  const size_t start = word(module.size() - kSignatureBytes - 8), length = word(module.size() - kSignatureBytes - 4);
  REQUIRE(start + length <= module.size());
  return {module.begin() + start, module.begin() + start + length};
}

/// A second of run-length video over a sound track.
void AddVideoAndSound(Movie movie) {
  AddNumberedTrack(movie, {.count = 30, .codec = "rle "_cc, .keyEvery = 10});
  constexpr int32_t kFrames = 30 * kFrameDuration * kFramesPerUnit;
  Bytes bytes(2 * kFrames);
  std::minstd_rand random;
  for (uint8_t& byte : bytes) byte = random();
  Must(InsertMediaIntoTrack(AddSoundTrack(movie, {}, bytes, kFrames), 0, 0, kFrames, kFixedOne));
}

Bytes InChunksOfSeveral(const Bytes& file);

std::vector<Original> Originals(const TempFolder& folder) {
  std::vector<Original> originals;
  const TempFile file = folder.File("original.mov"), flattened = folder.File("flattened.mov");
  const auto movie = [&](const char* name, auto addTracks) {
    FileRefNum fork = 0;
    Movie movie = nullptr;
    Must(CreateMovieFile(&file.spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &fork, &movie));
    addTracks(movie);
    FinishMovieFile(fork, movie);
    originals.push_back({Kind::kMovie, name, file.Read()});
    // Flattened, the movie comes before its data, so that a file cut short anywhere in its data still opens.
    Must(NewMovieFromDataFork(&movie, &file.spec, 0, nullptr));
    const Movie copy = FlattenMovieData(movie, kFlattenIntoDataFork | kFlattenMovieFirst, &flattened.spec, 0, 0,
                                        kCreateDeletingExisting);
    REQUIRE(copy);
    DisposeMovie(copy);
    DisposeMovie(movie);
    originals.push_back({Kind::kMovie, std::string(name) + ", flattened", flattened.Read()});
  };
  struct Video {
    const char* name;
    NumberedFrames frames;
  };
  const Video videos[] = {
      {"raw video", {.count = 8}},
      {"raw video of 16 bits", {.count = 8, .depth = 16}},
      {"run-length video", {.count = 8, .codec = "rle "_cc, .keyEvery = 4}},
      {"run-length video of 8 bits", {.count = 8, .codec = "rle "_cc, .keyEvery = 4, .depth = 8}},
      {"colour-cache video", {.count = 8, .codec = "smc "_cc, .keyEvery = 4, .depth = 8}},
      {"vector-quantised video", {.count = 8, .codec = "cvid"_cc, .keyEvery = 4, .depth = 24}},
      {"component video", {.count = 8, .codec = "yuv2"_cc, .depth = 24}},
  };
  for (const Video& video : videos) {
    movie(video.name, [&](Movie m) { AddNumberedTrack(m, video.frames); });
  }
  movie("sound of every format", AddSoundTracks);
  movie("sprites, tweens and chapters", AddAnimatedTracks);
  movie("run-length video and sound", AddVideoAndSound);
  // The library gives each frame that it adds a chunk of its own; chunks of several frames are where a size that wraps
  // moves the frames after it.
  originals.end()[-2].bytes = InChunksOfSeveral(originals.end()[-2].bytes);
  for (Original& picture : PicturesDrawn()) originals.push_back(std::move(picture));
  originals.push_back({Kind::kResourceFile, "the library's resources", LibraryResourceFile()});
  return originals;
}

// How a case damages its file.

std::string TypeText(FourCc type) {
  return {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
          static_cast<char>(type)};
}

struct AtomPlace {
  size_t at;  ///< Of its header.
  uint32_t size;
  FourCc type;
};

/// Where a field is likely to count or place something: the headers of atoms, nested as movies nest them, and the
/// first words of their bodies.
void FindAtoms(ByteView bytes, size_t base, int depth, std::vector<AtomPlace>& atoms) {
  constexpr FourCc kContainers[] = {"moov"_cc, "trak"_cc, "mdia"_cc, "minf"_cc, "stbl"_cc, "dinf"_cc, "edts"_cc,
                                    "udta"_cc, "tref"_cc, "dref"_cc, "stsd"_cc, "clip"_cc, "matt"_cc};
  for (ByteReader reader(bytes); reader.Remaining() >= 8 && depth < 12;) {
    const size_t at = bytes.size() - reader.Remaining();
    const uint32_t size = reader.U32();
    const FourCc type = reader.U32();
    if (size < 8 || size - 8 > reader.Remaining()) return;
    atoms.push_back({base + at, size, type});
    const ByteView body = bytes.subspan(at + 8, size - 8);
    // A 'dref' and an 'stsd' have a version, flags and a count before their entries.
    const size_t skip = type == "dref"_cc || type == "stsd"_cc ? 8 : 0;
    if (std::ranges::find(kContainers, type) != std::end(kContainers) && body.size() >= skip) {
      FindAtoms(body.subspan(skip), base + at + 8 + skip, depth + 1, atoms);
    }
    reader.Skip(size - 8);
  }
}

/// The frames of the first track, which lie one after another, in chunks of several, as another writer may store them.
/// The movie comes after its data, so that its atoms may grow or shrink.
Bytes InChunksOfSeveral(const Bytes& file) {
  constexpr uint32_t kFramesPerChunk = 5;
  std::vector<AtomPlace> atoms;
  FindAtoms(file, 0, 0, atoms);
  const auto first = [&](FourCc type) { return *std::ranges::find(atoms, type, &AtomPlace::type); };
  const AtomPlace runs = first("stsc"_cc), offsets = first("stco"_cc), sizes = first("stsz"_cc);
  ByteReader sizeList(ByteView(file).subspan(sizes.at + 12, sizes.size - 12));
  const uint32_t constantSize = sizeList.U32(), frames = sizeList.U32();
  REQUIRE((constantSize == 0 && frames % kFramesPerChunk == 0 && runs.at < offsets.at));
  ByteReader offsetList(ByteView(file).subspan(offsets.at + 12, offsets.size - 12));
  REQUIRE(offsetList.U32() == frames);

  Bytes chunkOffsets;
  for (uint32_t frame = 0, expected = 0; frame < frames; ++frame) {
    const uint32_t offset = offsetList.U32(), size = sizeList.U32();
    REQUIRE((frame == 0 || offset == expected));
    if (frame % kFramesPerChunk == 0) Extend(chunkOffsets, Words({offset}));
    expected = offset + size;
  }
  const Bytes newRuns = AtomOf("stsc", {Words({0, 1, 1, kFramesPerChunk, 1})});
  const Bytes newOffsets = AtomOf("stco", {Words({0, frames / kFramesPerChunk}), chunkOffsets});
  Bytes rechunked = Joined({Bytes(file.begin(), file.begin() + runs.at), newRuns,
                            Bytes(file.begin() + runs.at + runs.size, file.begin() + offsets.at), newOffsets,
                            Bytes(file.begin() + offsets.at + offsets.size, file.end())});
  const int32_t change = std::ssize(newRuns) + std::ssize(newOffsets) - runs.size - offsets.size;
  for (const AtomPlace& atom : atoms) {
    if (atom.at < runs.at && runs.at < atom.at + atom.size) {
      std::ranges::copy(Words({atom.size + change}), rechunked.begin() + atom.at);
    }
  }
  return rechunked;
}

class Damage {
 public:
  // Neighbouring cases of one seed, and one case of neighbouring seeds, share nothing.
  Damage(uint32_t seed, uint32_t number) : random_(seed * 0x9E3779B1u ^ number * 0x85EBCA6Bu) { random_.discard(8); }

  uint32_t Below(uint32_t limit) { return limit ? random_() % limit : 0; }

  void Apply(Kind kind, Bytes& bytes) {
    std::vector<AtomPlace> atoms;
    if (kind == Kind::kMovie) FindAtoms(bytes, 0, 0, atoms);
    if (kind == Kind::kMovie && Below(2) && !atoms.empty()) return Below(2) ? Cut(bytes, atoms) : Lie(bytes, atoms);
    std::vector<size_t> fields;
    for (const AtomPlace& atom : atoms) fields.push_back(atom.at);
    if (kind == Kind::kResourceFile) {
      // The header, and the map that it places.
      for (size_t at = 0; at < 16; at += 4) fields.push_back(at);
      const size_t map = bytes.size() >= 8 ? ByteReader(ByteView(bytes).subspan(4)).U32() : 0;
      for (size_t at = map; at + 4 <= bytes.size() && at < map + 512; at += 2) fields.push_back(at);
    }
    const int count = Below(8) == 0 ? 8 + Below(24) : 1 + Below(4);
    for (int i = 0; i < count && !bytes.empty(); ++i) Once(bytes, fields);
  }

  /// What Cut and Lie did, for a finding's report.
  const std::string& Done() const { return done_; }

 private:
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    done_ += done_.empty() ? line : std::string("; ") + line;
  }

  static void Put(Bytes& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = value >> (8 * (width - 1 - i));
  }

  /// The file ends at an atom's start or end, a byte before or after it, or anywhere in the media data.
  void Cut(Bytes& bytes, const std::vector<AtomPlace>& atoms) {
    std::vector<const AtomPlace*> data;
    for (const AtomPlace& atom : atoms) {
      if (atom.type == "mdat"_cc && atom.size > 8) data.push_back(&atom);
    }
    size_t at = 0;
    if (!data.empty() && Below(3) == 0) {
      const AtomPlace& atom = *data[Below(data.size())];
      at = atom.at + 8 + Below(atom.size - 8);
      Note("cut at %u, in the media data from %u", at, atom.at);
    } else {
      const AtomPlace& atom = atoms[Below(atoms.size())];
      const bool end = Below(2);
      at = std::max<size_t>(atom.at + (end ? atom.size : 0) + Below(3), 1) - 1;
      Note("cut at %u, by the %s of '%s' at %u", at, end ? "end" : "start", TypeText(atom.type).c_str(), atom.at);
    }
    bytes.resize(std::min(at, bytes.size()));
  }

  /// A sample table that places samples past the end of the file, or makes them bigger than it, or a description that
  /// makes each sample so.
  void Lie(Bytes& bytes, const std::vector<AtomPlace>& atoms) {
    std::vector<const AtomPlace*> tables;
    for (const AtomPlace& atom : atoms) {
      if (std::ranges::find(kLyingTables, atom.type) != std::end(kLyingTables) && atom.size >= 20)
        tables.push_back(&atom);
    }
    for (int lies = 1 + Below(2); lies > 0 && !tables.empty(); --lies) {
      const AtomPlace& table = *tables[Below(tables.size())];
      const uint32_t fileSize = bytes.size();
      const uint32_t places[] = {
          fileSize - Below(64), fileSize + Below(4096), 0x7FFFFFFF - Below(16), 0x80000000 + Below(16),
          0xFFFFF400,           0xFFFFFFFF - Below(16)};
      const uint32_t place = places[Below(std::size(places))];
      // Entries follow the version, the flags and the count, and in 'stsz' also the constant size.
      const auto entry = [&](size_t first, size_t bytesEach) {
        const size_t count = (table.size - first) / bytesEach;
        return table.at + first + bytesEach * Below(count);
      };
      size_t at = 0;
      uint32_t value = place;
      int width = 4;
      switch (table.type) {
        case "stco"_cc: at = entry(16, 4); break;
        case "stsz"_cc:
          if (Below(4) == 0 || table.size < 24) {
            at = table.at + 12;
          } else {
            at = entry(20, 4);
            // A size that, summed in 32 bits, puts the next sample back on the one before.
            const auto word = [&](size_t from) { return ByteReader(ByteView(bytes).subspan(from)).U32(); };
            if (at >= table.at + 24 && Below(2)) value = 0 - word(at) - word(at - 4);
          }
          break;
        case "stsc"_cc:
          at = entry(16, 12) + 4,
          value = Below(2) ? place : ByteReader(ByteView(bytes).subspan(at)).U32() + 1 + Below(64);
          break;
        default: {
          // The fields of the first description, after its own header: for sound, the channels and the sample
          // size, and the sizes of packets and frames.
          constexpr uint16_t kCounts[] = {30000, 0x7FFF, 0x8000, 0xFFFF, 0, 1, 3};
          if (Below(2)) {
            at = table.at + 16 + 16 + 2 * Below(24), value = kCounts[Below(std::size(kCounts))], width = 2;
          } else {
            at = table.at + 16 + 16 + 4 * Below(12);
          }
        }
      }
      if (at + width > table.at + table.size) continue;
      Put(bytes, at, value, width);
      Note("'%s' at %u: %d bytes at %u set to 0x%X", TypeText(table.type).c_str(), table.at, width, at, value);
    }
  }

  void Once(Bytes& bytes, const std::vector<size_t>& fields) {
    const auto place = [&]() -> size_t {
      if (!fields.empty() && Below(2)) return fields[Below(fields.size())] + 4 * Below(8);
      return Below(bytes.size());
    };
    const auto put = [&](size_t at, uint32_t value, int width) { Put(bytes, at, value, width); };
    constexpr uint32_t kEdges[] = {0,      1,      2,      7,       8,          0x7F,       0x80,       0xFF,
                                   0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF};
    switch (Below(8)) {
      case 0: bytes[Below(bytes.size())] ^= 1 << Below(8); break;
      case 1: bytes[Below(bytes.size())] = random_(); break;
      case 2: put(place(), kEdges[Below(std::size(kEdges))], 4); break;
      case 3: put(place(), kEdges[Below(std::size(kEdges))], 2); break;
      case 4: put(place(), bytes.size() - Below(64), 4); break;
      case 5: {
        const size_t from = Below(bytes.size()), to = Below(bytes.size());
        const size_t length = std::min({size_t{1} + Below(64), bytes.size() - from, bytes.size() - to});
        std::copy_n(Bytes(bytes.begin() + from, bytes.begin() + from + length).begin(), length, bytes.begin() + to);
        break;
      }
      case 6:
        if (Below(4) == 0) bytes.resize(Below(bytes.size()));
        break;
      case 7: {
        const size_t at = Below(bytes.size());
        if (Below(2)) {
          bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 1 + Below(16)));
        } else {
          bytes.insert(bytes.begin() + at, 1 + Below(16), static_cast<uint8_t>(random_()));
        }
        break;
      }
    }
  }

  static constexpr FourCc kLyingTables[] = {"stco"_cc, "stsz"_cc, "stsc"_cc, "stsd"_cc};

  std::mt19937 random_;
  std::string done_;
};

struct Progress {
  volatile LONG cases = 0;
  volatile uint32_t current = 0;
  volatile LONG dialogs = 0;  ///< Times that a dialog was given up.
  uint32_t opened = 0;        ///< Damaged files that still opened as what they were.
  uint32_t played = 0;        ///< Movies among them that had a duration.
  uint32_t drawn = 0;         ///< Frames drawn into new worlds.
  uint32_t ended = 0;         ///< Movies played to their end in a window.
  uint32_t read = 0;          ///< Samples read whose bytes were held against the file.
  uint32_t findings = 0;
  const char* original = "";
  const char* damage = "";  ///< What a cut or a lie did.
};
Progress gProgress;
uint32_t gSeed = 1;

// What a case does with its file.

void Play(const TempFile& file, Damage& choices, const TestWorld& screen) {
  Movie movie = nullptr;
  if (NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr) != Error::kNone || !movie) return;
  ++gProgress.opened;
  SetMovieDestination(movie, screen.port, nullptr);
  const Rect box = RectOfSize(80, 48);
  const ComponentInstance controller = choices.Below(2) ? NewMovieController(movie, &box, 0) : ComponentId::kNone;
  const bool controlled = controller != ComponentId::kNone;
  const TimeValue duration = GetMovieDuration(movie);
  gProgress.played += duration > 0;
  PrerollMovie(movie, 0, kFixedOne);
  StartMovie(movie);
  for (int task = 0; task < 4; ++task) {
    if (task > 0) SetMovieTimeValue(movie, choices.Below(std::max(duration, 1)));
    MovieServiceTask(movie, 0);
    if (controlled) movie_controller::Idle(controller);
  }
  SetMovieRate(movie, -kFixedOne);
  MovieServiceTask(movie, 0);
  // Drawn again, scaled, and into a picture.
  const Rect boxes[] = {RectOfSize(160, 100), RectOfSize(7, 3), {-20, -30, 40, 50}};
  SetMovieBox(movie, &boxes[choices.Below(std::size(boxes))]);
  MovieServiceTask(movie, 0);
  if (const PictureHandle picture = GetMoviePicture(movie, choices.Below(std::max(duration, 1)))) {
    DisposePictureHandle(picture);
  }
  if (controlled) {
    movie_controller::Draw(controller, screen.port);
    DisposeMovieController(controller);
  }
  StopMovie(movie);
  DisposeMovie(movie);
}

void Draw(const Bytes& bytes, Damage& choices) {
  Handle picture = nullptr;
  if (HandleFromBytes(bytes.data(), &picture, bytes.size()) != Error::kNone) return;
  const Rect places[] = {RectOfSize(64, 48), {-5, 10, 90, 30}, RectOfSize(1, 1)};
  PlayPicture(picture.As<PictureRecord>(), &places[choices.Below(std::size(places))]);
  ++gProgress.opened;
  ReleaseHandle(picture);
}

void Read(const TempFile& file) {
  const FileRefNum previous = CurrentResourceFileRefNum();
  const FileRefNum resources = OpenResourceFileBySpec(&file.spec, kPermissionRead);
  if (resources <= 0) return;
  ++gProgress.opened;
  for (int16_t type = 1; type <= CountResourceTypesInCurrentFile(); ++type) {
    FourCc code = 0;
    ResourceTypeAtIndexInCurrentFile(&code, type);
    for (int16_t index = 1; index <= CountResourcesOfTypeInCurrentFile(code); ++index) {
      const Handle resource = ResourceAtIndexInCurrentFile(code, index);
      if (!resource) continue;
      int16_t id = 0;
      FourCc typeFound = 0;
      PString name;
      ResourceIdTypeNameOfHandle(resource, &id, &typeFound, &name);
      if (code == "PICT"_cc) {
        const Rect place = RectOfSize(64, 48);
        PlayPicture(resource.As<PictureRecord>(), &place);
      }
    }
  }
  CloseResourceFileByRefNum(resources);
  MakeResourceFileCurrent(previous);
}

// Reporting.

void ReportCase(const char* what) {
  std::printf("\ncase %u of seed %u (%s) %s; HVML_MUTATIONS=1 HVML_MUTATION_FIRST=%u HVML_MUTATION_SEED=%u runs it\n",
              gProgress.current, gSeed, gProgress.original, what, gProgress.current, gSeed);
}

void ReportCrash() { ReportCase("crashed"); }

// What a movie that opens hands out: every draw ends, the movie comes to its end, and whatever is answered as read is
// what the file holds.

/// Fills what a read may write before it reads.
constexpr uint8_t kMarker = 0xE7;
/// Room for the samples that a case reads, with some to spare.
constexpr int32_t kMarkedBytes = 1 << 18;
constexpr int kTracksRead = 16;
/// Of each track, spread over its samples.
constexpr int kSamplesRead = 24;
constexpr int kReferencesRead = 8;
/// Times at which a movie is drawn, each into a new world.
constexpr int kDraws = 5;
/// A draw still pending after so many turns never ends: a host that follows docs/hosts.md would hang in it.
constexpr int kDrawTurns = 1000;
/// A movie played in a window comes to its end in about so many turns of its clock...
constexpr int kTurnsToTheEnd = 32;
/// ...and has not come to it after so many.
constexpr int kPlayTurns = 200;

/// What can be wrong with what a movie hands out. A case reports the first finding of each kind, and counts the rest.
enum class Fault {
  kDrawHangs,        ///< A draw is still pending after its bound of turns.
  kFrameUnreported,  ///< A frame that the file cannot hold was drawn with no error.
  kFailedDrawShows,  ///< A draw that ended in an error changed the world.
  kNeverRead,        ///< A sample was answered as read with bytes that are not the file's at its references.
  kPlaceUnreadable,  ///< A sample that its tables place where the file cannot hold it was answered as read.
  kOtherBytes,       ///< A sample was answered as read with bytes that are not where its tables place it.
  kNoEnd,            ///< A movie played in a window did not come to its end.
  kCount
};
constexpr const char* kFaultNames[] = {"draws that never end",
                                       "frames past the end drawn with no error",
                                       "failed draws that changed the world",
                                       "bytes answered as read that were not read",
                                       "samples past the end answered as read",
                                       "samples answered with bytes from elsewhere",
                                       "movies that never end in a window"};
static_assert(std::size(kFaultNames) == static_cast<size_t>(Fault::kCount));

uint32_t gFaults[static_cast<int>(Fault::kCount)] = {};
/// The kinds that the current case has reported.
uint32_t gFaultsOfCase = 0;

void Finding(Fault fault, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Finding(Fault fault, const char* format, ...) {
  ++gProgress.findings;
  ++gFaults[static_cast<int>(fault)];
  const uint32_t bit = 1u << static_cast<int>(fault);
  if (gFaultsOfCase & bit) return;
  if (!gFaultsOfCase) {
    ReportCase("hands out what it should not");
    if (*gProgress.damage) std::printf("  damage: %s\n", gProgress.damage);
  }
  gFaultsOfCase |= bit;
  std::printf("  ");
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::printf("\n");
  std::fflush(stdout);
}

/// Whether the samples of this description lie in the movie's own file, whose bytes the case holds.
bool InOwnFile(Media media, Handle description) {
  SampleDescriptionHeader header;
  if (HandleLogicalSize(description) < static_cast<int32_t>(sizeof header)) return false;
  std::memcpy(&header, description.Data(), sizeof header);
  uint32_t attributes = 0;
  const int16_t index = std::max<int16_t>(header.dataReferenceIndex, 1);
  return !Failed(GetMediaDataRef(media, index, nullptr, nullptr, &attributes)) && attributes & kDataReferenceIsSelf;
}

/// Where two runs of bytes first differ, or -1.
int64_t FirstDifference(const uint8_t* read, const uint8_t* held, int64_t count) {
  const auto [difference, unused] = std::mismatch(read, read + count, held);
  return difference == read + count ? -1 : difference - read;
}

/// What a read answered as read, held against the runs of the file that its references place.
void CheckAgainstReferences(ByteView read, int32_t number, int track, ByteView file,
                            std::span<const SampleReferenceRecord> records) {
  int64_t at = 0;
  for (const SampleReferenceRecord& record : records) {
    if (at == std::ssize(read)) return;
    const uint64_t offset = static_cast<uint32_t>(record.dataOffset);
    const int64_t take = std::min<int64_t>(std::ssize(read) - at, static_cast<uint32_t>(record.dataSize));
    const int64_t held = std::clamp<int64_t>(static_cast<int64_t>(file.size()) - static_cast<int64_t>(offset), 0, take);
    const uint8_t* const there = file.data() + std::min<uint64_t>(offset, file.size());
    if (const int64_t wrong = FirstDifference(read.data() + at, there, held); wrong >= 0) {
      const uint8_t byte = read[at + wrong];
      return Finding(Fault::kNeverRead,
                     "sample %d of track %d: byte %lld of the %u answered as read is 0x%02X%s, where the file holds "
                     "0x%02X at %llu",
                     number, track, static_cast<long long>(at + wrong), read.size(), byte,
                     byte == kMarker ? " (the marker: never written)" : "", file[offset + wrong],
                     static_cast<unsigned long long>(offset + wrong));
    }
    if (held < take) {
      const ByteView beyond = read.subspan(at + held, take - held);
      return Finding(Fault::kNeverRead,
                     "sample %d of track %d: %u bytes answered as read, of which the %lld from %llu on lie past the "
                     "end of the %u-byte file (%d of them the marker: never written)",
                     number, track, read.size(), static_cast<long long>(take - held),
                     static_cast<unsigned long long>(offset + held), file.size(),
                     static_cast<int>(std::ranges::count(beyond, kMarker)));
    }
    at += take;
  }
  if (at < std::ssize(read)) {
    Finding(Fault::kNeverRead,
            "sample %d of track %d: %u bytes answered as read, more than the %lld that its references place", number,
            track, read.size(), static_cast<long long>(at));
  }
}

/// The same, against where the file's own tables place the sample.
void CheckAgainstTables(ByteView read, int32_t number, int track, ByteView file, const StoredPlace& place) {
  // A sample of no bytes hands out none, wherever it lies.
  if (read.empty() && place.size == 0) return;
  if (place.size >= 0x80000000 || place.offset + place.size > file.size()) {
    return Finding(Fault::kPlaceUnreadable,
                   "sample %d of track %d: its tables place it at %llu, %llu bytes, which the %u-byte file cannot "
                   "hold, yet %u bytes were answered as read",
                   number, track, static_cast<unsigned long long>(place.offset),
                   static_cast<unsigned long long>(place.size), file.size(), read.size());
  }
  if (read.size() != place.size || FirstDifference(read.data(), file.data() + place.offset, read.size()) >= 0) {
    Finding(Fault::kOtherBytes,
            "sample %d of track %d: the %u bytes answered as read are not the %llu at %llu where its tables place it",
            number, track, read.size(), static_cast<unsigned long long>(place.size),
            static_cast<unsigned long long>(place.offset));
  }
}

/// Reads a sample, and for sound as many after it as a few references hold, into a handle filled with the marker.
void ReadSample(Media media, int track, int32_t number, ByteView file, const StoredTrackPlaces* stored, bool sound,
                Handle data, Handle description) {
  TimeValue time = 0;
  int32_t found = 0;
  if (Failed(GetMediaSampleTime(media, number, &time, nullptr)) ||
      Failed(MediaTimeToSample(media, time, &found, nullptr, nullptr)) || found != number) {
    return;
  }
  SampleReferenceRecord records[kReferencesRead] = {};
  int32_t recordCount = 0;
  if (Failed(ReadMediaSampleReferences(media, time, nullptr, description, nullptr, kReferencesRead, &recordCount,
                                       records)) ||
      recordCount <= 0 || !InOwnFile(media, description)) {
    return;
  }
  recordCount = std::min<int32_t>(recordCount, kReferencesRead);
  int64_t samples = 0;
  for (int i = 0; i < recordCount; ++i) samples += std::max(records[i].sampleCount, 0);

  ResizeHandle(data, kMarkedBytes);
  if (HandleLogicalSize(data) != kMarkedBytes) return;
  std::memset(data.Data(), kMarker, kMarkedBytes);
  int32_t bytes = 0, count = 0;
  const int32_t most = sound ? static_cast<int32_t>(std::clamp<int64_t>(samples, 1, 1 << 16)) : 1;
  if (Failed(
          ReadMediaSample(media, data, 0, &bytes, time, nullptr, nullptr, nullptr, nullptr, most, &count, nullptr))) {
    return;
  }
  ++gProgress.read;
  if (bytes < 0 || bytes > HandleLogicalSize(data)) {
    return Finding(Fault::kNeverRead, "sample %d of track %d: %d bytes answered as read into a handle of %d", number,
                   track, bytes, HandleLogicalSize(data));
  }
  const ByteView read(data.Data(), bytes);
  const uint32_t findings = gProgress.findings;
  CheckAgainstReferences(read, number, track, file, std::span(records, recordCount));
  if (findings == gProgress.findings && stored && count == 1 && number <= std::ssize(stored->samples)) {
    CheckAgainstTables(read, number, track, file, stored->samples[number - 1]);
  }
}

void ReadSamples(Movie movie, ByteView file) {
  const std::vector<StoredTrackPlaces> stored = ReadStoredPlaces(file);
  const int32_t tracks = GetMovieTrackCount(movie);
  // The file's tracks are the movie's only when each is where the library has it.
  bool matched = std::ssize(stored) == tracks;
  for (int i = 0; matched && i < tracks; ++i) matched = GetTrackID(GetMovieIndexedTrack(movie, i + 1)) == stored[i].id;
  const OwnedHandle data(AllocateHandle(kMarkedBytes)), description(AllocateHandle(0));
  if (!data || !description) return;
  for (int index = 1; index <= std::min(tracks, kTracksRead); ++index) {
    const Media media = GetTrackMedia(GetMovieIndexedTrack(movie, index));
    if (!media) continue;
    FourCc type = 0;
    GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    // The size of a sound sample is its description's, not its table's.
    const bool sound = type == kSoundMediaType;
    const StoredTrackPlaces* places = matched && !sound && stored[index - 1].plain ? &stored[index - 1] : nullptr;
    const int32_t count = CountMediaSamples(media);
    for (int i = 0; i < std::min(count, kSamplesRead); ++i) {
      const int32_t number =
          count <= kSamplesRead ? i + 1 : 1 + static_cast<int32_t>(int64_t{i} * (count - 1) / (kSamplesRead - 1));
      ReadSample(media, index, number, file, places, sound, data.Get(), description.Get());
    }
  }
}

/// Whether the track shows anything of itself within the world's bounds: one that does not has nothing to read to be
/// drawn. The movie's box is not enough, for a matrix so large that the box cannot be set where it was asked to be
/// keeps the movie outside the world.
bool IsShown(Track track, const Rect& world) {
  const RegionHandle shown = GetTrackDisplayRegion(track);
  const bool isEmpty = !shown || Intersection((*shown)->bounds, world).IsEmpty();
  if (shown) ReleaseRegion(shown);
  return !isEmpty;
}

/// Whether one of the track's edits plays its media at `time`. The track's duration is not enough: a damaged list
/// whose only edit lasts no time, or less than none, plays nothing at all, though the track lasts as long as before.
bool IsInPlayingEdit(Track track, TimeValue time) {
  for (int32_t index = 1; index <= GetTrackEditCount(track); ++index) {
    TimeValue start = 0, duration = 0, mediaTime = kNoTime;
    if (Failed(GetTrackEditInfo(track, index, &start, &duration, &mediaTime, nullptr, nullptr))) return false;
    if (mediaTime >= 0 && time >= start && int64_t{time} - start < duration) return true;
  }
  return false;
}

/// Where the frame that a video track shows at `time` in a world of those bounds lies, when the file cannot hold it.
bool FrameBeyondFile(Track track, TimeValue time, const Rect& world, ByteView file, Handle description,
                     uint64_t* offset, uint64_t* size) {
  FourCc type = 0;
  const Media media = GetTrackMedia(track);
  if (!media || !GetTrackEnabled(track) || !IsInPlayingEdit(track, time) || !IsShown(track, world)) return false;
  GetMediaHandlerDescription(media, &type, nullptr, nullptr);
  const TimeValue mediaTime = TrackTimeToMediaTime(time, track);
  int32_t stored = 0, bytes = 0;
  if (type != kVideoMediaType || mediaTime < 0 ||
      Failed(ReadMediaSampleReference(media, &stored, &bytes, mediaTime, nullptr, nullptr, description, nullptr, 1,
                                      nullptr, nullptr)) ||
      !InOwnFile(media, description)) {
    return false;
  }
  *offset = static_cast<uint32_t>(stored), *size = static_cast<uint32_t>(bytes);
  // A frame of no bytes needs none of the file, wherever it is placed.
  return *size != 0 && *offset + *size > file.size();
}

/// Where the tracks whose draw failed show in the world: all of it when the failure is the movie's alone. A track that
/// shows nowhere in it changes nothing of it, and the others draw as they would.
Rect FailedArea(Movie movie, const Rect& world) {
  bool trackFailed = false;
  Rect area = {};
  for (int index = 1; index <= GetMovieTrackCount(movie); ++index) {
    const Track track = GetMovieIndexedTrack(movie, index);
    if (GetTrackStatus(track) == 0) continue;
    trackFailed = true;
    const RegionHandle shown = GetTrackDisplayRegion(track);
    const Rect part = shown ? Intersection((*shown)->bounds, world) : Rect{};
    if (shown) ReleaseRegion(shown);
    if (part.IsEmpty()) continue;
    area = area.IsEmpty() ? part
                          : Rect{std::min(area.top, part.top), std::min(area.left, part.left),
                                 std::max(area.bottom, part.bottom), std::max(area.right, part.right)};
  }
  return trackFailed ? area : world;
}

/// What a world holds before it is drawn into: no frame draws it.
constexpr uint32_t kWorldMarker = 0x00E7E7E7;

/// Draws the movie at a few times, each into a new world, by the loop of docs/hosts.md.
void DrawInNewWorlds(Movie movie, ByteView file, Damage& choices, const TestWorld& screen) {
  Rect box = {};
  GetMovieBox(movie, &box);
  if (box.Width() <= 0 || box.Height() <= 0 || box.Width() > 256 || box.Height() > 256) {
    box = RectOfSize(80, 64);
    SetMovieBox(movie, &box);
  }
  const TimeValue duration = GetMovieDuration(movie);
  const OwnedHandle description(AllocateHandle(0));
  std::vector<uint32_t> pixels[2];
  OffscreenWorld worlds[2] = {};
  for (int draw = 0; draw < kDraws; ++draw) {
    // The world drawn into before stays until the movie draws elsewhere.
    OffscreenWorld& world = worlds[draw % 2];
    if (world) DestroyOffscreenWorld(std::exchange(world, nullptr));
    pixels[draw % 2].assign(box.Width() * box.Height(), kWorldMarker);
    if (Failed(MakeOffscreenWorldOnBuffer(&world, PixelFormat::kBgra, &box, nullptr, nullptr, 0,
                                          pixels[draw % 2].data()))) {
      break;
    }
    const TimeValue time = choices.Below(std::max(duration, 1));
    SetMovieDestination(movie, world, nullptr);
    SetMovieTimeValue(movie, time);
    GetAndClearMediaError();
    Flag pending = true;
    int turns = 0;
    for (; pending && turns < kDrawTurns && !Failed(IsMovieDrawPending(movie, nullptr, 0, &pending)); ++turns) {
      MovieServiceTask(movie, 0);
    }
    const int32_t status = GetMovieStatus(movie, nullptr);
    const Error error = GetAndClearMediaError();
    ++gProgress.drawn;
    if (pending) {
      Finding(Fault::kDrawHangs,
              "drawing at %d of %d is still pending after %d turns (movie status %d, media error %d)", time, duration,
              turns, status, static_cast<int>(error));
      continue;
    }
    if (status != 0 || error != Error::kNone) {
      // A draw that fails leaves the world as it was, where the tracks that failed show.
      const Rect failed = FailedArea(movie, box);
      int64_t changed = 0;
      for (int v = failed.top; v < failed.bottom; ++v) {
        for (int h = failed.left; h < failed.right; ++h) {
          changed += pixels[draw % 2][(v - box.top) * box.Width() + (h - box.left)] != kWorldMarker;
        }
      }
      if (changed != 0) {
        Finding(Fault::kFailedDrawShows,
                "drawing at %d of %d ended with movie status %d and media error %d, yet %lld of the world's %d pixels "
                "changed",
                time, duration, status, static_cast<int>(error), static_cast<long long>(changed),
                box.Width() * box.Height());
      }
      continue;
    }
    // A movie shows at its end the frame just before it, and one that lasts no time shows nothing.
    for (int index = 1; duration > 0 && index <= GetMovieTrackCount(movie); ++index) {
      const Track track = GetMovieIndexedTrack(movie, index);
      uint64_t offset = 0, size = 0;
      if (GetTrackStatus(track) == 0 && FrameBeyondFile(track, time, box, file, description.Get(), &offset, &size)) {
        Finding(Fault::kFrameUnreported,
                "the frame of track %d at %d lies at %llu, %llu bytes, past the end of the %u-byte file, yet it was "
                "drawn with no error",
                index, time, static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size),
                file.size());
        break;
      }
    }
  }
  SetMovieDestination(movie, screen.port, nullptr);
  for (OffscreenWorld world : worlds) {
    if (world) DestroyOffscreenWorld(world);
  }
}

/// Plays the movie in a window on the test's own clock, which reaches the end in a few dozen turns.
void PlayToTheEnd(Movie movie, const HostWindow& window, Component clock) {
  const TimeValue duration = GetMovieDuration(movie);
  const TimeScale scale = GetMovieTimeScale(movie);
  if (duration <= 0 || scale <= 0) return;
  SetMovieDestination(movie, window.Port(), nullptr);
  ManualClock::now = 0;
  if (Failed(SetMovieMasterClock(movie, clock, nullptr))) return;
  SetMovieTimeValue(movie, 0);
  const int64_t step = int64_t{duration} * ManualClock::kScale / scale / kTurnsToTheEnd + 1;
  SetMovieRate(movie, kFixedOne);
  int turns = 0;
  for (; turns < kPlayTurns && !IsMovieDone(movie); ++turns) {
    PumpMessages();
    MovieServiceTask(movie, 0);
    ManualClock::now += step;
  }
  if (IsMovieDone(movie)) {
    ++gProgress.ended;
  } else {
    Finding(Fault::kNoEnd,
            "played in a window, the movie of %d in a scale of %d is at %d after %d turns, not at its end", duration,
            scale, GetMovieTime(movie, nullptr), turns);
  }
  StopMovie(movie);
}

void Examine(const TempFile& file, ByteView bytes, Damage& choices, const TestWorld& screen, const HostWindow& window,
             Component clock) {
  Movie movie = nullptr;
  if (NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr) != Error::kNone || !movie) return;
  DrawInNewWorlds(movie, bytes, choices, screen);
  ReadSamples(movie, bytes);
  PlayToTheEnd(movie, window, clock);
  DisposeMovie(movie);
}

/// Where a thread is, and where it was called from, as module and offset: for addr2line, after the image base.
void ReportWhere(HANDLE thread) {
  SuspendThread(thread);
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(thread, &context);
  uintptr_t address = context.Eip;
  const uintptr_t* frame = reinterpret_cast<const uintptr_t*>(context.Ebp);
  for (int depth = 0; depth < 24 && address; ++depth) {
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region);
    char module[MAX_PATH] = "?";
    GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), module, sizeof module);
    const char* name = std::strrchr(module, '\\');
    std::printf("  %s+0x%lx\n", name ? name + 1 : module,
                static_cast<unsigned long>(address - reinterpret_cast<uintptr_t>(region.AllocationBase)));
    if (!frame || IsBadReadPtr(frame, 2 * sizeof *frame)) break;
    address = frame[1];
    frame = reinterpret_cast<const uintptr_t*>(frame[0]);
  }
}

/// A case that takes this long has hung, even on a busy machine under an emulator.
constexpr DWORD kHangMilliseconds = 120'000;

/// A damaged reference to another file makes the library ask the user to find it. This user gives up at once, in the
/// library's dialogs and in the system's.
void GiveUpDialogs() {
  const auto ours = [](HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId() && IsWindowVisible(window);
  };
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "TovDialog", nullptr));) {
    if (!ours(window)) continue;
    // The first button is the first item: the one that gives up.
    if (const HWND button = FindWindowExA(window, nullptr, "Button", nullptr)) PostMessageA(button, BM_CLICK, 0, 0);
    InterlockedIncrement(&gProgress.dialogs);
  }
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "#32770", nullptr));) {
    if (ours(window)) PostMessageA(window, WM_COMMAND, IDCANCEL, 0), InterlockedIncrement(&gProgress.dialogs);
  }
}

DWORD WINAPI WatchForHangs(void* mainThread) {
  LONG seen = gProgress.cases;
  for (DWORD since = GetTickCount();; Sleep(200)) {
    GiveUpDialogs();
    if (gProgress.cases != seen) seen = gProgress.cases, since = GetTickCount();
    if (GetTickCount() - since < kHangMilliseconds) continue;
    ReportCase("hangs");
    ReportWhere(mainThread);
    TerminateProcess(GetCurrentProcess(), 3);
  }
}

uint32_t Setting(const char* name, uint32_t otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : otherwise;
}

/// Stopping the library checks the guard bytes of every block that is still allocated.
constexpr uint32_t kCasesPerStart = 200;

struct CaseNumber {
  uint32_t seed;
  uint32_t number;
};

/// Cases that once found a fault, or that a check once took for one, which the tests run beside those of seed 1.
constexpr CaseNumber kKeptCases[] = {
    {7, 204},   // Cut in its media data: a draw never ended, and samples past the cut were answered as read.
    {7, 327},   // A chunk placed past the end: the marker was answered as a sample's bytes.
    {7, 3470},  // A size that wraps in 32 bits: a sample was answered with the bytes of the one before.
    {7, 787},   // A frame larger than all of its data had no room made, and its draw never ended.
    {7, 88},    // An image of no width: its frames had nothing to draw, and their draw never ended.

    // A matrix that keeps the movie out of the world: there is nothing to draw, so its frames are not read.
    {20270101, 4601},
    // An only edit that lasts no time: the track plays nothing, so its frames are not read.
    {20270101, 77478},
    // Sprite tracks whose matrix maps them off the plane, so that their world could not be shown: their draw never
    // ended.
    {20270101, 33880},
    {20270102, 44227},
    {20270102, 82723},
    // A movie whose header gives it no duration: at its end it shows nothing, so its frames are not read.
    {8675309, 78835},
    // A frame of no bytes placed past the end of the file: it needs nothing of the file, and changes nothing.
    {20271229, 34803},
    // A damaged graphics mode has the movie compose: it erased the world before the frame's read failed.
    {20271229, 3678},
    {20271229, 70503},
    {20271229, 74493},
    {20271229, 84824},
    {20271229, 92507},
    // A video track that a matrix of zeros keeps out of the world cannot be drawn, and the track after it draws: the
    // failed draw changed nothing of the world.
    {20271230, 66032},
};

TEST_CASE("damaged movies, pictures and resource files neither crash, hang nor write outside a block") {
  const bool isSet = std::getenv("HVML_MUTATIONS");
  const uint32_t count = Setting("HVML_MUTATIONS", 300), first = Setting("HVML_MUTATION_FIRST", 0);
  const uint32_t seed = Setting("HVML_MUTATION_SEED", 1);
  std::vector<CaseNumber> cases;
  for (uint32_t number = first; number < first + count; ++number) cases.push_back({seed, number});
  if (!isSet) cases.insert(cases.end(), std::begin(kKeptCases), std::end(kKeptCases));

  const TempFolder folder;
  std::vector<Original> originals;
  {
    const MoviesStarted started;
    originals = Originals(folder);
  }
  HANDLE mainThread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, false,
                  DUPLICATE_SAME_ACCESS);
  CloseHandle(CreateThread(nullptr, 0, WatchForHangs, mainThread, 0, nullptr));

  const TempFile damaged("damaged.bin");
  for (size_t done = 0; done < cases.size();) {
    const MoviesStarted started;
    AddCrashCallback(ReportCrash);
    const HostWindow window(160, 120);
    const Component clock = ManualClock::Register();
    // Held open, a channel keeps the output device open, which each movie would otherwise open and close again.
    SoundChannel* held = nullptr;
    SoundChannelCreate(&held, kSampledSoundSynthesizer, 0, nullptr);
    TestWorld screen(PixelFormat::kArgb, 80, 64);
    screen.MakeCurrent();
    for (uint32_t inStart = 0; inStart < kCasesPerStart && done < cases.size(); ++inStart, ++done) {
      const auto [caseSeed, number] = cases[done];
      gSeed = caseSeed;
      Damage damage(caseSeed, number);
      const Original& original = originals[damage.Below(originals.size())];
      gProgress.current = number;
      gProgress.original = original.name.c_str();
      Bytes bytes = original.bytes;
      damage.Apply(original.kind, bytes);
      gProgress.damage = damage.Done().c_str();
      gFaultsOfCase = 0;
      damaged.Write(bytes);
      switch (original.kind) {
        case Kind::kMovie:
          Play(damaged, damage, screen);
          Examine(damaged, bytes, damage, screen, window, clock);
          break;
        case Kind::kPicture: Draw(bytes, damage); break;
        case Kind::kResourceFile: Read(damaged); break;
      }
      InterlockedIncrement(&gProgress.cases);
    }
    if (held) SoundChannelDispose(held, true);
    RemoveCrashCallback(ReportCrash);
  }
  std::printf(
      "%u cases of seed %u from %u%s: no crash, hang or damaged guard byte. %u files opened, %u movies played, "
      "%ld dialogs given up\n",
      count, seed, first, isSet ? "" : ", and those kept", gProgress.opened, gProgress.played, gProgress.dialogs);
  std::printf(
      "%u frames drawn into new worlds, %u movies played to their end in a window, %u samples read: %u findings\n",
      gProgress.drawn, gProgress.ended, gProgress.read, gProgress.findings);
  for (int fault = 0; fault < static_cast<int>(Fault::kCount); ++fault) {
    if (gFaults[fault]) std::printf("  %u %s\n", gFaults[fault], kFaultNames[fault]);
  }
  CHECK(gProgress.cases == static_cast<LONG>(cases.size()));
  CHECK(gProgress.findings == 0);
}

}  // namespace
}  // namespace hvml
