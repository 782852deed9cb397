/*
 * Runs the sound components as a chain and checks the blocks that come out at its head. A Chain
 * registers a feed as the far end, stacks components on it with Add, and closes them through the
 * head. Queue lines a block up in the shared gFeed and announces it to the chain; Pull then asks
 * the head, whose requests travel down to FeedEntry. The feed hands out the address of
 * gFeed.present, and components consume that block in place, so tests can read from its buffer and
 * frame count how much was taken. Each component's output format is negotiated before its source
 * is attached.
 */
#include <deque>
#include <numeric>

#include "core/handles.h"
#include "harness/host.h"
#include "hvml/components.h"
#include "hvml/sound_components.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

using Samples = std::vector<int16_t>;
constexpr SoundRate kRate = 22050 << 16;
constexpr SoundSourceId kId = SoundSourceId::kNone;

/// The far end of every chain here: it hands out the blocks that a test lines up.
struct Feed {
  std::deque<SoundDataDescriptor> waiting;
  // Stays on offer until a component has brought its frame count down to 0; then the next waiting
  // block takes its place.
  SoundDataDescriptor present;
  // Every call that reaches the feed, in order, so a test can count pulls or see whether a call
  // was passed down.
  std::vector<int> selectors;
} gFeed;

int32_t FeedEntry(const ComponentCallBlock* block, void*) {
  gFeed.selectors.push_back(block->selector);
  if (block->selector != PullSourceData.kSelector) return 0;
  // With nothing waiting, the spent block is handed out again, and its count of 0 tells the chain
  // that the sound is over.
  if (gFeed.present.frameCount == 0 && !gFeed.waiting.empty()) {
    gFeed.present = gFeed.waiting.front();
    gFeed.waiting.pop_front();
  }
  *FromWords<SoundDataDescriptor**>(block->Parameters()[0]) = &gFeed.present;
  return 0;
}

// A null data pointer describes silence of that many frames. The rate is kRate throughout, so a
// test that needs another sets it afterwards.
SoundDataDescriptor Sound(FourCc format, int16_t bits, int16_t channels, int32_t frames, void* data = nullptr,
                          uint32_t flags = 0) {
  return {flags, format, channels, bits, kRate, frames, static_cast<uint8_t*>(data)};
}

struct Chain : Started {
  Chain() {
    gFeed = {};
    const ComponentKey key = {kSoundFilterType, "feed"_cc};
    head = OpenInstanceOrZero(RegisterComponentEntry(&key, FeedEntry, 0, nullptr, nullptr, nullptr));
  }
  // Closing the head must close the sources below it too: the last call to reach the feed has to
  // be its own close.
  ~Chain() {
    CloseInstance(head);
    CHECK(gFeed.selectors.back() == ComponentClose.kSelector);
  }

  void Add(FourCc type, FourCc subtype, const SoundDataDescriptor& wanted) {
    // The new component becomes the head and the old head its source, so components are added from
    // the feed outwards.
    const ComponentInstance source = std::exchange(head, OpenFirstWorkingComponentOrZero(type, subtype));
    SoundDataDescriptor* offered = nullptr;
    REQUIRE(NegotiateOutputFormat(head, &wanted, &offered) == Error::kNone);
    REQUIRE(AttachSource(head, kId, source) == Error::kNone);
  }

  void Queue(const SoundDataDescriptor& data, SoundRate multiplier = kFixedOne, uint32_t flags = 0) {
    SoundParameterBlock parameters = {.data = data, .rateMultiplier = multiplier};
    // The feed keeps the block itself, for the pull, while the call below tells the components its
    // format, rate and flags. Both are needed before the first pull.
    gFeed.waiting.push_back(data);
    CHECK(QueueSourceBuffer(head, kId, &parameters, flags) == Error::kNone);
  }

  // The descriptor belongs to the chain, and a later pull may change it. PullSamples copies the
  // samples out for that reason, and fits 16-bit blocks alone.
  SoundDataDescriptor& Pull() {
    SoundDataDescriptor* block = nullptr;
    REQUIRE(PullSourceData(head, &block) == Error::kNone);
    return *block;
  }

