/*
 * Tests how model objects are linked. Connect and Disconnect work on both sides, and DisconnectAll
 * frees a disposable object. A formula holds its referenced bodies as dependents: it is frozen to
 * a constant when such a body is deleted, and its text is rewritten when the body is renumbered.
 * Other tests cover change broadcast, script-object creation, unique numbering and the expansion
 * of a number into a name. Most tests clean up through DisconnectAll, which frees disposable
 * objects, rather than through delete.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ModelDoubles.h"
#include "TFourCC.h"
#include "TLink.h"
#include "TNamedLink.h"
#include "TScriptObject.h"

namespace {

TEST(TLink, LinkingEdgeCases) {
  FormulaLink* a = FormulaLink::Make(1);
  FormulaLink* b = FormulaLink::Make(2);
  // Each case acts on the state the earlier cases left. The two counts are the link totals of a
  // and b after the act, so reordering the cases changes the expectations.
  struct Case {
    const char* what;
    std::function<void()> act;
    int32_t aLinks, bLinks;
  } cases[] = {
      {"null does nothing", [&] { a->Connect(nullptr); }, 0, 0},
      {"links both sides", [&] { a->Connect(b); }, 1, 1},
      {"twice leaves one link", [&] { b->Connect(a); }, 1, 1},
      {"ConnectIfNew with the same object links nothing more", [&] { EXPECT_EQ(a->ConnectIfNew(b, b), b); }, 1, 1},
      {"disconnect removes both sides", [&] { b->Disconnect(a); }, 0, 0},
      {"disconnecting again does nothing", [&] { a->Disconnect(b); }, 0, 0},
      {"ConnectIfNew links a new object", [&] { a->ConnectIfNew(nullptr, b); }, 1, 1},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(a->GetSize(), c.aLinks) << c.what;
    EXPECT_EQ(b->GetSize(), c.bLinks) << c.what;
  }
  // DisconnectAll of an object that may not be disposed keeps it and its links.
  a->SetDisposable(false);
  // With disposal off, DisconnectAll returns early: a and its link to b both survive.
  a->DisconnectAll();
  EXPECT_TRUE(a->IsLinkedTo(b));
  a->SetDisposable(true);
  a->DisconnectAll();  // frees a
  EXPECT_EQ(b->GetSize(), 0);
  // Frees b, which no longer has links.
  b->DisconnectAll();
}

TEST(TLink, DeletingAReferencedBodyFreezesTheFormulaAtItsLastValue) {
  FormulaLink* body = FormulaLink::Make(3);
  FormulaLink* meter = FormulaLink::Make(9, "Output");
  // The meter's formula names body 3, and its cached value of 4.5 is the value the formula is
  // frozen to below.
  meter->SetFormula("body[3].x*2");
  meter->value->SetCachedValue(4.5);
  meter->AddDependent(body);
  ASSERT_TRUE(meter->HasDependent(body));
  ASSERT_TRUE(body->IsLinkedTo(meter));
  // The body is referenced by the meter's formula. The meter is referenced by nothing.
  EXPECT_FALSE(body->IsUnreferenced(body));
  EXPECT_TRUE(meter->IsUnreferenced(meter));

  // Deleting the body replaces the meter's formula with its cached constant 4.5. It empties the
  // dependents and counts exactly one value change.
  body->DisconnectAll();
  EXPECT_FALSE(meter->value->IsFormula());
  EXPECT_EQ(meter->value->GetValue(), 4.5);
  EXPECT_EQ(meter->GetDependents()->GetSize(), 0);
  EXPECT_EQ(meter->valueChanges, 1);
  meter->DisconnectAll();
}

TEST(TLink, RenumberingRewritesTheReferencesOfDependents) {
  FormulaLink* body = FormulaLink::Make(3);
  FormulaLink* other = FormulaLink::Make(4);
  FormulaLink* meter = FormulaLink::Make(9, "Output");
  // Only the references to body 3, in either case, are rewritten, and both come out as "body[7]".
  // "point[3]" names another kind of object and "body[4]" another number, so both stay as they
  // are.
  meter->SetFormula("body[3].x+Body[3].y+point[3].x+body[4].x");
  meter->AddDependent(body);
  meter->AddDependent(other);
  body->SetNumber(7);
  EXPECT_EQ(TextOf(*meter->value), "body[7].x+body[7].y+point[3].x+body[4].x");
  Str255 id;
  body->GetReferenceText(id);
  EXPECT_STREQ(id.Text(), "Body[7]");
  for (FormulaLink* l : {body, other, meter}) l->DisconnectAll();
}

TEST(TLink, ReplacingAFormulaKeepsTheDependentsItRefersTo) {
  FormulaLink* a = FormulaLink::Make(2);
  FormulaLink* b = FormulaLink::Make(5);
  FormulaLink* holder = FormulaLink::Make(9, "Output");
  holder->AddDependent(a);
  holder->AddDependent(b);
  holder->SetFormula("body[2].x+body[5].x");

  TFormulaValue replacement(Str255::FromCString("body[5].y"));
  // The new formula names only body 5. Body 2 leaves the dependents but stays linked.
  holder->ReplaceFormulaValue(&replacement, holder->value);
  EXPECT_EQ(TextOf(*holder->value), "body[5].y");
  EXPECT_FALSE(holder->HasDependent(a));
  EXPECT_TRUE(holder->HasDependent(b));
  EXPECT_TRUE(holder->IsLinkedTo(a));  // dropped from the dependents only

  // The first constant replaces the formula and drops the last dependent. Setting the same
  // constant again makes no change, so the count rises by exactly one.
  const int before = holder->valueChanges;
  holder->SetFormulaConstant(1.0, holder->value);
  EXPECT_FALSE(holder->HasDependent(b));
  holder->SetFormulaConstant(1.0, holder->value);  // the same constant: nothing
  EXPECT_EQ(holder->valueChanges, before + 1);
  for (FormulaLink* l : {a, b, holder}) l->DisconnectAll();
}

TEST(TLink, ChangedReachesEveryLinkedObject) {
  FormulaLink* a = FormulaLink::Make(1);
  FormulaLink* b = FormulaLink::Make(2);
  FormulaLink* c = FormulaLink::Make(3);
  a->Connect(b);
  a->Connect(c);
  a->Changed(kSimulationChange);
  a->Changed(kDisplayChange);
  // Each linked object receives both notifications in order; the double records 1 for the first
  // kind and 0 for the second.
  EXPECT_EQ(b->updates, (std::vector<int16_t>{1, 0}));
  EXPECT_EQ(c->updates, (std::vector<int16_t>{1, 0}));
  for (FormulaLink* l : {a, b, c}) l->DisconnectAll();
}

TEST(TLink, DetachAllLinkedEndsWithAnObjectThatCannotBeDeleted) {
  FormulaLink* world = FormulaLink::Make(1);
  FormulaLink* kept = FormulaLink::Make(2);
  FormulaLink* freed = FormulaLink::Make(3);
  world->Connect(kept);
  world->Connect(freed);
  kept->SetDisposable(false);
  // The world ends empty even though kept may not be disposed. Kept survives unlinked and is freed
  // only after disposal is turned back on.
  world->DetachAllLinked();
  EXPECT_EQ(world->GetSize(), 0);
  EXPECT_EQ(kept->GetSize(), 0);
  kept->SetDisposable(true);
  kept->DisconnectAll();
  world->DisconnectAll();
}

// Records AddRef calls and whether the deletion was reported, so the test can check both.
class CountingScriptObject : public TScriptObject {
public:
  void AddRef() override { ++refs; }
  void ObjectDeleted() override { deleted = true; }
  int refs = 0;
  bool deleted = false;
};

// Hands out the same object for every link and none for formula cells.
class OneScriptFactory : public TScriptObjectFactory {
public:
  TScriptObject* MakeLinkObject(TLink*, TScriptObject*) override { return &made; }
  TScriptObject* MakeCellObject(TFormulaValue*, TScriptObject*) override { return nullptr; }
  CountingScriptObject made;
};

TEST(TLink, ScriptObjectIsMadeOnceWithAParentAndToldOfTheDeletion) {
  FormulaLink* link = FormulaLink::Make(1);
  EXPECT_EQ(link->GetScriptObject(nullptr), nullptr);  // no factory
  OneScriptFactory factory;
  // The factory is global, so the test clears it at the end for the tests that follow.
  SetScriptObjectFactory(&factory);
  EXPECT_EQ(link->GetScriptObject(nullptr), nullptr);  // no parent: nothing made
  CountingScriptObject parent;
  EXPECT_EQ(link->GetScriptObject(&parent), &factory.made);
  EXPECT_EQ(link->GetScriptObject(nullptr), &factory.made);
  // One AddRef across two successful lookups: the object is made once and then kept by the link.
  EXPECT_EQ(factory.made.refs, 1);
  link->DisconnectAll();
  EXPECT_TRUE(factory.made.deleted);
  SetScriptObjectFactory(nullptr);
}

// Numbers 1 to 4 are taken across the world, its links and the other set's links, so the newcomer,
// which starts as 1, ends up numbered 5.
TEST(TLink, MakeNumberUniqueSkipsTheNumbersInUse) {
  FormulaLink* world = FormulaLink::Make(1);
  FormulaLink* a = FormulaLink::Make(2);
  FormulaLink* b = FormulaLink::Make(3);
  FormulaLink* other = FormulaLink::Make(-1);
  FormulaLink* d = FormulaLink::Make(4);
  world->Connect(a);
  world->Connect(b);
  other->Connect(d);
  FormulaLink* newcomer = FormulaLink::Make(1);
  newcomer->MakeNumberUnique(world, other);
  EXPECT_EQ(newcomer->GetNumber(), 5);
  for (FormulaLink* l : {world, a, b, other, d, newcomer}) l->DisconnectAll();
}

TEST(TNamedLink, ExpandNameNumber) {
  struct Case {
    const char* name;
    const char* expanded;
  } cases[] = {{"Button \xA5 $", "Button 12 $"}, {"Meter $", "Meter 12"}, {"Plain", "Plain"}};
  for (const Case& c : cases) {
    auto* link = new TNamedLink;
    link->Initialize();
    link->SetNumber(12);
    link->SetName(Str255::FromCString(c.name));
    link->ExpandNameNumber();
    EXPECT_STREQ(link->Name().Text(), c.expanded) << c.name;
    link->DisconnectAll();
  }
}

}  // namespace
