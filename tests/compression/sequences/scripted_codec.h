// A decompressor that does as a test tells it, and remembers what it was asked.
#pragma once

#include "compression/sequences/scene.h"
#include "hvml/codecs.h"
#include "hvml/component_table.h"
#include "hvml/components.h"

namespace hvml {

inline constexpr FourCc kScriptedType = "test"_cc;

/// Registered for the length of a scope. Unless told otherwise it can draw 32-bit pixels at their actual size and
/// nothing more; its frames are raw ones.
struct ScriptedCodec : Pinned {
  explicit ScriptedCodec(uint16_t speed = 100, FourCc type = kScriptedType, FourCc side = kDecompressorType);
  // Instances use this object as their storage, so they have to be closed before it goes.
  ~ScriptedCodec() { CloseInstancesThenUnregister(component); }

  static Error CopyFrame(const DecompressParams& params) {
    const int rowBytes = 4 * (*params.description)->width;
    const PixelMapRecord& map = params.destination;
    // The rectangle and the map's bounds share one coordinate system. In a map that starts at -2,
    // -3, a rectangle at 0, 0 begins in row 2, column 3.
    const Point corner = params.destinationRect.TopLeft() - map.bounds.TopLeft();
    for (int v = 0; v < params.BandLines(); ++v) {
      std::copy_n(params.data + v * rowBytes, rowBytes,
                  map.baseAddress + (corner.v + v) * map.RowBytes() + 4 * corner.h);
    }
    return Error::kNone;
  }

  Component component;
  uint16_t speed;
  CodecCapabilities capabilities = {.wantedDepth = 32};
  std::function<Error(DecompressParams&)> prepare = [](DecompressParams&) { return Error::kNone; };
  std::function<Error(DecompressParams&)> draw = CopyFrame;
  int32_t busy = 0;

  int prepares = 0;
  int bands = 0;
  // A plain copy: pointers in it still belong to the caller and may be stale once the call is
  // over.
  DecompressParams lastBand{};
  int sourceChanges = 0;

  // The one block that it lends.
  alignas(4) uint8_t block[4096];
  bool isLent = false;
  RoutineRecord<MemoryNoticeRoutine> notice{};
  int lendingAsks = 0;  ///< Whether it can lend at all.
  bool lends = true;
  ComponentInstance lastOpened = ComponentInstance::kNone;

  // Makes the ScriptedCodec itself the storage of every instance, so all of them share its
  // counters and settings, and closing one has nothing to free.
  static Error Open(ComponentInstance self) {
    InstanceStoragePut(self, ComponentRefconGet(self));
    static_cast<ScriptedCodec*>(ComponentRefconGet(self))->lastOpened = self;
    return Error::kNone;
  }
  Error Describe(CodecInfoRecord* info) {
    *info = {.decompressSpeed = speed};
    return Error::kNone;
  }
  // The capabilities are filled in before `prepare` runs, so that a test's function can still
  // change them.
  Error Prepare(DecompressParams* params) {
    ++prepares;
    *params->capabilities = capabilities;
    return prepare(*params);
  }
  // Counted and recorded before drawing, so a band whose `draw` fails is still seen.
  Error Band(DecompressParams* params) {
    ++bands;
    lastBand = *params;
    return draw(*params);
  }
  int32_t Busy(SequenceId) { return busy; }
  Error NoteSources(uint16_t, uint16_t, SequenceDataSource*, uint32_t*) {
    ++sourceChanges;
    return Error::kNone;
  }
  // The sizes asked for are ignored and the block is always the same, so a second loan shares its
  // bytes with the first and replaces its notice.
  Error Lend(void** lent, int32_t, int32_t, MemoryNoticeRoutine routine, void* refCon) {
    *lent = block;
    notice = {routine, refCon};
    isLent = true;
    return Error::kNone;
  }
  // Rows are set to 4 bytes a pixel without padding, and the whole rectangle has to fit in
  // `block`: 12 by 9 takes 48 * 9 = 432 of its 4096 bytes.
  Error LendBuffer(DecompressParams* params, uint32_t, MemoryNoticeRoutine routine, void* refCon) {
    params->destination.rowBytes = 4 * params->destinationRect.Width();
    void* lent;
    Lend(&lent, 0, 0, routine, refCon);
    params->destination.baseAddress = block;
    return Error::kNone;
  }
  // Defined below the table, because it looks selectors up there and the table in turn names the
  // methods of this class.
  int32_t CanDo(int16_t selector);
  Error TakeBack(void*) {
    isLent = false;
    return Error::kNone;
  }
  // The frame's first byte says which column is hit: 5 there makes each point with h = 5 a hit.
  static Error Hit(ImageDescriptionHandle, const uint8_t* data, Word, Point point, Flag* hit) {
    *hit = data[0] == point.h;
    return Error::kNone;
  }
  // Leaves traces of its arguments instead of combining anything: flags 0x103 and sizes 10 and 20
  // give the byte 3 and the size 30. Only that one byte is written, whatever the size says.
  static Error Combine(uint32_t flags, const uint8_t*, int32_t firstSize, ImageDescriptionHandle, const uint8_t*,
                       int32_t secondSize, ImageDescriptionHandle, uint8_t* output, int32_t* size,
                       ImageDescriptionHandle) {
    *output = static_cast<uint8_t>(flags);
    *size = firstSize + secondSize;
    return Error::kNone;
  }
};

inline constexpr ComponentRow<ScriptedCodec> kScriptedRows[] = {
    Serves<ComponentOpen, &ScriptedCodec::Open>,
    Answers<ComponentClose, 0>,
    Serves<DescribeCodec, &ScriptedCodec::Describe>,
    Serves<PrepareDecompress, &ScriptedCodec::Prepare>,
    Serves<DecompressBand, &ScriptedCodec::Band>,
    Serves<QueryBusy, &ScriptedCodec::Busy>,
    Serves<SourcesChanged, &ScriptedCodec::NoteSources>,
    Serves<AllocateCodecMemory, &ScriptedCodec::Lend>,
    Serves<AllocateImageBuffer, &ScriptedCodec::LendBuffer>,
    Serves<FreeCodecMemory, &ScriptedCodec::TakeBack>,
    Serves<HitTestImage, &ScriptedCodec::Hit>,
    Serves<CombineFields, &ScriptedCodec::Combine>,
    Serves<ComponentCanDo, &ScriptedCodec::CanDo>,
};

inline int32_t ScriptedCodec::CanDo(int16_t selector) {
  if (selector == AllocateCodecMemory.kSelector) {
    ++lendingAsks;
    // The table does have a row for lending, so without this the answer would not depend on
    // `lends`.
    if (!lends) return 0;
  }
  return ComponentTable<kScriptedRows>::CanDo(this, selector);
}

inline ScriptedCodec::ScriptedCodec(uint16_t speed, FourCc type, FourCc side) : speed(speed) {
  const ComponentKey key = {side, type, "host"_cc};
  component = RegisterComponentEntry(&key, ComponentTable<kScriptedRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  // Open reads this back, so it has to be set before any instance is opened.
  ComponentRefconPut(component, this);
}

/// A frame for the scripted codec, and somewhere to draw it.
struct Scripted : Started {
  // Only the type in the description changes; the data stays raw, as CopyFrame expects.
  Scripted() { (*image.Description())->codecType = kScriptedType; }

  ScriptedCodec codec;
  RawImage image{32, 12, 9};
  Scene scene{PixelFormat::kArgb};
};

}  // namespace hvml
