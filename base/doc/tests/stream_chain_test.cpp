// Stream chains: opening in push order, closing in reverse, ownership.
#include "base/names/stream_chain.h"

#include <gtest/gtest.h>

#include "base/text/wstring.h"

namespace {

// The readers of a test share one log, which shows the order of events across nodes. It must
// outlive them, as their destructors write to it.
struct Log {
  std::vector<std::string> events;
};

// A link that records being opened, closed and deleted. Its only entry is its own name, so a
// transfer shows which node it reached.
class TestReader : public READER {
 public:
  TestReader(Log* log, std::string name, int open_result = 0, bool* deleted = nullptr)
      : log_(log), name_(std::move(name)), open_result_(open_result), deleted_(deleted) {}
  ~TestReader() override {
    log_->events.push_back("delete " + name_);
    if (deleted_) *deleted_ = true;
  }
  std::string_view ClassName() const override { return "TEST_READER"; }
  int Open() override {
    log_->events.push_back("open " + name_);
    return open_result_;
  }
  int Close() override {
    log_->events.push_back("close " + name_);
    return close_result;
  }
  int ReadEntry(WString& entry) override {
    entry.AssignBytes(name_);
    return 0;
  }
  // Public, so that a test can choose the answer of Close after construction, even once the chain
  // has the node.
  int close_result = 0;

 private:
  Log* log_;
  std::string name_;
  int open_result_;
  bool* deleted_;
};

TEST(StreamChain, OpensBottomUpClosesTopDownAndDeletesOwnedNodes) {
  Log log;
  {
    // The chain ends with this block and CloseAll is not called, so the closing and deleting in
    // the expected log are its destructor's work.
    StreamChain chain;
    WString item;
    EXPECT_EQ(chain.Transfer(item), -2);
    auto bottom = std::make_unique<TestReader>(&log, "bottom");
    // Taken before the move, which leaves the unique_ptr empty.
    StreamNode* bottom_node = bottom.get();
    chain.Push(std::move(bottom));
    chain.Push(std::make_unique<TestReader>(&log, "top", -2));  // -2 counts as opened
    EXPECT_EQ(chain.top()->next(), bottom_node);
    EXPECT_EQ(chain.OpenAll(), 0);
    EXPECT_EQ(chain.OpenAll(), 0);  // each link opens once
    ASSERT_EQ(chain.Transfer(item), 0);
    EXPECT_EQ(item.ToLatin1(), "top");
  }
  std::vector<std::string> expected = {"open bottom", "open top",     "close top",
                                       "close bottom", "delete top", "delete bottom"};
  EXPECT_EQ(log.events, expected);
}

TEST(StreamChain, AFailedOpenStopsTheChain) {
  Log log;
  StreamChain chain;
  chain.Push(std::make_unique<TestReader>(&log, "first"));
  chain.Push(std::make_unique<TestReader>(&log, "second", -1));
  chain.Push(std::make_unique<TestReader>(&log, "third"));
  EXPECT_EQ(chain.OpenAll(), -1);
  EXPECT_EQ(chain.first_error(), -1);
  WString item;
  EXPECT_EQ(chain.Transfer(item), -2);
  EXPECT_EQ(chain.CloseAll(), 0);
  // The second link failed to open and the third was never tried, so only the first is closed. No
  // deletes appear because the chain is still alive.
  std::vector<std::string> expected = {"open first", "open second", "close first"};
  EXPECT_EQ(log.events, expected);
}

TEST(StreamChain, CloseAnswersTheLastFailureAndBorrowedNodesSurvive) {
  Log log;
  bool deleted = false;
  // Declared before the chain and thus destroyed after it, as a borrowed node has to be.
  TestReader borrowed(&log, "borrowed", 0, &deleted);
  {
    StreamChain chain;
    chain.PushBorrowed(&borrowed);
    auto owned = std::make_unique<TestReader>(&log, "owned");
    owned->close_result = -3;
    chain.Push(std::move(owned));
    borrowed.close_result = -4;
    ASSERT_EQ(chain.OpenAll(), 0);
    // The top closes first with -3, then the borrowed node with -4. A failure does not stop the
    // closing, and the later one is the answer. The second call finds nothing open and gives 0.
    EXPECT_EQ(chain.CloseAll(), -4);
    EXPECT_EQ(chain.CloseAll(), 0);
  }
  EXPECT_FALSE(deleted);
}

TEST(StreamChain, ReleaseDeletesAtZero) {
  class Counted : public RefCounted {
   public:
    explicit Counted(bool* deleted) : deleted_(deleted) {}
    ~Counted() override { *deleted_ = true; }

   private:
    bool* deleted_;
  };
  bool deleted = false;
  Counted* object = new Counted(&deleted);
  // A new object already counts one reference, its creator's, so the first AddRef answers 2 and
  // two Releases are needed.
  EXPECT_EQ(object->AddRef(), 2);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_FALSE(deleted);
  // The object is gone after this call; only the flag outside it may still be read.
  EXPECT_EQ(object->Release(), 0);
  EXPECT_TRUE(deleted);
}

}  // namespace
