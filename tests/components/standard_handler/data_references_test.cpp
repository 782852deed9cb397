#include "fixture.h"

namespace hvml {
namespace {

using namespace media_handler;

TEST_CASE_FIXTURE(BareMedia,
                  "the first reference set for a new media replaces its own; later ones are found or added") {
  const Handle elsewhere = ReferenceTo(AllocateHandle(1));
  const auto indexOf = [&](Handle reference, FourCc type = kHandleDataReference) {
    int16_t index = 0;
    CHECK(FindOrSetDataReference(media, &index, reference, type) == Error::kNone);
    return index;
  };
  CHECK(indexOf(elsewhere) == 1);
  CHECK(indexOf(ReferenceTo(data)) == 2);
  CHECK(indexOf(elsewhere, "othr"_cc) == 3);
  REQUIRE(AppendBytesToHandle("\1a", elsewhere, 2) == Error::kNone);
  CHECK(indexOf(elsewhere) == 1);
  CHECK(Ask<int16_t>(CountDataReferences, media) == 3);

  Handle copy = nullptr;
  CHECK(SetDataReferenceAttributes(media, 2, kDataReferenceIsSelf) == Error::kNone);
  CHECK(Ask<uint32_t>(GetDataReference, media, 2, &copy, nullptr) == kDataReferenceIsSelf);
  CHECK(Contents(copy) == Contents(ReferenceTo(data)));
  CHECK(GetDataReference(media, 4, &copy, nullptr, nullptr) == Error::kBadDataReferenceIndex);
  CHECK(!copy);

  Flag equal = true;
  CHECK(CompareDataReference(media, 1, elsewhere, "othr"_cc, &equal) == Error::kNone);
  CHECK(!equal);
  CHECK(Ask<ComponentInstance>(GetDataHandler, media, 0) == source->self);
  CHECK(SetActive(media, true) == Error::kNoDataHandler);
}

TEST_CASE_FIXTURE(BareMedia, "what was open is opened again for a new reference or a new data handler") {
  Append({{100, 50, 300, 1, 0}, {20, 30, 900, 1, 0}});
  REQUIRE(SetActive(media, true) == Error::kNone);
  REQUIRE(BeginEditing(media, 1) == Error::kNone);
  CHECK(std::exchange(source->log, "") == "(20-150@40)RW");

  CHECK(SetDataReference(media, 1, ReferenceTo(data), kHandleDataReference) == Error::kNone);
  CHECK(source->log == "rw=(20-150@40)RW");

  UseNewSource();
  CHECK(std::exchange(source->log, "") == "=(20-150@40)RW");

  Append({{200, 40, 1200, 1, 0}});
  CHECK(TrackEdited(media, 0, 0) == Error::kNone);
  CHECK(SetActive(media, false) == Error::kNone);
  CHECK(source->log == "(20-240@30)r");

  const ComponentInstance old = source->self;
  CHECK(SetDataReference(media, 1, data, "othr"_cc) == Error::kNoDataHandler);
  CHECK(data_handler::FlushCache(old) == Error::kBadInstance);
}

}  // namespace
}  // namespace hvml
