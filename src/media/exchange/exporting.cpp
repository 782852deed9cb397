/*
 * Writes a movie, or one track of it, to a file or into a handle, using an exporter or the
 * library's own movie formats. ConvertMovieToFile collects its arguments in a FileExport, lets the
 * user choose if asked to, and runs the job. The job notes which type it wrote and whether it made
 * a file, and by these the caller then adds a preview or deletes the remains. ExportMovieToHandle
 * checks the time range first, then fills the record's handle or, without one, the scrap.
 */
#include "media/exchange/exporting.h"

#include "hvml/file_previews.h"
#include "media/editing/selection.h"
#include "media/exchange/converters.h"
#include "media/exchange/export_dialog.h"
#include "media/exchange/export_formats.h"
#include "media/exchange/scrap.h"
#include "media/files/movie_files.h"
#include "media/files/open_files.h"
#include "media/layer/globals.h"
#include "media/storage/flattening.h"
#include "storage/resources/scopes.h"

namespace hvml::media {
namespace {

constexpr FourCc kUnknownCreator = "????"_cc;

struct FileExport {
  Movie movie;
  Track track;
  FileSpec file;
  FourCc type;
  FourCc creator;
  int16_t script;
  int16_t* resourceId;
  uint32_t createFlags;
  bool created = false;

  FourCc Creator() const { return creator != 0 ? creator : kUnknownCreator; }

  // A lookup that fails for whatever reason counts as absence.
  bool Exists() const {
    FileTypeInfo info;
    return !Failed(FileInfoBySpec(&file, &info));
  }

  // A file made anew, or a caller without `resourceId`, gets the movie in the data fork. An
  // existing file that is kept takes it as the resource that `resourceId` names: with 5 there,
  // `place` starts as 5.
  Error Save(Movie saved) {
    const bool isNew = (createFlags & kCreateDeletingExisting) || !Exists();
    const bool inDataFork = isNew || !resourceId;
    OwnedMovieFile opened;
    const uint32_t flags = createFlags | (inDataFork ? uint32_t{kCreateWithoutResourceFork} : 0);
    TRY(CreateMovieFile(&file, Creator(), script, flags, opened.Out(), nullptr));
    created = true;
    int16_t place = inDataFork ? kMovieInDataFork : *resourceId;
    TRY(hvml::AddMovieResource.KeepingError(saved, opened.Get(), &place, nullptr));
    Deliver(resourceId, place);
    // Closing here, rather than leaving it to the OwnedMovieFile, lets a failure to close reach
    // the caller.
    return CloseMovieFileCore(opened.Take());
  }

  Error Flatten(Movie flattened) {
    // Has to be asked before flattening, which makes the file.
    const bool existed = Exists();
    const OwnedMovie copy(FlattenMovieData(flattened, kFlattenIntoDataFork, &file, Creator(), script,
                                           createFlags | kCreateWithoutResourceFork));
    // Set before the result is looked at, so that the remains of a failed flattening count as
    // created too, unless a file was there before.
    created = !existed;
    if (!copy) return PeekMediaError();
    Deliver(resourceId, kMovieInDataFork);
    return Error::kNone;
  }

  Error AsMovie(Component format) {
    OwnedMovie part;
    if (track) TRY(MovieOfOneTrack(movie, track, part.Out()));
    // The caller may have passed 0 as the type; this is what later earns the file its preview.
    type = kMovieFileType;
    const Movie written = part ? part.Get() : movie;
    return format == kExportAsMovie ? Save(written) : Flatten(written);
  }

  Error Through(ComponentInstance exporter) {
    FourCc ownCreator = 0;
    // The caller's creator comes first, then the exporter's own, then kUnknownCreator. The
    // exporter is not even asked if the caller named one.
    if (creator != 0 || Failed(movie_exporter::GetCreator(exporter, &ownCreator))) ownCreator = Creator();
    type = KeyOf(exporter).subtype;
    if ((createFlags & kCreateDeletingExisting) && Exists()) TRY(DeleteMovieFileCore(&file));
    if (!Exists()) TRY(CreateFileBySpec(&file, ownCreator, type, script));
    created = true;

    const MovieRecord& record = **movie;
    ProgressRelay relay(record.progress.routine, record.progress.refCon, exporter, movie_exporter::SetProgressRoutine);
    // The range is that of the whole movie, even if one track is exported.
    return movie_exporter::ExportToFile(exporter, &file, movie, track, 0, record.header.duration);
  }

  Error ThroughFirstThatWorks(const ComponentKey& key) {
    // Stays so if no exporter opens and accepts the movie; otherwise the last attempt's outcome is
    // returned.
    Error outcome = Error::kNoSuchHandler;
    for (const Component component : ComponentsMatching(key)) {
      const OwnedInstance exporter(OpenInstanceOrZero(component));
      if (!exporter || !CanExport(exporter.Get(), movie, track)) continue;
      outcome = Through(exporter.Get());
      // A stop by the user holds for the whole export, while other failures pass the movie to the
      // next exporter.
      if (!Failed(outcome) || outcome == Error::kStoppedByProgress) break;
    }
    return outcome;
  }

