/*
 * Checks which data references a standard media handler keeps and which data handler it opens for
 * each of them. Most tests run on BareMedia, whose data handler writes a letter or a range into
 * its log for each call it notes, so the order of closing, naming, hinting and opening can be
 * compared as one string. The choice between rated handlers is seen through a shared string, which
 * has to be emptied before each choice. The last tests look up files through aliases and write the
 * media information to an atom stream.
 */
#include "fixture.h"
#include "harness/temp_files.h"
#include "hvml/aliases.h"
#include "hvml/atom_streams.h"
#include "hvml/media_layer.h"

namespace hvml {
namespace {

using namespace media_handler;

// The fixture binds the media to a reference of its own, yet the first one set here answers 1 and
// not 2, because it takes that place. The same handle under another type answers 3, so the type is
// part of what is compared.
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
  // Two more bytes after the handle do not make it another reference: it is still found at 1.
  REQUIRE(AppendBytesToHandle("\1a", elsewhere, 2) == Error::kNone);
  CHECK(indexOf(elsewhere) == 1);
  CHECK(Ask<int16_t>(CountDataReferences, media) == 3);

  Handle copy = nullptr;
  CHECK(SetDataReferenceAttributes(media, 2, kDataReferenceIsSelf) == Error::kNone);
  CHECK(Ask<uint32_t>(GetDataReference, media, 2, &copy, nullptr) == kDataReferenceIsSelf);
  CHECK(Contents(copy) == Contents(ReferenceTo(data)));
  // The copy still holds the handle from the call before, so the failing call has to clear it.
  CHECK(GetDataReference(media, 4, &copy, nullptr, nullptr) == Error::kBadDataReferenceIndex);
  CHECK(!copy);

