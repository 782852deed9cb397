#include "media/locating/lost_files.h"

#include "hvml/aliases.h"
#include "hvml/dialogs.h"
#include "hvml/file_dialogs.h"
#include "hvml/low_memory.h"
#include "hvml/movie_files.h"
#include "hvml/strings.h"
#include "imaging/scopes.h"
#include "media/errors.h"
#include "media/files/aliases.h"
#include "media/full_screen/dialog_utilities.h"
#include "media/layer/globals.h"
#include "media/layer/utilities.h"
#include "media/locating/lost_file_records.h"
#include "media/records/records.h"
#include "storage/aliases/alias_record.h"

namespace hvml::media {
namespace {

constexpr int16_t kLostFileAlert = -19103;
constexpr int16_t kLostFilePrompts = -19103;
enum LostFileAlertItem : int16_t { kGiveUp = 1, kSearch = 2 };
enum LostFilePrompt : int16_t { kLocateNamedFile = 1, kPreviouslyOn = 2, kLocateUnnamedFile = 4 };

/// How a data reference's alias is resolved, and the bit that keeps a resolution from asking anybody.
constexpr uint32_t kResolveDataReference = 0x501;
constexpr uint32_t kResolveWithoutAsking = 2;
/// A type count that lets the open dialog show files of every type.
constexpr int16_t kEveryType = -1;

/// Of the movie flags, these two keep the user out of it: the one that data handlers are handed on, and the one
/// that leaves references unresolved.
constexpr uint32_t kNoUserInteraction = kNewMovieUserInteractionFlag;
constexpr uint32_t kNoResolution = kNewMovieDontResolveDataRefs;

/// Where the open dialog stood on systems before 0x0700, and where it is placed by the library from then on.
constexpr Point kOldDialogPlace = {100, 100};
constexpr Point kPlacedByLibrary = {-1, -1};

class [[nodiscard]] SearchScope : Pinned {
 public:
  explicit SearchScope(const LostFileSearch* search) { gMediaLayer.lostFileSearch = search; }
  ~SearchScope() { gMediaLayer.lostFileSearch = nullptr; }
};

/// The target's path as the alias stores it; empty when it has none.
std::string StoredPath(Handle alias) {
  const HandleLock lock(alias);
  const Result<std::optional<std::string_view>> stored = aliases::ReadAliasTargetPath(BytesOf(alias));
  if (!stored || !*stored) return {};
  const Result<std::string> path = aliases::PlatformPathToHostPath(**stored);
  return path ? *path : std::string();
}

PString IndexedPrompt(LostFilePrompt index) {
  PString text = {};
  GetIndexedString(&text, kLostFilePrompts, index);
  return text;
}

PString PromptFor(const PathParts& lost) {
  if (lost.name.empty()) return IndexedPrompt(kLocateUnnamedFile);
  PString prompt = IndexedPrompt(kLocateNamedFile);
  ReplaceParamText(prompt, lost.name, '0');
  PString where = IndexedPrompt(kPreviouslyOn);
  ReplaceParamText(where, lost.folder, '1');
  ReplaceParamText(prompt, where.View(), 0);
  return prompt;
}

/// Asks whether to look for the file at all.
bool UserWillSearch(std::string_view name) {
  const PString text = PString::From(name);
  StoreParamTexts(&text, nullptr, nullptr, nullptr);
  const ToolboxWindow alert = NewDialogWithOptions(kLostFileAlert, nullptr, 0, kDefaultItemOption);
  if (!alert) return false;
  MarkCancelDialogItem(alert, kGiveUp);
  int16_t item = 0;
  while (item != kGiveUp && item != kSearch) RunFrontDialogModally(nullptr, &item);
  DisposeDialogAndItems(alert);
  return item == kSearch;
}

/// Whether the open dialog that looks for a lost file leaves this candidate out. Without a search, none is.
Flag LostFileDateFilter(FileParamBlock* candidate, void*) {
  const LostFileSearch* search = gMediaLayer.lostFileSearch;
  if (!search || !candidate) return false;
  return HidesLostFileCandidate(candidate->info.creationDate, search->creationDate);
}

Result<OwnedHandle> AskForFile(const PString& prompt) {
  StoreParamTexts(&prompt, nullptr, nullptr, nullptr);
  LegacyFileDialogReply reply = {};
  const Point place = GetSystemVersionWord() < kMovableModalSystemVersion ? kOldDialogPlace : kPlacedByLibrary;
  AskFileToOpenHooked(place, &prompt, LostFileDateFilter, kEveryType, nullptr, nullptr, &reply, kLostFileDialog,
                      nullptr);
  if (!reply.good) return Error::kUnresolvedDataReference;

  FileSpec chosen;
  TRY(MakeFileSpecChecked(reply.volume, 0, &reply.name, &chosen));
  return AliasOf(chosen);
}

Error AskUser(Handle alias, Track track, int32_t referenceIndex, Flag& changed) {
  MovieRecord* movie = track && (*track)->movie ? *(*track)->movie : nullptr;
  if (movie && movie->locateCancelled) return Error::kCancelled;
  const OwnResources resources;
  TRY(resources.error());

  const std::string path = StoredPath(alias);
  const PathParts lost = SplitHostPath(path);
  if (!UserWillSearch(lost.name)) {
    if (movie) (*(*track)->movie)->locateCancelled = true;
    return Error::kCancelled;
  }

  const LostFileSearch search = {track, referenceIndex, AliasTargetCreationDate(BytesOf(alias))};
  const SearchScope searching(&search);
  const OwnedHandle found = TRY(AskForFile(PromptFor(lost)));
  TRY(CopyHandleContents(found.Get(), alias));
  changed = true;
  return Error::kNone;
}

}  // namespace

Error LocateMovieDataRef(Handle alias, Handle base, uint32_t flags, Flag* changedOut, Track track,
                         int32_t referenceIndex) {
  const DeviceScope mainDevice(GetMainDisplayDevice());
  const bool mayAsk = !(flags & (kNoUserInteraction | kNoResolution));
  const uint32_t resolution = kResolveDataReference | (flags & kNoUserInteraction ? kResolveWithoutAsking : 0);

  Flag changed = false;
  FileSpec file;
  Error error = ResolveAliasRelative(alias, base, resolution, &file, &changed, track, referenceIndex);
  if (Failed(error) && mayAsk) error = AskUser(alias, track, referenceIndex, changed);
  Deliver(changedOut, changed);
  return error;
}

}  // namespace hvml::media
