// A stored track's edits and references may hold anything, and must still bear being used and edited.
#include "media/edits/edit_list.h"
#include "media/references/track_references.h"

namespace hvml::media {
namespace {

void ExerciseEdits(ByteReader input) {
  const TimeLines lines = {input.I32(), input.I32(), input.I32()};
  // Both times are taken raw, so the end may lie before the start, and the two indices given to
  // Stretch need not ascend.
  const TimeValue start = input.I32(), end = input.I32(), newDuration = input.I32();
  EditList edits;
  while (!input.AtEnd()) edits.Append({input.I32(), input.I32(), input.Fixed()});

  edits.MediaTimeAt(end, lines);
  edits.MediaTimeAt(start, lines);
  const Result<EditSplit> first = edits.SplitAt(start, lines);
  const Result<EditSplit> last = edits.SplitAt(end, lines);
  if (first && last) {
    edits.Stretch(first->index, last->index, newDuration);
    edits.Merge(*last);
  }
  edits.Rescale(lines.movieScale, lines.mediaScale);
  edits.Compact(lines);
  lines.ToMovie(edits.Duration(), newDuration);
}

void ExerciseReferences(ByteReader input) {
  TrackReferences references = *TrackReferences::Read(input);
  // A type of 0 both starts and ends the walk.
  for (FourCc type = references.NextType(0); type != 0; type = references.NextType(type)) {
    references.Set(type, 3, 9);
    references.Erase(type, 0);
    // Set counts from 1 and Ids from 0, so the 9 put at 3 must be found at [2]; the erase at 0 may
    // neither remove nor shift it.
    if (references.Ids(type)[2] != 9) __builtin_trap();
  }

  const auto anyId = [](int32_t) { return true; };
  ByteWriter once, twice;
  references.Write(once, anyId);
  // The two written forms are compared with each other and not with the input, as arbitrary input
  // need not be in the form that Write gives.
  TrackReferences::Read(ByteView(once.Written()))->Write(twice, anyId);
  if (!std::ranges::equal(once.Written(), twice.Written())) __builtin_trap();
}

}  // namespace
}  // namespace hvml::media

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hvml::media::ExerciseEdits(hvml::ByteView(data, size));
  hvml::media::ExerciseReferences(hvml::ByteView(data, size));
  return 0;
}
