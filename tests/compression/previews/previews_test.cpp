/*
 * Checks how a preview is stored in a file's resource fork, replaced and removed, through the
 * small record that names it, and how a preview maker is asked for one. `PreviewFile` writes a new
 * fork from resources given in bytes; a test then calls `StoreFilePreview` or `CreateFilePreview`
 * and reads the fork back with `Note` and `Resource`. Those two look in the current resource file
 * alone, so `MakeResourceFileCurrent` or a reopening comes before them. `StandInMaker` plays the
 * preview maker, and its two routines are set anew by each subcase.
 */
#include "hvml/file_previews.h"

#include <cstring>
#include <functional>
#include <optional>

#include "harness/handle_bytes.h"
#include "harness/host.h"
#include "harness/resource_files.h"
#include "harness/stand_ins.h"
#include "harness/temp_files.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/compressed_images.h"
#include "hvml/dates.h"
#include "hvml/files.h"
#include "hvml/image_importers.h"
#include "hvml/memory.h"
#include "hvml/resources.h"
#include "storage/resources/scopes.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "a name's extension is upper-cased and padded to a four-character code") {
  // The extension ends at a semicolon, so "mov;1" gives 'MOV '. Five letters do not fit a code and
  // give 0, as does a name without a dot; a dot in a folder's name does not count.
  const std::pair<std::string_view, FourCc> cases[] = {
      {"movie.mov;1", "MOV "_cc},
      {"clip.Avi", "AVI "_cc},
      {"photo.tiffs", 0},
      {"abc", 0},
      {"README", 0},
      {"a.gif", "GIF "_cc},
      {"C:\\my.dir\\clip", 0},
      {"C:\\x\\song.aiff", "AIFF"_cc},
  };
  for (const auto& [name, code] : cases) {
    CAPTURE(name);
    const PString text = PString::From(name);
    // Starts as a value that no case expects, so a result of 0 has to be written by the call.
    FourCc extension = "junk"_cc;
    CHECK(GetFileNameExtension(&text, 0, &extension) == Error::kNone);
    CHECK(extension == code);
  }
}

/// A picture header: size and frame, as pictures hold them, big-endian, and a byte that ends it.
const Bytes kPicture = BigEndian().U16(11).U16(0).U16(0).U16(32).U16(48).U8(0xFF).bytes;

// 4 + 2 + 4 + 2 = 12 bytes, the full length of a record.
Bytes StoredNote(uint32_t date, uint16_t flags, FourCc type, int16_t id) {
  return BigEndian().U32(date).U16(flags).U32(type).U16(id).bytes;
}

// 54 bytes: the version 3 at offset 4, the type at 48 and the number at 52.
Bytes LegacyNote(FourCc type, int16_t id) { return BigEndian().Zeros(4).U16(3).Zeros(42).U32(type).U16(id).bytes; }

uint32_t Now() {
  uint32_t now = 0;
  CurrentSecondsSince1904(&now);
  return now;
}

// `TempFolder` is the first base, so the folder is there before the library starts and goes after
// it has stopped.
struct PreviewFile : TempFolder, Started {
  TempFile file = File("picture.pct");

  /// A new resource fork that holds these resources, open for writing.
  FileRefNum Open(const std::vector<TestResource>& resources) {
    // Takes away the file of an earlier call, so one test can open several forks in turn.
    DeleteFileBySpec(&file.spec);
    CreateResourceFileBySpec(&file.spec, kHostFileCreator, "PICT"_cc, 0);
    REQUIRE(LastResourceError() == Error::kNone);
    // Stored as they are given, so that records load in host order as a reader finds them.
    File("picture.hvr", BuildResourceFile(resources));
    return Reopen();
  }
  FileRefNum Reopen() {
    const FileRefNum opened = OpenResourceFileBySpec(&file.spec, kPermissionReadWrite);
    REQUIRE(opened != kNoResourceFile);
    return opened;
  }

