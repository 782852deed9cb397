/*
 * Tests the generic media handler both directly and beneath the Painter handler, which is built on
 * it. The fixture's Studio builds tracks from hand-made samples, and Show moves the movie to a
 * time and services it once. Results are read from the screen's pixels, from Painter's shared
 * notes or from the flattened movie.
 */
#include "components/generic/fixture.h"
#include "hvml/media_handler_samples.h"

namespace hvml {
namespace {

// Low byte first, so 64 becomes {0x40, 0x00}.
Bytes HostShort(int value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

TEST_CASE_FIXTURE(Studio, "a derived handler draws each sample once, within its track") {
  Painter::Register();
  SetTrackDimensions(AddTrack(Painter::kType, {{{1}}, {{2}}}), 16 * kFixedOne, 16 * kFixedOne);
  Show(0);
  // Painter fills 1000 by 1000, yet column 16 stays black because the track is 16 wide.
  CHECK(screen.Rgb(15, 15) == kGreen);
  CHECK(screen.Rgb(16, 15) == 0);
  Show(50);
  CHECK(Painter::notes.renders == 1);
  Show(150);
  // The samples end here, so nothing is drawn and the count stays at 2.
  Show(200);
  CHECK(Painter::notes.renders == 2);
}

TEST_CASE_FIXTURE(Studio, "a transfer mode is applied by way of an offscreen world") {
  AddNumberedTrack(movie, {.box = RectOfSize(64, 32), .color = kWhite});
  // The second sample is no key frame: it moves sprite 7 to (30, 20) and takes the rest from the
  // first.
  const Track track = AddSpriteTrack({{KeyFrameBytes()}, {ContainerOf({SpriteAtom(7, {Place(30, 20)})}), 100, false}});
  SetTrackLayer(track, -1);
  constexpr RgbColor kKey = {0, 0, 0xFFFF};
  // The key is the sprite track's own blue background, so the white track behind it shows wherever
  // no sprite is.
  Must(media_handler::SetTransferMode(HandlerOf(track), kModeTransparent, &kKey));
  Show(100);
  CHECK(screen.Rgb(32, 22) == kRed);
  Show(0);
  CHECK(screen.Rgb(2, 22) == kGreen);
  CHECK(screen.Rgb(32, 22) == kWhite);

  // Copy mode has no key, and the same pixel now shows the blue background.
  Must(media_handler::SetTransferMode(HandlerOf(track), kModeCopy, nullptr));
  Show(0);
  CHECK(screen.Rgb(32, 22) == kBlue);
}

TEST_CASE_FIXTURE(Studio, "mode, balance and the derived handler's information are stored with the movie") {
  const ComponentInstance handler = HandlerOf(AddTrack(kGenericMediaType, {{{1}}}));
  constexpr RgbColor kColor = {1, 2, 3};
  Must(media_handler::SetTransferMode(handler, kModeBlend, &kColor));
  Must(media_handler::SetBalance(handler, -5));
  Must(media_handler::StoreMediaInfo(handler, HandleOf({9, 8}).Get()));
  const OwnedHandle stored(AllocateHandle(0));
  Must(FlattenMovieToHandle(movie, stored.Get()));
  // The shorts after the first two are the mode, the three parts of the colour and the balance.
  const Bytes header = AtomOf("gmhd", {AtomOf("gmin", {Shorts({0, 0, 32, 1, 2, 3, -5, 0})}), AtomOf("gnrc", {{9, 8}})});
  CHECK(!std::ranges::search(BytesOf(stored.Get()), header).empty());

  Owned<Movie, DisposeMovie> copy;
  Must(NewMovieFromHandle(copy.Out(), stored.Get(), 0, nullptr));
  // Storing the loaded copy again shows that the values were read back and not just written.
  Must(FlattenMovieToHandle(copy.Get(), stored.Get()));
  CHECK(!std::ranges::search(BytesOf(stored.Get()), header).empty());
}

TEST_CASE_FIXTURE(Studio, "a modifier track's samples reach all its receivers, until it ends") {
  Painter::Register();
  const Track loud = AddTrack(Painter::kType, {{{0}, 400}});
  const Track aside = AddTrack(Painter::kType, {{{0}, 400}});
  // The track's own balance, to which it must return when the modifier is gone.
  Must(media_handler::SetBalance(HandlerOf(aside), 7));
  const Track source = AddTrack(kGenericMediaType, {{HostShort(64)}, {HostShort(0)}, {{1}}});
  Feed(source, loud, {InputAtom(1, InputType::kVolume)});
  Feed(source, aside, {InputAtom(1, InputType::kBalance)});

  // A balance of 0 is not announced, and a sample that is too short changes nothing.
  const int expected[][3] = {{0, 64, 64}, {100, 0, 64}, {200, 0, 64}, {300, 256, 7}, {0, 64, 64}};
  // At 100 the volume falls to 0 while the balance keeps 64; at 200 a single byte is too short for
  // either. At 300 the source has ended, so full volume and the track's own 7 return, and going
  // back to 0 applies the first sample again.
  for (const auto& [time, volume, balance] : expected) {
    CAPTURE(time);
    Show(time);
    CHECK(Painter::notes.volume == volume);
    CHECK(Painter::notes.balance == balance);
  }
  // Removing the source has the same effect as its end, even at a time that it used to cover.
  DeleteMovieTrack(source);
  Show(0);
  CHECK(Painter::notes.volume == 256);
  CHECK(Painter::notes.balance == 7);
}

TEST_CASE_FIXTURE(Studio, "a chunk stays for as long as any of its samples is lent") {
  const ComponentInstance handler = HandlerOf(AddTrack(kGenericMediaType, {{{1, 2}}, {{3, 4, 5}}}));
  void* data = nullptr;
  int32_t size = 0;
  // Two loans of the same sample, so two returns are needed.
  for (int loan = 0; loan < 2; ++loan) Must(media_handler::BorrowSampleData(handler, 2, &data, &size, nullptr));
  ChunkRecord chunk;
  Handle buffer = nullptr;
  Must(media_handler::LookupSampleChunk(handler, 2, &chunk));
  REQUIRE(media_handler::GetChunkData(handler, chunk.chunk, &buffer, 0) == kChunkLoaded);

  Must(media_handler::ReturnSampleData(handler, 2));
  Must(media_handler::ReleaseChunkHandle(handler, buffer));
  // One loan is still out, so even a forced purge must leave the chunk, and the borrowed pointer,
  // intact.
  Must(media_handler::LoadChunksWithFlags(handler, 1, kLastChunk, kChunksPurge | kChunksForce, nullptr, nullptr));
  REQUIRE(buffer.Data());
  CHECK(std::ranges::equal(ByteView(static_cast<uint8_t*>(data), size), Bytes{3, 4, 5}));
  // The last loan ends, and the purge asked for earlier takes effect now.
  Must(media_handler::ReturnSampleData(handler, 2));
  CHECK(!buffer.Data());
}

}  // namespace
}  // namespace hvml
