/*
 * Plays sounds through channels into a capture device and compares the exact frames that come out.
 * A test queues commands or runs them at once, then pulls, and the pull carries the channels on
 * through their queues. Callbacks met on the way are noted in two globals, which Playing clears
 * for every test. Asking for a single frame yields a block of 256 while something goes on playing,
 * and several expected values count on that size. Tests that need no captured output build on
 * Started alone and speak to the manager or a mixer directly.
 */
#include <atomic>
#include <numeric>

#include "harness/sound_capture.h"
#include "hvml/clocks.h"

namespace hvml {
namespace {

std::vector<int> gCallbacks;
// The count is atomic and goes up after the vector has its entry. A test that waits for a callback
// from outside a pull therefore polls the count, and reads the vector when the count has arrived.
std::atomic<int> gCallbackCount;

void NoteCallback(SoundChannel*, SoundCommand* command) {
  gCallbacks.push_back(command->param1);
  ++gCallbackCount;
}

// The order of the members matters: the channel is opened on output, so output has to be built
// first. The destructor's body runs before the members go, so output is still there when the
// channel is disposed of.
struct Playing : Started {
  Playing() {
    gCallbacks.clear();
    gCallbackCount = 0;
  }
  ~Playing() { SoundChannelDispose(channel, true); }

  // The default is more frames than any sound here that ends by itself, so Left() drains the
  // channel and the result stops where the sound does.
  Samples Left(size_t frames = 1'000'000) const { return SideOf(output.Pull(frames), 0); }

