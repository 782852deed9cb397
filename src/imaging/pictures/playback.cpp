// One playback from start to end: lending the port and the globals to a picture, and getting its bytes.
#include "imaging/pictures/playback.h"

#include "imaging/blocks.h"
#include "imaging/color/port_colors.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/pictures/player.h"
#include "imaging/ports/current_port.h"
#include "imaging/regions/regions.h"
#include "imaging/transfer/direct_access.h"

namespace hvml::imaging {
namespace {

/// The innermost playback: a routine that one calls may start another.
PicturePlayer* gPlayer = nullptr;

/// Gives a port the settings that every picture starts from, and at the end of the scope its own again.
class [[nodiscard]] BorrowedPort : Pinned {
 public:
  explicit BorrowedPort(DrawingPort& port) : port_(port), saved_(port) {}

  // The borrowed patterns are freed before saved_ overwrites the fields that lead to them. The
  // clip region and the extension copy go after this body, when the port no longer points at them.
  ~BorrowedPort() {
    if (!isBorrowed_) return;
    if (IsColorPort(&port_)) FreeOwnedPatterns(*AsColorPort(&port_));
    port_ = saved_;
    SetPortOpColor(&kBlackRgb);
  }

  // Everything that this allocates itself is made before the port is touched, so running out of
  // memory there leaves nothing to undo. isBorrowed_ is set before the patterns, so that a failure
  // in one of those is undone.
  Error Reset() {
    ColorDrawingPort* colorPort = AsColorPort(&port_);
    if (colorPort && colorPort->extension) {
      extension_.Reset(memory::CopyHandle(colorPort->extension));
      if (!extension_) return Error::kOutOfMemory;
    }
    clip_.Reset(AllocEmptyRegion());
    if (!clip_) return Error::kOutOfMemory;

    isBorrowed_ = true;
    if (colorPort) ResetColorFields(*colorPort);
    ResetSharedFields();
    TRY(SetPortPattern(PatternUse::kPen, kBlackPattern));
    TRY(SetPortPattern(PatternUse::kBack, kWhitePattern));
    return SetPortPattern(PatternUse::kFill, kBlackPattern);
  }

 private:
  void ResetColorFields(ColorDrawingPort& port) const {
    // The port's own patterns live on in saved_ alone. Left here, they would be among those that
    // the destructor hands to FreeOwnedPatterns.
    for (const auto field : kPixelPatternFields) port.*field = nullptr;
    // The picture's changes go to the copy. Without an extension to copy, this is null as before.
    port.extension = extension_.Get().As<ColorPortExtension>();
    port.characterExtra = 0;
    port.penFraction = kHalfPixel;
    SetPortOpColor(&kBlackRgb);
  }

  void ResetSharedFields() const {
    port_.clipRegion = clip_.Get();
    port_.penLocation = {};
    port_.penMode = kModePatternCopy;
    port_.textFont = 0;
    port_.textFace = 0;
    port_.textMode = kModeOr;
    port_.textSize = 0;
    port_.spaceExtra = 0;
    // These setters are given no port, so port_ must be the current one, as it is when PlayPicture
    // starts.
    SetForeColorValue(kBlackColor);
    SetBackColorValue(kWhiteColor);
  }

  DrawingPort& port_;
  const DrawingPort saved_;
  OwnedRegion clip_;
  OwnedHandle extension_;
  bool isBorrowed_ = false;
};

/// Points the playback globals at the start of a picture until the end of the scope.
class [[nodiscard]] PlayedPictureScope : Pinned {
 public:
  // Each member puts its old value back at the end, so a playback started from within another one
  // returns to the outer picture and position.
  PlayedPictureScope(PictureHandle picture, PicturePlayer& player)
      : picture_(OwnGlobals().playedPicture, picture), player_(gPlayer, &player) {}

