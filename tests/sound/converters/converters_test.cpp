#include <deque>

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
  SoundDataDescriptor present;
  std::vector<int> selectors;
} gFeed;

int32_t FeedEntry(const ComponentCallBlock* block, void*) {
  gFeed.selectors.push_back(block->selector);
  if (block->selector != PullSourceData.kSelector) return 0;
  if (gFeed.present.frameCount == 0 && !gFeed.waiting.empty()) {
    gFeed.present = gFeed.waiting.front();
    gFeed.waiting.pop_front();
  }
  *FromWords<SoundDataDescriptor**>(block->Parameters()[0]) = &gFeed.present;
  return 0;
}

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
  ~Chain() {
    CloseInstance(head);
    CHECK(gFeed.selectors.back() == ComponentClose.kSelector);
  }

  void Add(FourCc type, FourCc subtype, const SoundDataDescriptor& wanted) {
    const ComponentInstance source = std::exchange(head, OpenFirstWorkingComponentOrZero(type, subtype));
    SoundDataDescriptor* offered = nullptr;
    REQUIRE(NegotiateOutputFormat(head, &wanted, &offered) == Error::kNone);
    REQUIRE(AttachSource(head, kId, source) == Error::kNone);
  }

  void Queue(const SoundDataDescriptor& data, SoundRate multiplier = kFixedOne) {
    SoundParameterBlock parameters = {.data = data, .rateMultiplier = multiplier};
    gFeed.waiting.push_back(data);
    CHECK(QueueSourceBuffer(head, kId, &parameters, 0) == Error::kNone);
  }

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
    for (int16_t i = 0; i < 1280; ++i) source.insert(source.end(), {i, static_cast<int16_t>(-3 * i)});

    Chain chain;
    chain.Add(kSoundCompressorType, format, Sound(format, 16, 2, 1024));
    const ComponentInstance compressor = chain.head;
    SoundDataDescriptor* offered = nullptr;
    const SoundDataDescriptor wanted = Sound(kSoundLittleEndian, 16, 2, 256);
    chain.head = OpenFirstWorkingComponentOrZero(kSoundDecompressorType, format);
    CHECK(NegotiateOutputFormat(chain.head, &wanted, &offered) == Error::kNone);
    AttachSource(chain.head, kId, compressor);  // The compressor refuses to give plain samples, and stays as it is.
    chain.Queue(Sound(kSoundLittleEndian, 16, 2, 1280, source.data()));

    Samples result;
    for (int pull = 0; pull < 5 && result.size() < source.size(); ++pull) {
      std::ranges::copy(chain.PullSamples(), std::back_inserter(result));
    }
    CHECK(std::ranges::equal(source, result, [=](int a, int b) { return std::abs(a - b) <= tolerance; }));
  }
}

TEST_CASE_FIXTURE(Chain, "a compressor joins packets across blocks, and widens 8-bit samples") {
  Add(kSoundCompressorType, kSoundIma4, Sound(kSoundIma4, 16, 1, 1024));
  Bytes silence(100, 0x80);
  for (int i = 0; i < 2; ++i) gFeed.waiting.push_back(Sound(kSoundRaw, 8, 1, 100, silence.data()));
  CHECK(Pull().frameCount == 64);
  const SoundDataDescriptor& second = Pull();
  CHECK(Bytes(second.buffer, second.buffer + 68) == Bytes(68, 0));
  CHECK(second.frameCount == 128);
  CHECK(Pull().frameCount == 0);
}

TEST_CASE_FIXTURE(Chain, "format atoms choose the byte order of 32-bit samples") {
  Add(kSoundCompressorType, kSoundInteger32, Sound(kSoundInteger32, 16, 1, 1024));
  OwnedHandle atoms;
  REQUIRE(QueryInfo(head, kId, kSoundInfoFormatAtoms, atoms.Out()) == Error::kNone);
  const ByteSpan bytes = BytesOf(atoms.Get());
  CHECK(AsText(bytes) == std::string_view("\x0C\0\0\0amrf23ni\x0A\0\0\0adne\0\0\x08\0\0\0\0\0\0\0", 30));

  bytes[20] = 1;
  CHECK(ChangeInfo(head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data())) == Error::kNone);
  int16_t sample = 0x1234;
  Queue(Sound(kSoundLittleEndian, 16, 1, 1, &sample));
  CHECK(LoadBig<uint32_t>(Pull().buffer) == 0x34123412);

  bytes[8] = '4';
  CHECK(ChangeInfo(head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data())) == Error::kBadSoundFormat);
  bytes[0] = 7;
  CHECK(ChangeInfo(head, kId, kSoundInfoFormatAtoms, ToWords(bytes.data())) == Error::kInvalidAtom);
}

TEST_CASE_FIXTURE(Chain, "reversed sound is decoded from its end and turned round, and the next sound is not") {
  Add(kSoundDecompressorType, kSoundBigEndian, Sound(kSoundLittleEndian, 16, 2, 2));
  Add(kSoundFilterType, "conv"_cc, Sound(kSoundLittleEndian, 16, 2, 2));
  Bytes data = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
  Queue(Sound(kSoundBigEndian, 16, 2, 3, data.data(), kSoundReversed));
  CHECK(PullSamples() == Samples{5, 6, 3, 4});
  CHECK(PullSamples() == Samples{1, 2});

  Queue(Sound(kSoundBigEndian, 16, 2, 3, data.data()));
  CHECK(PullSamples() == Samples{1, 2, 3, 4});

  gFeed.present = {};
  Queue(Sound(kSoundBigEndian, 16, 300, 3, data.data()));
  SoundDataDescriptor* block = nullptr;
  CHECK(PullSourceData(head, &block) == Error::kBadSoundFormat);
}

TEST_CASE_FIXTURE(Chain, "the rate converter lends, resamples or scales a block as its step demands") {
  Add(kSoundFilterType, "ratw"_cc, Sound(kSoundLittleEndian, 16, 1, 1024));
  Samples first = {10, 20, 100}, second = {200, 400};
  Queue(Sound(kSoundLittleEndian, 16, 1, 3, first.data()));
  CHECK(Pull().buffer == reinterpret_cast<uint8_t*>(first.data()));

  Queue(Sound(kSoundLittleEndian, 16, 1, 2, second.data()), kFixedOne / 2);
  CHECK(PullSamples() == Samples{100, 150, 200, 300});
  CHECK(Pull().frameCount == 0);

  Queue(Sound(kSoundLittleEndian, 16, 1, 1000), 2 * kFixedOne);
  const SoundDataDescriptor& silence = Pull();
  CHECK((silence.frameCount == 500 && !silence.buffer));
}

TEST_CASE_FIXTURE(Chain, "high selectors without a routine reach the source, and low ones do not") {
  Add(kSoundFilterType, "conv"_cc, Sound(kSoundRaw, 8, 1, 1024));
  CHECK(StartSources(head, 0, nullptr) == Error::kNone);
  CHECK(gFeed.selectors.back() == StartSources.kSelector);
  CHECK(PrepareOutput(head, 0) == Error::kBadSelector);
  CHECK(ComponentCanDo(head, QueryInfo.kSelector) == 0);
  CHECK(ComponentCanDo(head, ComponentVersion.kSelector) == 0x10002);
}

}  // namespace
}  // namespace hvml
