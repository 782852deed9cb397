#include "compression/plug_ins/default_progress.h"
#include "compression/plug_ins/importers.h"
#include "compression/plug_ins/transcoders.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<OpenProgressComponent, compression::OpenProgressComponent>,
    Serve<DefaultProgressProc, compression::DefaultProgressProc>,

    Serve<FindImporterForFile, compression::FindImporterForFile>,
    Serve<FindImporterForFileWithFlags, compression::FindImporterForFileWithFlags>,
    Serve<FindImporterForDataRef, compression::FindImporterForDataRef>,
    Serve<FindImporterForDataRefAlias, compression::FindImporterForDataRefAlias>,

    Serve<OpenTranscoder, compression::OpenTranscoder>,
    Serve<CloseTranscoder, compression::CloseTranscoder>,
    Serve<TranscodeFrame, compression::TranscodeFrame>,
    Serve<ReleaseTranscodedFrame, compression::ReleaseTranscodedFrame>,
};

}  // namespace

extern constexpr SelectorGroup kImagePlugInSelectors = kRows;

}  // namespace hvml
