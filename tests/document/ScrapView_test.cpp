// The clipboard views: objects copied and pasted into another world, the
// extra formats, and a clipboard without the private format.
#include <gtest/gtest.h>

#include <cstring>

#include "ObjectSets.h"
#include "RecordObjects.h"
#include "TObjectSet.h"
#include "TObjectWriter.h"
#include "TScrapView.h"
#include "ZNException.h"
#include "platform/application.h"

namespace {

// A world like the one used for reading: an object set emptied from its last object and then
// deleted. Add links a new note. WithValue scans every linked object and answers the last note
// with that value, or null.
struct World {
  World() : root(new TObjectSet) {
    root->Initialize();
    root->SetNumber(-300);
  }
  ~World() {
    while (root->GetSize() > 0) root->LinkAt(root->GetSize())->DisconnectAll();
    delete root;
  }
  TNoteObject* Add(int16_t number, int32_t value, TLink* other = nullptr) {
    auto* note = new TNoteObject;
    note->Initialize();
    note->SetNumber(number);
    note->fValue = value;
    note->fOther = other;
    root->Connect(note);
    return note;
  }
  TNoteObject* WithValue(int32_t value) {
    TNoteObject* found = nullptr;
    root->EachLinkDo([&](TLink* o) {
      auto* note = dynamic_cast<TNoteObject*>(o);
      if (note && note->fValue == value) found = note;
    });
    return found;
  }
  TLink* root;
};

// A handle holding the text's bytes with no terminating zero.
Handle TextHandle(const char* text) {
  Handle h = NewHandle(static_cast<int32_t>(std::strlen(text)));
  std::memcpy(*h, text, std::strlen(text));
  return h;
}

class ScrapViews : public ::testing::Test {
protected:
  // Each test starts with the application set up, the private format registered and the clipboard
  // emptied.
  void SetUp() override {
    platform::InitApplication(0, nullptr);
    RegisterScrapFormat(false);
    ASSERT_TRUE(ZeroScrap());
  }
};

}  // namespace

TEST_F(ScrapViews, CopiedObjectsArePastedRenumberedWithTheirReferences) {
  World source;
  // Note 2 refers to note 1, and both live in the source world.
  source.Add(2, 22, source.Add(1, 11));
  TObjectWriter* writer = WriteObjectsWithList(source.root, 1, nullptr, kNativeObjects, nullptr);
  Handle selection = writer->TakeHandle();
  writer->Free();
  auto* copy = new TMultiScrapView;
  // The selection goes in together with a text format. PutAll places them on the clipboard, so the
  // view can be deleted before pasting.
  copy->IMultiScrapView(selection, 0);
  copy->AddFormat(kScrapText, TextHandle("two notes"));
  copy->PutAll();
  delete copy;

  auto* paste = new TScrapView;
  paste->IScrapView(nullptr, 0);
  Handle data = NewHandle(0);
  // A positive size shows that the private format reached the clipboard.
  ASSERT_GT(paste->GetScrapData(data, kScrapPrivate), 0);
  World target;
  // The target already has an object numbered 1, so the pasted note 1 must take another number.
  // This object has no records and reads nothing.
  target.root->Connect(new TRecordObject(1, {}));  // reads no note records
  ReadObjects(data, kNativeObjects, 1, target.root, nullptr, nullptr, nullptr)->FinishAndFree(nullptr);
  // Three objects: the record object and the two pasted notes.
  ASSERT_EQ(target.root->GetSize(), 3);
  TNoteObject* one = target.WithValue(11);
  TNoteObject* two = target.WithValue(22);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one->GetNumber(), 1);  // the target's own 1 keeps its number
  // The reference follows the note to its new number.
  EXPECT_EQ(two->fOther, one);
  DisposeHandle(data);
  delete paste;
}

TEST_F(ScrapViews, AClipboardWithOnlyTextGivesEmptyPrivateData) {
  Handle text = TextHandle("plain");
  ASSERT_EQ(PutScrap(kScrapText, text), 0);
  DisposeHandle(text);
  auto* paste = new TScrapView;
  paste->IScrapView(nullptr, 0);
  // With only text on the clipboard, the private data has size 0 and no picture is reported.
  EXPECT_EQ(paste->GetScrapData(nullptr, kScrapPrivate), 0);
  EXPECT_FALSE(paste->HasType(kScrapPicture));
  delete paste;
}

TEST_F(ScrapViews, ASecondTextReplacesTheFirstAndTheOtherSlotStays) {
  auto* view = new TMultiScrapView;
  view->IMultiScrapView(NewHandle(0), 0);
  // Slots keep the order in which formats were first added. The second text replaces the data in
  // slot 1, and the picture slot, even with null data, stays at 0.
  view->AddFormat(kScrapPicture, nullptr);
  view->AddFormat(kScrapText, TextHandle("first"));
  Handle second = TextHandle("second");
  view->AddFormat(kScrapText, second);
  EXPECT_EQ(view->SlotType(0), kScrapPicture);
  EXPECT_EQ(view->SlotType(1), kScrapText);
  EXPECT_EQ(view->SlotData(1), second);
  EXPECT_TRUE(view->HasType(kScrapPicture));
  EXPECT_TRUE(view->HasType(kScrapText));
  delete view;
}
