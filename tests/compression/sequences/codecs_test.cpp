// What a sequence asks of its codecs, and what it makes of their answers.
#include <cstring>
#include <optional>

#include "compression/sequences/scripted_codec.h"
#include "harness/codec_driver.h"
#include "harness/handle_bytes.h"
#include "hvml/codec_search.h"
#include "hvml/color.h"
#include "hvml/compressed_images.h"
#include "hvml/transcoders.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

// One call of a completion routine. Comparing whole lists of these checks the number of calls and
// their order as well as their contents.
struct Report {
  Error result;
  int flags;

  friend bool operator==(Report, Report) = default;
};
using Reports = std::vector<Report>;

// The record keeps the address of `reports`, so the list must outlive each sequence that may still
// report to it.
CompletionRecord Noting(Reports& reports) {
  return {[](Error result, uint16_t flags, void* to) {
            static_cast<Reports*>(to)->push_back({result, flags});
          },
          &reports};
}

TEST_CASE_FIXTURE(Scripted, "an unchanged sequence prepares nothing and takes no memory") {
  const TestRegion mask = {{0, 0, 4, 4}, {4, 4, 8, 20}};
  // One way that needs no help and one that scales, blends and masks, so both the plain path and
  // the one with more to keep between frames are checked.
  for (const Way& way : {Way{}, Way{Affine(2, 0, 0, 2, 0, 0), kModeAlphaStraight, {}, mask}}) {
    TestSequence sequence(image.Description(), scene.port, way);
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    // On the first frame everything is new to the codec, so all twelve low condition bits are set.
    CHECK((codec.lastBand.conditions & 0xFFF) == 0xFFF);
    const int prepares = codec.prepares;
    const int32_t free = GetFreeBytes();

    // Setting the matrix that is already in force must not count as a change.
    SetSequenceMatrix(sequence, &way.matrix);
    scene.PaintBackground();
    REQUIRE(sequence.Draw(image.data, kCallerIsCatchingUp) == Error::kNone);
    CHECK(scene.Flaw(image, way) == "");
    CHECK(codec.prepares == prepares);
    // Compared with the count after the first frame, so whatever that frame set up may stay, but
    // the second may take nothing more.
    CHECK(GetFreeBytes() == free);
    // No bit for news is left: only the band's place in the frame and the caller's flag, passed on
    // as a condition.
    CHECK(codec.lastBand.conditions == (kBandIsFirst | kBandIsLast | kBandIsCatchingUp));
    CHECK(codec.lastBand.frameNumber == 1);
  }
}

TEST_CASE_FIXTURE(Scripted, "the codec hears of each change once") {
  TestSequence sequence(image.Description(), scene.port);
  // Draws a frame, requires exactly one more prepare for it, and gives the conditions without the
  // two that tell the band's place, which are there on each of these frames.
  const auto news = [&] {
    const int before = codec.prepares;
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    CHECK(codec.prepares == before + 1);
    return codec.lastBand.conditions & ~(kBandIsFirst | kBandIsLast);
  };
  // Takes up the first frame, on which everything is new, so the calls after it show single
  // changes.
  news();
  SetSequenceAccuracy(sequence, kQualityHigh);
  CHECK(news() == kBandHasNewAccuracy);

  // Moving the pixel map's bounds also moves the image against the visible area, so the mask is
  // reported along with the destination.
  scene.Map().bounds = Offset(scene.Bounds(), -1, 0);
  CHECK(news() == (kBandHasNewDestination | kBandHasNewMask));

  // A mask that takes nothing away is none.
  const TestRegion whole = {image.Bounds()};
  SetSequenceMask(sequence, whole);
  // The codec hears that the mask was set, though it comes out as none.
  CHECK(news() == kBandHasNewMask);
  CHECK(codec.lastBand.maskRegion == nullptr);

  // 12 columns by 9 rows of 4 bytes are 432 bytes; a size of 0 given by the caller is then passed
  // on as 0, not replaced by this.
  CHECK(codec.lastBand.dataSize == 12 * 9 * 4);
  DecompressNextFrame(sequence, image.data.data(), 0, nullptr, nullptr);
  CHECK(codec.lastBand.dataSize == 0);
}

