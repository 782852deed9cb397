/*
 * Routes component calls made on the video handler to the functions that serve them, through one
 * table fixed at compile time. A row names a function, gives a constant answer or refuses the
 * call. The transfer mode getter and setter are listed twice, under the general media call and
 * under the video handler's own, so both selectors end in the same code. Open makes the Handler
 * storage and opens the delegate, BindToMedia gives the delegate a read callback that points back
 * at that storage, and Close takes things down with the storage last.
 */
#include "components/video/decoding.h"
#include "components/video/dependants.h"
#include "components/video/inputs.h"
#include "components/video/media_information.h"
#include "components/video/playback.h"
#include "components/video/schedule.h"
#include "components/video/service.h"
#include "components/video/settings.h"
#include "components/video/still_frames.h"
#include "hvml/component_table.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/media_handler_types.h"

namespace hvml::video_handler {
namespace {

namespace calls = media_handler;

constexpr int32_t kVersion = 0x00040011;

// The storage comes first because the delegate is opened through it. A failure to open the
// delegate or to set the cache mode becomes the result of the open call.
Error Open(ComponentInstance self) {
  Handler* video = NewStorage<Handler>(self);
  if (!video) return Error::kOutOfMemory;
  TRY(video->OpenDelegate(kMediaHandlerType, kStandardMediaType));
  // Sent to the target rather than the delegate, so that it passes through the whole chain of
  // handlers.
  return calls::SetCacheMode(video->target, kChunkCacheLimited);
}

// The order matters: playing and decoding are ended while the delegate and the storage still
// exist, and the storage, which the delegate's read callback points to, goes last. Only the result
// of CloseStorage is returned.
Error Close(Handler& video, ComponentInstance self) {
  StopDependants(video);
  FlushSchedule(video, Leftovers::kDiscard);
  SetInputMap(video, nullptr);
  CloseDecoder(video);
  // The delegate may yet end the reads of a preload, and tell this storage.
  if (video.delegate != ComponentId::kNone) CloseInstance(video.delegate);
  // Cleared so that nothing that runs after this takes the closed instance for an open one.
  video.delegate = ComponentId::kNone;
  return CloseStorage(video, self);
}

// The delegate binds first; if it refuses, the early return leaves allKeyFrames and the read
// parameters as they were.
Error BindToMedia(Handler& video, Media media, Handle reference, FourCc referenceType) {
  TRY(calls::BindToMedia(video.delegate, media, reference, referenceType));
  video.allKeyFrames = true;
  // The Handler's own address is the callback's context, so the Handler must neither move nor be
  // freed while the delegate can still complete a read.
  return calls::SetChunkReadParameters(video.delegate, kChunkHeaderBytes, ChunkReadCompleted, &video);
}

// Stores a zero besides refusing, so that a caller who reads the answer without checking the error
// finds a defined value.
Error UnsupportedQuery(Word, Word, Word, Word, int16_t* cleared) {
  Deliver(cleared, 0);
  return Error::kUnsupportedFeature;
}

// The delegate's answers to GetOutputWord, FindOrAddDescription and GetChunkData hold for video too.
constexpr ComponentRow<Handler> kRows[] = {
    Serves<ComponentOpen, Open>,
    Serves<ComponentClose, Close>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &Handler::SetTarget>,

    // Attachment.
    Serves<calls::BindToMedia, BindToMedia>,
    Serves<calls::AdoptTrackState, AdoptTrackState>,
    Serves<calls::PrepareForMovie, PrepareForMovie>,
    Serves<calls::SetMediaTimeScale, SetMediaTimeScale>,
    Serves<calls::SetMovieTimeScale, SetMovieTimeScale>,
    Serves<calls::TrackEdited, TrackEdited>,
    Serves<calls::SetActive, SetActive>,

    // Playing.
    Serves<calls::ServiceAtTime, ServiceAtTime>,
    Serves<calls::PrepareForTime, PrepareForTime>,
    Serves<calls::SetRate, SetRate>,
    Serves<calls::SetPlaybackTime, SetPlaybackTime>,
    Serves<calls::FlushPlayback, FlushPlayback>,
    Serves<calls::ResetPlayback, ResetPlayback>,
    Serves<calls::PreloadRange, PreloadRange>,
    Serves<calls::ReleasePreload, ReleasePreload>,
    Serves<calls::GetScheduleAheadTime, GetScheduleAheadTime>,
    Serves<calls::RecordDataHandler, RecordDataHandler>,
    Serves<calls::UnlockChunkHandle, UnlockChunkHandle>,
    Refuses<calls::GetSoundLevel>,

    // Drawing and settings.
    Serves<calls::SetDrawingTarget, SetDrawingTarget>,
    Serves<calls::SetDimensions, SetDimensions>,
    Serves<calls::SetMatrix, SetMatrix>,
    Serves<calls::SetClip, SetClip>,
    Serves<calls::SetMatte, SetMatte>,
    Serves<calls::InvalidateArea, InvalidateArea>,
    Serves<calls::SetTransferMode, SetTransferMode>,
    Serves<calls::GetTransferMode, GetTransferMode>,
    Serves<calls::IsOpaque, IsOpaque>,
    Serves<calls::SetPlayHints, SetPlayHints>,
    Serves<calls::GetPlayHints, GetPlayHints>,
    Serves<calls::CompareMedia, CompareMedia>,
    Serves<calls::CopySettingsFrom, CopySettingsFrom>,

    // The media.
    Serves<calls::ReadMediaInformation, ReadMediaInformation>,
    Serves<calls::WriteMediaInformation, WriteMediaInformation>,
    Serves<calls::DescriptionToHostOrder, DescriptionToHostOrder>,
    Serves<calls::DescriptionToFileOrder, DescriptionToFileOrder>,
    Serves<calls::AppendSampleReference, AppendSampleReference>,
    Serves<calls::AppendSampleReferences, AppendSampleReferences>,
    Serves<calls::SetSampleDescription, SetSampleDescription>,
    Serves<calls::GetStatus, GetStatus>,
    Serves<calls::GetRateEstimate, GetRateEstimate>,
    Serves<calls::GetChunkSizes, GetChunkSizes>,
    Serves<calls::HasCharacteristic, HasCharacteristic>,
    Serves<calls::GetMediaTypeName, GetMediaTypeName>,

    // Other tracks.
    Serves<calls::TrackReferencesChanged, TrackReferencesChanged>,
    Serves<calls::SetInputMap, SetInputMap>,
    Serves<calls::SetSourceSample, SetSourceSample>,
    Serves<calls::QueueSourceSample, QueueSourceSample>,
    Serves<calls::FlushSourceSamples, FlushSourceSamples>,
    Serves<calls::GetTransformation, GetTransformation>,
    Serves<calls::GetSourceRegion, GetSourceRegion>,

    // The video handler's own calls.
    Serves<video_media::GetTransferMode, GetTransferMode>,
    Serves<video_media::SetTransferMode, SetTransferMode>,
    Serves<video_media::SetKeyedValue, SetKeyedValue>,
    Serves<video_media::GetKeyedValue, GetKeyedValue>,
    Serves<video_media::ResetFrameCount, ResetFrameCount>,
    Serves<video_media::FrameRateEstimate, FrameRateEstimate>,
    Serves<video_media::GetVideoFlags, GetVideoFlags>,
    Serves<video_media::SetVideoFlags, SetVideoFlags>,
    Serves<video_media::SetVideoOption, SetVideoOption>,
    Serves<video_media::UnsupportedQuery, UnsupportedQuery>,
    Answers<video_media::Unsupported_Sel108, Error::kUnsupportedFeature>,
    Answers<video_media::Unsupported_Sel109, Error::kUnsupportedFeature>,
    Answers<video_media::Unsupported_Sel10A, Error::kUnsupportedFeature>,
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by its plain name. The
// storage arrives untyped, and the rows of the table treat it as a Handler.
extern "C" int32_t VideoComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::video_handler
