/*
 * Checks the engine's settings records byte for byte: each record is written through a ByteWriter
 * and compared with a Fields sequence of 16-bit, 32-bit and 8-byte fields, and records are read
 * back through a ByteReader to see which settings they restore. The cases cover the current and
 * older record layouts, the tag lists of both save formats, the limits on steps per frame and the
 * flag for the oldest documents. A record too short for its fields must fail with -25002 and leave
 * the settings unchanged.
 */
#include <vector>

#include "EngineTestSupport.h"
#include "GetFileTypeOf.h"
#include "RecordBytes.h"
#include "TFourCC.h"

namespace {

// Expected record bytes, field by field.
struct Fields {
  // Appends each field's own bytes as ByteWriter::Put does, so D adds 8 bytes, S 2 and L 4, and
  // the calls chain.
  Fields& D(double v) { return Put(v); }
  Fields& S(int16_t v) { return Put(v); }
  Fields& L(int32_t v) { return Put(v); }
  template <class T>
  Fields& Put(T v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    bytes.insert(bytes.end(), b, b + sizeof v);
    return *this;
  }
  std::vector<unsigned char> bytes;
};

class EngineRecordTest : public EngineTest {
protected:
  // A new writer each time, so the bytes hold this one record only.
  std::vector<unsigned char> Written(int16_t tag) {
    ByteWriter writer;
    engine->WriteTag(tag, writer);
    return writer.bytes;
  }
  int16_t Read(int16_t tag, std::vector<unsigned char> bytes, TEngine* target = nullptr) {
    ByteReader reader(std::move(bytes));
    // Gives the failure's error code, 0 when ReadTag completes.
    return ErrorOfFailure([&] { (target ? target : engine)->ReadTag(tag, reader); });
  }
};

TEST_F(EngineRecordTest, WorldSettingsRecordHoldsTheEnginesSettings) {
  // Accurate on a 1 m model: frame step 2.5 x 0.01 s, tolerance 0.2 x 0.01 m.
  const std::vector<unsigned char> expected = Fields()
                                                  .D(2.0).D(0.0).S(3).D(0.0).D(0.0).D(0.025).D(0.0).D(0.0).D(1.0)
                                                  .D(0.002).D(1.0).D(1.0).D(0.002).L(7)
                                                  .bytes;
  // Fills in the automatic values before the record is written.
  engine->UpdateAutomaticValues();
  const std::vector<unsigned char> written = Written(tagEngWorldSettings);
  // 12 doubles, one 16-bit and one 32-bit field: 96 + 2 + 4 = 102 bytes.
  EXPECT_EQ(written.size(), 102u);
  EXPECT_EQ(written, expected);
}

TEST_F(EngineRecordTest, ConstraintWarningsAreOneNumber) {
  // The first double of the world settings record packs both flags: both on gives 1, only the
  // inconsistent one 2, only the redundant one 3, neither 0; the general record gives 1 when
  // either is on.
  const struct {
    int16_t redundant, inconsistent;
    double general, settings;
  } cases[] = {{1, 1, 1.0, 1.0}, {0, 1, 1.0, 2.0}, {1, 0, 1.0, 3.0}, {0, 0, 0.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    engine->SetBoolProperty(FourCC("R#C/"), c.redundant);
    engine->SetBoolProperty(FourCC("I#C/"), c.inconsistent);
    double first = -1;
    std::memcpy(&first, Written(tagEngWorldSettings).data(), 8);
    EXPECT_EQ(first, c.settings);
    std::memcpy(&first, Written(tagEngGeneral).data(), 8);
    EXPECT_EQ(first, c.general);
  }
}

TEST_F(EngineRecordTest, OlderFormatRecordGivesTheIntegratorAsASwitch) {
  engine->SetChoiceProperty(FourCC("Fas/"));  // Euler, locked step
  engine->SetChoiceProperty(FourCC("dtM/"));
  engine->SetComputedProperty(FourCC("dt_/"), 0.1);
  engine->SetShortProperty(FourCC("spfr"), 4);  // Custom from here
  engine->SetChoiceProperty(FourCC("erM/"));
  engine->SetComputedProperty(FourCC("err/"), 0.5);
  const std::vector<unsigned char> expected = Fields()
                                                  .D(0.0).D(0.025).S(0).D(0.0).D(0.0).D(0.1).D(0.0).D(1.0).D(0.0)
                                                  .D(0.5).D(1.0).D(1.0)
                                                  .bytes;
  EXPECT_EQ(Written(tagEngGeneral), expected);
  engine->SetChoiceProperty(FourCC("KT/M"));
  // Byte 16 is the first byte of the 16-bit field after two doubles; the "KT/M" choice sets it to
  // 1.
  EXPECT_EQ(Written(tagEngGeneral)[16], 1);
}

TEST_F(EngineRecordTest, ModeRecordCarriesTheCustomFieldsOnlyInCustomMode) {
  engine->UpdateAutomaticValues();
  // Before the choices the record has five fields, 22 bytes; after them it carries fifteen.
  EXPECT_EQ(Written(tagUIEngineMode), Fields().S(2).D(0.025).S(1).D(0.002).S(1).bytes);

  engine->SetChoiceProperty(FourCC("LkT/"));
  engine->SetChoiceProperty(FourCC("dtM/"));
  engine->SetComputedProperty(FourCC("dt_/"), 0.1);
  engine->SetShortProperty(FourCC("spfr"), 5);
  engine->SetBoolProperty(FourCC("R#C/"), 1);
  const std::vector<unsigned char> expected =
      Fields().S(3).D(0.1).S(0).D(0.002).S(1).D(0.02).S(0).S(0).S(0).S(0).S(0).S(0).S(1).S(1).S(0).bytes;
  EXPECT_EQ(Written(tagUIEngineMode), expected);
}

TEST_F(EngineRecordTest, OverlapAndAutomaticRecords) {
  EXPECT_EQ(Written(tagUIOverlapWarning), Fields().S(1).S(0).S(0).S(0).S(0).bytes);
  EXPECT_EQ(Written(tagUIEngineAutomatic), Fields().S(1).S(1).S(1).S(1).D(0.0002).bytes);
}

TEST_F(EngineRecordTest, ListsTheRecordsOfTheSaveFormat) {
  ByteWriter current;
  engine->ListTags(current);
  // Save format 1 lists three tags, 40 in place of 5409 and 41; the flag is put back so later
  // tests write the current format.
  EXPECT_EQ(current.tags, (std::vector<int16_t>{5206, 5409, 41, 5407}));
  const int16_t saved = GetSaveFormatFlag();
  SetSaveFormatFlag(1);
  ByteWriter older;
  engine->ListTags(older);
  SetSaveFormatFlag(saved);
  EXPECT_EQ(older.tags, (std::vector<int16_t>{5206, 40, 5407}));
  EXPECT_TRUE(engine->HasReadableTag(40) && engine->HasReadableTag(5206));
  EXPECT_FALSE(engine->HasReadableTag(41) || engine->HasReadableTag(5409) || engine->HasReadableTag(5407));
}

TEST_F(EngineRecordTest, ReadingWhatWasWrittenRestoresTheSettings) {
  engine->SetChoiceProperty(FourCC("LkT/"));
  engine->SetChoiceProperty(FourCC("dtM/"));
  engine->SetChoiceProperty(FourCC("erM/"));
  engine->SetChoiceProperty(FourCC("asfx"));
  engine->SetChoiceProperty(FourCC("sigm"));
  engine->SetComputedProperty(FourCC("dt_/"), 0.2);
  engine->SetComputedProperty(FourCC("err/"), 0.003);
  engine->SetComputedProperty(FourCC("asfx"), 0.004);
  engine->SetShortProperty(FourCC("spfr"), 8);
  engine->SetBoolProperty(FourCC("lV^/"), 1);
  engine->SetBoolProperty(FourCC("lO^/"), 0);
  const EngineSettings before = engine->Settings();
  std::vector<std::vector<unsigned char>> records;
  // The three current-format records are written from the changed engine and read into a new one
  // in the same order.
  for (int16_t tag : {tagUIEngineMode, tagUIEngineAutomatic, tagUIOverlapWarning}) records.push_back(Written(tag));

  TEngine* fresh = new TEngine;
  fresh->Initialize();
  const int16_t tags[] = {tagUIEngineMode, tagUIEngineAutomatic, tagUIOverlapWarning};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(tags[i], records[static_cast<size_t>(i)], fresh), 0) << tags[i];
  // The settings are copied out before the new engine is deleted.
  const EngineSettings after = fresh->Settings();
  delete fresh;
  EXPECT_EQ(after.mode, kCustomMode);
  EXPECT_EQ(after.frameStep, before.frameStep);
  EXPECT_EQ(after.tolerance, before.tolerance);
  EXPECT_EQ(after.stepsPerFrame, 8);
  EXPECT_EQ(after.variableStep, 0);
  EXPECT_EQ(after.frameStepAutomatic, 0);
  EXPECT_EQ(after.toleranceAutomatic, 0);
  EXPECT_EQ(after.assemblyErrorAutomatic, 0);
  EXPECT_EQ(after.assemblyError, 0.004);
  EXPECT_EQ(after.digitsAutomatic, 0);
  EXPECT_EQ(after.warnInaccurate, 1);
  EXPECT_EQ(after.warnOverlap, 0);
  EXPECT_EQ(after.warnInconsistent, before.warnInconsistent);
}

TEST_F(EngineRecordTest, StepsPerFrameStayWithin16Bits) {
  // The cases show steps per frame as frame step ÷ integration step within 1 to 32767: 0.1 ÷ 0.025
  // gives 4, 0.1 ÷ 0.03 ≈ 3.33 also 4, 1000 ÷ 0.001 and 1 ÷ 1e-300 are capped at 32767, and 0.01 ÷
  // 1 gives 1.
  const struct {
    double frameStep, integrationStep;
    int16_t steps;
  } cases[] = {{0.1, 0.025, 4}, {0.1, 0.03, 4}, {1000.0, 1e-3, 32767}, {1.0, 1e-300, 32767}, {0.01, 1.0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.integrationStep);
    const auto record =
        Fields().S(3).D(c.frameStep).S(0).D(0.1).S(0).D(c.integrationStep).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0);
    ASSERT_EQ(Read(tagUIEngineMode, record.bytes), 0);
    EXPECT_EQ(engine->Settings().stepsPerFrame, c.steps);
  }
  // A steps field of −3 in the automatic record is raised to 1.
  ASSERT_EQ(Read(tagUIEngineAutomatic, Fields().S(1).S(1).S(1).S(-3).D(0.1).bytes), 0);
  EXPECT_EQ(engine->Settings().stepsPerFrame, 1);
}