  /// The record as a reader loads it, in host order.
  std::optional<PreviewNote> Note() {
    const Handle note = ResourceByTypeAndIdInCurrentFile(kPreviewNoteType, kPreviewNoteId);
    if (!note) return std::nullopt;
    // A record of fewer than 12 bytes stops the test before anything is copied from it.
    REQUIRE(HandleLogicalSize(note) >= 12);
    PreviewNote record;
    std::memcpy(&record, note.Data(), sizeof record);
    return record;
  }

  // A missing resource gives no bytes, so `empty()` serves as the check that one is gone.
  Bytes Resource(FourCc type, int16_t id) {
    const Handle resource = ResourceByTypeAndIdInCurrentFile(type, id);
    if (!resource) return {};
    return Bytes(resource.Data(), resource.Data() + HandleLogicalSize(resource));
  }
};

TEST_CASE_FIXTURE(PreviewFile, "a stored preview is named by a big-endian record, and replaces the one before") {
  const FileRefNum opened = Open({{"PICT"_cc, 1, kPicture}});
  // The store works on the file it is given, but must leave the current resource file as it found
  // it.
  const FileRefNum other = CurrentResourceFileRefNum();
  CHECK(StoreFilePreview(opened, "PICT"_cc, HandleOf(kPicture)) == Error::kNone);
  CHECK(CurrentResourceFileRefNum() == other);

  // A reader of the open file and one of the file written both see the record in host order.
  MakeResourceFileCurrent(opened);
  const std::optional<PreviewNote> first = Note();
  REQUIRE(first);
  CHECK(first->type == "PICT"_cc);
  CHECK(first->flags == 0);
  // Number 1 belongs to the file's own picture, which the preview must not overwrite.
  CHECK(first->id != 1);
  // The date may lie up to five seconds back, so a slow run still passes.
  CHECK(first->modificationDate + 5 >= Now());
  CloseResourceFileByRefNum(opened);

  // Reading through a new opening shows that the record and the picture reached the file itself.
  const FileRefNum again = Reopen();
  CHECK(Note()->id == first->id);
  CHECK(Resource("PICT"_cc, first->id) == kPicture);  // The picture's bytes are as they were.
  CHECK(Resource("PICT"_cc, 1) == kPicture);

  CHECK(StoreFilePreview(again, "PICT"_cc, HandleOf(kPicture)) == Error::kNone);
  MakeResourceFileCurrent(again);
  const std::optional<PreviewNote> second = Note();
  REQUIRE(second);
  // The old picture is gone while the new one is found under its own number, so the two numbers
  // must differ.
  CHECK(Resource("PICT"_cc, first->id).empty());
  CHECK(Resource("PICT"_cc, second->id) == kPicture);
  CHECK(Resource("PICT"_cc, 1) == kPicture);

  // Removing it takes the record too, which is 12 bytes.
  CHECK(StoreFilePreview(again, 0, nullptr) == Error::kNone);
  MakeResourceFileCurrent(again);
  CHECK(!Note());
  CHECK(Resource("PICT"_cc, second->id).empty());
  CloseResourceFileByRefNum(again);
}

TEST_CASE_FIXTURE(PreviewFile, "a preview that the record does not own stays when it is replaced") {
  // The record names picture 5 but carries the flag that it does not own it, so replacing the
  // preview may drop the record's claim and not the picture. The new record has no flags, and so
  // owns what it names.
  const FileRefNum opened =
      Open({{"PICT"_cc, 5, kPicture},
            {kPreviewNoteType, kPreviewNoteId, StoredNote(7, kPreviewDataNotOwned, "PICT"_cc, 5)}});
  CHECK(StoreFilePreview(opened, "PICT"_cc, HandleOf(kPicture)) == Error::kNone);
  MakeResourceFileCurrent(opened);
  CHECK(Resource("PICT"_cc, 5) == kPicture);
  CHECK(Note()->flags == 0);
  CloseResourceFileByRefNum(opened);
}

