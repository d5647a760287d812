#include "TObjectWriter.h"

#include "TFormulaValue.h"
#include "TLink.h"

void TObjectWriter::WriteVector(const Vector2D& vector) {
  WriteDouble(vector.x);
  WriteDouble(vector.y);
}

void TObjectWriter::WriteTriple(const Pose2D& triple) {
  WriteDouble(triple.x);
  WriteDouble(triple.y);
  WriteDouble(triple.angle);
}

void TObjectWriter::WriteFormulaValue(TFormulaValue* field) {
  if (!field) {
    WriteFormulaConstant(0);
    return;
  }
  if (!field->IsFormula()) {
    WriteFormulaConstant(field->GetValue());
    return;
  }
  Str255 text;
  field->GetText(text);
  WriteFormulaText(text);
}

void TObjectWriter::WriteFormulaText(const Str255& text) {
  WriteBoolean(false);
  WritePString(text.AsStringPtr());
}

void TObjectWriter::WriteFormulaConstant(double value) {
  WriteBoolean(true);
  WriteDouble(value);
}

void TObjectWriter::WriteObjectRef(const TLink* object) { WriteShort(object ? object->GetNumber() : -1); }
