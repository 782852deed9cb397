/*
 * Calls the handle data handler directly, with no media above it. Each test starts with a handler
 * that has no reference yet and decides itself what it names: nothing, a live handle or a stale
 * one. Reads report through a completion routine as well as through their result, and both are
 * compared.
 */
#include "fixture.h"

namespace hvml {
namespace {

using namespace data_handler;

struct HandleData : Started {
  const ComponentInstance handler = OpenFirstWorkingComponentOrZero(kDataHandlerType, kHandleDataReference);
  const Handle data = HandleOf(Pattern(0, 10));
  /// As a reference stored by another run would hold.
  const Handle stale = ReferenceTo(FromWords<Handle>(0x1234));
  ~HandleData() { CHECK(CloseInstance(handler) == Error::kNone); }

  // The second argument is the reference constant of the read, here the place where the outcome
  // goes.
  static void Note(void*, void* noted, Error outcome) { *static_cast<Error*>(noted) = outcome; }
};

TEST_CASE_FIXTURE(HandleData, "a read of a handle delivers what there is") {
  Bytes buffer(4, 0xEE);
  const auto read = [&](int32_t offset) {
    Error noted = Error::kFailed;
    const Error error = ScheduleRead(handler, buffer.data(), offset, 4, &noted, nullptr, Note);
    CHECK(noted == error);
    return error;
  };
  CHECK(read(0) == Error::kFileNotFound);
  REQUIRE(SetReference(handler, ReferenceTo(data)) == Error::kNone);
  CHECK(read(10) == Error::kEndOfFile);
  // Only bytes 8 and 9 exist. They are delivered in spite of the error, and the rest of the buffer
  // keeps its marker.
  CHECK(read(8) == Error::kEndOfFile);
  CHECK(buffer == Bytes{8, 9, 0xEE, 0xEE});
  CHECK(read(6) == Error::kNone);
  CHECK(buffer == Pattern(6, 4));
  // Four bytes placed from position 1 would need a handle of five.
  CHECK(ReadAt(handler, AllocateHandle(4), 1, 0, 4) == Error::kBadParameter);

  for (const auto& [offset, size] : {std::pair{-1, 4}, {0, -1}}) {
    Error noted = Error::kFailed;
    CHECK(ScheduleRead(handler, buffer.data(), offset, size, &noted, nullptr, Note) == Error::kBadParameter);
    // Bad arguments are refused before the read begins, so the completion routine is not called.
    CHECK(noted == Error::kFailed);
  }
}

TEST_CASE_FIXTURE(HandleData, "without a handle the handler makes one, which it keeps until another is named") {
  CHECK(WriteAt(handler, "a", 0, 1, nullptr, nullptr) == Error::kNullHandle);
  int32_t offset = -1;
  // Takes two bytes from position 3 of the data, which land at offset 0 of the handle made for
  // them.
  CHECK(AppendData(handler, data, 3, &offset, 2) == Error::kNone);
  CHECK(offset == 0);
  // Writing past the end grows the handle and fills the gap with zeros, hence 3, 4, 0, 0, 7 below.
  CHECK(WriteAt(handler, "\7", 4, 1, nullptr, nullptr) == Error::kNone);

  const auto reference = Ask<Handle>(GetReference, handler);
  const Handle own = *reference.Data<Handle>();
  // A null handle, the handler's own one and a stale one all leave its own handle in use.
  CHECK(SetReference(handler, ReferenceTo(nullptr)) == Error::kNone);
  CHECK(SetReference(handler, reference) == Error::kNone);
  CHECK(Ask<Flag>(CompareReference, handler, reference));
  CHECK(SetReference(handler, stale) == Error::kNone);
  CHECK(Ask<Flag>(CompareReference, handler, reference));
  CHECK(Contents(own) == Bytes{3, 4, 0, 0, 7});

  CHECK(SetReference(handler, ReferenceTo(data)) == Error::kNone);
  // Naming another live handle gives up the one that the handler made.
  CHECK(Contents(own).empty());
  CHECK(CreateTarget(handler, 0, true) == Error::kNone);
  CHECK(Ask(GetDataSize, handler) == 0);
}

TEST_CASE_FIXTURE(HandleData, "a reference may carry a name, and names no handle unless one is alive there") {
  PString name = PString::From("old");
  CHECK(GetTargetName(handler, &name) == Error::kBadParameter);
  CHECK(name.View() == "");
  const Handle named = ReferenceTo(data);
  // The length byte says 32 but only four characters follow, so the name is cut to what the
  // reference holds.
  REQUIRE(AppendBytesToHandle("\x20tune", named, 5) == Error::kNone);
  CHECK(SetReference(handler, named) == Error::kNone);
  CHECK(Ask<PString>(GetTargetName, handler).View() == "tune");

  CHECK(SetReference(handler, stale) == Error::kNone);
  CHECK(Ask(GetDataSize, handler) == 0);
  CHECK(GetTargetName(handler, &name) == Error::kBadParameter);
  // A stale reference does not match even itself.
  CHECK(!Ask<Flag>(CompareReference, handler, stale));
  CHECK(Ask<uint32_t>(RateReference, handler, ReferenceTo(nullptr)) == (kDataCanRead | kDataCanWrite));
  // An empty reference has no room for a handle and is rated 0, while one that holds a null handle
  // can be read and written.
  CHECK(Ask<uint32_t>(RateReference, handler, AllocateEmptyHandle()) == 0);
}

}  // namespace
}  // namespace hvml
