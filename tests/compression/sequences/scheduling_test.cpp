/*
 * Checks when queued frames are drawn and how each one is reported, with a clock that the tests
 * move by hand. Most tests share a fixture that opens a sequence on a small scene and runs once
 * for each of three ways to decode. They queue frames by hour, move the clock, wait for a number
 * of completions, and then compare the results so far and the picture with what is expected. The
 * last two tests need no clock: they cover flush requests in a chain of sequences, and cursor
 * shields.
 */
#include "compression/sequences/private_calls.h"
#include "compression/sequences/scene.h"
#include "harness/codec_driver.h"
#include "hvml/base_codec.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"

namespace hvml {
namespace {

using Results = std::vector<Error>;
constexpr Error kShown = Error::kNone;
constexpr Error kDropped = Error::kFailed;

/// A host's codec on the base decompressor. It copies raw 32-bit frames, and can do nothing else.
struct HostCodec : DerivedStorage {
  static constexpr FourCc kType = "host"_cc;

  static Error Open(ComponentInstance self) {
    return NewStorage<HostCodec>(self)->OpenDelegate(kDecompressorType, kBaseCodecSubtype);
  }
  static Error Describe(CodecInfoRecord* info) {
    *info = {};
    return Error::kNone;
  }
  // Has to come before Render, which takes its size from here; with the empty size it starts with,
  // Render would copy nothing.
  Error Negotiate(DecompressParams* params) {
    params->capabilities->wantedDepth = 32;
    size = RectOfSize((*params->description)->width, (*params->description)->height);
    return Error::kNone;
  }
  Error Render(BaseClientFrame* frame) const {
    const int rowBytes = 4 * size.Width();
    for (int v = 0; v < size.Height(); ++v) {
      // The frame's rows lie close together, while the destination's are `frame->rowBytes` apart,
      // so the two offsets grow at different rates.
      std::copy_n(frame->data + v * rowBytes, rowBytes, frame->destination + v * frame->rowBytes);
    }
    return Error::kNone;
  }

