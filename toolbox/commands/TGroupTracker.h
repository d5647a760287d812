// Trackers that place a group of new objects: the group is an object reader
// that holds them until the placement is performed. The snapshots note them
// as absent before and created after, so that Undo removes them and Redo
// brings them back with the same numbers. The template tracker makes its
// group from an object template.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TTracker.h"

class TDrawLink;
class TLink;
class TObjectReader;

class TGroupTracker : public TTracker {
  ZN_CLASS_ID(TTracker, 372)

public:
  TGroupTracker() = default;
  ~TGroupTracker() override;

  void DoIt() override;
  void RedoIt() override;
  void UndoIt() override;
  void BeforeSnapshot() override;
  void AfterSnapshot() override;
  void AfterChange() override;

  void IGroupTracker(int16_t command, TCommandDocument* document, TTrackerView* view, TObject* scroller,
                     int32_t trackMode, TObjectReader* group);
  // Notes the group's objects in the snapshots and links them into the world.
  virtual void NoteNewObjects();
  // The group's main object (its first target link, else its first object), or null.
  virtual TLink* GetNewObject();

  TObjectReader* fGroup = nullptr;
  int16_t fGroupPlaced = 0;

protected:
  void FreeGroup();
};

// A group tracker whose group comes from an object template: the template
// resource of the number, or a handle of template data in big-endian form.
class TTemplateTracker : public TGroupTracker {
  ZN_CLASS_ID(TGroupTracker, 373)

public:
  using DrawLinkFunction = void (*)(TDrawLink* object, void* data);

  // The handle's data is read as untrusted bytes; a malformed set fails with
  // the reader's error and leaves the world as it was.
  void ITemplateTracker(int16_t templateId, TTrackerView* view, Handle templateData);
  // Every object of the group that is drawn, respectively shown.
  void EachDrawnObject(DrawLinkFunction function, void* data);
  void EachShownObject(DrawLinkFunction function, void* data);
};
