/*
 * Tests how the base codec drives a host's codec, for frames drawn at once and for frames queued
 * against a clock. A one-byte codec notes a letter for each call it gets, and the tests compare
 * the letters, the completion results and the single pixel drawn. The codec's functions are
 * static, so they reach the running fixture through gDiary. Frames carry their own index plus one
 * as data, which tells from the pixel which frame was drawn last.
 */
#include "hvml/base_codec.h"

#include <string>

#include "core/critical_section.h"
#include "harness/codec_driver.h"
#include "harness/worlds.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/sequences.h"

namespace hvml {
namespace {

using Results = std::vector<Error>;

/// What the host's codec has been asked, a letter to a call.
class Diary {
 public:
  // Returns success so that a codec function can end with the call. The lock is needed because
  // queued frames are rendered on another thread than the test's.
  Error Note(char letter) {
    CriticalSection::Guard guard(lock_);
    text_ += letter;
    return Error::kNone;
  }

  // Empties the diary too, so a check sees just the calls made since the last Take.
  std::string Take() {
    CriticalSection::Guard guard(lock_);
    return std::exchange(text_, {});
  }

  // Read when the codec describes itself, so a test must set it before Ready.
  bool canQueue = true;
  // Holds Render in its loop while true; atomic, as one thread waits on it and another clears it.
  std::atomic<bool> stalls = false;
  std::atomic<bool> isRendering = false;

 private:
  CriticalSection lock_;
  std::string text_;
};
Diary* gDiary;

/// A host's codec whose frame is one byte: the only pixel.
struct OneByteCodec : DerivedStorage {
  static Error Open(ComponentInstance self) {
    return NewStorage<OneByteCodec>(self)->OpenDelegate(kDecompressorType, kBaseCodecSubtype);
  }
  static Error Close(OneByteCodec& codec, ComponentInstance self) {
    // Queued frames still need this codec's functions and storage, so they are ended before the
    // storage goes.
    FlushQueuedBands(codec.delegate);
    return CloseStorage(codec, self);
  }

  static Error Describe(BaseClientInfo* info) {
    info->frameDataSize = 1;
    info->canQueue = gDiary->canQueue;
    return gDiary->Note('D');
  }
  static Error Negotiate(DecompressParams*) { return gDiary->Note('N'); }

  // Takes its own copy of the data byte, because a queued frame is rendered later and Render reads
  // nothing but this copy.
  static Error Begin(DecompressParams*, BaseClientFrame* frame, uint32_t) {
    *static_cast<uint8_t*>(frame->clientData) = *frame->data;
    return gDiary->Note('o');
  }
  static Error Render(BaseClientFrame* frame) {
    // Set before the wait, so that a test can tell that the frame is inside Render and not merely
    // due.
    gDiary->isRendering = true;
    while (gDiary->stalls) Sleep(1);
    *frame->destination = *static_cast<uint8_t*>(frame->clientData);
    return gDiary->Note('r');
  }
  static Error End(BaseClientFrame* frame, Error result, uint32_t) {
    // The moved pointer is what a caller of an immediate draw finds in params.data afterwards.
    ++frame->data;
    // A frame that was not drawn ends here as well, with a failure: 'x' instead of 'c'.
    return gDiary->Note(Failed(result) ? 'x' : 'c');
  }
  static Error Hold() { return gDiary->Note('['); }
  static Error Release() { return gDiary->Note(']'); }
};

constexpr ComponentRow<OneByteCodec> kRows[] = {
    Serves<ComponentOpen, &OneByteCodec::Open>,       Serves<ComponentClose, &OneByteCodec::Close>,
    Serves<DescribeClient, &OneByteCodec::Describe>,  Serves<NegotiateDecompress, &OneByteCodec::Negotiate>,
    Serves<OpenFrame, &OneByteCodec::Begin>,          Serves<RenderFrame, &OneByteCodec::Render>,
    Serves<CloseFrame, &OneByteCodec::End>,           Serves<HoldResources, &OneByteCodec::Hold>,
    Serves<ReleaseResources, &OneByteCodec::Release>,
};

struct Registered : Started, Diary {
  Registered() {
    gDiary = this;
    const ComponentKey key = {kDecompressorType, "byte"_cc};
    RegisterComponentEntry(&key, ComponentTable<kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  }
};

// The order of the bases matters: Registered enters the codec in the component list before
// CodecDriver is constructed with its subtype, and as the first base it is destroyed last, so the
// diary outlives the driver.
struct Client : Registered, SlowTime, CodecDriver {
  Client() : CodecDriver("byte"_cc) {
    Describe(1, 1, 8);
    // Two rows of four pixels. The destination rectangle below is the pixel one row down and two
    // across, so its index is 1 * 4 + 2 = 6, the one that Shown reads.
    DrawInto(PixelFormat::kIndexed8, {5, 5, 7, 9});
    params.destinationRect = {6, 7, 7, 8};
  }