  Samples PullSamples() {
    const SoundDataDescriptor& block = Pull();
    const auto* samples = reinterpret_cast<int16_t*>(block.buffer);
    return {samples, samples + block.frameCount * block.channelCount};
  }

  ComponentInstance head;
};

TEST_CASE("every codec's two components carry stereo samples there and back") {
  const struct {
    FourCc format;
    int tolerance;
  } codecs[] = {{kSoundBigEndian, 0}, {kSoundLittleEndian, 0}, {kSoundInteger24, 0}, {kSoundInteger32, 0},
                {kSoundALaw, 128},    {kSoundMuLaw, 128},      {kSoundIma4, 16}};
  for (const auto& [format, tolerance] : codecs) {
    CAPTURE(format);
    Samples source;
    // The left channel rises by 1 and the right falls by 3, so swapped or mixed channels would not
    // pass.
    for (int16_t i = 0; i < 1280; ++i) source.insert(source.end(), {i, static_cast<int16_t>(-3 * i)});

    Chain chain;
    chain.Add(kSoundCompressorType, format, Sound(format, 16, 2, 1024));
    const ComponentInstance compressor = chain.head;
    SoundDataDescriptor* offered = nullptr;
    const SoundDataDescriptor wanted = Sound(kSoundLittleEndian, 16, 2, 256);
    // Put on by hand and not with Add, which would stop the test when AttachSource reports an
    // error. The compressor stays attached below, so closing the new head closes both.
    chain.head = OpenFirstWorkingComponentOrZero(kSoundDecompressorType, format);
    CHECK(NegotiateOutputFormat(chain.head, &wanted, &offered) == Error::kNone);
    AttachSource(chain.head, kId, compressor);  // The compressor refuses to give plain samples, and stays as it is.
    chain.Queue(Sound(kSoundLittleEndian, 16, 2, 1280, source.data()));

    Samples result;
    // Five pulls of 256 frames make up the 1280. The bound ends the loop if a codec gives less,
    // and the comparison of lengths then fails.
    for (int pull = 0; pull < 5 && result.size() < source.size(); ++pull) {
      std::ranges::copy(chain.PullSamples(), std::back_inserter(result));
    }
    CHECK(std::ranges::equal(source, result, [=](int a, int b) { return std::abs(a - b) <= tolerance; }));
  }
}

TEST_CASE_FIXTURE(Chain, "a compressor joins packets across blocks, and widens 8-bit samples") {
  Add(kSoundCompressorType, kSoundIma4, Sound(kSoundIma4, 16, 1, 1024));
  Bytes silence(100, 0x80);
  // Put in the feed without a queue call, so the compressor learns the 8-bit format from the block
  // it pulls.
  for (int i = 0; i < 2; ++i) gFeed.waiting.push_back(Sound(kSoundRaw, 8, 1, 100, silence.data()));
  CHECK(Pull().frameCount == 64);
  const SoundDataDescriptor& second = Pull();
  CHECK(Bytes(second.buffer, second.buffer + 68) == Bytes(68, 0));
  // A packet takes 64 frames. The first block of 100 leaves 36, which join the next 100 to make
  // 136: two packets, with 8 frames over that never fill a third. The zeros checked above show
  // that 0x80 was turned into a signed 0.
  CHECK(second.frameCount == 128);
  CHECK(Pull().frameCount == 0);
}

