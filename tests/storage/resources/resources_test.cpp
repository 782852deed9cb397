/*
 * Drives the resource library through its public calls against real files in a temporary folder,
 * from creating and opening a file to writing it back and shutting down. Most cases follow one
 * path: build a file in its stored big-endian form, open it, edit resources through handles, close
 * it, then open it again, because a fresh open shows what reached the disk. Two pieces of library
 * state run through them all: the current file, where searches start, and the last error, which a
 * later call can replace and which is therefore read straight after the call in question. The
 * small helpers look in the chain of open files, so their results depend on which file is current.
 */
#include "hvml/resources.h"

#include <functional>

#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/host.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/low_memory.h"
#include "hvml/sound_headers.h"

namespace hvml {
namespace {

// No built-in converter handles this type, so its bytes load exactly as stored unless a test
// registers a flipper for it.
constexpr FourCc kType = "test"_cc;

// A missing resource gives "(none)" while one without bytes gives "", so a comparison tells the
// two apart and a failed lookup shows up as a mismatch.
std::string TextOf(Handle handle) { return handle ? std::string(AsText(BytesOf(handle))) : "(none)"; }
std::string TextOf(int16_t id) { return TextOf(ResourceByTypeAndIdInChain(kType, id)); }

Handle Named(std::string_view name) {
  const PString stored = PString::From(name);
  return ResourceByTypeAndNameInChain(kType, &stored);
}

// The handle comes back even if the library refused it, so a caller that expects a refusal must
// look at LastResourceError. Without a name, an empty string is passed and not a null pointer.
Handle Add(int16_t id, std::string_view text, std::string_view name = "") {
  const Handle handle = HandleOf(text);
  const PString stored = PString::From(name);
  AddHandleAsResource(handle, kType, id, &stored);
  return handle;
}

// Changes only the copy in memory. The mark is what makes a later write or close store the new
// bytes.
void Rewrite(int16_t id, std::string_view text) {
  const Handle handle = ResourceByTypeAndIdInChain(kType, id);
  SetHandleBytes(text.data(), handle, text.size());
  MarkResourceChanged(handle);
}

// The order of the bases matters: they are destroyed in reverse, so the library shuts down,
// writing open files back, while the folder still exists.
struct Resources : TempFolder, Started {
  // Static, so that a test that starts the library itself can use it without the fixture. The
  // opened file becomes the current one, which CloseCurrent relies on.
  static FileRefNum Open(const TempFile& file, FilePermission permission = kPermissionReadWrite) {
    const FileRefNum refNum = OpenResourceFileBySpec(&file.spec, permission);
    REQUIRE(refNum != kNoResourceFile);
    return refNum;
  }

  FileRefNum OpenNew(std::string_view name, const std::vector<TestResource>& resources) {
    return Open(File(name, BuildResourceFile(resources)));
  }

