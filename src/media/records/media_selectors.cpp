// The calls about media. Those that only touch a field, or only pass a request to the handler, are served here.
#include "hvml/media_handlers.h"
#include "media/records/media.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::AskHandler;
using media::Checked;
using media::Deliver;
using media::HeaderField;
using media::MediaHeader;
using media::RecordField;

// Serves language and quality alike, through a pointer to the field. Writing the value that is
// already there does not count as a change, so the change count of the media stays put.
template <int16_t MediaHeader::*kField>
void ChangeHeaderField(Media media, int16_t value) {
  if (std::exchange((*media)->header.*kField, value) != value) media::CountMediaChange(media);
}

// Stores the duration without counting a change, unlike the setters built on ChangeHeaderField.
void SetDuration(Media media, TimeValue duration) { (*media)->header.duration = duration; }

// Reports its outcome in one of two ways. A host that passes `outcome` finds the error there and
// the media layer's own error is not set; a host that passes null has it recorded by
// SetMediaError. Success is reported the same way, and a failure also answers a null media.
Media NewMedia(Track track, FourCc type, Handle dataRef, FourCc dataRefType, Error* outcome,
               const HandlerHeader* header) {
  // A null track must be caught here, because MakeTrackMedia reads and writes through the track
  // without a test of its own.
  const Result<Media> made =
      track ? media::MakeTrackMedia(track, type, dataRef, dataRefType, header) : Error::kInvalidTrack;
  if (outcome) {
    *outcome = made.error();
  } else {
    media::SetMediaError(made.error());
  }
  return made ? *made : nullptr;
}

/// A call whose arguments, after the media, are those of the handler's.
template <auto kHandlerCall, typename... Arguments>
Error Forward(Media media, Arguments... arguments) {
  // Passes the arguments on in the order the host gave them, so it suits only calls whose
  // arguments match the handler's one for one. Calls that reorder, add or preset arguments have
  // functions of their own below.
  return AskHandler(media, kHandlerCall, arguments...);
}

/// A call that answers what the handler delivers through its last argument.
template <typename Value, auto kHandlerCall, typename... Arguments>
Value Fetch(Media media, Arguments... arguments) {
  // Zeroed first, so a handler that fails without delivering makes the answer 0. The return value
  // is taken up by the answer, which leaves SetMediaError as the way for the error to reach the
  // host.
  Value value = {};
  media::SetMediaError(AskHandler(media, kHandlerCall, arguments..., &value));
  return value;
}

// Does its own checking and reporting, because a null media must still deliver a sample of 0
// before the call is refused. The other two answers are not touched in that case.
Error TimeToSample(Media media, TimeValue time, int32_t* sample, TimeValue* sampleTime, TimeValue* duration) {
  if (!media) Deliver(sample, 0);
  TRY(media::Require(media));
  return media::Report(AskHandler(media, media_handler::SampleAtTime, time, sample, sampleTime, duration));
}

Error ReadReferences(Media media, TimeValue time, TimeValue* sampleTime, Handle description, int32_t* descriptionIndex,
                     int32_t maxRecords, int32_t* recordCount, SampleReferenceRecord* records) {
  constexpr int32_t kNoLimit = 0;
  // The handler wants the records before their count, the reverse of the host's order, and takes
  // two limits for which the host has no arguments.
  return AskHandler(media, media_handler::ReadSampleReferences, time, sampleTime, description, descriptionIndex,
                    kNoLimit, kNoLimit, maxRecords, records, recordCount);
}

// Serves SetMediaActiveRange: the value given is the second of the handler's two chunk sizes, and
// the first is passed as 0.
Error SetChunkLimit(Media media, int32_t bytes) { return AskHandler(media, media_handler::SetChunkSizes, 0, bytes); }

Error GetChunkLimit(Media media, int32_t* bytes) {
  // Asks for the second chunk size only, the one that SetChunkLimit sets.
  return AskHandler(media, media_handler::GetChunkSizes, nullptr, bytes);
}

Error DescribeDataHandler(Media media, int16_t index, FourCc* type, PString* name, FourCc* manufacturer) {
  // The answers are cleared before the handler is asked, so that one which fails or fills in only
  // some of them leaves zeros and an empty name, not what the host's variables held before.
  Deliver(type, 0);
  Deliver(manufacturer, 0);
  if (name) name->length = 0;
  return AskHandler(media, media_handler::DescribeDataHandler, index, type, name, manufacturer);
}