TEST_CASE("a block in the output's format, or without samples, comes back as it was, and the next pull starts afresh") {
  Bytes data(68);
  const struct {
    FourCc type, subtype;
    SoundDataDescriptor wanted, block;
  } cases[] = {
      {kSoundCompressorType, kSoundIma4, Sound(kSoundIma4, 16, 1, 1024), Sound(kSoundIma4, 16, 1, 64, data.data())},
      {kSoundCompressorType, kSoundALaw, Sound(kSoundALaw, 16, 1, 1024), Sound(kSoundLittleEndian, 16, 1, 64)},
      {kSoundDecompressorType, kSoundIma4, Sound(kSoundLittleEndian, 16, 1, 1024),
       Sound(kSoundLittleEndian, 16, 1, 64, data.data())},
      {kSoundDecompressorType, kSoundMuLaw, Sound(kSoundRaw, 8, 1, 1024), Sound(kSoundMuLaw, 16, 1, 64)},
      {kSoundFilterType, "conv"_cc, Sound(kSoundLittleEndian, 16, 1, 1024),
       Sound(kSoundLittleEndian, 16, 1, 34, data.data())},
      {kSoundFilterType, "conv"_cc, Sound(kSoundLittleEndian, 16, 1, 1024), Sound(kSoundRaw, 8, 1, 64, nullptr)},
  };
  for (const auto& [type, subtype, wanted, block] : cases) {
    CAPTURE(subtype);
    Chain chain;
    chain.Add(type, subtype, wanted);
    chain.Queue(block);
    for (int pull = 1; pull <= 2; ++pull) {
      // The feed's own descriptor comes back, not a copy, and nothing is consumed from it, so the
      // second pull finds the same block. One more call to the feed for each pull shows that the
      // component kept nothing for itself.
      CHECK(&chain.Pull() == &gFeed.present);
      CHECK((gFeed.present.frameCount == block.frameCount && gFeed.present.buffer == block.buffer));
      CHECK(std::ranges::count(gFeed.selectors, PullSourceData.kSelector) == pull);
    }
  }
}

TEST_CASE_FIXTURE(Chain, "a decompressor decodes whole packets only") {
  Add(kSoundDecompressorType, kSoundIma4, Sound(kSoundLittleEndian, 16, 1, 1024));
  Bytes packets(68);
  // 100 frames hold one whole packet of 64. The block moves on by its 34 bytes, and the 36 frames
  // left give nothing at the next pull.
  Queue(Sound(kSoundIma4, 16, 1, 100, packets.data()));
  CHECK(Pull().frameCount == 64);
  CHECK(gFeed.present.buffer == packets.data() + 34);
  CHECK(Pull().frameCount == 0);
  CHECK(ComponentCanDo(head, QueryInfo.kSelector) == 1);
}

TEST_CASE_FIXTURE(Chain, "a decompressor takes a block that is played backwards from its end, and leaves it turned") {
  Add(kSoundDecompressorType, kSoundALaw, Sound(kSoundLittleEndian, 16, 1, 2));
  Bytes codes = {0xD5, 0x55, 0x2A};
  Queue(Sound(kSoundALaw, 16, 1, 3, codes.data(), kSoundReversed));
  // The codes stand for 8, -8, -32256, and a pull takes two frames. The last two come first, still
  // in their forward order, with the flag kept so that a later component can turn them.
  const SoundDataDescriptor& last = Pull();
  CHECK(last.flags == kSoundReversed);
  CHECK(Samples(reinterpret_cast<int16_t*>(last.buffer), reinterpret_cast<int16_t*>(last.buffer) + 2) ==
        Samples{-8, -32256});
  // Taking frames from the end shortens the block without moving its start, where the first code
  // still waits.
  CHECK(gFeed.present.buffer == codes.data());
  CHECK(PullSamples() == Samples{8});
}

