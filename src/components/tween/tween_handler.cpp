// The tween media handler. Each sample holds tweens that last as long as it does; their values go to the inputs of the
// tracks that name this one as their source.
#include "components/common/atom_samples.h"
#include "components/common/input_map.h"
#include "components/common/media_type_names.h"
#include "components/common/receivers.h"
#include "components/common/sample_decompressor.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/media.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/tracks.h"
#include "hvml/tweens.h"

namespace hvml {
namespace {

constexpr int32_t kVersion = 0x00020001;
constexpr size_t kDescriptionWords = 2;

// One input that this track drives. Forward gets a pointer to it as the refCon of the run, and so
// knows where a value has to go.
struct DrivenInput {
  ComponentInstance handler;
  int32_t input;
  AtomId tweenId;
  Tween tween;  ///< Null while the sample has none for it.
};

// TweenRun calls this with the value it has worked out. The value goes on unchanged to the
// receiver's handler, and that handler's error goes back to the tween.
Error Forward(TweenRunRecord* run, void* value, int32_t size, int32_t descriptionIndex, Handle description,
              const CompletionRecord* completion, Word extra1, Word extra2) {
  const DrivenInput& driven = *static_cast<const DrivenInput*>(run->refCon);
  return media_handler::SetSourceSample(driven.handler, driven.input, descriptionIndex, description, value, size,
                                        completion, extra1, extra2);
}

// Two things change independently here: the list of driven inputs, which follows the track
// references, and the current sample, which follows the time. The tweens depend on both, so they
// are disposed of and made anew whenever either changes.
class TweenHandler : public DerivedStorage {
 public:
  static Error Open(ComponentInstance self) {
    TweenHandler* handler = NewStorage<TweenHandler>(self);
    return handler ? handler->OpenDelegate(kMediaHandlerType, kGenericMediaType) : Error::kOutOfMemory;
  }

  // The list holds bare Tween pointers that nothing else frees. The body runs before the members
  // are destroyed, so the sample still exists while its tweens go.
  ~TweenHandler() { DisposeTweens(); }

  Error Initialize(const TrackStateRecord* state) {
    constexpr uint32_t kCapabilities = kMediaIgnoresSamples | kMediaAlwaysRenders | kMediaFeedsTracksItself;
    movie_ = state->movie;
    track_ = state->track;
    media_ = state->media;
    // The same bits serve as value and as mask, so just these capabilities are touched.
    return media_handler::SetCapabilities(delegate, kCapabilities, kCapabilities);
  }

  // Activation needs no work: without a sample, the next Render loads one.
  Error SetActive(bool active) {
    if (!active) DropSample();
    return Error::kNone;
  }

  Error TrackReferencesUpdated() {
    // The tweens must go before the list is cleared, since the list has the only pointers to them.
    DisposeTweens();
    driven_.Clear();
    // Lets the next Render send values even if the time has not moved, as the new inputs have had
    // none yet.
    sentTime_ = kNoTime;
    // The error is held back until the end, so inputs found before a failure still get their
    // tweens.
    const Error error = FindDrivenInputs();
    if (sample_) MakeTweens();
    SetTrackDrawFirst.KeepingError(track_, !driven_.empty());
    return error;
  }

  Error Render(TimeValue time, uint32_t flags, uint32_t* /*answers*/, const TimeRecord* /*baseTime*/) {
    // A mere query must leave the sample and the sent time as they are.
    if (flags & kServiceQueryOnly) return Error::kNone;
    if (time == kNoTime || driven_.empty()) {
      // The inputs have to be ended first: DropSample disposes of the tweens and resets the sent
      // time, and EndInputs looks at both.
      EndInputs();
      DropSample();
      return Error::kNone;
    }
    if (time == sentTime_) return Error::kNone;
    // With a start of 600 and a duration of 300, time 899 still belongs to the sample and 900
    // loads another. Subtracting the start avoids a sum of start and duration that could overflow.
    if (!sample_ || time < sampleStart_ || time - sampleStart_ >= sampleDuration_) TRY(LoadSampleAt(time));
    // Set before sending, so a failed send is not repeated for the same time. A failed load
    // returns earlier with the sent time at kNoTime, and is tried again.
    sentTime_ = time;
    return SendValues(time - sampleStart_);
  }

  Error GetMediaTypeName(PString* name, uint32_t /*flags*/, int32_t* language) const {
    return ReadMediaTypeName(self, MediaTypeName::kTween, name, language);
  }

  // Serves both directions, since swapping the bytes twice restores them.
  static Error SwapDescription(Handle description) {
    atom_samples::SwapDescriptionWords(BytesOf(description), kDescriptionWords);
    return Error::kNone;
  }

 private:
  Error FindDrivenInputs() {
    for (const inputs::Receiver& receiver : TRY(inputs::FindReceivers(movie_, track_))) {
      OwnedHandle map;
      // A receiver whose input map cannot be had is passed over; running out of memory in the list
      // ends the search.
      if (!Failed(GetMediaInputMap.KeepingError(receiver.media, map.Out()))) TRY(AddInputsOf(receiver, map.Get()));
    }
    return Error::kNone;
  }