  SoundCapture output;
  SoundChannel* channel = output.NewChannel(NoteCallback);
};

TEST_CASE_FIXTURE(Playing, "every kind of header plays, in order with the callbacks, and a bad one is passed over") {
  uint8_t bytes[] = {0xFF, 0x00};
  uint8_t bigEndian[] = {0x12, 0x34, 0xFF, 0xFE};
  uint8_t muLaw[] = {0x80};
  // An 8-bit sample is taken about 0x80, and its byte then fills both halves of the word: 0xFF
  // becomes 0x7F7F, and 0x00 becomes 0x8080, which is -0x7F80. The 16-bit samples of the extended
  // header are read big-endian, so 0xFF 0xFE is -2.
  const SoundHeader standard = {bytes, 2, SoundCapture::kRate};
  const ExtendedSoundHeader extended = {bigEndian, 1, SoundCapture::kRate, 0, 0, kExtendedSoundHeader, 0, 2, {},
                                        {},        16};
  TestSound plain({7}), compressed({0}), unplayable({1, 2, 3});
  compressed.header.format = kSoundMuLaw;
  compressed.header.samples = muLaw;
  unplayable.header.sampleSize = 12;

  int16_t number = 0;
  for (const void* header : std::initializer_list<const void*>{&standard, &extended, &unplayable.header,
                                                               &compressed.header, &plain.header}) {
    // The channel is busy with the first header while the others are queued, so the 12-bit one is
    // accepted here too. Its failure comes when its turn does, and the callback behind it still
    // runs. On an idle channel QueueCommand itself returns such an error.
    CHECK(QueueCommand(channel, kPlayBufferCommand, 0, header) == Error::kNone);
    QueueCommand(channel, kCallbackCommand, ++number, 0);
  }
  CHECK(gCallbacks.empty());
  CHECK(Left() == Samples{0x7F7F, -0x7F80, 0x1234, -2, 32124, 7});
  CHECK(gCallbacks == std::vector{1, 2, 3, 4, 5});
}

TEST_CASE_FIXTURE(Playing, "synchronised channels of different rates start on one frame, each on its own side") {
  SoundChannel* other = output.NewChannel();
  TestSound before(Samples(10, 0)), fast(Samples(200, 1000), 2 * SoundCapture::kRate), slow(Samples(100, -500));
  QueueCommand(channel, kReinitCommand, 0, kChannelLeftOnly);
  QueueCommand(other, kReinitCommand, 0, kChannelRightOnly);
  // This channel waits for two arrivals under the number 77, its own included. The other one first
  // plays ten silent frames and then arrives with a count of 1, which sets both going. From there
  // both last 100 frames: 200 samples at twice the output's rate, and 100 at that rate.
  QueueCommand(channel, kSyncCommand, 2, 77);
  QueueCommand(channel, kPlayBufferCommand, 0, &fast.header);
  // The release comes from inside a pull.
  QueueCommand(other, kPlayBufferCommand, 0, &before.header);
  QueueCommand(other, kSyncCommand, 1, 77);
  QueueCommand(other, kPlayBufferCommand, 0, &slow.header);

  Samples expected(2 * 10, 0);
  for (int i = 0; i < 100; ++i) expected.insert(expected.end(), {1000, -500});
  CHECK(output.Pull() == expected);
  // Both channels share one output, which stays open until the last of them is gone.
  SoundChannelDispose(other, true);
  CHECK(output.IsOpen());
  SoundChannelDispose(channel, false);
  CHECK(!output.IsOpen());
}

TEST_CASE_FIXTURE(Playing, "a pause holds a host's queue until it is resumed, and a wait until it is over") {
  // The record lives on the test's stack, so it has to be disposed of before the test returns. One
  // place in the queue is enough to show the limit: the pause takes effect at once and occupies
  // none, callback 1 fills the place, and callback 2 is turned away.
  SoundChannel record = {.queueCapacity = 1};
  output.NewChannel(NoteCallback, &record);
  QueueCommand(&record, kPauseCommand, 0, 0);
  CHECK(QueueCommand(&record, kCallbackCommand, 1, 0) == Error::kNone);
  CHECK(QueueCommand(&record, kCallbackCommand, 2, 0) == Error::kSoundQueueFull);
  CHECK(gCallbacks.empty());
  RunCommandNow(&record, kResumeCommand);
  CHECK(gCallbacks == std::vector{1});
  // The wait leaves the queue as it begins, which frees the single place for the callback. The
  // test pulls nothing here, so the wait has to run out by itself.
  QueueCommand(&record, kWaitCommand, 20, 0);
  QueueCommand(&record, kCallbackCommand, 3, 0);
  CHECK(Eventually([] { return gCallbackCount == 2; }));
  CHECK(SoundChannelDispose(&record, false) == Error::kNone);
  CHECK(RunCommandNow(&record, kNullCommand) == Error::kBadSoundChannel);
}

TEST_CASE_FIXTURE(Playing, "a callback may dispose of its channel") {
  // The disposal happens inside the pull that runs the callback. The fixture's own channel keeps
  // the output open meanwhile. The second sound goes with the queue, so one 5 is heard and not
  // two, and the stale pointer is answered with an error.
  SoundChannel* doomed = output.NewChannel([](SoundChannel* self, SoundCommand*) { SoundChannelDispose(self, false); });
  TestSound sound({5});
  QueueCommand(doomed, kPlayBufferCommand, 0, &sound.header);
  QueueCommand(doomed, kCallbackCommand, 0, 0);
  QueueCommand(doomed, kPlayBufferCommand, 0, &sound.header);
  CHECK(Left() == Samples{5});
  CHECK(RunCommandNow(doomed, kNullCommand) == Error::kBadSoundChannel);
}

TEST_CASE_FIXTURE(Playing, "a sampled note loops until it is released, and ends at its last frame") {
  TestSound sound({1, 2, 3, 4, 5, 6, 7, 8});
  sound.header.loopStart = 1;
  sound.header.loopEnd = 5;
  QueueCommand(channel, kInstallSampleCommand, 0, &sound.header);
  QueueCommand(channel, kNoteCommand, 0, kMiddleC);
  const Samples held = Left(1);
  CHECK(Samples(held.begin(), held.begin() + 9) == Samples{1, 2, 3, 4, 5, 2, 3, 4, 5});
  // The block of 256 frames was the 1, then 63 rounds of the four looped frames, then 2, 3 and 4.
  // The first frame after the release is therefore the 5, and the note then runs out behind the
  // loop.
  QueueCommand(channel, kRestCommand, 1, 0);
  CHECK(Left() == Samples{5, 7, 8});
}

TEST_CASE_FIXTURE(Playing, "a loop that ends beyond the samples ends with them") {
  TestSound sound({1, 2, 3, 4});
  sound.header.loopStart = 1;
  // The end is brought back to the 4 samples there are, which leaves a loop of 3. After the first
  // frame the other 255 of the block are exactly 85 rounds, so the release finds the note at its
  // last frame and nothing is left to hear.
  sound.header.loopEnd = 1000;
  QueueCommand(channel, kInstallSampleCommand, 0, &sound.header);
  QueueCommand(channel, kNoteCommand, 0, kMiddleC);
  const Samples held = Left(1);
  CHECK(Samples(held.begin(), held.begin() + 10) == Samples{1, 2, 3, 4, 2, 3, 4, 2, 3, 4});
  QueueCommand(channel, kRestCommand, 1, 0);
  CHECK(Left().empty());
}

TEST_CASE_FIXTURE(Playing, "after a sound that cannot be played, one of the format before is heard") {
  TestSound sound({3}), unknown({1});
  unknown.header.compressionId = kCompressionTove3;
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kNone);
  CHECK(Left() == Samples{3});
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &unknown.header) == Error::kBadSoundCompression);
  // This is the format that was playing before the failure. A channel that took its chain to be
  // still set up for it, after the failed attempt had changed the chain, would not give the 3
  // again.
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kNone);
  CHECK(Left() == Samples{3});
}