  void Ready() {
    REQUIRE(Prepare() == Error::kNone);
    CHECK(Take() == "DN");
  }
  Error Schedule(int hour) { return Draw(ByteView(frames).subspan(hour, 1), At(hour)); }
  int Shown() const { return pixels[6] - 1; }

  const Bytes frames = Counting(200);
};

TEST_CASE_FIXTURE(Client, "a frame without a time is opened, rendered and closed at once") {
  Ready();
  CHECK(capabilities.flags == 0x32000);
  CHECK(capabilities.bandHeight == 1);
  // Preparing again negotiates again but does not ask for a new description, hence the lone 'N'
  // ahead of the frame's letters.
  REQUIRE(Prepare() == Error::kNone);

  CHECK(Draw(frames) == Error::kNone);
  CHECK(Take() == "Norc");
  CHECK(pixels == Bytes{0, 0, 0, 0, 0, 0, 1, 0});
  CHECK(params.data == frames.data() + 1);
  CHECK(completions.Results() == Results{Error::kNone});
}

TEST_CASE_FIXTURE(Client, "a client that cannot queue draws only at once") {
  canQueue = false;
  Ready();
  CHECK(capabilities.flags == 0);
  // The refused frame is never opened: the diary below holds the letters of the immediate frame
  // alone.
  CHECK(Schedule(1) == Error::kCodecQueueFull);
  CHECK(Draw(frames) == Error::kNone);
  CHECK(Take() == "orc");
}

TEST_CASE_FIXTURE(Client, "resources are held while frames are queued, and every opened frame is closed") {
  Ready();
  for (const int hour : {1, 2, 4}) REQUIRE(Schedule(hour) == Error::kNone);
  // A queued frame has not been closed when the call returns, so the pointer still stands at its
  // data, unlike after an immediate draw.
  CHECK(params.data == &frames[4]);
  // The hold comes once, after the first frame is opened, and covers the frames queued behind it.
  CHECK(Take() == "o[oo");

  // Hours 1 and 2 are now due and 4 is not, so the flush closes that last frame undrawn: \"rc\"
  // twice, then 'x' and the release.
  GoTo(3);
  REQUIRE(completions.Reach(2));
  CHECK(Shown() == 2);
  FlushQueuedBands(codec);
  CHECK(Take() == "rcrcx]");
  FlushQueuedBands(codec);
  // A flush releases the resources even when nothing was queued.
  CHECK(Take() == "]");

  REQUIRE(Schedule(5) == Error::kNone);
  CompleteQueuedBand(codec);
  CHECK(Take() == "o[x]");

  // The clock already stands at 3, so this frame is late and is drawn without another GoTo.
  REQUIRE(Schedule(2) == Error::kNone);
  REQUIRE(completions.Reach(5));
  // The fifth completion alone does not show that the release has been noted, so the test also
  // waits for the codec to be idle.
  REQUIRE(Eventually([&] { return QueryBusy(codec, nullptr) == 0; }));
  CHECK(Take() == "o[rc]");
}

TEST_CASE_FIXTURE(Client, "a flush waits for the frame that is being drawn") {
  Ready();
  stalls = true;
  for (const int hour : {1, 2}) REQUIRE(Schedule(hour) == Error::kNone);
  GoTo(1);
  REQUIRE(Eventually([&] { return isRendering.load(); }));
  CHECK(QueryBusy(codec, nullptr) == 1);

  // The flush below blocks on the stalled frame, so another thread has to let it go, after a pause
  // that gives the flush time to start waiting.
  TestThread release([&] {
    Sleep(50);
    stalls = false;
  });
  FlushQueuedBands(codec);
  CHECK(Shown() == 1);
  CHECK(completions.Results() == Results{Error::kNone, Error::kFailed});
}

TEST_CASE_FIXTURE(Client, "a completion routine may flush, from the clock's thread") {
  Ready();
  completions.onCompletion = [&] { FlushQueuedBands(codec); };
  for (const int hour : {1, 2, 3}) REQUIRE(Schedule(hour) == Error::kNone);
  // The clock passes all three times at once, yet the flush made by the first completion fails the
  // other two before they are drawn.
  GoTo(9);
  REQUIRE(completions.Reach(3));
  REQUIRE(Eventually([&] { return QueryBusy(codec, nullptr) == 0; }));
  CHECK(completions.Results() == Results{Error::kNone, Error::kFailed, Error::kFailed});
}

TEST_CASE_FIXTURE(Client, "frames that are queued and flushed while others are drawn each end once") {
  Ready();
  // Every frame is due as soon as it is queued, so drawing runs alongside the flushes below.
  GoTo(200);
  constexpr int kFrames = 150;
  for (int i = 0; i < kFrames; ++i) {
    // Keeps the queue short: frame 10 waits until 7 have ended, which leaves at most 3
    // outstanding. For the first three frames the count is not positive, so there is nothing to
    // wait for.
    REQUIRE(completions.Reach(i - 3));
    REQUIRE(Schedule(i) == Error::kNone);
    if (i % 17 == 0) FlushQueuedBands(codec);
    if (i % 11 == 0) CompleteQueuedBand(codec);
  }
  REQUIRE(completions.Reach(kFrames));
  Close();
  CHECK(completions.Results().size() == kFrames);
  // The last frame, 149, is a multiple of neither 17 nor 11, so no flush follows it and it is
  // certain to be drawn.
  CHECK(Shown() == kFrames - 1);
}

TEST_CASE_FIXTURE(Client, "a frame whose destination is gone is dropped, and may stop the frames after it") {
  // This sequence draws somewhere else, so locking its destination never yields the frame's pixels.
  TestWorld elsewhere(PixelFormat::kArgb, 1, 1);
  Image().codecType = kRawCodecType;
  REQUIRE(OpenDecompressionSequence(&params.sequence, description.Get(), elsewhere.port, nullptr, nullptr, nullptr,
                                    kModeCopy, nullptr, 0, kQualityNormal, ComponentId::kNone) == Error::kNone);
  // Kept aside because params.sequence is cleared before the second frame, while the sequence must
  // still be closed at the end.
  const SequenceId sequence = params.sequence;
  Ready();
  params.callerFlags = kCallerStopsOnError;
  REQUIRE(Schedule(1) == Error::kNone);
  params.sequence = nullptr;
  REQUIRE(Schedule(2) == Error::kNone);

  GoTo(2);
  REQUIRE(completions.Reach(2));
  CHECK(completions.Results() == Results{Error::kFailed, Error::kNone});
  // The first frame is closed without a render, \"x\", and the second, already queued, is still
  // drawn. The check stops there and leaves the later release open.
  CHECK(Take().starts_with("o[oxrc"));
  // After the failure new frames are refused until the caller sends the resume flag.
  CHECK(Draw(frames) == Error::kCodecNotScheduling);
  params.callerFlags = kCallerResumes;
  CHECK(Draw(frames) == Error::kNone);
  CloseSequence(sequence);
}

}  // namespace
}  // namespace hvml