// Ties each host call to the function that serves it. Serve is used where a function deals with
// doubtful arguments itself: NewMedia tests its track, DisposeMediaObject ignores null,
// IsValidMedia is the test, and TimeToSample answers before it checks. Changing such a row to
// Checked would put another check in front of that behaviour. The two names in a row need not
// agree: SetMediaChunkOffset ends in SetShadowSyncPair, for example, so follow the second argument
// when tracing a call.
constexpr Row kRows[] = {
    Serve<NewTrackMedia, NewMedia>,
    Checked<AttachMediaHandler, media::AttachMediaHandler>,
    Checked<DisposeTrackMedia, media::DisposeTrackMedia>,
    Serve<DisposeMediaObject, media::DisposeMediaObject>,
    Serve<IsValidMedia, media::IsValidMedia>,
    Checked<GetMediaTrack, RecordField<&MediaRecord::track>>,
    Checked<GetMediaHandler, RecordField<&MediaRecord::handler>>,
    Checked<GetMediaHandlerDescription, media::GetMediaHandlerDescription>,

    Checked<GetMediaCreationTime, HeaderField<&MediaHeader::creationTime>>,
    Checked<GetMediaModificationTime, HeaderField<&MediaHeader::modificationTime>>,
    Checked<GetMediaTimeScale, HeaderField<&MediaHeader::timeScale>>,
    Checked<GetMediaDuration, HeaderField<&MediaHeader::duration>>,
    Checked<SetMediaDuration, SetDuration>,
    Checked<GetMediaLanguage, HeaderField<&MediaHeader::language>>,
    Checked<SetMediaLanguage, ChangeHeaderField<&MediaHeader::language>>,
    Checked<GetMediaQuality, HeaderField<&MediaHeader::quality>>,
    Checked<SetMediaQuality, ChangeHeaderField<&MediaHeader::quality>>,
    Checked<GetMediaInputMap, media::GetMediaInputMap>,
    Checked<SetMediaInputMap, media::SetMediaInputMap>,
    Checked<GetMediaPropertyAtoms, Forward<media_handler::GetPropertyAtom>>,
    Checked<SetMediaPropertyAtoms, media::SetMediaPropertyAtoms>,
    Checked<CountMediaChange, media::CountMediaChange>,
    Checked<GetMediaChangeCount, RecordField<&MediaRecord::changeCount>>,

    Checked<CountMediaSampleDescriptions, Fetch<int32_t, media_handler::CountSampleDescriptions>>,
    Checked<GetMediaSampleDescription, Forward<media_handler::GetSampleDescription>>,
    Checked<CountMediaSamples, Fetch<int32_t, media_handler::CountSamples>>,
    Checked<CountMediaSyncSamples, Fetch<int32_t, media_handler::SyncSampleCountInTable>>,
    Checked<GetMediaSampleTime, Forward<media_handler::TimeOfSample>>,
    Serve<MediaTimeToSample, TimeToSample>,
    Checked<ReadMediaSample, Forward<media_handler::ReadSample>>,
    Checked<ReadMediaSampleReference, Forward<media_handler::ReadSampleReference>>,
    Checked<ReadMediaSampleReferences, ReadReferences>,

    Checked<BeginMediaEditing, media::BeginMediaEditing>,
    Checked<EndMediaEditing, media::EndMediaEditing>,
    Checked<AddMediaSample, media::AddMediaSample>,
    Checked<AddMediaSampleReference, media::AddMediaSampleReference>,
    Checked<AddMediaSampleReferenceArray, media::AddMediaSampleReferenceArray>,
    Checked<SetMediaSampleDescription, media::SetMediaSampleDescription>,
    Checked<SetMediaActiveRange, SetChunkLimit>,
    Checked<GetMediaActiveRange, GetChunkLimit>,

    Checked<SetMediaChunkOffset, Forward<media_handler::SetShadowSyncPair>>,
    Checked<GetMediaChunkOfSample, Forward<media_handler::GetShadowSyncPair>>,
    Checked<SetMediaShadowSync, Forward<media_handler::SetShadowSync>>,
    Checked<GetMediaShadowSync, Forward<media_handler::GetShadowSync>>,
    Checked<FindMediaShadowSync, Forward<media_handler::FindShadowSync>>,

    Checked<CountMediaDataRefs, Forward<media_handler::CountDataReferences>>,
    Checked<GetMediaDataRef, Forward<media_handler::GetDataReference>>,
    Checked<SetMediaDataRef, media::SetMediaDataRef>,
    Checked<SetMediaDataRefAttributes, Forward<media_handler::SetDataReferenceAttributes>>,
    Checked<FindOrSetMediaDataRef, Forward<media_handler::FindOrSetDataReference>>,
    Checked<SetMediaSampleDataRefIndex, media::SetMediaSampleDataRefIndex>,
    Checked<GetMediaDataHandler, Fetch<ComponentInstance, media_handler::GetDataHandler>>,
    Checked<SetMediaDataHandler, media::SetMediaDataHandler>,
    Checked<DescribeMediaDataHandler, DescribeDataHandler>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; `extern` makes this one
// visible to other files, while the rows themselves stay in the unnamed namespace.
extern constexpr SelectorGroup kMediaRecordSelectors = kRows;

}  // namespace hvml
