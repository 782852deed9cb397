/*
 * Describes the device's settings to Windows as PCM, and copies mixed frames into hardware
 * buffers, leaving in the block what did not fit.
 */
#include "sound/devices/output_device.h"

namespace hvml::sound {

WAVEFORMATEX WaveFormatOf(const DeviceSettings& settings) {
  return {.wFormatTag = WAVE_FORMAT_PCM,
          .nChannels = static_cast<WORD>(settings.channelCount),
          .nSamplesPerSec = HertzOf(settings.sampleRate),
          .nAvgBytesPerSec = settings.BytesPerSecond(),
          .nBlockAlign = static_cast<WORD>(settings.FrameBytes()),
          .wBitsPerSample = static_cast<WORD>(settings.sampleSize)};
}

size_t MoveFrames(SoundDataDescriptor& block, const DeviceSettings& settings, ByteSpan to) {
  // Division leaves only whole frames. A negative frame count would turn huge here, so callers
  // pass none.
  const size_t frames = std::min<size_t>(block.frameCount, to.size() / settings.FrameBytes());
  const size_t bytes = frames * settings.FrameBytes();
  // Only an 8-bit mixer gives fewer channels than it was asked for.
  if (block.channelCount < settings.channelCount && settings.sampleSize == 8) {
    // Mono bytes 5, 9 become 5, 5, 9, 9: four bytes written, but two taken.
    for (size_t i = 0; i < bytes; ++i) to[i] = block.buffer[i / 2];
    block.buffer += frames;
  } else {
    std::copy_n(block.buffer, bytes, to.data());
    block.buffer += bytes;
  }
  // At zero, the feeder pulls the mixer's next block.
  block.frameCount -= static_cast<int32_t>(frames);
  return bytes;
}

}  // namespace hvml::sound
