// The interface that every sound component speaks.
//
// Sound moves through a chain by pulling: the output device asks its mixer, the mixer asks each source's chain (rate
// converter, format converter, decompressor, sound source), and each hands back a descriptor of its next block. Control
// calls travel the other way. A component owns its source, so closing the head of a chain closes all of it.
#pragma once

#include <cstddef>

#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kSoundOutputDeviceType = "sdev"_cc;
inline constexpr FourCc kSoundMixerType = "mixr"_cc;
inline constexpr FourCc kSoundFilterType = "sift"_cc;
inline constexpr FourCc kSoundCompressorType = "scom"_cc;
inline constexpr FourCc kSoundDecompressorType = "sdec"_cc;

// Sample formats.
inline constexpr FourCc kSoundRaw = "raw "_cc;           ///< Unsigned, with silence at 0x80.
inline constexpr FourCc kSoundBigEndian = "twos"_cc;     ///< Signed, most significant byte first.
inline constexpr FourCc kSoundLittleEndian = "sowt"_cc;  ///< Signed, in the host's order: what the mixer works in.
inline constexpr FourCc kSoundInteger24 = "in24"_cc;     ///< Only the big-endian form is decoded.
inline constexpr FourCc kSoundInteger32 = "in32"_cc;     ///< Only the big-endian form is decoded.
inline constexpr FourCc kSoundIma4 = "ima4"_cc;
inline constexpr FourCc kSoundALaw = "alaw"_cc;
inline constexpr FourCc kSoundMuLaw = "ulaw"_cc;
inline constexpr FourCc kSoundTove3 = "TOV3"_cc;
inline constexpr FourCc kSoundTove6 = "TOV6"_cc;

/// Frames per second, or a factor on them, in unsigned 16.16 fixed point: the whole number in the high 16 bits and
/// the fraction in the low 16, so 22,050 Hz is 22050 << 16 (0x56220000) and a factor of 1.0 is 0x10000.
using SoundRate = uint32_t;

enum SoundDataFlags : uint32_t {
  kSoundWholeBuffers = 1 << 7,    ///< In a request: the consumer takes a source's buffer of any length at once.
  kSoundScheduledStart = 1 << 8,  ///< The descriptor's `reserved` points to the TimeRecord at which to start.
  kSoundReversed = 1 << 16,       ///< The frames are to be played from the end of the buffer backwards.
};

enum SoundQualityFlags : uint32_t {
  kSoundInterpolate = 1 << 0,
};

enum QueueSourceBufferFlags : uint32_t {
  kQueueWithoutStarting = 1 << 0,
  /// The source has been silent since its last buffer ended, so the new one does not join on to that one.
  kQueueAfterSilence = 1 << 1,
};

struct SoundParameterBlock;

/// Given the variable that holds a used-up block. Answers true when the variable now leads to more sound.
using SoundBlockRoutine = Flag(SoundParameterBlock** block);

#pragma pack(push, 2)

/// A block of sound. Whoever pulls one takes frames from it by advancing `buffer` and lowering `frameCount`.
struct SoundDataDescriptor {
  uint32_t flags;
  FourCc format;
  int16_t channelCount;  ///< 1, or 2 with the left sample first.
  int16_t sampleSize;    ///< In bits; for a compressed format, that of the samples it stands for.
  SoundRate sampleRate;
  int32_t frameCount;
  uint8_t* buffer;  ///< Null for a block that only stands for a length of time.
  void* reserved;
};
static_assert(OnTarget(sizeof(SoundDataDescriptor) == 28));

/// A buffer as a channel hands it to the chain.
struct SoundParameterBlock {
  int32_t recordSize;
  SoundDataDescriptor data;
  SoundRate rateMultiplier;
  int16_t leftVolume;  ///< 8.8
  int16_t rightVolume;
  uint32_t quality;  ///< SoundQualityFlags
  uint32_t unused;
  SoundBlockRoutine* refill;      ///< Called by the sound source, for more frames.
  SoundBlockRoutine* completion;  ///< Called by the mixer, when the block is done.
  void* reference;
  int16_t result;  ///< 1 while queued, then 0 or an Error; kTransferAborted if it was stopped early.
};
static_assert(OnTarget(sizeof(SoundParameterBlock) == 62 && offsetof(SoundParameterBlock, refill) == 48));

/// In CompressionInfo::compressionId: the format code says it all.
inline constexpr int16_t kCompressionByFormat = -1;

/// How a format's frames are packed.
struct CompressionInfo {
  int32_t recordSize;
  FourCc format;
  int16_t compressionId;
  uint16_t samplesPerPacket;
  uint16_t bytesPerPacket;  ///< Of one channel.
  uint16_t bytesPerFrame;   ///< Of one packet of every channel.
  uint16_t bytesPerSample;  ///< Once decompressed.
  uint16_t reserved;
};
static_assert(sizeof(CompressionInfo) == 20);