  Rect size{};
};

constexpr ComponentRow<HostCodec> kRows[] = {
    Serves<ComponentOpen, &HostCodec::Open>,
    Serves<ComponentClose, CloseStorage<HostCodec>>,
    Serves<DescribeCodec, &HostCodec::Describe>,
    Serves<NegotiateDecompress, &HostCodec::Negotiate>,
    Serves<RenderFrame, &HostCodec::Render>,
    Answers<DescribeClient, 0>,
    Answers<OpenFrame, 0>,
    Answers<CloseFrame, 0>,
    Answers<HoldResources, 0>,
    Answers<ReleaseResources, 0>,
};

/// Frame n is due at hour n.
struct Show : Started, SlowTime {
  Show() {
    const ComponentKey key = {kDecompressorType, HostCodec::kType};
    RegisterComponentEntry(&key, ComponentTable<kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
    // Each seed gives other colours, so a frame shown at the wrong hour is noticed.
    for (int seed = 0; seed < 8; ++seed) frames.emplace_back(32, 12, 9, 32, seed);

    // The sequence is opened with the first frame's description alone, so changing that one is
    // enough.
    ImageDescription& description = **frames[0].Description();
    SUBCASE("by the raw codec") {}
    SUBCASE("by a host's codec") { description.codecType = HostCodec::kType; }
    SUBCASE("by a host's codec and a chained sequence") {
      description.codecType = HostCodec::kType;
      way.matrix = Affine(2, 0, 0, 2, 1, 1);
    }
    sequence.emplace(frames[0].Description(), scene.port, way);
  }

  // Frames repeat after eight hours: hour 30 draws frames[6], as hour 22 does. Hours closer than
  // that have different pictures.
  Error Schedule(int hour) { return sequence->Draw(frames[hour % 8].data, 0, &record, At(hour)); }
  void ScheduleAll(std::initializer_list<int> hours) {
    for (const int hour : hours) REQUIRE(Schedule(hour) == Error::kNone);
  }
  // Judges by the fixture's `way`, so a test that changes the sequence has to change `way` as
  // well.
  bool Shows(int hour) const { return scene.Flaw(frames[hour % 8], way).empty(); }

  std::vector<RawImage> frames;
  Way way;
  Scene scene{PixelFormat::kArgb};
  Completions completions;
  const CompletionRecord record = completions.Record();
  // Declared last so that it is closed first, while the scene, the record and the completions that
  // it uses still exist.
  std::optional<TestSequence> sequence;
};

TEST_CASE_FIXTURE(Show, "scheduled frames appear at their times, and a flush completes the rest") {
  ScheduleAll({1, 2, 3, 4, 5});
  CHECK(scene.IsUntouched());
  GoTo(1);
  REQUIRE(completions.Reach(1));
  CHECK(Shows(1));
  GoTo(3);
  REQUIRE(completions.Reach(3));
  CHECK(Shows(3));

  CHECK(FlushSequence(*sequence) == Error::kNone);
  // Results add up over the whole test. Going from hour 1 to 3 completed both 2 and 3 as shown;
  // the flush then completed 4 and 5 as dropped.
  CHECK(completions.Results() == Results{kShown, kShown, kShown, kDropped, kDropped});

  ScheduleAll({6, 7});
  GoTo(6);
  REQUIRE(completions.Reach(6));
  CHECK(Shows(6));
  // Closing the sequence also completes what is queued, here the frame of hour 7.
  sequence.reset();
  CHECK(completions.Results() == Results{kShown, kShown, kShown, kDropped, kDropped, kShown, kDropped});
}

TEST_CASE_FIXTURE(Show, "a frame without a time takes the place of those that are queued") {
  ScheduleAll({1, 2});
  CHECK(sequence->Draw(frames[7].data, 0, &record) == Error::kNone);
  // The queued frames complete first, as dropped, and only then the one that took their place.
  CHECK(completions.Results() == Results{kDropped, kDropped, kShown});
  CHECK(Shows(7));
  // Without a completion record, a frame with a time is refused.
  CHECK(sequence->Draw(frames[1].data, 0, nullptr, At(1)) == Error::kCodecCannotSchedule);
}

TEST_CASE_FIXTURE(Show, "a change drops the queued frames, and the frame that met it is to be offered again") {
  ScheduleAll({1, 2});
  way.matrix.m[2][0] += 3 * kFixedOne;
  SetSequenceMatrix(*sequence, &way.matrix);
  CHECK(Schedule(3) == Error::kCodecQueueFull);
  // The refused frame has no completion of its own, so the same hour can be offered again below.
  CHECK(completions.Results() == Results{kDropped, kDropped});

  ScheduleAll({3});
  GoTo(3);
  REQUIRE(completions.Reach(3));
  CHECK(Shows(3));
}

TEST_CASE_FIXTURE(Show, "a full queue refuses a frame and keeps the others in step") {
  for (int hour = 1; hour <= 30; ++hour) ScheduleAll({hour});
  CHECK(Schedule(31) == Error::kCodecQueueFull);
  // Counted before the clock moves, so the later counts hold whether or not the refused frame
  // completed.
  const int refusals = completions.Results().size();
  GoTo(30);
  REQUIRE(completions.Reach(refusals + 30));
  CHECK(Shows(30));
  ScheduleAll({31});
  GoTo(31);
  REQUIRE(completions.Reach(refusals + 31));
  CHECK(Shows(31));
}

TEST_CASE_FIXTURE(Show, "frames for a port whose visible region has changed are dropped, all of them") {
  ScheduleAll({1, 2, 3});
  SetRegionToCoords(scene.port->visibleRegion, 0, 0, 2, 2);
  GoTo(1);
  // Hour 1 completes all three, although the other two are not yet due.
  REQUIRE(completions.Reach(3));
  CHECK(completions.Results() == Results(3, kDropped));
  CHECK(scene.IsUntouched());
}

TEST_CASE_FIXTURE(Show, "every frame completes exactly once, however flushes and the clock's thread meet") {
  // Every hour used below is now past, so frames are due as soon as they are queued and the
  // clock's thread competes with the flush.
  GoTo(100);
  int accepted = 0;
  for (int round = 0; round < 50; ++round, accepted += 4) {
    ScheduleAll({1, 2, 3, 4});
    // Waits 0, 1 or 2 milliseconds, so that the flush finds the queue in different states.
    Sleep(round % 3);
    FlushSequence(*sequence);
    // A lost completion and a doubled one both fail here, and so does a flush that returns before
    // its frames have completed.
    REQUIRE(std::ssize(completions.Results()) == accepted + 4);
  }
  ScheduleAll({5});
  REQUIRE(completions.Reach(accepted + 1));
  CHECK(Shows(5));
}

TEST_CASE_FIXTURE(Started, "a band that asks for its chain to be flushed is answered at the top of the chain, once") {
  const RawImage image(32, 12, 9);
  Scene scene(PixelFormat::kArgb);
  const TestSequence top(image.Description(), scene.port);
  SequenceId chained = nullptr;
  REQUIRE(private_calls::OpenDecompressionSequenceCore(&chained, image.Description(), nullptr, 0, scene.port, nullptr,
                                                       nullptr, nullptr, kModeCopy, nullptr, 0, kQualityNormal,
                                                       Component::kNone, top, nullptr) == Error::kNone);
  CHECK(SignalBandComplete(chained, Error::kNone, kCompletionFlushesChain, nullptr) == Error::kNone);
  // The request made on the chained sequence was kept at the top. This call passes no flag, yet it
  // gets the answer and uses it up, so the next one gets kNone.
  CHECK(SignalBandComplete(top, Error::kNone, 0, nullptr) == Error::kCodecChainNeedsFlush);
  CHECK(SignalBandComplete(top, Error::kNone, 0, nullptr) == Error::kNone);
  CHECK(SignalBandComplete(top, Error::kNone, kCompletionFlushesChain, nullptr) == Error::kCodecChainNeedsFlush);
  CHECK(CloseSequence(chained) == Error::kNone);
}

TEST_CASE_FIXTURE(Started, "a cursor shield is told where a rectangle meets it") {
  Rect met{};
  compression::CursorShield* shield = nullptr;
  const auto note = [](const Rect* where, void* to, Word) { *static_cast<Rect*>(to) = *where; };
  REQUIRE(private_calls::NewCursorShield(&shield, note, &met) == Error::kNone);
  const Rect guarded = {10, 10, 50, 50}, cursor = {40, 45, 56, 61};
  private_calls::CheckCursorShields(&cursor);
  // The shield guards nothing until it is given a rectangle.
  CHECK(met.IsEmpty());
  private_calls::UpdateCursorShield(shield, &guarded);
  private_calls::CheckCursorShields(&cursor);
  // Only the overlap is told: the larger top and left, 40 and 45, and the smaller bottom and
  // right, 50 and 50.
  CHECK(met == Rect{40, 45, 50, 50});
  private_calls::DisposeCursorShield(shield);
}

}  // namespace
}  // namespace hvml
