/*
 * Turns the format, rate and packet count of a sound into the chunks of an AIFF or AIFC file, and
 * finds them again in an existing one. WriteAiff stops where the samples begin, and the caller
 * adds those. ReadAiff runs an AiffReader, which repeats ReadChunk until the file runs out. The
 * form chunk has to come before the common chunk, because it sets compressed_, which decides how
 * many common fields are read.
 */
#include "sound/formats/aiff.h"

#include "support/byte_reader.h"
#include "support/fixed_point.h"

namespace hvml::sound {
namespace {

constexpr FourCc kFormChunk = "FORM"_cc;
constexpr FourCc kVersionChunk = "FVER"_cc;
constexpr FourCc kCommonChunk = "COMM"_cc;
constexpr FourCc kSamplesChunk = "SSND"_cc;
constexpr FourCc kPlainForm = "AIFF"_cc;
constexpr FourCc kCompressedForm = "AIFC"_cc;
constexpr uint32_t kCompressedFormVersion = 0xA2805140;

constexpr uint32_t kChunkHeadBytes = 8;
constexpr uint32_t kPlainCommonBytes = 18;
constexpr uint32_t kCompressedCommonBytes = 22;  ///< Without the name.
constexpr uint32_t kSamplesPrefixBytes = 8;      ///< An offset and a block size, which are not used.

constexpr uint64_t Even(uint64_t size) { return size + size % 2; }

std::string_view CompressionName(FourCc compression) {
  switch (compression) {
    case kSoundTove3: return "TOVE 3-to-1";
    case kSoundTove6: return "TOVE 6-to-1";
    default: return "unknown";
  }
}

/// Fixed stops at 32,767, and rates go twice as far.
SoundRate RateFromHertz(double hertz) {
  // A rate of 44,100 becomes 32,767 plus 11,333, which both fit a signed fixed number, as 44,100
  // itself would not.
  constexpr int kGreatestFixed = 32767;
  if (hertz < kGreatestFixed) return math::DoubleToFixed(hertz);
  return SoundRate{kGreatestFixed * kFixedOne} + math::DoubleToFixed(hertz - kGreatestFixed);
}

class AiffReader {
 public:
  AiffReader(const ReadFileRange& read, uint32_t offset) : read_(read), offset_(offset) {}

  Result<AiffContents> ReadAll() {
    // Running out of file is the normal end of the walk. A file that is empty or cut off inside
    // its common chunk ends the same way, and is told apart by the zeros left in contents_.
    Error error = Error::kNone;
    while (!Failed(error)) error = ReadChunk();
    if (error != Error::kEndOfFile) return error;
    if (contents_.sound.compression == 0 || contents_.dataOffset == 0) return Error::kBadSoundFile;
    return contents_;
  }

 private:
  // Each call refills scratch_, so a reader from an earlier call must be finished with by then.
  // The count may not exceed the size of scratch_.
  Result<ByteReader> Take(uint32_t count) {
    if (offset_ + count > INT32_MAX) return Error::kEndOfFile;
    const ByteSpan bytes(scratch_, count);
    TRY(read_(static_cast<uint32_t>(offset_), bytes));
    offset_ += count;
    return ByteReader(bytes);
  }

  Error ReadChunk() {
    ByteReader head = TRY(Take(kChunkHeadBytes));
    const FourCc id = head.FourCc();
    // Worked out before the branches below, whose calls of Take overwrite the head. The sum has 64
    // bits, so a size of 0xFFFFFFFF does not wrap.
    const uint64_t end = offset_ + Even(head.U32());
    // The form is entered, not skipped: the next round starts at the first chunk inside it.
    if (id == kFormChunk) return EnterForm();
    if (id == kCommonChunk) TRY(ReadCommon());
    if (id == kSamplesChunk) {
      TRY(Take(kSamplesPrefixBytes));
      contents_.dataOffset = static_cast<uint32_t>(offset_);
    }
    // Nothing can be found behind a chunk that is too small for its own fields.
    if (end < offset_) return Error::kEndOfFile;
    offset_ = end;
    return Error::kNone;
  }

  Error EnterForm() {
    const FourCc form = TRY(Take(sizeof(FourCc))).FourCc();
    compressed_ = form == kCompressedForm;
    return compressed_ || form == kPlainForm ? Error::kNone : Error::kBadParameter;
  }

  Error ReadCommon() {
    ByteReader fields = TRY(Take(compressed_ ? kCompressedCommonBytes : kPlainCommonBytes));
    AiffSound& sound = contents_.sound;
    sound.channelCount = fields.I16();
    sound.packetCount = fields.U32();
    sound.sampleSize = fields.I16();
    Extended80 rate;
    std::ranges::copy(fields.Bytes(sizeof rate), std::begin(rate.bytes));
    sound.sampleRate = RateFromHertz(math::DecodeExtended80(rate));
    sound.compression = compressed_ ? fields.FourCc() : kSoundNotCompressed;
    return Error::kNone;
  }

  const ReadFileRange& read_;
  uint64_t offset_;
  uint8_t scratch_[kCompressedCommonBytes];
  bool compressed_ = false;
  AiffContents contents_ = {};
};

void WriteCommon(const AiffSound& sound, ByteWriter& out) {
  const bool compressed = sound.compression != kSoundNotCompressed;
  const std::string_view name = CompressionName(sound.compression);
  out.FourCc(kCommonChunk);
  // TOVE 3-to-1 gives 22 + 1 + 11 = 34, the 1 being the length byte of the name. A name of even
  // length would make the sum odd, and the size then includes the zero byte written last.
  out.U32(compressed ? Even(kCompressedCommonBytes + 1 + name.size()) : kPlainCommonBytes);
  out.I16(sound.channelCount);
  out.U32(sound.packetCount);
  out.I16(sound.sampleSize);
  out.Bytes(math::EncodeExtended80(sound.sampleRate / double{kFixedOne}).bytes);
  if (!compressed) return;
  out.FourCc(sound.compression);
  out.PString(name);
  out.Zeros(out.Size() % 2);
}

}  // namespace

void WriteAiff(const AiffSound& sound, uint32_t sampleBytes, ByteWriter& out) {
  const bool compressed = sound.compression != kSoundNotCompressed;
  out.FourCc(kFormChunk);
  const size_t formSizeAt = out.Size();
  out.U32(0);
  const size_t formStart = out.Size();
  out.FourCc(compressed ? kCompressedForm : kPlainForm);
  if (compressed) {
    out.FourCc(kVersionChunk);
    out.U32(sizeof kCompressedFormVersion);
    out.U32(kCompressedFormVersion);
  }
  WriteCommon(sound, out);
  out.FourCc(kSamplesChunk);
  out.U32(kSamplesPrefixBytes + sampleBytes);
  out.Zeros(kSamplesPrefixBytes);
  // Plain AIFF with 1,001 bytes of samples gives 46 + 1,002 = 1,048. That counts a pad byte, which
  // the sample chunk's own size of 1,009 leaves out.
  out.Patch<uint32_t>(formSizeAt, out.Size() - formStart + Even(sampleBytes));
}

Result<AiffContents> ReadAiff(const ReadFileRange& read, uint32_t offset) { return AiffReader(read, offset).ReadAll(); }

}  // namespace hvml::sound
