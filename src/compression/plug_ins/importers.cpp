#include "compression/plug_ins/importers.h"

#include <string>

#include "core/handles.h"
#include "hvml/aliases.h"
#include "hvml/components.h"
#include "hvml/data_handlers.h"
#include "hvml/movie_files.h"
#include "storage/files/file_types.h"
#include "support/result.h"
#include "support/text.h"

namespace hvml::compression {
namespace {

using OwnedInstance = Owned<ComponentInstance, CloseInstance>;

/// Data that name other data may lead on to more; a chain this long is taken for a loop.
constexpr int kMostAliasHops = 5;

/// What the data's handler tells of it: its type, and the extension and MIME type of its name.
struct Clues {
  FourCc fileType = 0;
  std::string extension;
  std::string mimeType;
};

/// What follows the last dot of a name.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

/// The extension as an importer's subtype: in upper case, padded with blanks; 0 for none or one that is too long.
FourCc SubtypeOfExtension(std::string_view extension) {
  if (extension.empty() || extension.size() > sizeof(FourCc)) return 0;
  return files::FileTypeOfCharacters(extension);
}

Clues CluesFrom(ComponentInstance handler) {
  Clues clues;
  data_handler::GetTargetFileType(handler, &clues.fileType);
  PString name = {};
  if (!Failed(data_handler::GetTargetName(handler, &name))) clues.extension = ExtensionOf(name.View());
  PString mime = {};
  if (data_handler::GetMimeType(handler, &mime) == 0) clues.mimeType = mime.View();
  return clues;
}

/// Each component that matches, in the order of the search, until `accept` keeps an instance.
template <typename Accept>
OwnedInstance FirstAccepted(const ComponentKey& key, Accept accept) {
  for (Component each = {}; (each = NextMatchingComponent(each, &key)) != Component{};) {
    OwnedInstance instance(OpenInstanceOrZero(each));
    if (instance && accept(instance.Get())) return instance;
  }
  return OwnedInstance();
}

bool HasItem(std::string_view list, std::string_view wanted) {
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (EqualIgnoringCase(list.substr(start, comma - start), wanted)) return true;
    start = comma + 1;
  }
  return false;
}

/// Whether one of the atoms of the importer's list names the MIME type or the extension.
bool PublishesEither(ComponentInstance importer, const Clues& clues) {
  AtomContainer list = nullptr;
  if (Failed(graphics_importer::GetMimeList(importer, &list)) || !list) return false;
  const ScopeExit dispose([&] { AtomContainerDispose(list); });

  const auto anyAtom = [&](FourCc type, auto matches) {
    for (int32_t index = 1; index <= CountChildAtoms(list, kRootAtom, type); ++index) {
      int32_t size = 0;
      uint8_t* data = nullptr;
      const AtomRef atom = FindChildAtomByIndex(list, kRootAtom, type, index, nullptr);
      if (Failed(GetAtomDataPointer(list, atom, &size, &data))) continue;
      const std::string_view text = UpToTerminator({reinterpret_cast<const char*>(data), static_cast<size_t>(size)});
      if (matches(text)) return true;
    }
    return false;
  };
  return (!clues.mimeType.empty() &&
          anyAtom(kMimeTypeAtom, [&](std::string_view text) { return EqualIgnoringCase(text, clues.mimeType); })) ||
         (!clues.extension.empty() &&
          anyAtom(kExtensionListAtom, [&](std::string_view text) { return HasItem(text, clues.extension); }));
}

OwnedInstance ImporterFor(Handle reference, FourCc type, const Clues& clues, uint32_t flags) {
  const auto any = [](ComponentInstance) { return true; };
  if (clues.fileType != 0) {
    if (auto found = FirstAccepted({kGraphicsImporterType, clues.fileType, 0, 0, kImporterSubtypeIsNameExtension}, any))
      return found;
  }
  if (const FourCc subtype = SubtypeOfExtension(clues.extension); subtype != 0) {
    const ComponentKey key = {kGraphicsImporterType, subtype, 0, kImporterSubtypeIsNameExtension,
                              kImporterSubtypeIsNameExtension};
    if (auto found = FirstAccepted(key, any)) return found;
  }
  if (!clues.mimeType.empty() || !clues.extension.empty()) {
    const ComponentKey key = {kGraphicsImporterType, 0, 0, kImporterPublishesMimeList, kImporterPublishesMimeList};
    if (auto found = FirstAccepted(key, [&](ComponentInstance importer) { return PublishesEither(importer, clues); }))
      return found;
  }
  if (flags & kFindImporterWithoutProbing) return OwnedInstance();

  const ComponentKey key = {kGraphicsImporterType, 0, 0, kImporterValidatesData, kImporterValidatesData};
  return FirstAccepted(key, [&](ComponentInstance importer) {
    Flag valid = false;
    return !Failed(graphics_importer::SetDataReference(importer, reference, type)) &&
           !Failed(graphics_importer::ValidateData(importer, &valid)) && valid;
  });
}

Result<OwnedInstance> Find(Handle reference, FourCc type, uint32_t flags, int hopsLeft) {
  const Component handlerComponent = FindBestDataHandler(reference, type, kDataCanRead);
  if (handlerComponent == Component{}) return Error::kNoSuchHandler;
  OwnedInstance handler;
  TRY(OpenInstanceOfComponent(handlerComponent, handler.Out()));
  TRY(data_handler::SetReference(handler.Get(), reference));

  OwnedInstance importer = ImporterFor(reference, type, CluesFrom(handler.Get()), flags);
  if (!importer) return Error::kNoSuchHandler;
  if (Failed(graphics_importer::SetDataReference(importer.Get(), reference, type))) return importer;

  OwnedHandle aliased;
  FourCc aliasedType = 0;
  if (Failed(graphics_importer::GetAliasedDataReference(importer.Get(), aliased.Out(), &aliasedType)) || !aliased)
    return importer;
  importer.Reset();
  handler.Reset();
  if (hopsLeft == 0) return Error::kNoSuchHandler;
  return Find(aliased.Get(), aliasedType, flags, hopsLeft - 1);
}

}  // namespace

Error FindImporterForDataRef(Handle reference, FourCc type, ComponentInstance* importer, uint32_t flags) {
  if (!reference || type == 0 || !importer) return Error::kBadParameter;
  *importer = ComponentInstance::kNone;
  *importer = TRY(Find(reference, type, flags, kMostAliasHops)).Take();
  return Error::kNone;
}

Error FindImporterForDataRefAlias(Handle reference, FourCc type, ComponentInstance* importer) {
  return FindImporterForDataRef(reference, type, importer, 0);
}

Error FindImporterForFileWithFlags(const FileSpec* file, ComponentInstance* importer, uint32_t flags) {
  if (!file || !importer) return Error::kBadParameter;
  OwnedHandle alias;
  TRY(MakeMinimalFileAlias(file, alias.Out()));
  return FindImporterForDataRef(alias.Get(), kAliasDataReference, importer, flags);
}

Error FindImporterForFile(const FileSpec* file, ComponentInstance* importer) {
  return FindImporterForFileWithFlags(file, importer, 0);
}

}  // namespace hvml::compression
