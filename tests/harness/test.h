// What every test includes: doctest, taught to print the library's small types.
#pragma once

#include <doctest/doctest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "hvml/types.h"

namespace hvml {

using Bytes = std::vector<uint8_t>;

inline doctest::String toString(const Rect& r) {
  char text[40];
  std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", r.top, r.left, r.bottom, r.right);
  return text;
}

inline doctest::String toString(const Point& p) {
  char text[24];
  std::snprintf(text, sizeof text, "{v %d, h %d}", p.v, p.h);
  return text;
}

}  // namespace hvml

// Without exceptions doctest carries on after a failed REQUIRE, into the code that it was meant to protect.
#undef REQUIRE
#define REQUIRE(...)                                                  \
  do {                                                                \
    if (!(__VA_ARGS__)) {                                             \
      FAIL_CHECK("REQUIRE(" #__VA_ARGS__ ") failed; stopping here."); \
      std::_Exit(1);                                                  \
    }                                                                 \
  } while (false)