TEST_CASE_FIXTURE(Playing, "a sound of no rate, and a rate multiplier of 0, are refused, and what follows plays") {
  TestSound still({5}, 0), sound({1, 2, 3});
  // At a rate or a multiplier of 0 the position within the samples would not advance and the sound
  // would not end. Both are refused, and the sound that follows plays at its usual speed.
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &still.header) == Error::kBadSoundFormat);
  CHECK(Left().empty());
  CHECK(RunCommandNow(channel, kRateMultiplierCommand, 0, 0) == Error::kBadParameter);
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kNone);
  CHECK(Left() == Samples{1, 2, 3});
}

TEST_CASE_FIXTURE(Playing,
                  "double buffers of no rate, or of samples neither bytes nor 16-bit words, are refused unplayed") {
  // The samples lie directly behind the head, where the player looks for them, so nothing may come
  // between these two members.
  struct {
    SoundDoubleBuffer head;
    int16_t samples[2];
  } first = {{2, kDoubleBufferReady | kDoubleBufferIsLast}, {7, 8}}, second = {};
  const struct {
    SoundRate rate;
    int16_t sampleSize;
    Error answer;
  } cases[] = {{0, 16, Error::kBadSoundFormat},
               {SoundCapture::kRate, 3, Error::kBadSampleSize},
               {SoundCapture::kRate, 24, Error::kBadSampleSize},
               {SoundCapture::kRate, 16, Error::kNone}};
  for (const auto& [rate, sampleSize, answer] : cases) {
    CAPTURE(rate);
    CAPTURE(sampleSize);
    SoundDoubleBufferHeader header = {1, sampleSize, kCompressionByFormat, 0, rate, {&first.head, &second.head}};
    header.format = kSoundLittleEndian;
    // The flags are set again in every round, so that no case depends on what playing the buffer
    // did to them. The case that succeeds comes last and shows that the refusals left the channel
    // usable.
    first.head.flags = kDoubleBufferReady | kDoubleBufferIsLast;
    CHECK(ChannelCommand84(channel, &header) == answer);
    CHECK(Left() == (Failed(answer) ? Samples{} : Samples{7, 8}));
  }
}

