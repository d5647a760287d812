/*
 * Tests how TUnitHandler writes and reads its records. The units record holds the digits, number
 * format, unit system and chosen units; the derived-units record holds the compounds built so far;
 * the fast record holds unit numbers. Helpers write one tag to bytes, read bytes back and return
 * the failure code or 0, and give a dimension's unit name. Further tests cover the handler's
 * property codes, the notice linked objects get when units change, and the units command that
 * opens its dialog through the engine world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RecordBytes.h"
#include "TCommand.h"
#include "TEngineWorld.h"
#include "TUnitHandler.h"
#include "UnitTestSupport.h"

namespace {

std::vector<unsigned char> Written(TUnitHandler& handler, int16_t tag) {
  ByteWriter writer;
  handler.WriteTag(tag, writer);
  return writer.bytes;
}

int16_t Read(TUnitHandler& handler, int16_t tag, std::vector<unsigned char> bytes) {
  ByteReader reader(std::move(bytes));
  // ErrorOfFailure runs the read and returns the error it fails with, or 0 when it succeeds.
  return ErrorOfFailure([&] { handler.ReadTag(tag, reader); });
}

std::string Name(TUnitHandler& handler, DimensionCode dimension) {
  Str255 name;
  handler.GetUnitName(dimension, name);
  return std::string(name.Text(), static_cast<size_t>(name.Length()));
}

class Listener : public TLink {
public:
  void UnitsChanged() override { ++changes; }
  int changes = 0;
};

// A custom handler: feet for distances, a derived unit in the cache.
std::unique_ptr<TUnitHandler> CustomHandler() {
  // Starts from English slugs. Picking a mass unit by hand turns the system to 0, and looking up a
  // compound stores a derived unit, so both records have content.
  auto handler = HandlerOnSystem(kEnglishSlugs);
  handler->SetPopupProperty(kMassQuantity, 1);  // chosen by hand: the system becomes custom
  handler->FindUnit(0x10E00000);                // spring constant, a derived unit
  handler->SetDigits(5);
  handler->SetNumberFormat(kFixedFormat);
  return handler;
}

TEST(UnitRecords, UnitsAndDerivedUnitsComeBackByteForByte) {
  auto handler = CustomHandler();
  ASSERT_EQ(handler->GetUnitSystem(), 0);
  // Both records are taken from the custom handler and read into a handler on SI radians. Writing
  // the copy must give the same bytes.
  const auto units = Written(*handler, tagUIUnits), derived = Written(*handler, tagUIDerivedUnits);
  ASSERT_FALSE(derived.empty());
  auto copy = HandlerOnSystem(kSIRadians);
  ASSERT_EQ(Read(*copy, tagUIUnits, units), 0);
  ASSERT_EQ(Read(*copy, tagUIDerivedUnits, derived), 0);
  EXPECT_EQ(Written(*copy, tagUIUnits), units);
  EXPECT_EQ(Written(*copy, tagUIDerivedUnits), derived);
  EXPECT_EQ(copy->GetDigits(), 5);
  EXPECT_EQ(copy->GetNumberFormat(), kFixedFormat);
  // The copy takes feet from the record instead of keeping meters, and converts by exactly 0.3048.
  EXPECT_EQ(Name(*copy, kLengthDimension), "ft");
  EXPECT_EQ(copy->ToSIFactor(kLengthDimension), 0.3048);
}

TEST(UnitRecords, StoredSystemTakesTheResourcesUnits) {
  auto feet = HandlerOnSystem(kEnglishSlugs);
  auto bytes = Written(*feet, tagUIUnits);
  // Shorts are stored low byte first, so byte 4 is the low byte of the third short, the unit
  // system.
  bytes[4] = kSIDegrees;  // the unit system, after digits and format
  auto handler = HandlerOnSystem(kSIRadians);
  ASSERT_EQ(Read(*handler, tagUIUnits, bytes), 0);
  EXPECT_EQ(handler->GetUnitSystem(), kSIDegrees);
  // A stored system number makes the reader load that system's units from the resources; the feet
  // in the record are not kept, so length reads "m".
  EXPECT_EQ(Name(*handler, kLengthDimension), "m");
  EXPECT_EQ(Name(*handler, kAngleDimension), "deg");
}

TEST(UnitRecords, OlderFormatStoresTheEnglishSystemsAsCustom) {
  auto handler = HandlerOnSystem(kEnglishSlugs);
  // The save format flag is global, so it is saved and put back afterwards.
  const int16_t previous = GetSaveFormatFlag();
  SetSaveFormatFlag(0);
  const auto current = Written(*handler, tagUIUnits);
  SetSaveFormatFlag(1);
  const auto older = Written(*handler, tagUIUnits);
  SetSaveFormatFlag(previous);
  EXPECT_EQ(current[4], kEnglishSlugs);
  // Bytes 4 and 5 are rebuilt as one little-endian short. Under flag 1 the English system is
  // written as 0; under flag 0 it stays kEnglishSlugs.
  EXPECT_EQ(older[4] | older[5] << 8, 0);
}

TEST(UnitRecords, FastRecordLoadsTheUnitNumbers) {
  ByteWriter fast;
  // The fourth short counts the quantity and unit-number pairs that follow; here one pair selects
  // distance unit 2.
  for (int16_t v : {int16_t{3}, int16_t{kAutomaticFormat}, int16_t{0}, int16_t{1}}) fast.Put(v);
  fast.Put(kDistanceQuantity);
  fast.Put(int16_t{2});  // the second distance unit of the resources
  auto handler = HandlerOnSystem(kSIRadians);
  ASSERT_EQ(Read(*handler, tagUIResUnitsFast, fast.bytes), 0);
  EXPECT_EQ(handler->GetDigits(), 3);
  ASSERT_NE(handler->QuantityUnitOf(kDistanceQuantity), nullptr);
  EXPECT_EQ(handler->QuantityUnitOf(kDistanceQuantity)->fUnitNumber, 2);
  // The fast record replaces the whole set, so a quantity it does not name has no unit afterwards.
  EXPECT_EQ(handler->QuantityUnitOf(kMassQuantity), nullptr);  // every other unit cleared
}

TEST(UnitRecords, OutsideDigitsFromADocumentStillFormat) {
  auto handler = HandlerOnSystem(kSIRadians);
  auto bytes = Written(*handler, tagUIUnits);
  // Digits of 400 are written as a little-endian short, and byte 2 is the low byte of the format.
  bytes[0] = 400 & 0xFF, bytes[1] = 400 >> 8;
  bytes[2] = kFixedFormat;
  ASSERT_EQ(Read(*handler, tagUIUnits, bytes), 0);
  Str255 text;
  // Even with 400 digits in fixed format, 1e300 gives a text that fits a Str255 and still parses
  // back to the same value.
  handler->FormatValue(kDimensionless, 400, 1e300, text);
  EXPECT_GT(text.Length(), 0);
  EXPECT_LE(text.Length(), 255);
  EXPECT_DOUBLE_EQ(std::stod(std::string(text.Text(), static_cast<size_t>(text.Length()))), 1e300);
}

TEST(UnitRecords, CountsBeyondTheRecordAreRefused) {
  ByteWriter units;
  // Digits 3, format 2 and 0 are followed by a count of 20000 with no pairs after it. The derived
  // record claims 30000 units and has no data.
  for (int16_t v : {int16_t{3}, int16_t{2}, int16_t{0}, int16_t{20000}}) units.Put(v);
  ByteWriter derived;
  derived.Put(int16_t{30000});
  auto handler = HandlerOnSystem(kSIRadians);
  EXPECT_EQ(Read(*handler, tagUIUnits, units.bytes), -25002);
  EXPECT_EQ(Read(*handler, tagUIDerivedUnits, derived.bytes), -25002);
  // The same bytes read as a fast record are refused too, since their count is also the fourth
  // short.
  EXPECT_EQ(Read(*handler, tagUIResUnitsFast, units.bytes), -25002);
}

TEST(UnitRecords, TagsListedAndReadable) {
  auto handler = HandlerOnSystem(kSIRadians);
  ByteWriter writer;
  handler->ListTags(writer);
  // Only the first two listed tags are checked. HasReadableTag refuses the fast record, though
  // ReadTag accepts it.
  EXPECT_EQ(std::vector<int16_t>(writer.tags.begin(), writer.tags.begin() + 2),
            std::vector<int16_t>({tagUIUnits, tagUIDerivedUnits}));
  EXPECT_TRUE(handler->HasReadableTag(tagUIUnits));
  EXPECT_TRUE(handler->HasReadableTag(tagUIDerivedUnits));
  EXPECT_FALSE(handler->HasReadableTag(tagUIResUnitsFast));
  ByteWriter preferences;
  handler->ListPreferenceTags(preferences);
  // Preferences hold exactly the units and derived-units records.
  EXPECT_EQ(preferences.tags, std::vector<int16_t>({tagUIUnits, tagUIDerivedUnits}));
}

TEST(UnitHandlerProperties, EachCodeGetsAndSets) {
  auto handler = HandlerOnSystem(kEnglishSlugs);
  int16_t value = -1, enabled = 0;
  // "  ##" is the digits. "   A", "   X" and "   L" pick the automatic, fixed and exponential
  // formats, and each reads back as 1 once chosen. "  WW" turns wrapping on.
  handler->SetShortProperty(FourCC("  ##"), 6);
  EXPECT_EQ(handler->GetShortProperty(FourCC("  ##"), value, enabled), kHandled);
  EXPECT_EQ(value, 6);
  for (const auto& [code, format] : {std::pair{FourCC("   A"), kAutomaticFormat},
                                      std::pair{FourCC("   X"), kFixedFormat},
                                      std::pair{FourCC("   L"), kExponentialFormat}}) {
    handler->SetChoiceProperty(code);
    EXPECT_EQ(handler->GetNumberFormat(), format);
    handler->GetChoiceProperty(code, value, enabled);
    EXPECT_EQ(value, 1) << format;
  }
  handler->SetBoolProperty(FourCC("  WW"), 1);
  EXPECT_TRUE(handler->GetWrapAngles());
  // The "more" command is handled while a named system is in use, and not once the system turns
  // custom.
  EXPECT_EQ(handler->HasCommandProperty(FourCC("more")), kHandled);
  // "DMSS" reads the system number. A quantity code reads its unit's name as a string and 1 as a
  // bool.
  handler->GetPopupProperty(FourCC("DMSS"), value, enabled);
  EXPECT_EQ(value, kEnglishSlugs);
  Str255 name;
  EXPECT_EQ(handler->GetStringProperty(kDistanceQuantity, name, enabled), kHandled);
  EXPECT_EQ(std::string(name.Text(), static_cast<size_t>(name.Length())), "ft");
  EXPECT_EQ(handler->GetBoolProperty(kDistanceQuantity, value, enabled), kHandled);
  EXPECT_EQ(value, 1);

  handler->SetPopupProperty(kDistanceQuantity, 1);  // the first distance unit
  EXPECT_EQ(handler->GetUnitSystem(), 0);
  EXPECT_EQ(handler->HasCommandProperty(FourCC("more")), kNotHandled);
  handler->GetPopupProperty(kDistanceQuantity, value, enabled);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(enabled, 1);
  // Asking for a unit number that the quantity lacks fails.
  EXPECT_NE(ErrorOfFailure([&] { handler->SetPopupProperty(kDistanceQuantity, 99); }), 0);  // no such unit
  EXPECT_EQ(handler->GetShortProperty(FourCC("none"), value, enabled), kNotHandled);
}

TEST(UnitHandlerProperties, LinkedObjectsHearOfUnitChanges) {
  auto handler = HandlerOnSystem(kSIRadians);
  Listener listener;
  handler->Connect(&listener);
  handler->SetUnitSystem(kEnglishSlugs);
  // A new system and a unit chosen by hand each send one UnitsChanged.
  EXPECT_EQ(listener.changes, 1);
  handler->SetPopupProperty(kDistanceQuantity, 1);
  EXPECT_EQ(listener.changes, 2);
  handler->LinkRemoved(&listener);
}

class DialogWorld : public TEngineWorld {
public:
  // Returns an empty extent, counts PrepareModelEdit calls and records the dialog request,
  // returning its own command.
  WorldExtent GetWorldExtent() override { return {}; }
  void PrepareModelEdit() override { ++prepared; }
  TCommand* NewSelectionDialogCommand(int16_t dialog, TLink* object) override {
    shown = dialog, editing = object;
    return &command;
  }
  int prepared = 0;
  int16_t shown = 0;
  TLink* editing = nullptr;
  TCommand command;
};

TEST(UnitHandlerProperties, UnitsCommandOpensItsDialogAfterTheWorldAgrees) {
  auto handler = HandlerOnSystem(kSIRadians);
  DialogWorld world;
  int16_t handled = 0;
  // Without a unit world the handler leaves the units command unhandled.
  EXPECT_EQ(handler->DoMenuCommand(cmdUnits, handled), nullptr);  // no world yet
  EXPECT_EQ(handled, 0);
  handler->SetUnitWorld(&world);
  // Once a world is set, the world prepares a model edit once and then opens the dialog numbered
  // cmdUnits on this handler, whose command is returned.
  EXPECT_EQ(handler->DoMenuCommand(cmdUnits, handled), &world.command);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(world.prepared, 1);
  EXPECT_EQ(world.shown, cmdUnits);
  EXPECT_EQ(world.editing, handler.get());
}

}  // namespace
