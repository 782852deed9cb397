// A host that runs out of memory at any moment: one allocation in turn fails while the library starts, opens a movie,
// plays it with sound, edits it, saves it and stops. Each call must answer an error or succeed, the library must go on
// serving, and a file saved over another must be the old one or a whole new movie.
//
// Every allocation is failed in turn when HVML_FAIL_EACH_ALLOCATION names the first one to fail (1 for all of them),
// or each of a range when it is FIRST-LAST, so that several ranges can run side by side; without it, the first few and
// an even sample of the rest are, from an offset that HVML_ALLOCATION_SAMPLE sets and that changes from run to run
// otherwise.
#include <atomic>
#include <cstdlib>
#include <optional>

#include "components/sound_handler/fixture.h"
#include "core/memory/memory.h"
#include "harness/temp_files.h"
#include "harness/thread_calls.h"
#include "hvml/resources.h"

namespace hvml {
namespace {

constexpr NumberedFrames kPictures = {.count = 30, .codec = "rle "_cc, .keyEvery = 10};
constexpr TimeValue kMovieDuration = kPictures.count * kFrameDuration;
constexpr int kServedFrames = 4;
/// Each of the first allocations is failed in the sampled form too: they are start-up's, where order matters most.
constexpr int32_t kLeadingAllocations = 32;
constexpr int32_t kSampledAllocations = 48;

/// A self-contained movie of numbered pictures over a ramp of sound.
void WriteSourceMovie(const FileSpec& spec) {
  FileRefNum file = 0;
  Movie movie = nullptr;
  Must(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &movie));
  AddNumberedTrack(movie, kPictures);
  Insert(AddRampMedia(movie, kMovieDuration), 0, kMovieDuration);
  FinishMovieFile(file, movie);
}

/// What can be told of a saved movie without its samples.
struct Shape {
  TimeValue duration = 0;
  std::vector<TimeValue> tracks;  ///< Their durations.

  static Shape Of(Movie movie) {
    Shape shape = {.duration = GetMovieDuration(movie)};
    for (int32_t index = 1; index <= GetMovieTrackCount(movie); ++index) {
      shape.tracks.push_back(GetTrackDuration(GetMovieIndexedTrack(movie, index)));
    }
    return shape;
  }

  bool operator==(const Shape&) const = default;
};

/// A save over an existing file: what was saved, and whether the call said that it had worked.
struct Save {
  Shape shape;
  bool succeeded = false;
};

/// The ambient state that every call must leave as it found it.
struct Ambient {
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  FileRefNum resourceFile = 0;

  static Ambient Now() {
    Ambient now;
    GetCurrentWorld(&now.port, &now.device);
    now.resourceFile = CurrentResourceFileRefNum();
    return now;
  }

  bool operator==(const Ambient&) const = default;
};

struct Scenario : TempFolder {
  Scenario() {
    const Started started;
    REQUIRE(RegisterClientProcess() == Error::kNone);
    WriteSourceMovie(source.spec);
    UnregisterClientProcess();
    original = source.Read();
  }

  /// Runs the host from start to end, as far as the failure lets it.
  void Run() {
    updated.reset();
    flattened.reset();
    ambient.reset();
    problem.clear();
    working.Write(original);
    flat.Write(original);

    if (Succeeded(InitializeMediaLayer(kStartWithGdiOnly))) {
      if (Succeeded(RegisterClientProcess())) {
        ambient = Ambient::Now();
        OpenAndUse();
        UnregisterClientProcess();
      }
    }
    TerminateMediaLayer();
  }

  /// Whether the files saved over are each the old file or a whole movie of what was saved.
  void CheckSavedFiles() const {
    CheckSavedFile(working, updated);
    CheckSavedFile(flat, flattened);
  }

  bool Succeeded(Error error, const char* step = __builtin_FUNCTION()) {
    Settled(step);
    return !Failed(error);
  }

  /// Records in `problem` the first step that left the ambient state changed.
  void Settled(const char* step) {
    if (problem.empty() && ambient && Ambient::Now() != *ambient) {
      problem = std::string(step) + " left the current port or resource file changed";
    }
  }

