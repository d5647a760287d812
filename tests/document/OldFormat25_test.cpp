/*
 * Checks the conversions used when saving in the older format. Formula text is rewritten from
 * constraint[n].force to constraintforce(n) and from body to mass. Unit codes are mapped between
 * old and new codes, depending on the save-format flag. The tag filter's answer is checked while
 * its list is empty.
 */
#include "OldFormat25.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TFormulaValue.h"
#include "TLink.h"
#include "TFourCC.h"

TEST(ConvertConstraintForce, RewritesEveryForceOnceFromLeftToRight) {
  struct Case {
    const char* text;
    const char* rewritten;
    bool refused;
  } cases[] = {
      {"constraint[3].force*2", "constraintforce(3)*2", false},
      {"constraint[3].force+constraint[4].force", "constraintforce(3)+constraintforce(4)", false},
      {"constraint[12].force.x", "constraintforce(12).x", false},
      {"sin(time)", "sin(time)", false},
      {"mass[1].force", "mass[1].force", true},
      {"constraint[3].force+p.force", "constraintforce(3)+p.force", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    bool changed = false;
    // ConvertConstraintForce answers true when any .force is not of the constraint[n] form. The
    // rewritten text is checked only in the other cases.
    EXPECT_EQ(ConvertConstraintForce(text, changed), c.refused);
    if (!c.refused) {
      EXPECT_EQ(text, c.rewritten);
      // changed is true exactly when the text differs, so sin(time) leaves it false.
      EXPECT_EQ(changed, std::string(c.text) != c.rewritten);
    }
  }
}

TEST(ConvertFormulaTo25, RenamesBodiesAsWordsAndGivesUpOnGeometry) {
  struct Case {
    const char* text;
    bool kept;
    const char* rewritten;  // null: written as it stands
  } cases[] = {
      {"Body[2].P + 1", true, "mass[2].p+1"},
      {"sin(time)", true, nullptr},
      {"somebody[1].p", true, nullptr},
      {"body[1].radius", false, nullptr},
      {"constraint[3].force * 2", true, "constraintforce(3)*2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A null rewritten means the formula is kept as it stands and changed stays false. body
    // matches only as a whole word, so somebody[1].p is untouched. Body[2].P + 1 comes back
    // lowercased with spaces dropped.
    TFormulaValue field(Str255::FromCString(c.text));
    Str255 text;
    bool changed = false;
    EXPECT_EQ(ConvertFormulaTo25(field, text, changed), c.kept);
    EXPECT_EQ(changed, c.rewritten != nullptr);
    if (c.rewritten != nullptr) {
      EXPECT_STREQ(text.Text(), c.rewritten);
    }
  }
  // A constant field is kept with no change. changed starts true to show that the call clears it.
  TFormulaValue constant(2.5);
  Str255 text;
  bool changed = true;
  EXPECT_TRUE(ConvertFormulaTo25(constant, text, changed));
  EXPECT_FALSE(changed);
}

TEST(UnitCodes, SeventeenOldCodesTranslateBothWays) {
  // old holds the old code's four bytes in memory order.
  const unsigned char oldC[4] = {0x9F, 0x96, 0xA5, 0x43};
  uint32_t old;
  std::memcpy(&old, oldC, 4);
  EXPECT_EQ(OldUnitCodeToNew(old), FourCC("unoC"));
  EXPECT_EQ(OldUnitCodeToNew(FourCC("unoC")), FourCC("unoC"));
  EXPECT_EQ(NewUnitCodeToOld(FourCC("unoC")), FourCC("unoC"));  // only while the older format is saved
  // With the flag set, the new code maps back to the old one. The flag is cleared at the end so
  // later tests see the default.
  SetSaveFormatFlag(1);
  EXPECT_EQ(NewUnitCodeToOld(FourCC("unoC")), old);
  // unff survives the round trip through its old code, and that old code differs from it.
  EXPECT_EQ(OldUnitCodeToNew(NewUnitCodeToOld(FourCC("unff"))), FourCC("unff"));
  EXPECT_NE(NewUnitCodeToOld(FourCC("unff")), FourCC("unff"));
  SetSaveFormatFlag(0);
}

TEST(TagWrittenIn25, AnEmptyListWritesEveryTag) {
  EXPECT_TRUE(TagWrittenIn25(5204));
  // Holding the tag actions does not change the answer while the list is empty. The hold is paired
  // with a release.
  HoldTagActions25();
  EXPECT_TRUE(TagWrittenIn25(5204));
  ReleaseTagActions25();
}
