/*
 * Brings other data into movies through importers: it pastes a handle or the scrap at the
 * selection, finds the importer for a data reference, and turns a whole file into a movie file.
 * Both ways of pasting end in Paste, which validates, clears the selection, imports, and then
 * brings the tracks back in step. A file goes through FileImport, whose Produce makes the movie
 * file and stores what an importer, or a plain copy of a movie, has put into the movie. Its
 * `created` and `refused` tell whether there is something to clean up and whether to try further
 * importers.
 */
#include "media/exchange/importing.h"

#include "hvml/image_importers.h"
#include "media/editing/selection.h"
#include "media/edits/insertion.h"
#include "media/exchange/converters.h"
#include "media/exchange/scrap.h"
#include "media/files/movie_files.h"
#include "media/files/open_files.h"
#include "media/layout/geometry.h"
#include "media/loading/data_handler_choice.h"

namespace hvml::media {
namespace {

constexpr FourCc kMovieExtension = "MOV "_cc;
constexpr FourCc kTextFileType = "TEXT"_cc;

// A result of 0 stands for no extension, and the callers test for it.
FourCc ExtensionOf(const PString& name) {
  FourCc extension = 0;
  return Failed(GetFileNameExtension(&name, 0, &extension)) ? 0 : extension;
}

Error Validate(ComponentInstance importer, const FileSpec* file, Handle data) {
  Flag cancelled = false;
  const Error error = movie_importer::Validate(importer, file, data, &cancelled);
  // An importer that does not know the validation call has no objection to the data.
  if (error == Error::kBadSelector) return Error::kNone;
  TRY(error);
  // The user's refusal comes back in the flag and not as an error, so it is turned into one here.
  return cancelled ? Error::kCancelled : Error::kNone;
}

// Pasting.

Result<Converter> OpenHandleImporter(FourCc type) {
  // An importer that matches but cannot be opened is passed over for the next.
  for (const Component importer : ComponentsMatching({kMovieImporterType, type, 0, kImportsHandles, kImportsHandles})) {
    if (Result<Converter> opened = Converter::From(importer)) return opened;
  }
  return Error::kNoSuchHandler;
}

/// Tells afterwards which tracks an importer has left alone.
class TrackWatch {
 public:
  // Marks are copied values, so they stay usable whatever the import does to the movie's list of
  // tracks.
  explicit TrackWatch(Movie movie) {
    for (const Track track : (*movie)->tracks) marks_.push_back(MarkOf(track));
  }

  // Both numbers must agree. Track 2 with a change count of 7 before and 8 now has been touched,
  // and so has a track whose ID was not there before.
  bool IsUntouched(Track track) const { return std::ranges::find(marks_, MarkOf(track)) != marks_.end(); }

 private:
  using Mark = std::pair<int32_t, int32_t>;
  static Mark MarkOf(Track track) { return {(*track)->header.trackID, (*track)->changeCount}; }

