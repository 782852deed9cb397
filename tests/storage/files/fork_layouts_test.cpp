/*
 * Checks how forks are located, using paths and bytes built in memory instead of files on disk.
 * The cases cover the path derived for each layout, the directory at the end of a file, the header
 * of a container and the header of the resource fork itself. The locating calls get the file's
 * size apart from its bytes, so a case can claim a size that differs from the bytes it passes.
 */
#include "harness/resource_files.h"
#include "storage/files/embedded_forks.h"

namespace hvml::files {
namespace {

// The minimum keeps last() within a file shorter than the directory. The view refers to file's
// bytes and must not outlive them.
ByteView Tail(const Bytes& file) { return ByteView(file).last(std::min<size_t>(file.size(), kForkDirectoryBytes)); }

Result<ForkExtent> InTrailer(const Bytes& file, ForkKind kind = ForkKind::kResource) {
  return LocateTrailerFork(Tail(file), file.size(), kind);
}

Bytes WithTrailer(const BigEndian& entries, std::string_view signature = "mkHalvorine\xAA") {
  return BigEndian().Zeros(100).Raw(entries.bytes).Text(signature).bytes;
}

// A point in a folder's name is no extension. With a folder in front, the long ".backup" is kept
// and .hvr is added; the bare name has it replaced.
TEST_CASE("a sibling replaces only a short extension") {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\m\\movie.mov", "C:\\m\\movie.hvr"},
      {"C:\\m\\notes.backup", "C:\\m\\notes.backup.hvr"},
      {"C:\\m.d\\file", "C:\\m.d\\file.hvr"},
      {"notes.backup", "notes.hvr"},
      {"notes", "notes.hvr"},
  };
  for (const auto& [path, sibling] : cases) CHECK(*BuildForkPath(path, ForkLayoutCode::kSibling) == sibling);

  CHECK(*BuildForkPath("clip", ForkLayoutCode::kSiblingContainer) == "./%clip");
  CHECK(*BuildForkPath("C:\\clip", ForkLayoutCode::kAlternateStream) == "C:\\clip:AFP_Resource");
  // 3 + 247 characters and ".hvr" make 254, which still fits; one more makes 255 and is refused.
  CHECK(BuildForkPath("C:\\" + std::string(247, 'x'), ForkLayoutCode::kSibling).error() == Error::kNone);
  CHECK(BuildForkPath("C:\\" + std::string(248, 'x'), ForkLayoutCode::kSibling).error() == Error::kPathTooLong);
}

TEST_CASE("trailers") {
  // An entry is a kind, an offset and a length. Without a data entry, the data fork runs from 0 to
  // the end of the resource entry, 10 + 20 = 30.
  const BigEndian resourceOnly = BigEndian().U32("rsrc"_cc).U32(10).U32(20);
  CHECK(*InTrailer(WithTrailer(resourceOnly, "MKHALVORINE\xAA")) == ForkExtent{10, 20});
  CHECK(*InTrailer(WithTrailer(resourceOnly), ForkKind::kData) == ForkExtent{0, 30});
  CHECK(InTrailer(WithTrailer(resourceOnly, "mkHalvorine!")).error() == Error::kBadForkTrailer);
  CHECK(InTrailer(WithTrailer(BigEndian().U32("data"_cc).U32(0).U32(1))).error() == Error::kForkNotInTrailer);
  // In 32 bits, 16 plus 0xFFFFFFF8 would wrap to 8 and seem to fit, so the sum must be formed in a
  // wider type.
  CHECK(InTrailer(WithTrailer(BigEndian().U32("rsrc"_cc).U32(16).U32(-8))).error() == Error::kForkPastEndOfFile);

  BigEndian tooMany = resourceOnly;
  for (int i = 0; i < 41; ++i) tooMany.U32("junk"_cc).U32(0).U32(0);
  CHECK(InTrailer(WithTrailer(tooMany)).error() == Error::kBadForkTrailer);
}

TEST_CASE("containers") {
  const Bytes data(5);
  const Bytes both = BuildContainerFile(&data, Bytes(20));
  CHECK(*LocateContainerFork(both, both.size(), ForkKind::kData) == ForkExtent{70, 5});
  // With a file size of 60, the 20-byte fork at 50 is cut to 10 bytes.
  CHECK(*LocateContainerFork(both, 60, ForkKind::kResource) == ForkExtent{50, 10});
  CHECK(LocateContainerFork(ByteView(both).first(25), 25, ForkKind::kData).error() == Error::kBadForkContainer);

  const Bytes resourceOnly = BuildContainerFile(nullptr, Bytes(20));
  CHECK(!IsTwoForkContainer(resourceOnly));
  CHECK(LocateContainerFork(resourceOnly, 58, ForkKind::kData).error() == Error::kWrongContainerKind);

  // The count claims 1000 entries but only 486 bytes follow, so the search must stop where the
  // bytes do.
  const Bytes boastful = BigEndian().U32(0x00051600).Zeros(20).U16(1000).Zeros(486).bytes;
  CHECK(LocateContainerFork(boastful, 100'000, ForkKind::kResource).error() == Error::kForkNotInContainer);
}

TEST_CASE("a resource header must describe its fork") {
  const auto passes = [](ResourceForkHeader h) {
    return !!ValidateResourceHeader(
        100, BigEndian().U32(h.dataOffset).U32(h.mapOffset).U32(h.dataLength).U32(h.mapLength).bytes);
  };
  // Either part may come first: 16 + 54 = 70 and 70 + 30 = 100, or the map first, ending at 46.
  // The refused ones overlap the map by a byte, start inside the 16-byte header, end at 101, or
  // wrap around in 32 bits.
  CHECK(passes({16, 70, 54, 30}));
  CHECK(passes({46, 16, 54, 30}));
  CHECK(!passes({45, 16, 54, 30}));
  CHECK(!passes({15, 70, 54, 30}));
  CHECK(!passes({16, 71, 54, 30}));
  CHECK(!passes({16, 70, 0xFFFFFFF8, 30}));
}

}  // namespace
}  // namespace hvml::files