/// The answer to a query for possibilities, largest first. The caller owns the handle.
struct SoundInfoList {
  int16_t count;
  Handle entries;
};
static_assert(OnTarget(sizeof(SoundInfoList) == 6));

#pragma pack(pop)

/// What QueryInfo and ChangeInfo are about. A component passes on what it does not know to its source.
enum SoundInfoSelector : FourCc {
  kSoundInfoCompression = "cmfa"_cc,     ///< CompressionInfo
  kSoundInfoFormatAtoms = "wave"_cc,     ///< Queried as a new Handle of atoms in host order; changed by their address.
  kSoundInfoOptionsDialog = "optd"_cc,   ///< int16_t, 1 if there is one; changing it runs the dialog.
  kSoundInfoRateMultiplier = "rmul"_cc,  ///< SoundRate, not 0
  kSoundInfoSampleRate = "srat"_cc,      ///< SoundRate, not 0
  kSoundInfoQuality = "qual"_cc,         ///< SoundQualityFlags
  kSoundInfoChannelCount = "chan"_cc,    ///< int16_t
  kSoundInfoSampleSize = "ssiz"_cc,      ///< int16_t
  kSoundInfoChannelCounts = "chav"_cc,   ///< SoundInfoList of int16_t
  kSoundInfoSampleRates = "srav"_cc,     ///< SoundInfoList of SoundRate
  kSoundInfoSampleSizes = "ssav"_cc,     ///< SoundInfoList of int16_t
  kSoundInfoHardwareVolume = "hvol"_cc,  ///< Two 8.8 volumes, the left one in the high half.
  kSoundInfoHeadphoneVolume = "pvol"_cc,
  kSoundInfoSpeakerVolume = "svol"_cc,
  kSoundInfoHardwareMute = "hmut"_cc,  ///< int16_t, 1 when muted.
  kSoundInfoHeadphoneMute = "pmut"_cc,
  kSoundInfoSpeakerMute = "smut"_cc,
  kSoundInfoHardwareBusy = "hwbs"_cc,  ///< int16_t, 1 while the device plays.
  kSoundInfoVolumeSteps = "hstp"_cc,   ///< int16_t
  kSoundInfoClock = "sclk"_cc,
  kSoundInfoVolume = "volu"_cc,  ///< Two 8.8 volumes, the right one in the high half.
  kSoundInfoPreMixer = "prmx"_cc,
};

/// Names one source of a mixer.
enum class SoundSourceId : uint32_t { kNone = 0 };

/// Opens an output device's hardware and its mixer.
inline constexpr ComponentCall<1, Error(Word unused)> PrepareOutput;
/// Gives the component its source, which it then owns.
inline constexpr ComponentCall<2, Error(SoundSourceId id, ComponentInstance source)> AttachSource;
/// The head of the chain behind the source; a mixer answers for the source `id`.
inline constexpr ComponentCall<3, Error(SoundSourceId id, ComponentInstance* source)> QuerySource;
/// The next block. One without frames means that the sound has run dry.
inline constexpr ComponentCall<4, Error(SoundDataDescriptor** block)> PullSourceData;
/// Asks for a format, and for blocks of at most the request's frame count. Most components that refuse store what
/// they can give in `*offered`.
inline constexpr ComponentCall<5, Error(const SoundDataDescriptor* request, SoundDataDescriptor** offered)>
    NegotiateOutputFormat;

/// A component that does not serve a selector from this one on passes it to its source.
inline constexpr int16_t kFirstForwardedSoundSelector = 256;

/// A mixer makes room for another source, with a chain of its own, and names it in `*id`.
inline constexpr ComponentCall<257, Error(SoundSourceId* id)> AddMixerSource;
/// Stops the source and closes its chain. kSoundChannelBusy while the mixer is being pulled.
inline constexpr ComponentCall<258, Error(SoundSourceId id)> RemoveMixerSource;
/// A kSoundInfo value of the source, in a form that the selector says; what a component does not know it asks its
/// source.
inline constexpr ComponentCall<259, Error(SoundSourceId id, FourCc selector, void* value)> QueryInfo;
/// `value` is a number or an address, as the selector says.
inline constexpr ComponentCall<260, Error(SoundSourceId id, FourCc selector, Word value)> ChangeInfo;
/// Lets the sources play from their next block on.
inline constexpr ComponentCall<261, Error(int16_t count, const SoundSourceId* ids)> StartSources;
/// Also forgets what the sources have queued.
inline constexpr ComponentCall<262, Error(int16_t count, const SoundSourceId* ids)> StopSources;
/// Holds the sources where they are, keeping what they have queued.
inline constexpr ComponentCall<263, Error(int16_t count, const SoundSourceId* ids)> PauseSources;
/// Hands a buffer to a source. The block stays the caller's, and must last until it is done or stopped.
inline constexpr ComponentCall<264, Error(SoundSourceId id, SoundParameterBlock* block, uint32_t flags)>
    QueueSourceBuffer;

}  // namespace hvml
