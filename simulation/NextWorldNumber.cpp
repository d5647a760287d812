/*
 * Keeps the next world number and its decimal text together in one function-local static, so both
 * are built on first use and SetNextWorldNumber updates them in step.
 */
#include "NextWorldNumber.h"

#include <string>

namespace {

struct NextNumber {
  int16_t number = 1;
  Str255 text = Str255::FromCString("1");
};

NextNumber& TheNextWorldNumber() {
  static NextNumber next;
  return next;
}

}  // namespace

int16_t NextWorldNumber() { return TheNextWorldNumber().number; }
const Str255& NextWorldNumberText() { return TheNextWorldNumber().text; }

void SetNextWorldNumber(int16_t number) {
  TheNextWorldNumber().number = number;
  TheNextWorldNumber().text = Str255::FromCString(std::to_string(number).c_str());
}