 private:
  ScopedValue<PictureHandle> picture_;
  ScopedValue<PicturePlayer*> player_;
  ScopedValue<int32_t> position_{OwnGlobals().playPosition, sizeof(PictureRecord)};
  ScopedValue<Point> originShift_{OwnGlobals().originShift, {}};
  ScopedValue<Fixed> justifySpace_{OwnGlobals().lineJustify[0], 0};
  ScopedValue<Fixed> justifyLine_{OwnGlobals().lineJustify[1], 0};
};

// A missing picture, an empty frame or an empty destination means nothing to draw, and is no
// error.
Error Play(DrawingPort& port, PictureHandle picture, const Rect& destination) {
  if (!picture || !*picture || destination.IsEmpty()) return Error::kNone;
  // The frame lies in the record, so its size is tested before the frame is read.
  if (ReadableBytes(picture) < sizeof(PictureRecord)) return Error::kBadParameter;
  const Rect frame = (*picture)->Frame();
  if (frame.IsEmpty()) return Error::kNone;

  const HandleLock lock(picture);
  PictureStream stream = PlayedPictureStream();
  PictureParser parser(stream);
  // The port lets go of the player's patterns before they are freed.
  PicturePlayer player(port, parser, frame, destination);
  BorrowedPort borrowed(port);
  TRY(borrowed.Reset());

  // The stream already exists but reads from the position that is set here, so nothing may be read
  // before this line.
  const PlayedPictureScope played(picture, player);
  return player.Run();
}

// The port's routine returns nothing, so its failure shows only in the imaging error. One that is
// already pending keeps the routine from being called.
Error GetFromPort(void*, ByteSpan bytes) {
  TRY(ImagingError());
  RoutineOfPort(*CurrentPort(), &DrawingRoutineTable::getPictureData)(bytes.data(), static_cast<int16_t>(bytes.size()));
  return ImagingError();
}

}  // namespace

void PlayPicture(PictureHandle picture, const Rect* destination) {
  DrawingPort& port = *CurrentPort();
  const DirectAccessScope access(port, IsColorPort(&port) && PortIsOnScreen(port));
  // An error left from earlier would make the first read fail.
  SetImagingError(Error::kNone);
  Report(Play(port, picture, *destination));
}

void DefaultGetPictureData(void* destination, int16_t count) {
  if (count <= 0) return;
  const PictureHandle picture = gPlayer ? OwnGlobals().playedPicture : nullptr;
  const size_t size = picture && *picture ? ReadableBytes(picture) : 0;
  const size_t position = PicturePlayPosition();
  // Subtracting keeps the test from overflowing: with a size of 100 and a position of 90, a count
  // of 20 exceeds the 10 bytes left. The destination is then zeroed whole, with no partial copy.
  // Outside a playback the size is 0, so any count fails.
  if (position <= size && static_cast<size_t>(count) <= size - position) {
    std::memcpy(destination, Handle(picture).Data() + position, count);
  } else {
    std::memset(destination, 0, count);
    SetImagingError(Error::kBadParameter);
  }
}

// Afterwards DefaultGetPictureData finds no picture, and DeferPictureError drops what it is given.
void ForgetPlayback() {
  gPlayer = nullptr;
  gFontNumberOfName = nullptr;
}

PictureStream PlayedPictureStream() { return {GetFromPort, nullptr, PicturePlayPosition()}; }

int32_t& PicturePlayPosition() { return OwnGlobals().playPosition; }

void DeferPictureError(Error error) {
  if (gPlayer) gPlayer->DeferError(error);
}

void SkipPictureOpcodeData(const Rect*, const Rect*, uint16_t opcode, int16_t) {
  // Reading goes through the current port's routine, so without a port nothing can be read.
  if (!CurrentPort()) return;
  PictureStream stream = PlayedPictureStream();
  if (opcode != kOpHeader) return SkipExtensionData(stream, opcode);

  const PictureHeaderRecord header = ReadPictureHeader(stream);
  // The header's data are off the stream by now, whether or not its rectangle is used. An empty
  // rectangle leaves the picture's own frame in force.
  if (gPlayer && header.version == kExtendedPictureHeader && !header.sourceRect.IsEmpty()) {
    gPlayer->ReplaceFrame(header.sourceRect);
  }
}

}  // namespace hvml::imaging
