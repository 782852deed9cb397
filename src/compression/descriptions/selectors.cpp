#include "compression/descriptions/descriptions.h"
#include "core/dispatch/serve.h"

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
};

}  // namespace

extern constexpr SelectorGroup kImageDescriptionSelectors = kRows;

}  // namespace hvml
