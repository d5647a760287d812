/*
 * Lists the point's own record before those of its base class.
 */
#include "TVectorPoint.h"

#include "TObjectWriter.h"

void TVectorPoint::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIVectorPoint);
  TVectorThing::ListTags(writer);
}
