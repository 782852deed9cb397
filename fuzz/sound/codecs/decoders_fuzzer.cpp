// Every sound decoder, and the conversions between plain layouts, over the same bytes, into buffers of exactly the
// promised size.
#include <vector>

#include "sound/codecs/g711.h"
#include "sound/codecs/ima.h"
#include "sound/codecs/pcm.h"
#include "sound/codecs/tove.h"
#include "support/bytes.h"

namespace hvml::sound {
namespace {

template <typename... Codecs>
void DecodeWith(ByteView data, int channels) {
  const auto decode = [=]<typename Codec>(Codec codec) {
    // Dividing first drops a part packet. With packets of 2 bytes and 1 frame, 7 bytes of stereo
    // give 7 / (2 * 2) * 1 = 1 frame, and the last 3 bytes go unused.
    const int frames = static_cast<int>(data.size()) / (Codec::kPacketBytes * channels) * Codec::kPacketFrames;
    // The temporary vector lives until the end of the full expression, so its memory is valid
    // throughout the call.
    codec.Decode(data.data(), frames, channels, std::vector<int16_t>(frames * channels).data());
    codec.Decode(data.data(), frames, channels, std::vector<uint8_t>(frames * channels).data());
  };
  (decode(Codecs()), ...);
}

void RunTove(ByteView data, int channels) {
  // Counted per channel, and the output room below has no factor for channels: each call is given
  // room for a single channel's result.
  const int count = static_cast<int>(data.size()) / channels;
  const auto room = [](int bytes) { return std::vector<uint8_t>(bytes); };
  // Two input units make 6 bytes: a count of 7 gives 3 packets and 18 bytes, and the odd unit is
  // left over.
  sound::Tove3Expand(data.data(), room(count / 2 * 6).data(), count / 2, nullptr, nullptr, channels, channels);
  sound::Tove6Expand(data.data(), room(count * 6).data(), count, nullptr, nullptr, channels, channels);
  // The room rounds down: a count of 7 leaves 2 bytes here and 1 byte below. A compressor that
  // rounded up would write past it.
  sound::Tove3Compress(data.data(), room(count / 3).data(), count, nullptr, nullptr, channels, channels);
  sound::Tove6Compress(data.data(), room(count / 6).data(), count, nullptr, nullptr, channels, channels);
}

/// The format converter's kernel, between every pair of plain layouts, both ways round.
void ConvertPlain(ByteView data, int channels) {
  constexpr PcmLayout kLayouts[] = {PcmLayout::kUnsigned8, PcmLayout::kSigned8, PcmLayout::kSigned16,
                                    PcmLayout::kUnsigned16, PcmLayout::kSwapped16};
  for (const PcmLayout from : kLayouts) {
    // The source's width sets the frame count, so 7 bytes of 16-bit stereo make 7 / (2 * 2) = 1
    // frame.
    const int frames = static_cast<int>(data.size()) / (BytesPerSample(from) * channels);
    for (const PcmLayout to : kLayouts) {
      std::vector<uint8_t> out(frames * channels * BytesPerSample(to));
      // Both directions may share one buffer, since the converted samples are not compared; what
      // counts is that reads and writes stay in their buffers.
      for (const Direction direction : {Direction::kForward, Direction::kBackward}) {
        ConvertPcm(data.data(), from, out.data(), to, frames, channels, direction);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const int channels : {1, 2}) {
    DecodeWith<ImaCodec, ALawCodec, MuLawCodec, BigEndian16Codec, Integer24Codec, Integer32Codec>({data, size},
                                                                                                  channels);
    RunTove({data, size}, channels);
    ConvertPlain({data, size}, channels);
  }
  return 0;
}

}  // namespace hvml::sound