TEST_CASE("format atoms choose the byte order of 24- and 32-bit samples, until the sound is stopped") {
  const struct {
    FourCc format;
    std::string_view name;
    // The 16-bit sample is repeated to fill the wide one: 0x123412 or 0x12341234. The 24-bit value
    // reads the same in both orders, so the 32-bit case is the one that tells them apart.
    Bytes bigEndian, littleEndian;
  } cases[] = {{kSoundInteger24, "42ni", {0x12, 0x34, 0x12}, {0x12, 0x34, 0x12}},
               {kSoundInteger32, "23ni", {0x12, 0x34, 0x12, 0x34}, {0x34, 0x12, 0x34, 0x12}}};
  for (const auto& [format, name, bigEndian, littleEndian] : cases) {
    CAPTURE(format);
    Chain chain;
    chain.Add(kSoundCompressorType, format, Sound(format, 16, 1, 1024));
    int16_t sample = 0x1234;
    const auto encoded = [&] {
      chain.Queue(Sound(kSoundLittleEndian, 16, 1, 1, &sample));
      const SoundDataDescriptor& block = chain.Pull();
      return Bytes(block.buffer, block.buffer + bigEndian.size());
    };

    OwnedHandle atoms;
    REQUIRE(QueryInfo(chain.head, kId, kSoundInfoFormatAtoms, atoms.Out()) == Error::kNone);
    const ByteSpan bytes = BytesOf(atoms.Get());
    // Three atoms, sizes first: 12 bytes with the format's name, 10 with the byte order in the
    // last 2, and 8 for the terminator. The explicit lengths 8 and 18 keep the zero bytes inside
    // the strings.
    CHECK(AsText(bytes) ==
          std::string("\x0C\0\0\0amrf", 8).append(name).append("\x0A\0\0\0adne\0\0\x08\0\0\0\0\0\0\0", 18));

    // The list is read up to its terminator, which here comes first.
    bytes[20] = 1;
    CHECK(ChangeInfo(chain.head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data() + 22)) == Error::kNone);
    CHECK(encoded() == bigEndian);
    CHECK(ChangeInfo(chain.head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data())) == Error::kNone);
    CHECK(encoded() == littleEndian);
    CHECK(StopSources(chain.head, 0, nullptr) == Error::kNone);
    CHECK(encoded() == bigEndian);

    // One changed letter makes the name another format's. A size of 7, set next, is less than the
    // 8 bytes of an atom's own header, and that error comes before the one for the name.
    bytes[8] ^= 1;
    CHECK(ChangeInfo(chain.head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data())) == Error::kBadSoundFormat);
    bytes[0] = 7;
    CHECK(ChangeInfo(chain.head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data())) == Error::kInvalidAtom);
  }
}

TEST_CASE_FIXTURE(Chain, "the format converter turns a long block round in pulls from its end") {
  Add(kSoundFilterType, "conv"_cc, Sound(kSoundLittleEndian, 16, 1, 1024));
  Samples sound(3000);
  std::iota(sound.begin(), sound.end(), 1);
  Queue(Sound(kSoundLittleEndian, 16, 1, 3000, sound.data(), kSoundReversed | kSoundScheduledStart));
  // Pulls of 1024 frames give 3000 down to 1977, 1976 down to 953, and 952 down to 1. The last is
  // short, hence the lower bound of 1.
  for (const int last : {3000, 1976, 952}) {
    const Samples pulled = PullSamples();
    CAPTURE(last);
    CHECK((pulled.front() == last && pulled.back() == std::max(last - 1023, 1) &&
           std::ranges::is_sorted(pulled, std::greater())));
    CHECK(gFeed.present.buffer == reinterpret_cast<uint8_t*>(sound.data()));
  }
  // Once the block is used up its reversed flag is gone, and the other flag is left as it was.
  CHECK(Pull().flags == kSoundScheduledStart);

  const SoundDataDescriptor bigEndian = Sound(kSoundBigEndian, 16, 1, 1024);
  SoundDataDescriptor* offered = nullptr;
  // Big-endian 16-bit output is refused, and no other format is offered in its place: the pointer
  // is still null.
  CHECK(NegotiateOutputFormat(head, &bigEndian, &offered) == Error::kBadSoundFormat);
  CHECK(offered == nullptr);
}

TEST_CASE("the format converter changes the sign of 8-bit samples only between unsigned and signed") {
  Bytes eight = {0x00, 0x80, 0xFF};
  const struct {
    FourCc from, to;
    int16_t toBits;
    Bytes expected;
  } cases[] = {
      {kSoundRaw, kSoundLittleEndian, 16, {0x80, 0x80, 0x00, 0x00, 0x7F, 0x7F}},
      {kSoundBigEndian, kSoundLittleEndian, 16, {0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF}},
      {kSoundRaw, kSoundBigEndian, 8, {0x80, 0x00, 0x7F}},
      {kSoundBigEndian, kSoundLittleEndian, 8, {0x00, 0x80, 0xFF}},
      {kSoundLittleEndian, kSoundRaw, 8, {0x80, 0x00, 0x7F}},
  };
  for (const auto& [from, to, toBits, expected] : cases) {
    CAPTURE(from);
    CAPTURE(to);
    Chain chain;
    chain.Add(kSoundFilterType, "conv"_cc, Sound(to, toBits, 1, 1024));
    chain.Queue(Sound(from, 8, 1, 3, eight.data()));
    const SoundDataDescriptor& block = chain.Pull();
    CHECK(Bytes(block.buffer, block.buffer + expected.size()) == expected);
  }
}