  Error As(Component format, const ComponentKey& key) {
    if (format == ComponentId::kNone) return ThroughFirstThatWorks(key);
    // With the separator at 3, a format of 2 is one of the library's own and 4 is an exporter.
    if (!IsExporter(format)) return AsMovie(format);
    const Converter exporter = TRY(Converter::From(format));
    return Through(exporter.instance);
  }

  /// The file is complete without one, so a failure is not reported.
  void AddPreview() const {
    // The export's outcome is settled by now, so errors met here must not remain in `lastError`.
    const ScopedValue keepError(gMediaLayer.lastError, Error::kNone);
    const CurrentResourceFileScope current;
    OwnedMovieFile opened;
    // Flags of 0 leave out kCreateDeletingExisting, which would throw away the file just written.
    if (!Failed(CreateMovieFile(&file, Creator(), script, 0, opened.Out(), nullptr)))
      CreateFilePreview(opened.Get(), nullptr);
  }
};

Error CheckRange(Movie movie, const ExportRecord& record) {
  const TimeValue end = (*movie)->header.duration;
  if (record.duration <= 0) return Error::kInvalidDuration;
  if (record.start < 0 || record.start > end) return Error::kInvalidTime;
  // Subtracting cannot overflow, as `start` is known to lie between 0 and `end`; adding start and
  // duration could. In a movie of 600, a start of 500 allows a duration of 100 but not 101.
  return record.duration > end - record.start ? Error::kInvalidDuration : Error::kNone;
}

// Takes the record by value, since GetAuxiliaryData writes the type of the second piece into it.
Error ExportToScrap(ComponentInstance exporter, Movie movie, Track track, ExportRecord record) {
  const OwnedHandle data(AllocateHandle(0));
  if (!data) return Error::kOutOfMemory;
  TRY(movie_exporter::ExportToHandle(exporter, data.Get(), movie, track, record.start, record.duration));
  // Must come before GetAuxiliaryData, which reuses the same handle. An exporter that has no
  // auxiliary data to give still counts as a success.
  TRY(PutOnScrap(record.type, data.Get()));
  if (Failed(movie_exporter::GetAuxiliaryData(exporter, data.Get(), &record))) return Error::kNone;
  return PutOnScrap(record.type, data.Get());
}

}  // namespace

Error ConvertMovieToFile(Movie movie, Track track, const FileSpec* file, FourCc type, FourCc creator, int16_t script,
                         int16_t* resourceId, uint32_t flags, Component exporter) {
  if (!file && !(flags & kConvertAskingUser)) return Error::kBadParameter;
  const uint32_t createFlags = flags & (kCreateDeletingExisting | kCreateWithoutResourceFork);
  FileExport job = {movie, track, file ? *file : FileSpec{}, type, creator, script, resourceId, createFlags};
  const ComponentKey key = {kMovieExporterType, type, MediaTypeOf(track), kExportsFiles, kExportsFiles};

  // Outlives the job, so that an exporter from the dialog stays open until the end. One that the
  // caller passed in is not closed here.
  OwnedInstance openedByDialog;
  if (flags & kConvertAskingUser) {
    const Component given = exporter;
    const bool withMovieFormats = !(flags & kConvertWithoutMovieFormats) && (type == 0 || type == kMovieFileType);
    TRY(AskExportFile(movie, track, &key, &job.file, &exporter, withMovieFormats));
    if (IsExporter(exporter) && exporter != given) openedByDialog.Reset(exporter);
  }

  const Error outcome = job.As(exporter, key);
  if (!Failed(outcome) && job.type == kMovieFileType) job.AddPreview();
  // Without kCreateDeletingExisting the file may have been there before the call, so it is left
  // alone.
  if (Failed(outcome) && job.created && (flags & kCreateDeletingExisting)) DeleteMovieFileCore(&job.file);
  return outcome;
}

Error ExportMovieToHandle(Movie movie, Track track, ExportRecord* record, Component given) {
  if (!record || record->type == 0) return Error::kBadParameter;
  TRY(CheckRange(movie, *record));
  const ComponentKey key = {kMovieExporterType, record->type, MediaTypeOf(track), kExportsHandles, kExportsHandles};
  // A given exporter is taken as it is; the key serves just to find one.
  const Converter exporter = TRY(Converter::From(given != ComponentId::kNone ? given : FirstMatching(key)));

  const EditProgress& progress = (*movie)->progress;
  ProgressRelay relay(progress.routine, progress.refCon, exporter.instance, movie_exporter::SetProgressRoutine);
  if (!record->data) return ExportToScrap(exporter.instance, movie, track, *record);
  return movie_exporter::ExportToHandle(exporter.instance, record->data, movie, track, record->start, record->duration);
}

}  // namespace hvml::media
