// A standard media handler without a movie, over data in a handle.
#pragma once

#include <numeric>
#include <string>

#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/movies.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/media_handler_samples.h"

namespace hvml {

/// What the test data holds at an offset.
inline Bytes Pattern(int offset, int size) {
  Bytes bytes(size);
  // The value is one byte and wraps, so the pattern repeats after 256 bytes: offset 300 holds 44.
  std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(offset));
  return bytes;
}

// The reference holds the handle's own value, not its data, so it names something only as long as
// that handle lives.
inline Handle ReferenceTo(Handle data) { return HandleOf({reinterpret_cast<const uint8_t*>(&data), sizeof data}); }

inline Handle NewDescription(FourCc format, int16_t dataReference = 0) {
  auto** description = AllocateRecordHandle<SampleDescriptionHeader>(4);
  **description = {0, format, 0, 0, dataReference};
  return description;
}

/// The handle data handler, made to hold scheduled reads until they are asked for and to keep a log.
struct SlowDataHandler : DerivedStorage {
  // Keeps all that is needed to repeat the call on the delegate later.
  struct Read {
    void* buffer;
    int32_t offset, size;
    void* refCon;
    DataCompletionRoutine* completion;
  };

  // Opening a component yields only an instance, so this is how a test reaches the object behind
  // it. The next one opened overwrites it.
  static inline SlowDataHandler* latest;
  std::vector<Read> pending;
  std::string log;

  static Error Open(ComponentInstance self) {
    latest = NewStorage<SlowDataHandler>(self);
    return latest->OpenDelegate(kDataHandlerType, kHandleDataReference);
  }

  // Logs the call and does not pass it to the delegate.
  template <char kLetter>
  Error Note() {
    log += kLetter;
    return Error::kNone;
  }

  Error SetReference(Handle reference) {
    log += '=';
    return data_handler::SetReference(delegate, reference);
  }

  // Ignores the flags and logs the rest, for example (20-150@40).
  Error SetPlaybackHints(uint32_t, int32_t start, int32_t end, int32_t rate) {
    log += "(" + std::to_string(start) + "-" + std::to_string(end) + "@" + std::to_string(rate) + ")";
    return Error::kNone;
  }

  // Any schedule at all, whatever it says, puts the read on hold. The caller is told of success,
  // but the buffer is not filled and the completion routine not called until FinishRead.
  Error ScheduleRead(void* buffer, int32_t offset, int32_t size, void* refCon, const ReadScheduleRecord* schedule,
                     DataCompletionRoutine* completion) {
    if (!schedule) return data_handler::ScheduleRead(delegate, buffer, offset, size, refCon, nullptr, completion);
    pending.push_back({buffer, offset, size, refCon, completion});
    return Error::kNone;
  }

  // A null buffer stands for all pending reads. Cancelled ones are dropped without a call to their
  // completion routine.
  Error FinishRead(void* buffer, bool cancel) {
    std::erase_if(pending, [&](const Read& read) {
      if (buffer && read.buffer != buffer) return false;
      // The null schedule sends the read straight to the delegate. With a schedule it would be
      // added to the very list that is being walked.
      if (!cancel) ScheduleRead(read.buffer, read.offset, read.size, read.refCon, nullptr, read.completion);
      return true;
    });
    return Error::kNone;
  }
};

inline constexpr ComponentRow<SlowDataHandler> kSlowDataHandlerRows[] = {
    Serves<ComponentOpen, &SlowDataHandler::Open>,
    Serves<ComponentClose, CloseStorage<SlowDataHandler>>,
    Serves<data_handler::SetReference, &SlowDataHandler::SetReference>,
    Serves<data_handler::SetPlaybackHints, &SlowDataHandler::SetPlaybackHints>,
    Serves<data_handler::OpenForReading, &SlowDataHandler::Note<'R'>>,
    Serves<data_handler::CloseForReading, &SlowDataHandler::Note<'r'>>,
    Serves<data_handler::OpenForWriting, &SlowDataHandler::Note<'W'>>,
    Serves<data_handler::CloseForWriting, &SlowDataHandler::Note<'w'>>,
    Serves<data_handler::ScheduleRead, &SlowDataHandler::ScheduleRead>,
    Serves<data_handler::FinishRead, &SlowDataHandler::FinishRead>,
};

template <const auto& kRows>
ComponentInstance OpenTestComponent() {
  return OpenInstanceOrZero(RegisterTestComponent<kRows>("test"_cc, "test"_cc));
}

// The Started base is built before the members, which already need the library to open the media
// handler. The constructor then binds the data, puts the logging data handler in place and sets
// the time scale, and clears the log last, so that a test sees only the calls it causes.
struct BareMedia : Started {
  static constexpr int32_t kTimeScale = 600;

  const Handle data = HandleOf(Pattern(0, 4000));
  const Handle description = NewDescription("one "_cc);
  const ComponentInstance media = OpenFirstWorkingComponentOrZero(kMediaHandlerType, kStandardMediaType);
  SlowDataHandler* source;

  explicit BareMedia(uint16_t cacheMode = 0) {
    REQUIRE(media_handler::SetCacheMode(media, cacheMode) == Error::kNone);
    REQUIRE(media_handler::BindToMedia(media, nullptr, ReferenceTo(data), kHandleDataReference) == Error::kNone);
    UseNewSource();
    TrackStateRecord state{};
    state.mediaTimeScale = kTimeScale;
    REQUIRE(media_handler::AdoptTrackState(media, &state) == Error::kNone);
    source->log.clear();
  }
  ~BareMedia() { CHECK(CloseInstance(media) == Error::kNone); }

  // Replaces the data handler of reference 1. The log starts empty with the new one, and a pointer
  // to the former should not be used afterwards.
  void UseNewSource() {
    const ComponentInstance instance = OpenTestComponent<kSlowDataHandlerRows>();
    source = SlowDataHandler::latest;
    REQUIRE(media_handler::SetDataHandler(media, 1, instance) == Error::kNone);
  }

  // Needs at least one record, since the size less one would wrap on an empty list.
  void Append(std::vector<SampleReferenceRecord> records, Handle described = nullptr, uint16_t flags = 0) {
    REQUIRE(media_handler::AppendSampleReferences(media, described ? described : description, flags, nullptr, nullptr,
                                                  0, records.size() - 1, records.data(), nullptr) == Error::kNone);
  }
};

/// The value that a successful call delivers through its last argument.
template <typename T = int32_t>
T Ask(const auto& call, auto... arguments) {
  T value{};
  // A failed call is reported but does not end the test, which goes on with whatever value is
  // there.
  CHECK(call(arguments..., &value) == Error::kNone);
  return value;
}

}  // namespace hvml
