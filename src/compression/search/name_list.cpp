/*
 * Builds the list of compressors in a single block, a header followed by its entries.
 * MakeCodecNameList collects the components, sizes the block by their number and fills in names;
 * an owner disposes of the half-made list if a step fails. DisposeCodecNameList releases the
 * component names before the block that refers to them.
 */
#include "compression/search/name_list.h"

#include <vector>

#include "compression/search/codec_search.h"
#include "core/handles.h"
#include "hvml/codecs.h"
#include "hvml/components.h"
#include "support/byte_order.h"

namespace hvml::compression {
namespace {

struct Compressor {
  Component component;
  FourCc type;
};

// Unless every component is wanted, one is skipped when its type equals that of the last one kept.
// Only neighbours are compared: types A, A, B, A give A, B, A.
std::vector<Compressor> FindCompressors(bool everyComponent) {
  constexpr CodecFilter kAll = {.codecType = 0, .side = CodecSide::kCompressor};
  std::vector<Compressor> found;
  for (Component codec = Component::kNone; (codec = NextCodec(codec, kAll)) != Component::kNone;) {
    ComponentKey key{};
    DescribeComponent(codec, &key, nullptr, nullptr, nullptr);
    if (everyComponent || found.empty() || found.back().type != key.subtype) found.push_back({codec, key.subtype});
  }
  return found;
}

BoundedPString<31> CodecNameOf(const Compressor& compressor) {
  CodecInfoRecord info{};
  if (!Failed(DescribeCodec(compressor.component, &info))) return info.codecName;

  // A codec that cannot describe itself is listed under the four characters of its type, stored
  // big-endian so that they read in their usual order.
  char characters[sizeof(FourCc)];
  StoreBig<FourCc>(characters, compressor.type);
  return BoundedPString<31>::From({characters, sizeof characters});
}

/// Null for a component without a name.
Result<Handle> CopyComponentName(Component component) {
  OwnedHandle name(AllocateHandle(0));
  if (!name) return Error::kOutOfMemory;
  DescribeComponent(component, nullptr, name.Get(), nullptr, nullptr);
  // When the name is empty, the owner releases the unused handle on return.
  return BytesOf(name.Get()).empty() ? Handle(nullptr) : name.Take();
}

}  // namespace

Error MakeCodecNameList(CodecNameList** list, uint16_t everyComponent) {
  if (!list) return Error::kBadParameter;
  *list = nullptr;

  const std::vector<Compressor> compressors = FindCompressors(everyComponent);
  // The block must start cleared: if a name cannot be copied midway, disposal walks all the
  // counted entries and skips those whose name handle is still null.
  void* block = AllocateClearedPointer(sizeof(CodecNameList) + compressors.size() * sizeof(CodecNameEntry));
  Owned<CodecNameList*, DisposeCodecNameList> made(static_cast<CodecNameList*>(block));
  if (!made) return Error::kOutOfMemory;
  made.Get()->count = static_cast<int16_t>(compressors.size());

  CodecNameEntry* entry = made.Get()->Entries().data();
  for (const Compressor& compressor : compressors) {
    entry->codecType = compressor.type;
    entry->name = CodecNameOf(compressor);
    if (everyComponent) {
      entry->component = compressor.component;
      entry->componentName = TRY(CopyComponentName(compressor.component));
    }
    ++entry;
  }
  *list = made.Take();
  return Error::kNone;
}

Error DisposeCodecNameList(CodecNameList* list) {
  if (!list) return Error::kBadParameter;
  for (const CodecNameEntry& entry : list->Entries()) {
    if (const Handle name = entry.componentName) ReleaseHandle(name);
  }
  ReleasePointer(list);
  return Error::kNone;
}

}  // namespace hvml::compression