TEST_CASE_FIXTURE(Scripted, "a single image reaches the codec with its buffer's size, or else its description's") {
  const int32_t whole = 12 * 9 * 4;
  (*image.Description())->dataSize = whole;
  const Rect bounds = image.Bounds();
  scene.MakeCurrent();
  const auto sizeGiven = [&](auto decompress) {
    // Clears what the last call left, so a size from an earlier image cannot pass for this one's.
    codec.lastBand = {};
    CHECK(decompress() == Error::kNone);
    return codec.lastBand.dataSize;
  };
  // A buffer size of 0 means none was given, and the description's 432 is used; 100 and 432 reach
  // the codec as they are.
  for (const int32_t buffer : {0, 100, whole}) {
    CAPTURE(buffer);
    const int32_t expected = buffer == 0 ? whole : buffer;
    CHECK(sizeGiven([&] {
            return DecompressImageDataFull(image.data.data(), image.Description(), scene.port->pixelMap, nullptr,
                                           nullptr, kModeCopy, nullptr, nullptr, nullptr, kQualityNormal, kFirstCodec,
                                           buffer, nullptr, nullptr);
          }) == expected);
    CHECK(sizeGiven([&] {
            return DecompressImageWithTranscode(image.data.data(), image.Description(), scene.port->pixelMap, &bounds,
                                                nullptr, kModeCopy, nullptr, nullptr, nullptr, kQualityNormal,
                                                kFirstCodec, buffer, nullptr, nullptr, nullptr);
          }) == expected);
  }
  CHECK(sizeGiven([&] {
          return DecompressImageData(image.data.data(), image.Description(), scene.port->pixelMap, nullptr, &bounds,
                                     kModeCopy, nullptr);
        }) == whole);

  // A data-loading record that names no routine loads nothing.
  const DataLoadingRecord none = {};
  CHECK(sizeGiven([&] {
          return DecompressImageDataFull(image.data.data(), image.Description(), scene.port->pixelMap, nullptr, nullptr,
                                         kModeCopy, nullptr, nullptr, nullptr, kQualityNormal, kFirstCodec, 0, &none,
                                         nullptr);
        }) == whole);
  CHECK(sizeGiven([&] {
          return DecompressImageWithTranscode(image.data.data(), image.Description(), scene.port->pixelMap, &bounds,
                                              nullptr, kModeCopy, nullptr, nullptr, nullptr, kQualityNormal,
                                              kFirstCodec, 0, &none, nullptr, nullptr);
        }) == whole);
}

TEST_CASE_FIXTURE(Scripted, "what a codec cannot do is done for it through the image buffer") {
  const TestRegion mask = {{0, 0, 4, 4}, {4, 4, 8, 20}};
  // Scaling, a quarter turn, a move past the edge, a mask, a part of the source and a blending
  // mode: each alone must be enough to bring in the buffer.
  const Way ways[] = {
      {Affine(2, 0, 0, 2, 1, 1)}, {Affine(0, 1, -1, 0, 12, 0)}, {MovedBy(-8, -5)}, {.mask = mask},
      {.source = {3, 3, 9, 9}},   {.mode = kModeAlphaStraight},
  };
  for (const PixelFormat format : {PixelFormat::kArgb, PixelFormat::kL565}) {
    for (const Way& way : ways) {
      Scene other(format);
      TestSequence sequence(image.Description(), other.port, way);
      REQUIRE(sequence.Draw(image.data) == Error::kNone);
      CHECK((sequence.outFlags & kFrameUsedImageBuffer));
      // The codec draws the whole image, unmoved and unscaled, into the buffer. The way is applied
      // afterwards, and `Flaw` compares the outcome with the expected picture.
      CHECK(codec.lastBand.destinationRect == image.Bounds());
      CHECK(other.Flaw(image, way) == "");
    }
  }
}

TEST_CASE_FIXTURE(Scripted,
                  "a buffer has the extra room that the codec asks for, in the first format that can be had") {
  // The list is in order of preference and ends with `kNone`. No buffer can be made in the first
  // format, so the second must be taken rather than the draw fail.
  const PixelFormat formats[] = {PixelFormat{"????"_cc}, PixelFormat::kArgb, PixelFormat::kNone};
  OwnedHandle list;
  HandleFromBytes(formats, list.Out(), sizeof formats);
  codec.capabilities = {.extraColumns = 3, .extraRows = 2};
  codec.prepare = [&](DecompressParams& params) {
    params.wantedFormats = list.Get().As<PixelFormat>();
    return Error::kNone;
  };
  TestSequence sequence(image.Description(), scene.port);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  // 12 + 3 columns and 9 + 2 rows. The extra ones are for the codec only and must not show in the
  // scene.
  CHECK(codec.lastBand.destination.bounds == RectOfSize(15, 11));
  CHECK(scene.Flaw(image, {}) == "");
}

