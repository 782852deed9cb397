// Starting and finishing a picture, and getting bytes into it.
#include "imaging/pictures/recording.h"

#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/patterns.h"
#include "imaging/regions/regions.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

// Also the size of the block that a new picture starts with.
constexpr int32_t kGrowthBytes = 512;
/// Beyond the usual step, a large picture is given room in proportion to its size, so that recording n bytes costs a
/// few resizes rather than one copy of the picture for every step.
constexpr int32_t kGrowthFraction = 4;

/// Leaves the picture.
void ReleaseRecordState(PictureRecordState** state) {
  // In a port without colour these are all null, as are those not yet made when MakeRecordState
  // gives up, so the call has to accept null.
  for (const PixelPatternHandle pattern : (*state)->pixelPatterns) FreePixelPatternHandle(pattern);
  ReleaseHandles((*state)->clip, state);
}

using OwnedRecordState = Owned<PictureRecordState**, ReleaseRecordState>;

/// Null when there is no room.
OwnedRecordState MakeRecordState(const DrawingPort& port) {
  // Ownership starts here, so each early return below also frees whatever has been made by then.
  OwnedRecordState state(AllocateRecordHandle<PictureRecordState>());
  if (!state) return {};
  // The origin starts as the port's own and is written only once it moves. The clip starts empty,
  // so any other clip is written with the first drawing.
  PictureRecordState& fields = **state.Get() = {.clip = AllocEmptyRegion(), .origin = port.portRect.TopLeft()};
  if (!fields.clip) return {};
  if (!IsColorPort(&port)) return state;

  // Made ahead of time, so that recording a pattern only has to copy into them. Their type keeps
  // them from counting until then.
  for (PixelPatternHandle& pattern : fields.pixelPatterns) {
    pattern = AllocPixelPatternRecord();
    if (!pattern) return {};
    (*pattern)->type = kPortOwnedPattern;
  }
  return state;
}

void StorePictureRecord(PictureRecord& record, uint16_t size, const Rect& frame) {
  ByteWriter writer({reinterpret_cast<uint8_t*>(&record), sizeof record});
  writer.U16(size);
  writer.Rect(frame);
}

// The opcodes written here take their width from the version in the record state, which must
// therefore be set already.
void WriteVersion(const std::optional<PictureHeaderRecord>& header) {
  if (!header) return WritePictureItem(kOpVersion, uint8_t{kPictureVersion1});
  WritePictureItem(kOpVersion, kPictureVersion2);
  WritePictureItem(kOpHeader, header->version, header->reservedWord, header->horizontalResolution,
                   header->verticalResolution, header->sourceRect, header->reservedLong);
}

/// A picture without a header is of version 1.
PictureHandle StartPicture(const Rect frame, std::optional<PictureHeaderRecord> header) {
  DrawingPort& port = *CurrentPort();
  // A port records one picture at a time. A second start answers null without setting an error.
  if (port.recordedPicture) return nullptr;
  // A port with colour always records version 2, and this header replaces the one the caller may
  // have given.
  if (IsColorPort(&port)) {
    header = {.horizontalResolution = kScreenResolution, .verticalResolution = kScreenResolution, .sourceRect = frame};
  }

  OwnedRecordState owned = MakeRecordState(port);
  const PictureHandle picture = owned ? AllocateHandle(kGrowthBytes).As<PictureRecord>() : nullptr;
  if (!picture) {
    SetImagingError(Error::kOutOfMemory);
    return nullptr;
  }

  PictureRecordState& state = **owned.Get();
  state.picture = picture;
  state.allocatedSize = kGrowthBytes;
  state.size = sizeof(PictureRecord);
  state.version = header ? kPictureVersion2 : kPictureVersion1;
  // The writing functions find the state through the port, so this must come before WriteVersion.
  // Up to here a failure leaves the port untouched.
  port.recordedPicture = owned.Take();
  --port.penVisibility;

  // Must precede WriteVersion too: WritePictureOpcode reads the stored size to decide on padding,
  // and DefaultPutPictureData appends behind this record.
  StorePictureRecord(**picture, sizeof(PictureRecord), frame);
  WriteVersion(header);
  return picture;
}

// Converts an extent by the ratio of the resolutions: 300 at twice kScreenResolution becomes 150.
// The product is formed in 64 bits so that it cannot overflow, and a resolution of zero gives zero
// instead of a division by it.
int AtScreenResolution(int extent, uint32_t resolution) {
  if (resolution == 0) return 0;
  return static_cast<int>(uint64_t{static_cast<uint32_t>(extent)} * kScreenResolution / resolution);
}

// Keeps the handle, which the caller of StartPicture already holds, but reduces it to a bare
// record with an empty frame. The size of 0 makes DefaultPutPictureData ignore all later data.
void CutShort(PictureRecordState& state) {
  state.size = 0;
  StorePictureRecord(**state.picture, kTruncatedPictureSize, {});
  ResizeHandle(state.picture, sizeof(PictureRecord));
}

}  // namespace

