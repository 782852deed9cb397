#include "core/dispatch/serve.h"
#include "storage/aliases/aliases.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<MakeFileAlias, aliases::MakeFileAlias>,
    Serve<MakeMinimalFileAlias, aliases::MakeMinimalFileAlias>,
    Serve<MakeFileAliasFromPath, aliases::MakeFileAliasFromPath>,
    Serve<LocateAliasTarget, aliases::LocateAliasTarget>,
    Serve<GetFileAliasInfo, aliases::GetFileAliasInfo>,
    Answer<AliasStub6ReturnsNoError>,
    Answer<AliasStub7ReturnsNoError>,
    Serve<RefreshFileAlias, aliases::RefreshFileAlias>,
    Serve<LocateAliasTargetEx, aliases::LocateAliasTargetEx>,
};

}  // namespace

extern constexpr SelectorGroup kAliasSelectors = kRows;

}  // namespace hvml
