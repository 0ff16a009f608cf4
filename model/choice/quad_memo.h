// The last argument and result of one quadruple-precision call site.
//
// The exponentials, logarithms and powers of the nest cost microseconds
// each, and the ownership classes of one pair often repeat a utility
// exactly (the same skim, and constants that do not differ by ownership).
// These functions are pure, so the same argument bits give the same result
// bits: a repeat takes the stored result and the shares stay exactly what
// the full computation gives.
#pragma once

#include "platform/quad.h"

namespace tarvo::model {

struct LastQuadCall {
  platform::quad x1 = 0, x2 = 0, y = 0;
  bool set = false;

  template <class F>
  platform::quad operator()(platform::quad a, F f) {
    if (set && a == x1) return y;
    x1 = a;
    y = f(a);
    set = true;
    return y;
  }
  template <class F>
  platform::quad operator()(platform::quad a, platform::quad b, F f) {
    if (set && a == x1 && b == x2) return y;
    x1 = a;
    x2 = b;
    y = f(a, b);
    set = true;
    return y;
  }
};

}  // namespace tarvo::model
