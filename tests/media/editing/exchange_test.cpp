/*
 * Tests importing, exporting, the scrap and the export dialog with a fake converter component in
 * place of real formats. Its importer adds the track of a prepared movie whatever data it gets,
 * and its exporter writes the letters a movie spells, so results can be compared as text. The
 * converter's static fields are the channel between the test and the instances that the library
 * opens. For the dialog cases, scripted steps play the user and must be queued before the call
 * that shows the dialog.
 */
#include <functional>

#include "harness/host_window.h"
#include "hvml/atom_containers.h"
#include "hvml/codec_records.h"
#include "hvml/controls.h"
#include "hvml/data_handlers.h"
#include "hvml/features.h"
#include "hvml/movie_exchange.h"
#include "hvml/scrap.h"
#include "media/editing/fixture.h"
#include "support/scope.h"

#include <dlgs.h>

namespace hvml {
namespace {

constexpr FourCc kWords = "word"_cc;
// Leaves the choice of the component to the library.
constexpr Component kAny = ComponentId::kNone;

/// Imports the tracks of `content` whatever it is given, and exports what a movie spells.
struct WordConverter {
  // The fields are static because the library creates the instances. They outlive a test case, so
  // each case must set the ones it depends on.
  static inline Movie content;
  static inline Error outcome;
  static inline std::string written;
  // These two remember instances, so a test can tell whether the one that showed its options also
  // wrote the file.
  static inline const WordConverter* writer;
  static inline const WordConverter* optionsShownBy;
  static inline bool refusing;  ///< Whether it finds the data to be imported wanting.

  // Kept for each open instance, unlike the static fields.
  MovieProgressRoutine* progress = nullptr;
  Word refCon = 0;

  Error SetProgressRoutine(MovieProgressRoutine* routine, Word value) {
    progress = routine;
    refCon = value;
    return kOk;
  }
  // The data handle is ignored. A new track is added to the movie, and the whole of content is
  // inserted there at the given time.
  static Error ImportHandle(Handle, Movie movie, Track, Track*, TimeValue time, TimeValue* added, uint32_t, uint32_t*) {
    const Track source = GetMovieIndexedTrack(content, 1);
    Track track = nullptr;
    AddTrackLike(source, movie, nullptr, 0, &track);
    *added = GetMovieDuration(content);
    return InsertSegmentOfTrack(source, track, 0, *added, time);
  }
  // A refusal is given through the flag; the call itself succeeds either way.
  static Error Validate(const FileSpec*, Handle, Flag* cancelled) {
    *cancelled = refusing;
    return kOk;
  }
  // The progress routine is asked before a track is added, so an error from it stops the import
  // with the movie unchanged. The routine must have been set beforehand, since it is called
  // without a test for null.
  Error ImportFile(const FileSpec*, Movie movie, Track, Track*, TimeValue, TimeValue* added, uint32_t, uint32_t*) {
    const Error answer = progress(movie, ProgressMessage::kUpdate, 0, 0, refCon);
    return Failed(answer) ? answer : ImportHandle(nullptr, movie, nullptr, nullptr, 0, added, 0, nullptr);
  }
  // A letter lasts one beat, so times divide into positions in the text: a start of one beat and a
  // duration of two give "bc" from "abcdef".
  static Error ExportToHandle(Handle data, Movie movie, Track, TimeValue start, TimeValue duration) {
    const std::string text = TextOf(movie).substr(start / kBeat, duration / kBeat);
    return SetHandleBytes(text.data(), data, text.size());
  }
  // Records the text first and then gives the chosen outcome, so a failure can be tested after the
  // exporter has run. It writes nothing to the file itself.
  Error ExportToFile(const FileSpec*, Movie movie, Track, TimeValue, TimeValue) {
    written = TextOf(movie);
    writer = this;
    return outcome;
  }
  Error ShowOptions(Movie movie, Track, TimeValue start, TimeValue duration, Flag*) {
    // The dialog must offer the options for the whole movie, not for the selection.
    CHECK((start == 0 && duration == GetMovieDuration(movie)));
    optionsShownBy = this;
    return kOk;
  }
  // Says no through the flag and returns success, as Validate does.
  static Error Refuse(Movie, Track, Flag* usable) {
    *usable = false;
    return kOk;
  }
};

// Has no row for CanExport. Registering it with kExporterChecksMovies would announce a call that
// it does not serve.
constexpr ComponentRow<WordConverter> kWordConverterRows[] = {
    Serves<ComponentOpen, OpenStorage<WordConverter>>,
    Serves<ComponentClose, CloseStorage<WordConverter>>,
    Serves<movie_importer::SetProgressRoutine, &WordConverter::SetProgressRoutine>,
    Serves<movie_importer::ImportHandle, WordConverter::ImportHandle>,
    Serves<movie_importer::ImportFile, &WordConverter::ImportFile>,
    Serves<movie_importer::Validate, WordConverter::Validate>,
    Serves<movie_exporter::ExportToHandle, WordConverter::ExportToHandle>,
    Serves<movie_exporter::ExportToFile, &WordConverter::ExportToFile>,
    Serves<movie_exporter::ShowOptions, &WordConverter::ShowOptions>,
};

/// Says that it cannot export any movie.
constexpr ComponentRow<WordConverter> kRefusingRows[] = {
    Serves<ComponentOpen, OpenStorage<WordConverter>>,
    Serves<ComponentClose, CloseStorage<WordConverter>>,
    Serves<movie_exporter::CanExport, WordConverter::Refuse>,
};

// The table is a template parameter because each one needs a dispatch function of its own. The
// flags say what the component can do, so they must agree with the rows.
template <const auto& kRows = kWordConverterRows>
Component RegisterConverter(FourCc type, FourCc subtype, uint32_t flags, std::string_view name = "") {
  const ComponentKey key = {type, subtype, 0, flags};
  // The name is stored with a length byte in front, which limits it to 255 characters; an empty
  // name becomes a single zero byte.
  const OwnedHandle stored(HandleOf(Joined({{static_cast<uint8_t>(name.size())}, ToBytes(name)})));
  return RegisterComponentEntry(&key, ComponentTable<kRows>::Dispatch, 0, stored.Get(), nullptr, nullptr);
}

bool Exists(const TempFile& file) {
  FileTypeInfo info;
  return FileInfoBySpec(&file.spec, &info) == kOk;
}

struct Exchanging : PlainMovies {
  const Movie movie = Open({.tracks = {Spelling("abcdef")}});

