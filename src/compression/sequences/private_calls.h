// The numbers under which the workings of sequences can be reached. The manager itself calls the routines directly.
#pragma once

#include "compression/sequences/frame_routing.h"

namespace hvml::private_calls {

using compression::CursorShield;
using compression::SequenceCallState;
using compression::SequenceCodecEntry;
using compression::SequenceKind;
using compression::ShieldRoutine;

// The record.

inline constexpr Call<3, -4, Error(SequenceId storage)> InitSequenceRecord;
// The numbers follow no order, but no two here are alike, and a new call needs one that is not yet
// taken. Opening a decompression sequence passes 0 as the codec type and sets the real one from
// the description afterwards.
inline constexpr Call<3, -6, SequenceId(FourCc codecType)> NewSequenceRecord;
// Served by the same routine as the public CloseSequence, so a change to it reaches both.
inline constexpr Call<3, -7, Error(SequenceId sequence)> DisposeSequenceRecord;
inline constexpr Call<3, -8, void(SequenceId sequence)> TearDownSequence;
// The selector table answers this call and ClearSequenceSlotCache without naming a routine for
// either. Neither touches a sequence record.
inline constexpr Call<3, -87, Error()> SequenceSlotCacheStart;
inline constexpr Call<3, -88, Error()> ClearSequenceSlotCache;

// Its codecs.

inline constexpr Call<3, -9, void(SequenceId sequence)> ReleaseSequenceCodecInstances;
inline constexpr Call<3, -10, Error(SequenceId sequence, Component component)> FreeSequenceCodecList;
inline constexpr Call<3, -89, void(SequenceId sequence)> DropVanishedCodecs;
// The depth is accepted and ignored. The result is null on failure, including for a sequence that
// is not open, and the reason goes to `error` if that is given.
inline constexpr Call<
    3, -11, SequenceCodecEntry*(SequenceId sequence, uint32_t anyOfFlags, int16_t depth, uint32_t choice, Error* error)>
    FindSequenceCodec;

// Frames.

inline constexpr Call<3, -102,
                      Error(SequenceId* sequence, ImageDescriptionHandle description, const uint8_t* data,
                            int32_t dataSize, ColorDrawingPort* port, DeviceHandle device, const Rect* sourceRect,
                            const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask, uint16_t callerFlags,
                            CodecQuality accuracy, Component codec, SequenceId parent, Error* prepared)>
    OpenDecompressionSequenceCore;
// Serves both opening and drawing. Opening passes a null `call` and its own kind; a frame passes a
// filled call state and more routing flags. Code behind this number therefore has to allow for a
// null `call`.
inline constexpr Call<3, -18,
                      Error(const SequenceCallState* call, SequenceKind kind, SequenceId sequence, RegionHandle mask,
                            const Rect* rect, PixelMapHandle pixels, const uint8_t* data, uint32_t routingFlags)>
    PrepareSequenceDraw;
// Takes the pixel map record itself, where PrepareSequenceDraw takes a handle to one.
inline constexpr Call<3, -19,
                      Error(const SequenceCallState* call, SequenceKind kind, SequenceId sequence, RegionHandle mask,
                            PixelMapRecord* pixels, const uint8_t* data)>
    CallCodecForSequence;
// Refuses a sequence that is not open and a null destination with a bad-parameter error. The loose
// pointers from `completion` on are gathered into one call state before the work starts.
inline constexpr Call<3, -21,
                      Error(SequenceId sequence, const PixelMapRecord* destination, RegionHandle mask,
                            const uint8_t* data, const CompletionRecord* completion, const ProgressRecord* progress,
                            uint16_t* outFlags, const FrameTimeRecord* frameTime, const VirtualTimeRecord* virtualTime)>
    DecompressSequenceSetup;
inline constexpr Call<3, -22, void(Error result, uint16_t completionFlags, void* sequence)> DefaultBandCompletion;
// `pacer` must be the ProgressPacer whose ForCodec made the progress record, and it must still be
// alive, since the routine casts the pointer without a check of its type. Null gives a
// bad-parameter error.
inline constexpr Call<3, -23, Error(ProgressMessage message, Fixed fraction, void* pacer)> PacedProgressRoutine;
inline constexpr Call<3, -62, void(ComponentInstance codec, SequenceId sequence, bool emptyQueue)> DrainSequenceQueue;

// Buffers and sources.

inline constexpr Call<3, -105,
                      Error(SequenceId sequence, bool allowsChain, uint32_t scaling, int16_t width, int16_t height,
                            int16_t minimumRows, int16_t rowStep, PixelFormat defaultFormat, PixelFormatList formats,
                            DeviceHandle device, uint32_t worldFlags, bool erases, Flag* isNew, int16_t preferredDepth,
                            ColorTableHandle colors, int16_t colorTableId, const TransformMatrix3x3* matrix,
                            RegionHandle mask)>
    PrepareSequenceBuffers;
inline constexpr Call<3, -104, Error(SequenceId sequence)> ReleaseSequenceImageWorld;
// `world` is read as well as written: it holds the world to update, or receives a new one. A null
// pointer is refused.
inline constexpr Call<3, -57,
                      Error(OffscreenWorld* world, int16_t width, int16_t rows, int16_t minimumRows, int16_t rowStep,
                            int16_t depth, ColorTableHandle colors, DeviceHandle device, uint32_t worldFlags,
                            bool erases)>
    MakeOrUpdateSequenceWorld;
// Does nothing, and reports nothing, if a map or a rectangle is null. `mask` and `routine` may be
// null.
inline constexpr Call<3, -58,
                      void(const PixelMapRecord* source, const PixelMapRecord* matte, const PixelMapRecord* destination,
                           const Rect* sourceRect, const Rect* matteRect, const Rect* destinationRect, int16_t mode,
                           RegionHandle mask, BitsRoutine* routine)>
    TransferThroughTemporaryWorld;
inline constexpr Call<3, -101, void(void* block, void* memory)> ReleaseSequenceMemoryOnNotice;
inline constexpr Call<3, -103,
                      Error(void* source, int32_t request, ImageDescriptionHandle wanted, Word, Word, Word, Word)>
    ConvertDataSourceFrame;

// The cursor.

/// In place of a rectangle, 1 shields the sequence's own and 0 undoes that.
inline constexpr Call<3, -94, Error(SequenceId sequence, const Rect* global)> ShieldCursorForSequence;
inline constexpr Call<3, -96, Error(CursorShield** shield, ShieldRoutine routine, void* refCon)> NewCursorShield;
inline constexpr Call<3, -97, void(CursorShield* shield, const Rect* global)> UpdateCursorShield;
inline constexpr Call<3, -98, void(CursorShield* shield)> DisposeCursorShield;
inline constexpr Call<3, -95, void(const Rect* global)> CheckCursorShields;
// Takes nothing and gives nothing back, and its table row names no routine.
inline constexpr Call<3, -92, void()> CursorShieldNoOp;
// Also answered without a routine, so the port given here is not looked at by the code for
// sequences.
inline constexpr Call<3, -99, void(ColorDrawingPort* port)> TouchSequencesOfPort;

}  // namespace hvml::private_calls
