/*
 * Finds, splits and joins the style runs of a text, and reads style entries from raw bytes.
 * SpliceRuns builds a new list and leaves the old one alone, passing the pieces through AddRun so
 * that no empty or repeated run remains.
 */
#include "toolbox/text_editing/style_runs.h"

#include "support/byte_reader.h"

namespace hvml::text_editing {
namespace {

/// Takes runs in order, and drops those that turn out empty or change nothing. The buffer has room for them all.
void AddRun(Buffer<EditStyleRun>& runs, int start, int16_t style) {
  // With A from 0 and B from 5, adding A at 5 drops the empty B, and then adds nothing because A
  // simply goes on.
  if (!runs.empty() && runs.back().start == start) runs.Truncate(runs.size() - 1);
  if (runs.empty() || runs.back().styleIndex != style)
    static_cast<void>(runs.Push({static_cast<int16_t>(start), style}));
}

// Braced initializers are evaluated from left to right, so the reads follow the order of the
// bytes. Reordering the fields would change the format.
EditScrapEntry ReadEntry(ByteReader& reader) {
  const auto word = [&] { return reader.Little<int16_t>(); };
  const auto component = [&] { return reader.Little<uint16_t>(); };
  return {.start = reader.Little<uint32_t>(),
          .style = {.lineHeight = word(),
                    .ascent = word(),
                    .text = {.font = word(),
                             .face = reader.U8(),
                             .direction = reader.U8(),
                             .size = word(),
                             .color = {component(), component(), component()}}}};
}

}  // namespace

size_t RunOfOffset(RunList runs, int offset) {
  // Leaves out the first run and the end mark, whose wrapped start would upset the search. With
  // starts 0, 5 and 9, offset 7 finds one later start at or before it, and so run 1.
  const RunList later = runs.subspan(1, runs.size() - 2);
  return std::ranges::upper_bound(later, offset, {}, &EditStyleRun::start) - later.begin();
}

TextRange RangeOfRun(RunList runs, size_t run) {
  return {runs[run].start, run + 2 < runs.size() ? runs[run + 1].start : TextLengthOf(runs)};
}

Result<Buffer<EditStyleRun>> SpliceRuns(RunList runs, TextRange replaced, int length,
                                        std::span<const EditStyleRun> inserted) {
  Buffer<EditStyleRun> result;
  // One run can be split around the change and appear twice, which takes the place of the old end
  // mark; the extra one is the new end mark.
  if (!result.Reserve(runs.size() + inserted.size() + 1)) return Error::kOutOfMemory;
  const int shift = length - replaced.Length();

  // Take A from 0 and B from 5 in 10 bytes, with bytes 3 to 7 giving way to 2 bytes of C. A stays
  // at 0, C starts at 3, B resumes at max(5, 7) - 2 = 5, and the new length is 8.
  for (const EditStyleRun& run : runs.first(RunOfOffset(runs, replaced.start - 1) + 1)) {
    AddRun(result, run.start, run.styleIndex);
  }
  for (const EditStyleRun& run : inserted) AddRun(result, replaced.start + run.start, run.styleIndex);
  // When the change reaches the text's end, nothing is left to resume, and a run added there would
  // be empty.
  if (replaced.end < TextLengthOf(runs)) {
    for (const EditStyleRun& run : runs.first(runs.size() - 1).subspan(RunOfOffset(runs, replaced.end))) {
      AddRun(result, std::max<int>(run.start, replaced.end) + shift, run.styleIndex);
    }
  }
  if (!result.Push(EndMark(TextLengthOf(runs) + shift))) return Error::kOutOfMemory;
  return result;
}

Result<Buffer<EditScrapEntry>> ReadStyleScrap(ByteView scrap, int textLength) {
  ByteReader reader(scrap);
  Buffer<EditScrapEntry> entries;
  for (int left = reader.Little<int16_t>(); left > 0 && reader.Holds(1, sizeof(EditScrapEntry)); --left) {
    const EditScrapEntry entry = ReadEntry(reader);
    const bool ascends = entries.empty() || entry.start > entries.back().start;
    // An unfit entry is skipped and reading goes on: starts 0, 6, 4 and 9 in a text of 8 bytes
    // leave 0 and 6. The comparison is safe between signed and unsigned, so a huge start does not
    // pass as negative.
    if (ascends && std::cmp_less(entry.start, textLength) && !entries.Push(entry)) return Error::kOutOfMemory;
  }
  return entries;
}

}  // namespace hvml::text_editing
