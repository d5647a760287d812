/*
 * Tests the model root. Handler objects linked to it form a chain in link order, and a failure in
 * set-up or idle stops only the rest of that pass. Linking a handler to a second root moves it
 * there. Roots and object sets survive DisconnectAll. Frame queries work without a history, and
 * each run history has exactly one owner through sequences of run calls. The root is always
 * initialized after new, and leftover links are detached before it is deleted.
 * RecordingHistory::alive counts the histories still alive, so a leak or double free shows up per
 * sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ModelDoubles.h"
#include "TCommand.h"
#include "TModelRoot.h"
#include "TNamedLink.h"
#include "TObjectSet.h"

namespace {

// A handler that counts the set-up and idle calls it gets and may fail them.
class CountingHandler : public TNamedLink {
public:
  // The failure is raised before the base call passes set-up on, so handlers later in the chain
  // miss that pass.
  void SetupMenus() override {
    ++setups;
    if (fails) Failure(-108, 0);
    TNamedLink::SetupMenus();
  }
  void HandlerIdle() override {
    ++idles;
    if (fails) Failure(-108, 0);
    TNamedLink::HandlerIdle();
  }
  static CountingHandler* Make() {
    auto* h = new CountingHandler;
    h->Initialize();
    return h;
  }
  int setups = 0, idles = 0;
  bool fails = false;
};

// Every test gets a fresh root. TearDown detaches whatever is still linked before deleting the
// root.
class Roots : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    root = New();
  }
  void TearDown() override {
    root->DetachAllLinked();
    delete root;
    ModelTest::TearDown();
  }
  static TModelRoot* New() {
    auto* r = new TModelRoot;
    r->Initialize();
    return r;
  }
  // Follows the next-handler links from the root, so the vector shows the chain in its real order.
  std::vector<THandlerLink*> Chain(TModelRoot* r) const {
    std::vector<THandlerLink*> out;
    for (THandlerLink* h = r->GetNextHandler(); h; h = h->GetNextHandler()) out.push_back(h);
    return out;
  }
  TModelRoot* root = nullptr;
};

TEST_F(Roots, HandlerLinksJoinAndLeaveTheChainInOrder) {
  CountingHandler* first = CountingHandler::Make();
  CountingHandler* second = CountingHandler::Make();
  root->Connect(first);
  root->Connect(second);
  EXPECT_EQ(Chain(root), (std::vector<THandlerLink*>{first, second}));
  EXPECT_EQ(first->GetOwner(), root);
  // Disconnecting the first handler takes it out of the chain and joins the root directly to the
  // second handler.
  first->DisconnectAll();
  EXPECT_EQ(Chain(root), (std::vector<THandlerLink*>{second}));
  EXPECT_EQ(second->GetNextHandler(), nullptr);
}

TEST_F(Roots, FailuresOfSetUpAndIdleStopNothing) {
  CountingHandler* first = CountingHandler::Make();
  CountingHandler* second = CountingHandler::Make();
  root->Connect(first);
  root->Connect(second);
  first->fails = true;
  // The root's calls return normally even though the first handler fails inside them.
  root->SetupMenus();
  root->HandlerIdle();
  EXPECT_EQ(first->setups, 1);
  EXPECT_EQ(first->idles, 1);
  EXPECT_EQ(second->setups, 0);  // the failing handler did not pass it on
  first->fails = false;
  root->SetupMenus();
  EXPECT_EQ(second->setups, 1);

  // Preset to 1 so the test can see the handler reset it to 0 for an unknown command.
  int16_t handled = 1;
  EXPECT_EQ(second->DoMenuCommand(1001, handled), nullptr);
  EXPECT_EQ(handled, 0);
}

TEST_F(Roots, LinkingToAnotherRootLeavesTheFirst) {
  TModelRoot* other = New();
  CountingHandler* h = CountingHandler::Make();
  root->Connect(h);
  // Linking to a second root unlinks the handler from the first and moves it to the other root's
  // chain.
  other->Connect(h);
  EXPECT_FALSE(root->IsLinkedTo(h));
  EXPECT_EQ(h->GetOwner(), other);
  EXPECT_TRUE(Chain(root).empty());
  EXPECT_EQ(Chain(other), (std::vector<THandlerLink*>{h}));
  EXPECT_EQ(h->FindObjectByNumber(1), h);
  other->DetachAllLinked();
  delete other;
}

TEST_F(Roots, RootsAndSetsSurviveDisconnectAll) {
  auto* set = new TObjectSet;
  set->Initialize();
  // A new object set starts numbered -400.
  EXPECT_EQ(set->GetNumber(), -400);
  FormulaLink* member = FormulaLink::Make(3);
  set->Connect(member);
  root->Connect(member);
  // The set's DisconnectAll empties the set but frees neither it nor its member. The member stays
  // linked to the root.
  set->DisconnectAll();
  EXPECT_EQ(set->GetSize(), 0);
  EXPECT_TRUE(root->IsLinkedTo(member));
  root->DisconnectAll();
  EXPECT_EQ(root->GetSize(), 0);  // the root itself stays
  member->DisconnectAll();
  delete set;
}

TEST_F(Roots, FramesWithoutAHistory) {
  EXPECT_EQ(root->GetCurrentFrame(), -1);
  // The current frame starts at -1, so the next frame is 0.
  EXPECT_EQ(root->NextFrame(), 0);
  TFrameHistory* history = root->GetHistory();
  // Takes the root's history away; the test then owns it and deletes it.
  root->StoreActiveHistory(nullptr);
  delete history;
  EXPECT_EQ(root->GetCurrentFrame(), -1);
  EXPECT_EQ(root->GetFirstFrame(), 0);
  EXPECT_EQ(root->GetLastFrame(), -1);
}

// Each sequence of run operations ends with every history freed exactly once
// (the sanitizer checks the frees, the count the leaks).
TEST_F(Roots, EveryRunHasOneOwner) {
  // Each sequence runs on a fresh root that is deleted at the end. The live-history count must be
  // back where it started.
  struct Sequence {
    const char* what;
    void (*run)(TModelRoot* root);
  } sequences[] = {
      {"new runs, then drop them all",
       [](TModelRoot* r) {
         r->SetKeepRuns(true);
         r->StartNewRun(nullptr, nullptr);
         r->StartNewRun(nullptr, nullptr);
         r->DropLastRun();
         r->DropLastRun();
         // A third drop after two new runs still leaves the root with a history.
         r->DropLastRun();
         EXPECT_NE(r->GetHistory(), nullptr);
       }},
      {"clone and discard",
       [](TModelRoot* r) {
         r->StartNewRun(nullptr, nullptr);
         r->CloneActiveRun();
         ASSERT_EQ(r->Runs().GetSize(), 2);
         auto* copy = static_cast<TFrameHistory*>(r->Runs().At(2));
         r->DiscardRun(copy);
         // Discarding the same copy a second time must neither free it again nor change the run
         // list.
         r->DiscardRun(copy);
         r->DiscardRun(r->GetHistory());  // the active one stays
         EXPECT_EQ(r->Runs().GetSize(), 1);
       }},
      {"clones kept at destruction",
       [](TModelRoot* r) {
         r->SetKeepRuns(true);
         r->StartNewRun(nullptr, nullptr);
         r->CloneActiveRun();
         r->CloneActiveRun();
       }},
      {"runs dropped back to the clone",
       [](TModelRoot* r) {
         r->StartNewRun(nullptr, nullptr);
         r->CloneActiveRun();
         r->DropLastRun();
         r->DropLastRun();
       }},
      {"activate another history",
       [](TModelRoot* r) {
         auto* h = new RecordingHistory;
         h->Initialize();
         // The previous history is returned to the caller, and the new one is locked while active.
         TFrameHistory* previous = r->ActivateHistory(h);
         EXPECT_TRUE(h->locked);
         delete previous;  // the answer is the caller's
       }},
  };
  for (const Sequence& s : sequences) {
    const int32_t before = RecordingHistory::alive;
    TModelRoot* r = New();
    s.run(r);
    delete r;
    EXPECT_EQ(RecordingHistory::alive, before) << s.what;
  }
}

TEST_F(Roots, NewRunsRecordTheObjects) {
  auto* set = new TObjectSet;
  set->Initialize();
  FormulaLink* a = FormulaLink::Make(4);
  set->Connect(a);
  root->SetKeepRuns(true);
  // The new run records each object of the set together with its number, as the entry checks below
  // show.
  root->StartNewRun(nullptr, set);
  ASSERT_EQ(root->GetHistory()->CountEntries(), 1);
  EXPECT_EQ(root->GetHistory()->EntryAt(1)->fObject, a);
  EXPECT_EQ(root->GetHistory()->EntryAt(1)->fNumber, 4);
  EXPECT_EQ(root->Runs().First(), root->GetHistory());
  set->DetachAllLinked();
  delete set;
}

}  // namespace

// A root that is not on the heap: without a history factory it fails with
// the memory error and stays the caller's to destroy.
TEST(ModelRootWithoutHistory, FailsWithoutFreeingItself) {
  // The history factory is global; without one, Initialize cannot make the root's history.
  SetFrameHistoryFactory(nullptr);
  TModelRoot root;
  EXPECT_EQ(ErrorOfFailure([&] { root.Initialize(); }), kNoFrameHistory);
  // The failed root holds no links and is destroyed normally as a local variable.
  EXPECT_EQ(root.GetSize(), 0);
}
