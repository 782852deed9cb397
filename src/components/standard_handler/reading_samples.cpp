/*
 * Reads the samples that play at a media time as one run that shares a duration, flags and
 * description. ReadSample gets the first reference and hands it to a SampleReader, which goes on
 * through the references that follow while they are alike. A reference too big for the budget is
 * shortened by CutToBudget, then read by Fetch, and counted only once that has succeeded. So size_
 * is both the total told to the caller and the place in the handle where the next bytes go.
 */
#include "components/standard_handler/reading_samples.h"

#include "components/common/ask_target.h"
#include "components/standard_handler/data_references.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

struct Reference : SampleReferenceRecord {
  int32_t time;
  int32_t descriptionIndex;

  bool HasWholeSampleSize() const { return dataSize % sampleCount == 0; }

  /// The bytes of a sample or, for compressed sound whose samples have no whole size, the samples of a byte.
  int64_t Density() const {
    // The sign keeps the two kinds apart: 64 samples in 128 bytes give 2, while 64 samples in 34
    // bytes give -64 * kFixedOne / 34, which no byte count can equal. The divisor is not zero
    // here, since a dataSize of 0 divides evenly.
    return HasWholeSampleSize() ? dataSize / sampleCount : -int64_t{sampleCount} * kFixedOne / dataSize;
  }

  bool IsLike(const Reference& other) const {
    return Density() == other.Density() && durationPerSample == other.durationPerSample && flags == other.flags &&
           descriptionIndex == other.descriptionIndex;
  }
};

Result<Reference> ReferenceAt(const Handler& handler, int32_t time, Handle description, int32_t maxSamples) {
  int32_t offset = 0, size = 0, start = 0, duration = 0, descriptionIndex = 0, count = 0;
  uint16_t flags = 0;
  TRY(media_handler::ReadSampleReference(handler.target, &offset, &size, time, &start, &duration, description,
                                         &descriptionIndex, maxSamples, &count, &flags));
  // Density divides by the sample count, so a reference without samples must not get past here.
  if (count < 1 || size < 0) return Error::kInternal;
  return Reference{{offset, size, duration, count, flags}, start, descriptionIndex};
}

/// Gathers like references into one run of samples.
class SampleReader {
 public:
  // With a maxSize the budget is as good as unlimited and Fetch refuses what does not fit. With 0,
  // MaxChunkSize ends the run instead.
  SampleReader(Handler& handler, Handle data, int32_t maxSize)
      : handler_(handler),
        data_(data),
        maxSize_(maxSize),
        byteBudget_(maxSize != 0 ? INT32_MAX : MaxChunkSize(handler)) {}

  int32_t Size() const { return size_; }
  int32_t SampleCount() const { return sampleCount_; }

  /// Goes on from the first reference until a budget is spent, a reference differs or something fails.
  Error Read(const Reference& first, int32_t maxSamples) {
    for (Reference reference = first; reference.IsLike(first);) {
      if (byteBudget_ > 0 && reference.dataSize > byteBudget_ && reference.sampleCount > 1) TRY(CutToBudget(reference));
      // Not one granule fitted behind the samples already gathered, so the run ends with those.
      if (reference.sampleCount == 0) break;
      if (data_) TRY(Fetch(reference));

      size_ = WrappingAdd(size_, reference.dataSize);
      sampleCount_ += reference.sampleCount;
      byteBudget_ -= reference.dataSize;
      // A maxSamples of 0 or less is met here at once, which makes the first reference the whole
      // run.
      if (byteBudget_ <= 0 || sampleCount_ >= maxSamples) break;

      const int64_t end = reference.time + int64_t{reference.durationPerSample} * reference.sampleCount;
      reference = TRY(ReferenceAt(handler_, Saturate<int32_t>(end), nullptr, maxSamples - sampleCount_));
    }
    return Error::kNone;
  }

 private:
  Result<int32_t> FirstSampleOf(const Reference& reference) const {
    int32_t sample = 0;
    TRY(media_handler::SampleAtTime(handler_.target, reference.time, &sample, nullptr, nullptr));
    return sample;
  }

