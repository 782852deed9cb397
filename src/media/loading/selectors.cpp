/*
 * Lists the loading routines in a table of rows, each pairing a public routine with the function
 * in the media namespace that carries it out. Making a media needs adapters, because the
 * implementation answers a Result while the public forms answer a plain Media. One adapter hands
 * the error to its caller, and the other checks its arguments, calls the first and records the
 * error.
 */
#include "media/loading/arrival.h"
#include "media/loading/byte_tables.h"
#include "media/loading/data_handler_choice.h"
#include "media/loading/finishing.h"
#include "media/loading/preloading.h"
#include "media/loading/preparing.h"
#include "media/serve.h"

namespace hvml {
namespace media {
namespace {

Media NewTrackMediaPrepared(Track track, FourCc type, TimeScale scale, Handle dataRef, FourCc dataRefType,
                            Error* outcome, const HandlerHeader* header) {
  const Result<Media> media = MakePreparedMedia(track, type, scale, dataRef, dataRefType, header);
  // Delivered on success too, so the caller need not clear the variable beforehand.
  Deliver(outcome, media.error());
  return media ? *media : nullptr;
}

Media NewTrackMediaChecked(Track track, FourCc type, TimeScale scale, Handle dataRef, FourCc dataRefType) {
  // Chosen in advance for arguments that are refused. Type 0 gives kNoMediaHandler whatever the
  // scale, and kInvalidTime stands only for a scale below 1. Once the arguments pass, the call
  // below overwrites the value.
  Error outcome = type == 0 ? Error::kNoMediaHandler : Error::kInvalidTime;
  Media media = nullptr;
  if (type != 0 && scale > 0)
    media = NewTrackMediaPrepared(track, type, scale, dataRef, dataRefType, &outcome, nullptr);
  SetMediaError(outcome);
  return media;
}

}  // namespace
}  // namespace media

namespace {

using media::Checked;

// In each row the unqualified name is the public declaration and the name with media:: is its
// implementation.
constexpr Row kRows[] = {
    Checked<NewMovieFromStoredData, media::NewMovieFromStoredData>,
    Checked<FinishMovieLoad, media::FinishMovieLoad>,
    Serve<NewTrackMediaPrepared, media::NewTrackMediaPrepared>,
    Serve<NewTrackMediaChecked, media::NewTrackMediaChecked>,
    Checked<SetMediaHandler, media::SetMediaHandler>,

    Checked<LoadMovieIntoMemory, media::LoadMovieIntoMemory>,
    Checked<LoadTrackIntoMemoryWithUndo, media::LoadTrackIntoMemoryWithUndo>,
    Checked<LoadMediaRangeWithProgress, media::LoadMediaRangeWithProgress>,
    Checked<LoadTrackIntoMemory, media::LoadTrackIntoMemory>,
    Checked<LoadMediaIntoMemory, media::LoadMediaIntoMemory>,
    Checked<EndMediaPreload, media::EndMediaPreload>,
    Checked<GetMediaDataSize, media::GetMediaDataSize>,

    Serve<FindBestDataHandler, media::FindBestDataHandler>,
    Checked<CollectMovieDataRefs, media::CollectMovieDataRefs>,
    Checked<BuildDataRefByteTables, media::BuildDataRefByteTables>,
    Checked<BuildTrackByteTable, media::BuildTrackByteTable>,
    Checked<MediaTimeTable, media::MediaTimeTable>,
    Serve<DisposeMovieDataRefTables, media::DisposeMovieDataRefTables>,
    Serve<GetMovieLoadedTime, media::GetMovieLoadedTime>,
    Serve<IsMovieStillLoading, media::IsMovieStillLoading>,
    Checked<GetDataRefNeededSize, media::GetDataRefNeededSize>,
};

}  // namespace

// A constexpr object at namespace scope is otherwise local to its file; extern makes the group
// visible to others, while the rows stay private.
extern constexpr SelectorGroup kMovieLoadingSelectors = kRows;

}  // namespace hvml
