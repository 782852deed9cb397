/*
 * Writes compound fields as runs of the class's integer writes, and decides what happens when a
 * claim outruns the room. Grow either enlarges the writer's own memory or makes the failure
 * permanent.
 */
#include "support/byte_writer.h"

#include "support/checked.h"

namespace hvml {

void ByteWriter::Point(hvml::Point point) {
  for (int16_t coordinate : {point.v, point.h}) I16(coordinate);
}

void ByteWriter::Rect(const hvml::Rect& rect) {
  for (int16_t edge : {rect.top, rect.left, rect.bottom, rect.right}) I16(edge);
}

void ByteWriter::Color(const RgbColor& color) {
  for (uint16_t component : {color.red, color.green, color.blue}) U16(component);
}

void ByteWriter::Matrix(const TransformMatrix3x3& matrix) {
  for (const auto& row : matrix.m) {
    for (int32_t cell : row) I32(cell);
  }
}

void ByteWriter::PString(std::string_view text) {
  // Cutting first keeps the length byte equal to the characters that follow: 300 characters are
  // stored as 255 and the first 255.
  text = text.substr(0, UINT8_MAX);
  U8(static_cast<uint8_t>(text.size()));
  Bytes(AsBytes(text));
}

bool ByteWriter::Grow(size_t count) {
  const std::optional<size_t> needed = CheckedAdd<size_t>(size_, count);
  if (grows_ && !failed_ && needed && memory_.Resize(*needed)) {
    // Resizing may move the memory, so the old span must not be used again.
    room_ = memory_;
    return true;
  }
  // With no room left, every later write comes here and is dropped too.
  room_ = room_.first(size_);
  failed_ = true;
  return false;
}

}  // namespace hvml