PictureRecordState* CurrentRecording() {
  const Handle state = CurrentPort()->recordedPicture;
  return state ? state.Data<PictureRecordState>() : nullptr;
}

PictureHandle StartPictureV1(const Rect* frame) { return StartPicture(*frame, std::nullopt); }

PictureHandle StartPictureV2(const PictureParameters* parameters) {
  PictureHeaderRecord header = {.horizontalResolution = parameters->horizontalResolution,
                                .verticalResolution = parameters->verticalResolution,
                                .sourceRect = parameters->sourceRect};
  // The reserved fields are taken only along with a version of the caller's own. Otherwise all
  // three keep the defaults of the record.
  if (parameters->headerVersion != 0) {
    header.version = parameters->headerVersion;
    header.reservedWord = parameters->reservedWord;
    header.reservedLong = parameters->reservedLong;
  }
  return StartPicture(RectOfSize(AtScreenResolution(header.sourceRect.Width(), header.horizontalResolution),
                                 AtScreenResolution(header.sourceRect.Height(), header.verticalResolution)),
                      header);
}

void FinishPictureRecording() {
  const PictureRecordState* state = CurrentRecording();
  if (!state) return;
  // Has to go out while the port still has its state, and before the block is trimmed to the bytes
  // in use.
  WritePictureOpcode(kOpEnd);
  if (state->size != 0) ResizeHandle(state->picture, state->size);

  DrawingPort& port = *CurrentPort();
  // Frees the state but not the picture, which belongs to whoever started it.
  ReleaseRecordState(std::exchange(port.recordedPicture, nullptr).As<PictureRecordState>());
  ++port.penVisibility;
}

void DefaultPutPictureData(const void* source, int16_t count) {
  PictureRecordState* state = CurrentRecording();
  if (!state || state->size == 0 || count <= 0) return;

  const int64_t size = int64_t{state->size} + count;
  // Growing on equality too keeps at least one spare byte in the block.
  if (size >= state->allocatedSize) {
    // At 600 bytes the fixed step wins and the room is 1112; at 8192 a quarter is more and the
    // room is 10240. Only a size that reaches INT32_MAX finds no room above itself.
    const int64_t room = std::min<int64_t>(size + std::max<int64_t>(kGrowthBytes, size / kGrowthFraction), INT32_MAX);
    if (size >= room) {
      Report(Error::kOutOfMemory);
      return CutShort(*state);
    }
    if (Failed(Report(TryResizeHandle(state->picture, static_cast<int32_t>(room))))) return CutShort(*state);
    state->allocatedSize = static_cast<int32_t>(room);
  }
  // The address is taken after the resize, which may have moved the block.
  std::memcpy(Handle(state->picture).Data() + state->size, source, count);
  state->size = static_cast<int32_t>(size);
  // Only the low 16 bits fit: 70000 is stored as 4464. Evenness survives this, and
  // WritePictureOpcode depends on it.
  StoreBig<uint16_t>((*state->picture)->storedSize, static_cast<uint16_t>(size));
}

void WritePictureOpcode(int opcode) {
  const PictureRecordState* state = CurrentRecording();
  if (!state) return;
  if (state->version == kPictureVersion1) return WritePictureFields(static_cast<uint8_t>(opcode));

  // The size word, not our own count, since a host's put routine may be sending the bytes elsewhere.
  if (LoadBig<uint16_t>((*state->picture)->storedSize) & 1) WritePictureFields(uint8_t{0});
  WritePictureFields(static_cast<uint16_t>(opcode));
}

void WritePictureBytes(ByteView bytes) {
  const DrawingPort& port = *CurrentPort();
  // The port is looked at again for every piece, since its routine may raise an error or end the
  // recording.
  while (!bytes.empty() && port.recordedPicture && !Failed(ImagingError())) {
    // The routine counts in 16 bits, so 40000 bytes go out as 32767 and then 7233.
    const auto count = static_cast<int16_t>(std::min<size_t>(bytes.size(), INT16_MAX));
    RoutineOfPort(port, &DrawingRoutineTable::putPictureData)(bytes.data(), count);
    bytes = bytes.subspan(count);
  }
}

void WritePictureWords(std::span<const int16_t> words) {
  uint8_t bytes[256];
  while (!words.empty()) {
    // The buffer holds 128 words, so 300 words go out as 128, 128 and 44.
    const size_t count = std::min(words.size(), sizeof bytes / sizeof(int16_t));
    ByteWriter writer(bytes);
    for (const int16_t word : words.first(count)) writer.I16(word);
    WritePictureBytes(writer.Written());
    words = words.subspan(count);
  }
}

void WritePictureRegion(RegionHandle region) {
  const RegionView view = ViewOf(region);
  WritePictureFields(static_cast<uint16_t>(sizeof(RegionRecord) + view.data.size_bytes()), view.bounds);
  WritePictureWords(view.data);
}

}  // namespace hvml::imaging
