/*
 * Ties each Tove selector to the function that serves it.
 */
#include "core/dispatch/serve.h"
#include "sound/codecs/tove.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<Tove3Compress, sound::Tove3Compress>,
    Serve<Tove3Expand, sound::Tove3Expand>,
    Serve<Tove6Compress, sound::Tove6Compress>,
    Serve<Tove6Expand, sound::Tove6Expand>,
};

}  // namespace

// Without `extern`, a constexpr variable has internal linkage and other files could not link to
// it.
extern constexpr SelectorGroup kToveSelectors = kRows;

}  // namespace hvml
