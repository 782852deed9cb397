// A component of the host's own: an image decompressor for a codec type that the library does not know. Its frames are
// a byte per pixel, row after row, and each byte stands for a colour of a ramp from green to red. The host registers
// it, describes a frame of its own by hand, and draws it into two worlds: one whose pixels are those that the codec
// asks for, and one of another format. It reads both back and prints how many pixels are not the ramp's colours.
//
//   ramp_codec
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hvml/codecs.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/compressed_images.h"
#include "hvml/library.h"
#include "hvml/media_layer.h"
#include "hvml/memory.h"
#include "hvml/offscreen.h"

using namespace hvml;

namespace {

constexpr FourCc kRampCodec = "ramp"_cc;
constexpr FourCc kExampleManufacturer = "exmp"_cc;
constexpr uint32_t kDepth32Bit = 0x20;  ///< The bit of depth 32 in formatCapabilities.

/// The colour of a byte of a frame: from green at 0 to red at 255.
constexpr uint32_t RampColor(uint8_t value) { return value << 16 | (255 - value) << 8 | 0x40; }

/// One instance's storage. This codec keeps nothing between frames.
struct RampCodec {
  Error Describe(CodecInfoRecord* info) {
    *info = {.codecName = BoundedPString<31>::From("Ramp"),
             .version = 1,
             .revision = 1,
             .vendor = kExampleManufacturer,
             .formatCapabilities = kDepth32Bit,
             .decompressAccuracy = 128,
             .decompressSpeed = 100,
             .minimumHeight = 1,
             .minimumWidth = 1};
    return Error::kNone;
  }

  // Asks for 32-bit pixels and nothing more: whatever the destination, the manager hands the codec pixels of that
  // depth, at the frame's own size, and itself scales and converts them into the destination.
  Error PrepareDecompress(DecompressParams* params) {
    *params->capabilities = {.wantedDepth = 32, .bandHeight = 1, .bandIncrement = 1};
    return Error::kNone;
  }

  // Draws the frame's lines from firstLine up to endLine. The destination's base address is the pixel at the top left
  // of its bounds, and destinationRect, where the frame goes, is in the same coordinates. Depth 32 is alpha, red, green
  // and blue, a byte each, in that order in memory.
  Error DecompressBand(DecompressParams* params) {
    const PixelMapRecord& map = params->destination;
    const int width = (*params->description)->width;
    const int left = params->destinationRect.left - map.bounds.left;
    const int top = params->destinationRect.top - map.bounds.top;
    for (int line = params->firstLine; line < params->endLine; ++line) {
      uint8_t* pixel = map.baseAddress + (top + line) * map.RowBytes() + 4 * left;
      for (int h = 0; h < width; ++h, pixel += 4) {
        const uint32_t color = RampColor(params->data[h]);
        pixel[0] = 0xFF;
        pixel[1] = color >> 16;
        pixel[2] = color >> 8;
        pixel[3] = color;
      }
      // The manager hands the next band the data from where this one left it.
      params->data += width;
    }
    return Error::kNone;
  }