  // Sets up the importer's shared fields afresh for each case. The exporter's outcome is not reset
  // here, so cases that export to a file set it themselves.
  Exchanging() {
    WordConverter::content = Open({.tracks = {Spelling("XY")}});
    WordConverter::refusing = false;
  }
};

TEST_CASE_FIXTURE(Exchanging, "a movie comes back from the scrap") {
  REQUIRE(PutMovieOnScrap(movie, 0) == kOk);
  CHECK(TextOf(NewMovieFromScrap(0)) == "abcdef");
  // The movie on the scrap is of no use to this call until an importer for that type is
  // registered.
  CHECK(PasteHandleIntoMovie(nullptr, 0, movie, 0, kAny) == Error::kTypeNotOnScrap);
  const Component importer = RegisterConverter(kMovieImporterType, kMovieScrap, kImportsHandles);
  CHECK(FindScrapImporter(nullptr) == importer);
  CHECK(PasteHandleIntoMovie(nullptr, 0, movie, 0, kAny) == kOk);
  // The pasted track spells XY and not abcdef, so the importer made it. Its two beats were put in
  // at the start, which shifts the old track by a gap of two.
  CHECK(TextOf(movie) == "..abcdef|XY");

  // This takes the place of the movie on the scrap, so the next attempt finds none.
  PutScrapData(1, kWords, "x");
  CHECK(!NewMovieFromScrap(0));
  CHECK(GetAndClearMediaError() == Error::kTypeNotOnScrap);
}

TEST_CASE_FIXTURE(Exchanging, "imported data replaces the selection, or is scaled to lie beside it") {
  const Handle data = AllocateHandle(1);
  CHECK(PasteHandleIntoMovie(data, kWords, movie, 0, kAny) == Error::kNoSuchHandler);
  const Component importer = RegisterConverter(kMovieImporterType, kWords, kImportsHandles);
  // The selection covers "bcd". Three beats go and two come in, which leaves "a", a gap of two and
  // "ef".
  Select(movie, 1, 3);
  CHECK(PasteHandleIntoMovie(data, kWords, movie, kPasteValidating, kAny) == kOk);
  CHECK(TextOf(movie) == "a..ef|.XY");
  // The selection now covers the pasted part, two beats from beat 1.
  CHECK(SelectionOf(movie) == std::pair(1, 2));

  // Four beats are selected and XY lasts two, so pasting in parallel stretches each letter to two
  // beats and leaves the movie's length alone.
  Select(movie, 1, 4);
  CHECK(PasteHandleIntoMovie(data, kWords, movie, kPasteInParallel, OpenInstanceOrZero(importer)) == kOk);
  CHECK(TextOf(movie) == "a..ef|.XY|.XXYY");
  // The instance handed in stays open for its caller, while the one opened by the earlier paste
  // has been closed.
  CHECK(OpenInstanceCount(importer) == 1);

  // Data that the importer finds wanting, or without a type, changes nothing.
  WordConverter::refusing = true;
  CHECK(PasteHandleIntoMovie(data, kWords, movie, kPasteValidating, kAny) == Error::kCancelled);
  CHECK(PasteHandleIntoMovie(data, 0, movie, 0, kAny) == Error::kBadParameter);
  CHECK(TextOf(movie) == "a..ef|.XY|.XXYY");
}

TEST_CASE_FIXTURE(Exchanging, "a file is imported by its type, and a stopped import leaves no file") {
  const TempFile text = File("notes.txt", ToBytes("x")), made = File("made.mov");
  const Component importer = RegisterConverter(kMovieImporterType, "TEXT"_cc, kImportsFiles | kImportsInPlace);
  Component found = kAny;
  CHECK(FindMovieImporterForDataRef(kAliasDataReference, HandleOf(AliasBytes(text)), 0, &found) == kOk);
  CHECK(found == importer);

  int16_t id = 0;
  // No importer and no progress routine are given, so the library must find the one by the file's
  // type and supply something callable for the other.
  REQUIRE(ImportFileAsMovie(&text.spec, &made.spec, 0, 0, &id, 0, kAny, nullptr, 0) == kOk);
  CHECK((id == 128 && TextOf(Open(made)) == "XY"));

  const TempFile stopped = File("stopped.mov");
  const auto stop = [](Movie, ProgressMessage, int16_t, Fixed, Word) { return Error::kStoppedByProgress; };
  CHECK(ImportFileAsMovie(&text.spec, &stopped.spec, 0, 0, nullptr, kCreateDeletingExisting, importer, stop, 0) ==
        Error::kStoppedByProgress);
  // The importer fails after the new file has been asked for, so the library has to delete the
  // file and close its instance.
  CHECK((!Exists(stopped) && OpenInstanceCount(importer) == 0));
  WordConverter::refusing = true;
  // Here the refusal comes from Validate, which kImportValidating asks for, and again no file may
  // remain.
  CHECK(ImportFileAsMovie(&text.spec, &stopped.spec, 0, 0, nullptr, kCreateDeletingExisting | kImportValidating, kAny,
                          nullptr, 0) == Error::kCancelled);
  CHECK(!Exists(stopped));

  // A movie file is read as it is, whatever importers there are.
  const TempFile original = File("movie1.mov"), copy = File("copy.mov");
  CHECK(ImportFileAsMovie(&original.spec, &copy.spec, 0, 0, nullptr, 0, kAny, nullptr, 0) == kOk);
  // The text is not XY, so the registered importer had no part in it.
  CHECK(TextOf(Open(copy)) == "abcdef");
}

TEST_CASE_FIXTURE(Exchanging, "a range is exported to a handle or the scrap") {
  const auto exported = [&](ExportRecord record) { return ExportMovieToHandle(movie, nullptr, &record, kAny); };
  const Handle data = AllocateHandle(0);
  // Tried before an exporter is registered, so it must fail for want of a handler.
  CHECK(exported({kWords, data, 0, kBeat}) == Error::kNoSuchHandler);
  RegisterConverter(kMovieExporterType, kWords, kExportsHandles);
  CHECK(exported({kWords, data, 0, 0}) == Error::kInvalidDuration);
  // The movie lasts six beats, so a start at seven lies past its end.
  CHECK(exported({kWords, data, 7 * kBeat, 1}) == Error::kInvalidTime);
  // The start plus this duration exceeds 32 bits and must be refused, not wrapped round.
  CHECK(exported({kWords, data, kBeat, INT32_MAX}) == Error::kInvalidDuration);
  CHECK((exported({kWords, data, kBeat, 2 * kBeat}) == kOk && Contents(data) == ToBytes("bc")));
  // Without a handle the exported data goes to the scrap.
  CHECK(exported({kWords, nullptr, 0, 3 * kBeat}) == kOk);
  CHECK((GetScrapData(data, kWords, nullptr) == 3 && Contents(data) == ToBytes("abc")));
}

TEST_CASE_FIXTURE(Exchanging, "a movie or one track is converted to a file") {
  RegisterConverter(kMovieExporterType, kWords, kExportsFiles);
  const TempFile words = File("out.wrd");
  // The failing pass comes second, when the file of the first pass already exists. The failure
  // must leave no file at all.
  for (const Error outcome : {kOk, Error::kDiskFull}) {
    WordConverter::outcome = outcome;
    CHECK(ConvertMovieToFile(movie, nullptr, &words.spec, kWords, 0, 0, nullptr, kCreateDeletingExisting, kAny) ==
          outcome);
    CHECK((WordConverter::written == "abcdef" && Exists(words) == !Failed(outcome)));
  }

  // Adds a second track, spelling XY, for the exports that follow.
  AddMovieInParallel(movie, WordConverter::content);
  const TempFile dependent = File("dependent.mov"), alone = File("alone.mov");
  CHECK(ConvertMovieToFile(movie, nullptr, &dependent.spec, 0, 0, 0, nullptr, 0, kExportAsMovie) == kOk);
  CHECK(TextOf(Open(dependent)) == "abcdef|XY");
  // Naming a track exports that track alone, and a self-contained movie must carry its own copy of
  // the media.
  CHECK(ConvertMovieToFile(movie, GetMovieIndexedTrack(movie, 2), &alone.spec, 0, 0, 0, nullptr, 0,
                           kExportAsSelfContainedMovie) == kOk);
  CHECK(TextOf(Open(alone)) == "XY");
  CHECK(TopLevelTypes(alone.Read()) == "moov free mdat ");
  // No exporter serves this type, so the call must fail at once. This fixture has no script that
  // could answer a dialog.
  CHECK(ConvertMovieToFile(movie, nullptr, nullptr, "none"_cc, 0, 0, nullptr, kConvertAskingUser, kAny) ==
        Error::kBadParameter);
}

/// Plays the user of the export dialog.
struct ExportDialogUser : Exchanging, DialogScript {
  ExportDialogUser() {
    // A format that no dialog offers was chosen last.
    AtomContainer record = nullptr;
    REQUIRE(AtomContainerCreate(&record) == kOk);
    const Bytes nothing(268);
    InsertChildAtom(record, kRootAtom, "expc"_cc, 1, 0, nothing.size(), nothing.data(), nullptr);
    REQUIRE(SetMediaPrefsOfType("expc"_cc, record) == kOk);
    AtomContainerDispose(record);
  }
  /// The library's own control of that class in the dialog.
  static HWND Item(HWND dialog, const char* className) {
    // Searches depth first, going into each child window before the next sibling. The file dialog
    // has buttons and combo boxes of its own, so a match must also be a control known to the
    // library.
    for (HWND child = nullptr; (child = FindWindowExA(dialog, child, nullptr, nullptr));) {
      char name[32] = {};
      GetClassNameA(child, name, sizeof name);
      if (lstrcmpiA(name, className) == 0 && FindControlForHostWindow(child)) return child;
      if (const HWND inner = Item(child, className)) return inner;
    }
    return nullptr;
  }
  static HWND Formats(HWND dialog) { return Item(dialog, "ComboBox"); }
  static HWND Options(HWND dialog) { return Item(dialog, "Button"); }

