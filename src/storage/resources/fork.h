#pragma once

#include "hvml/errors.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::resources {

/// What a resource file is stored in. A transfer either moves every byte or fails.
class Fork {
 public:
  struct Routines {
    Error (*read)(intptr_t context, int32_t position, ByteSpan buffer);
    Error (*write)(intptr_t context, int32_t position, ByteView bytes);
    Result<int32_t> (*length)(intptr_t context);
    /// Fails on a fork that cannot be written, even if the length stays as it is.
    Error (*setLength)(intptr_t context, int32_t length);
  };

  Fork(const Routines& routines, intptr_t context) : routines_(&routines), context_(context) {}

  Error Read(int64_t position, ByteSpan buffer) const {
    if (position > INT32_MAX) return Error::kEndOfFile;
    return buffer.empty() ? Error::kNone : routines_->read(context_, static_cast<int32_t>(position), buffer);
  }

  Error Write(int64_t position, ByteView bytes) const {
    if (position > INT32_MAX) return Error::kEndOfFile;
    return bytes.empty() ? Error::kNone : routines_->write(context_, static_cast<int32_t>(position), bytes);
  }

  Result<int32_t> Length() const { return routines_->length(context_); }

  Error SetLength(int64_t length) const {
    return length > INT32_MAX ? Error::kEndOfFile : routines_->setLength(context_, static_cast<int32_t>(length));
  }

 private:
  const Routines* routines_;
  intptr_t context_;
};

}  // namespace hvml::resources