  /// Leaves as many whole granules as fit. A call that has nothing yet gets one, even if it does not.
  Error CutToBudget(Reference& reference) const {
    const int32_t sample = TRY(FirstSampleOf(reference));
    const int32_t granule =
        std::max(TRY(ask::Target<int32_t>(handler_, media_handler::GetSampleGranule, reference.time)), 1);
    // An estimate from the average size: a budget of 1000 for 50 samples in 5000 bytes gives 10,
    // which a granule of 4 rounds down to 8.
    const auto fitting = static_cast<int32_t>(int64_t{byteBudget_} * reference.sampleCount / reference.dataSize);

    int32_t count = std::min(std::max(fitting / granule, 1) * granule, reference.sampleCount);
    int32_t size = TRY(ask::SizeOf(handler_, sample, count));
    // Samples may be larger than the average, so the real size decides, one granule less at a
    // time. The count can reach 0 only when earlier samples were gathered.
    while (size > byteBudget_ && (count > granule || sampleCount_ > 0)) {
      count = std::max(count - granule, 0);
      size = TRY(ask::SizeOf(handler_, sample, count));
    }
    reference.sampleCount = count;
    reference.dataSize = size;
    return Error::kNone;
  }

  Error Fetch(const Reference& reference) const {
    const int64_t needed = int64_t{size_} + reference.dataSize;
    // Refused before size_ grows, so samples gathered earlier still reach the caller.
    if (maxSize_ != 0 && needed > maxSize_) return Error::kSampleTooLarge;
    const int32_t sample = TRY(FirstSampleOf(reference));
    const ChunkRecord chunk = TRY(ask::ChunkOf(handler_, sample));
    const ComponentInstance source = TRY(DataHandlerOfChunk(handler_, chunk.chunk));
    if (reference.dataSize == 0) return CheckPlaceInData(source, reference.dataOffset);
    const auto room = std::ssize(BytesOf(data_));
    if (needed <= room) return Copy(reference, sample, chunk, source);

    // The size is checked before the handle grows, so that a false one is not what decides how
    // much memory is asked for.
    TRY(CheckSizeAgainstData(source, reference.dataSize));
    TRY(TryResizeHandle(data_, needed));
    // The caller learns of no more bytes than were read, so room made for the rest would only hold old memory.
    const Error error = Copy(reference, sample, chunk, source);
    if (Failed(error)) TryResizeHandle(data_, room);
    return error;
  }

  Error Copy(const Reference& reference, int32_t sample, const ChunkRecord& chunk, ComponentInstance source) const {
    const int32_t offsetInChunk = TRY(ask::OffsetInChunk(handler_, chunk, sample));
    const int32_t copied = media_handler::CopySampleBytes(handler_.target, data_, sample, reference.sampleCount, &chunk,
                                                          offsetInChunk, size_, reference.dataSize);
    // Any other value is the outcome of the copy, good or bad; only this one leads to a read from
    // the data handler.
    if (copied != kSampleBytesNotCached) return static_cast<Error>(copied);
    return data_handler::ReadAt(source, data_, size_, reference.dataOffset, reference.dataSize);
  }

  Handler& handler_;
  Handle data_;
  int32_t maxSize_;
  int32_t byteBudget_;
  int32_t size_ = 0;
  int32_t sampleCount_ = 0;
};

}  // namespace

Error ReadSample(Handler& handler, Handle data, int32_t maxSize, int32_t* size, int32_t time, int32_t* sampleTime,
                 int32_t* durationPerSample, Handle description, int32_t* descriptionIndex, int32_t maxSamples,
                 int32_t* sampleCount, uint16_t* flags) {
  Deliver(size, 0);
  Deliver(sampleCount, 0);
  const Reference first = TRY(ReferenceAt(handler, time, description, maxSamples));
  Deliver(sampleTime, first.time);
  Deliver(durationPerSample, first.durationPerSample);
  Deliver(descriptionIndex, first.descriptionIndex);
  Deliver(flags, first.flags);

  SampleReader reader(handler, data, maxSize);
  const Error error = reader.Read(first, maxSamples);
  Deliver(size, reader.Size());
  Deliver(sampleCount, reader.SampleCount());
  // A failure after the first samples is not reported: the caller gets the shorter run and meets
  // the error when it asks for the rest.
  return reader.SampleCount() > 0 ? Error::kNone : error;
}

}  // namespace hvml::standard_handler