  std::vector<Mark> marks_;
};

/// Keeps all tracks in step with what has been added at the selection, and selects that.
Error FitIntoSelection(Movie movie, const TrackWatch& watch, TimeValue added, bool inParallel) {
  MovieHeader& header = (*movie)->header;
  // Pasting 200 units in parallel to a selection of 300 gives 300, so the new segment is stretched
  // to fill the selection. With no selection, or when not in parallel, it stays at 200.
  const TimeValue wanted = inParallel && header.selectionDuration != 0 ? header.selectionDuration : added;
  for (const Track track : (*movie)->tracks) {
    if (!watch.IsUntouched(track)) {
      TRY(ScaleTrackSegment(track, header.selectionTime, added, wanted));
    } else if (!inParallel) {
      // Without this gap, what follows the selection in this track would play too early by
      // `added`. In parallel nothing after the selection has moved, so no gap is needed.
      TRY(InsertEmptyTrackSegment(track, header.selectionTime, added));
    }
  }
  header.selectionDuration = wanted;
  if (MovieBoxOf(movie).IsEmpty()) SetMovieMatrixWithFlags(movie, &kIdentityMatrix, 0);
  return Error::kNone;
}

Error Paste(ComponentInstance importer, Handle data, Movie movie, uint32_t flags) {
  // A reference, so that the selection time and duration read further down are those left by
  // ClearMovieSelection.
  const MovieRecord& record = **movie;
  const bool inParallel = flags & kPasteInParallel;
  // Comes before the selection is cleared, so that refused data costs the user nothing.
  if (flags & kPasteValidating) TRY(Validate(importer, nullptr, data));
  // Not done in parallel, where the selection's duration is still needed as the length to fill.
  if (!inParallel) TRY(ClearMovieSelection(movie));

  if (record.defaultDataRef && record.defaultDataRefType == kAliasDataReference) {
    // The outcome is ignored, as the paste can go on without the importer knowing the file.
    movie_importer::SetMediaFile(importer, record.defaultDataRef.Get());
  }
  ProgressRelay relay(record.progress.routine, record.progress.refCon, importer, movie_importer::SetProgressRoutine);
  if (inParallel) movie_importer::SetDuration(importer, record.header.selectionDuration);

  // Must be made after the selection is cleared, which changes tracks by itself, and before the
  // import, whose changes it is to reveal.
  const TrackWatch watch(movie);
  Track usedTrack = nullptr;
  TimeValue added = 0;
  uint32_t outFlags = 0;
  TRY(movie_importer::ImportHandle(importer, data, movie, nullptr, &usedTrack, record.header.selectionTime, &added,
                                   inParallel ? kImportInParallel : 0, &outFlags));
  // If nothing was added, the selection stays as it is and no track needs a gap.
  return added > 0 ? FitIntoSelection(movie, watch, added, inParallel) : Error::kNone;
}

Error PasteScrap(FourCc type, Movie movie, uint32_t flags, Component given) {
  // Without a type, the importer that suits the movie on the scrap supplies one through its
  // subtype.
  if (type == 0) type = KeyOf(FindScrapImporter(nullptr)).subtype;
  if (type == 0) return Error::kTypeNotOnScrap;
  const Result<OwnedHandle> data = ScrapData(type);
  if (!data) return Error::kOutOfMemory;

  const Converter importer = TRY(given != ComponentId::kNone ? Converter::From(given) : OpenHandleImporter(type));
  // Has to be said before Paste, and is said just to an importer that was chosen here.
  if (given == ComponentId::kNone) movie_importer::SetFromScrap(importer.instance, true);
  return Paste(importer.instance, data->Get(), movie, flags);
}

// Finding the importer for a data reference.

Component ImporterOfReferences(FourCc referenceType, FourCc subtype, uint32_t flags) {
  // The file has no type, or no extension, to search by.
  if (subtype == 0) return ComponentId::kNone;
  // One of these flags is enough, which a key cannot express, as it demands all of its flags;
  // hence the test in the loop. For an alias, an importer that reads files will do, since the
  // alias leads to one.
  const uint32_t suitable =
      kImportsDataReferences | (referenceType == kAliasDataReference ? uint32_t{kImportsFiles} : 0);
  for (const Component importer : ComponentsMatching({kMovieImporterType, subtype, 0, flags, flags})) {
    if (KeyOf(importer).flags & suitable) return importer;
  }
  return ComponentId::kNone;
}

Component ImporterOfImage(FourCc type, Handle reference, uint32_t flags) {
  if (flags & kFindImporterNotForImages) return ComponentId::kNone;
  OwnedInstance reader;
  const uint32_t probing = flags & kFindImporterProbingData ? 0 : kFindImporterWithoutProbing;
  // The reader is opened merely to learn whether the data is an image, and is closed on return.
  // What the caller gets is the general importer for still images.
  if (Failed(FindImporterForDataRef(reference, type, reader.Out(), probing)) || !reader) return ComponentId::kNone;
  return FirstMatching({kMovieImporterType, kStillImageImporter});
}

// Importing a file.

struct FileImport {
  // Both specs belong to the caller and have to outlive the job.
  const FileSpec& source;
  const FileSpec& destination;
  FourCc creator;
  int16_t script;
  int16_t* resourceId;
  uint32_t flags;
  MovieProgressRoutine* progress;
  Word refCon;
  bool created = false;
  bool refused = false;  ///< Validation failed, which ends the search.

