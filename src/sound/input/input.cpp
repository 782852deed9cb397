#include "sound/input/input.h"

#include <atomic>

#include "hvml/strings.h"
#include "sound/opening.h"
#include "support/byte_reader.h"
#include "support/checked.h"
#include "support/result.h"

namespace hvml::sound {
namespace {

constexpr int kMillisecondsPerSecond = 1000;

/// A driver may end a recording on a thread of its own. The request belongs to whoever has set the flag.
std::atomic<bool> gRecording = false;
RecordingRequest gRequest;

Component NextDriver(Component after) {
  const ComponentKey key = {.type = kSoundInputDriverType};
  return NextMatchingComponent(after, &key);
}

Result<PString> NameOf(Component driver) {
  const OwnedHandle name(AllocateHandle(0));
  if (!name) return Error::kOutOfMemory;
  TRY(DescribeComponent(driver, nullptr, name.Get(), nullptr, nullptr));
  return PString::From(ByteReader(BytesOf(name.Get())).PString());
}

Result<Component> FindDriver(const PString* name) {
  for (Component driver = Component::kNone; (driver = NextDriver(driver)) != Component::kNone;) {
    if (!name || name->length == 0) return driver;
    const PString driverName = TRY(NameOf(driver));
    if (EqualPStringsWithCaseFlag(name, &driverName, false, 0)) return driver;
  }
  return Error::kNoSoundInputDevice;
}

/// How fast a device records.
struct DataRate {
  SoundRate sampleRate;
  uint64_t frameBytes;  ///< Before compression.
  uint64_t compression;
};

Result<DataRate> DataRateOf(SoundInputDevice device) {
  SoundRate rate = 0;
  uint16_t sampleSize = 0;
  uint16_t channelCount = 0;
  uint32_t compression = 0;
  TRY(GetInputInfo(device, kSoundInfoSampleRate, &rate));
  TRY(GetInputInfo(device, kSoundInfoSampleSize, &sampleSize));
  TRY(GetInputInfo(device, kSoundInfoChannelCount, &channelCount));
  TRY(GetInputInfo(device, kInputInfoCompressionFactor, &compression));
  const DataRate result = {rate, uint64_t{sampleSize} / 8 * channelCount, compression};
  if (result.sampleRate == 0 || result.frameBytes == 0 || result.compression == 0) return Error::kBadParameter;
  return result;
}

Result<uint32_t> BytesToRecord(const SoundInputBlock& block, bool asynchronous) {
  uint32_t bytes = block.milliseconds;
  if (bytes != 0) TRY(InputTimeToBytes(block.device, &bytes));
  if (block.buffer) return std::min<uint32_t>(std::max<uint32_t>(bytes, +block.byteCount), +block.bufferLength);
  return asynchronous ? Result<uint32_t>(1) : Error::kNoSoundInputBuffer;
}

Error ReportOutcome(const RecordingRequest& request) {
  SoundInputBlock& block = *request.block;
  uint32_t time = request.bytesRecorded;
  const Error converted = InputBytesToTime(block.device, &time);
  block.byteCount = request.bytesRecorded;
  block.milliseconds = time;
  // Last, since a host may be polling it.
  block.error = static_cast<int16_t>(request.result);
  return converted;
}

void EndRecording(RecordingRequest* request) {
  SoundInputBlock* block = request->block;
  const auto completion = block->completion;
  ReportOutcome(*request);
  gRecording = false;
  if (completion) completion(block);
}

}  // namespace

Error DescribeInputDevice(int16_t index, PString* name, Handle* icon) {
  if (index < 1) return Error::kBadParameter;
  Component driver = Component::kNone;
  for (; index > 0; --index) {
    driver = NextDriver(driver);
    if (driver == Component::kNone) return Error::kNoSoundInputDevice;
  }
  if (name) name->Assign(TRY(NameOf(driver)).View());
  if (!icon || !*icon) return Error::kNone;

  OwnedHandle copy(AllocateHandle(0));
  if (!copy) return Error::kOutOfMemory;
  TRY(DescribeComponent(driver, nullptr, nullptr, nullptr, copy.Get()));
  *icon = copy.Take();
  return Error::kNone;
}

Error OpenInputDevice(const PString* name, int16_t permission, SoundInputDevice* device) {
  OwnedInstance opened;
  TRY(OpenInstanceOfComponent(TRY(FindDriver(name)), opened.Out()));
  if (permission == kInputWritePermission) TRY(input_driver::PrepareForWriting(opened.Get()));
  *device = opened.Take();
  return Error::kNone;
}

Error CloseInputDevice(SoundInputDevice device) {
  if (device == ComponentId::kNone) return Error::kBadSoundInputDevice;
  if (gRecording) {
    input_driver::Stop(device);
    gRecording = false;
  }
  return Failed(CloseInstance(device)) ? Error::kBadSoundInputDevice : Error::kNone;
}

Error RecordIntoBuffer(SoundInputBlock* block, bool asynchronous) {
  if (gRecording.exchange(true)) return Error::kSoundInputBusy;
  ScopeExit end([] { gRecording = false; });
  gRequest = {.completion = EndRecording,
              .interruptRoutine = block->interruptRoutine,
              .bytesWanted = TRY(BytesToRecord(*block, asynchronous)),
              .buffer = block->buffer,
              .block = block};
  if (!asynchronous) {
    TRY(input_driver::Record(block->device, &gRequest));
    return ReportOutcome(gRequest);
  }
  block->error = kRecordingInProgress;
  TRY(input_driver::RecordAsynchronously(block->device, &gRequest));
  end.Dismiss();
  return Error::kNone;
}

Error InputTimeToBytes(SoundInputDevice device, uint32_t* value) {
  const DataRate rate = TRY(DataRateOf(device));
  const uint64_t milliframes = uint64_t{*value} * rate.sampleRate / kFixedOne;
  *value = Saturate<uint32_t>(milliframes * rate.frameBytes / (kMillisecondsPerSecond * rate.compression));
  return Error::kNone;
}

Error InputBytesToTime(SoundInputDevice device, uint32_t* value) {
  const DataRate rate = TRY(DataRateOf(device));
  const uint64_t milliframes = *value * rate.compression * kMillisecondsPerSecond / rate.frameBytes;
  *value = Saturate<uint32_t>(milliframes * kFixedOne / rate.sampleRate);
  return Error::kNone;
}

Error GetInputLevels(SoundInputDevice device, Word status, int16_t* meterLevel, uint32_t* bytes1, uint32_t* bytes2,
                     uint32_t* milliseconds1, uint32_t* milliseconds2) {
  TRY(GetInputInfo(device, kInputInfoMeterLevel, meterLevel));
  TRY(input_driver::GetStatus(device, status, bytes1, bytes2));
  *milliseconds1 = *bytes1;
  *milliseconds2 = *bytes2;
  TRY(InputBytesToTime(device, milliseconds1));
  return InputBytesToTime(device, milliseconds2);
}

void ForgetRecording() { gRecording = false; }

}  // namespace hvml::sound
