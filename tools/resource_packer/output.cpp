// The files that the packer writes.
#include "package.h"
#include "support/byte_writer.h"

namespace hvml::packer {
namespace {

constexpr size_t kHeaderBytes = 16;
constexpr size_t kDataOffset = 256;
constexpr size_t kTypeListOffset = 28;
constexpr size_t kTypeCountBytes = 2;
constexpr size_t kTypeEntryBytes = 8;
constexpr uint16_t kNoName = 0xFFFF;
constexpr size_t kMaxDataBytes = 1 << 24;
constexpr size_t kMaxMapBytes = INT16_MAX;

/// The parts of a resource file, which grow side by side.
struct Sections {
  ByteWriter data;
  ByteWriter types;
  ByteWriter references;
  ByteWriter names;

  void Add(const Resource& resource) {
    references.I16(resource.id);
    references.U16(resource.name ? names.Size() : kNoName);
    references.U8(resource.attributes);
    references.U24(data.Size());
    references.U32(0);  // handle
    if (resource.name) names.PString(*resource.name);
    data.U32(resource.data.size());
    data.Bytes(resource.data);
  }
};

Sections MakeSections(const Package& package) {
  std::map<FourCc, std::vector<const Resource*>> byType;
  for (const Resource& resource : package.resources) byType[resource.type].push_back(&resource);

  Sections sections;
  const size_t firstReference = kTypeCountBytes + byType.size() * kTypeEntryBytes;
  sections.types.U16(byType.size() - 1);
  for (const auto& [type, resources] : byType) {
    sections.types.FourCc(type);
    sections.types.U16(resources.size() - 1);
    sections.types.U16(firstReference + sections.references.Size());
    for (const Resource* resource : resources) sections.Add(*resource);
  }
  return sections;
}

}  // namespace

std::string MakeResourceFile(const Package& package) {
  const Sections sections = MakeSections(package);
  const size_t nameListOffset = kTypeListOffset + sections.types.Size() + sections.references.Size();
  const size_t mapBytes = nameListOffset + sections.names.Size();
  const size_t dataBytes = sections.data.Size();
  if (dataBytes >= kMaxDataBytes || mapBytes > kMaxMapBytes) Fail("too much for one resource file");

  ByteWriter file;
  const auto writeHeader = [&] {
    for (const size_t word : {kDataOffset, kDataOffset + dataBytes, dataBytes, mapBytes}) file.U32(word);
  };
  writeHeader();
  file.Zeros(kDataOffset - kHeaderBytes);
  file.Bytes(sections.data.Written());

  writeHeader();
  file.U32(0);  // next map
  file.U16(0);  // reference number
  file.U16(0);  // attributes
  file.U16(kTypeListOffset);
  file.U16(nameListOffset);
  file.Bytes(sections.types.Written());
  file.Bytes(sections.references.Written());
  file.Bytes(sections.names.Written());
  return std::string(AsText(file.Written()));
}

std::string MakeExportList(const Package& package) {
  std::string list = "EXPORTS\n";
  for (const std::string& name : package.exports) list += "  " + name + "\n";
  return list;
}

std::string MakeForkTrailer(size_t moduleBytes, size_t resourceFileBytes) {
  ByteWriter trailer;
  const auto writeEntry = [&](FourCc kind, size_t offset, size_t length) {
    trailer.FourCc(kind);
    trailer.U32(offset);
    trailer.U32(length);
  };
  writeEntry(0, 0, 0);  // The list is read backwards, and ends here.
  writeEntry("data"_cc, 0, moduleBytes);
  writeEntry("rsrc"_cc, moduleBytes, resourceFileBytes);
  trailer.Bytes(AsBytes("mkHalvorine\xAA"));
  return std::string(AsText(trailer.Written()));
}

}  // namespace hvml::packer
