// Finding graphics importers, with stand-ins registered by the test.
#include "hvml/image_importers.h"

#include "harness/host.h"
#include "harness/temp_files.h"
#include "hvml/aliases.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/data_handlers.h"
#include "hvml/files.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

/// What a stand-in does: each number is a different component with its own settings.
struct Behaviour {
  std::string_view mimeTypes;    ///< Published as one 'mime' atom each, separated by ';'.
  std::string_view extensions;   ///< Published as one 'ext ' atom.
  std::string_view validPrefix;  ///< Data that begin with it are valid; empty: nothing is.
  bool standsForItself = false;  ///< Answers its own reference as the data it stands for.
};

template <int kNumber>
struct StandIn {
  static inline Behaviour behaviour;
  // Static, so that the count can still be read after the search has closed its instances.
  static inline int aliasRequests = 0;
  Handle reference = nullptr;
  FourCc type = 0;

  ~StandIn() {
    if (reference) ReleaseHandle(reference);
  }

  // Keeps a copy of its own, since the given handle belongs to the caller. DuplicateHandleInPlace
  // replaces the handle in the variable with the copy, so the assignment must come first.
  Error SetReference(Handle given, FourCc givenType) {
    if (reference) ReleaseHandle(reference);
    reference = given;
    DuplicateHandleInPlace(&reference);
    type = givenType;
    return Error::kNone;
  }

  Error Aliased(Handle* other, FourCc* otherType) {
    // Counted before the refusal, so unsuccessful requests are included.
    ++aliasRequests;
    if (!behaviour.standsForItself) return Error::kBadSelector;
    *other = reference;
    // The caller gets a separate copy to release; sharing the handle would have it released again
    // by the destructor.
    DuplicateHandleInPlace(other);
    *otherType = type;
    return Error::kNone;
  }

  // Resolves the reference to a file and compares the file's first bytes with the prefix. A step
  // that fails makes the data invalid, not the call: the answer is in `valid`, and the result
  // stays kNone.
  Error Validate(Flag* valid) const {
    // The alias is resolved through a copy, so the stored reference stays as it was given.
    Handle alias = reference;
    DuplicateHandleInPlace(&alias);
    FileSpec file;
    Flag changed = false;
    FileRefNum fork = 0;
    // Compared as a string that ends in zero, so a prefix may have at most 15 characters.
    char start[16] = {};
    int32_t count = behaviour.validPrefix.size();
    *valid = !behaviour.validPrefix.empty() && LocateAliasTarget(nullptr, alias, &file, &changed) == Error::kNone &&
             OpenDataForkBySpec(&file, kPermissionRead, &fork) == Error::kNone &&
             ReadForkByRefNum(fork, &count, start) == Error::kNone && start == behaviour.validPrefix;
    // Still 0 when the chain above stopped before opening the file, as it does at once for an
    // empty prefix.
    if (fork) CloseForkByRefNum(fork);
    ReleaseHandle(alias);
    return Error::kNone;
  }

  // Builds a new container and hands it to the caller. Static, as the settings belong to the
  // number and not to an instance.
  static Error MimeList(AtomContainer* list) {
    REQUIRE(AtomContainerCreate(list) == Error::kNone);
    const auto add = [&](FourCc type, std::string_view text) {
      InsertChildAtom(*list, kRootAtom, type, 0, 0, text.size(), text.data(), nullptr);
    };
    // For "image/raw;raw", the first pass adds 9 characters and drops 10, with the separator; the
    // second finds no ';', adds "raw" and leaves nothing.
    for (std::string_view left = behaviour.mimeTypes; !left.empty();) {
      const size_t end = std::min(left.find(';'), left.size());
      add(kMimeTypeAtom, left.substr(0, end));
      // The last piece has no separator after it, and removing more than is left would be
      // undefined, hence the limit.
      left.remove_prefix(std::min(end + 1, left.size()));
    }
    if (!behaviour.extensions.empty()) add(kExtensionListAtom, behaviour.extensions);
    return Error::kNone;
  }

  static constexpr ComponentRow<StandIn> kRows[] = {
      Serves<ComponentOpen, OpenStorage<StandIn>>,
      Serves<ComponentClose, CloseStorage<StandIn>>,
      Answers<ComponentVersion, kNumber>,
      Serves<graphics_importer::SetDataReference, &StandIn::SetReference>,
      Serves<graphics_importer::GetAliasedDataReference, &StandIn::Aliased>,
      Serves<graphics_importer::ValidateData, &StandIn::Validate>,
      Serves<graphics_importer::GetMimeList, &StandIn::MimeList>,
  };

