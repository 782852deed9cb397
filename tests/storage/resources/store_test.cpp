/*
 * Drives a resource store over a fork held in memory and judges it by what a second store reads
 * back from the same bytes. New data travel through gLoaded: a test puts them there and marks the
 * entry changed, and WriteBack later fetches them through the Loaded callback. All the tests share
 * that map and just one clears it, so a test must set the data of an entry before it marks and
 * saves it. Other cases patch the fork's bytes by hand, or limit its capacity or the number of
 * writes that succeed.
 */
#include <random>

#include "harness/resource_files.h"
#include "storage/resources/memory_fork.h"

namespace hvml::resources {
namespace {

constexpr FourCc kType = "test"_cc;
constexpr size_t kFirstReference = 38;  // In the map of a file with one type.

using Contents = std::map<int, Bytes>;

/// What the resources hold in memory, by id.
Contents gLoaded;

// Looks the id up without its type, so a test must not use one id under two types. Asking
// contains() first keeps operator[] from inserting an empty vector, which would pass for a loaded
// resource of no bytes.
std::optional<ByteView> Loaded(const ResourceEntry& entry) {
  return gLoaded.contains(entry.id) ? std::optional<ByteView>(gLoaded[entry.id]) : std::nullopt;
}

ResourceStore Open(MemoryFork& fork) {
  Result<ResourceStore> store = ResourceStore::Open(fork.AsFork());
  REQUIRE(store);
  return *std::move(store);
}

// Takes the fork by value, so the store that reads it back works on a copy.
Contents ContentsOf(MemoryFork fork) {
  ResourceStore store = Open(fork);
  Contents contents;
  for (const ResourceEntry& entry : store.Map().Entries()) contents[entry.id] = StoredData(store, entry).value();
  return contents;
}

// The store learns just the size here and asks for the bytes in WriteBack, so they must be in
// gLoaded by then. The id must exist, because the result of Find is dereferenced unchecked.
Error Change(ResourceStore& store, int16_t id, const Bytes& data) {
  gLoaded[id] = data;
  return store.MarkChanged(*store.Map().Find(kType, id), data.size());
}

uint32_t MapOffset(const Bytes& file) { return LoadBig<uint32_t>(&file[4]); }

// A block is a four-byte length and its data, so the blocks take 104 + 54 + 74 = 232 bytes and the
// map starts at 256 + 232 = 488.
MemoryFork ThreeResources() {
  return {
      BuildResourceFile({{kType, 1, Bytes(100, 1), "one"}, {kType, 2, Bytes(50, 2), "two"}, {kType, 3, Bytes(70, 3)}})};
}

TEST_CASE("any series of edits leaves what a plain model holds") {
  // The fixed seed makes the same edits on each run, so a failure can be repeated.
  std::mt19937 random(1);
  MemoryFork fork;
  REQUIRE(ResourceStore::Create(fork.AsFork()) == Error::kNone);
  Contents model;
  std::map<int, std::string> names;

  for (int session = 0; session < 300; ++session) {
    gLoaded.clear();
    ResourceStore store = Open(fork);
    for (int edits = random() % 8; edits > 0; --edits) {
      const int16_t id = random() % 12;
      // The id settles the type, which lets the model, the names and gLoaded be keyed by id alone.
      const FourCc type = kType + id % 3;
      const Bytes data(random() % 200, static_cast<uint8_t>(random()));
      const std::string name(random() % 4, 'a' + id);
      ResourceEntry* entry = store.Map().Find(type, id);
      if (!entry) {
        REQUIRE(store.Add(type, id, names[id] = name, data.size()));
        model[id] = gLoaded[id] = data;
        continue;
      }

      CHECK(store.Map().NameOf(*entry) == names[id]);
      // While an entry is marked changed, its current data are in gLoaded and the fork's copy is
      // out of date.
      const bool isStored = !(entry->attributes & kResourceChanged);
      switch (random() % 6) {
        case 0:
          store.Remove(*entry);
          model.erase(id);
          break;
        case 1: store.Rename(*entry, id, names[id] = name); break;
        // Marking leaves the bytes in memory until WriteBack, whereas WriteData below hands them
        // to the store at once.
        case 2: store.MarkChanged(*entry, (model[id] = gLoaded[id] = data).size()); break;
        case 3: store.WriteData(*entry, model[id] = gLoaded[id] = data); break;
        case 4:
          // Resizing acts on the stored data, so it would not match the model for an entry whose
          // new data are still in memory.
          if (!isStored) break;
          store.SetDataSize(*entry, data.size());
          // Growing a vector appends zeros, so the store must also yield zeros for the bytes it
          // adds.
          model[id].resize(data.size());
          break;
        default: store.WriteBack(Loaded);
      }
    }
    REQUIRE(store.WriteBack(Loaded) == Error::kNone);
    // Comparing after each session pins a loss to the few edits just made.
    REQUIRE(ContentsOf(fork) == model);
  }
}

TEST_CASE("a shrunken resource stays in place until the blocks are packed") {
  MemoryFork fork = ThreeResources();
  const size_t size = fork.bytes.size();
  ResourceStore store = Open(fork);
  Change(store, 1, Bytes(60, 9));
  store.WriteBack(Loaded);
  CHECK(fork.bytes.size() == size);
  CHECK(Open(fork).Map().attributes == 0);

  store.Remove(*store.Map().Find(kType, 2));
  store.WriteBack(Loaded);
  // Resource 1 now takes 4 + 60 bytes and resource 3 follows it directly with 4 + 70.
  CHECK(MapOffset(fork.bytes) == 256 + 64 + 74);
  // Gone are the 40 bytes that resource 1 gave up, the 54-byte block of resource 2, its 12-byte
  // reference, and its name with the length byte.
  CHECK(fork.bytes.size() == size - 40 - 54 - 12 - 4);
}

TEST_CASE("whichever write fails, it is reported and a second try saves everything") {
  const Contents expected = {{1, Bytes(130, 9)}, {2, Bytes(50, 2)}, {3, Bytes(70, 3)}};
  int failures = 0;
  // Pass n makes the nth write fail. The loop ends with the first save that finishes before its
  // countdown does, and that pass adds nothing to failures.
  for (bool failed = true; failed; failures += failed) {
    MemoryFork fork = ThreeResources();
    ResourceStore store = Open(fork);
    Change(store, 1, expected.at(1));
    fork.writesUntilFailure = failures + 1;
    failed = Failed(store.WriteBack(Loaded));
    CHECK(failed == (fork.writesUntilFailure == 0));
    CHECK(store.WriteBack(Loaded) == Error::kNone);
    CHECK(ContentsOf(fork) == expected);
  }
  CHECK(failures > 5);
}

TEST_CASE("a full disk leaves the file as it was") {
  MemoryFork fork = ThreeResources();
  const Contents before = ContentsOf(fork);
  ResourceStore store = Open(fork);
  // The longer resource 1 needs a block of 4 + 101 = 105 bytes, which fits in 110, so the change
  // is accepted; the save as a whole does not fit and must be refused without harm to the old
  // contents.
  fork.capacity = fork.bytes.size() + 110;
  CHECK(store.Add(kType, 4, "", 200).error() == Error::kDiskFull);
  CHECK(Change(store, 1, Bytes(101, 9)) == Error::kNone);
  CHECK(store.WriteBack(Loaded) == Error::kDiskFull);
  CHECK(ContentsOf(fork) == before);
}

TEST_CASE("entries that share a block or a name part without loss") {
  MemoryFork fork = ThreeResources();
  uint8_t* second = &fork.bytes[MapOffset(fork.bytes) + kFirstReference + 12];
  // Clears the name offset, the attributes and the three-byte data offset in the second reference.
  // Resource 2 then shares the name "one" and the 100-byte block with resource 1.
  std::fill(second + 2, second + 8, 0);

  ResourceStore store = Open(fork);
  Change(store, 1, Bytes(10, 9));
  store.Rename(*store.Map().Find(kType, 1), 1, "");
  store.WriteBack(Loaded);
  CHECK(ContentsOf(fork) == Contents{{1, Bytes(10, 9)}, {2, Bytes(100, 1)}, {3, Bytes(70, 3)}});
  CHECK(Open(fork).Map().FindNamed(kType, "ONE")->id == 2);
}

TEST_CASE("a map before the data ends up behind it") {
  const Bytes usual = ThreeResources().bytes;
  const ByteView data = ByteView(usual).first(MapOffset(usual)).subspan(256);
  const ByteView map = ByteView(usual).subspan(MapOffset(usual));
  // The header holds the data offset, the map offset and the two lengths. Here the map comes at 16
  // and the data directly after it.
  MemoryFork fork = {
      BigEndian().U32(16 + map.size()).U32(16).U32(data.size()).U32(map.size()).Raw(map).Raw(data).bytes};

  ResourceStore store = Open(fork);
  store.Remove(*store.Map().Find(kType, 1));
  store.WriteBack(Loaded);
  CHECK(ContentsOf(fork) == Contents{{2, Bytes(50, 2)}, {3, Bytes(70, 3)}});
}

TEST_CASE("a forged map is refused, but a forged name is only dropped") {
  // Offsets count from the start of the map. The reference list normally lies 10 bytes into the
  // type list, past the count and one 8-byte entry, so 2 makes it overlap that entry. A name
  // offset of 1 lands on the "o" of "one", which read as a length is 111, far more than the list
  // holds.
  const struct {
    size_t at;
    uint16_t word;
    bool opens;
  } forgeries[] = {
      {24, 0x7000, false},                  // The type list's offset
      {26, 0x7000, false},                  // The name list's offset
      {28, 0x0100, false},                  // The number of types
      {34, 0x0100, false},                  // The number of resources
      {36, 2, false},                       // A reference list inside the type list
      {kFirstReference + 2, 0x7000, true},  // A name's offset
      {kFirstReference + 2, 1, true},       // A name's length
  };
  for (const auto& forgery : forgeries) {
    CAPTURE(forgery.at);
    MemoryFork fork = ThreeResources();
    StoreBig<uint16_t>(&fork.bytes[MapOffset(fork.bytes) + forgery.at], forgery.word);
    Result<ResourceStore> store = ResourceStore::Open(fork.AsFork());
    CHECK(store.error() == (forgery.opens ? Error::kNone : Error::kResourceFileNotFound));
    if (store) CHECK(store->Map().NameOf(store->Map().Entries()[0]).empty());
  }
}

TEST_CASE("edits stop where the stored offsets would not reach") {
  ResourceMap many;
  while (many.Add(kType, 0, "")) {
  }
  // The name list follows the references and its offset has 16 bits: 38 + 5458 * 12 = 65534 still
  // fits, one more reference does not.
  CHECK(many.Entries().size() == (0xFFFF - kFirstReference) / 12);

  ResourceMap named;
  while (named.Add(kType, 0, std::string(255, 'n'))) {
  }
  // A name of 255 characters takes 256 bytes with its length, so the 256th starts at 65280 and a
  // 257th would start at 65536, past 16 bits.
  CHECK(named.Entries().size() == 256);

  MemoryFork fork = ThreeResources();
  ResourceStore store = Open(fork);
  CHECK(store.Add(kType, 4, "", 0xFFFF00).error() == Error::kEndOfFile);
  CHECK(store.SetDataSize(*store.Map().Find(kType, 1), 0xFFFFFE) == Error::kNone);
  // Resource 1 with its length now takes 0x1000002 bytes. A reference has three bytes for a data
  // offset, so resource 2, which outgrows its block, cannot be placed behind it.
  CHECK(store.SetDataSize(*store.Map().Find(kType, 2), 500) == Error::kEndOfFile);
}

}  // namespace
}  // namespace hvml::resources
