// Which importer, if any, can turn a file that is not of the asked types into a movie or a picture.
#include "compression/previews/records.h"
#include "compression/previews/showing.h"
#include "hvml/components.h"
#include "hvml/movie_importers.h"
#include "support/scope.h"

namespace hvml::compression {
namespace {

/// In an importer's component flags: it can look at data and say whether it takes it.
constexpr uint32_t kImporterValidates = 0x200;

/// Whether an importer that can check data takes this file; one that cannot is taken at its word.
bool Accepts(Component importer, const FileSpec& file) {
  ComponentKey described = {};
  DescribeComponent(importer, &described, nullptr, nullptr, nullptr);
  if (!(described.flags & kImporterValidates)) return true;
  const ComponentInstance instance = OpenInstanceOrZero(importer);
  if (instance == ComponentInstance::kNone) return false;
  const ScopeExit close([&] { CloseInstance(instance); });
  Flag cancelled = false;
  return !Failed(movie_importer::Validate(instance, &file, nullptr, &cancelled)) && !cancelled;
}

Component FirstAccepting(FourCc kind, FourCc subtype, const FileSpec& file) {
  if (!subtype) return Component::kNone;
  const ComponentKey key = {.type = kind, .subtype = subtype};
  for (Component found = NextMatchingComponent(Component::kNone, &key); found != Component::kNone;
       found = NextMatchingComponent(found, &key)) {
    if (Accepts(found, file)) return found;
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
