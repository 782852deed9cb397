/*
 * Finds input drivers among the registered components, opens and closes them, and records through
 * them, one recording at a time. RecordIntoBuffer claims gRecording, fills the shared gRequest and
 * hands it to the driver. A synchronous recording then reports its outcome itself, while an
 * asynchronous one ends in EndRecording, which the driver calls. The conversions between
 * milliseconds and bytes start from DataRateOf, which asks the device for its current settings at
 * each call, and work in 64 bits.
 */
#include "sound/input/input.h"

#include <atomic>
#include <optional>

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
// Static, because an asynchronous recording still works from it after RecordIntoBuffer has
// returned.
RecordingRequest gRequest;

// The search begins after the given driver: kNone starts it at the first one, and kNone comes back
// after the last.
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

// A null or empty name takes the first driver found. A driver whose name cannot be read ends the
// search with that error.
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
  // Frames a second in fixed point, so 44100 Hz is 44100 × kFixedOne.
  SoundRate sampleRate;
  uint64_t frameBytes;  ///< Before compression.
  uint64_t compression;
};

/// a × b / c, truncated; nothing when that needs more than 64 bits. The product is formed in halves of 64 bits, and
/// divided a bit at a time.
std::optional<uint64_t> MultiplyDivide(uint64_t a, uint64_t b, uint64_t c) {
  constexpr uint64_t kLowHalf = 0xFFFFFFFF;
  const uint64_t lowLow = (a & kLowHalf) * (b & kLowHalf);
  const uint64_t highLow = (a >> 32) * (b & kLowHalf);
  const uint64_t lowHigh = (a & kLowHalf) * (b >> 32);
  // Three terms below 2^32 each, so the sum cannot overflow; its upper half is the carry into the
  // high 64 bits.
  const uint64_t middle = (lowLow >> 32) + (highLow & kLowHalf) + (lowHigh & kLowHalf);
  uint64_t remainder = (a >> 32) * (b >> 32) + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32);
  uint64_t low = middle << 32 | (lowLow & kLowHalf);
  // A high half of c or more means a quotient of at least 2^64. This also catches a c of zero,
  // which no unsigned value is below.
  if (remainder >= c) return std::nullopt;
  uint64_t quotient = 0;
  for (int bit = 0; bit < 64; ++bit) {
    // When c is above 2^63 the shift can lose the top bit. The true remainder is then more than c,
    // and the wrapping subtraction still leaves the right value.
    const bool carry = remainder >> 63;
    remainder = remainder << 1 | low >> 63;
    low <<= 1;
    quotient <<= 1;
    if (carry || remainder >= c) {
      remainder -= c;
      quotient |= 1;
    }
  }
  return quotient;
}

/// A count that does not fit is answered as the sound manager's multiply-divide answers it.
uint32_t CountOf(std::optional<uint64_t> count) {
  constexpr uint32_t kTooLarge = INT32_MAX;
  // So 3,000,000,000 passes unchanged, while 2^32 becomes 2,147,483,647.
  return count && *count <= UINT32_MAX ? static_cast<uint32_t>(*count) : kTooLarge;
}

Result<DataRate> DataRateOf(SoundInputDevice device) {
  SoundRate rate = 0;
  uint16_t sampleSize = 0;
  uint16_t channelCount = 0;
  uint32_t compression = 0;
  TRY(GetInputInfo(device, kSoundInfoSampleRate, &rate));
  TRY(GetInputInfo(device, kSoundInfoSampleSize, &sampleSize));
  TRY(GetInputInfo(device, kSoundInfoChannelCount, &channelCount));
  TRY(GetInputInfo(device, kInputInfoCompressionFactor, &compression));
  // For 16-bit stereo this is 16 / 8 × 2 = 4 bytes a frame.
  const DataRate result = {rate, uint64_t{sampleSize} / 8 * channelCount, compression};
  // Each of the three is part of a divisor in one of the two conversions.
  if (result.sampleRate == 0 || result.frameBytes == 0 || result.compression == 0) return Error::kBadParameter;
  return result;
}

