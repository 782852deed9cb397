// The input is tried as every kind of fork. If it opens, one resource is edited, and all others must survive that.
#include "storage/resources/memory_fork.h"

namespace hvml::resources {
namespace {

// The 17 bytes after the first three are zero.
constexpr uint8_t kNewData[20] = {1, 2, 3};

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void LookForEmbeddedForks(ByteView file) {
  const auto size = static_cast<int32_t>(file.size());
  for (const auto kind : {files::ForkKind::kData, files::ForkKind::kResource}) {
    for (const auto& fork :
         {files::LocateTrailerFork(file, size, kind), files::LocateContainerFork(file, size, kind)}) {
      // Finding no fork is a good answer; one that is found must lie wholly inside the file.
      Require(!fork || (fork->start >= 0 && fork->length >= 0 && fork->start + fork->length <= size));
    }
  }
}

// Needs at least one entry, which the caller checks. The choice is the file's size, so a file of
// 130 bytes takes case 2, as 130 % 4 = 2.
Error EditFirst(ResourceStore& store, size_t choice) {
  ResourceEntry& first = store.Map().Entries().front();
  switch (choice % 4) {
    case 0: return store.WriteData(first, kNewData);
    // Ends at 3 + 20 = 23, so the part may reach past the end of the present data.
    case 1: return store.WritePart(first, 3, kNewData);
    case 2: return store.SetDataSize(first, 2);
    default: return store.Rename(first, 0, "new name");
  }
}

void EditAndReopen(ByteView file) {
  // This copy is never edited and so keeps the contents that the edited fork is compared with.
  MemoryFork original = {{file.begin(), file.end()}};
  MemoryFork fork = {original.bytes, 1'000'000};
  Result<ResourceStore> before = ResourceStore::Open(original.AsFork());
  Result<ResourceStore> store = ResourceStore::Open(fork.AsFork());
  if (!store || store->Map().Entries().empty() || store->IsReadOnly()) return;
  // A refused edit is a valid outcome, not a finding, and so is a refused write below.
  if (Failed(EditFirst(*store, file.size()))) return;
  if (Failed(store->WriteBack([](const ResourceEntry&) { return std::optional<ByteView>(); }))) return;

  Result<ResourceStore> after = ResourceStore::Open(fork.AsFork());
  Require(after && after->Map().Entries().size() == before->Map().Entries().size());
  // Starts at 1 because entry 0 was edited. The others are matched by position, so writing back
  // must keep their order as well as their number.
  for (size_t i = 1; i < after->Map().Entries().size(); ++i) {
    const ResourceEntry& was = before->Map().Entries()[i];
    const ResourceEntry& is = after->Map().Entries()[i];
    const auto data = StoredData(*before, was);
    Require(was.id == is.id && before->Map().NameOf(was) == after->Map().NameOf(is));
    // Data that could not be read before the edit leaves nothing to compare; data that could must
    // come back equal.
    Require(!data || data == StoredData(*after, is));
  }
}

/// Chance seldom makes a sound header, so the input is also tried behind one: its start as data, the rest as a map.
std::vector<uint8_t> BehindHeader(ByteView bytes) {
  constexpr uint32_t kStart = files::kResourceForkHeaderBytes;
  const auto size = static_cast<uint32_t>(bytes.size());
  // An input of 100 bytes gives 64 bytes of data and a map of 36 right behind them; with 64 bytes
  // or fewer the map is empty.
  const uint32_t dataLength = std::min<uint32_t>(size, 64);
  ByteWriter file;
  files::WriteResourceForkHeader(file, {kStart, kStart + dataLength, dataLength, size - dataLength});
  file.Bytes(bytes);
  return {file.Written().begin(), file.Written().end()};
}

}  // namespace
}  // namespace hvml::resources

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml::resources;
  LookForEmbeddedForks({data, size});
  EditAndReopen({data, size});
  // The raw input is tried first, so seeds that are complete forks work too.
  EditAndReopen(BehindHeader({data, size}));
  return 0;
}