TEST_CASE_FIXTURE(Playing,
                  "a linked descriptor of no rate, or of plain samples neither bytes nor 16-bit words, is refused") {
  int16_t samples[] = {7, 8};
  const struct {
    FourCc format;
    SoundRate rate;
    int16_t sampleSize;
    Error answer;
  } cases[] = {{kSoundLittleEndian, 0, 16, Error::kBadParameter},
               {kSoundLittleEndian, SoundCapture::kRate, 3, Error::kBadSampleSize},
               {kSoundBigEndian, SoundCapture::kRate, 12, Error::kBadSampleSize},
               {kSoundRaw, SoundCapture::kRate, 24, Error::kBadSampleSize},
               {kSoundLittleEndian, SoundCapture::kRate, 16, Error::kNone}};
  for (const auto& [format, rate, sampleSize, answer] : cases) {
    CAPTURE(format);
    CAPTURE(sampleSize);
    // A rate of 0 is a bad parameter here, while sound headers and double buffers of that rate are
    // a bad sound format.
    const SoundDataDescriptor linked = {0, format, 1, sampleSize, rate, 2, reinterpret_cast<uint8_t*>(samples)};
    const int queued = output.Queued();
    CHECK(RunCommandNow(channel, kLinkComponentsCommand, 0, ToWords(&linked)) == answer);
    CHECK(output.Queued() - queued == (Failed(answer) ? 0 : 1));
  }
  // What was linked waits for a start.
  CHECK(Left().empty());
}

TEST_CASE_FIXTURE(Started, "a channel on the default device shares the instance of a channel that names it") {
  Component device = Component::kNone;
  REQUIRE(GetDefaultOutputDevice(&device) == Error::kNone);
  SoundChannel *named = nullptr, *usual = nullptr;
  // One channel names the component in its parameter and the other leaves the choice to the
  // manager. Both have to end at a single open instance, which closes when the second of them is
  // disposed of.
  REQUIRE(SoundChannelCreate(&named, kSampledSoundOnDevice, ToWords(device), nullptr) == Error::kNone);
  REQUIRE(SoundChannelCreate(&usual, kSampledSoundSynthesizer, 0, nullptr) == Error::kNone);
  CHECK(OpenInstanceCount(device) == 1);
  SoundChannelDispose(usual, true);
  SoundChannelDispose(named, true);
  CHECK(OpenInstanceCount(device) == 0);
}

TEST_CASE_FIXTURE(Playing, "the square wave has its note's pitch") {
  CHECK(ReinitChannel(channel, 0, kSquareWaveSynthesizer) == Error::kNone);
  QueueCommand(channel, kNoteCommand, 0, 69);
  const Samples second = Left(22050);
  REQUIRE(second.size() >= 22050);
  int periods = 0;
  // A period is counted where the wave falls below 0, with 0 itself taken as part of the upper
  // half. The 22,050 frames are one second, so the count is the pitch in hertz, and note 69 is the
  // A of 440 Hz.
  for (int i = 1; i < 22050; ++i) periods += second[i - 1] >= 0 && second[i] < 0;
  CHECK(periods == 440);
}

TEST_CASE_FIXTURE(Playing, "double buffers play in turn, with silence while the next is not ready") {
  struct {
    SoundDoubleBuffer head;
    int16_t sample;
  } first = {{1, kDoubleBufferReady}, 11}, second = {{1, 0}, 22};
  SoundDoubleBufferHeader header = {1, 16, 0, 0, SoundCapture::kRate, {&first.head, &second.head}};
  // The procedure neither fills a buffer nor marks it ready, so the test alone decides when the
  // second one may play. It is called once for each buffer, hence the 2 at the end.
  header.doubleBack = [](SoundChannel*, SoundDoubleBuffer*) { ++gCallbackCount; };
  header.format = kSoundLittleEndian;
  CHECK(ChannelCommand84(channel, &header) == Error::kNone);
  Samples expected(256, 0);
  expected[0] = 11;
  CHECK(Left(1) == expected);
  second.head.flags = kDoubleBufferReady | kDoubleBufferIsLast;
  // The last frame is compared and not the whole, because silence may come before the 22.
  CHECK(Left().back() == 22);
  CHECK(gCallbackCount == 2);
}

