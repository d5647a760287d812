/*
 * Registers ten body and point classes by name and four-character code through RegisterClass. It
 * then has TMass set the field labels once, after every class is in place. Changing a name or code
 * here changes how that class is registered.
 */
#include "RegisterBodyClasses.h"

#include "ClassRegistry.h"
#include "TAnchor.h"
#include "TCOMPoint.h"
#include "TCurvPoly.h"
#include "TOval.h"
#include "TPolygon.h"
#include "TRectangle.h"
#include "TZeroMass.h"

void RegisterBodyClasses() {
  RegisterClass<TMass>("TMass", FourCC("mass"));
  RegisterClass<TBasicMass>("TBasicMass", FourCC("bMss"));
  RegisterClass<TRectangle>("TRectangle", FourCC("rect"));
  RegisterClass<TOval>("TOval", FourCC("oval"));
  RegisterClass<TPolygon>("TPolygon", FourCC("poly"));
  RegisterClass<TCurvPoly>("TCurvPoly", FourCC("curv"));
  RegisterClass<TZeroMass>("TZeroMass", FourCC("zero"));
  RegisterClass<TPoint>("TPoint", FourCC("poin"));
  RegisterClass<TAnchor>("TAnchor", FourCC("HH__"));
  RegisterClass<TCOMPoint>("TCOMPoint", FourCC("pCOM"));
  TMass::SetFieldLabels();
}
