// How sampled sound is described in memory: sound commands, and the headers of 'snd ' resources and buffers.
//
// Everything here is in host byte order except the samples themselves, which are as their format says, and the format
// of a compressed header in a 'snd ' resource, which is as stored.
#pragma once

#include <cstddef>

#include "hvml/sound_components.h"
#include "hvml/time_bases.h"

namespace hvml {

inline constexpr FourCc kSoundResourceType = "snd "_cc;

/// The format of uncompressed sound where a header is written or recorded.
inline constexpr FourCc kSoundNotCompressed = "NONE"_cc;

// Compression identifiers, beside kCompressionByFormat.
inline constexpr int16_t kCompressionVariable = -2;  ///< As kCompressionByFormat.
inline constexpr int16_t kCompressionNone = 0;
inline constexpr int16_t kCompressionTove3 = 3;
inline constexpr int16_t kCompressionTove6 = 4;

/// 22,254.5454 Hz: the rate of the synthesizers, and the unit of kRateCommand.
inline constexpr SoundRate kSoundReferenceRate = 0x56EE8BA3;

inline constexpr uint8_t kMiddleC = 60;

enum Synthesizer : uint16_t {
  kNoSynthesizer = 0,
  kSquareWaveSynthesizer = 1,
  kWaveTableSynthesizer = 3,
  kSampledSoundSynthesizer = 5,
  /// For SoundChannelCreate: sampled sound, on the output device whose component stands in place of the flags.
  kSampledSoundOnDevice = 0xFFFF,
};

enum SoundChannelInitFlags : uint32_t {
  kChannelSideMask = 3,
  kChannelLeftOnly = 2,
  kChannelRightOnly = 3,
  kChannelNoInterpolation = 4,
  // The rest only describe the sound to come.
  kChannelMono = 0x80,
  kChannelStereo = 0xC0,
  kChannelTove3 = 0x300,
  kChannelTove6 = 0x400,
};

/// Durations are in half milliseconds. A note is a number from 1 to 127; note 0 is as kQuietCommand.
enum SoundCommandNumber : uint16_t {
  kNullCommand = 0,
  kQuietCommand = 3,      ///< Stops what is playing.
  kFlushCommand = 4,      ///< Empties the queue.
  kReinitCommand = 5,     ///< param2: SoundChannelInitFlags.
  kWaitCommand = 10,      ///< param1: a duration.
  kPauseCommand = 11,     ///< Holds the queue, not the sound.
  kResumeCommand = 12,    ///< Only RunSoundCommandNow gets this past a pause.
  kCallbackCommand = 13,  ///< Calls the channel's callback with this command.
  /// Holds the queue until param1 such commands with the identifier param2 have run, on any channels, this one
  /// included. The sounds that the released channels play next start on the same frame.
  kSyncCommand = 14,

  // Only for AnswerSoundControlQuery.
  kAvailableQuery = 24,  ///< param1 becomes 1 if the synthesizer takes the flags in param2.
  kVersionQuery = 25,    ///< Into param2.
  kTotalLoadQuery = 26,  ///< Into param1: the load with one more channel, in percent.
  kLoadQuery = 27,       ///< Into param1: the load of one channel.

  kNoteWithDurationCommand = 40,   ///< param1: a duration; param2: the note.
  kRestCommand = 41,               ///< Releases the note and waits for param1.
  kNoteCommand = 42,               ///< param2: the note, which holds until it is released.
  kAmplitudeCommand = 43,          ///< param1: 0 to 255.
  kTimbreCommand = 44,             ///< param1: 0 to 255, for the square wave.
  kGetAmplitudeCommand = 45,       ///< param2: an int16_t*.
  kVolumeCommand = 46,             ///< param2: two 8.8 volumes, the right one in the high half.
  kGetVolumeCommand = 47,          ///< param2: a uint32_t*.
  kClockComponentCommand = 50,     ///< param1: whether the channel has a sound clock.
  kGetClockComponentCommand = 51,  ///< param2: a ComponentInstance*.
  kScheduledSoundCommand = 52,     ///< As kPlayBufferCommand, with a ScheduledSoundHeader*.
  /// Builds the chain for the SoundDataDescriptor* in param2, and queues it unstarted. No rate is kBadParameter, and
  /// plain samples of other than 8 or 16 bits kBadSampleSize.
  kLinkComponentsCommand = 53,
  kWaveTableCommand = 60,          ///< param1: a length; param2: that many unsigned samples, one period.
  kInstallSampleCommand = 80,      ///< param2: the sound header that notes are to play.
  kPlayBufferCommand = 81,         ///< param1: 0 or kPlayAtMiddleC; param2: a sound header, which must outlast it.
  kRateCommand = 82,               ///< param2: a SoundRate factor on kSoundReferenceRate; refused before a sound.
  kContinueCommand = 83,           ///< As kPlayBufferCommand.
  kDoubleBufferCommand = 84,       ///< param2: a SoundDoubleBufferHeader*.
  kGetRateCommand = 85,            ///< param2: a SoundRate*.
  kRateMultiplierCommand = 86,     ///< param2: a SoundRate factor on the sound's own rate.
  kGetRateMultiplierCommand = 87,  ///< param2: a SoundRate*.