TEST_CASE_FIXTURE(Scripted, "the fastest codec that works gets the frame") {
  // A lower number means a faster codec: 10 goes before the fixture's own, and the 1 further down
  // goes before both.
  ScriptedCodec fast(10);
  Reports reports;
  const CompletionRecord completion = Noting(reports);
  // Fails in both ways at once, by a report and by the result. The client must not hear of it
  // while another codec is left to try, nor hear of it twice when none is.
  const auto refuse = [](DecompressParams& params) {
    SignalBandComplete(params.sequence, Error::kBadCodecData, kFrameDone, &params.completion);
    return Error::kBadCodecData;
  };
  TestSequence sequence(image.Description(), scene.port);

  SUBCASE("one that cannot be prepared is passed over until something changes") {
    fast.prepare = [](DecompressParams&) { return Error::kCodecCannotDo; };
    sequence.Draw(image.data);
    sequence.Draw(image.data);
    // The second draw goes straight to the slower codec, which has then drawn both frames.
    CHECK(fast.prepares == 1);
    CHECK(codec.bands == 2);
    fast.prepare = codec.prepare;
    // Any setting that changes makes the sequence choose again, so the fast codec, which now
    // works, gets its chance.
    SetSequenceAccuracy(sequence, 0);
    sequence.Draw(image.data);
    CHECK(fast.bands == 1);
  }
  SUBCASE("the client does not hear of a failure that another codec makes good") {
    fast.draw = refuse;
    CHECK(sequence.Draw(image.data, 0, &completion) == Error::kNone);
    CHECK(reports == Reports{{Error::kNone, kFrameDone}});
    CHECK(scene.Flaw(image, {}) == "");
  }
  SUBCASE("each is tried once") {
    fast.draw = codec.draw = refuse;
    CHECK(sequence.Draw(image.data, 0, &completion) == Error::kBadCodecData);
    // One try for each of the two, then the failure goes to the client, in a single report.
    CHECK(fast.bands + codec.bands == 2);
    CHECK(reports == Reports{{Error::kBadCodecData, kFrameDone}});
  }
  SUBCASE("codecs may come and go") {
    sequence.Draw(image.data);
    {
      // Registered while the sequence is in use and gone at the end of the block. The change of
      // accuracy before each draw is what makes the sequence look at the codecs anew.
      const ScriptedCodec fastest(1);
      SetSequenceAccuracy(sequence, 0);
      sequence.Draw(image.data);
      CHECK(fastest.bands == 1);
    }
    SetSequenceAccuracy(sequence, 0);
    CHECK(sequence.Draw(image.data) == Error::kNone);
    // The first frame and the last; the one between went to the codec that has since gone.
    CHECK(fast.bands == 2);
  }
}

TEST_CASE_FIXTURE(Scripted, "a sequence closes the instances that it opened, and none that it was lent") {
  const ComponentInstance first = OpenInstanceOrZero(codec.component);
  const ComponentInstance second = OpenInstanceOrZero(codec.component);
  {
    TestSequence a(image.Description(), scene.port, {}, first);
    TestSequence b(image.Description(), scene.port, {}, second);
    // Given a component instead of an instance, so this sequence opens one itself: two lent and
    // one of its own make 3, and closing all the sequences leaves the 2 that were lent.
    TestSequence c(image.Description(), scene.port, {}, codec.component);
    for (TestSequence* sequence : {&a, &b, &c}) CHECK(sequence->Draw(image.data) == Error::kNone);
    CHECK(OpenInstanceCount(codec.component) == 3);
  }
  CHECK(OpenInstanceCount(codec.component) == 2);
}

TEST_CASE_FIXTURE(Scripted, "the client hears of each part of a frame once") {
  Reports reports;
  const CompletionRecord completion = Noting(reports);
  codec.capabilities.flags = kCapabilityAsynchronous;
  TestSequence sequence(image.Description(), scene.port);
  // Draws one frame, which an asynchronous codec leaves unreported, then reports the given parts
  // as that codec would and returns what the client heard.
  const auto report = [&](std::initializer_list<uint16_t> parts) {
    reports.clear();
    REQUIRE(sequence.Draw(image.data, 0, &completion) == Error::kNone);
    CHECK(reports.empty());
    for (const uint16_t part : parts) SignalBandComplete(sequence, Error::kNone, part, &codec.lastBand.completion);
    return reports;
  };
  // The repeated source part is dropped, and the whole frame then brings only the destination, as
  // the source was already told.
  CHECK(report({kSourceDone, kSourceDone, kFrameDone}) == Reports{{{}, kSourceDone}, {{}, kDestinationDone}});
  // A destination finished first leaves nothing to wait for in the source, so the client hears of
  // the frame as a whole, once.
  CHECK(report({kDestinationDone, kSourceDone}) == Reports{{{}, kFrameDone}});

  reports.clear();
  // Moves the image out of the scene. No codec is called then, so the sequence itself must tell
  // the client that the frame is over.
  const TransformMatrix3x3 away = MovedBy(500, 0);
  SetSequenceMatrix(sequence, &away);
  CHECK(sequence.Draw(image.data, 0, &completion) == Error::kCodecNothingToDraw);
  CHECK(reports == Reports{{Error::kCodecNothingToDraw, kFrameDone}});
}