  static std::vector<std::string> Offered(HWND dialog) {
    const HWND box = Formats(dialog);
    // CB_GETCOUNT answers -1 on an error, which would become a huge size without the lower limit
    // of 0. While the box does not exist, the list is empty.
    std::vector<std::string> texts(std::max<LRESULT>(SendMessageA(box, CB_GETCOUNT, 0, 0), 0));
    for (size_t i = 0; i < texts.size(); ++i) {
      char text[256] = {};
      SendMessageA(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      texts[i] = text;
    }
    return texts;
  }
  static std::string Shown(HWND dialog) {
    const auto chosen = SendMessageA(Formats(dialog), CB_GETCURSEL, 0, 0);
    // A negative answer means that nothing is selected.
    return chosen < 0 ? "" : Offered(dialog).at(chosen);
  }

  Step Note() {
    return [this](HWND dialog) {
      offered = Offered(dialog);
      shown = Shown(dialog);
      // False while the list is still empty, so the step is not done until the dialog has been
      // filled.
      return !offered.empty();
    };
  }
  static Step Choose(std::string format) {
    // The format is captured by value because the step runs after Choose has returned.
    return [format](HWND dialog) {
      const std::vector<std::string> formats = Offered(dialog);
      const auto found = std::ranges::find(formats, format);
      REQUIRE(found != formats.end());
      const HWND box = Formats(dialog);
      SendMessageA(box, CB_SETCURSEL, found - formats.begin(), 0);
      // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is
      // sent by hand.
      SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
      return true;
    };
  }
  static Step UntilOptions(bool enabled) {
    // Waits until the button exists and is in the wanted state, since the dialog reacts to a new
    // format in its own time.
    return [enabled](HWND dialog) { return Options(dialog) && IsWindowEnabled(Options(dialog)) == enabled; };
  }
  static Step ClickOptions() {
    return [](HWND dialog) {
      const HWND button = Options(dialog);
      // Posted, not sent, so that the step returns before the options are shown.
      PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
      return true;
    };
  }
  static Step Until(std::function<bool()> condition) {
    return [condition](HWND) { return condition(); };
  }
  static Step Save(const TempFile& file) {
    return [path = file.path](HWND dialog) {
      SetDlgItemTextA(dialog, edt1, path.c_str());
      // Posted so that the step has returned before the dialog acts on it and closes.
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return true;
    };
  }

  // What the last Note saw, to be checked after the dialog has closed.
  std::vector<std::string> offered;
  std::string shown;
};

TEST_CASE_FIXTURE(ExportDialogUser, "the export dialog offers the formats, an exporter's options, and remembers") {
  RegisterConverter(kMovieExporterType, kWords, kExportsFiles, "Words");
  const Component letters =
      RegisterConverter(kMovieExporterType, "letr"_cc, kExportsFiles | kExporterHasNoOptions, "Letters");
  // This exporter is asked about the movie and declines, so its name must not be offered.
  RegisterConverter<kRefusingRows>(kMovieExporterType, "nope"_cc, kExportsFiles | kExporterChecksMovies, "Refusing");
  WordConverter::outcome = kOk;
  const TempFile words = File("chosen.wrd");

  // Going from Letters to Words shows that the options button follows the chosen exporter: Letters
  // is registered as having no options. Saving waits until the options have been shown.
  Will({Note(), Choose("Movie to Letters"), UntilOptions(false), Choose("Movie to Words"), UntilOptions(true),
        ClickOptions(), Until([] { return WordConverter::optionsShownBy != nullptr; }), Save(words)});
  CHECK(ConvertMovieToFile(movie, nullptr, nullptr, 0, 0, 0, nullptr, kConvertAskingUser, kAny) == kOk);
  // Every scripted step was carried out.
  CHECK(step == plan.size());
  // Three entries not made by the test's exporters and two that are; the one that refused would
  // have made six.
  REQUIRE(offered.size() == 5);
  CHECK((offered[0] == "Movie" && offered[1] == "Movie, self-contained"));
  CHECK((offered[3] == "Movie to Letters" && offered[4] == "Movie to Words"));
  CHECK(shown == "Movie");
  // The exporter whose options were set writes the file.
  CHECK((WordConverter::written == "abcdef" && WordConverter::writer == WordConverter::optionsShownBy));
  CHECK(words.Exists());

  // The next dialog starts at the format chosen last; cancelled, it answers so.
  const ComponentKey anyExporter = {kMovieExporterType, 0, 0, kExportsFiles, kExportsFiles};
  FileSpec file = {};
  Component exporter = kAny;
  // The script ends without saving, and the call is then expected to report a cancelled dialog.
  Will({Note()});
  CHECK(AskExportFile(movie, nullptr, &anyExporter, &file, &exporter, true) == Error::kCancelled);
  CHECK(shown == "Movie to Words");

  // A preselected exporter is the only choice, and comes back open.
  exporter = letters;
  Will({Note(), Save(words)});
  CHECK(AskExportFile(movie, nullptr, &anyExporter, &file, &exporter, true) == kOk);
  CHECK(offered == std::vector<std::string>{"Movie to Letters"});
  CHECK(file.name.View() == words.path);
  // The component passed in has been replaced by an open instance of it, which the caller must
  // close.
  CHECK((exporter != letters && OpenInstanceCount(letters) == 1));
  CloseInstance(exporter);
}

TEST_CASE_FIXTURE(ExportDialogUser, "a platform with only the older file dialog gets the same choices") {
  RegisterConverter(kMovieExporterType, kWords, kExportsFiles, "Words");
  WordConverter::outcome = kOk;
  // This setting belongs to the library and outlives the case, so the guard below puts it back
  // even if a check ends the test early.
  REQUIRE(SetSelectorValue("stdf"_cc, 0) == kOk);
  const ScopeExit restore([] { SetSelectorValue("stdf"_cc, 1); });
  const TempFile words = File("older.wrd");

  // The first choice, a plain movie, has no options, so the button starts disabled.
  Will({Note(), UntilOptions(false), Choose("Movie to Words"), UntilOptions(true), Save(words)});
  CHECK(ConvertMovieToFile(movie, nullptr, nullptr, 0, 0, 0, nullptr, kConvertAskingUser, kAny) == kOk);
  CHECK(step == plan.size());
  // One entry fewer than in the case above, because Letters is not registered here.
  CHECK(offered.size() == 4);
  CHECK(WordConverter::written == "abcdef");
}

}  // namespace
}  // namespace hvml
