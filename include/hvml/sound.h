// The sound manager: channels and their commands, sound resources, output devices and the sound converter.
//
// A channel is one voice. It runs the commands in its queue in order, and holds the rest back while a sound, a note or
// a wait is under way. Commands run on whichever thread finds the channel free: the caller's, the output device's or
// the timer's, and so do a channel's callback and double-back routines. They run with the sound lock held, which every
// call here takes too. So they may call the sound manager, but must not wait for a thread that might be calling it:
// a lock that such a routine takes must never be held round a call of this header.
#pragma once

#include "hvml/components.h"
#include "hvml/sound_headers.h"

namespace hvml {

struct SoundChannel;

using SoundCallback = void(SoundChannel* channel, SoundCommand* command);

inline constexpr uint16_t kSoundQueueCapacity = 128;
inline constexpr uint16_t kSoundQueueEmpty = 0xFFFF;

enum SoundDoubleBufferFlags : uint32_t {
  kDoubleBufferReady = 1 << 0,  ///< Set by the host once it has filled the buffer, cleared once that has played.
  kDoubleBufferIsLast = 1 << 2,
};

#pragma pack(push, 2)

/// A host that supplies the record sets `queueCapacity`, and may give the queue more or fewer slots than these.
struct SoundChannel {
  SoundChannel* next;
  void* privatePart;
  SoundCallback* callback;
  Word user;  ///< The host's.
  Word wait;
  SoundCommand currentCommand;
  uint16_t flags;
  uint16_t queueCapacity;
  uint16_t head;  ///< The slot of the next command to run, or kSoundQueueEmpty.
  uint16_t tail;  ///< The slot that the next command takes.
  SoundCommand queue[kSoundQueueCapacity];
};
static_assert(OnTarget(sizeof(SoundChannel) == 1060 && offsetof(SoundChannel, queue) == 36));

struct SoundChannelStatus {
  int32_t times[3];  ///< Always 0.
  Flag playing;
  Flag disposed;  ///< Always 0.
  Flag paused;
  uint8_t unused1;
  uint32_t initFlags;
  uint32_t unused2;
};
static_assert(sizeof(SoundChannelStatus) == 24);

/// The samples follow.
struct SoundDoubleBuffer {
  int32_t packetCount;
  uint32_t flags;  ///< SoundDoubleBufferFlags
  Word user[2];
};
static_assert(sizeof(SoundDoubleBuffer) == 16);

/// The two buffers play in turn, with silence while the next one is not ready.
struct SoundDoubleBufferHeader {
  int16_t channelCount;
  int16_t sampleSize;
  int16_t compressionId;
  int16_t unused;
  SoundRate sampleRate;
  SoundDoubleBuffer* buffers[2];
  void (*doubleBack)(SoundChannel* channel, SoundDoubleBuffer* played);
  FourCc format;
};
static_assert(OnTarget(sizeof(SoundDoubleBufferHeader) == 28));

/// The value of kSoundInfoPreMixer: a component to put between a stopped channel's chain and the mixer.
struct SoundComponentLink {
  ComponentKey key;
  Word mustBeZero;
  Word* linkId;  ///< Receives 0; may be null.
};
static_assert(OnTarget(sizeof(SoundComponentLink) == 28));

struct SoundManagerStatus {
  int16_t maximumLoad;  ///< In percent.
  int16_t channelCount;
  int16_t currentLoad;
};
static_assert(sizeof(SoundManagerStatus) == 6);

/// What BuildSoundChain built a chain for. Clear it before the first call.
struct SoundChainFormat {
  uint32_t builderFlags;
  FourCc format;
  int16_t channelCount;
  int16_t sampleSize;
  SoundRate sampleRate;
  int32_t frameCount;
  uint8_t* buffer;
  void* reserved;
};
static_assert(OnTarget(sizeof(SoundChainFormat) == 28));

#pragma pack(pop)

inline constexpr uint32_t kSoundManagerVersion = 0x03402000;
/// Answers kSoundManagerVersion.
inline constexpr Call<37, 11, uint32_t()> SoundManagerVersion;

// Channels. A call answers kBadSoundChannel for one that is not open.

/// `*channel` is the host's own record, or null to receive a new one.
inline constexpr Call<37, 6,
                      Error(SoundChannel** channel, uint16_t synthesizer, uint32_t initFlags, SoundCallback* callback)>
    SoundChannelCreate;
/// Without `quietNow`, first waits until the queue has played.
inline constexpr Call<37, 7, Error(SoundChannel* channel, bool quietNow)> SoundChannelDispose;
/// Selects another synthesizer; kSoundInputBusy while the channel is busy.
inline constexpr Call<37, 9, Error(SoundChannel* channel, Word mustBeZero, uint16_t synthesizer)> ReinitChannel;

/// Appends a command, and runs the queue if nothing holds it back; the answer is that of the last command run. A full
/// queue is waited for, or with `noWait` answers kSoundQueueFull, as it does where waiting would never end: inside a
/// callback.
inline constexpr Call<37, 4, Error(SoundChannel* channel, const SoundCommand* command, bool noWait)> QueueSoundCommand;
/// Runs a command at once, ahead of the queue and whatever the channel is doing.
inline constexpr Call<37, 5, Error(SoundChannel* channel, const SoundCommand* command)> RunSoundCommandNow;
/// Queues a kDoubleBufferCommand.
inline constexpr Call<37, 19, Error(SoundChannel* channel, SoundDoubleBufferHeader* header)> ChannelCommand84;

/// `size` must be that of the record.
inline constexpr Call<37, 15, Error(SoundChannel* channel, int16_t size, SoundChannelStatus* status)>
    GetSoundChannelStatus;
/// QueryInfo and ChangeInfo, for the channel's source.
inline constexpr Call<37, 34, Error(SoundChannel* channel, FourCc selector, void* value)> GetChannelInfo;
/// ChangeInfo on the channel's source.
inline constexpr Call<37, 35, Error(SoundChannel* channel, FourCc selector, Word value)> SetChannelInfo;

// Sound resources and formats.

/// Queues a 'snd ' resource's commands. Without a channel it makes one, and returns only when the sound has played.
/// After an asynchronous call, the resource must stay where it is until then.
inline constexpr Call<37, 8, Error(SoundChannel* channel, Handle resource, bool asynchronous)> PlaySoundResource;
/// Where the resource's first sound header is; kBadSoundFormat, and 0, when it has none.
inline constexpr Call<37, 29, Error(Handle resource, int32_t* offset)> FindSoundHeader;

/// kBadSoundCompression for an unknown identifier, or a format without a decompressor.
inline constexpr Call<37, 31,
                      Error(int16_t compressionId, FourCc format, int16_t channelCount, int16_t sampleSize,
                            CompressionInfo* info)>
    DescribeSoundCompression;
/// The name of a format: the library's own for uncompressed sound, else its decompressor's. kBadSoundCompression when
/// none serves it.
inline constexpr Call<37, 38, Error(FourCc format, PString* name)> GetCompressionName;

// Output devices. Where a call takes one, none stands for the default.

inline constexpr FourCc kWaveOutDevice = "wavo"_cc;
inline constexpr FourCc kDirectSoundDevice = "dsnd"_cc;
/// The feature whose value is the subtype of the device to use when the user has chosen none.
inline constexpr FourCc kSoundHardwareFeature = "snhw"_cc;

/// kNoSoundOutputDevice when the machine has none.
inline constexpr Call<37, 68, Error(Component* device)> GetDefaultOutputDevice;
/// Also stores the choice in the preferences.
inline constexpr Call<37, 69, Error(Component device)> SetDefaultOutputDevice;
/// QueryInfo and ChangeInfo. The device is opened for the call unless a channel has it open.
inline constexpr Call<37, 36, Error(Component device, FourCc selector, void* value)> GetOutputDeviceInfo;
/// ChangeInfo on the device.
inline constexpr Call<37, 37, Error(Component device, FourCc selector, Word value)> SetOutputDeviceInfo;

/// Two 8.8 volumes, the left one in the high half.
inline constexpr uint32_t kFullOutputVolume = 0x01000100;

/// The default device's volume. While no channel is open, a new one is kept until a device is next opened.
inline constexpr Call<37, 27, Error(uint32_t* volume)> GetHardwareVolume;
/// kFullOutputVolume is full volume on both sides.
inline constexpr Call<37, 28, Error(uint32_t volume)> SetHardwareVolume;
/// A value that the manager only keeps for hosts.
inline constexpr Call<37, 25, Error(uint32_t* volume)> GetDefaultOutputVolume;
/// The volume that GetDefaultOutputVolume answers; the value that marks none set gives kFullOutputVolume.
inline constexpr Call<37, 26, Error(uint32_t volume)> SetDefaultOutputVolume;

// Preferences, which are kept in the media layer's preferences file.

/// Stores a copy of `contents` under the type and name. kBadParameter for a null or empty name, or null contents.
inline constexpr Call<37, 32, Error(FourCc type, const PString* name, Handle contents)> WriteSoundPreference;
/// Resizes `contents`; kResourceNotFound when there is no such preference.
inline constexpr Call<37, 33, Error(FourCc type, const PString* name, Handle contents)> ReadSoundPreference;
/// The input device that the preferences name; kResourceNotFound when they name none.
inline constexpr Call<37, 64, Error(PString* name)> GetInputDeviceName;
/// Answers kUnimplemented.
inline constexpr Call<37, 65, Error(const PString* name)> SetInputDeviceName;

// The manager itself.

/// Answers one of the four queries of SoundCommandNumber, in place.
inline constexpr Call<37, 10, Error(uint16_t synthesizer, SoundCommand* query)> AnswerSoundControlQuery;
/// `size` must be that of the record.
inline constexpr Call<37, 16, Error(int16_t size, SoundManagerStatus* status)> QueryManagerInfo;
/// A word that starts as 1 and has no effect.
inline constexpr Call<37, 17, Error(uint16_t* value)> GetSoundGlobalWord;
/// Sets the word that GetSoundGlobalWord answers.
inline constexpr Call<37, 18, Error(uint16_t value)> SetSoundGlobalWord;
/// Gives up what the manager remembers. No channel can be made until the library starts again.
inline constexpr Call<37, 66, Error()> ReleaseSoundCaches;

/// MultiplyDivide64 under another number.
inline constexpr Call<37, 30, uint32_t(uint32_t a, uint32_t b, uint32_t c)> SoundMultiplyDivide;

// The sound converter, which changes format, channel count and rate outside any channel. It counts in packets, which
// for uncompressed sound are frames.

struct SoundConverterRecord;
using SoundConverter = SoundConverterRecord*;

/// A converter from `input` to `output`, and the chain of components between them; kOutOfMemory without room.
inline constexpr Call<
    37, 39, Error(const SoundDataDescriptor* input, const SoundDataDescriptor* output, SoundConverter* converter)>
    OpenConverter;
/// Closes the converter and its chain.
inline constexpr Call<37, 40, Error(SoundConverter converter)> CloseConverter;
/// Sizes a step whose buffers take about `bytes`; kSoundBufferTooSmall when that holds no packet.
inline constexpr Call<37, 41,
                      Error(SoundConverter converter, uint32_t bytes, uint32_t* inputPackets, uint32_t* inputBytes,
                            uint32_t* outputBytes)>
    ConverterBufferSizes;
/// Forgets the stream so far.
inline constexpr Call<37, 42, Error(SoundConverter converter)> ResetConverter;
/// Converts `inputPackets` packets into `output`, which must hold what ConverterBufferSizes said, and counts what it
/// wrote.
inline constexpr Call<37, 43,
                      Error(SoundConverter converter, const void* input, uint32_t inputPackets, void* output,
                            uint32_t* outputPackets, uint32_t* outputBytes)>
    ConvertBuffer;
/// Completes a last, partial packet with silence. Writes one packet at most.
inline constexpr Call<37, 44,
                      Error(SoundConverter converter, void* output, uint32_t* outputPackets, uint32_t* outputBytes)>
    FinishConversion;

// For those who write sound components.

/// In a request to a mixer, beside kSoundWholeBuffers.
enum SoundMixerFlags : uint32_t {
  kMixerKeepsRates = 1 << 1,  ///< Convert no rates: the output has that of the first source.
  kMixerIgnoresVolume = 1 << 6,
};

/// A sound component's flags say what it takes from its source. The same bits, shifted, say what it gives.
enum SoundComponentFlags : uint32_t {
  kSoundTakesUnsigned8 = 1 << 0,
  kSoundTakesSigned8 = 1 << 1,
  kSoundTakes16 = 1 << 2,
  kSoundTakesStereo = 1 << 3,

