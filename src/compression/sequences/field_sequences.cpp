/*
 * Opens, runs and closes the records with which a codec's compressor combines the fields of one or
 * two compressed images into a new frame. Opening copies the descriptions, so the caller's may go
 * afterwards, and enters the record in a list. Each later call checks its pointer against that
 * list before reading it. Closing takes the record off the list and then releases what it owns.
 */
#include "compression/sequences/field_sequences.h"

#include <vector>

#include "compression/descriptions/descriptions.h"
#include "compression/search/codec_search.h"
#include "core/handles.h"
#include "hvml/codecs.h"
#include "hvml/components.h"

namespace hvml::compression {
namespace {

// The flags for the second source are those for the first moved up by a fixed shift, so one word
// says where the fields of both go.
constexpr uint32_t kFromFirst = kEvenFieldToEven | kEvenFieldToOdd | kOddFieldToEven | kOddFieldToOdd;
constexpr uint32_t kFromSecond = kFromFirst << kSecondSourceShift;

std::vector<FieldSequenceRecord*> gFieldSequences;

/// One that is open, and that the host has left its tag; the list keeps a stray pointer from being read.
bool IsFieldSequence(const FieldSequenceRecord* sequence) {
  // The list is searched first, and only a pointer found there has its tag read.
  return std::ranges::count(gFieldSequences, sequence) != 0 && sequence->tag == kFieldSequenceTag;
}

void Dispose(FieldSequenceRecord* sequence) {
  CloseInstance(sequence->compressor);
  for (const ImageDescriptionHandle copy : {sequence->first, sequence->second, sequence->output}) {
    ReleaseHandle(copy);
  }
  // Cleared before the memory goes, so that what is left of the record no longer carries the tag.
  sequence->tag = 0;
  ReleasePointer(sequence);
}

}  // namespace

Error OpenFieldSequence(FieldSequenceRecord** opened, ImageDescriptionHandle first, ImageDescriptionHandle second,
                        ImageDescriptionHandle output) {
  if (!opened) return Error::kBadParameter;
  *opened = nullptr;
  OwnedDescription firstCopy = TRY(CopyOfDescription(first));
  OwnedDescription secondCopy;
  // The second source is optional; without it the record's second description stays null, and
  // CombineFieldsStep refuses flags that call for it.
  if (second) secondCopy = TRY(CopyOfDescription(second));
  OwnedDescription outputCopy = TRY(CopyOfDescription(output));
  OpenedCodec compressor = TRY(OpenCodec(kFirstCodec, {(*output)->codecType, CodecSide::kCompressor}));

  // The last step that can fail. Until it succeeds the local owners hold the copies and the
  // compressor, and an early return releases them.
  auto* const sequence = static_cast<FieldSequenceRecord*>(AllocateClearedPointer(sizeof(FieldSequenceRecord)));
  if (!sequence) return Error::kOutOfMemory;
  *sequence = {.tag = kFieldSequenceTag,
               .compressor = compressor.Take(),
               .first = firstCopy.Take(),
               .second = secondCopy.Take(),
               .output = outputCopy.Take()};
  gFieldSequences.push_back(*opened = sequence);
  return Error::kNone;
}

Error CloseFieldSequence(FieldSequenceRecord* sequence) {
  if (!IsFieldSequence(sequence)) return Error::kBadParameter;
  std::erase(gFieldSequences, sequence);
  Dispose(sequence);
  return Error::kNone;
}

Error CombineFieldsStep(FieldSequenceRecord* sequence, uint32_t fieldFlags, const uint8_t* first, int32_t firstSize,
                        const uint8_t* second, int32_t secondSize, uint8_t* output, int32_t* outputSize) {
  if (!IsFieldSequence(sequence) || !output || !outputSize) return Error::kBadParameter;
  // The first source must always supply a field; the second is checked only if the flags name it.
  if (!(fieldFlags & kFromFirst) || !first || firstSize == 0) return Error::kBadParameter;
  if ((fieldFlags & kFromSecond) && (!second || secondSize == 0 || !sequence->second)) return Error::kBadParameter;
  return CombineFields(sequence->compressor, fieldFlags, first, firstSize, sequence->first, second, secondSize,
                       sequence->second, output, outputSize, sequence->output);
}

// Drops the list without closing the sequences in it. Pointers that hosts still hold are refused
// from then on.
void ForgetFieldSequences() { gFieldSequences = {}; }

}  // namespace hvml::compression
