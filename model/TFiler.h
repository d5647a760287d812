// The common base of the writers and readers of the file format.
#pragma once

#include "TObject.h"

class TFiler : public TObject {
  ZN_CLASS_ID(TObject, 556)

public:
  void IFiler() { IObject(); }
};