TEST_CASE_FIXTURE(Chain, "reversed sound is decoded from its end and turned round, and the next sound is not") {
  Add(kSoundDecompressorType, kSoundBigEndian, Sound(kSoundLittleEndian, 16, 2, 2));
  Add(kSoundFilterType, "conv"_cc, Sound(kSoundLittleEndian, 16, 2, 2));
  Bytes data = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
  Queue(Sound(kSoundBigEndian, 16, 2, 3, data.data(), kSoundReversed));
  // The decompressor gives the last two frames forwards, 3, 4, 5, 6, and the converter turns them
  // round by frames, so left stays before right.
  CHECK(PullSamples() == Samples{5, 6, 3, 4});
  CHECK(PullSamples() == Samples{1, 2});

  Queue(Sound(kSoundBigEndian, 16, 2, 3, data.data()));
  // The same data without the flag comes from its start, so neither component has kept the
  // direction of the sound before.
  CHECK(PullSamples() == Samples{1, 2, 3, 4});

  // One frame of the last block is still unread, and the feed would offer it before the new block.
  // Clearing it brings the block with 300 channels to the front; queueing that one succeeds, and
  // the pull refuses it.
  gFeed.present = {};
  Queue(Sound(kSoundBigEndian, 16, 300, 3, data.data()));
  SoundDataDescriptor* block = nullptr;
  CHECK(PullSourceData(head, &block) == Error::kBadSoundFormat);
}

TEST_CASE_FIXTURE(Chain, "the rate converter lends, resamples or scales a block as its step demands") {
  Add(kSoundFilterType, "ratw"_cc, Sound(kSoundLittleEndian, 16, 1, 1024));
  Samples first = {10, 20, 100}, second = {200, 400};
  Queue(Sound(kSoundLittleEndian, 16, 1, 3, first.data()));
  // At a step of exactly one frame nothing needs computing, so the block's own buffer is passed
  // on.
  CHECK(Pull().buffer == reinterpret_cast<uint8_t*>(first.data()));

  Queue(Sound(kSoundLittleEndian, 16, 1, 2, second.data()), kFixedOne / 2);
  // The lent block's last sample, 100, is remembered although it was never resampled: 100, then
  // (100 + 200) / 2 = 150, then 200 and 300.
  CHECK(PullSamples() == Samples{100, 150, 200, 300});
  CHECK(Pull().frameCount == 0);

  Queue(Sound(kSoundLittleEndian, 16, 1, 1000), 2 * kFixedOne);
  const SoundDataDescriptor& silence = Pull();
  // Silence is only scaled: 1000 frames at twice the rate become 500, still without a buffer.
  CHECK((silence.frameCount == 500 && !silence.buffer));
}

TEST_CASE_FIXTURE(Chain,
                  "the rate converter interpolates a sound that waits to start, or follows silence, from silence") {
  Add(kSoundFilterType, "ratw"_cc, Sound(kSoundLittleEndian, 16, 1, 1024));
  Samples loud = {24000}, next = {100, 300};
  const struct {
    std::string_view name;
    uint32_t queueFlags;
    uint32_t dataFlags;
    int32_t silentFrames;
  } cases[] = {{"queued to wait for a start", kQueueWithoutStarting, 0, 0},
               {"queued to start at a time of its own", 0, kSoundScheduledStart, 0},
               {"after a block of silence", 0, 0, 3}};
  for (const auto& [name, queueFlags, dataFlags, silentFrames] : cases) {
    CAPTURE(name);
    // Played before each case, so the converter has 24000 to remember. If it were used, the new
    // sound would start 24000, 12050 and not 0, 50.
    Queue(Sound(kSoundLittleEndian, 16, 1, 1, loud.data()));
    CHECK(Pull().buffer == reinterpret_cast<uint8_t*>(loud.data()));
    if (silentFrames > 0) {
      Queue(Sound(kSoundLittleEndian, 16, 1, silentFrames), kFixedOne / 2);
      CHECK(Pull().frameCount == 2 * silentFrames);
    }
    Queue(Sound(kSoundLittleEndian, 16, 1, 2, next.data(), dataFlags), kFixedOne / 2, queueFlags);
    CHECK(PullSamples() == Samples{0, 50, 100, 200});
  }
}