TEST_F(EngineRecordTest, OlderFormatRecordRestoresOnlyTheIntegrator) {
  const EngineSettings before = engine->Settings();
  // Only the third, 16-bit field is used: 0 gives Euler and 7 Kutta–Merson, while the nines
  // elsewhere leave the other settings alone.
  const auto record = Fields().D(1.0).D(0.5).S(0).D(9).D(9).D(9).D(9).D(9).D(9).D(9).D(9).D(9);
  ASSERT_EQ(Read(tagEngGeneral, record.bytes), 0);
  EXPECT_EQ(engine->Settings().integrator, kEulerIntegrator);
  EXPECT_EQ(engine->Settings().frameStep, before.frameStep);
  EXPECT_EQ(engine->Settings().warnRedundant, before.warnRedundant);
  ASSERT_EQ(Read(tagEngGeneral, Fields().D(0).D(0).S(7).D(0).D(0).D(0).D(0).D(0).D(0).D(0).D(0).D(0).bytes), 0);
  EXPECT_EQ(engine->Settings().integrator, kKuttaMersonIntegrator);
}

TEST_F(EngineRecordTest, OldestDocumentsDropTheOverlapAndInaccuracyWarnings) {
  // The global flag is set only around the read and cleared before the checks, so later reads are
  // treated as current documents.
  gOldDocumentFlag = 1;
  const auto record = Fields().S(3).D(0.1).S(0).D(0.1).S(0).D(0.1).S(0).S(0).S(0).S(0).S(1).S(0).S(0).S(0).S(0);
  EXPECT_EQ(Read(tagUIEngineMode, record.bytes), 0);
  gOldDocumentFlag = 0;
  EXPECT_EQ(engine->Settings().warnOverlap, 0);
  EXPECT_EQ(engine->Settings().warnInaccurate, 0);
}