TEST_CASE_FIXTURE(Playing, "logarithmic double buffers wait in their own silence") {
  // Mu-law can express 0, but the A-law value nearest to it is 8. Zero bytes would not do as
  // silence: they decode to -32,124 in mu-law and to -5,504 in A-law.
  for (const auto& [format, quiet] : {std::pair{kSoundMuLaw, 0}, std::pair{kSoundALaw, 8}}) {
    CAPTURE(format);
    struct {
      SoundDoubleBuffer head;
      uint8_t sample;
    } first = {{1, 0}, 0}, second = {{1, 0}, 0};
    // Their samples decode to 16 bits.
    SoundDoubleBufferHeader header = {1, 16, kCompressionByFormat, 0, SoundCapture::kRate, {&first.head, &second.head}};
    header.format = format;
    CHECK(ChannelCommand84(channel, &header) == Error::kNone);
    const Samples heard = Left(1);
    CHECK(!heard.empty());
    CHECK(heard == Samples(heard.size(), static_cast<int16_t>(quiet)));
    // The buffers belong to this round of the loop, so the channel has to let go of them before
    // the round ends.
    CHECK(RunCommandNow(channel, kQuietCommand) == Error::kNone);
  }
}

TEST_CASE_FIXTURE(Playing, "a header without channels is refused") {
  TestSound sound({1});
  sound.header.channelCount = 0;
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kBadSoundFormat);
  CHECK(QueueCommand(channel, kInstallSampleCommand, 0, &sound.header) == Error::kBadSoundFormat);
  // This header has no buffers either, so the refusal has to come before one is read.
  SoundDoubleBufferHeader header = {0, 16, kCompressionByFormat, 0, SoundCapture::kRate, {}};
  header.format = kSoundLittleEndian;
  CHECK(ChannelCommand84(channel, &header) == Error::kBadSoundFormat);
  CHECK(Left().empty());
}

TEST_CASE_FIXTURE(Playing, "a base note above middle C slows a buffer, and the rate is told against the reference") {
  TestSound sound(Samples(100, 1));
  // Played at middle C, a sound recorded an octave higher runs at half speed, and its 100 samples
  // last 200 frames.
  sound.header.baseNote = kMiddleC + 12;
  QueueCommand(channel, kPlayBufferCommand, kPlayAtMiddleC, &sound.header);
  CHECK(Left().size() == 200);

  sound.header.sampleRate = kSoundReferenceRate / 2;
  QueueCommand(channel, kPlayBufferCommand, 0, &sound.header);
  // The command gives a rate relative to the reference, not to the sound. The sound was recorded
  // at half the reference rate, so reaching 1.0 takes a multiplier of 2. It is still unpulled at
  // this point, and the command needs a sound to relate to. The raised base note does not count,
  // as this buffer was queued without kPlayAtMiddleC.
  RunCommandNow(channel, kRateCommand, 0, kFixedOne);
  SoundRate multiplier = 0;
  CHECK(GetChannelInfo(channel, kSoundInfoRateMultiplier, &multiplier) == Error::kNone);
  CHECK(multiplier == 2 * kFixedOne);
}

TEST_CASE_FIXTURE(Playing, "a wave table plays at a quarter of its amplitude, on its own synthesizer only") {
  // 0xC0 lies 0x40 above the middle, which is 0x4040 in 16 bits, and a quarter of that is 0x1010.
  // With a single entry the table gives the same value at any pitch.
  const uint8_t wave[] = {0xC0};
  CHECK(QueueCommand(channel, kWaveTableCommand, 1, wave) == Error::kBadSoundChannel);
  ReinitChannel(channel, 0, kWaveTableSynthesizer);
  CHECK(QueueCommand(channel, kWaveTableCommand, 0, wave) == Error::kBadParameter);
  QueueCommand(channel, kWaveTableCommand, 1, wave);
  QueueCommand(channel, kNoteCommand, 0, kMiddleC);
  CHECK(Left(1) == Samples(256, 0x1010));
}

