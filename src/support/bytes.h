/*
 * Names the read-only and writable byte spans, and views text as bytes and back without copying,
 * so the text's storage must outlive the view.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hvml {

using ByteView = std::span<const uint8_t>;
using ByteSpan = std::span<uint8_t>;

inline ByteView AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

}  // namespace hvml