  // It draws before DecompressBand returns, so it is never at work in between.
  int32_t QueryBusy(SequenceId) { return 0; }
};

constexpr ComponentRow<RampCodec> kRows[] = {
    Serves<ComponentOpen, OpenStorage<RampCodec>>,
    Serves<ComponentClose, CloseStorage<RampCodec>>,
    Answers<ComponentVersion, 0x00010000>,
    Serves<DescribeCodec, &RampCodec::Describe>,
    Serves<PrepareDecompress, &RampCodec::PrepareDecompress>,
    Serves<DecompressBand, &RampCodec::DecompressBand>,
    Serves<QueryBusy, &RampCodec::QueryBusy>,
};

int32_t RampCodecEntry(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

bool Check(Error error, const char* what) {
  if (Failed(error)) std::fprintf(stderr, "ramp_codec: cannot %s (error %d)\n", what, static_cast<int>(error));
  return !Failed(error);
}

/// A description made by hand, as a host does for data that no compressor of the library made.
ImageDescriptionHandle DescribeFrame(int16_t width, int16_t height) {
  const ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  if (!description) return nullptr;
  ImageDescription& fields = **description;
  fields.descriptionSize = sizeof(ImageDescription);
  fields.codecType = kRampCodec;
  fields.vendor = kExampleManufacturer;
  fields.spatialQuality = kQualityNormal;
  fields.width = width;
  fields.height = height;
  fields.horizontalResolution = 72 * kFixedOne;
  fields.verticalResolution = 72 * kFixedOne;
  fields.dataSize = width * height;
  fields.frameCount = 1;
  fields.name.Assign("Ramp");
  fields.depth = 32;
  fields.colorTableId = kNoColorTableId;
  return description;
}

/// Draws the frame into a world on pixels of the host's own, whose bounds do not start at (0, 0), with its top left at
/// `corner` in the world's coordinates, and counts the pixels that are not what the frame shows there or, outside it,
/// the background.
int CountWrongPixels(PixelFormat format, Point corner, const std::vector<uint8_t>& frame,
                     ImageDescriptionHandle description) {
  const int width = (*description)->width;
  const int height = (*description)->height;
  const Rect where = {corner.v, corner.h, static_cast<int16_t>(corner.v + height),
                      static_cast<int16_t>(corner.h + width)};
  const Rect bounds = {100, 200, 148, 264};
  std::vector<uint32_t> pixels(bounds.Width() * bounds.Height(), 0x12345678);
  OffscreenWorld world = nullptr;
  if (!Check(MakeOffscreenWorldOnBuffer(&world, format, &bounds, nullptr, nullptr, 0, pixels.data()), "make a world")) {
    return -1;
  }
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  GetCurrentWorld(&port, &device);
  SetCurrentWorld(world, nullptr);
  const Error error =
      DecompressImageData(frame.data(), description, GetWorldPixelMap(world), nullptr, &where, kModeCopy, nullptr);
  SetCurrentWorld(port, device);
  DestroyOffscreenWorld(world);
  if (!Check(error, "draw the frame")) return -1;

  int wrong = 0;
  for (int v = bounds.top; v < bounds.bottom; ++v) {
    for (int h = bounds.left; h < bounds.right; ++h) {
      const bool inside = v >= where.top && v < where.bottom && h >= where.left && h < where.right;
      const uint32_t expected =
          inside ? 0xFF000000 | RampColor(frame[(v - where.top) * width + (h - where.left)]) : 0x12345678;
      uint32_t pixel = pixels[(v - bounds.top) * bounds.Width() + (h - bounds.left)];
      // Read on this processor, 'BGRA' pixels are 0xAARRGGBB, and 32-bit ones, stored alpha first, the other way round.
      if (format == PixelFormat::kArgb && inside) pixel = __builtin_bswap32(pixel);
      wrong += pixel != expected;
    }
  }
  return wrong;
}

bool Run() {
  const ComponentKey key = {kDecompressorType, kRampCodec, kExampleManufacturer, 0, 0};
  const Component component = RegisterComponentEntry(&key, RampCodecEntry, 0, nullptr, nullptr, nullptr);
  if (component == ComponentId::kNone) return Check(Error::kOutOfMemory, "register the codec");

  constexpr int16_t kWidth = 16;
  constexpr int16_t kHeight = 8;
  std::vector<uint8_t> frame(kWidth * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 255 / (frame.size() - 1));
  const ImageDescriptionHandle description = DescribeFrame(kWidth, kHeight);
  bool ran = description != nullptr;
  if (ran) {
    // The codec draws straight into a world of the pixels that it asks for, when the frame is drawn at its own size.
    const int straight = CountWrongPixels(PixelFormat::kArgb, {110, 230}, frame, description);
    // Into any other, it draws into the manager's buffer, which the manager then copies into the world.
    const int converted = CountWrongPixels(PixelFormat::kBgra, {120, 240}, frame, description);
    std::printf("32-bit world: %d pixels wrong\n", straight);
    std::printf("'BGRA' world: %d pixels wrong\n", converted);
    ran = straight == 0 && converted == 0;
    ReleaseHandle(Handle(description));
  }
  UnregisterComponentEntry(component);
  return ran;
}

}  // namespace

int main() {
  if (!Check(InitializeMediaLayer(kStartWithoutSound), "start the library")) return EXIT_FAILURE;
  bool ran = Check(RegisterClientProcess(), "register the process");
  if (ran) {
    ran = Run();
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  return ran ? EXIT_SUCCESS : EXIT_FAILURE;
}