TEST_CASE_FIXTURE(PreviewFile, "an older record goes with the preview it names") {
  // Type 0 with no data removes a preview, and that covers a 'PRVL' record and the picture it
  // names, even with no newer record in the file.
  const FileRefNum opened = Open({{"PICT"_cc, 9, kPicture}, {"PRVL"_cc, 0, LegacyNote("PICT"_cc, 9)}});
  CHECK(StoreFilePreview(opened, 0, nullptr) == Error::kNone);
  MakeResourceFileCurrent(opened);
  CHECK(Resource("PRVL"_cc, 0).empty());
  CHECK(Resource("PICT"_cc, 9).empty());
  CloseResourceFileByRefNum(opened);
}

TEST_CASE_FIXTURE(PreviewFile, "damaged records name no preview") {
  // A record too short to be one is grown and kept; an older one too short is taken away, and names nothing.
  Bytes shortLegacy = LegacyNote("PICT"_cc, 9);
  // Leaves 53 of the 54 bytes, so the last byte of the number is missing.
  shortLegacy.pop_back();
  const FileRefNum opened = Open({{"PICT"_cc, 9, kPicture},
                                  {kPreviewNoteType, kPreviewNoteId, BigEndian().U32(1).U16(0).bytes},
                                  {"PRVL"_cc, 0, shortLegacy}});
  CHECK(StoreFilePreview(opened, 0, nullptr) == Error::kNone);
  MakeResourceFileCurrent(opened);
  CHECK(Resource("PICT"_cc, 9) == kPicture);
  CHECK(Resource("PRVL"_cc, 0).empty());
  CHECK(!Note());  // It is 12 bytes once grown, so it goes.
  CloseResourceFileByRefNum(opened);

  // A longer record stays, its type cleared; so does an older record of another version, and what it names.
  Bytes otherVersion = LegacyNote("PICT"_cc, 9);
  // The low byte of the big-endian version, which turns 3 into 2.
  otherVersion[5] = 2;
  const FileRefNum longer =
      Open({{"PICT"_cc, 9, kPicture},
            {kPreviewNoteType, kPreviewNoteId, BigEndian().Raw(StoredNote(3, 0, "PICT"_cc, 4)).U16(0).bytes},
            {"PRVL"_cc, 0, otherVersion}});
  CHECK(StoreFilePreview(longer, 0, nullptr) == Error::kNone);
  MakeResourceFileCurrent(longer);
  // The record has 12 + 2 = 14 bytes here. Only its type is zeroed: the date of 3 is still there.
  REQUIRE(Note());
  CHECK(Note()->type == 0);
  CHECK(Note()->modificationDate == 3);
  CHECK(Resource("PRVL"_cc, 0) == otherVersion);
  CHECK(Resource("PICT"_cc, 9) == kPicture);
  CloseResourceFileByRefNum(longer);
}

/// A preview maker that does as the test says.
struct StandInMaker : StandIn<StandInMaker> {
  explicit StandInMaker(FourCc fileType) : StandIn(kPreviewMakerType, fileType) {}
  // Notes what it was called with before it runs the test's own routine, so the notes hold even
  // when that routine fails.
  Error Make(FourCc* type, Handle* data, const FileSpec* file, const ProgressRecord* progress) {
    madeFor = file->name.View();
    sawProgress = progress != nullptr;
    return make(type, data);
  }
  Error MakeInFile(FourCc* type, int16_t* id, const FileSpec*) { return makeInFile(type, id); }

  static constexpr ComponentRow<StandInMaker> kRows[] = {
      Serves<ComponentOpen, &StandInMaker::Open>,
      Answers<ComponentClose, 0>,
      Serves<preview_maker::MakePreview, &StandInMaker::Make>,
      Serves<preview_maker::MakePreviewInFile, &StandInMaker::MakeInFile>,
  };

  // Both routines refuse until a test replaces them, so a subcase sets up just the one it is
  // about.
  std::function<Error(FourCc*, Handle*)> make = [](FourCc*, Handle*) { return Error::kCodecUnimplemented; };
  std::function<Error(FourCc*, int16_t*)> makeInFile = [](FourCc*, int16_t*) { return Error::kCodecUnimplemented; };
  std::string madeFor;
  bool sawProgress = false;
};

