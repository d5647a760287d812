/*
 * Keeps the installed factory in one file-local pointer; creation yields null until a factory is
 * set.
 */
#include "TPostReadSet.h"

namespace {

PostReadSetFactory gPostReadSetFactory = nullptr;

}  // namespace

void SetPostReadSetFactory(PostReadSetFactory factory) { gPostReadSetFactory = factory; }

TPostReadSet* NewPostReadSet(TLink* target) { return gPostReadSetFactory ? gPostReadSetFactory(target) : nullptr; }