  void OpenAndUse() {
    FileRefNum file = 0;
    if (!Succeeded(OpenMovieFile(&working.spec, &file, kPermissionReadWrite))) return;
    Movie movie = nullptr;
    int16_t place = 0;
    OffscreenWorld world = nullptr;
    if (Succeeded(NewMovieFromFile(&movie, file, &place, nullptr, kNewMovieActive, nullptr))) {
      if (Succeeded(MakeOffscreenWorld(&world, PixelFormat::kArgb, &kNumberedBox, nullptr, nullptr, 0))) {
        Play(movie, world);
      }
      Edit(movie);
      SaveOver(movie, file, place);
      DisposeMovie(movie);
      Settled("DisposeMovie");
      if (!ServesAnotherThread()) problem = "the library's lock was left held";
    }
    if (world) DestroyOffscreenWorld(world);
    CloseMovieFile(file);
    Settled("CloseMovieFile");
  }

  void Play(Movie movie, OffscreenWorld world) {
    SetMovieDestination(movie, world, nullptr);
    StartMovie(movie);
    Settled("StartMovie");
    for (int frame = 0; frame < kServedFrames; ++frame) {
      MovieServiceTask(movie, 0);
      Settled("MovieServiceTask");
      Sleep(kFrameDuration * 1000 / kDefaultMovieTimeScale);
    }
    StopMovie(movie);
    Settled("StopMovie");
  }

  /// Cuts a piece and pastes it back elsewhere, undoes both, and cuts the first frames for good.
  void Edit(Movie movie) {
    const MovieEditState before = SaveMovieEditState(movie);
    SetMovieSelection(movie, 5 * kFrameDuration, 10 * kFrameDuration);
    if (const Movie piece = CutMovieSelection(movie)) {
      SetMovieSelection(movie, 0, 0);
      PasteMovieSelection(movie, piece);
      DisposeMovie(piece);
    }
    Settled("PasteMovieSelection");
    if (before) {
      RestoreMovieEditState(movie, before);
      DisposeMovieEditState(before);
    }
    Settled("RestoreMovieEditState");
    SetMovieSelection(movie, 0, 5 * kFrameDuration);
    if (const Movie piece = CutMovieSelection(movie)) DisposeMovie(piece);
    Settled("CutMovieSelection");
  }

  void SaveOver(Movie movie, FileRefNum file, int16_t place) {
    updated = Save{Shape::Of(movie), Succeeded(UpdateMovieResource(movie, file, place, nullptr))};
    flattened = Save{Shape::Of(movie)};
    const Movie copy = FlattenMovieData(movie, kFlattenIntoDataFork, &flat.spec, 0, 0, kCreateDeletingExisting);
    flattened->succeeded = copy && Succeeded(GetAndClearMediaError());
    if (copy) DisposeMovie(copy);
    Settled("FlattenMovieData");
  }

  /// A call from another thread gets through: nothing kept the library's lock.
  static bool ServesAnotherThread() {
    const TestThread thread([] { CurrentResourceFileRefNum(); });
    return thread.Ends(kPatienceMilliseconds);
  }

  void CheckSavedFile(const TempFile& file, const std::optional<Save>& save) const {
    CAPTURE(file.path);
    const Bytes bytes = file.Read();
    const bool untouched = bytes == original;
    // A save that answered an error may still have finished, but one that answered success must have.
    if (!save || (untouched && !save->succeeded)) {
      CHECK(untouched);
      return;
    }
    const Started started;
    REQUIRE(RegisterClientProcess() == Error::kNone);
    Movie movie = nullptr;
    const Error opened = NewMovieFromDataFork(&movie, &file.spec, 0, nullptr);
    CHECK(opened == Error::kNone);
    if (movie) {
      CHECK(Shape::Of(movie) == save->shape);
      DisposeMovie(movie);
    }
    UnregisterClientProcess();
  }