  /// Makes the movie file, has `fill(OwnedMovie&)` complete or replace its empty movie, and stores that.
  Error Produce(auto fill) {
    OwnedMovieFile file;
    OwnedMovie movie;
    TRY(CreateMovieFile(&destination, creator, script, flags & kCreateDeletingExisting, file.Out(), movie.Out()));
    // From here on a failure leaves a file behind, which ImportFileAsMovie deletes if it was
    // allowed to replace one.
    created = true;
    TRY(fill(movie));
    TRY(hvml::AddMovieResource.KeepingError(movie.Get(), file.Get(), resourceId, nullptr));
    return CloseMovieFileCore(file.Take());
  }

  Error CopyMovieFile() {
    return Produce([&](OwnedMovie& movie) {
      OwnedMovieFile file;
      int16_t first = 0;
      TRY(OpenMovieFile(&source, file.Out(), kPermissionRead));
      // Replaces the empty movie that came with the new file; Produce then stores this one.
      return hvml::NewMovieFromFile.KeepingError(movie.Out(), file.Get(), &first, nullptr, 0, nullptr);
    });
  }

  Error Through(ComponentId component) {
    // Opened before Produce, so that an importer that cannot be opened does not cause a file to be
    // made.
    const Converter importer = TRY(Converter::From(component));
    return Produce([&](OwnedMovie& movie) {
      // The movie file exists by now, so a refusal leaves one to clean up just as a failed import
      // does.
      const Error validity = flags & kImportValidating ? Validate(importer.instance, &source, nullptr) : Error::kNone;
      refused = Failed(validity);
      TRY(validity);
      ProgressRelay relay(progress, refCon, importer.instance, movie_importer::SetProgressRoutine);
      Track usedTrack = nullptr;
      TimeValue added = 0;
      uint32_t outFlags = 0;
      return movie_importer::ImportFile(importer.instance, &source, movie.Get(), nullptr, &usedTrack, 0, &added, 0,
                                        &outFlags);
    });
  }

