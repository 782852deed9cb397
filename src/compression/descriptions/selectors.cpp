/*
 * Binds the image description calls declared in `hvml` to the functions of the same names in
 * `hvml::compression`, and gathers them into one selector group. A new call needs its row here to
 * be part of the group.
 */
#include "compression/descriptions/descriptions.h"
#include "compression/descriptions/sequence_descriptions.h"
#include "core/dispatch/serve.h"
#include "hvml/compression_sequences.h"
#include "hvml/sequences.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<GetDescriptionColorTable, compression::GetDescriptionColorTable>,
    Serve<SetDescriptionColorTable, compression::SetDescriptionColorTable>,

    Serve<GetDescriptionExtension, compression::GetDescriptionExtension>,
    Serve<AddDescriptionExtension, compression::AddDescriptionExtension>,
    Serve<RemoveDescriptionExtension, compression::RemoveDescriptionExtension>,
    Serve<CountDescriptionExtensions, compression::CountDescriptionExtensions>,
    Serve<NextDescriptionExtensionType, compression::NextDescriptionExtensionType>,
    Serve<FindDescriptionExtension, compression::FindDescriptionExtension>,

    Serve<MakeDescriptionForPixMap, compression::MakeDescriptionForPixMap>,
    Serve<NewWorldForDescription, compression::NewWorldForDescription>,

    Serve<FillDescriptionForSequence, compression::FillDescriptionForSequence>,
    Serve<IsDescriptionEquivalent, compression::IsDescriptionEquivalent>,
};

}  // namespace

// `extern` is needed because a constexpr variable at namespace scope otherwise has internal
// linkage, and other source files could not link to the group.
extern constexpr SelectorGroup kImageDescriptionSelectors = kRows;

}  // namespace hvml
