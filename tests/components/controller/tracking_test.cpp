#include "fixture.h"
#include "hvml/user_data.h"

namespace hvml {
namespace {

constexpr Point kFarAway = PointAt(150, 190);

/// Stands in for the handler of a track that can be heard and carries links.
struct TalkingHandler : DerivedStorage {
  static constexpr FourCc kType = "talk"_cc;

  static Error Open(ComponentInstance self) {
    TalkingHandler* handler = NewStorage<TalkingHandler>(self);
    return handler ? handler->OpenDelegate(kMediaHandlerType, kVideoMediaType) : Error::kOutOfMemory;
  }

  static Error Has(FourCc characteristic, Flag* has) {
    *has = characteristic == kAudibleCharacteristic || characteristic == "urll"_cc;
    return Error::kNone;
  }
};

constexpr ComponentRow<TalkingHandler> kTalkingRows[] = {
    Serves<ComponentOpen, TalkingHandler::Open>,
    Serves<ComponentClose, CloseStorage<TalkingHandler>>,
    Serves<media_handler::HasCharacteristic, TalkingHandler::Has>,
};

Track AddEmptyTrack(Movie movie, FourCc type) {
  const OwnedHandle reference(AllocateClearedHandle(sizeof(Handle)));
  const Track track = NewMovieTrackSized(movie, 0, 0, kFullVolume);
  REQUIRE(NewTrackMediaChecked(track, type, kDefaultMovieTimeScale, reference.Get(), kHandleDataReference));
  return track;
}

struct Talking : Controlled {
  Talking() {
    RegisterTestComponent<kTalkingRows>(kMediaHandlerType, TalkingHandler::kType);
    AddEmptyTrack(movie, TalkingHandler::kType);
    mc::MovieChanged(controller, movie);
    mc::Draw(controller, window.Port());
  }
};

struct ChapterSample {
  std::string_view text;
  TimeValue duration;
};

void AddChapterTrack(const NumberedMovie& movie, TimeScale scale, std::initializer_list<ChapterSample> chapters) {
  const Track track = AddEmptyTrack(movie, kVideoMediaType);
  SetTrackEnabled(track, false);
  const Media media = GetTrackMedia(track);
  SetMediaTimeScale(media, scale);
  const OwnedHandle description(AllocateHandle(0));
  Must(GetMediaSampleDescription(movie.MediaAt(), 1, description.Get()));
  Must(BeginMediaEditing(media));
  TimeValue total = 0;
  for (const auto& [text, duration] : chapters) {
    OwnedHandle sample;
    Must(HandleFromBytes(text.data(), sample.Out(), text.size()));
    Must(AddMediaSample(media, sample.Get(), 0, text.size(), duration, description.Get(), 1, 0, nullptr));
    total += duration;
  }
  Must(EndMediaEditing(media));
  Must(InsertMediaIntoTrack(track, 0, 0, total, kFixedOne));
  Must(AddTrackReference(movie.TrackAt(), track, "chap"_cc, nullptr));
}

/// Three chapters of ten frames. The last claims a longer name than its sample holds.
void AddChapters(const NumberedMovie& movie) {
  using namespace std::literals;
  AddChapterTrack(
      movie, kDefaultMovieTimeScale,
      {{"\0\7Opening"sv, kDuration / 3}, {"\0\6Middle"sv, kDuration / 3}, {"\1\54Finale"sv, kDuration / 3}});
}

TEST_CASE_FIXTURE(Controlled, "the chapter menu goes to a chapter, or back if it is dismissed") {
  const int sliderWidth = Ask<Rect>(Action::kGetTimeSliderRect).Width();
  AddChapters(movie);
  GoTo(3);
  mc::MovieChanged(controller, movie);
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect).Width() < sliderWidth - 30);

  constexpr Point kField = PointAt(280, 108);
  constexpr Point kSecondItem = PointAt(280, 121);
  Drag({kField, kSecondItem, kFarAway});
  CHECK(Frame() == 3);
  Drag({kField, kSecondItem}, kShiftModifier);
  CHECK(FrameShown() == 10);
  CHECK(Selected() == std::pair(10, 10));
}

TEST_CASE_FIXTURE(Controlled, "a detached movie's chapters go with it") {
  const int sliderWidth = Ask<Rect>(Action::kGetTimeSliderRect).Width();
  {
    NumberedMovie chaptered{{.count = kFrames}};
    AddChapters(chaptered);
    mc::AttachMovie(controller, chaptered, window.Port(), PointAt(kMovieBox.left, kMovieBox.top));
    REQUIRE(Ask<Rect>(Action::kGetTimeSliderRect).Width() < sliderWidth);
    mc::DetachMovie(controller, nullptr);
  }
  // Nothing may reach the disposed movie's chapter track from here on.
  mc::SetBoundsRect(controller, &kBar);
  mc::Draw(controller, window.Port());
  mc::Idle(controller);
  mc::AttachMovie(controller, movie, window.Port(), PointAt(kMovieBox.left, kMovieBox.top));
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect).Width() == sliderWidth);
}

}  // namespace
}  // namespace hvml
