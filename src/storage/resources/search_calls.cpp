// The calls that find, count and list resources.
#include <bitset>

#include "core/text/strings.h"
#include "hvml/imaging.h"
#include "storage/resources/calls.h"
#include "storage/resources/loading.h"
#include "support/checked.h"

namespace hvml::resources {
namespace {

/// Lower ids are the library's own.
constexpr int kFirstUnreservedId = 128;
/// A generator whose seed is 0 never gives anything else.
constexpr int kMaxRandomDraws = 64;

/// The first resource of `type` that `matches`, going down through the files.
template <typename Predicate>
std::optional<Resource> FindOfType(ResourceFiles files, FourCc type, Predicate matches) {
  // The result points into the file's map, so it must be used before an entry is added or removed
  // there.
  for (const auto& file : files) {
    for (ResourceEntry& entry : file->store.Map().Entries()) {
      if (entry.type == type && matches(entry)) return Resource{file.get(), &entry};
    }
  }
  return std::nullopt;
}

template <typename Action>
void ForEachOfType(ResourceFiles files, FourCc type, Action action) {
  // Answering false for each entry keeps the search from stopping, so it visits them all and its
  // result is of no use.
  FindOfType(files, type, [&](const ResourceEntry& entry) {
    action(entry);
    return false;
  });
}

// Each type appears once, in the order it is first met. Counting types and looking one up by index
// both use this list, so their numbering agrees.
Result<Buffer<FourCc>> CollectTypes(ResourceFiles files) {
  Buffer<FourCc> types;
  for (const auto& file : files) {
    for (const ResourceEntry& entry : file->store.Map().Entries()) {
      if (std::ranges::find(types, entry.type) == types.end() && !types.Push(entry.type)) return Error::kOutOfMemory;
    }
  }
  return types;
}

}  // namespace

Result<Handle> FindResourceByTypeId(Depth depth, FourCc type, int16_t id) {
  for (const auto& file : FilesToSearch(depth)) {
    if (ResourceEntry* entry = file->store.Map().Find(type, id)) return HandleOfResource({file.get(), entry});
  }
  // A miss by id is a null handle without an error, unlike a miss by name or index.
  return Handle(nullptr);
}

Result<Handle> FindResourceByTypeName(Depth depth, FourCc type, const PString* name) {
  if (!name) return Error::kResourceNotFound;
  for (const auto& file : FilesToSearch(depth)) {
    ResourceEntry* entry = file->store.Map().FindNamed(type, core::TextOfStringOrLiteral(*name));
    if (entry) return HandleOfResource({file.get(), entry});
  }
  return Error::kResourceNotFound;
}

Result<Handle> FindResourceByTypeIndex(Depth depth, FourCc type, int16_t index) {
  int seen = 0;
  // Indexes start at 1 and run on through the files: with 2 of the type in the first file and 3 in
  // the second, index 4 is the second file's second. The count moves only for entries of the type,
  // and an index of 0 or less matches none.
  const auto resource = FindOfType(FilesToList(depth), type, [&](const ResourceEntry&) { return ++seen == index; });
  return resource ? HandleOfResource(*resource) : Error::kResourceNotFound;
}

Result<int16_t> CountResourcesOfType(Depth depth, FourCc type) {
  int count = 0;
  ForEachOfType(FilesToList(depth), type, [&](const ResourceEntry&) { ++count; });
  if (count == 0) return Error::kResourceNotFound;
  // A count of 40000 is answered as 32767 instead of wrapping to a negative number.
  return Saturate<int16_t>(count);
}

Result<int16_t> CountResourceTypes(Depth depth) {
  return Saturate<int16_t>(TRY(CollectTypes(FilesToList(depth))).size());
}

Error ResourceTypeAtIndex(Depth depth, FourCc* type, int16_t index) {
  if (!type) return Error::kBadParameter;
  *type = 0;
  const Buffer<FourCc> types = TRY(CollectTypes(FilesToList(depth)));
  // An index out of range is no error; the caller gets type 0, set above before anything could
  // fail.
  if (index >= 1 && std::cmp_less_equal(index, types.size())) *type = types[index - 1];
  return Error::kNone;
}

Result<int16_t> UniqueResourceId(Depth depth, FourCc type) {
  std::bitset<INT16_MAX + 1> taken;
  ForEachOfType(FilesToList(depth), type, [&](const ResourceEntry& entry) {
    // Negative ids are never handed out, and would index outside the set.
    if (entry.id >= 0) taken[entry.id] = true;
  });

  for (int draws = 0; draws < kMaxRandomDraws; ++draws) {
    // The lower bound is tested first, so a negative draw never reaches the set.
    if (const int16_t id = NextRandomNumber(); id >= kFirstUnreservedId && !taken[id]) return id;
  }
  // When no draw hits, the lowest free id is taken: with 128 and 129 in use, that is 130. The
  // counter is an int because an int16_t could not pass INT16_MAX to end the loop.
  for (int id = kFirstUnreservedId; id <= INT16_MAX; ++id) {
    if (!taken[id]) return static_cast<int16_t>(id);
  }
  return Error::kCannotAddResource;
}

}  // namespace hvml::resources
