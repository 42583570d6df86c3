/*
 * Checks the small memory blocks, the chunked texts, the bare node chains and the list class built
 * on top of them. A VmText is also a ChainNode, so the same object can be held by a VmTextPtr or
 * linked into a chain, and ownership moves with it. The dlist functions work on head and tail
 * pointers kept by the caller, while VmList keeps its own and adds a current record that moves
 * with insertions and removals. Recorder collects reported errors in place of the usual channel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/message.h"
#include "base/text/vmlist.h"
#include "base/text/vmtext.h"

namespace {

class Recorder : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override { got.emplace_back(std::string(text), level); }
  std::vector<std::pair<std::string, int>> got;
};

// A block of 64 bytes is the largest allowed, and asking for 65 ends the process with code 1,
// which EXPECT_EXIT observes in a child process. The block is freed through its handle, not its
// address, and a null handle is accepted.
TEST(SmallBlocks, ClearedUpTo64AndFatalAbove) {
  void* handle = nullptr;
  auto* block = static_cast<unsigned char*>(swap_GetVm(64, &handle));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(swap_GetPtr(handle), block);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], 0);
  swap_FreeVm(handle);
  swap_FreeVm(nullptr);
  EXPECT_EXIT(swap_GetVm(65, &handle), testing::ExitedWithCode(1), "swap_GetVm: too many bytes: 65");
}

// A chunk holds 50 bytes and a started chunk counts in full: 51 bytes need 2, and 65535 / 50 =
// 1310.7 needs 1311. Empty text is represented by a null pointer, which reads back as length 0.
TEST(VmTexts, LengthsChunksAndLimit) {
  struct Case {
    size_t length;
    int chunks;
  } cases[] = {{1, 1}, {50, 1}, {51, 2}, {100, 2}, {65535, 1311}};
  for (const auto& c : cases) {
    VmTextPtr t = vmtext_New(std::string(c.length, 'x'));
    ASSERT_TRUE(t);
    EXPECT_EQ(vmtext_Length(t.get()), static_cast<int>(c.length));
    EXPECT_EQ(vmtext_ChunkCount(t->Length()), c.chunks);
  }
  EXPECT_EQ(vmtext_New(""), nullptr);
  EXPECT_EQ(vmtext_Length(nullptr), 0);
  EXPECT_EQ(vmtext_Get(nullptr), "");

  msg_ResetForTests();
  Recorder recorder;
  CatcherScope scope(&recorder);
  EXPECT_EQ(vmtext_New(std::string(65536, 'x')), nullptr);
  VmTextPtr kept = vmtext_New("kept");
  // In 16 bits a length of 70000 would wrap to 4464, so the call has to refuse it before touching
  // the old text.
  EXPECT_EQ(vmtext_Set(kept, std::string(70000, 'y')), -1);
  EXPECT_EQ(vmtext_Get(kept.get()), "kept");  // refused, not cut or wrapped
  ASSERT_EQ(recorder.got.size(), 2u);
  EXPECT_EQ(recorder.got[0].second, MSG_ERROR);
  EXPECT_NE(recorder.got[0].first.find("too long"), std::string::npos);
}

// Setting a new value reuses the object, so raw pointers to it stay valid. Setting an empty text
// is the exception: it leaves the owner null, and a later Set on that null owner creates a new
// text.
TEST(VmTexts, SetCopyKeepIdentity) {
  VmTextPtr t = vmtext_New(std::string(90, 'a'));
  VmText* before = t.get();
  EXPECT_EQ(vmtext_Set(t, std::string(60, 'b')), 0);
  EXPECT_EQ(t.get(), before);
  EXPECT_EQ(vmtext_Get(t.get()), std::string(60, 'b'));
  VmTextPtr copy = vmtext_Copy(t.get());
  EXPECT_NE(copy.get(), t.get());
  EXPECT_EQ(vmtext_Get(copy.get()), vmtext_Get(t.get()));
  EXPECT_EQ(vmtext_Set(t, ""), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(vmtext_Set(t, "new"), 0);
  EXPECT_EQ(vmtext_Get(t.get()), "new");
  EXPECT_EQ(vmtext_Copy(nullptr), nullptr);
}

std::string ChainText(ChainNode* head) {
  std::string out;
  for (ChainNode* n = head; n != nullptr; n = n->next) out += vmtext_Get(static_cast<VmText*>(n));
  return out;
}

TEST(NodeChains, LinkUnlinkAndInsert) {
  ChainNode* head;
  ChainNode* tail;
  dlist_Init(head, tail);
  // Release hands the nodes to the chain, and dlist_DeleteAll frees them at the end. Unlink just
  // takes a node out, which is why c and a can be linked in again.
  VmText* b = vmtext_New("b").release();
  VmText* c = vmtext_New("c").release();
  VmText* a = vmtext_New("a").release();
  dlist_Append(head, tail, b);
  dlist_Append(head, tail, c);
  dlist_Prepend(head, tail, a);
  EXPECT_EQ(ChainText(head), "abc");
  dlist_Unlink(head, tail, c);
  EXPECT_EQ(tail, b);
  // Inserting after the last node must move the tail, so the tail is passed here, as the head is
  // for InsertBefore below.
  dlist_InsertAfter(tail, b, c);
  EXPECT_EQ(tail, c);
  dlist_Unlink(head, tail, a);
  EXPECT_EQ(head, b);
  dlist_InsertBefore(head, b, a);
  EXPECT_EQ(head, a);
  EXPECT_EQ(ChainText(head), "abc");
  int visited = 0;
  dlist_ForEach(head, [&](ChainNode*) { ++visited; });
  EXPECT_EQ(visited, 3);
  dlist_DeleteAll(head);
}

std::string ListText(const VmList& list) {
  std::string out;
  for (ChainNode* n = list.Head(); n != nullptr; n = n->next) out += vmtext_Get(static_cast<VmText*>(n)) + ",";
  return out;
}

struct CountingSet : VmTextList {
  CountingSet() : VmTextList(AddPolicy::SortedUnique) {}
  // Virtual calls made from a base destructor would no longer reach this class's FreeRecord, so
  // the list is emptied here while the override and its counter still exist.
  ~CountingSet() override { DeleteAll(); }
  void FreeRecord(std::unique_ptr<ChainNode> record) override {
    ++freed;
    record.reset();
  }
  int freed = 0;
};

// FindText returns 0 on a match and makes that record current. The set passes a duplicate to
// FreeRecord, while the plain list keeps equal texts in order of arrival.
TEST(VmLists, SortedSetAndSortedList) {
  CountingSet set;
  for (const char* s : {"m", "c", "x", "c", "a"}) set.AddText(s);
  EXPECT_EQ(ListText(set), "a,c,m,x,");
  EXPECT_EQ(set.freed, 1);  // the second "c"
  EXPECT_EQ(set.FindText("m"), 0);
  EXPECT_EQ(set.CurrentText(), "m");
  EXPECT_NE(set.FindText("b"), 0);

  VmTextList list;
  VmTextPtr first = vmtext_New("k");
  VmText* older = first.get();
  list.AddText("z");
  list.Add(std::move(first));
  list.AddText("k");
  list.AddText("a");
  EXPECT_EQ(ListText(list), "a,k,k,z,");
  EXPECT_EQ(list.Head()->next, older);  // the newer equal text goes after it
  EXPECT_EQ(VmList::CompareTexts(nullptr, nullptr), 0);
}

TEST(VmLists, CursorAndRemoval) {
  VmTextList empty;
  EXPECT_EQ(empty.First(), 0);
  EXPECT_EQ(empty.FindText("x"), 1);

  VmList one;
  one.AddText("only");
  one.RemoveCurrent();
  EXPECT_EQ(one.Head(), nullptr);
  EXPECT_EQ(one.Current(), nullptr);

  VmList list;  // unsorted: after the current record
  // Each added record becomes current, so adding after the current one keeps the order a, b, c.
  for (const char* s : {"a", "b", "c"}) list.AddText(s);
  EXPECT_EQ(ListText(list), "a,b,c,");
  EXPECT_EQ(list.Last(), 1);
  EXPECT_EQ(list.Next(), 0);
  EXPECT_EQ(list.CurrentText(), "c");
  list.RemoveCurrent();  // at the end the previous record becomes current
  EXPECT_EQ(list.CurrentText(), "b");
  list.InsertBeforeCurrent(vmtext_New("x"));
  EXPECT_EQ(ListText(list), "a,x,b,");
  EXPECT_EQ(list.CurrentText(), "x");
  // Ownership of the record passes to the caller. Unlike RemoveCurrent at the end of the list,
  // Unlink here makes the head current, not a neighbour chosen by position.
  std::unique_ptr<ChainNode> x = list.Unlink(list.Current());
  EXPECT_EQ(list.CurrentText(), "a");  // the head becomes current
  EXPECT_EQ(list.Count(), 2);
  // Reset empties the list without freeing its records, so the caller must delete the returned
  // chain.
  ChainNode* chain = list.Reset();
  EXPECT_EQ(list.Head(), nullptr);
  dlist_DeleteAll(chain);
}

}  // namespace
