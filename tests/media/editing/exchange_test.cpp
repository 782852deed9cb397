#include "hvml/codec_records.h"
#include "hvml/data_handlers.h"
#include "hvml/movie_exchange.h"
#include "hvml/scrap.h"
#include "media/editing/fixture.h"

namespace hvml {
namespace {

constexpr FourCc kWords = "word"_cc;
constexpr Component kAny = ComponentId::kNone;

/// Imports the tracks of `content` whatever it is given, and exports what a movie spells.
struct WordConverter {
  static inline Movie content;
  static inline Error outcome;
  static inline std::string written;

  MovieProgressRoutine* progress = nullptr;
  Word refCon = 0;

  Error SetProgressRoutine(MovieProgressRoutine* routine, Word value) {
    progress = routine;
    refCon = value;
    return kOk;
  }
  static Error ImportHandle(Handle, Movie movie, Track, Track*, TimeValue time, TimeValue* added, uint32_t, uint32_t*) {
    const Track source = GetMovieIndexedTrack(content, 1);
    Track track = nullptr;
    AddTrackLike(source, movie, nullptr, 0, &track);
    *added = GetMovieDuration(content);
    return InsertSegmentOfTrack(source, track, 0, *added, time);
  }
  Error ImportFile(const FileSpec*, Movie movie, Track, Track*, TimeValue, TimeValue* added, uint32_t, uint32_t*) {
    const Error answer = progress(movie, ProgressMessage::kUpdate, 0, 0, refCon);
    return Failed(answer) ? answer : ImportHandle(nullptr, movie, nullptr, nullptr, 0, added, 0, nullptr);
  }
  static Error ExportToHandle(Handle data, Movie movie, Track, TimeValue start, TimeValue duration) {
    const std::string text = TextOf(movie).substr(start / kBeat, duration / kBeat);
    return SetHandleBytes(text.data(), data, text.size());
  }
  static Error ExportToFile(const FileSpec*, Movie movie, Track, TimeValue, TimeValue) {
    written = TextOf(movie);
    return outcome;
  }
};

constexpr ComponentRow<WordConverter> kWordConverterRows[] = {
    Serves<ComponentOpen, OpenStorage<WordConverter>>,
    Serves<ComponentClose, CloseStorage<WordConverter>>,
    Serves<movie_importer::SetProgressRoutine, &WordConverter::SetProgressRoutine>,
    Serves<movie_importer::ImportHandle, WordConverter::ImportHandle>,
    Serves<movie_importer::ImportFile, &WordConverter::ImportFile>,
    Serves<movie_exporter::ExportToHandle, WordConverter::ExportToHandle>,
    Serves<movie_exporter::ExportToFile, WordConverter::ExportToFile>,
};

Component RegisterConverter(FourCc type, FourCc subtype, uint32_t flags) {
  const ComponentKey key = {type, subtype, 0, flags};
  return RegisterComponentEntry(&key, ComponentTable<kWordConverterRows>::Dispatch, 0, nullptr, nullptr, nullptr);
}

bool Exists(const TempFile& file) {
  FileTypeInfo info;
  return FileInfoBySpec(&file.spec, &info) == kOk;
}

struct Exchanging : PlainMovies {
  const Movie movie = Open({.tracks = {Spelling("abcdef")}});