// The maker is first asked for a preview in memory, and asked to put one in the file itself only
// if it does not implement the first. Any other failure of the first call ends the matter.
TEST_CASE_FIXTURE(PreviewFile, "a preview maker makes the preview of a file of its type") {
  StandInMaker maker("PICT"_cc);
  const FileRefNum opened = Open({{"PICT"_cc, 1, kPicture}});
  // The file to close at the end. A subcase that closes and reopens the file must put the new
  // number here.
  FileRefNum current = opened;

  SUBCASE("in memory") {
    maker.make = [](FourCc* type, Handle* data) {
      *type = "PICT"_cc;
      *data = HandleOf(kPicture);
      return Error::kNone;
    };
    CHECK(CreateFilePreview(opened, nullptr) == Error::kNone);
    CHECK(maker.madeFor == file.path);
    CHECK(!maker.sawProgress);
    MakeResourceFileCurrent(opened);
    REQUIRE(Note());
    CHECK(Note()->flags == 0);
    CHECK(Resource("PICT"_cc, Note()->id) == kPicture);
  }
  SUBCASE("in the file, by itself") {
    maker.makeInFile = [&](FourCc* type, int16_t* id) {
      // A resource is added to the current file, so `opened` is made current just while the maker
      // adds its picture.
      const CurrentResourceFileScope current(opened);
      const PString none = {};
      AddHandleAsResource(HandleOf(kPicture), "PICT"_cc, 77, &none);
      *type = "PICT"_cc;
      *id = 77;
      return Error::kNone;
    };
    CHECK(CreateFilePreview(opened, nullptr) == Error::kNone);
    CloseResourceFileByRefNum(opened);
    current = Reopen();
    REQUIRE(Note());
    // The maker put the picture there itself, so the record is marked as not owning it, and a
    // later replacement will leave it alone.
    CHECK(Note()->flags == kPreviewDataNotOwned);
    CHECK(Note()->type == "PICT"_cc);
    CHECK(Note()->id == 77);
    CHECK(Resource("PICT"_cc, 77) == kPicture);
  }
  SUBCASE("cancelled") {
    maker.make = [](FourCc*, Handle*) { return Error::kCodecAborted; };
    // Would succeed if it were asked, so the result shows whether a cancelled first call stops the
    // second.
    maker.makeInFile = [](FourCc* type, int16_t*) {
      *type = "PICT"_cc;
      return Error::kNone;
    };
    CHECK(CreateFilePreview(opened, nullptr) == Error::kCodecAborted);
    MakeResourceFileCurrent(opened);
    CHECK(!Note());
  }
  SUBCASE("claiming success, but making nothing") {
    // Success with the type left unset counts as a failure, since a record would have nothing to
    // name.
    maker.makeInFile = [](FourCc*, int16_t*) { return Error::kNone; };
    CHECK(CreateFilePreview(opened, nullptr) == Error::kBadParameter);
  }
  SUBCASE("with the default progress, which no component gives") {
    // The default progress stands for none here: the maker is still called, sees no progress
    // record, and its own refusal is the result.
    CHECK(CreateFilePreview(opened, kDefaultProgress) == Error::kCodecUnimplemented);
    CHECK(!maker.sawProgress);
  }
  CloseResourceFileByRefNum(current);
}

TEST_CASE_FIXTURE(PreviewFile, "without a maker for the file's type nothing is made") {
  // A maker is there, but for another type than the 'PICT' that `Open` gives the file, so it must
  // not be picked.
  StandInMaker other("MooV"_cc);
  const FileRefNum opened = Open({{"PICT"_cc, 1, kPicture}});
  CHECK(CreateFilePreview(opened, nullptr) == Error::kBadParameter);
  CloseResourceFileByRefNum(opened);
}

}  // namespace
}  // namespace hvml