  TempFile source = File("source.mov");
  TempFile working = File("working.mov");  ///< Opened, edited and saved in place.
  TempFile flat = File("flat.mov");        ///< Flattened over.
  Bytes original;

  std::optional<Ambient> ambient;
  std::optional<Save> updated, flattened;
  std::string problem;
};

/// How many allocations a whole run makes when none fails.
int32_t CountAllocations(Scenario& scenario) {
  memory::FailAllocation(INT32_MAX);
  scenario.Run();
  return INT32_MAX - memory::FailAllocation(0);
}

std::optional<int32_t> Setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::optional(std::atoi(value)) : std::nullopt;
}

/// The allocations to fail, in order, for a run that makes `total` of them.
std::vector<int32_t> AllocationsToFail(int32_t total) {
  std::vector<int32_t> nths;
  if (const char* each = std::getenv("HVML_FAIL_EACH_ALLOCATION"); each && *each) {
    char* end = nullptr;
    const int32_t first = std::max<int32_t>(std::strtol(each, &end, 10), 1);
    // Past the end too: a run may make more allocations than the counted one, once one of them has failed.
    const int32_t last = *end == '-' ? std::strtol(end + 1, nullptr, 10) : 2 * total + kLeadingAllocations;
    std::printf("Failing each of allocations %d to %d of %d\n", first, last, total);
    for (int32_t nth = first; nth <= last; ++nth) nths.push_back(nth);
    return nths;
  }
  for (int32_t nth = 1; nth <= std::min(kLeadingAllocations, total); ++nth) nths.push_back(nth);
  const int32_t stride = std::max<int32_t>((total - kLeadingAllocations) / kSampledAllocations, 1);
  const int32_t offset = Setting("HVML_ALLOCATION_SAMPLE").value_or(GetTickCount()) % stride;
  std::printf("Failing the first %d of %d allocations, then every %d from offset %d (HVML_ALLOCATION_SAMPLE=%d)\n",
              kLeadingAllocations, total, stride, offset, offset);
  for (int32_t nth = kLeadingAllocations + 1 + offset; nth <= total; nth += stride) nths.push_back(nth);
  return nths;
}

/// A run that takes this long has hung, even on a busy machine under an emulator.
constexpr DWORD kHangMilliseconds = 120'000;
/// How often the watch looks at the run, and what the program answers when it ends one that hung.
constexpr DWORD kWatchMilliseconds = 100;
constexpr UINT kHungExitCode = 3;

/// Ends the program, with the calls of every thread, when one run goes on far longer than any should: the runs that
/// follow a hang would tell nothing.
class HangWatch : Pinned {
 public:
  HangWatch() : thread_([this] { Watch(); }) {}
  ~HangWatch() { done_ = true; }

  /// The run that fails the `nth` allocation begins.
  void Begin(int32_t nth) {
    nth_ = nth;
    began_ = GetTickCount();
  }

 private:
  void Watch() {
    for (; !done_; Sleep(kWatchMilliseconds)) {
      if (nth_ == 0 || GetTickCount() - began_ < kHangMilliseconds) continue;
      std::printf("the run that failed allocation %d hung:\n%s", nth_.load(), EveryThreadsCalls().c_str());
      std::fflush(stdout);
      ExitProcess(kHungExitCode);
    }
  }

  std::atomic<bool> done_ = false;
  std::atomic<int32_t> nth_ = 0;
  std::atomic<DWORD> began_ = 0;
  TestThread thread_;
};

TEST_CASE_FIXTURE(Scenario,
                  "with any one allocation failing, a host is answered an error and no saved file is damaged") {
  const int32_t total = CountAllocations(*this);
  REQUIRE(problem.empty());
  CHECK(updated->succeeded);
  CHECK(flattened->succeeded);
  CheckSavedFiles();

  HangWatch watch;
  for (const int32_t nth : AllocationsToFail(total)) {
    CAPTURE(nth);
    // Printed before the run, so that a crash tells which allocation it followed.
    std::printf("failing allocation %d\n", nth);
    std::fflush(stdout);
    watch.Begin(nth);
    memory::FailAllocation(nth);
    Run();
    const bool reached = memory::FailAllocation(0) == 0;
    CHECK_MESSAGE(problem.empty(), problem);
    CheckSavedFiles();
    if (!reached) break;
  }
}

