/*
 * Chooses a colour table for the movie's window and attaches it as a palette. InstallMoviePalette
 * takes the table from the current sample of a colour-table track, or else from the movie, and
 * sends it as an action. SetColorTable drops the old palette and passes a table to Install, or
 * falls back on the default for the screen. FollowPaletteTrack repeats this as the movie's time
 * leaves the stored sample. The seed in c.palette tells Install which table is already in place.
 */
#include "components/controller/palette.h"

#include "components/controller/bar.h"
#include "components/controller/formats.h"
#include "components/controller/ports.h"
#include "components/controller/updates.h"
#include "hvml/media.h"
#include "hvml/media_handlers.h"
#include "hvml/movies.h"
#include "hvml/palettes.h"

namespace hvml::controller {
namespace {

constexpr int kPaletteSize = 256;
/// The reference from a visual track to the track whose samples are its colour tables.
constexpr FourCc kColorTableTrackReference = "ctab"_cc;

bool KeepsPalette(const Controller& c) { return (c.flags & kControllerWindowPalette) && c.moviePortIsWindow; }

// Forgetting the seed lets Install accept the same table again. The palette is detached from the
// window before it is released.
void ReleaseWindowPalette(Controller& c) {
  const ToolboxWindow window = WindowOfPort(c.moviePort);
  c.palette.seed = WindowPalette::kNoSeed;
  if (const PaletteHandle palette = GetWindowPalette(window)) {
    AttachPaletteToWindow(window, nullptr, false);
    ReleasePalette(palette);
  }
}

// Palettes here have 256 entries, so a table of 16 colours gets blank entries from 16 on, and a
// longer one is cut. The count is read before lastIndex changes it.
Error FillUpTable(ColorTableHandle table) {
  const int count = std::min<int>((*table)->Count(), kPaletteSize);
  if (const Error error = TryResizeHandle(table, ColorLookupTable::BytesFor(kPaletteSize)); Failed(error)) return error;
  (*table)->lastIndex = kPaletteSize - 1;
  std::ranges::fill((*table)->Entries().subspan(count), ColorTableEntry{});
  return Error::kNone;
}

// Owns the table, which is freed on every return. The seed is recorded last, so an attempt that
// fails early does not make the next one look done.
void Install(Controller& c, OwnedColorTable colors) {
  constexpr uint16_t kImportUsage = 0x1700 | kTolerantEntry;
  constexpr uint32_t kUpdates = kPaletteChanged | kPaletteUpdatesInBackground | kPaletteUpdatesInFront;
  const ColorTableHandle table = colors.Get();
  if (!table || (*table)->seed == c.palette.seed || Failed(FillUpTable(table))) return;
  const PaletteHandle palette = MakePalette(kPaletteSize, nullptr, kTolerantEntry, 0);
  if (!palette) return;

  ImportPaletteColors(table, palette, kImportUsage, 0);
  AttachPaletteToWindowFlags(WindowOfPort(c.moviePort), palette, kUpdates);
  ActivateWindowPalette(WindowOfPort(c.moviePort));
  c.palette.seed = (*table)->seed;
}

// Takes the first enabled visual track whose referenced colour-table track is enabled too.
Track FindPaletteTrack(Movie movie) {
  for (int index = 1;; ++index) {
    const Track visual =
        GetMovieIndexedTrackOfType(movie, index, kVisualCharacteristic, kFindByCharacteristic | kFindEnabledOnly);
    if (!visual) return nullptr;
    const Track colors = GetTrackReference(visual, kColorTableTrackReference, 1);
    if (colors && GetTrackEnabled(colors)) return colors;
  }
}

// The duration itself lies just past the last sample, so a movie of 600 units standing at 600 is
// looked up at 599.
TimeValue PaletteMediaTime(const Controller& c) {
  const TimeValue time = c.time.idleTime;
  return TrackTimeToMediaTime(time == c.time.duration ? time - 1 : time, c.palette.track);
}

OwnedColorTable ReadColorSample(Controller& c) {
  WindowPalette& palette = c.palette;
  palette.sampleFlags = 0;
  const TimeValue time = PaletteMediaTime(c);
  OwnedColorTable sample(AllocateHandle(0).As<ColorLookupTable>());
  if (time == kNoTime || !sample) return {};

  TimeValue start = 0;
  TimeValue duration = 0;
  if (Failed(ReadMediaSample(GetTrackMedia(palette.track), sample.Get(), 0, nullptr, time, &start, &duration, nullptr,
                             nullptr, 1, nullptr, &palette.sampleFlags))) {
    return {};
  }
  palette.sampleTimes = {start, start + duration};
  // Each sample read gets a fresh seed; otherwise Install could take it for the table already in
  // place.
  if (!ConvertColorSample(BytesOf(sample.Get()))) return {};
  (*sample.Get())->seed = NextColorTableSeed();
  return sample;
}

}  // namespace

void SetColorTable(Controller& c, ColorTableHandle table) {
  if (!(c.flags & kControllerWindowPalette)) return;
  // Taking ownership before the next test frees the table even when the port is not a window.
  OwnedColorTable colors(table);
  if (!KeepsPalette(c)) return;

  // Must precede Install, since it also clears the seed that Install compares.
  ReleaseWindowPalette(c);
  c.palette.installed = table != nullptr;
  if (table) return Install(c, std::move(colors));
  InstallDefaultPalette(c);
}

void InstallDefaultPalette(Controller& c) {
  constexpr int kDeepestIndexed = 8;
  const DeviceHandle device = KeepsPalette(c) ? DeviceUnderBar(c, true) : nullptr;
  if (!device) return;
  const int depth = (*(*device)->pixelMap)->pixelSize;
  // Screens of up to 8 bits need a colour device. Deeper ones use the 8-bit table: a depth of 32
  // asks for table 8.
  if (depth <= kDeepestIndexed && !(*device)->Has(kColorDeviceBit)) return;
  Install(c, OwnedColorTable(GetColorTableById(std::min(depth, kDeepestIndexed))));
}

void InstallMoviePalette(Controller& c) {
  if (!c.movie || !(c.flags & kControllerWindowPalette)) return;
  // The search runs once and its answer is kept, even when no track was found.
  if (!std::exchange(c.palette.trackSearched, true)) c.palette.track = FindPaletteTrack(c.movie);

  OwnedColorTable colors = c.palette.track ? ReadColorSample(c) : OwnedColorTable();
  if (!colors) GetMovieColors(c.movie, colors.Out());
  // Take gives up ownership, so the table is not freed here as well.
  Send(c, Action::kSetColorTable, colors.Take());
}

void RemovePalette(Controller& c) {
  if (!c.movie || !(c.flags & kControllerWindowPalette)) return;
  PerformAction(c, Action::kSetColorTable);
  if (KeepsPalette(c)) ReleaseWindowPalette(c);
}

void FollowPaletteTrack(Controller& c) {
  if (!c.palette.track || !(c.flags & kControllerWindowPalette)) return;
  const TimeValue time = PaletteMediaTime(c);
  const auto [start, end] = c.palette.sampleTimes;
  // The sample's end is exclusive: for 100 to 200, time 199 changes nothing and 200 reloads. Where
  // the track has no media time, a reload happens only if the flags are not 0; ReadColorSample
  // then clears them, so it is not repeated on each call.
  if (time == kNoTime ? c.palette.sampleFlags == 0 : time >= start && time < end) return;
  InstallMoviePalette(c);
  ServeUpdate(c, c.moviePort);
}

}  // namespace hvml::controller