TEST_F(EngineRecordTest, ShortRecordsFailAndChangeNothing) {
  const auto mode = Fields().S(0).D(0.1).S(0).D(0.1);  // Fast, but cut before its last field
  const auto automatic = Fields().S(0).S(0).S(0).S(9);
  const auto settings = Fields().D(0).D(0).S(0).D(0);
  const EngineSettings before = engine->Settings();
  EXPECT_EQ(Read(tagUIEngineMode, mode.bytes), -25002);
  EXPECT_EQ(Read(tagUIEngineAutomatic, automatic.bytes), -25002);
  EXPECT_EQ(Read(tagEngWorldSettings, settings.bytes), -25002);
  // An empty record fails on its first field.
  EXPECT_EQ(Read(tagUIOverlapWarning, {}), -25002);
  const EngineSettings& after = engine->Settings();
  // Each read fails before any setting changes, so no part of a cut record is applied.
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.integrator, before.integrator);
  EXPECT_EQ(after.variableStep, before.variableStep);
  EXPECT_EQ(after.assemblyErrorAutomatic, before.assemblyErrorAutomatic);
  EXPECT_EQ(after.stepsPerFrame, before.stepsPerFrame);
  EXPECT_EQ(after.warnOverlap, before.warnOverlap);
}

}  // namespace