  /// A reference without an input of its own stands for all the inputs with negative IDs that name a tween.
  Error AddInputsOf(const inputs::Receiver& receiver, AtomContainer map) {
    constexpr AtomId kUsualTweenId = 1;
    if (const AtomRef atom = inputs::FindInput(map, receiver.input)) {
      return Add(receiver.handler, receiver.input, inputs::ReadInputWordOr(map, atom, kInputTweenAtom, kUsualTweenId));
    }
    AtomId id = 0;
    // Indexes start at 1 and the loop ends at the first one without an atom. The call in the
    // condition also fills in the ID that the body tests.
    for (int32_t index = 1;
         const AtomRef atom = FindChildAtomByIndex.KeepingError(map, kRootAtom, kInputAtom, index, &id); ++index) {
      // In a map with inputs 2, -3 and -5, of which -5 names no tween, only -3 is added.
      if (id < 0) TRY(Add(receiver.handler, id, inputs::ReadInputWord(map, atom, kInputTweenAtom)));
    }
    return Error::kNone;
  }

  Error Add(ComponentInstance handler, int32_t input, const Result<uint32_t>& tweenId) {
    // An input without a tween ID is simply not driven, which is no failure.
    if (!tweenId) return Error::kNone;
    return driven_.Push({handler, input, static_cast<AtomId>(*tweenId), nullptr}) ? Error::kNone : Error::kOutOfMemory;
  }

  // On failure sample_ stays null, so the next Render loads again whatever start and duration were
  // written meanwhile.
  Error LoadSampleAt(TimeValue time) {
    DropSample();
    OwnedHandle sample(AllocateHandle(0));
    const OwnedHandle description(AllocateHandle(0));
    if (!sample || !description) return Error::kOutOfMemory;
    int32_t size = 0;
    TRY(ReadMediaSample.KeepingError(media_, sample.Get(), 0, &size, time, &sampleStart_, &sampleDuration_,
                                     description.Get(), nullptr, 1, nullptr, nullptr));
    // BytesOf goes by the size of the handle, so the handle must be cut to the bytes actually
    // read.
    TRY(TryResizeHandle(sample.Get(), size));

    if (const FourCc subtype = atom_samples::DecompressorOf(BytesOf(description.Get()))) {
      atom_samples::SampleDecompressor decompressor;
      TRY(decompressor.Open(subtype));
      sample = TRY(decompressor.Decompress(BytesOf(sample.Get())));
    }
    // Checked after any decompression and before it is stored, so sample_ never holds atoms that
    // failed the check.
    TRY(atom_samples::Check(BytesOf(sample.Get())));
    sample_ = std::move(sample);
    MakeTweens();
    return Error::kNone;
  }

  // Expects a sample and an input list whose tweens are all null, since existing pointers would be
  // overwritten. An input whose tween is missing or cannot be created keeps null, and gets nothing
  // from this sample.
  void MakeTweens() {
    for (DrivenInput& driven : driven_) {
      const AtomRef atom =
          FindChildAtomByID.KeepingError(sample_.Get(), kRootAtom, kTweenAtom, driven.tweenId, nullptr);
      if (atom != 0) TweenCreate.KeepingError(&driven.tween, sample_.Get(), atom, sampleDuration_);
    }
  }

  // Each pointer is nulled as its tween goes, so calling this twice does no harm.
  void DisposeTweens() {
    for (DrivenInput& driven : driven_) {
      if (driven.tween) TweenDispose.KeepingError(std::exchange(driven.tween, nullptr));
    }
  }

  void DropSample() {
    DisposeTweens();
    sample_.Reset();
    sentTime_ = kNoTime;
  }

  /// Answers the last failure.
  Error SendValues(TimeValue timeInSample) {
    // Keeps the sample's block from moving while the tweens made from it run.
    const HandleLock lock(sample_.Get());
    Error outcome = Error::kNone;
    for (DrivenInput& driven : driven_) {
      if (!driven.tween) continue;
      TweenRunRecord run = {.refCon = &driven};
      const Error error = TweenRun.KeepingError(driven.tween, timeInSample, nullptr, nullptr, Forward, &run);
      // One failing input does not keep the others from their values.
      if (Failed(error)) outcome = error;
    }
    return outcome;
  }

  // An empty sample tells a receiver that no more values come. If nothing was sent since the
  // sample was loaded, there is nothing to end.
  void EndInputs() const {
    constexpr int32_t kDescriptionIndex = 1;
    if (sentTime_ == kNoTime) return;
    for (const DrivenInput& driven : driven_) {
      if (!driven.tween) continue;
      media_handler::SetSourceSample(driven.handler, driven.input, kDescriptionIndex, nullptr, nullptr, 0, nullptr, 0,
                                     0);
    }
  }

  Movie movie_ = nullptr;
  Track track_ = nullptr;
  Media media_ = nullptr;
  Buffer<DrivenInput> driven_;
  // The time whose values went out last, or kNoTime if the next Render has to send in any case.
  TimeValue sentTime_ = kNoTime;

  OwnedHandle sample_;
  // Start and duration mean something only while sample_ is held.
  TimeValue sampleStart_ = 0;
  TimeValue sampleDuration_ = 0;
};

constexpr ComponentRow<TweenHandler> kRows[] = {
    Serves<ComponentOpen, &TweenHandler::Open>,
    Serves<ComponentClose, CloseStorage<TweenHandler>>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &TweenHandler::SetTarget>,
    Serves<media_handler::DerivedInitialize, &TweenHandler::Initialize>,
    Serves<media_handler::DerivedRender, &TweenHandler::Render>,
    Serves<media_handler::DerivedSetActive, &TweenHandler::SetActive>,
    Serves<media_handler::TrackReferencesUpdated, &TweenHandler::TrackReferencesUpdated>,
    Serves<media_handler::GetMediaTypeName, &TweenHandler::GetMediaTypeName>,
    Serves<media_handler::SwapDescriptionToHost, &TweenHandler::SwapDescription>,
    Serves<media_handler::SwapDescriptionToFile, &TweenHandler::SwapDescription>,
};

}  // namespace

extern "C" int32_t TweenComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml
