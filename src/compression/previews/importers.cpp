// Which importer, if any, can turn a file that is not of the asked types into a movie or a picture.
#include "compression/previews/records.h"
#include "compression/previews/showing.h"
#include "core/handles.h"
#include "hvml/aliases.h"
#include "hvml/components.h"
#include "hvml/data_handlers.h"
#include "hvml/image_importers.h"
#include "hvml/movie_importers.h"
#include "support/scope.h"

namespace hvml::compression {
namespace {

/// Whether the importer, which looks at files of its kind, takes this one.
bool Validates(FourCc kind, ComponentInstance importer, const FileSpec& file) {
  if (kind != kGraphicsImporterType) {
    Flag cancelled = false;
    return !Failed(movie_importer::Validate(importer, &file, nullptr, &cancelled)) && !cancelled;
  }
  OwnedHandle alias;
  Flag valid = false;
  return !Failed(MakeMinimalFileAlias(&file, alias.Out())) &&
         !Failed(graphics_importer::SetDataReference(importer, alias.Get(), kAliasDataReference)) &&
         !Failed(graphics_importer::ValidateData(importer, &valid)) && valid;
}

/// Whether an importer that can check data takes this file; one that cannot is taken at its word.
bool Accepts(FourCc kind, Component importer, const FileSpec& file) {
  ComponentKey described = {};
  DescribeComponent(importer, &described, nullptr, nullptr, nullptr);
  if (!(described.flags & kImporterValidatesData)) return true;
  const ComponentInstance instance = OpenInstanceOrZero(importer);
  if (instance == ComponentInstance::kNone) return false;
  const ScopeExit close([&] { CloseInstance(instance); });
  return Validates(kind, instance, file);
}

Component FirstAccepting(FourCc kind, FourCc subtype, const FileSpec& file) {
  if (!subtype) return Component::kNone;
  const ComponentKey key = {.type = kind, .subtype = subtype};
  for (Component found = NextMatchingComponent(Component::kNone, &key); found != Component::kNone;
       found = NextMatchingComponent(found, &key)) {
    if (Accepts(kind, found, file)) return found;
  }
  return Component::kNone;
}

}  // namespace

Component FindFileImporter(FourCc kind, const FileSpec& file) {
  FileTypeInfo info = {};
  FileInfoBySpec(&file, &info);
  if (const Component byType = FirstAccepting(kind, info.type, file); byType != Component::kNone) return byType;
  return FirstAccepting(kind, FileNameExtension(file.name.View()), file);
}

}  // namespace hvml::compression
