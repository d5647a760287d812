// The colours of the preferences that model objects start from: the default
// object colour (labels and new objects) and the default background colour.
// The application sets them from its preferences document.
#pragma once

#include "RGBColor.h"

RGBColor& DefaultObjectColor();
RGBColor& DefaultBackgroundColor();
