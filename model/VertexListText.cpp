/*
 * Moves vertex lists between things and the clipboard as text. ReadPointList drains a point source
 * into a vector, so a paste can be parsed completely before the caller applies it.
 * PasteClipboardPoints runs the caller's apply step and turns any failure into one of two paste
 * errors. CopyVertexListToClipboard writes the thing's vertices through its text writer onto the
 * scrap.
 */
#include "VertexListText.h"

#include <memory>

#include "Scrap.h"
#include "TFourCC.h"
#include "TPointText.h"
#include "TThing.h"
#include "ZNException.h"

namespace {

constexpr uint32_t kTextScrapType = FourCC("TEXT");

}  // namespace

std::vector<Vector2D> ReadPointList(TPointSource& source, const std::function<void(Vector2D&)>& convert) {
  std::vector<Vector2D> points;
  for (; !source.AtEnd(); source.Next()) {
    // The test comes before the push, so 2046 points are accepted and the 2047th fails.
    if (static_cast<int32_t>(points.size()) >= kMaxListPoints) Failure(-108, 0);
    Vector2D p = source.Current();
    convert(p);
    points.push_back(p);
  }
  return points;
}

bool PasteClipboardPoints(TThing& thing, const std::function<void(TPointSource&)>& apply) {
  std::unique_ptr<TPointSource> source(thing.MakeClipboardTextSource());
  if (!source) return false;
  try {
    apply(*source);
  } catch (ZNException* failure) {
    // The caught failure is a heap object owned here; it is deleted before the new failure is
    // raised with the paste action's message number.
    const int16_t error = failure->fError == kClipboardNotNumber ? kClipboardNotNumber : kPasteFailed;
    delete failure;
    Failure(error, MessageNumber(kActionList, kActionPaste));
  }
  return true;
}

void CopyVertexListToClipboard(TThing& thing) {
  std::unique_ptr<TPointTextWriter> writer(thing.MakeTextWriter());
  if (!writer) return;
  thing.WriteVerticesToList(*writer);
  Handle text = writer->TakeText();
  ZeroScrap();
  const int16_t status = PutScrap(kTextScrapType, text);
  // The handle is disposed before the status is checked, so a failed PutScrap does not keep the
  // text.
  DisposeHandle(text);
  FailOSErr(status);
}