  Error ThroughFirstThatWorks(const std::vector<Component>& importers) {
    Error outcome = Error::kNoSuchHandler;
    for (const Component importer : importers) {
      outcome = Through(importer);
      // Success, a stop by the user and a refused validation are final. After another error the
      // next importer gets its turn.
      if (!Failed(outcome) || outcome == Error::kStoppedByProgress || refused) return outcome;
    }
    // The last resort is to treat the file as an image. If no image reader takes it, the error of
    // the last importer stands.
    OwnedInstance reader;
    if (Failed(FindImporterForFile(&source, reader.Out())) || !reader) return outcome;
    // The reader has answered the question and is closed before the importer opens the file.
    reader.Reset();
    const OwnedInstance importer = TRY(OpenHandler(kMovieImporterType, kStillImageImporter));
    return Through(importer.Get());
  }
};

/// A file with an extension that nobody knows is taken for text.
std::vector<Component> ImportersOfFile(FourCc fileType, FourCc extension) {
  // The type of the file counts just here; an extension overrides it.
  if (extension == 0) return ComponentsMatching({kMovieImporterType, fileType, 0, kImportsFiles, kImportsFiles});
  constexpr uint32_t kByExtension = kImportsFiles | kImporterSubtypeIsExtension;
  const std::vector<Component> importers =
      ComponentsMatching({kMovieImporterType, extension, 0, kByExtension, kByExtension});
  // The wider mask demands that kImporterSubtypeIsExtension be clear, so that "TEXT" is matched as
  // a file type and not as an extension.
  return importers.empty() ? ComponentsMatching({kMovieImporterType, kTextFileType, 0, kImportsFiles, kByExtension})
                           : importers;
}

Error Run(FileImport& job, FourCc fileType, Component given) {
  if (given != ComponentId::kNone) {
    const ComponentKey key = KeyOf(given);
    // Choosing the importer for this extension amounts to asking for a copy of a movie file, which
    // needs no importer.
    const bool readsMovies = key.subtype == kMovieExtension && (key.flags & kImporterSubtypeIsExtension);
    return readsMovies ? job.CopyMovieFile() : job.Through(given);
  }
  const FourCc extension = ExtensionOf(job.source.name);
  return extension == kMovieExtension ? job.CopyMovieFile()
                                      : job.ThroughFirstThatWorks(ImportersOfFile(fileType, extension));
}

}  // namespace

Error PasteHandleIntoMovie(Handle data, FourCc type, Movie movie, uint32_t flags, Component given) {
  if (!movie) return Error::kInvalidMovie;
  // The scrap can supply a missing type, but a bare handle cannot, so the type is checked after
  // this.
  if (!data) return PasteScrap(type, movie, flags, given);
  if (type == 0) return Error::kBadParameter;
  const Converter importer = TRY(given != ComponentId::kNone ? Converter::From(given) : OpenHandleImporter(type));
  return Paste(importer.instance, data, movie, flags);
}

Error FindMovieImporterForDataRef(FourCc type, Handle reference, uint32_t flags, Component* importer) {
  if (type == 0 || !reference || !importer) return Error::kBadParameter;
  *importer = ComponentId::kNone;
  const OwnedInstance data = TRY(OpenDataHandler(reference, type, kDataCanRead));
  FourCc fileType = 0;
  PString name = {};
  // A file without a known type can still be found by its extension, so this is no failure; a name
  // that cannot be had is.
  if (Failed(data_handler::GetTargetFileType(data.Get(), &fileType))) fileType = 0;
  TRY(data_handler::GetTargetName(data.Get(), &name));
  const FourCc extension = ExtensionOf(name);

  // Much is called text that its extension describes better.
  const uint32_t wanted = flags & kFindImporterNotOnlyInPlace ? 0 : uint32_t{kImportsInPlace};
  const Component byType = ImporterOfReferences(type, fileType, wanted);
  // For a text file with an extension the importer by type is held back: the extension is tried
  // first, then the image readers, and `byType` is returned if neither finds anything.
  Component found = fileType != kTextFileType || extension == 0 ? byType : ComponentId::kNone;
  if (found == ComponentId::kNone) found = ImporterOfReferences(type, extension, wanted | kImporterSubtypeIsExtension);
  if (found == ComponentId::kNone) found = ImporterOfImage(type, reference, flags);
  *importer = found != ComponentId::kNone ? found : byType;
  return *importer != ComponentId::kNone ? Error::kNone : Error::kNoSuchHandler;
}

Error ImportFileAsMovie(const FileSpec* file, const FileSpec* movieFile, FourCc creator, int16_t script,
                        int16_t* resourceId, uint32_t flags, Component importer, MovieProgressRoutine* progress,
                        Word refCon) {
  if (!file || !movieFile) return Error::kBadParameter;
  // Deleting the existing movie file would delete the source before it is read.
  if ((flags & kCreateDeletingExisting) && FileSpecsEqual(file, movieFile)) return Error::kFileBusy;
  FileTypeInfo info = {};
  TRY(FileInfoBySpec(file, &info));

  // Importers may change the current port; the scope brings back the one that the caller had.
  DrawingPort* port = nullptr;
  GetCurrentPort(&port);
  const PortScope restorePort(port);
  FileImport job = {*file,    *movieFile, creator != 0 ? creator : info.creator, script, resourceId, flags,
                    progress, refCon};
  const Error outcome = Run(job, info.type, importer);
  if (Failed(outcome) && job.created && (flags & kCreateDeletingExisting)) DeleteMovieFileCore(movieFile);
  return outcome;
}

}  // namespace hvml::media
