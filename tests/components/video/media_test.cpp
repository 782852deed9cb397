// The video handler's stored form, settings and answers.
#include "components/video/fixture.h"
#include "hvml/media_handler_samples.h"
#include "hvml/media_handler_types.h"
#include "support/fixed_point.h"
#include "support/scope.h"

namespace hvml {
namespace {

namespace calls = media_handler;

// The handler is taken from the movie, so the movie has to be declared before it.
struct VideoMedia : MoviesStarted {
  NumberedMovie movie{{.count = 60}};
  const ComponentInstance handler = movie.HandlerAt();
};

// Finds the first match only. The result points into the handle's block and is good until that
// block is resized or moved.
uint8_t* FindBytes(Handle handle, std::string_view text) {
  const size_t place = AsText(BytesOf(handle)).find(text);
  REQUIRE(place != text.npos);
  return handle.Data() + place;
}

TEST_CASE_FIXTURE(VideoMedia, "the video header and the description are stored big-endian, and read back") {
  const RgbColor color = {0x0102, 0x0304, 0x0506};
  calls::SetTransferMode(handler, kModeBlend, &color);
  const OwnedHandle stored(AllocateHandle(0));
  REQUIRE(FlattenMovieToHandle(movie, stored.Get()) == Error::kNone);

  // The search finds the type; the atom begins 4 bytes earlier, with its size.
  uint8_t* header = FindBytes(stored.Get(), "vmhd") - 4;
  // In order: the size, the type, version 0 with flags 1, kModeBlend as 32, and the three colour
  // words with their high bytes first.
  CHECK(Bytes(header, header + 20) == Bytes{0, 0, 0, 20, 'v', 'm', 'h', 'd', 0, 0, 0, 1, 0, 32, 1, 2, 3, 4, 5, 6});
  const uint8_t* description = FindBytes(stored.Get(), "raw ") - 4;
  CHECK(Bytes(description, description + 4) == Bytes{0, 0, 0, 86});
  CHECK(Bytes(description + 32, description + 36) == Bytes{0, 64, 0, 16});

  // Builds a new movie from the stored bytes on each call, so edits made through `header` take
  // effect. On an error there is no movie to dispose of, and mode and opColor keep their values.
  const auto modeAfterReading = [&](int32_t* mode, RgbColor* opColor) {
    Movie read = nullptr;
    const Error error = NewMovieFromHandle(&read, stored.Get(), kNewMovieDontResolveDataRefs, nullptr);
    if (Failed(error)) return error;
    calls::GetTransferMode(GetTrackMediaHandler(GetMovieIndexedTrack(read, 1)), mode, opColor);
    DisposeMovie(read);
    return error;
  };
  int32_t mode = 0;
  RgbColor opColor{};
  CHECK(modeAfterReading(&mode, &opColor) == Error::kNone);
  CHECK((mode == kModeBlend && opColor == color));

  // Clears the mode (bytes 12 and 13) and the colour (14 to 19). Such a header reads back as
  // dithering with a middle grey, not as mode 0 with black.
  std::fill(header + 12, header + 20, 0);
  CHECK(modeAfterReading(&mode, &opColor) == Error::kNone);
  CHECK((mode == kModeDitherFlag && opColor == RgbColor{0x8000, 0x8000, 0x8000}));

  // The version byte; a version other than the 0 written above makes the whole movie unreadable.
  header[8] = 1;
  CHECK(modeAfterReading(&mode, &opColor) == Error::kInvalidMovieData);
}

TEST_CASE_FIXTURE(VideoMedia, "a description that is too short is neither converted nor appended") {
  // One byte less than the fixed part of a description.
  const OwnedHandle description(AllocateClearedHandle(sizeof(ImageDescription) - 1));
  CHECK(calls::DescriptionToHostOrder(handler, description.Get()) == Error::kInvalidMovieData);
  CHECK(calls::AppendSampleReference(handler, 0, 4, 1, description.Get(), 1, 0, nullptr) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(VideoMedia, "a colour table is converted only as far as the description holds it") {
  constexpr size_t kWhole = sizeof(ImageDescription);
  constexpr size_t kTableHeader = 8;
  constexpr size_t kColor = 8;
  // The width, then a table that claims five colours and brings one.
  Bytes stored(kWhole + kTableHeader + kColor);
  stored[32] = 0x00, stored[33] = 0x40;
  // The last index of the table, 6 bytes into its header: 4 stands for five colours, though the
  // bytes end after the first.
  stored[92] = 0x00, stored[93] = 0x04;
  for (size_t byte = 0; byte < kColor; ++byte) stored[kWhole + kTableHeader + byte] = static_cast<uint8_t>(byte);

  // First a description that ends before any table, then one with the table header and its single
  // colour.
  for (const size_t size : {kWhole, stored.size()}) {
    CAPTURE(size);
    const OwnedHandle description(AllocateHandle(static_cast<int32_t>(size)));
    std::copy_n(stored.begin(), size, description.Get().Data());
    REQUIRE(calls::DescriptionToHostOrder(handler, description.Get()) == Error::kNone);
    CHECK(BytesOf(description.Get()).size() == size);
    CHECK(description.Get().Data<ImageDescription>()->width == 64);
    if (size > kWhole) {
      const uint8_t* color = description.Get().Data() + kWhole + kTableHeader;
      // Each of the four 16-bit words is swapped, so 0, 1 becomes 1, 0.
      CHECK(Bytes(color, color + kColor) == Bytes{1, 0, 3, 2, 5, 4, 7, 6});
    }
    REQUIRE(calls::DescriptionToFileOrder(handler, description.Get()) == Error::kNone);
    // Converting back restores every byte, so the count of five must also survive and not be cut
    // down to what is there.
    CHECK(Bytes(description.Get().Data(), description.Get().Data() + size) ==
          Bytes(stored.begin(), stored.begin() + size));
  }
}

TEST_CASE_FIXTURE(VideoMedia, "a track is opaque in the copying modes, and without a matte") {
  const auto isOpaque = [&] {
    // The second element is a guard: it must still be 7, or the handler has written more than one
    // Flag.
    Flag answer[2] = {7, 7};
    calls::IsOpaque(handler, answer);
    CHECK(answer[1] == 7);
    return answer[0] != 0;
  };
  for (const auto& [mode, opaque] :
       {std::pair{0, true}, {64, true}, {4, true}, {8, true}, {1, false}, {32, false}, {36, false}, {0x100, false}}) {
    calls::SetTransferMode(handler, mode, nullptr);
    CHECK_MESSAGE(isOpaque() == opaque, mode);
  }
  // The loop ends in a mode that is not opaque, so a copying mode is set again to leave the matte
  // as the only cause.
  calls::SetTransferMode(handler, kModeCopy, nullptr);
  const TestWorld matte(PixelFormat::kGray8, kNumberedBox);
  calls::SetMatte(handler, matte.port->pixelMap);
  CHECK(!isOpaque());
  // The matte's world ends with this test, before the fixture's movie does, so it is taken off
  // here.
  calls::SetMatte(handler, nullptr);
}

TEST_CASE_FIXTURE(VideoMedia, "media compare by their mode, and settings are copied") {
  const NumberedMovie other({.count = 1});
  const auto areEqual = [&] {
    Flag equal = false;
    calls::CompareMedia(handler, &equal, other.MediaAt(), other.HandlerAt());
    return equal != 0;
  };
  // The fixture's own handler is left in its initial mode, which has to compare equal to
  // kModeCopy.
  calls::SetTransferMode(other.HandlerAt(), kModeCopy, nullptr);
  CHECK(areEqual());
  calls::SetTransferMode(other.HandlerAt(), kModeBlend, nullptr);
  video_media::SetVideoFlags(other.HandlerAt(), 6, ~0u);
  CHECK(!areEqual());

  // The receiver of the settings comes first. Both the mode and the flags must come across, since
  // the flags were changed as well.
  calls::CopySettingsFrom(handler, other.MediaAt(), other.HandlerAt());
  uint32_t flags = 0;
  video_media::GetVideoFlags(handler, &flags);
  CHECK((areEqual() && flags == 6));
}

TEST_CASE_FIXTURE(VideoMedia, "a clip is taken over only when it differs") {
  Flag kept = false;
  // Not disposed of here: once `kept` is set, the region belongs to the handler.
  const RegionHandle clip = AllocEmptyRegion();
  calls::SetClip(handler, clip, &kept);
  CHECK(kept);
  kept = false;
  // An equal clip stays with the caller, here a temporary that ends with this statement.
  calls::SetClip(handler, TestRegion(), &kept);
  CHECK(!kept);
}

TEST_CASE_FIXTURE(VideoMedia, "the handler tells its name, its codec settings and how fast it could play") {
  PString name;
  int32_t language = -1;
  CHECK(calls::GetMediaTypeName(handler, &name, 0, &language) == Error::kNone);
  CHECK((name.View() == "Video" && language == 0));

  const LoggingCodec codec;
  codec.TakeOver(movie.MediaAt());
  Fixed rate = 0;
  CHECK(calls::GetRateEstimate(handler, &rate) == Error::kNone);
  // 100 ms for 64000 pixels is 10 such pictures a second, or 625 frames of 64 x 16. At 30 frames a
  // second that is about 20.8 times normal speed.
  CHECK(rate / 65536.0 == doctest::Approx(1000.0 / 100 * 64000 / (64 * 16) / 30));
  {
    // A codec that claims to take no time at all gives the fastest estimate there is.
    const ScopedValue instant(LoggingCodec::speed, 0);
    const LoggingCodec fastest("fast"_cc);
    fastest.TakeOver(movie.MediaAt());
    CHECK(calls::GetRateEstimate(handler, &rate) == Error::kNone);
    // A time of zero must not end in a division by zero: the frame rate is capped at the largest
    // Fixed, then divided by the movie's 30, giving about 1092.
    CHECK(rate == math::DivideFixed(INT32_MAX, 30 * kFixedOne));
    // Goes back to the first codec before the other one is unregistered at the end of the block.
    codec.TakeOver(movie.MediaAt());
  }

  int32_t accuracy = 0;
  Component chosen{};
  video_media::SetKeyedValue(handler, codec.type, 100, codec.component);
  video_media::GetKeyedValue(handler, codec.type, &accuracy, &chosen);
  CHECK((accuracy == 100 && chosen == codec.component));
  calls::SetPlayHints(handler, kPlayHintHighQuality, kPlayHintHighQuality);
  video_media::GetKeyedValue(handler, kRawCodecType, &accuracy, &chosen);
  CHECK((accuracy == kQualityLossless && chosen == kFastestCodec));
}

TEST_CASE_FIXTURE(VideoMedia, "inserted media extends the edit that it continues, and otherwise makes new ones") {
  const Track track = movie.TrackAt();
  AppendNumberedFrames(track, {.count = 5, .first = 60});
  // The new media follows directly on the old in both track and media, so 60 and 5 frames form one
  // edit.
  CHECK(GetTrackEditCount(track) == 1);
  CHECK(GetMovieDuration(movie) == 65 * kFrameDuration);

  // At double rate 40 units of media fill 20 of the track, from 100 to 120, and what followed
  // moves back by 20.
  CHECK(InsertMediaIntoTrack(track, 100, 0, 40, 2 * kFixedOne) == Error::kNone);
  // The track ends at 1320, so the time up to 2000 becomes a gap without media.
  CHECK(InsertMediaIntoTrack(track, 2000, 20, 40, kFixedOne) == Error::kNone);
  // 110 is 10 into the fast edit and gives 20; 120 resumes the old media at 100; 1999 lies in the
  // gap; 2039 gives 20 + 39 = 59.
  for (const auto& [time, mediaTime] : {std::pair{99, 99}, {110, 20}, {120, 100}, {1999, kNoTime}, {2039, 59}}) {
    CHECK(TrackTimeToMediaTime(time, track) == mediaTime);
  }
  // 1290 + 20 goes past the 1300 units of media.
  CHECK(InsertMediaIntoTrack(track, 0, 1290, 20, kFixedOne) == Error::kInvalidDuration);
  CHECK(InsertMediaIntoTrack(track, -2, 0, 20, kFixedOne) == Error::kInvalidTime);
  // Added to the present 2040, this length would overflow a 32-bit time.
  CHECK(InsertEmptyTrackSegment(track, 0, INT32_MAX) == Error::kInvalidDuration);
  // The three refused calls have left the length as it was.
  CHECK(GetMovieDuration(movie) == 2040);
}

}  // namespace
}  // namespace hvml
