/*
 * Serves a codec's requests from a small window onto the picture's data. Load sends a request with
 * a pointer to Refill and one without to Move, and both work on the same place and counts. Pass
 * takes the source forward over unwanted bytes. What is added to taken_ comes off left_ and the
 * reverse, so their sum stays the size of the data, and a place beyond that size lives on in
 * carry_.
 */
#include "compression/pictures/image_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hvml::compression {

Error ImageDataStream::Load(const uint8_t** data, int32_t count) { return data ? Refill(data, count) : Move(count); }

Error ImageDataStream::Refill(const uint8_t** data, int32_t count) {
  if (std::exchange(isRefillPending_, false)) *data = buffer_.data() + current_;
  // Addresses of other blocks compare only as numbers.
  const auto at = reinterpret_cast<uintptr_t>(*data);
  const auto start = reinterpret_cast<uintptr_t>(buffer_.data());
  if (at < start || count < 0 || static_cast<size_t>(count) > buffer_.size()) return Error::kBadParameter;
  if (at - start > end_) {
    carry_ += at - start - end_;
    current_ = end_;
  } else {
    current_ = at - start;
  }

  if (end_ - current_ < static_cast<size_t>(count)) {
    // Carried bytes lie before the wanted ones. Passing over them empties the buffer, so the tail
    // below is then 0 bytes.
    TRY(Pass(std::exchange(carry_, 0)));
    const size_t tail = end_ - current_;
    // In a full buffer of 100 bytes, with current_ at 90 and a count of 20, the last 10 go to the
    // front and up to 90 new ones follow.
    std::memmove(buffer_.data(), buffer_.data() + current_, tail);
    const size_t piece = std::min<size_t>(buffer_.size() - tail, left_);
    const Error read = source_.read(source_.context, buffer_.subspan(tail, piece));
    left_ -= piece;
    taken_ += piece;
    current_ = 0;
    end_ = tail + piece;
    TRY(read);
    // end_ stays where the real data end, so these zeros are not counted as bytes from the source.
    if (end_ < static_cast<size_t>(count)) std::fill(buffer_.begin() + end_, buffer_.begin() + count, 0);
  }
  *data = buffer_.data() + current_;
  return Error::kNone;
}

Error ImageDataStream::Move(int32_t count) {
  if (!std::exchange(isProbed_, true)) canMove_ = source_.move(source_.context, 0);
  const int64_t ahead = end_ - current_;

  int64_t move = count;
  if (canMove_ && count != 0) {
    isRefillPending_ = true;
    // While bytes are carried the stream stands at the end of the buffer, and a move changes only what it carries.
    if ((count < 0 && -move <= carry_) || (count > 0 && carry_ > 0)) {
      carry_ += move;
      return Error::kNone;
    }
    move += std::exchange(carry_, 0);
    if (move < 0) {
      // Back to where the stream stands in the source, and then on before it, but never before the data.
      const int64_t back = ahead - move;
      // With 40 bytes ahead and a move of -10, the source goes back by 50.
      if (back > taken_ || !source_.move(source_.context, static_cast<int32_t>(-back))) return Error::kBadParameter;
      left_ += back;
      taken_ -= back;
      Empty();
      return Error::kNone;
    }
  } else {
    move += std::exchange(carry_, 0);
    if (move == 0) return Error::kNone;
    isRefillPending_ = true;
    if (move < 0) {
      // A source that cannot move leaves only the bytes before current_ to go back to.
      if (-move > static_cast<int64_t>(current_)) return Error::kBadParameter;
      current_ += move;
      return Error::kNone;
    }
  }
  if (move <= ahead) {
    current_ += move;
    return Error::kNone;
  }
  return Pass(move - ahead);
}

Error ImageDataStream::Pass(int64_t count) {
  if (count <= 0) return Error::kNone;
  Empty();
  const auto passed = static_cast<uint32_t>(std::min<int64_t>(count, left_));
  carry_ = count - passed;
  left_ -= passed;
  taken_ += passed;
  // canMove_ is false until Move has probed the source, so a refill before that reads its way
  // forward.
  if (canMove_) return source_.move(source_.context, passed) ? Error::kNone : Error::kBadParameter;
  for (uint32_t rest = passed; rest > 0;) {
    const size_t piece = std::min<size_t>(rest, buffer_.size());
    TRY(source_.read(source_.context, buffer_.first(piece)));
    rest -= piece;
  }
  return Error::kNone;
}

}  // namespace hvml::compression