TEST_CASE_FIXTURE(Playing, "a component put before the mixer stays there when the chain is rebuilt or fails") {
  const SoundComponentLink link = {{kSoundFilterType, kFormatConverterSubtype}};
  CHECK(SetChannelInfo(channel, kSoundInfoPreMixer, ToWords(&link)) == Error::kNone);
  TestSound unknown({1}), sound({0x1200});
  // This sound's format cannot be decoded, so the chain fails while it is being set up. The next
  // sound has to find the added component still in its place.
  unknown.header.compressionId = kCompressionTove3;
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &unknown.header) == Error::kBadSoundCompression);
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kNone);
  CHECK(SetChannelInfo(channel, kSoundInfoPreMixer, ToWords(&link)) == Error::kSoundChannelBusy);
  CHECK(Left().size() == 1);
  // One instance means that the component was neither lost in the failure nor opened a second time
  // when the chain was rebuilt.
  CHECK(OpenInstanceCount(NextMatchingComponent(Component::kNone, &link.key)) == 1);
}

TEST_CASE_FIXTURE(Started, "without a device there is no channel") {
  const ComponentKey key = {kSoundOutputDeviceType};
  // The search starts from the beginning each time, because the component just found is gone. When
  // no device is left, unregistering fails, and that ends the loop.
  while (!Failed(UnregisterComponentEntry(NextMatchingComponent(Component::kNone, &key)))) {
  }
  SoundChannel* channel = nullptr;
  CHECK(SoundChannelCreate(&channel, kSampledSoundSynthesizer, 0, nullptr) == Error::kNoSoundOutputDevice);
}

/// Stands still at frame 1,000.
int32_t StillClock(const ComponentCallBlock* block, void*) {
  // The answer goes through the pointer in the first parameter, as a count of frames and the
  // number of them in a second. Other calls do nothing and succeed.
  if (block->selector == ClockReadTime.kSelector) *FromWords<TimeRecord*>(block->Parameters()[0]) = {1000, 22050};
  return 0;
}

TEST_CASE_FIXTURE(Playing, "a scheduled sound is heard on its frame, or as far into it as it is late") {
  const ComponentKey key = {"clok"_cc, "soun"_cc, "aaaa"_cc};
  RegisterComponentEntry(&key, StillClock, 0, nullptr, nullptr, nullptr);
  CHECK(RunCommandNow(channel, kClockComponentCommand, 1) == Error::kNone);
  TestSound sound({1, 2, 3, 4});
  // The clock says 1,000, so a start at 1,003 is preceded by 3 silent frames, and one at 998 is 2
  // frames late and begins with its third sample. With 44 frames still unheard, the next frame to
  // be pulled is number 1,044, and 1,047 and 1,042 give the same two results.
  const struct {
    int64_t start;
    uint32_t unheardMilliseconds;
    Samples heard;
  } cases[] = {
      {1003, 0, {0, 0, 0, 1, 2, 3, 4}},
      {998, 0, {3, 4}},
      // What the device still holds is heard first: 2 ms are 44 frames.
      {1047, 2, {0, 0, 0, 1, 2, 3, 4}},
      {1042, 2, {3, 4}},
  };
  for (const auto& [start, unheardMilliseconds, heard] : cases) {
    CAPTURE(start);
    output.HoldUnheard(unheardMilliseconds);
    ScheduledSoundHeader header = {.compressed = sound.header};
    // The callback is asked for in the header, not queued as a command. It is due when the sound
    // has been played, so none has come before the pull.
    header.flags = kScheduledSoundHasStart | kScheduledSoundCallsBack;
    header.startTime = {start, 22050};
    gCallbacks.clear();
    CHECK(RunCommandNow(channel, kScheduledSoundCommand, 0, ToWords(&header)) == Error::kNone);
    CHECK(gCallbacks.empty());
    Samples expected = heard;
    expected.resize(256);
    CHECK(Left(1) == expected);
    CHECK(gCallbacks.size() == 1);
  }
}

