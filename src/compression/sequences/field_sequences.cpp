#include "compression/sequences/field_sequences.h"

#include <vector>

#include "compression/descriptions/descriptions.h"
#include "compression/search/codec_search.h"
#include "core/handles.h"
#include "hvml/codecs.h"

namespace hvml {

struct FieldSequenceRecord {
  compression::OpenedCodec codec;
  OwnedHandleTo<ImageDescription> first;
  OwnedHandleTo<ImageDescription> second;
  OwnedHandleTo<ImageDescription> output;
};

}  // namespace hvml

namespace hvml::compression {
namespace {

constexpr uint32_t kFromFirst = kEvenFieldToEven | kEvenFieldToOdd | kOddFieldToEven | kOddFieldToOdd;
constexpr uint32_t kFromSecond = kFromFirst << kSecondSourceShift;

std::vector<FieldSequenceRecord*> gFieldSequences;

}  // namespace

Error OpenFieldSequence(FieldSequenceRecord** opened, ImageDescriptionHandle first, ImageDescriptionHandle second,
                        ImageDescriptionHandle output) {
  if (!opened) return Error::kBadParameter;
  *opened = nullptr;
  OwnedObject<FieldSequenceRecord> owned(NewObject<FieldSequenceRecord>());
  if (!owned) return Error::kOutOfMemory;

  FieldSequenceRecord& sequence = *owned.Get();
  sequence.first = TRY(CopyOfDescription(first));
  if (second) sequence.second = TRY(CopyOfDescription(second));
  sequence.output = TRY(CopyOfDescription(output));
  sequence.codec = TRY(OpenCodec(kFirstCodec, {(*output)->codecType, CodecSide::kCompressor}));
  gFieldSequences.push_back(*opened = owned.Take());
  return Error::kNone;
}

Error CloseFieldSequence(FieldSequenceRecord* sequence) {
  if (std::erase(gFieldSequences, sequence) == 0) return Error::kBadParameter;
  DisposeObject(sequence);
  return Error::kNone;
}

Error CombineFieldsStep(FieldSequenceRecord* sequence, uint32_t fieldFlags, const uint8_t* first, int32_t firstSize,
                        const uint8_t* second, int32_t secondSize, uint8_t* output, int32_t* outputSize) {
  if (!std::ranges::count(gFieldSequences, sequence) || !output || !outputSize) return Error::kBadParameter;
  if (!(fieldFlags & kFromFirst) || !first || firstSize == 0) return Error::kBadParameter;
  if ((fieldFlags & kFromSecond) && (!second || secondSize == 0 || !sequence->second)) return Error::kBadParameter;
  return CombineFields(sequence->codec.Get(), fieldFlags, first, firstSize, sequence->first.Get(), second, secondSize,
                       sequence->second.Get(), output, outputSize, sequence->output.Get());
}

void ForgetFieldSequences() { gFieldSequences = {}; }

}  // namespace hvml::compression