  /// In a resource, this bit says that param2 is an offset from the resource's start.
  kDataOffsetCommandFlag = 0x8000,
};

inline constexpr int16_t kPlayAtMiddleC = -3141;

enum SoundHeaderEncoding : uint8_t {
  kStandardSoundHeader = 0,
  kCompressedSoundHeader = 0xFE,
  kExtendedSoundHeader = 0xFF,
};

enum ScheduledSoundFlags : uint16_t {
  kScheduledSoundHasStart = 1 << 0,
  kScheduledSoundCallsBack = 1 << 1,
};

#pragma pack(push, 2)

struct SoundCommand {
  uint16_t command;
  int16_t param1;
  Word param2;
};
static_assert(sizeof(SoundCommand) == 8);

/// Unsigned 8-bit mono sound. The other two kinds of header begin alike and differ in `encoding`. A header in a 'snd '
/// resource has its samples behind it: its `samples` is not read.
struct SoundHeader {
  uint8_t* samples;  ///< Null when the samples follow the header.
  int32_t frameCount;
  SoundRate sampleRate;
  int32_t loopStart;
  int32_t loopEnd;
  uint8_t encoding;
  uint8_t baseNote;
};
static_assert(OnTarget(sizeof(SoundHeader) == 22));

/// Unsigned 8-bit samples, or wider ones that are signed: big-endian in a header given alone, and in the host's order
/// in a 'snd ' resource, whose loading puts them so. A header that lies in a loaded 'snd ' resource is read as the
/// resource's when a host's thread gives it to a command; a callback on a sound thread cannot look at the resource
/// files, and has it read as one given alone.
struct ExtendedSoundHeader {
  uint8_t* samples;
  int32_t channelCount;
  SoundRate sampleRate;
  int32_t loopStart;
  int32_t loopEnd;
  uint8_t encoding;
  uint8_t baseNote;
  int32_t frameCount;
  uint8_t extendedRate[10];  ///< The rate again, as an 80-bit number; never read.
  uint32_t unused1[3];
  int16_t sampleSize;
  uint8_t unused2[14];
};
static_assert(OnTarget(sizeof(ExtendedSoundHeader) == 64 && offsetof(ExtendedSoundHeader, sampleSize) == 48));

/// Sound in any format.
struct CompressedSoundHeader {
  uint8_t* samples;
  int32_t channelCount;
  SoundRate sampleRate;
  int32_t loopStart;
  int32_t loopEnd;
  uint8_t encoding;
  uint8_t baseNote;
  int32_t packetCount;
  uint8_t extendedRate[10];
  uint32_t unused1;
  /// In a 'snd ' resource, most significant byte first, as it is stored.
  FourCc format;
  uint32_t unused2[3];
  int16_t compressionId;
  int16_t packetBits;       ///< Written for the TOVE formats; never read.
  int16_t expansionNumber;  ///< Likewise.
  int16_t sampleSize;       ///< Once decompressed.
};
static_assert(OnTarget(sizeof(CompressedSoundHeader) == 64 && offsetof(CompressedSoundHeader, compressionId) == 56));

/// A header that names its samples, and says when to start them and whether to call back once they have played.
struct ScheduledSoundHeader {
  union {
    ExtendedSoundHeader extended;
    CompressedSoundHeader compressed;
  };
  uint16_t unused1;
  uint16_t flags;  ///< ScheduledSoundFlags
  uint32_t unused2;
  int16_t callbackParam1;
  Word callbackParam2;
  TimeRecord startTime;  ///< On the channel's sound clock.
};
static_assert(OnTarget(sizeof(ScheduledSoundHeader) == 94 && offsetof(ScheduledSoundHeader, startTime) == 78));

#pragma pack(pop)

}  // namespace hvml
