// The data reference, and the file that it names. A URL is turned into an alias record on the way in.
#include "components/file_data/file_url.h"
#include "components/file_data/handler.h"
#include "components/outputs.h"
#include "core/memory/memory.h"
#include "hvml/aliases.h"
#include "hvml/media_layer.h"
#include "hvml/movie_files.h"
#include "storage/aliases/alias_record.h"
#include "support/text.h"

namespace hvml::file_data {
namespace {

// The view points into the handle's block and stops at the terminator, so bytes after it are
// ignored.
std::string_view UrlIn(Handle reference) { return UpToTerminator(AsText(BytesOf(reference))); }

// A null handle is turned into the memory manager's error, so callers can pass an allocation
// straight in.
Result<OwnedHandle> Own(Handle made) {
  if (!made) return GetMemoryError();
  return OwnedHandle(made);
}

Result<OwnedHandle> NewAliasFrom(Handle reference, bool isUrl) {
  if (!isUrl) return Own(memory::CopyHandle(reference));
  // ConvertURLToPath refuses paths over 255 characters, so the size below fits its 16-bit
  // parameter.
  const std::string path = TRY(ConvertURLToPath(UrlIn(reference)));
  OwnedHandle alias;
  TRY(MakeFileAliasFromPath(static_cast<int16_t>(path.size()), path.data(), 0, 0, alias.Out()));
  return alias;
}

Result<OwnedHandle> NewUrlFrom(Handle alias) {
  const std::optional<std::string_view> path = TRY(aliases::ReadAliasTargetPath(BytesOf(alias)));
  if (!path) return Error::kFileNotFound;
  const std::string url = UrlOfPlatformPath(*path);
  return Own(memory::MakeHandleFromBytes(url.c_str(), url.size() + 1));
}

Result<FileSpec> Resolve(Handle alias) {
  if (!alias) return Error::kBadParameter;
  FileSpec spec = {};
  Flag changed;
  TRY(ResolveAliasToFileSpec.KeepingError(alias, nullptr, kResolveMovieFile, &spec, &changed));
  return spec;
}

bool NameOneFile(Handle a, Handle b) {
  // Equal records match without a look at the disk, so this works for a file that does not exist
  // yet. Different records match only if both resolve, and to the same file.
  if (HandlesEqual.KeepingError(a, b)) return true;
  const Result<FileSpec> first = Resolve(a), second = Resolve(b);
  return first && second && FileSpecsEqual.KeepingError(&*first, &*second);
}

}  // namespace

Error FileDataHandler::InitializeReference(uint32_t, Handle reference, FourCc type) {
  // A reference of another type is passed over without an error, and the handler stays without an
  // alias.
  if (reference && type == kAliasDataReference) alias = TRY(NewAliasFrom(reference, false));
  return Error::kNone;
}

Error FileDataHandler::SetReference(Handle reference) {
  if (!reference) {
    alias.Reset();
    return Error::kNone;
  }
  // The old alias is replaced only once the new one exists, so a malformed URL leaves the handler
  // as it was.
  alias = TRY(NewAliasFrom(reference, takesUrls));

  // The reference is kept either way: its file may be about to be created.
  FileSpec spec;
  int16_t count = 1;
  Flag stale;
  const Error located = LocateAliasTargetEx(nullptr, kAliasSearchFast, alias.Get(), &count, &spec, &stale, 0, 0);
  return Failed(located) ? Error::kUnresolvedDataReference : Error::kNone;
}

Error FileDataHandler::GetReference(Handle* reference) const {
  if (!reference) return Error::kBadParameter;
  *reference = nullptr;
  // The caller owns the new handle. Without an alias the answer is null and still a success.
  if (alias) *reference = TRY(takesUrls ? NewUrlFrom(alias.Get()) : Own(memory::CopyHandle(alias.Get()))).Take();
  return Error::kNone;
}

Error FileDataHandler::CompareReference(Handle reference, Flag* equal) const {
  // The answer is set before anything can return early. A reference that cannot be converted then
  // counts as different, not as an error.
  Deliver(equal, false);
  if (!alias || !reference) return Error::kNone;
  const Result<OwnedHandle> other = NewAliasFrom(reference, takesUrls);
  Deliver(equal, other && NameOneFile(alias.Get(), other->Get()));
  return Error::kNone;
}

Error FileDataHandler::RateReference(Handle reference, uint32_t* capabilities) const {
  // Only the scheme of a URL is looked at, not whether the file exists. A handler that takes
  // aliases claims every reference.
  const bool serves = !takesUrls || UrlIn(reference).starts_with("file:");
  Deliver(capabilities, serves ? kDataCanRead | kDataCanWrite : 0);
  return Error::kNone;
}

Result<FileSpec> FileDataHandler::TargetSpec() const { return Resolve(alias.Get()); }

Error FileDataHandler::GetTargetName(PString* name) const {
  if (!name || !alias) return Error::kBadParameter;
  // The resolved file gives its current name. If it cannot be found, the alias record itself is
  // asked.
  if (const Result<FileSpec> spec = TargetSpec()) {
    name->Assign(spec->name.View());
    return Error::kNone;
  }
  return GetFileAliasInfo(alias.Get(), kAliasInfoPath, reinterpret_cast<BoundedPString<63>*>(name));
}

Error FileDataHandler::GetTargetFileType(FourCc* type) const {
  if (!type) return Error::kBadParameter;
  *type = 0;
  const FileSpec spec = TRY(TargetSpec());
  FileTypeInfo info;
  TRY(FileInfoBySpec(&spec, &info));
  *type = info.type;
  return Error::kNone;
}

int32_t FileDataHandler::GetMimeType(PString*) const {
  // The lambda catches the early returns of TRY, so that every outcome passes through the sign
  // extension below.
  const Error outcome = [this] {
    FourCc fileType;
    TRY(GetTargetFileType(&fileType));
    // The mapping would come from the Internet preferences component, whose interface the library does not speak.
    Owned<ComponentInstance, CloseInstance> preferences;
    constexpr FourCc kPreferencesType = "PREF"_cc, kInternetPreferences = "ICAp"_cc;
    TRY(OpenFirstWorkingComponentOfType(kPreferencesType, kInternetPreferences, preferences.Out()));
    return Error::kBadSelector;
  }();
  // Sign-extended like any other code: the handler serves the call, so this is not the component manager's refusal.
  return static_cast<int16_t>(outcome);
}

}  // namespace hvml::file_data
