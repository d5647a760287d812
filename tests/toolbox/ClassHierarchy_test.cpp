#include "ClassHierarchy.h"

#include <gtest/gtest.h>

#include "ResourceLibraries.h"
#include "ZNException.h"

// The classes that register with the class registry, by class id.
TEST(ClassHierarchyResource, EveryRegisteredClassDescendsFromTheRoot) {
  LoadClassHierarchy();
  const int16_t registered[] = {533, 715, 716, 626, 627, 682, 683, 684, 660, 659, 407, 384, 513, 514, 378, 379,
                                655, 656, 657, 695, 528, 712, 702, 506, 398, 368, 645, 375, 376, 666, 667, 663,
                                724, 725, 674, 675, 676, 687, 686, 505, 501, 502, 504, 406, 436, 434, 435, 664,
                                418, 422, 423, 523, 647, 649, 652, 393, 517, 824, 678, 680, 679, 681, 469, 535};
  for (int16_t id : registered) {
    EXPECT_NE(ParentClassOf(id), 0) << id;
    EXPECT_TRUE(ClassDescendsFrom(id, 257)) << id;
  }
  // The meter's chain as its class-id test gives it.
  int16_t id = 533;
  for (int16_t expected : {715, 398, 401, 400, 517, 516, 515, 322, 321, 320, 257, 0}) {
    id = ParentClassOf(id);
    EXPECT_EQ(id, expected);
  }
  EXPECT_TRUE(ClassDescendsFrom(675, 523));  // a rectangle is a body
  EXPECT_EQ(CommonAncestorClass(675, 676), 674);
  EXPECT_EQ(CommonAncestorClass(664, 523), 689);  // an anchor and a body both carry vectors
  EXPECT_EQ(MoreSpecificClass(664, 686), 664);
}

TEST(ClassHierarchyResource, MissingTableIsAMissingResource) {
  ScopedResourceLibraries none(nullptr, nullptr, nullptr);
  EXPECT_EQ(ErrorOfFailure(LoadClassHierarchy), 2);
}
