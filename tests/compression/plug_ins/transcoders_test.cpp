// Transcoders, with stand-ins registered by the test.
#include "hvml/transcoders.h"

#include "harness/host.h"
#include "hvml/codec_search.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

// The fixture's description carries this type and the components below register it as their
// subtype, which is how a lookup by source type reaches them.
constexpr FourCc kOddType = "odd "_cc;

/// Makes images of its manufacturer's type of those of its subtype, keeping the name it is given.
template <Error kOpenResult, Error kBeginResult = Error::kNone>
struct StandIn {
  // The result is a new handle, which the fixture releases through made. A failing kBeginResult
  // returns before the allocation, so a refused caller gets nothing to release.
  static Error Begin(ImageDescriptionHandle source, ImageDescriptionHandle* description, const uint8_t*, int32_t) {
    if (Failed(kBeginResult)) return kBeginResult;
    *description = AllocateHandle(sizeof **source).As<ImageDescription>();
    ***description = **source;
    (**description)->codecType = "rle "_cc;
    return Error::kNone;
  }
  // The frame points into the caller's own bytes, one past the start: four bytes at data give data
  // + 1 and a size of 3. Nothing is allocated, so disposing of a frame has nothing to do but
  // answer 0.
  static Error Transcode(const uint8_t* data, int32_t size, uint8_t** frame, int32_t* frameSize) {
    *frame = const_cast<uint8_t*>(data) + 1;
    *frameSize = size - 1;
    return Error::kNone;
  }

  static constexpr ComponentRow<StandIn> kRows[] = {
      Answers<ComponentOpen, kOpenResult>,
      Answers<ComponentClose, 0>,
      Serves<transcoding::BeginTranscode, &StandIn::Begin>,
      Serves<transcoding::TranscodeData, &StandIn::Transcode>,
      Answers<transcoding::DisposeTranscodedData, 0>,
      Answers<transcoding::EndTranscode, 0>,
  };

  // The returned component lets a test count its open instances.
  static Component Register(FourCc target) {
    const ComponentKey key = {kTranscoderComponentType, kOddType, target};
    return RegisterComponentEntry(&key, ComponentTable<kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  }
};

// The destructor releases the descriptions but does not close the transcoder, so a test that opens
// one has to close it.
struct Transcoding : Started {
  ImageDescriptionHandle source = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  ImageDescriptionHandle made = nullptr;
  Transcoder transcoder = nullptr;
  const uint8_t data[4] = {1, 2, 3, 4};

  Transcoding() {
    **source = {.descriptionSize = sizeof(ImageDescription), .codecType = kOddType};
    (*source)->name = BoundedPString<31>::From("Odd");
  }
  ~Transcoding() {
    ReleaseHandle(source);
    if (made) ReleaseHandle(made);
  }

  Error Open(FourCc wanted) { return OpenTranscoder(&transcoder, source, wanted, &made, data, sizeof data); }
};

TEST_CASE_FIXTURE(Transcoding, "a transcoder is found for a type that can be decompressed, and renames the images") {
  CHECK(Open(0) == Error::kNoSuchHandler);
  // A decompressor of the target must exist for a transcoder to be chosen without a wanted type.
  StandIn<Error::kNone>::Register("none"_cc);
  CHECK(Open(0) == Error::kNoSuchHandler);
  // Now a component is found but will not open, so the error changes from kNoSuchHandler to
  // kCannotOpenHandler.
  StandIn<Error::kFailed>::Register("rle "_cc);
  CHECK(Open(0) == Error::kCannotOpenHandler);
  CHECK(Open("rle "_cc) == Error::kCannotOpenHandler);
  CHECK((transcoder == nullptr && made == nullptr));

  // The failing component is still registered, so success here means that the good one is reached
  // in spite of it.
  const Component good = StandIn<Error::kNone>::Register("rle "_cc);
  REQUIRE(Open(0) == Error::kNone);
  CHECK((*made)->codecType == "rle "_cc);
  CodecInfoRecord info;
  REQUIRE(CodecInfoFromCache(kFirstCodec, "rle "_cc, false, &info) == Error::kNone);
  // Begin copies the name "Odd", so the names agree only if opening the transcoder replaces it
  // with the codec's.
  CHECK((*made)->name.View() == info.codecName.View());

  uint8_t* frame = nullptr;
  int32_t frameSize = 0;
  CHECK(TranscodeFrame(transcoder, data, sizeof data, &frame, &frameSize) == Error::kNone);
  CHECK((frame == data + 1 && frameSize == 3));
  CHECK(ReleaseTranscodedFrame(transcoder, frame) == Error::kNone);
  CHECK(OpenInstanceCount(good) == 1);
  CHECK(CloseTranscoder(transcoder) == Error::kNone);
  CHECK(OpenInstanceCount(good) == 0);
}

TEST_CASE_FIXTURE(Transcoding, "a transcoder that cannot begin is closed, and the calls want their arguments") {
  const Component refusing = StandIn<Error::kNone, Error::kInputOutput>::Register("rle "_cc);
  // The component's own error comes back here, unlike a failed open, which is reported as
  // kCannotOpenHandler.
  CHECK(Open("rle "_cc) == Error::kInputOutput);
  // The instance was opened before Begin refused; a count of zero shows that it did not stay open.
  CHECK(OpenInstanceCount(refusing) == 0);

  CHECK(OpenTranscoder(nullptr, source, 0, &made, data, sizeof data) == Error::kBadParameter);
  CHECK(OpenTranscoder(&transcoder, source, 0, nullptr, data, sizeof data) == Error::kBadParameter);
  CHECK(CloseTranscoder(nullptr) == Error::kBadParameter);
  uint8_t* frame = nullptr;
  int32_t frameSize = 0;
  CHECK(TranscodeFrame(nullptr, data, sizeof data, &frame, &frameSize) == Error::kBadParameter);
  CHECK(ReleaseTranscodedFrame(nullptr, frame) == Error::kBadParameter);
}

}  // namespace
}  // namespace hvml
