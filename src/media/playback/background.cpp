/*
 * Remembers a movie's background colours and pattern and paints them where no track shows. The
 * colours and pattern are copied into the movie record, then lent to a port for the length of an
 * erase and taken back out. A host's uncover routine, if there is one, replaces the erasing
 * altogether.
 */
#include "media/playback/background.h"

#include "hvml/shapes.h"
#include "imaging/ports/current_port.h"
#include "media/layout/region_values.h"

namespace hvml::media {
namespace {

/// Matching a colour takes time, and would make a port forget that it came from a palette.
void ChangeColors(RgbColor fore, RgbColor back) {
  RgbColor present = {};
  GetForeRgb(&present);
  if (present != fore) SetForeRgb(&fore);
  GetBackRgb(&present);
  if (present != back) SetBackRgb(&back);
}

/// Runs `erase` with the movie's pattern in the port. The port's own is only set aside, since the calls that replace a
/// pattern may free it.
void WithBackgroundPattern(const MovieRecord& movie, DrawingPort& port, auto erase) {
  const PixelPatternHandle pixels = movie.backPixPat.Get();
  ColorDrawingPort* colorPort = AsColorPort(&port);
  if (!colorPort) {
    const ScopedValue pattern(port.backPattern, pixels ? (*pixels)->fallback : movie.backPattern);
    return erase();
  }

  // When the movie has no pixel pattern, the port's field is null meanwhile. SetBackPattern then
  // fills it with a pattern that belongs to nobody else, which is freed before the scope puts the
  // port's own handle back.
  const ScopedValue pattern(colorPort->backPixelPattern, pixels);
  if (pixels) return erase();
  SetBackPattern(&movie.backPattern);
  erase();
  FreePixelPatternHandle(colorPort->backPixelPattern);
}

}  // namespace

ColorScope::ColorScope(RgbColor fore, RgbColor back) {
  GetForeRgb(&savedFore_);
  GetBackRgb(&savedBack_);
  if (fore != savedFore_) SetForeRgb(&fore);
  if (back != savedBack_) SetBackRgb(&back);
}

ColorScope::~ColorScope() { ChangeColors(savedFore_, savedBack_); }

Error TakeBackgroundFromPort(MovieRecord& movie) {
  DrawingPort* port = AsPort(movie.port);
  // The colours come from the current port, and from the movie's port only when none is current;
  // the pattern below is read from the movie's port in either case.
  const PortScope colors(imaging::CurrentPort() ? imaging::CurrentPort() : port);
  GetForeRgb(&movie.foreColor);
  GetBackRgb(&movie.backColor);

  if (!IsColorPort(port)) {
    movie.backPixPat.Reset();
    movie.backPattern = port->backPattern;
    return Error::kNone;
  }
  // The record is allocated once and reused by later calls. The movie holds a copy, so the port
  // may change its own pattern afterwards.
  if (!movie.backPixPat) movie.backPixPat.Reset(AllocPixelPatternRecord());
  if (!movie.backPixPat) return Error::kOutOfMemory;
  CopyPixelPatternHandle(movie.port->backPixelPattern, movie.backPixPat.Get());
  return Error::kNone;
}

void EraseWithMovieBackground(Movie movie, ColorDrawingPort* port, EraseRoutine* routine, RegionHandle region) {
  if (!IsPort(port)) return;
  const ColorScope colors((*movie)->foreColor, (*movie)->backColor);
  WithBackgroundPattern(**movie, *AsPort(port), [=] { routine ? routine(region) : EraseRegionShape(region); });
}

Error Uncover(Movie movie, ColorDrawingPort* port, RegionHandle region) {
  const MovieRecord& record = **movie;
  if (record.uncoverRoutine) return record.uncoverRoutine(movie, region, record.coverRefCon);
  EraseWithMovieBackground(movie, port, nullptr, region);
  return Error::kNone;
}

Error UncoverWithin(RegionHandle clip, Movie movie, RegionHandle region) {
  const OwnedRegion saved = TRY(EmptyRegion());
  GetPortClipRegion(saved.Get());
  SetPortClipRegion(clip);
  // The clip was set on the current port, so the movie's port must be the current one here. The
  // old clip returns even if uncovering fails.
  const Error outcome = Uncover(movie, (*movie)->port, region);
  SetPortClipRegion(saved.Get());
  return outcome;
}

}  // namespace hvml::media