  static Component Register(FourCc subtype, uint32_t flags, Behaviour with = {}) {
    // The settings are in place before registration, from which point the component can be called.
    // Omitted settings publish nothing and accept no data.
    behaviour = with;
    aliasRequests = 0;
    const ComponentKey key = {kGraphicsImporterType, subtype, "test"_cc, flags};
    return RegisterComponentEntry(&key, ComponentTable<kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  }
};

struct Importers : TempFolder, Started {
  /// The number of the stand-in found for a file of this name and contents; 0 for none, with the error.
  std::pair<int, Error> Found(std::string_view name, std::string_view contents = "", uint32_t flags = 0) const {
    const TempFile file = File(name);
    file.Write(contents);
    ComponentInstance importer = ComponentInstance::kNone;
    const Error error = FindImporterForFileWithFlags(&file.spec, &importer, flags);
    // No instance was opened, so there is nothing to close.
    if (importer == ComponentInstance::kNone) return {0, error};
    // The number has to be asked for before closing, which ends the instance.
    const int number = ComponentVersion(importer);
    CloseInstance(importer);
    return {number, error};
  }
};

TEST_CASE_FIXTURE(Importers, "an importer is found by the extension, then by a published list, then by the data") {
  StandIn<1>::Register("JPEG"_cc, kImporterSubtypeIsNameExtension);
  // A subtype has four characters, so a shorter extension is in capitals and filled up with
  // spaces.
  StandIn<2>::Register("GZ  "_cc, kImporterSubtypeIsNameExtension);
  StandIn<3>::Register("mime"_cc, kImporterPublishesMimeList, {.extensions = "tif,tiffs"});
  StandIn<4>::Register("look"_cc, kImporterValidatesData, {.validPrefix = "LOOK"});
  // Only an importer whose subtype is an extension is found by one.
  StandIn<5>::Register("TXT "_cc, 0);

  // "archive.tar.gz" counts as "gz", the part after the last dot. "scan.tiffss" must not match its
  // beginning, "tiffs". "dotted." has an empty extension, and its "look" differs in case from the
  // prefix "LOOK", which is compared exactly.
  const struct {
    std::string_view name;
    std::string_view contents;
    uint32_t flags;
    int found;
  } cases[] = {
      {"photo.jpeg", "", 0, 1},         {"photo.JpEg", "", 0, 1},
      {"archive.tar.gz", "", 0, 2},     {"scan.tiffs", "", 0, 3},
      {"scan.TIF", "", 0, 3},           {"scan.tiffss", "", 0, 0},
      {"notes.txt", "LOOK here", 0, 4}, {"notes.txt", "LOOK here", kFindImporterWithoutProbing, 0},
      {"noextension", "LOOK", 0, 4},    {"dotted.", "look", 0, 0},
  };
  for (const auto& each : cases) {
    CAPTURE(each.name);
    CAPTURE(each.flags);
    const auto [found, error] = Found(each.name, each.contents, each.flags);
    CHECK(found == each.found);
    CHECK(error == (each.found ? Error::kNone : Error::kNoSuchHandler));
  }
}

TEST_CASE_FIXTURE(Importers, "a published list of extensions is searched for the whole extension, in any case") {
  // Near misses: "raw" is here as a MIME type, and as the start of "rawx" and the end of "xraw",
  // but not as an extension of its own.
  StandIn<6>::Register("mime"_cc, kImporterPublishesMimeList,
                       {.mimeTypes = "image/raw;raw", .extensions = "rawx,xraw"});
  // The match is the last entry, with no comma after it, so the search must also accept the end of
  // the list.
  StandIn<7>::Register("mime"_cc, kImporterPublishesMimeList, {.extensions = "one,raw"});
  CHECK(Found("picture.RAW").first == 7);
  // "ra" begins entries of both lists but equals none of them.
  CHECK(Found("picture.ra").first == 0);
}

TEST_CASE_FIXTURE(Importers, "data that stand for themselves end the search after five steps, with -2003") {
  StandIn<8>::Register("LOOP"_cc, kImporterSubtypeIsNameExtension, {.standsForItself = true});
  const auto [found, error] = Found("self.loop");
  CHECK(found == 0);
  CHECK(error == Error::kNoSuchHandler);
  // Six requests for five steps: the first five answers are followed, and the sixth ends the
  // search.
  CHECK(StandIn<8>::aliasRequests == 6);
}

TEST_CASE_FIXTURE(Importers, "the search answers -50 without its arguments") {
  const TempFile file = File("any.jpeg");
  file.Write("");
  ComponentInstance importer = ComponentInstance::kNone;
  CHECK(FindImporterForFile(nullptr, &importer) == Error::kBadParameter);
  CHECK(FindImporterForFile(&file.spec, nullptr) == Error::kBadParameter);
  Handle alias = nullptr;
  REQUIRE(MakeMinimalFileAlias(&file.spec, &alias) == Error::kNone);
  // The handle is good but its type is 0; the next line has a good type without a handle.
  CHECK(FindImporterForDataRef(alias, 0, &importer, 0) == Error::kBadParameter);
  CHECK(FindImporterForDataRef(nullptr, kAliasDataReference, &importer, 0) == Error::kBadParameter);
  // With both arguments given the answer changes to kNoSuchHandler: the call is accepted, but this
  // test registers no importer to find.
  CHECK(FindImporterForDataRefAlias(alias, kAliasDataReference, &importer) == Error::kNoSuchHandler);
  CHECK(importer == ComponentInstance::kNone);
  ReleaseHandle(alias);
}

}  // namespace
}  // namespace hvml
