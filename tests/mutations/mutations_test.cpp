// Damaged movies, pictures and resource files, opened, played, drawn and disposed through the library as a host
// would. Each case damages a copy of one of a few good files in its own seeded way. A crash, a hang or a damaged
// guard byte ends the program with the case's number; the case runs again alone with
//
//   HVML_MUTATIONS=1 HVML_MUTATION_FIRST=NUMBER HVML_MUTATION_SEED=SEED
//
// and its damaged file is left in the current folder as damaged.bin. Without these settings the program runs a few
// hundred cases of seed 1; `./dev mutate` runs many more.
#include <cstdlib>
#include <cstring>
#include <random>

#include "components/generic/fixture.h"
#include "components/sound_handler/fixture.h"
#include "harness/temp_files.h"
#include "hvml/bit_transfer.h"
#include "hvml/movie_controller.h"
#include "hvml/movie_pictures.h"
#include "hvml/patterns.h"
#include "hvml/pictures.h"
#include "hvml/resources.h"
#include "hvml/text.h"
#include "support/byte_reader.h"

namespace hvml {
namespace {

enum class Kind { kMovie, kPicture, kResourceFile };

struct Original {
  Kind kind;
  const char* name;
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

std::vector<Original> Originals(const TempFolder& folder) {
  std::vector<Original> originals;
  const TempFile file = folder.File("original.mov");
  const auto movie = [&](const char* name, auto addTracks) {
    FileRefNum fork = 0;
    Movie movie = nullptr;
    Must(CreateMovieFile(&file.spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &fork, &movie));
    addTracks(movie);
    FinishMovieFile(fork, movie);
    originals.push_back({Kind::kMovie, name, file.Read()});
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
  for (Original& picture : PicturesDrawn()) originals.push_back(std::move(picture));
  originals.push_back({Kind::kResourceFile, "the library's resources", LibraryResourceFile()});
  return originals;
}

// How a case damages its file.

/// Where a field is likely to count or place something: the headers of atoms, nested as movies nest them, and the
/// first words of their bodies.
void FindAtomHeaders(ByteView bytes, size_t base, int depth, std::vector<size_t>& headers) {
  constexpr FourCc kContainers[] = {"moov"_cc, "trak"_cc, "mdia"_cc, "minf"_cc, "stbl"_cc, "dinf"_cc, "edts"_cc,
                                    "udta"_cc, "tref"_cc, "dref"_cc, "stsd"_cc, "clip"_cc, "matt"_cc};
  for (ByteReader reader(bytes); reader.Remaining() >= 8 && depth < 12;) {
    const size_t at = bytes.size() - reader.Remaining();
    const uint32_t size = reader.U32();
    const FourCc type = reader.U32();
    if (size < 8 || size - 8 > reader.Remaining()) return;
    headers.push_back(base + at);
    const ByteView body = bytes.subspan(at + 8, size - 8);
    // A 'dref' and an 'stsd' have a version, flags and a count before their entries.
    const size_t skip = type == "dref"_cc || type == "stsd"_cc ? 8 : 0;
    if (std::ranges::find(kContainers, type) != std::end(kContainers) && body.size() >= skip) {
      FindAtomHeaders(body.subspan(skip), base + at + 8 + skip, depth + 1, headers);
    }
    reader.Skip(size - 8);
  }
}

class Damage {
 public:
  // Neighbouring cases of one seed, and one case of neighbouring seeds, share nothing.
  Damage(uint32_t seed, uint32_t number) : random_(seed * 0x9E3779B1u ^ number * 0x85EBCA6Bu) { random_.discard(8); }

  uint32_t Below(uint32_t limit) { return limit ? random_() % limit : 0; }

  void Apply(Kind kind, Bytes& bytes) {
    std::vector<size_t> fields;
    if (kind == Kind::kMovie) FindAtomHeaders(bytes, 0, 0, fields);
    if (kind == Kind::kResourceFile) {
      // The header, and the map that it places.
      for (size_t at = 0; at < 16; at += 4) fields.push_back(at);
      const size_t map = bytes.size() >= 8 ? ByteReader(ByteView(bytes).subspan(4)).U32() : 0;
      for (size_t at = map; at + 4 <= bytes.size() && at < map + 512; at += 2) fields.push_back(at);
    }
    const int count = Below(8) == 0 ? 8 + Below(24) : 1 + Below(4);
    for (int i = 0; i < count && !bytes.empty(); ++i) Once(bytes, fields);
  }

 private:
  void Once(Bytes& bytes, const std::vector<size_t>& fields) {
    const auto place = [&]() -> size_t {
      if (!fields.empty() && Below(2)) return fields[Below(fields.size())] + 4 * Below(8);
      return Below(bytes.size());
    };
    const auto put = [&](size_t at, uint32_t value, int width) {
      for (int i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = value >> (8 * (width - 1 - i));
    };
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

  std::mt19937 random_;
};

struct Progress {
  volatile LONG cases = 0;
  volatile uint32_t current = 0;
  volatile LONG dialogs = 0;  ///< Times that a dialog was given up.
  uint32_t opened = 0;        ///< Damaged files that still opened as what they were.
  uint32_t played = 0;        ///< Movies among them that had a duration.
  const char* original = "";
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

TEST_CASE("damaged movies, pictures and resource files neither crash, hang nor write outside a block") {
  const uint32_t count = Setting("HVML_MUTATIONS", 300), first = Setting("HVML_MUTATION_FIRST", 0);
  gSeed = Setting("HVML_MUTATION_SEED", 1);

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
  for (uint32_t done = 0; done < count;) {
    const MoviesStarted started;
    AddCrashCallback(ReportCrash);
    TestWorld screen(PixelFormat::kArgb, 80, 64);
    screen.MakeCurrent();
    for (uint32_t inStart = 0; inStart < kCasesPerStart && done < count; ++inStart, ++done) {
      const uint32_t number = first + done;
      Damage damage(gSeed, number);
      const Original& original = originals[damage.Below(originals.size())];
      gProgress.current = number;
      gProgress.original = original.name;
      Bytes bytes = original.bytes;
      damage.Apply(original.kind, bytes);
      damaged.Write(bytes);
      switch (original.kind) {
        case Kind::kMovie: Play(damaged, damage, screen); break;
        case Kind::kPicture: Draw(bytes, damage); break;
        case Kind::kResourceFile: Read(damaged); break;
      }
      InterlockedIncrement(&gProgress.cases);
    }
    RemoveCrashCallback(ReportCrash);
  }
  std::printf(
      "%u cases of seed %u from %u: no crash, hang or damaged guard byte. %u files opened, %u movies played, "
      "%ld dialogs given up\n",
      count, gSeed, first, gProgress.opened, gProgress.played, gProgress.dialogs);
  CHECK(gProgress.cases == static_cast<LONG>(count));
}

}  // namespace
}  // namespace hvml
