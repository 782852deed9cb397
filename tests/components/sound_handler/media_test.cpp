/*
 * Asks a sound track's media handler directly where packets begin, how many bytes samples take,
 * what they hold and how two media compare. Each case builds its tracks in the fixture's movie,
 * and only the one about reading back plays them. Where a case spoils a description it does so
 * near its end, because the handler keeps using the changed one.
 */
#include "components/sound_handler/fixture.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(SoundStage, "compressed sound is counted in packets") {
  const std::vector<uint8_t> bytes(200, 0x55);
  const ComponentInstance handler = HandlerOf(AddSoundTrack(movie, {kSoundTove3, 1, 8}, bytes, 600));
  SampleTimeRecord found;
  Must(media_handler::LookupTime(handler, 10, &found));
  // With 6 frames to a packet, time 10 falls in the second one. Samples are numbered from one, so
  // that packet begins at sample 7, not 11.
  CHECK(found.sample == 7);
  int32_t value = 0;
  Must(media_handler::GetSampleGranule(handler, 10, &value));
  CHECK(value == 6);
  Must(media_handler::SizeOfSamples(handler, 1, 600, &value));
  CHECK(value == 200);

  Handle description = nullptr;
  Must(media_handler::GetDescriptionHandle(handler, 1, &description));
  Must(media_handler::AdjustSampleCount(handler, description, 3, 0, &value));
  CHECK(value == 2);
  // The handle is the handler's own description and not a copy, so this change reaches the next
  // call.
  description.Data<SoundSampleDescription>()->channelCount = 0;
  CHECK(media_handler::SizeOfSamples(handler, 1, 6, &value) == Error::kBadSoundCompression);
}

TEST_CASE_FIXTURE(SoundStage, "samples read back as stored, whatever playing has done to their buffer") {
  std::vector<uint8_t> bytes(120 * kFramesPerUnit);
  std::iota(bytes.begin(), bytes.end(), 1);
  const Track track = AddSoundTrack(movie, {kSoundBigEndian, 1, 8}, bytes, bytes.size());
  Insert(track, 0, 120);
  const auto readBack = [&] {
    const OwnedHandle data(AllocateHandle(0));
    // Not a numbered line.
    Must(media_handler::ReadSample(HandlerOf(track), data.Get(), 0, nullptr, 10, nullptr, nullptr, nullptr, nullptr, 50,
                                   nullptr, nullptr));
    return std::ranges::equal(BytesOf(data.Get()), std::span(bytes).subspan(10, 50));
  };
  SetMovieMediaFlags(movie, kPlayHintKeepsData, kPlayHintKeepsData);
  CHECK(readBack());
  // Playing backwards from the end needs the frames in reverse, which is the change to the buffer
  // that a read must not show.
  GoToMovieEnd(movie);
  Start(-kFixedOne);
  Pass(kStep);
  CHECK(readBack());
  SetMovieRate(movie, 0);
  CHECK(readBack());
}

TEST_CASE_FIXTURE(SoundStage, "a copy that is cut inside a packet takes the whole packet") {
  constexpr int32_t kPacketFrames = 64;
  constexpr int32_t kPacketBytes = 34;
  const std::vector<uint8_t> bytes(54 * kPacketBytes);
  Insert(AddSoundTrack(movie, {kSoundIma4}, bytes, 54 * kPacketFrames), 0, 160);
  SetMovieSelection(movie, 35, 100);  // From frame 700, in packet 10.
  const Movie copy = CopyMovieSelection(movie);
  REQUIRE(copy);

  const Track track = GetMovieIndexedTrack(copy, 1);
  CHECK(GetTrackDuration(track) == 100);
  // Packet 10 begins at frame 640, so the copied media starts 60 frames before the selection and
  // the edit has to skip them.
  CHECK(TrackTimeToMediaTime(0, track) == 700 % kPacketFrames);
  int32_t offset = 0;
  Must(media_handler::ReadSampleReference(HandlerOf(track), &offset, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0,
                                          nullptr, nullptr));
  // The copy still refers to the source's data, at byte 10 * 34 = 340.
  CHECK(offset == 10 * kPacketBytes);
  DisposeMovie(copy);
}

TEST_CASE_FIXTURE(SoundStage, "a sound media tells its chunk size, its cost and its likeness to another") {
  const std::vector<uint8_t> bytes(4 * 1728);
  const Track first = AddSoundTrack(movie, {kSoundBigEndian, 2, 16, 44100}, bytes, 1728);
  const Track second = AddSoundTrack(movie, {kSoundBigEndian, 2, 16, 44100}, bytes, 1728);
  const ComponentInstance handler = HandlerOf(first);

  int32_t most = 0;
  Must(media_handler::SetChunkSizes(handler, 0, 0));
  Must(media_handler::GetChunkSizes(handler, nullptr, &most));
  // Half a second is 22050 frames of 4 bytes, or 88200, and one frame more makes 88204.
  CHECK(most == 88204);
  Fixed estimate = 0;
  Must(media_handler::GetRateEstimate(handler, &estimate));
  CHECK(estimate == 33072);

  const auto alike = [&] {
    Flag equal = false;
    Must(media_handler::CompareMedia(handler, &equal, GetTrackMedia(second), HandlerOf(second)));
    return equal != 0;
  };
  CHECK(alike());
  Must(media_handler::SetBalance(HandlerOf(second), -64));
  CHECK(!alike());
  // The settings go from the second media to the first, which takes on the balance of -64.
  Must(media_handler::CopySettingsFrom(handler, GetTrackMedia(second), HandlerOf(second)));
  CHECK(alike());

  // Cut short, the description has no layout, and no rate.
  Handle description = nullptr;
  Must(media_handler::GetDescriptionHandle(handler, 1, &description));
  // The size now ends halfway through the sample rate, so that field counts as absent and the
  // estimate falls back to kFixedOne. The second track's description stays whole, and the two are
  // no longer alike.
  description.Data<SoundSampleDescription>()->header.size = offsetof(SoundSampleDescription, sampleRate) + 2;
  CHECK(media_handler::SizeOfSamples(handler, 1, 6, &most) == Error::kBadSoundCompression);
  Must(media_handler::GetRateEstimate(handler, &estimate));
  CHECK(estimate == kFixedOne);
  CHECK(!alike());
}

}  // namespace
}  // namespace hvml
