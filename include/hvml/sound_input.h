// Sound input: recording through input drivers, and the headers of sound resources and of AIFF and AIFC files.
//
// The library has no input driver of its own. A host or a component file registers one.
#pragma once

#include "hvml/sound_headers.h"

namespace hvml {

inline constexpr FourCc kSoundInputDriverType = "sinp"_cc;

/// An open instance of an input driver.
using SoundInputDevice = ComponentInstance;

inline constexpr int16_t kInputWritePermission = 1;

/// What the library asks of a driver, beside kSoundInfoSampleRate, kSoundInfoSampleSize and kSoundInfoChannelCount.
inline constexpr FourCc kInputInfoCompressionFactor = "cmfa"_cc;  ///< int32_t
inline constexpr FourCc kInputInfoMeterLevel = "lmet"_cc;         ///< int16_t

/// In SoundInputBlock::error, while an asynchronous recording runs.
inline constexpr int16_t kRecordingInProgress = 1;

#pragma pack(push, 2)

struct SoundInputBlock {
  SoundInputDevice device;
  uint32_t byteCount;     ///< The longer of these two is recorded, as far as the buffer allows;
  uint32_t milliseconds;  ///< afterwards both say how much that was.
  uint32_t bufferLength;
  void* buffer;  ///< Null to record without end and without a buffer, which must be asynchronous.
  void (*completion)(SoundInputBlock* block);
  void* interruptRoutine;  ///< For the driver.
  Word user;
  int16_t error;
};
static_assert(OnTarget(sizeof(SoundInputBlock) == 34));

/// A recording as the driver sees it. The driver fills `result` and `bytesRecorded`.
struct RecordingRequest {
  void (*completion)(RecordingRequest* request);  ///< To be called when an asynchronous recording ends.
  void* interruptRoutine;
  Error result;
  uint32_t bytesWanted;
  uint32_t bytesRecorded;
  void* buffer;
  SoundInputBlock* block;
};
static_assert(OnTarget(sizeof(RecordingRequest) == 26));

#pragma pack(pop)

/// Answers 0x01058000.
inline constexpr Call<36, 1, uint32_t()> SoundInputVersion;

// Devices.

/// The name and a copy of the icon of driver number `index`, from 1. Either may be null; the icon is only given when
/// `*icon` is not null beforehand.
inline constexpr Call<36, 6, Error(int16_t index, PString* name, Handle* icon)> SoundInputCall6;
/// A null or empty name opens the first driver.
inline constexpr Call<36, 7, Error(const PString* name, int16_t permission, SoundInputDevice* device)> OpenInputDevice;
/// Also stops a recording.
inline constexpr Call<36, 8, Error(SoundInputDevice device)> CloseInputDevice;
/// Asks the driver for a kInputInfo value; kBadSoundInputDevice for a device that is not open.
inline constexpr Call<36, 19, Error(SoundInputDevice device, FourCc selector, void* value)> GetInputInfo;
/// Changes one on the driver; kBadSoundInputDevice for a device that is not open.
inline constexpr Call<36, 20, Error(SoundInputDevice device, FourCc selector, Word value)> SetInputInfo;

// Recording. Only one recording runs at a time.

/// Records into the block's buffer, and with `asynchronous` returns at once, leaving the block's error in progress
/// until it ends. kSoundInputBusy while a recording runs.
inline constexpr Call<36, 9, Error(SoundInputBlock* block, bool asynchronous)> RecordIntoBuffer;
/// Pause, resume and stop.
inline constexpr Call<36, 17, Error(SoundInputDevice device)> InputDriverCall3;
/// See InputDriverCall3.
inline constexpr Call<36, 21, Error(SoundInputDevice device)> InputDriverCall4;
/// See InputDriverCall3.
inline constexpr Call<36, 18, Error(SoundInputDevice device)> InputDriverCall5;
/// `status` is handed to the driver, which gives the two byte counts.
inline constexpr Call<36, 22,
                      Error(SoundInputDevice device, Word status, int16_t* meterLevel, uint32_t* bytes1,
                            uint32_t* bytes2, uint32_t* milliseconds1, uint32_t* milliseconds2)>
    GetInputLevels;
/// Between milliseconds and bytes at the device's present settings, in place. A count that needs more than 32 bits
/// becomes 0x7FFFFFFF, as with SoundMultiplyDivide.
inline constexpr Call<36, 11, Error(SoundInputDevice device, uint32_t* value)> InputTimeToBytes;
/// The other way.
inline constexpr Call<36, 12, Error(SoundInputDevice device, uint32_t* value)> InputBytesToTime;

/// These two answer kUnimplemented.
inline constexpr Call<36, 4, Error(Word, Word)> SoundInputUnimplemented4;
/// See SoundInputUnimplemented4.
inline constexpr Call<36, 5, Error(Word)> SoundInputUnimplemented5;

// Headers. Uncompressed sound is written as kSoundNotCompressed. Reading gives the number of frames in the descriptor,
// and the number of packets beside it.

/// Writes the head of a 'snd ' resource, 42 or 84 bytes, into the handle, which must hold that many already:
/// kBadParameter otherwise, as for an empty one. The samples are to follow it, wide uncompressed ones in host order.
inline constexpr Call<36, 13,
                      Error(Handle resource, int16_t channelCount, SoundRate rate, int16_t sampleSize, FourCc format,
                            int16_t baseNote, uint32_t byteCount, int16_t* headerSize)>
    SetUpSoundHeader;
/// Reads the head of a 'snd ' resource: the sound's format, and where in the handle the samples start. Wide samples
/// behind an extended header are kSoundLittleEndian, as loading a resource leaves them.
inline constexpr Call<36, 16,
                      Error(Handle resource, SoundDataDescriptor* sound, uint32_t* packetCount, uint32_t* dataOffset)>
    DescribeSoundHeader;

/// `file` is the reference number of an open data fork. Writes at its mark, and leaves the mark after the header, where
/// the samples are to follow: signed and big-endian, for kSoundNotCompressed, which writes a plain AIFF file. Any
/// other format makes an AIFC file. `packetCount` only counts for a format that is not known.
inline constexpr Call<36, 14,
                      Error(int16_t file, int16_t channelCount, SoundRate rate, int16_t sampleSize, FourCc format,
                            uint32_t byteCount, uint32_t packetCount)>
    WriteAiffHeader;
/// Reads from the data fork's mark, where the header must start, to its end, and leaves the mark at the end.
/// `dataOffset` counts from the start of the file. The samples of a plain AIFF file are kSoundBigEndian.
inline constexpr Call<36, 15,
                      Error(int16_t file, SoundDataDescriptor* sound, uint32_t* packetCount, uint32_t* dataOffset)>
    ParseAiffHeader;

/// The interface of an input driver.
namespace input_driver {

/// Starts recording the request and returns; the driver calls its completion routine at the end.
inline constexpr ComponentCall<1, Error(RecordingRequest* request)> RecordAsynchronously;
/// Records the request and returns when it has ended.
inline constexpr ComponentCall<2, Error(RecordingRequest* request)> Record;
/// Holds a recording where it is.
inline constexpr ComponentCall<3, Error()> Pause;
/// Goes on with a held recording.
inline constexpr ComponentCall<4, Error()> Resume;
/// Ends a recording, which completes with what it has.
inline constexpr ComponentCall<5, Error()> Stop;
/// Two byte counts, which the driver defines, for the status word that GetInputLevels passes on.
inline constexpr ComponentCall<6, Error(Word status, uint32_t* bytes1, uint32_t* bytes2)> GetStatus;
/// Answers a kInputInfo value.
inline constexpr ComponentCall<7, Error(FourCc selector, void* value)> GetInfo;
/// Changes a kInputInfo setting.
inline constexpr ComponentCall<8, Error(FourCc selector, Word value)> SetInfo;
/// Sent when the device is opened with kInputWritePermission.
inline constexpr ComponentCall<9, Error()> PrepareForWriting;

}  // namespace input_driver

}  // namespace hvml
