#include "storage/files/embedded_forks.h"

#include "support/byte_reader.h"
#include "support/text.h"

namespace hvml::files {
namespace {

constexpr std::string_view kTrailerSignature = "mkHalvorine\xAA";
constexpr size_t kTrailerEntryBytes = 12;

constexpr uint32_t kTwoForkMagic = 0x00051600;
constexpr uint32_t kResourceOnlyMagic = 0x00051607;
constexpr size_t kContainerFillerBytes = 20;
constexpr size_t kContainerHeaderBytes = 26;
constexpr size_t kContainerEntryBytes = 12;
constexpr uint32_t kDataForkId = 1;
constexpr uint32_t kResourceForkId = 2;

/// An entry of either format.
struct ListedFork {
  uint32_t tag;
  int64_t offset;
  int64_t length;

  int64_t End() const { return offset + length; }
};

ListedFork ReadListedFork(ByteReader entry) { return {entry.U32(), entry.U32(), entry.U32()}; }

Result<ForkExtent> ExtentWithin(int32_t fileSize, int64_t start, int64_t end) {
  if (end > fileSize) return Error::kForkPastEndOfFile;
  return ForkExtent{static_cast<int32_t>(start), static_cast<int32_t>(end - start)};
}

uint32_t ContainerMagic(ByteView head) { return head.size() < kContainerHeaderBytes ? 0 : ByteReader(head).U32(); }

}  // namespace

bool HasForkTrailer(ByteView tail) {
  return tail.size() >= kTrailerSignature.size() + kTrailerEntryBytes &&
         EqualIgnoringCase(AsText(tail.last(kTrailerSignature.size())), kTrailerSignature);
}

Result<ForkExtent> LocateTrailerFork(ByteView tail, int32_t fileSize, ForkKind kind) {
  if (!HasForkTrailer(tail)) return Error::kBadForkTrailer;

  int64_t firstEnd = INT32_MAX;
  ByteView entries = tail.first(tail.size() - kTrailerSignature.size());
  for (; entries.size() >= kTrailerEntryBytes; entries = entries.first(entries.size() - kTrailerEntryBytes)) {
    const ListedFork fork = ReadListedFork(entries.last(kTrailerEntryBytes));
    if (fork.tag == static_cast<FourCc>(kind)) return ExtentWithin(fileSize, fork.offset, fork.End());
    if (fork.tag == 0) return kind == ForkKind::kData ? ExtentWithin(fileSize, 0, firstEnd) : Error::kForkNotInTrailer;
    firstEnd = std::min(firstEnd, fork.End());
  }
  return Error::kBadForkTrailer;
}

bool IsTwoForkContainer(ByteView head) { return ContainerMagic(head) == kTwoForkMagic; }

Result<ForkExtent> LocateContainerFork(ByteView head, int32_t fileSize, ForkKind kind) {
  const uint32_t magic = ContainerMagic(head);
  if (magic != kTwoForkMagic && magic != kResourceOnlyMagic) return Error::kBadForkContainer;
  if (kind == ForkKind::kData && magic != kTwoForkMagic) return Error::kWrongContainerKind;

  const uint32_t wanted = kind == ForkKind::kData ? kDataForkId : kResourceForkId;
  ByteReader reader(head);
  reader.Skip(sizeof magic + kContainerFillerBytes);
  for (int count = reader.U16(); count > 0 && reader.Holds(1, kContainerEntryBytes); --count) {
    const ListedFork fork = ReadListedFork(reader.Slice(kContainerEntryBytes));
    if (fork.tag != wanted) continue;
    return ExtentWithin(fileSize, std::min<int64_t>(fork.offset, fileSize), std::min<int64_t>(fork.End(), fileSize));
  }
  return Error::kForkNotInContainer;
}

Result<ResourceForkHeader> ValidateResourceHeader(int32_t forkLength, ByteView bytes) {
  ByteReader reader(bytes);
  const ResourceForkHeader header = {reader.U32(), reader.U32(), reader.U32(), reader.U32()};
  const int64_t dataEnd = int64_t{header.dataOffset} + header.dataLength;
  const int64_t mapEnd = int64_t{header.mapOffset} + header.mapLength;

  const bool clearsHeader = std::min(header.dataOffset, header.mapOffset) >= kResourceForkHeaderBytes;
  const bool fitsFork = std::max(dataEnd, mapEnd) <= forkLength;
  const bool mapRunsIntoData = header.mapOffset < header.dataOffset && header.dataOffset < mapEnd;
  if (!reader.Ok() || !clearsHeader || !fitsFork || mapRunsIntoData) return Error::kResourceFileNotFound;
  return header;
}

void WriteResourceForkHeader(ByteWriter& writer, const ResourceForkHeader& header) {
  for (const uint32_t word : {header.dataOffset, header.mapOffset, header.dataLength, header.mapLength}) {
    writer.U32(word);
  }
}

}  // namespace hvml::files
