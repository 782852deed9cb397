/*
 * Ties the picture calls of the public interface to the functions that carry them out, in one
 * table exported as a selector group. Most rows go through ServeInPort, the rest through
 * ServeImaging.
 */
#include "imaging/blocks.h"
#include "imaging/globals.h"
#include "imaging/pictures/playback.h"
#include "imaging/pictures/recording.h"
#include "imaging/serve.h"

namespace hvml {
namespace {

using imaging::ServeImaging;
using imaging::ServeInPort;

// Goes through the current port's routine table, so that a comment reaches the port's own routine
// where it has one.
void CallCommentRoutine(int16_t kind, int16_t size, Handle data) {
  imaging::RoutineOfPort(*imaging::CurrentPort(), &DrawingRoutineTable::comment)(kind, size, data);
}

void ReleasePicture(PictureHandle picture) { imaging::ReleaseHandles(picture); }

constexpr Row kRows[] = {
    ServeInPort<StartPictureV1, imaging::StartPictureV1>,
    ServeInPort<StartPictureV2, imaging::StartPictureV2>,
    ServeInPort<FinishPictureRecording, imaging::FinishPictureRecording>,
    ServeInPort<EmitPictureComment, CallCommentRoutine>,
    ServeInPort<DefaultCommentDrawing, imaging::DefaultCommentDrawing>,
    ServeInPort<DefaultPutPictureData, imaging::DefaultPutPictureData>,

    ServeInPort<PlayPicture, imaging::PlayPicture>,
    ServeImaging<DefaultGetPictureData, imaging::DefaultGetPictureData>,
    ServeImaging<DisposePictureHandle, ReleasePicture>,
};

}  // namespace

// A constexpr variable is local to its source file unless it is declared extern.
extern constexpr SelectorGroup kPictureSelectors = kRows;

}  // namespace hvml
