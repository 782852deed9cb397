// Values and frames that pass between tracks.
#include "components/video/fixture.h"
#include "harness/host_window.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/tasks.h"
#include "hvml/track_inputs.h"

namespace hvml {
namespace {

namespace calls = media_handler;

/// Gives a media the inputs 1, 2, ... of these types.
void SetInputs(Media media, std::initializer_list<InputType> types) {
  // An empty list still sets a map, one without inputs, which is how a test takes a media's inputs
  // away again.
  AtomContainer map = nullptr;
  AtomContainerCreate(&map);
  for (const InputType type : types) {
    AtomRef input = 0;
    // The id of 0 leaves the numbering to the container, so the inputs are numbered in the order
    // of the list.
    InsertChildAtom(map, kRootAtom, kInputAtom, 0, 0, 0, nullptr, &input);
    // Atom data is big-endian, hence the swap. Every input gets the same data type, even those
    // that carry a matrix or a clip.
    const uint32_t words[] = {ByteSwapped(static_cast<uint32_t>(type)), ByteSwapped(kMaskSourceType)};
    InsertChildAtom(map, input, kInputTypeAtom, 1, 0, 4, &words[0], nullptr);
    InsertChildAtom(map, input, kInputDataTypeAtom, 1, 0, 4, &words[1], nullptr);
  }
  REQUIRE(SetMediaInputMap(media, map) == Error::kNone);
  AtomContainerDispose(map);
}

struct Loans {
  std::vector<Error> returned;
  // The record carries the address of this object, so a Loans must stay where it is while anything
  // sent with the record is still out.
  const CompletionRecord record = {
      [](Error result, uint16_t, void* self) { static_cast<Loans*>(self)->returned.push_back(result); }, this};
};

// The movie is declared last and so destroyed first, while the codec, the world and the list of
// returned loans still exist for whatever it gives back on its way out.
struct Receiver : Clocked, Loans {
  // The values follow the order of the types handed to SetInputs in the constructor; change both
  // together.
  enum : int32_t { kMatrixInput = 1, kClipInput, kModeInput, kImageInput, kVolumeInput };

  Receiver() {
    SetInputs(movie.MediaAt(),
              {InputType::kMatrix, InputType::kClip, InputType::kGraphicsMode, InputType::kImage, InputType::kVolume});
    GetMediaSampleDescription(movie.MediaAt(), 1, description.Get());
    movie.DrawInto(world.port);
    movie.ShowFrame(5);
  }

  // Null data of size 0 ends the input's value. Each call passes the completion record, so ending
  // a value is reported in `returned` just as setting one is.
  Error Send(int32_t input, const void* data, int32_t size, int32_t descriptionIndex = 1) {
    return calls::SetSourceSample(movie.HandlerAt(), input, descriptionIndex, description.Get(),
                                  const_cast<void*>(data), size, &record, 0, 0);
  }

  Error Queue(int32_t input, int frame) {
    // Frame 3 lasts from 3/30 to 4/30 of a second.
    const FrameTimeRecord time = {.value = frame, .scale = 30, .duration = 1};
    return calls::QueueSourceSample(movie.HandlerAt(), input, 1, description.Get(), this, 4, &record, &time, 0, 0);
  }