TEST_CASE_FIXTURE(Scripted, "a band reported after its sequence closed is refused, and touches nothing") {
  Reports reports;
  const CompletionRecord completion = Noting(reports);
  codec.capabilities.flags = kCapabilityAsynchronous;
  SequenceId closed = nullptr;
  int32_t size = 0;
  {
    TestSequence sequence(image.Description(), scene.port);
    REQUIRE(sequence.Draw(image.data, 0, &completion) == Error::kNone);
    // Kept on purpose beyond the sequence's end, as a codec that finishes late would keep it.
    closed = sequence;
    size = GetPointerSize(closed);
  }
  REQUIRE(size > 0);
  reports.clear();
  // Whatever has taken the record's place since is not written to.
  std::vector<void*> blocks;
  // Takes blocks of the record's size until one lands at its old address, within 64 tries. From
  // then on the test owns that memory and may watch it for writes.
  while (blocks.size() < 64 && (blocks.empty() || blocks.back() != closed)) {
    blocks.push_back(AllocateClearedPointer(size));
  }
  REQUIRE(blocks.back() == closed);
  const auto contents = [&] {
    const auto* bytes = static_cast<const uint8_t*>(static_cast<void*>(closed));
    return Bytes(bytes, bytes + size);
  };
  // Fills the block with a value that is neither zero nor a record's own contents, so any write to
  // it shows.
  std::memset(closed, 0x5A, size);
  const Bytes before = contents();

  // The identifier must be refused with the codec's own record and without one.
  const CompletionRecord* const records[] = {&codec.lastBand.completion, nullptr};
  for (const CompletionRecord* record : records) {
    CHECK(SignalBandComplete(closed, Error::kNone, kFrameDone | kCompletionFlushesChain, record) ==
          Error::kBadParameter);
    CHECK(SignalBandCompleteAlias(closed, Error::kNone, kFrameDone | kCompletionFlushesChain, record) ==
          Error::kBadParameter);
  }
  // Nor when the codec calls the routine of the record that it was given.
  const CompletionRecord& given = codec.lastBand.completion;
  // The routine lives on in the codec's copy of the record, so calling it must also find out that
  // its sequence is closed.
  REQUIRE(given.routine);
  given.routine(Error::kNone, kFrameDone | kCompletionFlushesChain | kCompletionUnlocks, given.refCon);
  CHECK(contents() == before);
  CHECK(reports.empty());
  for (void* block : blocks) ReleasePointer(block);
}

TEST_CASE_FIXTURE(Scripted, "a codec that never finishes is given up on") {
  codec.capabilities.flags = kCapabilityAsynchronous;
  codec.busy = 1;
  TestSequence sequence(image.Description(), scene.port);
  REQUIRE(sequence.Draw(image.data, 0, kCompleteSilently) == Error::kNone);
  // The codec's count of waiting frames comes back in the place of an error, hence the cast.
  CHECK(static_cast<int>(IsSequenceBusy(sequence)) == 1);
  // The codec still says that it is busy, so this returns only if the wait has an end; otherwise
  // the test would hang here.
  FlushSequence(sequence);
  codec.busy = 0;
  CHECK(IsSequenceBusy(sequence) == Error::kNone);
}

TEST_CASE_FIXTURE(Scripted, "a lock tells the codec how the destination has changed since it was prepared") {
  TestSequence sequence(image.Description(), scene.port);
  PixelMapRecord pixels;
  // Before the first frame no codec has been prepared, so there is no destination to compare with.
  CHECK(LockSequenceDestination(sequence, &pixels, 0) == Error::kBadParameter);
  sequence.Draw(image.data);
  // Each lock is undone at once, so the checks do not pile up locks on the destination.
  const auto lock = [&] {
    const Error result = LockSequenceDestination(sequence, &pixels, 0);
    CHECK(UnlockSequenceDestination(sequence, 0) == Error::kNone);
    return result;
  };
  CHECK(lock() == Error::kNone);
  CHECK(pixels.rowBytes == scene.Map().RowBytes());

  Rect& bounds = scene.Map().bounds;
  bounds = Offset(bounds, 1, 0);
  CHECK(lock() == Error::kDestinationMoved);
  // No frame is drawn between these locks, so the move still stands when the height shrinks, and
  // the resize is what must be told. In the same way the clip is told next, over both.
  --bounds.bottom;
  CHECK(lock() == Error::kDestinationResized);
  InsetRegionBy(scene.port->visibleRegion, 1, 1);
  CHECK(lock() == Error::kDestinationClipChanged);
}

TEST_CASE_FIXTURE(Scripted, "the destination is flooded once, until the host asks for it again") {
  // Draws nothing, so whatever colour turns up in the scene comes from the flood.
  codec.draw = [](DecompressParams&) { return Error::kNone; };
  codec.prepare = [](DecompressParams& params) {
    params.floodMethod = FloodMethod::kColorIndex;
    params.floodValue = 0x123456;
    return Error::kNone;
  };
  TestSequence sequence(image.Description(), scene.port);
  const auto floods = [&] {
    scene.Fill(0);
    sequence.Draw(image.data);
    // Of the 12 by 9 image, (11, 8) is the last pixel and (12, 8) lies just outside, so this
    // checks that the flood reaches the edge and stops there.
    return scene.Rgb(11, 8) == 0x123456 && scene.Rgb(12, 8) == 0;
  };
  CHECK(floods());
  CHECK_FALSE(floods());
  ClearSequenceFrameFlag(sequence);
  CHECK(floods());
  // The flood must put back the port's foreground colour if it changes it.
  CHECK(scene.port->foreRgb == kBlackRgb);
}