  // These three also ask BuildSoundChain for such a component.
  kSoundConvertsFormat = 1 << 16,
  kSoundConvertsRate = 1 << 17,
  kSoundIsSource = 1 << 18,
};
inline constexpr int kSoundGivesShift = 8;

inline constexpr FourCc kSoundMixerSubtype = "mixw"_cc;
inline constexpr FourCc kSoundSourceSubtype = "sour"_cc;
inline constexpr FourCc kFormatConverterSubtype = "conv"_cc;

/// A mixer that gives blocks of `format`, unsigned 8-bit or host-order 16-bit, of at most its frame count.
inline constexpr Call<37, 45, Error(const SoundDataDescriptor* format, Word unused, ComponentInstance* mixer)>
    OpenOutputMixer;
/// Closes the mixer that OpenOutputMixer gave.
inline constexpr Call<37, 46, Error(ComponentInstance mixer)> CloseOutputMixer;

/// Replaces the chain at `*head` by one that leads from `producer` to `consumer`, unless `built` says that it does so
/// already. A failure leaves no chain.
inline constexpr Call<37, 67,
                      Error(const SoundDataDescriptor* producer, const SoundDataDescriptor* consumer,
                            SoundChainFormat* built, uint32_t builderFlags, ComponentInstance* head, Word unused)>
    BuildSoundChain;

/// Tells a sound clock how many frames its mixer has given so far. It comes on the output device's thread.
inline constexpr ComponentCall<0x400, Error(const int64_t* frames, SoundRate rate)> ReportOutputPosition;

namespace detail {
template <int kNumber, typename ComponentCallType>
struct RelayedSoundCall;
template <int kNumber, int kSelector, typename... Arguments>
struct RelayedSoundCall<kNumber, const ComponentCall<kSelector, Error(Arguments...)>> {
  using Type = Call<37, kNumber, Error(ComponentInstance, Arguments...)>;
};
}  // namespace detail

/// A call of the manager that does nothing but make the component call.
template <int kNumber, const auto& kCall>
using RelayedSoundCall = typename detail::RelayedSoundCall<kNumber, std::remove_reference_t<decltype(kCall)>>::Type;

/// Relays PrepareOutput.
inline constexpr RelayedSoundCall<47, PrepareOutput> CallPrepareOutput;
/// Relays AttachSource.
inline constexpr RelayedSoundCall<48, AttachSource> CallAttachSource;
/// Relays QuerySource.
inline constexpr RelayedSoundCall<49, QuerySource> CallQuerySource;
/// Relays PullSourceData.
inline constexpr RelayedSoundCall<50, PullSourceData> CallPullSourceData;
/// Relays NegotiateOutputFormat.
inline constexpr RelayedSoundCall<51, NegotiateOutputFormat> CallNegotiateOutputFormat;
/// Relays AddMixerSource.
inline constexpr RelayedSoundCall<52, AddMixerSource> CallAddMixerSource;
/// Relays RemoveMixerSource.
inline constexpr RelayedSoundCall<53, RemoveMixerSource> CallRemoveMixerSource;
/// Relays QueryInfo.
inline constexpr RelayedSoundCall<54, QueryInfo> CallQueryInfo;
/// Relays ChangeInfo.
inline constexpr RelayedSoundCall<55, ChangeInfo> CallChangeInfo;
/// Relays StartSources.
inline constexpr RelayedSoundCall<56, StartSources> CallStartSources;
/// Relays StopSources.
inline constexpr RelayedSoundCall<57, StopSources> CallStopSources;
/// Relays PauseSources.
inline constexpr RelayedSoundCall<58, PauseSources> CallPauseSources;
/// Relays QueueSourceBuffer.
inline constexpr RelayedSoundCall<59, QueueSourceBuffer> CallQueueSourceBuffer;

}  // namespace hvml
