/*
 * Binds the calls for start-up, random numbers, errors and the globals' address to their
 * functions, and lists four cursor calls that have an Answer row and no function.
 */
#include "imaging/serve.h"
#include "imaging/startup/startup.h"

namespace hvml {
namespace {

using imaging::ServeImaging;

constexpr Row kRows[] = {
    ServeImaging<InitImagingGlobals, imaging::InitImagingGlobals>,
    ServeImaging<NextRandomNumber, imaging::NextRandomNumber>,
    Serve<GetImagingError, imaging::ImagingError>,
    Serve<ImagingGlobalsAddress, imaging::ImagingGlobalsAddress>,

    Answer<CursorStub16>,
    Answer<CursorStub20>,
    Answer<CursorStub171>,
    Answer<GuardCursorRect>,
};

}  // namespace

extern constexpr SelectorGroup kImagingSelectors = kRows;

}  // namespace hvml
