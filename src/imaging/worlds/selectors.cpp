/*
 * Binds the public offscreen calls to the functions that carry them out and exports the table as
 * kWorldSelectors. A ServeImaging row pairs a public call with its implementation, while an
 * AnswerImaging row names no implementation, and two of those rows state the value to answer with.
 * The small functions at the top serve the calls that mark a colour table or a pixel pattern as
 * changed.
 */
#include "imaging/color/color_tables.h"
#include "imaging/serve.h"
#include "imaging/worlds/pixel_state.h"
#include "imaging/worlds/screen_buffers.h"
#include "imaging/worlds/world_change.h"
#include "imaging/worlds/worlds.h"

namespace hvml {
namespace imaging {
namespace {

constexpr int32_t kOffscreenVersion = 0x0150;

// Code that compares seeds sees a new seed as new colours: CompareWorld reports
// kWorldColorsChanged for it, and FillInverse no longer accepts an inverse table built for the old
// one. A null table is ignored.
void RefreshColorTableSeed(ColorTableHandle table) {
  if (table) (*table)->seed = NextColorTableSeed();
}

// Leaves the same mark that CarryDrawingState puts on the patterns it copies. A null pattern is
// ignored.
void MarkPixelPatternChanged(PixelPatternHandle pattern) {
  if (pattern) (*pattern)->expansionState = kPatternNotExpanded;
}

}  // namespace
}  // namespace imaging

namespace {

using imaging::AnswerImaging;
using imaging::ServeImaging;

// Two public calls, CreateScreenBuffer and CreateScreenBuffer_Sel22, share one implementation.
constexpr Row kRows[] = {
    ServeImaging<MakeOffscreenWorld, imaging::MakeOffscreenWorld>,
    ServeImaging<MakeOffscreenWorldOnBuffer, imaging::MakeOffscreenWorldOnBuffer>,
    ServeImaging<MakeOffscreenWorldOnHostBitmap, imaging::MakeOffscreenWorldOnHostBitmap>,
    ServeImaging<ChangeOffscreenWorld, imaging::ChangeOffscreenWorld>,
    ServeImaging<DestroyOffscreenWorld, imaging::DestroyOffscreenWorld>,
    ServeImaging<GetCurrentWorld, imaging::GetCurrentWorld>,
    ServeImaging<SetCurrentWorld, imaging::SetCurrentWorld>,
    ServeImaging<GetWorldDisplayDevice, imaging::GetWorldDisplayDevice>,
    ServeImaging<GetWorldPixelMap, imaging::GetWorldPixelMap>,

    ServeImaging<LockWorldPixels, imaging::LockWorldPixels>,
    ServeImaging<UnlockWorldPixels, imaging::UnlockWorldPixels>,
    ServeImaging<AllowWorldPixelsPurge, imaging::AllowWorldPixelsPurge>,
    ServeImaging<ForbidWorldPixelsPurge, imaging::ForbidWorldPixelsPurge>,
    ServeImaging<GetWorldPixelsState, imaging::GetWorldPixelsState>,
    ServeImaging<SetWorldPixelsState, imaging::SetWorldPixelsState>,
    ServeImaging<GetWorldPixelsAddress, imaging::GetWorldPixelsAddress>,
    ServeImaging<WorldPixelsAreHostMemory, imaging::WorldPixelsAreHostMemory>,

    ServeImaging<CreateScreenBuffer, imaging::CreateScreenBuffer>,
    ServeImaging<CreateScreenBuffer_Sel22, imaging::CreateScreenBuffer>,
    ServeImaging<DisposeScreenBuffer, imaging::DisposeScreenBuffer>,

    ServeImaging<RefreshColorTableSeed, imaging::RefreshColorTableSeed>,
    ServeImaging<MarkPixelPatternChanged, imaging::MarkPixelPatternChanged>,
    AnswerImaging<NotePortChanged>,
    AnswerImaging<OffscreenStub11>,
    AnswerImaging<IsWorldDrawingComplete, true>,
    AnswerImaging<GetOffscreenVersionCode, imaging::kOffscreenVersion>,
};

}  // namespace

extern constexpr SelectorGroup kWorldSelectors = kRows;

}  // namespace hvml