TEST_CASE_FIXTURE(Playing, "scheduled sounds for one time are heard from one frame, however the second arrives") {
  const ComponentKey key = {"clok"_cc, "soun"_cc, "aaaa"_cc};
  RegisterComponentEntry(&key, StillClock, 0, nullptr, nullptr, nullptr);
  SoundChannel* other = output.NewChannel();
  for (const auto& [on, side] : {std::pair{channel, kChannelLeftOnly}, std::pair{other, kChannelRightOnly}}) {
    QueueCommand(on, kReinitCommand, 0, side);
    REQUIRE(RunCommandNow(on, kClockComponentCommand, 1) == Error::kNone);
  }
  // What the clock's channels play to set the device going.
  output.Pull(256);

  // Each sample tells its own place, so a start that is off by one frame shows in the comparison.
  Samples ramp(400);
  std::iota(ramp.begin(), ramp.end(), 1);
  TestSound sound(ramp);
  ScheduledSoundHeader header = {.compressed = sound.header};
  header.flags = kScheduledSoundHasStart;
  header.startTime = {1100, 22050};
  // A device tells what it holds in whole milliseconds, and a pull between two starts reads it again with the clock;
  // here the clock stands still, so that any new reading would place the second start elsewhere.
  enum class Between { kMoreHeld, kPull, kRendezvous };
  Between between = Between::kMoreHeld;
  // The test case is run anew for each subcase, fixture included. This first one keeps the value
  // set above.
  SUBCASE("while the device comes to hold more") {}
  SUBCASE("with a pull between them") { between = Between::kPull; }
  // Both are queued unstarted, and started with one call.
  SUBCASE("started together by a synchronisation") { between = Between::kRendezvous; }
  Samples heard;
  if (between == Between::kRendezvous) {
    QueueCommand(channel, kSyncCommand, 2, 77);
    QueueCommand(channel, kScheduledSoundCommand, 0, &header);
    // The pause keeps both commands in the queue. The resumption then runs them in one go: the
    // synchronisation completes the pair, and both scheduled sounds start from there.
    RunCommandNow(other, kPauseCommand);
    QueueCommand(other, kSyncCommand, 1, 77);
    QueueCommand(other, kScheduledSoundCommand, 0, &header);
    CHECK(RunCommandNow(other, kResumeCommand) == Error::kNone);
  } else {
    CHECK(QueueCommand(channel, kScheduledSoundCommand, 0, &header) == Error::kNone);
    if (between == Between::kPull) heard = output.Pull(256);
    // A new reading would now put the next frame at 1,044, and the second sound would begin after
    // 56 silent frames where the first has 100. The place worked out for the first start has to be
    // used again.
    output.HoldUnheard(2);
    CHECK(QueueCommand(other, kScheduledSoundCommand, 0, &header) == Error::kNone);
  }
  // Pull gives both sides interleaved, so half the size is the number of frames already heard. In
  // each subcase the total is 1,024.
  const Samples rest = output.Pull(1024 - heard.size() / 2);
  heard.insert(heard.end(), rest.begin(), rest.end());

  // The start lies 100 frames after the clock's 1,000. With a pull of 256 frames between the two,
  // the second sound is 156 frames late and joins at sample 157, level with the first.
  Samples expected(100);
  expected.insert(expected.end(), ramp.begin(), ramp.end());
  expected.resize(1024);
  const Samples left = SideOf(heard, 0);
  const Samples right = SideOf(heard, 1);
  CHECK(left == expected);
  // The second is as late as the pull went past its frame.
  const size_t from = between == Between::kPull ? 256 : 0;
  CHECK(Samples(right.begin() + from, right.end()) == Samples(left.begin() + from, left.end()));
  SoundChannelDispose(other, true);
}