TEST_CASE_FIXTURE(Scenario, "a flatten over a file that runs out of memory part-way leaves the earlier file") {
  const Started started;
  REQUIRE(RegisterClientProcess() == Error::kNone);
  Movie movie = nullptr;
  REQUIRE(NewMovieFromDataFork(&movie, &source.spec, 0, nullptr) == Error::kNone);
  const auto flatten = [&] {
    flat.Write(original);
    const Movie copy = FlattenMovieData(movie, kFlattenIntoDataFork, &flat.spec, 0, 0, kCreateDeletingExisting);
    if (copy) DisposeMovie(copy);
    return copy != nullptr;
  };
  // The first flatten also fills caches, which later ones find filled.
  REQUIRE(flatten());
  memory::FailAllocation(INT32_MAX);
  REQUIRE(flatten());
  const int32_t allocations = INT32_MAX - memory::FailAllocation(0);

  // Some allocations are only wanted for speed, and a flatten gets by without them.
  int failures = 0;
  for (int32_t eighth = 1; eighth <= 8; ++eighth) {
    const int32_t nth = allocations * eighth / 8;
    CAPTURE(nth);
    memory::FailAllocation(nth);
    const bool flattened = flatten();
    CHECK(memory::FailAllocation(0) == 0);
    CHECK(!TempFile(flat.path + "~").Exists());
    if (flattened) {
      Movie copy = nullptr;
      CHECK(NewMovieFromDataFork(&copy, &flat.spec, 0, nullptr) == Error::kNone);
      if (copy) DisposeMovie(copy);
    } else {
      ++failures;
      CHECK(Failed(GetAndClearMediaError()));
      CHECK(flat.Read() == original);
    }
  }
  CHECK(failures >= 4);
  DisposeMovie(movie);
  UnregisterClientProcess();
}

/// Whether each of a movie's tracks says that its data lies in the movie's own file.
bool KeepsItsDataInItsFile(const FileSpec& spec) {
  Movie movie = nullptr;
  REQUIRE(NewMovieFromDataFork(&movie, &spec, kNewMovieDontResolveDataRefs, nullptr) == Error::kNone);
  bool own = GetMovieTrackCount(movie) > 0;
  for (int32_t index = 1; index <= GetMovieTrackCount(movie); ++index) {
    uint32_t attributes = 0;
    own &= GetMediaDataRef(GetTrackMedia(GetMovieIndexedTrack(movie, index)), 1, nullptr, nullptr, &attributes) ==
               Error::kNone &&
           attributes == kDataReferenceIsSelf;
  }
  DisposeMovie(movie);
  return own;
}

TEST_CASE_FIXTURE(Scenario, "a movie that opens as memory runs out still has its data in its own file") {
  const Started started;
  REQUIRE(RegisterClientProcess() == Error::kNone);
  // Each allocation of the opening fails in turn; a movie that opens anyway is saved over its file.
  bool reached = true;
  for (int32_t nth = 1; reached; ++nth) {
    CAPTURE(nth);
    working.Write(original);
    FileRefNum file = 0;
    REQUIRE(OpenMovieFile(&working.spec, &file, kPermissionReadWrite) == Error::kNone);
    Movie movie = nullptr;
    int16_t place = 0;
    memory::FailAllocation(nth);
    const Error opened = NewMovieFromFile(&movie, file, &place, nullptr, 0, nullptr);
    reached = memory::FailAllocation(0) == 0;
    if (opened == Error::kNone) {
      CHECK(UpdateMovieResource(movie, file, place, nullptr) == Error::kNone);
      DisposeMovie(movie);
    }
    CloseMovieFile(file);
    if (opened == Error::kNone) CHECK(KeepsItsDataInItsFile(working.spec));
  }
  UnregisterClientProcess();
}

}  // namespace
}  // namespace hvml
