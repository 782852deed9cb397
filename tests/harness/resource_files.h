// Resource files and the two formats that embed a fork, built by hand.
#pragma once

#include <map>
#include <string>

#include "harness/test.h"
#include "hvml/components.h"
#include "hvml/sound_headers.h"
#include "support/byte_order.h"
#include "support/bytes.h"

namespace hvml {

/// Big-endian fields, one after the other: `BigEndian().U16(1).Text("abc").bytes`.
struct BigEndian {
  BigEndian& U8(uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  BigEndian& U16(uint32_t value) { return U8(value >> 8).U8(value); }
  BigEndian& U32(uint32_t value) { return U16(value >> 16).U16(value); }
  BigEndian& Raw(ByteView more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  BigEndian& Text(std::string_view text) { return Raw(AsBytes(text)); }
  BigEndian& Zeros(size_t count) { return Raw(Bytes(count)); }

  Bytes bytes;
};

/// The start of a stored 'snd ' resource that plays the sampled sound of the header that follows, at 20.
inline BigEndian StoredSoundHead() {
  constexpr uint16_t kPlayStoredBuffer = kPlayBufferCommand | kDataOffsetCommandFlag;
  return BigEndian().U16(1).U16(1).U16(kSampledSoundSynthesizer).U32(0).U16(1).U16(kPlayStoredBuffer).U16(0).U32(20);
}

/// A rectangle as resources store it: top, left, bottom and right.
inline BigEndian StoredRect(const Rect& r) { return BigEndian().U16(r.top).U16(r.left).U16(r.bottom).U16(r.right); }

struct TestResource {
  FourCc type;
  int16_t id;
  Bytes data;
  std::string name = {};
  uint8_t attributes = 0;
};

/// A 'thga' resource that registers `component` as an alias of the first component of type `target`. It names no name,
/// information or icon.
inline Bytes AliasRegistration(const ComponentKey& component, FourCc target) {
  constexpr size_t kFlagsMaskAndResourceRefs = 4 + 6 + 3 * 6;
  return BigEndian()
      .U32(component.type)
      .U32(component.subtype)
      .U32(component.manufacturer)
      .U32(component.flags)
      .Zeros(kFlagsMaskAndResourceRefs)
      .U32(target)
      .Zeros(sizeof(ComponentKey) - sizeof target)
      .bytes;
}

/// The data area starts at 256 with the blocks in order of type, then as given; the map follows it.
inline Bytes BuildResourceFile(const std::vector<TestResource>& resources) {
  std::map<FourCc, std::vector<TestResource>> byType;
  for (const TestResource& resource : resources) byType[resource.type].push_back(resource);

  BigEndian data, types, references, names;
  const size_t typeListBytes = 2 + 8 * byType.size();
  types.U16(byType.size() - 1);
  for (const auto& [type, ofType] : byType) {
    types.U32(type).U16(ofType.size() - 1).U16(typeListBytes + references.bytes.size());
    for (const TestResource& resource : ofType) {
      references.U16(resource.id).U16(resource.name.empty() ? 0xFFFF : names.bytes.size());
      references.U32(uint32_t{resource.attributes} << 24 | data.bytes.size()).U32(0);
      if (!resource.name.empty()) names.U8(resource.name.size()).Text(resource.name);
      data.U32(resource.data.size()).Raw(resource.data);
    }
  }

  BigEndian map;
  map.Zeros(24).U16(28).U16(28 + typeListBytes + references.bytes.size());
  map.Raw(types.bytes).Raw(references.bytes).Raw(names.bytes);

  BigEndian file;
  file.U32(256).U32(256 + data.bytes.size()).U32(data.bytes.size()).U32(map.bytes.size());
  return file.Zeros(240).Raw(data.bytes).Raw(map.bytes).bytes;
}

/// Both forks and the trailer that lists them.
inline Bytes BuildTrailerFile(const Bytes& data, const Bytes& resources) {
  BigEndian file;
  file.Raw(data).Raw(resources).Zeros(12);
  file.U32("data"_cc).U32(0).U32(data.size());
  file.U32("rsrc"_cc).U32(data.size()).U32(resources.size());
  return file.Text("mkHalvorine\xAA").bytes;
}

/// A container of both forks or, without data, of the resource fork alone.
inline Bytes BuildContainerFile(const Bytes* data, const Bytes& resources) {
  const size_t count = data ? 2 : 1;
  const size_t start = 26 + 12 * count;
  BigEndian file;
  file.U32(data ? 0x00051600 : 0x00051607).Zeros(20).U16(count);
  file.U32(2).U32(start).U32(resources.size());
  if (data) file.U32(1).U32(start + resources.size()).U32(data->size());
  return file.Raw(resources).Raw(data ? *data : Bytes()).bytes;
}

}  // namespace hvml