  Exchanging() { WordConverter::content = Open({.tracks = {Spelling("XY")}}); }
};

TEST_CASE_FIXTURE(Exchanging, "a movie comes back from the scrap") {
  REQUIRE(PutMovieOnScrap(movie, 0) == kOk);
  CHECK(TextOf(NewMovieFromScrap(0)) == "abcdef");
  CHECK(PasteHandleIntoMovie(nullptr, 0, movie, 0, kAny) == Error::kTypeNotOnScrap);
  const Component importer = RegisterConverter(kMovieImporterType, kMovieScrap, kImportsHandles);
  CHECK(FindScrapImporter(nullptr) == importer);
  CHECK(PasteHandleIntoMovie(nullptr, 0, movie, 0, kAny) == kOk);
  CHECK(TextOf(movie) == "..abcdef|XY");

  PutScrapData(1, kWords, "x");
  CHECK(!NewMovieFromScrap(0));
  CHECK(GetAndClearMediaError() == Error::kTypeNotOnScrap);
}

TEST_CASE_FIXTURE(Exchanging, "imported data replaces the selection, or is scaled to lie beside it") {
  const Handle data = AllocateHandle(1);
  CHECK(PasteHandleIntoMovie(data, kWords, movie, 0, kAny) == Error::kNoSuchHandler);
  const Component importer = RegisterConverter(kMovieImporterType, kWords, kImportsHandles);
  Select(movie, 1, 3);
  CHECK(PasteHandleIntoMovie(data, kWords, movie, kPasteValidating, kAny) == kOk);
  CHECK(TextOf(movie) == "a..ef|.XY");
  CHECK(SelectionOf(movie) == std::pair(1, 2));

  Select(movie, 1, 4);
  CHECK(PasteHandleIntoMovie(data, kWords, movie, kPasteInParallel, OpenInstanceOrZero(importer)) == kOk);
  CHECK(TextOf(movie) == "a..ef|.XY|.XXYY");
  CHECK(OpenInstanceCount(importer) == 1);
}

TEST_CASE_FIXTURE(Exchanging, "a file is imported by its type, and a stopped import leaves no file") {
  const TempFile text = File("notes.txt", ToBytes("x")), made = File("made.mov");
  const Component importer = RegisterConverter(kMovieImporterType, "TEXT"_cc, kImportsFiles | kImportsInPlace);
  Component found = kAny;
  CHECK(FindMovieImporterForDataRef(kAliasDataReference, HandleOf(AliasBytes(text)), 0, &found) == kOk);
  CHECK(found == importer);

  int16_t id = 0;
  REQUIRE(ImportFileAsMovie(&text.spec, &made.spec, 0, 0, &id, 0, kAny, nullptr, 0) == kOk);
  CHECK((id == 128 && TextOf(Open(made)) == "XY"));

  const TempFile stopped = File("stopped.mov");
  const auto stop = [](Movie, ProgressMessage, int16_t, Fixed, Word) { return Error::kStoppedByProgress; };
  CHECK(ImportFileAsMovie(&text.spec, &stopped.spec, 0, 0, nullptr, kCreateDeletingExisting, importer, stop, 0) ==
        Error::kStoppedByProgress);
  CHECK((!Exists(stopped) && OpenInstanceCount(importer) == 0));
}

TEST_CASE_FIXTURE(Exchanging, "a range is exported to a handle or the scrap") {
  const auto exported = [&](ExportRecord record) { return ExportMovieToHandle(movie, nullptr, &record, kAny); };
  const Handle data = AllocateHandle(0);
  CHECK(exported({kWords, data, 0, kBeat}) == Error::kNoSuchHandler);
  RegisterConverter(kMovieExporterType, kWords, kExportsHandles);
  CHECK(exported({kWords, data, 0, 0}) == Error::kInvalidDuration);
  CHECK(exported({kWords, data, 7 * kBeat, 1}) == Error::kInvalidTime);
  CHECK(exported({kWords, data, kBeat, INT32_MAX}) == Error::kInvalidDuration);
  CHECK((exported({kWords, data, kBeat, 2 * kBeat}) == kOk && Contents(data) == ToBytes("bc")));
  CHECK(exported({kWords, nullptr, 0, 3 * kBeat}) == kOk);
  CHECK((GetScrapData(data, kWords, nullptr) == 3 && Contents(data) == ToBytes("abc")));
}

TEST_CASE_FIXTURE(Exchanging, "a movie or one track is converted to a file") {
  RegisterConverter(kMovieExporterType, kWords, kExportsFiles);
  const TempFile words = File("out.wrd");
  for (const Error outcome : {kOk, Error::kDiskFull}) {
    WordConverter::outcome = outcome;
    CHECK(ConvertMovieToFile(movie, nullptr, &words.spec, kWords, 0, 0, nullptr, kCreateDeletingExisting, kAny) ==
          outcome);
    CHECK((WordConverter::written == "abcdef" && Exists(words) == !Failed(outcome)));
  }

  AddMovieInParallel(movie, WordConverter::content);
  const TempFile dependent = File("dependent.mov"), alone = File("alone.mov");
  CHECK(ConvertMovieToFile(movie, nullptr, &dependent.spec, 0, 0, 0, nullptr, 0, kExportAsMovie) == kOk);
  CHECK(TextOf(Open(dependent)) == "abcdef|XY");
  CHECK(ConvertMovieToFile(movie, GetMovieIndexedTrack(movie, 2), &alone.spec, 0, 0, 0, nullptr, 0,
                           kExportAsSelfContainedMovie) == kOk);
  CHECK(TextOf(Open(alone)) == "XY");
  CHECK(TopLevelTypes(alone.Read()) == "moov free mdat ");
  CHECK(ConvertMovieToFile(movie, nullptr, nullptr, "none"_cc, 0, 0, nullptr, kConvertAskingUser, kAny) ==
        Error::kBadParameter);
}

}  // namespace
}  // namespace hvml
