// The model's post-read set: made for the target when a read completes, it
// adapts the newly read objects to the current version once they are linked
// to the target. The model installs its factory; without one a read
// completes without a post-read set.
#pragma once

#include <cstdint>

class TLink;
class TObjectSet;

class TPostReadSet {
public:
  virtual ~TPostReadSet() = default;
  virtual void BeginRead() {}
  // The objects read, and the format version the stream gave.
  virtual void EndRead(TObjectSet& newObjects, int16_t version) = 0;
};

using PostReadSetFactory = TPostReadSet* (*)(TLink* target);
void SetPostReadSetFactory(PostReadSetFactory factory);
// The post-read set for the target, or null while no factory is installed.
TPostReadSet* NewPostReadSet(TLink* target);