TEST_CASE_FIXTURE(Scripted, "progress that is asked for in full is opened, updated and closed") {
  codec.draw = [](DecompressParams& params) {
    // The second value is twice the whole and must reach the host cut down to `kFixedOne`.
    for (const Fixed done : {kFixedOne / 4, 2 * kFixedOne}) {
      params.progress.routine(ProgressMessage::kUpdate, done, params.progress.refCon);
    }
    return Error::kNone;
  };
  std::vector<int> heard;
  // As a host declares it: every argument is a whole word.
  const auto hear = [](uint32_t message, uint32_t done, void* to) {
    // Adds message and fraction into one number: 0 for opening, 1 plus the fraction for an update,
    // 2 for closing. Stray high bits in either argument would change the sum.
    static_cast<std::vector<int>*>(to)->push_back(static_cast<int>(message + done));
    return int32_t{0};
  };
  const ProgressRecord progress = {reinterpret_cast<ProgressRoutine>(reinterpret_cast<void (*)()>(
                                       static_cast<int32_t (*)(uint32_t, uint32_t, void*)>(hear))),
                                   &heard};
  TestSequence sequence(image.Description(), scene.port);
  SetCompressionCallbackRecord(sequence, &progress);
  sequence.Draw(image.data, kCallerWantsAllProgress);
  // Opening, a quarter done, all done after the cut, and closing, though the codec itself sent
  // nothing but the two updates.
  CHECK(heard == std::vector{0, 1 + kFixedOne / 4, 1 + kFixedOne, 2});
}

TEST_CASE_FIXTURE(Scripted, "progress is shown only for work that is slow and not yet half done") {
  static Fixed done;
  codec.draw = [](DecompressParams& params) {
    // 2100 milliseconds are about 126 ticks of a sixtieth of a second.
    Sleep(2100);  // More than 120 ticks.
    params.progress.routine(ProgressMessage::kUpdate, done, params.progress.refCon);
    return Error::kNone;
  };
  std::vector<int> heard;
  const ProgressRecord progress = {
      [](ProgressMessage message, Fixed fraction, void* to) {
        static_cast<std::vector<int>*>(to)->push_back(static_cast<int>(message) + fraction);
        return Error::kNone;
      },
      &heard};
  TestSequence sequence(image.Description(), scene.port);
  SetCompressionCallbackRecord(sequence, &progress);
  // At one half nothing is heard, not even an opening. At one quarter the late update brings the
  // opening with it, and the end of the frame brings the closing.
  for (const Fixed fraction : {kFixedOne / 2, kFixedOne / 4}) {
    heard.clear();
    done = fraction;
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    CHECK(heard == (fraction < kFixedOne / 2 ? std::vector{0, 1 + fraction, 2} : std::vector<int>{}));
  }
}

TEST_CASE_FIXTURE(Scripted, "memory that a codec lends is given back, or taken back with notice") {
  int notices = 0;
  const auto notice = [](void*, void* count) { ++*static_cast<int*>(count); };
  void* block = nullptr;
  {
    TestSequence sequence(image.Description(), scene.port);
    // No frame has been drawn yet, so there is no prepared codec to ask.
    CHECK(AllocateSequenceCodecMemory(sequence, &block, 9, 0, notice, &notices) == Error::kCodecUnimplemented);
    sequence.Draw(image.data);
    REQUIRE(AllocateSequenceCodecMemory(sequence, &block, 9, 0, notice, &notices) == Error::kNone);
    // The codec takes the block back: the holder is told once, and from then on the sequence does
    // not know the block, so freeing it is refused.
    codec.notice.routine(block, codec.notice.refCon);
    CHECK(notices == 1);
    CHECK(FreeSequenceCodecMemory(sequence, block) == Error::kBadParameter);
    // Left unfreed, so that closing the sequence has to give it back.
    AllocateSequenceCodecMemory(sequence, &block, 9, 0, notice, &notices);
  }
  CHECK_FALSE(codec.isLent);
}

TEST_CASE_FIXTURE(Scripted, "a codec is asked once whether it lends memory, and a block is taken back once") {
  struct Holder {
    ScriptedCodec& codec;
    int notices = 0;
  } holder{codec};
  // Asks for the block back again as it is being taken back; a cap keeps a fault from ending the process.
  const auto askAgain = [](void* block, void* to) {
    Holder& holder = *static_cast<Holder*>(to);
    // The inner call names a block that is already on its way back, so it must not reach the
    // holder again. If it did, the count would climb to 50 instead of staying at 1.
    if (++holder.notices < 50) holder.codec.notice.routine(block, holder.codec.notice.refCon);
  };
  TestSequence sequence(image.Description(), scene.port);
  sequence.Draw(image.data);
  void* block = nullptr;
  for (int i = 0; i < 3; ++i) {
    REQUIRE(AllocateSequenceCodecMemory(sequence, &block, 9, 0, askAgain, &holder) == Error::kNone);
  }
  // Three requests, one question: the sequence remembers the answer for the instance.
  CHECK(codec.lendingAsks == 1);

  codec.notice.routine(block, codec.notice.refCon);
  CHECK(holder.notices == 1);
}