/// Stands still at frame 1,000, and keeps the position that the mixer last reported.
int64_t gReportedFrames = -1;
int32_t ReportedClock(const ComponentCallBlock* block, void*) {
  const Word* words = block->Parameters();
  if (block->selector == ClockReadTime.kSelector) *FromWords<TimeRecord*>(words[0]) = {1000, 22050};
  if (block->selector == ReportOutputPosition.kSelector) gReportedFrames = *FromWords<const int64_t*>(words[0]);
  return 0;
}

TEST_CASE_FIXTURE(Playing, "a rate of 0 is refused by the mixer, which keeps its rate and its clock") {
  const ComponentKey key = {"clok"_cc, "soun"_cc, "rate"_cc};
  const Component clock = RegisterComponentEntry(&key, ReportedClock, 0, nullptr, nullptr, nullptr);
  // No position is negative, so -1 would show that nothing had been reported.
  gReportedFrames = -1;
  REQUIRE(RunCommandNow(channel, kClockComponentCommand, 1) == Error::kNone);
  CHECK(SetChannelInfo(channel, kSoundInfoSampleRate, 0) == Error::kBadParameter);
  TestSound sound({1, 2, 3});
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kNone);
  Samples expected = {1, 2, 3};
  expected.resize(256);
  CHECK(Left(1) == expected);
  // A pull reports the frames given before it, so the count becomes visible one pull later.
  Left(1);
  // The second pull reports the one block that the first gave.
  CHECK(gReportedFrames == 256);
  // The channel gives up its clock before the component is unregistered.
  RunCommandNow(channel, kClockComponentCommand, 0);
  UnregisterComponentEntry(clock);
}

TEST_CASE_FIXTURE(Started, "no mixer is opened for an output of no rate") {
  const SoundDataDescriptor format = {0, kSoundLittleEndian, 2, 16, 0, 256};
  ComponentInstance mixer = ComponentId::kNone;
  CHECK(OpenOutputMixer(&format, 0, &mixer) == Error::kBadParameter);
  CHECK(mixer == ComponentId::kNone);
}

TEST_CASE_FIXTURE(Playing, "a rate is refused on a channel that has played nothing, and its multiplier is kept") {
  // The command sets a rate relative to the reference, and without a sound there is no rate to
  // work the multiplier out from.
  CHECK(RunCommandNow(channel, kRateCommand, 0, kFixedOne) == Error::kBadParameter);
  SoundRate multiplier = 0;
  CHECK(GetChannelInfo(channel, kSoundInfoRateMultiplier, &multiplier) == Error::kNone);
  CHECK(multiplier == kFixedOne);
}

TEST_CASE_FIXTURE(Started, "a lone source at the output's rate is not copied") {
  Samples samples(64, 9);
  // The same descriptor serves as the output's format and the source's, so the two cannot differ.
  // With a multiplier of 1.0 as well there is nothing to convert, and the mixer hands on the
  // source's own buffer. The samples therefore have to outlive the mixer's use of them.
  SoundParameterBlock block = {62, {0, kSoundLittleEndian, 1, 16, SoundCapture::kRate, 64}, kFixedOne, 256, 256};
  block.data.buffer = reinterpret_cast<uint8_t*>(samples.data());
  ComponentInstance mixer;
  SoundSourceId source;
  SoundDataDescriptor* pulled;
  REQUIRE(OpenOutputMixer(&block.data, 0, &mixer) == Error::kNone);
  CallAddMixerSource(mixer, &source);
  CallQueueSourceBuffer(mixer, source, &block, 0);
  CallPullSourceData(mixer, &pulled);
  CHECK(pulled->buffer == reinterpret_cast<uint8_t*>(samples.data()));
  CHECK(CloseOutputMixer(mixer) == Error::kNone);
}

}  // namespace
}  // namespace hvml
