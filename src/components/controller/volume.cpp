// The volume slider that pops up over the speaker.
#include "components/controller/bar.h"
#include "components/controller/input.h"
#include "components/controller/pop_up.h"
#include "components/controller/ports.h"
#include "components/controller/tracking.h"
#include "hvml/bit_transfer.h"
#include "hvml/pictures.h"
#include "hvml/shapes.h"
#include "hvml/transfer_modes.h"

namespace hvml::controller {
namespace {

Rect SizeOf(PictureHandle picture) {
  const Rect frame = (*picture)->Frame();
  return RectOfSize(frame.Width(), frame.Height());
}

/// In the coordinates of the pop-up.
struct VolumeSlider {
  VolumePictures pictures;
  int highest;

  Rect Frame() const { return SizeOf(pictures.frame); }
  int Top() const { return SizeOf(pictures.thumb).Height() / 2; }
  int Travel() const { return Frame().Height() - SizeOf(pictures.thumb).Height(); }
  int HeightOf(int volume) const { return Top() + (highest - std::clamp(volume, 0, highest)) * Travel() / highest; }
  int VolumeAt(int v) const { return std::clamp(highest + (Top() - v) * highest / Travel(), 0, highest); }
};

/// Draws a picture's pixels as indices into the current port's colours, so that they take the bar's tint.
void DrawBitsInPortColors(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode,
                          RegionHandle mask) {
  const PixelMapRecord* map = AsPixelMap(source);
  if (!map) return DefaultBitsDrawing(source, from, to, mode, mask);
  Port port = nullptr;
  GetCurrentWorld(&port, nullptr);
  PixelMapRecord tinted = *map;
  tinted.colorTable = (*port->pixelMap)->colorTable;
  DefaultBitsDrawing(AsBitMap(&tinted), from, to, mode, mask);
}

/// Marks the normal and the doubled volume on a slider that goes up to the threefold.
void DrawTickMarks(const Rect& frame) {
  constexpr int kLength = 2;
  for (const int v : {frame.Height() / 3, 2 * frame.Height() / 3}) {
    for (const int h : {frame.left + 1, frame.right - 1 - kLength}) {
      const Rect mark = RectOf(v, h, v + 1, h + kLength);
      PaintRectShape(&mark);
    }
  }
}

void DrawSlider(const VolumeSlider& slider, int volume, OffscreenWorld world, Port window) {
  const Rect frame = slider.Frame();
  {
    const WorldScope offscreen(world);
    PlayPicture(slider.pictures.frame, &frame);
    if (slider.highest > HighestVolume(0)) DrawTickMarks(frame);
    const Rect size = SizeOf(slider.pictures.thumb);
    const Rect thumb = Offset(size, (frame.Width() - size.Width()) / 2, slider.HeightOf(volume) - slider.Top());
    PlayPicture(slider.pictures.thumb, &thumb);
  }
  const WorldScope screen(window);
  TransferPixelsBetweenMaps(PortBits(world), PortBits(window), &frame, &frame, kModeCopy, nullptr);
}

void FollowMouse(Controller& c, const VolumeSlider& slider, OffscreenWorld world, Port window) {
  constexpr int kLeeway = 15;
  const int startVolume = GetMovieVolume(c.movie);
  const Rect wideReach = Inset(slider.Frame(), -kLeeway, -kLeeway);
  // The screen's edge may have pushed the pop-up above the click, which must not silence the movie.
  Rect reach = wideReach;
  reach.bottom = slider.Frame().bottom;

  std::optional<int> shown;
  const auto follow = [&] {
    const Point mouse = MouseIn(window);
    const bool isNear = Contains(reach, mouse);
    if (isNear) reach = wideReach;
    const int volume = isNear ? slider.VolumeAt(mouse.v) : startVolume;
    if (shown == volume) return;

    DrawSlider(slider, volume, world, window);
    if (shown) movie_controller::PerformAction(c.target, Action::kSetVolume, ToWords(volume));
    shown = volume;
  };
  for (; ButtonIsDown(); movie_controller::Idle(c.target)) follow();
  // The user may move on and let go between two looks at the mouse, so where the button was let go counts too.
  if (shown) follow();
}

}  // namespace

void TrackVolumePopUp(Controller& c, const InputEvent& click) {
  VolumeSlider slider = {c.art.VolumeInMono(), HighestVolume(click.modifiers)};
  const Rect frame = slider.Frame();
  ColorDrawingRoutineTable routines;
  OwnedWorld world;
  if (c.art.IsColor() && c.art.VolumeInColor() &&
      !Failed(MakeOffscreenWorld(world.Out(), PixelFormat::kIndexed4, &frame, c.art.Colors(), nullptr, 0))) {
    slider.pictures = *c.art.VolumeInColor();
    FillStandardColorDrawingRoutines(&routines);
    routines.bits = DrawBitsInPortColors;
    world.Get()->routines = &routines;
  } else if (Failed(MakeOffscreenWorld(world.Out(), PixelFormat::kIndexed1, &frame, nullptr, nullptr, 0))) {
    return;
  }
  LockWorldPixels(world.Get()->pixelMap);

  const Point global = ToGlobal(c.port, click.position);
  const int thumbHeight = slider.HeightOf(std::min<int>(GetMovieVolume(c.movie), slider.highest - 1));
  SetPressed(c, Part::kVolume, true);
  if (const PopUp window = ShowPopUp(Offset(frame, global.h - frame.Width() / 2, global.v - thumbHeight), global)) {
    FollowMouse(c, slider, world.Get(), &window.Get()->port);
  }
  SetPressed(c, Part::kVolume, false);
}

}  // namespace hvml::controller