/// Opens and closes instances of `component` until the next instance opened, of any component, will be `number`.
void LeaveNextInstanceAt(ComponentInstance number, Component component) {
  // One open and close, which uses up one number.
  const auto cycle = [&] {
    ComponentInstance instance = ComponentInstance::kNone;
    REQUIRE(OpenInstanceOfComponent(component, &instance) == Error::kNone);
    CloseInstance(instance);
    return instance;
  };
  // Counts the opens until `number` comes up. That is a whole round if `number` was the last one
  // given out before. The limit stops a search that would find nothing.
  int period = 1;
  while (cycle() != number) REQUIRE(++period < 100'000);
  // With a round of 5, the loop above ends on the fifth open, and 4 more leave `number` as the
  // next one.
  for (int i = 1; i < period; ++i) cycle();
}

TEST_CASE_FIXTURE(Scripted, "an instance that takes the number of one that could not lend is asked again") {
  // Held in an `optional` so that the test can take the codec away while the sequence lives on.
  std::optional<ScriptedCodec> refuser(std::in_place, 50);
  refuser->lends = false;
  TestSequence sequence(image.Description(), scene.port);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  const ComponentInstance gone = refuser->lastOpened;
  REQUIRE(gone != ComponentInstance::kNone);
  void* block = nullptr;
  const auto notice = [](void*, void*) {};
  // The sequence now knows that this instance does not lend.
  CHECK(AllocateSequenceCodecMemory(sequence, &block, 9, 0, notice, nullptr) == Error::kCodecUnimplemented);
  refuser.reset();

  LeaveNextInstanceAt(gone, codec.component);
  codec.lendingAsks = 0;
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  // The test means something only if the new instance really has the old number.
  REQUIRE(codec.lastOpened == gone);
  CHECK(AllocateSequenceCodecMemory(sequence, &block, 9, 0, notice, nullptr) == Error::kNone);
  // What was remembered about a number must go with its instance; otherwise the old refusal would
  // be given for a codec that does lend.
  CHECK(codec.lendingAsks == 1);
}

TEST_CASE_FIXTURE(Scripted, "a block lent by an instance that went is not given to the next under its number") {
  std::optional<ScriptedCodec> first(std::in_place, 50);
  TestSequence sequence(image.Description(), scene.port);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  const ComponentInstance gone = first->lastOpened;
  void* early = nullptr;
  const auto notice = [](void*, void*) {};
  REQUIRE(AllocateSequenceCodecMemory(sequence, &early, 9, 0, notice, nullptr) == Error::kNone);
  // Makes sure that the block came from the codec that is about to go.
  REQUIRE(early == first->block);
  first.reset();

  LeaveNextInstanceAt(gone, codec.component);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  REQUIRE(codec.lastOpened == gone);
  void* late = nullptr;
  REQUIRE(AllocateSequenceCodecMemory(sequence, &late, 9, 0, notice, nullptr) == Error::kNone);
  // The lender is gone, so freeing its block succeeds without a call to the instance that now has
  // its number. The codec's own block is still lent, as the next line checks.
  CHECK(FreeSequenceCodecMemory(sequence, early) == Error::kNone);
  CHECK(codec.isLent);
  CHECK(FreeSequenceCodecMemory(sequence, late) == Error::kNone);
  CHECK_FALSE(codec.isLent);
}

TEST_CASE_FIXTURE(Scripted, "a holder that closes its sequence as its block is taken back may ask another for one") {
  // `first` is an `optional` so the routine can close that sequence from within, while `second` is
  // only an identifier of a sequence that outlives the holder.
  struct Holder {
    std::optional<TestSequence> first;
    SequenceId second;
    void* block = nullptr;
    Error asked = Error::kFailed;
  };
  TestSequence second(image.Description(), scene.port);
  Holder holder{.second = second};
  holder.first.emplace(image.Description(), scene.port);
  REQUIRE(holder.first->Draw(image.data) == Error::kNone);
  REQUIRE(second.Draw(image.data) == Error::kNone);
  const auto moveOn = [](void*, void* to) {
    Holder& holder = *static_cast<Holder*>(to);
    // Closes the sequence whose block is being taken back, in the midst of that very notice. The
    // code that called must not go on using the closed record, nor count the block as still held
    // when the second sequence asks.
    holder.first.reset();
    holder.asked = AllocateSequenceCodecMemory(
        holder.second, &holder.block, 9, 0, [](void*, void*) {}, nullptr);
  };
  void* block = nullptr;
  REQUIRE(AllocateSequenceCodecMemory(*holder.first, &block, 9, 0, moveOn, &holder) == Error::kNone);
  codec.notice.routine(block, codec.notice.refCon);
  REQUIRE(holder.asked == Error::kNone);

  // The second sequence holds the block, and gives it back.
  CHECK(FreeSequenceCodecMemory(second, holder.block) == Error::kNone);
  CHECK_FALSE(codec.isLent);
}

TEST_CASE_FIXTURE(Scripted, "a buffer on the memory of the codec that draws it on goes when that is taken back") {
  // Draws 'BGRA' pixels and lends the memory for them, so the first codec can decompress straight
  // into the block of the second.
  ScriptedCodec overlay(0, "BGRA"_cc);
  overlay.capabilities.flags = kCapabilityWantsChain;
  const PixelFormat formats[] = {PixelFormat::kBgra, PixelFormat::kNone};
  OwnedHandle list;
  HandleFromBytes(formats, list.Out(), sizeof formats);
  codec.capabilities = {};
  codec.prepare = [&](DecompressParams& params) {
    params.wantedFormats = list.Get().As<PixelFormat>();
    return Error::kNone;
  };

  TestSequence sequence(image.Description(), scene.port);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  CHECK(codec.lastBand.destination.baseAddress == overlay.block);
  CHECK(scene.Flaw(image, {}) == "");

  // Taking the block back must also take down the image buffer that lies on it, or the next frame
  // would be drawn into memory that is no longer the sequence's.
  overlay.notice.routine(overlay.block, overlay.notice.refCon);
  OffscreenWorld buffer = nullptr;
  CHECK(GetSequenceImageBuffer(sequence, &buffer) == Error::kBadParameter);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  // The next frame gets a new buffer and reports it, since what the old one held is lost.
  CHECK((sequence.outFlags & kFrameMadeImageBuffer));

  // The first value names the flags to set and the second which flags are touched. Without a
  // chained buffer this pair of codecs cannot draw, and the lent block must be let go.
  SetSequenceFlags(sequence, kSequenceRefusesChainedBuffers, kSequenceRefusesChainedBuffers);
  CHECK(sequence.Draw(image.data) == Error::kCodecWantsBuffer);
  CHECK_FALSE(overlay.isLent);
}

TEST_CASE_FIXTURE(Scripted, "hit tests and fields go to the codec") {
  const uint8_t frame[] = {7};
  Flag hit = false;
  CHECK(HitTestSequenceData(TestSequence(image.Description(), scene.port), frame, 0, {0, 7}, &hit) == Error::kNone);
  CHECK(hit);

  FieldSequenceRecord* fields = nullptr;
  const ImageDescriptionHandle described = image.Description();
  // A decompressor alone will not do: the sequence opens only once a compressor of the type is
  // registered, as it is next.
  CHECK(OpenFieldSequence(&fields, described, described, described) == Error::kNoCodec);
  const ScriptedCodec compressor(0, kScriptedType, kCompressorType);
  REQUIRE(OpenFieldSequence(&fields, described, described, described) == Error::kNone);
  uint8_t output = 0;
  int32_t size = 0;
  CHECK(CombineFieldsStep(fields, 0x10, frame, 1, frame, 2, &output, &size) == Error::kBadParameter);
  // The same operation as below, but without its second field, which it needs.
  CHECK(CombineFieldsStep(fields, 0x81, frame, 1, nullptr, 0, &output, &size) == Error::kBadParameter);
  CHECK(CombineFieldsStep(fields, 0x81, frame, 1, frame, 2, &output, &size) == Error::kNone);
  CHECK((output == 0x81 && size == 3));
  CHECK(CloseFieldSequence(fields) == Error::kNone);
  // A closed sequence is recognised and refused rather than closed again.
  CHECK(CloseFieldSequence(fields) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Scripted, "a field sequence is a tagged record of its codec and copies of its descriptions") {
  const ImageDescriptionHandle described = image.Description();
  const ScriptedCodec compressor(0, kScriptedType, kCompressorType);
  FieldSequenceRecord* fields = nullptr;
  // The second description may be missing; its place in the record is then null and the others
  // stay where they are.
  for (const ImageDescriptionHandle second : {described, ImageDescriptionHandle{}}) {
    CAPTURE(second != nullptr);
    REQUIRE(OpenFieldSequence(&fields, described, second, described) == Error::kNone);
    auto* const bytes = reinterpret_cast<uint8_t*>(fields);
    // Five 32-bit words: the tag, the codec's instance at 4, and the three descriptions at 8, 12
    // and 16.
    CHECK(GetPointerSize(fields) == 20);
    CHECK(std::memcmp(bytes, Bytes{0x20, 's', 'f', 'i'}.data(), 4) == 0);  // 'ifs ' as a 32-bit word.
    CHECK(LoadLittle<uint32_t>(bytes + 4) != 0);
    CHECK(OpenInstanceCount(compressor.component) == 1);
    for (const int offset : {8, 12, 16}) {
      CAPTURE(offset);
      const auto copy = reinterpret_cast<ImageDescriptionHandle>(LoadLittle<uint32_t>(bytes + offset));
      if (offset == 12 && !second) {
        CHECK(copy == nullptr);
        continue;
      }
      REQUIRE(copy);
      // A handle of its own with the same contents, so the caller may change or dispose of the
      // original while the sequence is open.
      CHECK(copy != described);
      CHECK(Contents(copy) == Contents(described));
    }

    // Without its tag the record is not taken for a field sequence.
    const uint8_t frame[] = {7};
    uint8_t output = 0;
    int32_t size = 0;
    bytes[0] = 0;
    CHECK(CombineFieldsStep(fields, 0x01, frame, 1, nullptr, 0, &output, &size) == Error::kBadParameter);
    CHECK(CloseFieldSequence(fields) == Error::kBadParameter);
    // Nothing was written, so the record was refused before the codec was called.
    CHECK(size == 0);
    bytes[0] = ' ';
    // With the tag back the record works as before. This operation takes one field only, so a
    // missing second one is allowed.
    CHECK(CombineFieldsStep(fields, 0x01, frame, 1, nullptr, 0, &output, &size) == Error::kNone);
    CHECK(size == 1);
    CHECK(CloseFieldSequence(fields) == Error::kNone);
    CHECK(OpenInstanceCount(compressor.component) == 0);
  }
}

/// Turns images of its own type, whose bytes are those of raw ones inverted, into raw ones.
struct Inverter {
  static constexpr FourCc kType = "inv "_cc;
  // Frames handed out and not yet given back. Static, so it is shared by all instances and can be
  // read once they are closed.
  static inline int framesOut = 0;
  static inline int ends = 0;

  static Error Begin(ImageDescriptionHandle source, ImageDescriptionHandle* description, const uint8_t*, int32_t) {
    // The description is duplicated before its type is changed, so the caller's own keeps the type
    // that led here.
    Handle copy = source;
    if (const Error error = DuplicateHandleInPlace(&copy); error != Error::kNone) return error;
    *description = copy.As<ImageDescription>();
    (**description)->codecType = "raw "_cc;
    return Error::kNone;
  }
  static Error Transcode(const uint8_t* data, int32_t size, uint8_t** frame, int32_t* frameSize) {
    // An empty frame is refused here, which the test below expects to see as the result of the
    // draw.
    if (size <= 0) return Error::kBadParameter;
    *frame = new uint8_t[size];
    // Inverting twice gives the byte back: 0x0F is sent as 0xF0 and comes out as 0x0F.
    std::transform(data, data + size, *frame, [](uint8_t byte) { return static_cast<uint8_t>(~byte); });
    *frameSize = size;
    ++framesOut;
    return Error::kNone;
  }
  // The frame was made by this transcoder with `new[]`, so it has to come back here to be freed.
  static Error Dispose(uint8_t* frame) {
    delete[] frame;
    --framesOut;
    return Error::kNone;
  }
  static Error End() {
    ++ends;
    return Error::kNone;
  }
};

constexpr ComponentRow<Inverter> kInverterRows[] = {
    Answers<ComponentOpen, 0>,
    Answers<ComponentClose, 0>,
    Serves<transcoding::BeginTranscode, &Inverter::Begin>,
    Serves<transcoding::TranscodeData, &Inverter::Transcode>,
    Serves<transcoding::DisposeTranscodedData, &Inverter::Dispose>,
    Serves<transcoding::EndTranscode, &Inverter::End>,
};

TEST_CASE_FIXTURE(Started, "a sequence of a type without a decompressor draws through a transcoder") {
  // From the inverted type to the raw one. With no decompressor for 'inv ', this entry is the only
  // way for the sequence to draw.
  const ComponentKey key = {kTranscoderComponentType, Inverter::kType, "raw "_cc};
  const Component inverter =
      RegisterComponentEntry(&key, ComponentTable<kInverterRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  const RawImage images[] = {{32, 12, 9, 32, 1}, {32, 12, 9, 32, 2}};
  std::vector<Bytes> inverted;
  for (const RawImage& image : images) {
    inverted.push_back(image.data);
    for (uint8_t& byte : inverted.back()) byte = ~byte;
  }
  (*images[0].Description())->codecType = Inverter::kType;
  Scene scene(PixelFormat::kArgb);
  // The count is static and may hold ends from before, so only the difference is checked.
  const int endsBefore = Inverter::ends;
  {
    TestSequence sequence(images[0].Description(), scene.port);
    // The transcoder is opened along with the sequence, before any frame is drawn.
    CHECK(OpenInstanceCount(inverter) == 1);
    for (const Way& way : {Way{}, Way{MovedBy(5, 3)}, Way{Affine(2, 0, 0, 2, 0, 0), kModeAlphaStraight}}) {
      // Two different images for each way, so a frame left over from the one before would show as
      // a flaw.
      for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        scene.PaintBackground();
        SetSequenceMatrix(sequence, &way.matrix);
        SetSequenceTransferMode(sequence, way.mode, nullptr);
        REQUIRE(sequence.Draw(inverted[i]) == Error::kNone);
        CHECK(scene.Flaw(images[i], way) == "");
        // Each transcoded frame is given back by the time the draw returns.
        CHECK(Inverter::framesOut == 0);
      }
    }

    // The transcoded frame would have to outlive the call.
    SlowTime time;
    SetSequenceMatrix(sequence, &kIdentityMatrix);
    SetSequenceTransferMode(sequence, kModeCopy, nullptr);
    scene.PaintBackground();
    // A draw for a later time is refused outright, and the scene stays as it was painted.
    CHECK(sequence.Draw(inverted[0], 0, kCompleteSilently, time.At(1)) == Error::kCodecCannotSchedule);
    CHECK(scene.IsUntouched());
    CHECK(sequence.Draw(ByteView(inverted[0]).first(0)) == Error::kBadParameter);
    // The two refusals must not leave the sequence unusable.
    CHECK(sequence.Draw(inverted[1]) == Error::kNone);
    CHECK(scene.Flaw(images[1], {}) == "");
  }
  CHECK(Inverter::framesOut == 0);
  // Closing the sequence ends the transcoding once and closes the instance, so the entry can be
  // unregistered.
  CHECK(Inverter::ends == endsBefore + 1);
  CHECK(OpenInstanceCount(inverter) == 0);
  UnregisterComponentEntry(inverter);
}

}  // namespace
}  // namespace hvml
