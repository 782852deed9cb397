/*
 * Opens movie controllers and shows a movie's information, both guided by the movie's user data.
 * NewMovieController opens a component, sets it up step by step and closes it again if a step
 * fails, so that the caller gets one that is set up or none. ShowMovieInformation gathers the
 * texts and the poster, and hands them to a display component that it holds until it returns.
 */
#include "media/user_data/presentation.h"

#include "hvml/components.h"
#include "hvml/movie_controller.h"
#include "hvml/movie_pictures.h"
#include "hvml/strings.h"
#include "hvml/text_fitting.h"
#include "media/errors.h"
#include "media/layer/utilities.h"
#include "media/records/records.h"
#include "media/user_data/user_data.h"

namespace hvml::media {
namespace {

constexpr int16_t kDialogStringsId = -19103;
constexpr int16_t kInformationTitleIndex = 5;
constexpr int16_t kScriptLanguageSelector = 40;
constexpr int16_t kDefaultLanguage = 0;

ItemList ItemsOf(Movie movie) { return ItemList(UserDataItems((*movie)->userData.Get())); }

ComponentInstance OpenController(Movie movie) {
  const std::optional<UserDataItem> choice = ItemsOf(movie).Find(kUserDataControllerType, 1);
  const bool chooses = choice && choice->data.size() == sizeof(FourCc);
  const FourCc chosen = chooses ? ByteReader(choice->data).FourCc() : kStandardController;
  // The choice stored in the movie comes first, then the standard controller, then whatever opens.
  // A stored choice that is not four bytes long counts as none.
  for (const FourCc subtype : {chosen, kStandardController, kAnySubtype}) {
    const ComponentInstance controller = OpenFirstWorkingComponentOrZero(kMovieControllerType, subtype);
    if (controller != ComponentId::kNone) return controller;
  }
  return ComponentId::kNone;
}

void SetControllerFlag(ComponentInstance controller, uint32_t flag, bool on) {
  uint32_t flags = 0;
  movie_controller::PerformAction(controller, ControllerAction::kGetFlags, ToWords(&flags));
  // The flags are written as a whole, so the present ones are read first and the others carried
  // over.
  movie_controller::PerformAction(controller, ControllerAction::kSetFlags, on ? flags | flag : flags & ~flag);
}

/// The movie has no size meanwhile, so that nothing is drawn before the controller has its place.
Error AttachUnseen(ComponentInstance controller, Movie movie, Point where) {
  Rect box = {};
  const Rect empty = {};
  hvml::GetMovieBox.KeepingError(movie, &box);
  hvml::SetMovieBox.KeepingError(movie, &empty);
  const Error outcome = movie_controller::AttachMovie(controller, movie, (*movie)->port, where);
  // Put back before the outcome is returned, so that a failed attachment leaves the movie its size
  // too.
  hvml::SetMovieBox.KeepingError(movie, &box);
  return outcome;
}

Error SetUpController(ComponentInstance controller, Movie movie, const Rect* box, uint32_t flags) {
  // Set ahead of the rest so that it is in force while the movie is attached and placed.
  if (flags & kNewControllerDontInvalidate) SetControllerFlag(controller, kControllerNoInvalidate, true);
  TRY(movie_controller::SetAttached(controller, true));
  TRY(AttachUnseen(controller, movie, box->TopLeft()));
  Rect controllerBox = *box;
  TRY(movie_controller::PositionController(controller, box, &controllerBox, flags));

  // This flag is the opposite of the request: with flags of 0 the controller gets no frame and no
  // badge, but is made visible.
  SetControllerFlag(controller, kControllerNoFrame, !(flags & kNewControllerWithFrame));
  movie_controller::PerformAction(controller, ControllerAction::kSetUseBadge, (flags & kNewControllerWithBadge) != 0);
  return movie_controller::SetVisible(controller, !(flags & kNewControllerInvisible));
}

std::optional<PString> TextOf(Movie movie, FourCc type, int16_t language) {
  const std::optional<UserDataText> found = ItemsOf(movie).FindText(type, 1, language);
  return found ? std::optional(PString::From(AsText(found->text))) : std::nullopt;
}

PString InformationTitle() {
  PString title = {};
  const OwnResources resources;
  GetIndexedString(&title, kDialogStringsId, kInformationTitleIndex);
  return title;
}

}  // namespace

ComponentInstance NewMovieController(Movie movie, const Rect* box, uint32_t flags) {
  if (Failed(Report(box ? Error::kNone : Error::kBadParameter))) return ComponentId::kNone;
  const ComponentInstance controller = OpenController(movie);
  if (controller == ComponentId::kNone) return controller;

  const Error outcome = SetUpController(controller, movie, box, flags);
  if (!Failed(outcome)) return controller;
  // Detaches and closes before the error is set, so that nothing done in the cleanup can replace
  // it.
  DisposeMovieController(controller);
  SetMediaError(outcome);
  return ComponentId::kNone;
}

void DisposeMovieController(ComponentInstance controller) {
  if (controller == ComponentId::kNone) return;
  movie_controller::DetachAllMovies(controller);
  CloseInstance(controller);
}

Error ShowMovieInformation(Movie movie, void* filter, Word refCon) {
  const Owned<ComponentInstance, CloseInstance> display(
      OpenFirstWorkingComponentOrZero(kMovieInformationType, kAnySubtype));
  if (!display) return Error::kOutOfMemory;

  auto language = static_cast<int16_t>(GetScriptValue(0, kScriptLanguageSelector));
  // The name decides the language of all three texts. If it is missing in the script's language,
  // they are all looked up in language 0; a text absent from the chosen language stays empty.
  if (!TextOf(movie, kUserDataName, language)) language = kDefaultLanguage;
  const PString name = TextOf(movie, kUserDataName, language).value_or(PString{});
  const PString rights = TextOf(movie, kUserDataRightsNotice, language).value_or(PString{});
  const std::optional<PString> information = TextOf(movie, kUserDataInformation, language);
  const PString description = information.value_or(PString{});
  const PString title = InformationTitle();
  const OwnedHandleTo<PictureRecord> poster(hvml::GetMoviePosterPicture.KeepingError(movie));

  DisplayMovieInformation(display.Get(), poster.Get(), &name, &rights, &description, &title, filter, refCon);
  // The display has been called by now, even when this reports that the information text is
  // missing.
  return information ? Error::kNone : Error::kNoSuchUserData;
}

}  // namespace hvml::media