Result<uint32_t> BytesToRecord(const SoundInputBlock& block, bool asynchronous) {
  uint32_t bytes = block.milliseconds;
  if (bytes != 0) TRY(InputTimeToBytes(block.device, &bytes));
  // The longer of the two lengths asked for, within the buffer: 88,200 bytes of time and a
  // byteCount of 0 give 65,536 in a buffer of that length.
  if (block.buffer) return std::min<uint32_t>(std::max<uint32_t>(bytes, +block.byteCount), +block.bufferLength);
  return asynchronous ? Result<uint32_t>(1) : Error::kNoSoundInputBuffer;
}

// The error returned is that of the conversion to time; the result of the recording itself goes
// into the block.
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
  // Read before the outcome is reported, since a host that sees the error change may reuse the
  // block.
  const auto completion = block->completion;
  ReportOutcome(*request);
  // Cleared before the completion runs, so that it can start the next recording. From here on
  // gRequest may belong to someone else.
  gRecording = false;
  if (completion) completion(block);
}

}  // namespace

Error DescribeInputDevice(int16_t index, PString* name, Handle* icon) {
  if (index < 1) return Error::kBadParameter;
  Component driver = Component::kNone;
  // Index 1 takes one step from kNone, to the first driver.
  for (; index > 0; --index) {
    driver = NextDriver(driver);
    if (driver == Component::kNone) return Error::kNoSoundInputDevice;
  }
  if (name) name->Assign(TRY(NameOf(driver)).View());
  // A null handle in *icon asks for no icon, just as a null pointer does.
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
  // If this fails, the owner closes the new instance and *device stays as it was.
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
  // Tests and claims in one step, so of two threads that start together only one goes on.
  if (gRecording.exchange(true)) return Error::kSoundInputBusy;
  // Gives the claim back on each early return and after a synchronous recording. Once an
  // asynchronous one has started, EndRecording does so instead.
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
  // Set before the driver starts, since EndRecording may store the final result before the call
  // below returns.
  block->error = kRecordingInProgress;
  TRY(input_driver::RecordAsynchronously(block->device, &gRequest));
  end.Dismiss();
  return Error::kNone;
}

Error InputTimeToBytes(SoundInputDevice device, uint32_t* value) {
  const DataRate rate = TRY(DataRateOf(device));
  // Widened first, since the product soon passes 32 bits. At 44100 Hz, 500 ms make 22,050,000
  // thousandths of a frame, which at 4 bytes a frame and a compression of 1 are 88,200 bytes.
  const uint64_t milliframes = uint64_t{*value} * rate.sampleRate / kFixedOne;
  *value = CountOf(MultiplyDivide(milliframes, rate.frameBytes, kMillisecondsPerSecond * rate.compression));
  return Error::kNone;
}

Error InputBytesToTime(SoundInputDevice device, uint32_t* value) {
  // The steps above in reverse: 88,200 bytes × 1000 / 4 are 22,050,000 thousandths of a frame, and
  // at 44100 Hz these last 500 ms.
  const DataRate rate = TRY(DataRateOf(device));
  const std::optional<uint64_t> milliframes =
      MultiplyDivide(*value, rate.compression * kMillisecondsPerSecond, rate.frameBytes);
  *value = CountOf(milliframes ? MultiplyDivide(*milliframes, kFixedOne, rate.sampleRate) : std::nullopt);
  return Error::kNone;
}

Error GetInputLevels(SoundInputDevice device, Word status, int16_t* meterLevel, uint32_t* bytes1, uint32_t* bytes2,
                     uint32_t* milliseconds1, uint32_t* milliseconds2) {
  TRY(GetInputInfo(device, kInputInfoMeterLevel, meterLevel));
  // The byte counts are read back to work out the times, so the caller must supply all four
  // pointers.
  TRY(input_driver::GetStatus(device, status, bytes1, bytes2));
  *milliseconds1 = *bytes1;
  *milliseconds2 = *bytes2;
  TRY(InputBytesToTime(device, milliseconds1));
  return InputBytesToTime(device, milliseconds2);
}

// Gives up the claim without telling a driver.
void ForgetRecording() { gRecording = false; }

}  // namespace hvml::sound
