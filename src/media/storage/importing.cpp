/*
 * Makes a movie from foreign data by finding a suitable importer component and running it on a
 * new, empty movie. Importers are sought by the name's extension, by the file's type or, for
 * pictures, through the still image importer. Files may go through several attempts, whereas a
 * data reference gets one importer.
 */
#include "media/storage/importing.h"

#include "hvml/data_handlers.h"
#include "hvml/files.h"
#include "hvml/image_importers.h"
#include "hvml/movie_importers.h"
#include "media/layer/instances.h"

namespace hvml::media {
namespace {

constexpr uint32_t kSuitable = kImportsFiles | kImportsInPlace;
// Adding the consent flag to the mask, but not to the flags wanted, rules out importers that have
// it set.
constexpr uint32_t kSuitableUnasked = kSuitable | kImporterNeedsConsent;

/// Of the flags in `mask`, the importer must have those of kSuitable and `extraFlags` only.
Component FindImporter(FourCc subtype, uint32_t extraFlags, uint32_t mask) {
  const ComponentKey key = {kMovieImporterType, subtype, 0, kSuitable | extraFlags, mask};
  return subtype != 0 ? NextMatchingComponent(ComponentId::kNone, &key) : ComponentId::kNone;
}

Component FindImporterByExtension(FourCc extension) {
  return FindImporter(extension, kImporterSubtypeIsExtension, kSuitableUnasked | kImporterSubtypeIsExtension);
}

FourCc ExtensionOf(const PString& name) {
  FourCc extension = 0;
  GetFileNameExtension(&name, 0, &extension);
  return extension;
}

FourCc TypeOf(const FileSpec& file) {
  FileTypeInfo info = {};
  FileInfoBySpec(&file, &info);
  return info.type;
}

bool IsStillImage(const FileSpec& file) {
  OwnedInstance importer;
  return !Failed(FindImporterForFile(&file, importer.Out())) && importer;
}

/// `source` is the arguments of `call` that name the data.
Result<OwnedMovie> Import(Component component, uint16_t flags, auto call, auto... source) {
  // Callers may pass on a search that found nothing; this turns it into an error.
  if (component == ComponentId::kNone) return Error::kNotAMovieFile;
  const OwnedInstance importer = TRY(OpenHandler(component));
  OwnedMovie movie = TRY(MakeEmptyMovie(flags));
  Track usedTrack = nullptr;
  TimeValue addedDuration = 0;
  uint32_t outFlags = 0;
  TRY(call(importer.Get(), source..., movie.Get(), nullptr, &usedTrack, 0, &addedDuration, 0, &outFlags));
  // What the importer did to the new movie is not an edit, so the movie starts out unchanged.
  ClearMovieChanged(movie.Get());
  return movie;
}

}  // namespace

Result<OwnedMovie> ImportFile(const FileSpec& file, uint16_t flags) {
  Result<OwnedMovie> movie = Error::kNotAMovieFile;
  // An attempt without an importer leaves the previous error in place, so a failed import is not
  // hidden by a later search that finds nothing.
  const auto attempt = [&](Component importer) {
    if (importer != ComponentId::kNone) movie = Import(importer, flags, movie_importer::ImportFile, &file);
  };
  attempt(FindImporterByExtension(ExtensionOf(file.name)));
  if (!movie) attempt(FindImporter(TypeOf(file), 0, kSuitableUnasked));
  // The mask omits the consent flag here, so the still image importer is accepted whether or not
  // it has it.
  if (!movie && IsStillImage(file)) attempt(FindImporter(kStillImageImporter, 0, kSuitable));
  return movie;
}

Result<OwnedMovie> ImportData(ComponentInstance dataHandler, Handle reference, FourCc type, uint16_t flags) {
  PString name = {};
  // Without a name the extension is 0, for which both searches find nothing.
  const FourCc extension = Failed(data_handler::GetTargetName(dataHandler, &name)) ? 0 : ExtensionOf(name);
  Component importer = FindImporterByExtension(extension);
  if (importer == ComponentId::kNone) {
    // The second search tries the extension as an ordinary subtype; with the extension flag in the
    // mask alone, importers registered by extension are excluded.
    importer = FindImporter(extension, 0, kSuitableUnasked | kImporterSubtypeIsExtension);
  }
  return Import(importer, flags, movie_importer::ImportDataReference, reference, type);
}

}  // namespace hvml::media
