// Pictures: recorded drawing, to be played back into any rectangle of any port.
//
// A picture is big-endian even in memory, so that it is the same in a handle, a resource and a file.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// A header version: the picture's coordinates are those of the header's source rectangle, not of its frame.
inline constexpr int16_t kExtendedPictureHeader = -2;

#pragma pack(push, 2)

/// The start of a picture; its opcodes follow. The length of a picture is that of its handle.
struct PictureRecord {
  uint8_t storedSize[2];  ///< Only the low 16 bits of the length.
  uint8_t storedFrame[4][2];

  /// The picture's own coordinate space. Empty if its recording ran out of memory.
  constexpr Rect Frame() const {
    const auto edge = [&](int i) { return static_cast<int16_t>(storedFrame[i][0] << 8 | storedFrame[i][1]); };
    return {edge(0), edge(1), edge(2), edge(3)};
  }
};
static_assert(sizeof(PictureRecord) == 10);

struct PictureParameters {
  Rect sourceRect;  ///< At the resolutions below; the frame has the same size at 72 pixels to the inch.
  Fixed horizontalResolution;
  Fixed verticalResolution;
  int16_t headerVersion;  ///< 0 stands for kExtendedPictureHeader.
  int16_t reservedWord;
  int32_t reservedLong;
};
static_assert(sizeof(PictureParameters) == 24);

#pragma pack(pop)

// Recording. Starting hides the pen, and answers null when there is no room or the current port is recording already.
// A colour port always records version 2, at 72 pixels to the inch.

/// Starts recording into a new picture whose frame is `frame`, in local coordinates.
inline constexpr Call<30, 92, PictureHandle(const Rect* frame)> StartPictureV1;
/// The same from a header: the frame is the source rectangle's size, brought from its resolution to 72 dpi, at (0, 0).
inline constexpr Call<30, 164, PictureHandle(const PictureParameters* parameters)> StartPictureV2;
/// Ends the current port's picture and shows the pen. The picture belongs to whoever started it.
inline constexpr Call<30, 94, void()> FinishPictureRecording;
/// Hands a comment to the current port's comment routine.
inline constexpr Call<30, 93, void(int16_t kind, int16_t size, Handle data)> EmitPictureComment;

/// Draws the picture through the current port's routines, its frame scaled to `destination`, and leaves the port as it
/// was. A damaged picture stops with kBadParameter.
inline constexpr Call<30, 95, void(PictureHandle picture, const Rect* destination)> PlayPicture;
/// Releases the picture. A null handle is ignored.
inline constexpr Call<30, 96, void(PictureHandle picture)> DisposePictureHandle;

/// The 'PICT' resource of this id, or null. Leaves the imaging error alone.
inline constexpr Call<30, 212, PictureHandle(int16_t id)> LoadPictureResource;

// The standard drawing routines that concern pictures.

/// Records a comment in the picture that the current port is recording, if any.
inline constexpr Call<30, 125, void(int16_t kind, int16_t size, Handle data)> DefaultCommentDrawing;
/// Copies bytes from the read position of the picture being played, which it does not advance.
inline constexpr Call<30, 126, void(void* destination, int16_t count)> DefaultGetPictureData;
/// Appends bytes to the picture being recorded. A routine that replaces this one must keep the picture's size word up
/// to date, since its parity decides where opcodes are padded.
inline constexpr Call<30, 127, void(const void* source, int16_t count)> DefaultPutPictureData;

}  // namespace hvml