  const OwnedHandle description{AllocateHandle(0)};
  TestWorld world{PixelFormat::kArgb, 128, 32};
  LoggingCodec codec;
  NumberedMovie movie;
};

TEST_CASE_FIXTURE(Receiver, "a matrix, a clip and a mode change how the track is drawn, until they end") {
  // Maps x to x / 2 + 32 and leaves y alone, so the 64 pixels of the frame's width land on 32 to
  // 64.
  const TransformMatrix3x3 rightHalf = {{{kFixedOne / 2, 0, 0}, {0, kFixedOne, 0}, {32 * kFixedOne, 0, kFractOne}}};
  CHECK(Send(kMatrixInput, &rightHalf, sizeof rightHalf) == Error::kNone);
  movie.Serve();
  CHECK(FrameNumberIn(world, {0, 32, 16, 64}) == 5);
  CHECK(world.Rgb(10, 12) == 0xFFFFFF);
  Send(kMatrixInput, nullptr, 0);

  // Covers x from 0 to 31, which is why pixel 31 is drawn below and pixel 32 is still white.
  const RegionRecord clip = {sizeof clip, RectOfSize(32, 16)};
  CHECK(Send(kClipInput, &clip, sizeof clip) == Error::kNone);
  movie.Serve();
  CHECK((world.Rgb(31, 12) == 0xFF0000 && world.Rgb(32, 12) == 0xFFFFFF));
  Send(kClipInput, nullptr, 0);

  // Red is the colour left out: the number stays readable while the red ground at (10, 12) shows
  // the white beneath.
  const GraphicsModeInput keyed = {kModeTransparent, {0xFFFF, 0, 0}};
  CHECK(Send(kModeInput, &keyed, sizeof keyed) == Error::kNone);
  movie.Serve();
  CHECK((FrameNumberIn(world) == 5 && world.Rgb(10, 12) == 0xFFFFFF));
  Send(kModeInput, nullptr, 0);
  movie.Serve();
  CHECK(world.Rgb(40, 12) == 0xFF0000);
  // Three values and three ends, each given back without an error.
  CHECK(returned == std::vector(6, Error::kNone));
}

TEST_CASE_FIXTURE(Receiver, "unsound values are refused and given back, and a flush of a value does nothing") {
  // The first word claims a region of 40 bytes, but only 10 are sent.
  const int16_t tooLong[] = {40, 0, 0, 8, 8};
  // One byte short of nine 4-byte elements.
  CHECK(Send(kMatrixInput, &kIdentityMatrix, 35) == Error::kBadParameter);
  CHECK(Send(kModeInput, &kIdentityMatrix, 9) == Error::kBadParameter);
  CHECK(Send(kClipInput, tooLong, sizeof tooLong) == Error::kBadParameter);
  CHECK(Send(kVolumeInput, tooLong, 2) == Error::kBadParameter);
  CHECK(Send(kMatrixInput, kFlushInput, 0) == Error::kNone);
  CHECK(Queue(kMatrixInput, 0) == Error::kBadSelector);
  // Only the four refused values come back; neither the flush nor the refused Queue adds a result.
  CHECK(returned == std::vector(4, Error::kBadParameter));
  CHECK(calls::GetTransformation(movie.HandlerAt(), nullptr, nullptr) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Receiver, "an image is held until the next one, or copied, and reaches the codec") {
  codec.TakeOver(movie.MediaAt());
  uint8_t image[] = {1, 2, 3, 4};
  Send(kImageInput, image, sizeof image);
  movie.ShowFrame(6);
  REQUIRE(codec.sources);
  // The codec sees the caller's own bytes, and the loan stays open while the image is in use.
  CHECK((codec.sources->type == kMaskSourceType && codec.sources->data == image && returned.empty()));

  // Without a completion record the handler cannot tell when it is done with the bytes, so it has
  // to copy them. The change to image[0] must not reach the codec, and the earlier loan ends now.
  calls::SetSourceSample(movie.HandlerAt(), kImageInput, 2, description.Get(), image, sizeof image, nullptr, 0, 0);
  image[0] = 9;
  movie.ShowFrame(7);
  CHECK((codec.sources->data[0] == 1 && !codec.sources->next && returned.size() == 1));
}

TEST_CASE_FIXTURE(Receiver, "thirty queued frames fit; each is given back once, when it is over or flushed") {
  for (int frame = 0; frame < 30; ++frame) REQUIRE(Queue(kImageInput, frame) == Error::kNone);
  CHECK(Queue(kImageInput, 30) == Error::kCodecQueueFull);
  movie.ShowFrame(11);
  CHECK(returned == std::vector(10, Error::kNone));

  returned.clear();
  SetInputs(movie.MediaAt(), {});
  // Ten came back when they were over and twenty do so now, which makes thirty: the frame that
  // found the queue full is not among them.
  CHECK(returned == std::vector(20, Error::kFailed));
}

/// A source track, then tracks that take its frames as an image input.
struct Feeding : Clocked {
  explicit Feeding(int receiverCount) {
    // Track 1 is the source that the movie is built with, so receivers begin at index 2.
    for (int index = 2; index <= receiverCount + 1; ++index) {
      const Track track = AddNumberedTrack(movie, {.count = 60});
      AddTrackReference(track, movie.TrackAt(1), kSourceTrackReference, nullptr);
      SetInputs(movie.MediaAt(index), {InputType::kImage});
      codec.TakeOver(movie.MediaAt(index));
    }
    movie.DrawInto(window.Port());
    Drive(movie);
  }

  /// The number of the raw frame that the codec has as its data source.
  int SourceFrame() const {
    // Gives raw bytes the Rgb that FrameNumberIn asks for: big-endian pixels of 4 bytes in rows
    // without padding. In a row of 64 pixels, (10, 12) lies at byte 4 * (12 * 64 + 10) = 3112.
    struct {
      const uint8_t* data;
      uint32_t Rgb(int x, int y) const { return LoadBig<uint32_t>(data + 4 * (y * kNumberedBox.Width() + x)); }
    } image = {codec.sources ? codec.sources->data : nullptr};
    return image.data ? FrameNumberIn(image) : kNoFrame;
  }

  HostWindow window{64, 16};
  LoggingCodec codec;
  // Numbers from 100 tell the source's frames from those of the receiving tracks.
  NumberedMovie movie{{.count = 60, .first = 100}};
};

TEST_CASE("a source track draws nothing itself and sends each frame at its time to several tracks") {
  Feeding test(2);
  test.movie.ShowFrame(3);
  CHECK(test.SourceFrame() == 103);
  StartMovie(test.movie);
  for (int frame = 4; frame < 15; ++frame) {
    test.Pass(test.movie, 1);
    CHECK(test.SourceFrame() == 100 + frame);
  }
  CHECK(FrameNumberIn(Snapshot(test.window.native)) == kNoFrame);

  StopMovie(test.movie);
  // The higher index goes first, because deleting track 2 would turn track 3 into track 2.
  DeleteMovieTrack(test.movie.TrackAt(3));
  DeleteMovieTrack(test.movie.TrackAt(2));
  test.Settle(test.movie);
  // With no receiver left the source draws for itself, at the frame where the loop stopped.
  CHECK(FrameNumberIn(Snapshot(test.window.native)) == 114);
}

TEST_CASE("a single track has its source's frames queued while the movie plays, and gives them back at the end") {
  Feeding test(1);
  test.movie.ShowFrame(0);
  StartMovie(test.movie);
  test.Pass(test.movie, 0);
  test.Pass(test.movie, 5);

  REQUIRE(test.codec.sources && test.codec.sources->binding);
  const auto* queue = static_cast<const SynchronizedQueue*>(test.codec.sources->binding);
  const auto* frame = reinterpret_cast<const QueuedSourceFrame*>(queue->first);
  // Sixteen frames in a row, from the one before the current frame 5 up to frame 19, must be
  // linked in order of time.
  for (int number = 4; number < 20; ++number, frame = frame->link) {
    REQUIRE(frame);
    CHECK(frame->start == number * kFrameDuration);
  }
  DeleteMovieTrack(test.movie.TrackAt(1));
  // The receiving track still exists, so its queue can be read after the source has gone.
  CHECK(!queue->first);
}

}  // namespace
}  // namespace hvml