  // Starts as true, so that the false below must have been written by the call.
  Flag equal = true;
  CHECK(CompareDataReference(media, 1, elsewhere, "othr"_cc, &equal) == Error::kNone);
  CHECK(!equal);
  CHECK(Ask<ComponentInstance>(GetDataHandler, media, 0) == source->self);
  // The third reference has a type that no data handler serves, and that alone keeps the media
  // from becoming active.
  CHECK(SetActive(media, true) == Error::kNoDataHandler);
}

// The log reads as a sequence: capitals open, small letters close, the equals sign names a
// reference, and the brackets hold the byte range with the data rate. The two samples span bytes
// 20 to 150 and hold 80 bytes in 1200 units, which at 600 units a second is 2 seconds, hence 40
// bytes a second.
TEST_CASE_FIXTURE(BareMedia, "what was open is opened again for a new reference or a new data handler") {
  Append({{100, 50, 300, 1, 0}, {20, 30, 900, 1, 0}});
  REQUIRE(SetActive(media, true) == Error::kNone);
  REQUIRE(BeginEditing(media, 1) == Error::kNone);
  CHECK(std::exchange(source->log, "") == "(20-150@40)RW");

  CHECK(SetDataReference(media, 1, ReferenceTo(data), kHandleDataReference) == Error::kNone);
  // Both ways of access are closed before the new reference is named and opened again after the
  // hints.
  CHECK(source->log == "rw=(20-150@40)RW");

  UseNewSource();
  // The new handler was never open, so its log has no closing letters.
  CHECK(std::exchange(source->log, "") == "=(20-150@40)RW");

  Append({{200, 40, 1200, 1, 0}});
  CHECK(TrackEdited(media, 0, 0) == Error::kNone);
  CHECK(SetActive(media, false) == Error::kNone);
  // The third sample makes it 120 bytes in 4 seconds, hence 30, and moves the end to 240. Only
  // reading is closed, since editing has not ended.
  CHECK(source->log == "(20-240@30)r");

  const ComponentInstance old = source->self;
  CHECK(SetDataReference(media, 1, data, "othr"_cc) == Error::kNoDataHandler);
  // The old data handler is closed even though none was found to replace it.
  CHECK(data_handler::FlushCache(old) == Error::kBadInstance);
}

std::string gOpened;

/// A data handler that claims `kOffered` for any reference, and names itself when it is opened.
template <char kName, uint32_t kOffered>
struct RatedHandler {
  static Error Open(ComponentInstance) {
    gOpened += kName;
    return Error::kNone;
  }
  // Makes the same offer whatever the reference is, so the choice depends on the ratings alone.
  static Error Rate(Handle, uint32_t* offered) {
    *offered = kOffered;
    return Error::kNone;
  }
  static constexpr ComponentRow<DerivedStorage> kRows[] = {Serves<ComponentOpen, Open>, Answers<ComponentClose>,
                                                           Answers<data_handler::SetReference>,
                                                           Serves<data_handler::RateReference, Rate>};
};

using Reader = RatedHandler<'r', kDataCanRead | kDataReadsWell>;
using Writer = RatedHandler<'w', kDataCanRead | kDataCanWrite>;
using Streamer = RatedHandler<'s', kDataCanStreamWrites>;

TEST_CASE_FIXTURE(BareMedia, "a data handler that also writes is chosen first, else one that reads") {
  // The reader would win a choice among readers: it reads well. Rating a component opens it too, so the chosen one is
  // the last opened.
  const struct {
    FourCc type;
    std::vector<Component (*)(FourCc, FourCc)> registered;
    // Zero where no registered handler is good enough.
    char chosen;
  } cases[] = {
      {"rw  "_cc, {RegisterTestComponent<Reader::kRows>, RegisterTestComponent<Writer::kRows>}, 'w'},
      {"r   "_cc, {RegisterTestComponent<Streamer::kRows>, RegisterTestComponent<Reader::kRows>}, 'r'},
      {"none"_cc, {RegisterTestComponent<Streamer::kRows>}, 0},
  };
  // Nothing unregisters the components between the cases, so each case needs a type of its own.
  for (const auto& c : cases) {
    CAPTURE(c.chosen);
    for (const auto registered : c.registered) registered(kDataHandlerType, c.type);
    gOpened.clear();
    CHECK(SetDataReference(media, 1, ReferenceTo(data), c.type) == (c.chosen ? Error::kNone : Error::kNoDataHandler));
    // Having no data handler is not an error here: the call succeeds and delivers kNone.
    const ComponentInstance chosen = Ask<ComponentInstance>(GetDataHandler, media, 1);
    if (c.chosen) CHECK(gOpened.back() == c.chosen);
    CHECK((chosen != ComponentId::kNone) == (c.chosen != 0));
  }
  CHECK(SetActive(media, true) == Error::kNoDataHandler);
}

// The folder is the first base, so it is made before the media and removed after it.
struct WithFiles : TempFolder, BareMedia {};

TEST_CASE_FIXTURE(WithFiles, "locating a reference finds its file but cannot tell whether it holds the data") {
  const TempFile present = File("present.dat", std::string("data"));
  const TempFile missing = File("missing.dat");
  Handle presentAlias = nullptr;
  Handle missingAlias = nullptr;
  REQUIRE(MakeMinimalFileAlias(&present.spec, &presentAlias) == Error::kNone);
  REQUIRE(MakeMinimalFileAlias(&missing.spec, &missingAlias) == Error::kNone);

  // A value that no call below delivers, which shows that the result is written each time.
  int16_t found = 7;
  CHECK(LocateDataReference(media, -1, presentAlias, &found) == Error::kBadDataReferenceIndex);
  CHECK(found == 1);
  CHECK(LocateDataReference(media, 0, presentAlias, &found) == Error::kUnimplemented);
  CHECK(found == 0);
  found = 7;
  // The search for the file fails before the unimplemented check of its data is reached, so the
  // error must be a different one.
  const Error lost = LocateDataReference(media, 1, missingAlias, &found);
  CHECK(Failed(lost));
  CHECK(lost != Error::kUnimplemented);
  CHECK(found == 0);
}

TEST_CASE_FIXTURE(BareMedia, "writing the media information keeps the error that its caller has met") {
  Append({{100, 50, 300, 1, 0}});
  AtomWriteStream stream{};
  REQUIRE(OpenAtomWriteStream(&stream, false, false) == Error::kNone);
  SetMediaError(Error::kInvalidMovieData);
  CHECK(WriteMediaInformation(media, &stream) == Error::kNone);
  CHECK(stream.position > 0);
  CHECK(PeekMediaError.KeepingError() == Error::kInvalidMovieData);
  // The buffer that the stream gathered its bytes in is left to the caller to release.
  ReleaseHandle(stream.buffer);
}

}  // namespace
}  // namespace hvml