  // Expects a clean close. Tests in which a change can no longer be written call
  // CloseResourceFileByRefNum directly instead.
  static void CloseCurrent() {
    CloseResourceFileByRefNum(CurrentResourceFileRefNum());
    CHECK(LastResourceError() == Error::kNone);
  }
};

TEST_CASE_FIXTURE(Resources, "the library's own resources are the system file, and the current file too") {
  const FileRefNum own = CurrentResourceFileRefNum();
  FourCc type;
  ResourceTypeAtIndexInCurrentFile(&type, 1);
  CHECK(OwningResourceFileOfHandle(ResourceAtIndexInCurrentFile(type, 1)) == own);

  // The type found under the library's own number is looked up again under the system file's, so a
  // positive size below shows that both numbers reach it.
  MakeResourceFileCurrent(kSystemResourceFile);
  CHECK((CurrentResourceFileRefNum() == GetSystemResourceFile() && GetSystemResourceFile() != own));
  const Handle resource = ResourceAtIndexInCurrentFile(type, 1);
  CHECK(ResourceDataSize(resource) > 0);
  CHECK(OwningResourceFileOfHandle(resource) == kSystemResourceFile);
}

TEST_CASE_FIXTURE(Resources, "a new resource file is empty, and is not made twice") {
  const TempFile file = File("new.mov");
  CreateResourceFileBySpec(&file.spec, 0, 0, 0);
  CHECK(LastResourceError() == Error::kNone);
  CHECK(file.Read().empty());

  // Data offset, map offset, data length and map length: with no data, both areas start at 256,
  // and the map alone takes 30 bytes.
  const Bytes header = BigEndian().U32(256).U32(256).U32(0).U32(30).bytes;
  // The map repeats the 16-byte header, then has 8 zero bytes, the offsets of its type list (28)
  // and name list (30), and the number of types less one, so -1 stands for none: 16 + 8 + 2 + 2 +
  // 2 = 30. The fork goes into a file of its own, and the data file stays empty.
  CHECK(File("new.hvr").Read() ==
        BigEndian().Raw(header).Zeros(240).Raw(header).Zeros(8).U16(28).U16(30).U16(-1).bytes);

  // The same file again, this time by name. The refusal must leave the first fork usable, as the
  // open below shows.
  CreateResourceFileByName(&file.spec.name);
  CHECK(LastResourceError() == Error::kFileExists);
  const FileRefNum refNum = Open(file);
  CHECK(CurrentResourceFileRefNum() == refNum);
  CHECK(CountResourceTypesInCurrentFile() == 0);
}

TEST_CASE_FIXTURE(Resources, "one resource file gives the same resource in every layout") {
  // Each layout wraps these same fork bytes differently, so one expected text serves for all of
  // them.
  const Bytes fork = BuildResourceFile({{kType, 1, ToBytes("found")}});
  const Bytes data = ToBytes("data fork");
  const struct {
    const char* name;
    const char* holder;
    Bytes contents;
  } layouts[] = {
      {"a.mov", "a.hvr", fork},
      {"b.mov", "b.mov", BuildTrailerFile(data, fork)},
      {"c.mov", ".rsrc\\c.mov", BigEndian().Zeros(512).Raw(fork).bytes},
      {"d.mov", "resource.frk\\d.mov", fork},
      {"e.mov", "e.mov.#Res", fork},
      {"f.mov", "%f.mov", BuildContainerFile(nullptr, fork)},
      {"g.mov", "g.mov", BuildContainerFile(&data, fork)},
      {"h.mov", "h.mov", fork},
  };
  for (const auto& layout : layouts) {
    CAPTURE(std::string(layout.holder));
    // The data file has to be written first: where the holder has the same name, as for b.mov,
    // g.mov and h.mov, the second write replaces it.
    const TempFile file = File(layout.name, data);
    File(layout.holder, layout.contents);
    Open(file, kPermissionRead);
    // Looks in the current file alone, so a resource from elsewhere in the chain cannot hide a
    // layout that was not recognised.
    CHECK(TextOf(ResourceByTypeAndIdInCurrentFile(kType, 1)) == "found");
    CloseCurrent();
  }
}

TEST_CASE_FIXTURE(Resources, "adding, growing, rewriting and removing leave the neighbours intact") {
  const TempFile file = File("edit.mov");
  CreateResourceFileBySpec(&file.spec, 0, 0, 0);
  Open(file);
  for (const int16_t id : {1, 2, 3, 4, 5}) Add(id, "data " + std::to_string(id), "name " + std::to_string(id));
  AddHandleAsResource(HandleOf("other"), "othr"_cc, 1, nullptr);
  CloseCurrent();

  Open(file);
  // Far larger than the few bytes stored before, so the block cannot grow in place without running
  // over those behind it.
  const std::string large(100'000, 'x');
  Rewrite(1, large);
  // Names match without regard to case: this removes the resource added as "name 2".
  RemoveResourceFromFile(Named("NAME 2"));
  Rewrite(3, "3");
  // Writes the shrunken block at once, while the large one is still waiting for the close, so both
  // ways of storing a change meet in one file.
  WriteResourceDataIfChanged(Named("name 3"));
  const PString newName = PString::From("renamed");
  SetResourceIdAndName(Named("name 4"), 40, &newName);
  CloseCurrent();

  Open(file, kPermissionRead);
  CHECK(CountResourcesOfTypeInCurrentFile(kType) == 4);
  CHECK(TextOf(Named("name 1")) == large);
  CHECK(!Named("name 2"));
  CHECK(TextOf(Named("name 3")) == "3");
  CHECK(TextOf(Named("name 5")) == "data 5");
  CHECK(TextOf(ResourceByTypeAndIdInCurrentFile("othr"_cc, 1)) == "other");

  int16_t id;
  FourCc type;
  PString name;
  // Resources keep their order when one is removed or renumbered: IDs 1, 2, 3, 4, 5 have become 1,
  // 3, 40, 5, so the third is the renamed one.
  ResourceIdTypeNameOfHandle(ResourceAtIndexInCurrentFile(kType, 3), &id, &type, &name);
  CHECK((id == 40 && type == kType && name.View() == "renamed"));
  CHECK(TextOf(40) == "data 4");
}

TEST_CASE_FIXTURE(Resources, "data loads in host form, through the host's converter for a type of its own") {
  // Reports failure after changing the first byte. The load goes through regardless, with the
  // change kept: "abc" arrives as "Xbc".
  const ResourceFlipper capitalize = [](Handle resource) {
    *resource.Data<char>() = 'X';
    return Error::kFailed;
  };
  // A result of 1 means that the type already has a converter, either a built-in one, as here, or
  // one registered earlier, as in the repeated call for kType. The first converter stays in force.
  CHECK(RegisterResourceFlipper("TEXT"_cc, capitalize) == 1);
  CHECK(RegisterResourceFlipper(kType, capitalize) > 1);
  CHECK(RegisterResourceFlipper(kType, capitalize) == 1);

  OpenNew("a.res", {{"MBAR"_cc, 1, {0, 2, 0x12, 0x34, 0, 7}}, {"TEXT"_cc, 1, {'a', 0x8E}}, {kType, 1, ToBytes("abc")}});
  // The stored bytes 0x12 0x34 are a big-endian word and must read as 0x1234 through a host
  // pointer.
  const auto* bar = ResourceByTypeAndIdInChain("MBAR"_cc, 1).Data<int16_t>();
  CHECK((bar[0] == 2 && bar[1] == 0x1234 && bar[2] == 7));
  // The built-in text conversion ran, turning Mac Roman 0x8E into 0xE9, and the refused flipper
  // did not, or the first letter would be X.
  CHECK(TextOf(ResourceByTypeAndIdInChain("TEXT"_cc, 1)) == "a\xE9");
  CHECK(TextOf(1) == "Xbc");
}

TEST_CASE_FIXTURE(Resources, "resources are written in their stored form, and load again as they were added") {
  // Puts the low byte first, as the host has it in memory: 0x1234 becomes 0x34, 0x12.
  const auto hostShorts = [](std::initializer_list<int16_t> values) {
    Bytes bytes;
    for (const int16_t value : values) bytes.insert(bytes.end(), {uint8_t(value), uint8_t(value >> 8)});
    return bytes;
  };
  // Bounds, kind, visible, close box, owner's word, item list and the title "Réglé", then the position.
  Bytes dialog = hostShorts({10, 20, 110, 220, 4, 1, 1, 0x5678, 0x1234, 200});
  dialog.insert(dialog.end(), {5, 'R', 0xE9, 'g', 'l', 0xE9});
  Bytes position = hostShorts({0x300A});
  dialog.insert(dialog.end(), position.begin(), position.end());
  // The visible and close box flags are single bytes with a filler, not words, so the bytes 1, 0
  // are the same in both forms and read as 0x0100 in big-endian order. The owner's value is one
  // 32-bit number: the host words 0x5678 and 0x1234 become 0x12345678. The title takes 1 + 5
  // bytes, which leaves the position on an even offset without padding.
  const Bytes storedDialog = BigEndian()
                                 .Raw(StoredRect({10, 20, 110, 220}).bytes)
                                 .U16(4)
                                 .U16(0x0100)
                                 .U16(0x0100)
                                 .U32(0x12345678)
                                 .U16(200)
                                 .Raw(Bytes{5, 'R', 0x8E, 'g', 'l', 0x8E})
                                 .U16(0x300A)
                                 .bytes;
  const Bytes string = {4, 'c', 'a', 'f', 0xE9};
  const Bytes unconverted = {1, 2, 3, 4};

  const TempFile file = File("a.res", BuildResourceFile({}));
  Open(file);
  AddHandleAsResource(HandleOf(dialog), "DLOG"_cc, 128, nullptr);
  const Handle added = HandleOf(string);
  AddHandleAsResource(added, "STR "_cc, 1, nullptr);
  WriteResourceDataIfChanged(added);
  // Writing converts to the stored form, but the caller's handle must still hold host bytes
  // afterwards, or its next use would see the file's form.
  CHECK(Contents(added) == string);
  AddHandleAsResource(HandleOf(unconverted), kType, 1, nullptr);
  CloseCurrent();

  const struct {
    FourCc type;
    int16_t id;
    Bytes loaded;
    Bytes stored;
  } expected[] = {
      {"DLOG"_cc, 128, dialog, storedDialog},
      {"STR "_cc, 1, string, {4, 'c', 'a', 'f', 0x8E}},
      {kType, 1, unconverted, unconverted},
  };
  Open(file, kPermissionRead);
  for (const auto& resource : expected) {
    CAPTURE(std::string(AsText(BigEndian().U32(resource.type).bytes)));
    const Handle handle = ResourceByTypeAndIdInCurrentFile(resource.type, resource.id);
    REQUIRE(handle);
    CHECK(Contents(handle) == resource.loaded);
    // Reading a part returns the file's bytes without conversion, so both forms can be compared
    // through one handle.
    Bytes stored(resource.stored.size());
    ReadResourceDataPart(handle, 0, stored.data(), static_cast<int32_t>(stored.size()));
    CHECK(stored == resource.stored);
  }
}

TEST_CASE_FIXTURE(Resources, "searches go down from the current file, and lists cover the whole chain") {
  // A file opened later goes in front of the earlier ones, so the search order becomes upper,
  // middle, lower.
  const FileRefNum lower = OpenNew("lower.res", {{kType, 1, ToBytes("lower")}, {kType, 2, ToBytes("only")}});
  const FileRefNum middle = OpenNew("middle.res", {{"othr"_cc, 1, {}}});
  const FileRefNum upper = OpenNew("upper.res", {{kType, 1, ToBytes("upper")}});
  CHECK(TextOf(1) == "upper");
  CHECK(TextOf(ResourceByTypeAndIdTwoPass(kType, 2)) == "only");
  CHECK(!ResourceByTypeAndIdInCurrentFile(kType, 2));
  // A miss by ID gives a null handle and no error, while a miss by name, below, does report one.
  CHECK(LastResourceError() == Error::kNone);
  CHECK(!Named("missing"));
  CHECK(LastResourceError() == Error::kResourceNotFound);

  MakeResourceFileCurrent(middle);
  // A search starts at the current file and only goes down, so the upper file's ID 1 is now passed
  // over.
  CHECK(TextOf(1) == "lower");
  // Counts and indexes start at the top of the chain whatever file is current: one resource in the
  // upper file and two in the lower make 3. ID 1 is counted twice although one hides the other.
  CHECK(CountResourcesOfTypeInChain(kType) == 3);
  CHECK(OwningResourceFileOfHandle(ResourceAtIndexInChain(kType, 1)) == upper);
  CHECK(TextOf(ResourceAtIndexInChain(kType, 3)) == "only");
  CHECK(!ResourceAtIndexInChain(kType, 4));
  CHECK(CountResourcesOfTypeInCurrentFile(kType) == 0);
  CHECK(LastResourceError() == Error::kResourceNotFound);

  FourCc type;
  ResourceTypeAtIndexInChain(&type, 2);
  CHECK(type == "othr"_cc);
  // An index past the last type sets the type to zero, so the caller's old value does not survive.
  ResourceTypeAtIndexInCurrentFile(&type, 2);
  CHECK(type == 0);

  CloseCurrent();
  // Closing the current file makes the next one down current, not the one above it.
  CHECK(CurrentResourceFileRefNum() == lower);
  MakeResourceFileCurrent(upper);
  CHECK(TextOf(2) == "only");
  MakeResourceFileCurrent(middle);
  CHECK(LastResourceError() == Error::kResourceFileNotFound);
  CloseResourceFileByRefNum(2);
  CHECK(LastResourceError() == Error::kResourceFileNotFound);

  SetResourceFileAttributes(lower, kResourceFileNotClosable);
  // Closing the system file takes the other open files with it, except one marked as not closable.
  // The upper file is gone, so ID 1 is found in the lower one, whose single type is all that
  // remains.
  CloseResourceFileByRefNum(kSystemResourceFile);
  CHECK(CountResourceTypesInChain() == 1);
  CHECK(TextOf(1) == "lower");
}

TEST_CASE_FIXTURE(Resources, "handles follow the load flag and the attributes") {
  OpenNew("a.res", {{kType, 1, ToBytes("lazy"), "", kResourcePurgeable},
                    {kType, 2, ToBytes("early"), "", kResourcePreload | kResourceLocked},
                    {kType, 3, BigEndian().U32(0xA89F6572).Zeros(14).bytes, "", kResourceCompressed}});
  SetResourceAutoLoad(false);
  // Preloaded data was read when the file was opened, so it is there although loading is now
  // switched off.
  CHECK(TextOf(2) == "early");
  CHECK(GetHandleState(ResourceByTypeAndIdInChain(kType, 2)) == int8_t(kHandleResource | kHandleLocked));

  // With loading off, a lookup still gives a handle, but one without data. Its size comes from the
  // file until the data is loaded.
  const Handle lazy = ResourceByTypeAndIdInChain(kType, 1);
  CHECK(!lazy.Data());
  CHECK(ResourceDataSize(lazy) == 4);
  LoadResourceDataForHandle(lazy);
  CHECK(TextOf(lazy) == "lazy");

  // The data of this resource cannot be expanded, so loading reports an error and leaves the
  // handle empty, while its attributes stay readable.
  const Handle compressed = ResourceByTypeAndIdInChain(kType, 3);
  LoadResourceDataForHandle(compressed);
  CHECK(LastResourceError() == Error::kResourceNotFound);
  CHECK(!compressed.Data());
  CHECK(ResourceAttributesOfHandle(compressed) == kResourceCompressed);

  SetResourceAutoLoad(true);
  // Purging empties the handle but does not dispose of it. The next lookup loads the data into the
  // same handle, so pointers to it that a program kept stay good.
  PurgeBytes(kPurgeEverything);
  CHECK(!lazy.Data());
  CHECK(ResourceByTypeAndIdInChain(kType, 1) == lazy);
  CHECK(TextOf(lazy) == "lazy");

  // A detached handle belongs to the caller: it has no resource size any more, the next lookup
  // makes a new handle, and closing the file leaves its data alone.
  DetachResourceHandle(lazy);
  CHECK(ResourceDataSize(lazy) == -1);
  CHECK(ResourceByTypeAndIdInChain(kType, 1) != lazy);
  CloseCurrent();
  CHECK(TextOf(lazy) == "lazy");
}

TEST_CASE_FIXTURE(Resources, "a resource of no bytes is loaded like any other") {
  OpenNew("a.res", {{kType, 1, ToBytes("")}});
  const Handle resource = ResourceByTypeAndIdInCurrentFile(kType, 1);
  REQUIRE(resource);
  // A null data pointer means "not loaded", so an empty resource needs a pointer that is not null
  // to count as loaded.
  CHECK(resource.Data() != nullptr);
  CHECK(ResourceDataSize(resource) == 0);
}

TEST_CASE_FIXTURE(Resources, "edits that are not allowed are refused") {
  const TempFile file =
      File("a.res", BuildResourceFile({{kType, 1, ToBytes("kept"), "", kResourceProtected}, {kType, 2, {}}}));
  // Kept for the comparison at the end, which catches any edit that reached the file in spite of
  // its refusal, or without an error.
  const Bytes before = file.Read();
  Open(file, kPermissionRead);
  Add(9, "new");
  CHECK(LastResourceError() == Error::kFileLocked);
  CHECK(CountResourcesOfTypeInCurrentFile(kType) == 2);
  CloseCurrent();

  const FileRefNum refNum = Open(file);
  const Handle kept = ResourceByTypeAndIdInChain(kType, 1);
  Add(1, "taken id");
  CHECK(LastResourceError() == Error::kCannotAddResource);
  // A handle that already is a resource cannot be added a second time, even under a free ID.
  AddHandleAsResource(kept, kType, 7, nullptr);
  CHECK(LastResourceError() == Error::kCannotAddResource);
  MarkResourceChanged(kept);
  CHECK(LastResourceError() == Error::kResourceAttributeForbids);
  // Removing a protected resource reports no error and does nothing. The unchanged file at the end
  // proves it.
  RemoveResourceFromFile(kept);
  CHECK(LastResourceError() == Error::kNone);
  SetResourceDataSize(kept, 0xFFFFFF);
  CHECK(LastResourceError() == Error::kCannotSizeResource);

  // The attribute takes effect on a file already open for writing, so the write that follows is
  // refused.
  SetResourceFileAttributes(refNum, kResourceFileReadOnly);
  WriteResourceDataPart(kept, 0, "x", 1);
  CHECK(LastResourceError() == Error::kBadResourceMap);
  CloseCurrent();
  CHECK(file.Read() == before);
}

TEST_CASE_FIXTURE(Resources, "a changed resource stays in memory, and keeps its stored data if it is emptied") {
  const TempFile file = File("a.res", BuildResourceFile({{kType, 1, ToBytes("stored")}, {kType, 2, ToBytes("next")}}));
  Open(file);
  Rewrite(1, "much longer than before");
  const Handle changed = ResourceByTypeAndIdInChain(kType, 1);
  // Freeing does nothing while a change is waiting to be written, and detaching is refused for the
  // same reason. Either would lose the change.
  FreeResourceHandle(changed);
  DetachResourceHandle(changed);
  CHECK(LastResourceError() == Error::kResourceAttributeForbids);
  // Emptying goes around that protection: the resource is still marked as changed but has no bytes
  // left to write.
  EmptyHandle(changed);
  EmptyHandle(Add(3, "never stored"));
  // What is gone cannot be written.
  CloseResourceFileByRefNum(CurrentResourceFileRefNum());
  CHECK(LastResourceError() == Error::kNullHandle);

  Open(file);
  // The failed write left the old block in place, and the neighbour is intact.
  CHECK(TextOf(1) == "stored");
  CHECK(TextOf(2) == "next");
  // The added resource did get its entry in the map, with no bytes behind it. A missing one would
  // read as "(none)".
  CHECK(TextOf(3) == "");
}

TEST_CASE_FIXTURE(Resources, "a changed purgeable resource is kept until it is written, and purgeable after") {
  // Writing back the whole file and writing a single resource must treat the purge protection
  // alike, so both go through the same steps.
  const std::function<void(Handle)> writes[] = {
      [](Handle) { WriteBackResourceFileByRefNum(CurrentResourceFileRefNum()); },
      [](Handle handle) { WriteResourceDataIfChanged(handle); },
  };
  for (const auto& write : writes) {
    const TempFile file = File("a.res", BuildResourceFile({{kType, 1, ToBytes("stored"), "", kResourcePurgeable}}));
    Open(file);
    Rewrite(1, "changed");
    const Handle handle = ResourceByTypeAndIdInChain(kType, 1);
    // The handle still reports itself as purgeable. What holds the data through the purge below is
    // the waiting change, not a different handle state.
    CHECK((GetHandleState(handle) & kHandlePurgeable) != 0);
    PurgeBytes(kPurgeEverything);
    CHECK(TextOf(handle) == "changed");
    write(handle);
    CHECK(LastResourceError() == Error::kNone);
    PurgeBytes(kPurgeEverything);
    // Once the change is stored, the data can be read again from the file, so purging may take it.
    CHECK(handle.Data() == nullptr);
    CloseCurrent();

    Open(file);
    CHECK(TextOf(1) == "changed");
    CloseCurrent();

    // One that is gone all the same is reported.
    Open(file);
    Rewrite(1, "lost");
    const Handle emptied = ResourceByTypeAndIdInChain(kType, 1);
    EmptyHandle(emptied);
    write(emptied);
    CHECK(LastResourceError() == Error::kNullHandle);
    // Closed without the check for errors in CloseCurrent, since the lost change was never
    // written.
    CloseResourceFileByRefNum(CurrentResourceFileRefNum());
  }
}

TEST_CASE_FIXTURE(Resources, "a sound that is marked changed and written back unedited keeps its stored bytes") {
  // These ten bytes are one number, which is reversed as a whole in host form and not word by
  // word.
  const Bytes rate = {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  // A stored address, three 16-bit frames of one channel and a word behind them.
  const Bytes extended = StoredSoundHead()
                             .U32(0x01020304)
                             .U32(1)
                             .U32(22050u << 16)
                             .U32(0)
                             .U32(0)
                             .U8(0xFF)
                             .U8(60)
                             .U32(3)
                             .Raw(rate)
                             .Zeros(12)
                             .U16(16)
                             .Zeros(14)
                             .U32(0x12345678)
                             .U32(0x9ABCDEF0)
                             .bytes;
  // The format "ima4" is kept as text, and the 68 bytes of samples are one packet of 34 bytes for
  // each of two channels. Neither may be swapped.
  const Bytes compressed = StoredSoundHead()
                               .U32(0)
                               .U32(2)
                               .U32(22050u << 16)
                               .U32(0)
                               .U32(0)
                               .U8(0xFE)
                               .U8(60)
                               .U32(1)
                               .Raw(rate)
                               .U32(0)
                               .Text("ima4")
                               .Zeros(12)
                               .U16(0xFFFF)
                               .U16(0)
                               .U16(0)
                               .U16(16)
                               .Zeros(68)
                               .bytes;
  // Two data types, and a second format whose count of commands is its second word.
  const Bytes twoTypes = BigEndian().U16(1).U16(2).U16(5).U32(0x80).U16(1).U32(0x300).U16(0).bytes;
  // The command's offset of 12 is where the header starts: two words of format and count, then
  // eight bytes of command, 2 + 2 + 8 = 12.
  const Bytes second = BigEndian().U16(2).U16(1).U16(0x8051).U16(0).U32(12).U32(7).U32(2).U32(0).U32(0).U32(0).bytes;
  const Bytes sounds[] = {extended, compressed, twoTypes, second};

  std::vector<TestResource> resources;
  // The ID is taken before the element is added, so IDs run from 1 and sounds[id - 1] is the
  // matching source.
  for (const Bytes& sound : sounds) resources.push_back({kSoundResourceType, int16_t(resources.size() + 1), sound});
  const TempFile file = File("a.res", BuildResourceFile(resources));
  Open(file);
  // Marking without editing forces each sound from host form back to stored form on closing. A
  // field that only one direction converted would come out changed.
  for (int16_t id = 1; id <= std::ssize(sounds); ++id)
    MarkResourceChanged(ResourceByTypeAndIdInChain(kSoundResourceType, id));
  CloseCurrent();

  Open(file, kPermissionRead);
  for (int16_t id = 1; id <= std::ssize(sounds); ++id) {
    CAPTURE(id);
    const Bytes& sound = sounds[id - 1];
    // Read as raw parts, because a loaded handle would hold the host form again.
    Bytes stored(sound.size());
    ReadResourceDataPart(ResourceByTypeAndIdInChain(kSoundResourceType, id), 0, stored.data(), int32_t(stored.size()));
    CHECK(stored == sound);
  }
}

TEST_CASE_FIXTURE(Resources, "parts are read and written in the file, never in a neighbour") {
  const TempFile file = File("a.res", BuildResourceFile({{kType, 1, ToBytes("abcd")}, {kType, 2, ToBytes("next")}}));
  Open(file);
  // Off for this one lookup, so the handle has no data and the calls below must work on the file
  // itself.
  SetResourceAutoLoad(false);
  const Handle part = ResourceByTypeAndIdInChain(kType, 1);
  SetResourceAutoLoad(true);

  char buffer[] = "??????";
  // Five bytes from offset 2 of a four-byte resource: the two that exist are copied, the other
  // three are set to zero without an error, and the sixth byte of the buffer is untouched.
  ReadResourceDataPart(part, 2, buffer, 5);
  CHECK(LastResourceError() == Error::kNone);
  CHECK(std::string(buffer, 6) == std::string("cd\0\0\0?", 6));
  ReadResourceDataPart(part, -1, buffer, 1);
  CHECK(LastResourceError() == Error::kBadParameter);

  WriteResourceDataPart(part, 1, "B", 1);
  // Starts two bytes past the end of "aBcd", so the gap is filled with zeros and the size becomes
  // 6 + 4 = 10. Cutting it to 9 afterwards drops the "l".
  WriteResourceDataPart(part, 6, "tail", 4);
  CHECK(ResourceDataSize(part) == 10);
  SetResourceDataSize(part, 9);
  CloseCurrent();

  Open(file);
  CHECK(TextOf(1) == std::string("aBcd\0\0tai", 9));
  // The first block more than doubled in size, so this one had to be moved out of its way.
  CHECK(TextOf(2) == "next");
}

TEST_CASE_FIXTURE(Resources, "a damaged file is refused, and the next good one opens") {
  const Bytes good = BuildResourceFile({{kType, 1, ToBytes("good")}});
  const TempFile file = File("a.mov", "data");
  // Opening a file that has no resources fails and must not create a fork for it, even when any
  // permission will do.
  CHECK(OpenResourceFileBySpec(&file.spec, kPermissionAny) == kNoResourceFile);
  CHECK(LastResourceError() == Error::kEndOfFile);
  CHECK(!File("a.hvr").Exists());

  const TempFile fork = File("a.hvr", good);
  Open(file);
  CloseCurrent();
  // The place of the fork is remembered now, so only opening can notice.
  fork.Write(ByteView(good).first(good.size() - 1));
  CHECK(OpenResourceFileByName(&file.spec.name) == kNoResourceFile);
  CHECK(LastResourceError() == Error::kResourceFileNotFound);

  Bytes hugeBlock = good;
  // The top byte of the first block's length, which turns 4 into 0x7F000004. The map is sound, so
  // the file opens, and only loading the resource fails.
  hugeBlock[256] = 0x7F;
  fork.Write(hugeBlock);
  Open(file);
  CHECK(!ResourceByTypeAndIdInChain(kType, 1));
  CHECK(LastResourceError() == Error::kEndOfFile);
  CloseCurrent();

  // Offsets that the file gives past its own end: of its map or its data, which refuse the file, and of a block, whose
  // resource cannot be read.
  const size_t mapAt = LoadBig<uint32_t>(good.data() + 4);
  // The reference's word of attributes and block offset, behind its ID and name offset.
  const size_t blockOffsetAt = mapAt + 28 + 2 + 8 + 4;
  for (const size_t at : {size_t{0}, size_t{4}, blockOffsetAt}) {
    CAPTURE(at);
    Bytes lying = good;
    // The first two places get the file's own length, so the area would begin at the very end. The
    // third keeps its top byte, the attributes, and replaces only the 24-bit offset below it.
    StoreBig<uint32_t>(lying.data() + at, at == blockOffsetAt ? 0x00FFFF00 | lying[at] << 24 : good.size());
    fork.Write(lying);
    if (at != blockOffsetAt) {
      CHECK(OpenResourceFileByName(&file.spec.name) == kNoResourceFile);
      CHECK(LastResourceError() == Error::kResourceFileNotFound);
      continue;
    }
    // The map is whole here and block offsets are not examined on opening, so the error comes with
    // the lookup.
    Open(file);
    CHECK(!ResourceByTypeAndIdInChain(kType, 1));
    CHECK(LastResourceError() == Error::kEndOfFile);
    CloseCurrent();
  }

  fork.Write(good);
  Open(file);
  CHECK(TextOf(1) == "good");
}

TEST_CASE("shutting down writes open files back") {
  // Declared before either run of the library, so the file outlives the first and is there for the
  // second.
  const TempFolder folder;
  const TempFile file = folder.File("a.res", BuildResourceFile({}));
  // Lives outside the inner scope, because the second run looks for the ID that the first one
  // chose.
  int16_t id;
  {
    // The end of this scope shuts the library down with the file still open, and nothing else
    // writes the new resource.
    const Started library;
    Resources::Open(file);
    id = UnusedResourceIdInChain(kType);
    CHECK(id >= 128);
    Add(id, "saved");
    // The ID handed out before is in use now, so a second request must give a different one.
    CHECK(UnusedResourceIdInCurrentFile(kType) != id);
  }
  const Started library;
  Resources::Open(file);
  CHECK(TextOf(id) == "saved");
}

}  // namespace
}  // namespace hvml
