/*
 * Connects the sprite handler to the component calls. The dispatcher looks each call up in kRows
 * and runs the function named there with the handler's storage. Opening creates that storage and a
 * generic media handler as delegate, and DerivedInitialize then copies the track's state into it,
 * which rendering relies on. The functions here mostly set or report state, and leave the work on
 * samples, inputs, sprites and stage to their own modules.
 */
#include "components/common/media_type_names.h"
#include "components/sprite/inputs.h"
#include "components/sprite/samples.h"
#include "components/sprite/slots.h"
#include "components/sprite/stage.h"
#include "hvml/component_table.h"
#include "hvml/media.h"
#include "hvml/media_handler_types.h"

namespace hvml::sprite_handler {
namespace {

namespace calls = media_handler;

constexpr int32_t kVersion = 0x00020004;
constexpr size_t kDescriptionWords = 3;

Error Open(ComponentInstance self) {
  Handler* handler = NewStorage<Handler>(self);
  return handler ? handler->OpenDelegate(kMediaHandlerType, kGenericMediaType) : Error::kOutOfMemory;
}

Error Close(Handler& handler, ComponentInstance self) {
  // The inputs take the stage with them, so no sprite is left to show a feed's pixels or a
  // sample's images when those go. The storage that holds them all is closed last.
  DisposeInputs(handler);
  DropSamples(handler);
  return CloseStorage(handler, self);
}

// Works for any media handler, so that DerivedCompare can ask both sides in the same way.
MediaProperties PropertiesOf(ComponentInstance mediaHandler) {
  OwnedHandle atoms;
  calls::GetPropertyAtom(mediaHandler, atoms.Out());
  return ReadMediaProperties(AtomTree(BytesOf(atoms.Get())));
}

Error PropertyAtomChanged(Handler& handler) {
  // The properties are asked of the target and not of the delegate, so a component that is set as
  // target has its say in them.
  handler.properties = PropertiesOf(handler.target);
  DisposeStage(handler);
  return Error::kNone;
}

Error DerivedInitialize(Handler& handler, const TrackStateRecord* state) {
  constexpr uint32_t kCapabilities = kMediaDraws | kMediaClipsItself | kMediaIgnoresSamples | kMediaAlwaysRenders;
  TRY(calls::DerivedInitialize(handler.delegate, state));
  // Sprites and samples from an earlier initialization must not outlast the state that they were
  // made for.
  DropSamples(handler);
  handler.movie = state->movie;
  handler.track = state->track;
  handler.width = state->width;
  handler.height = state->height;
  handler.matrix = state->displayMatrix;
  handler.port = state->world;
  handler.inputMap = state->inputMap;
  TRY(PropertyAtomChanged(handler));
  return calls::SetCapabilities(handler.delegate, kCapabilities, kCapabilities);
}

Error DerivedRender(Handler& handler, TimeValue mediaTime, uint32_t flags, uint32_t* answers,
                    const TimeRecord* /*baseTime*/) {
  TRY(TakeOnSamples(handler, mediaTime));
  // No sample is in force when the time is kNoTime, or when the first key frame has no
  // decompressor. Both count as success and draw nothing.
  return handler.sampleInForce != 0 ? DrawStage(handler, flags, answers) : Error::kNone;
}

Error DerivedCompare(const Handler& handler, Flag* equal, Media /*other*/, ComponentInstance otherHandler) {
  // Both sides are read afresh, and the stored properties are not used. The other media itself
  // plays no part.
  Deliver(equal, PropertiesOf(otherHandler) == PropertiesOf(handler.target));
  return Error::kNone;
}

Error TrackReferencesUpdated(Handler& handler) {
  // A record reads its type and target from the input map only when it is made. Disposing the
  // records makes the next data for each ID read the map again, but also forgets the values they
  // held.
  DisposeInputs(handler);
  return Error::kNone;
}

Error SetInputMapReference(Handler& handler, Handle inputMap) {
  // The map is only referred to here, and the old one is not disposed.
  handler.inputMap = inputMap;
  return TrackReferencesUpdated(handler);
}

Error HasCharacteristic(const Handler& handler, FourCc characteristic, Flag* has) {
  if (characteristic != kLinksCharacteristic) return calls::HasCharacteristic(handler.delegate, characteristic, has);
  // Links are promised for the handler as a whole, even if no image of the present key frame has
  // one.
  Deliver(has, true);
  return Error::kNone;
}

Error GetMediaTypeName(const Handler& handler, PString* name, uint32_t /*flags*/, int32_t* language) {
  return ReadMediaTypeName(handler.self, MediaTypeName::kSprite, name, language);
}

Error SwapDescription(Handle description) {
  // Swapping bytes undoes itself, so one function serves both directions: 0x00000001 becomes
  // 0x01000000 and the same step turns it back.
  atom_samples::SwapDescriptionWords(BytesOf(description), kDescriptionWords);
  return Error::kNone;
}

/// A showing of the sprites that failed, until they are shown.
Error DerivedGetStatus(const Handler& handler, int32_t* status) {
  Deliver(status, Widen(handler.stage.failure));
  return Error::kNone;
}

Error GetOverrideSampleNumber(const Handler& handler, int32_t* sample) {
  // This is the last sample applied, or 0 without sprites. It can lag behind the sample at the
  // present time if that one's decompressor could not be opened.
  Deliver(sample, handler.sampleInForce);
  return Error::kNone;
}

// A function must match the parameters of the call in its row. Those that take a Handler need
// storage, which exists only after Open.
constexpr ComponentRow<Handler> kRows[] = {
    Serves<ComponentOpen, Open>,
    Serves<ComponentClose, Close>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &Handler::SetTarget>,

    Serves<calls::DerivedInitialize, DerivedInitialize>,
    Serves<calls::DerivedRender, DerivedRender>,
    Serves<calls::DerivedGetStatus, DerivedGetStatus>,
    Serves<calls::DerivedSetDrawingTarget, DerivedSetDrawingTarget>,
    Serves<calls::DerivedSetDimensions, DerivedSetDimensions>,
    Serves<calls::DerivedSetClip, DerivedSetClip>,
    Serves<calls::DerivedSetMatrix, DerivedSetMatrix>,
    Serves<calls::DerivedSetPlayHints, DerivedSetPlayHints>,
    Serves<calls::DerivedInvalidateArea, DerivedInvalidateArea>,
    Serves<calls::DerivedCompare, DerivedCompare>,
    Serves<calls::PropertyAtomChanged, PropertyAtomChanged>,
    Serves<calls::TrackReferencesUpdated, TrackReferencesUpdated>,
    Serves<calls::SetInputMapReference, SetInputMapReference>,
    Serves<calls::SetSourceSample, SetSourceSample>,
    Serves<calls::HasCharacteristic, HasCharacteristic>,
    Serves<calls::GetMediaTypeName, GetMediaTypeName>,
    Serves<calls::GetLinkAt, GetLinkAt>,
    Serves<calls::SwapDescriptionToHost, SwapDescription>,
    Serves<calls::SwapDescriptionToFile, SwapDescription>,
    Refuses<calls::SourceRegionChanged>,

    Serves<sprite_media::SetSpriteProperty, SetSpriteProperty>,
    Serves<sprite_media::GetSpriteProperty, GetSpriteProperty>,
    Serves<sprite_media::SpriteAtPoint, SpriteAtPoint>,
    Serves<sprite_media::CountSprites, CountSprites>,
    Serves<sprite_media::CountImages, CountImages>,
    Serves<sprite_media::GetImageDescription, GetImageDescription>,
    Serves<sprite_media::GetOverrideSampleNumber, GetOverrideSampleNumber>,
    Serves<sprite_media::GetImageAtomPath, GetImageAtomPath>,
};

}  // namespace

extern "C" int32_t SpriteComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::sprite_handler