TEST_CASE_FIXTURE(Chain, "the rate converter refuses a step of 0, and a rate or a multiplier that would make one") {
  Add(kSoundFilterType, "ratw"_cc, Sound(kSoundLittleEndian, 16, 1, 1024));
  Samples sound = {100, 200};
  const struct {
    SoundRate rate;
    // With an output rate of 22050, the smallest multiplier, 1 / 65536, still makes a step of 1
    // for sound at that rate; at 8000 the step rounds down to 0.
    SoundRate multiplier;
  } refused[] = {{0, kFixedOne}, {kRate, 0}, {8000 << 16, 1}};
  for (const auto& [rate, multiplier] : refused) {
    CAPTURE(rate);
    CAPTURE(multiplier);
    SoundParameterBlock parameters = {.data = Sound(kSoundLittleEndian, 16, 1, 2, sound.data()),
                                      .rateMultiplier = multiplier};
    parameters.data.sampleRate = rate;
    // Called directly and not through Queue, which expects success and would leave the refused
    // block waiting in the feed.
    CHECK(QueueSourceBuffer(head, kId, &parameters, 0) == Error::kBadParameter);
  }
  CHECK(ChangeInfo(head, kId, kSoundInfoRateMultiplier, 0) == Error::kBadParameter);
  CHECK(ChangeInfo(head, kId, kSoundInfoSampleRate, 0) == Error::kBadParameter);

  // A multiplier that makes a step of 0 only with the rates of the sound is refused when the sound is pulled.
  SoundDataDescriptor slow = Sound(kSoundLittleEndian, 16, 1, 2, sound.data());
  slow.sampleRate = 8000 << 16;
  Queue(slow);
  // Accepted, as the multiplier is not 0 itself. The pull is where it meets the sound's 8000 and
  // the output's 22050, and the step comes to 0.
  CHECK(ChangeInfo(head, kId, kSoundInfoRateMultiplier, 1) == Error::kNone);
  SoundDataDescriptor* block = nullptr;
  CHECK(PullSourceData(head, &block) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Chain, "the 8-bit rate converter interpolates unsigned samples, also downwards") {
  Add(kSoundFilterType, "ratb"_cc, Sound(kSoundRaw, 8, 1, 1024));
  Bytes first = {0x40}, second = {0x00, 0xFE};
  Queue(Sound(kSoundRaw, 8, 1, 1, first.data()));
  CHECK(Pull().buffer == first.data());
  Queue(Sound(kSoundRaw, 8, 1, 2, second.data()), kFixedOne / 2);
  const SoundDataDescriptor& block = Pull();
  // From 0x40 down to 0x00 the middle is 0x20, and from 0x00 up to 0xFE it is 0x7F. The falling
  // step needs a signed difference between unsigned samples.
  CHECK(Bytes(block.buffer, block.buffer + block.frameCount) == Bytes{0x40, 0x20, 0x00, 0x7F});
}

TEST_CASE_FIXTURE(Chain, "high selectors without a routine reach the source, and low ones do not") {
  Add(kSoundFilterType, "conv"_cc, Sound(kSoundRaw, 8, 1, 1024));
  CHECK(StartSources(head, 0, nullptr) == Error::kNone);
  // The converter has no routine of its own for this, so the call is passed down and shows up as
  // the last entry in the feed's log. PrepareOutput, with a low selector, ends at the converter
  // with an error.
  CHECK(gFeed.selectors.back() == StartSources.kSelector);
  CHECK(PrepareOutput(head, 0) == Error::kBadSelector);
  CHECK(ComponentCanDo(head, QueryInfo.kSelector) == 0);
  CHECK(ComponentCanDo(head, ComponentVersion.kSelector) == 0x10002);
  CHECK(static_cast<uint32_t>(ComponentRegister(head)) == 0x80008002u);

  // The rate converters do not tell their source.
  Add(kSoundFilterType, "ratw"_cc, Sound(kSoundLittleEndian, 16, 1, 1024));
  ComponentInstance source = ComponentId::kNone;
  CHECK(QuerySource(head, kId, &source) == Error::kBadSelector);
}

}  // namespace
}  // namespace hvml
