// ObjectListBinding: the value of every script list, and the list operations
// behind the list members.
//
// A list owns its elements (value holders of the list's element type) and
// keeps a cursor on its current element; the cursor is unset after it runs
// off either end and in every list that an operation builds anew.
//
// Lists that the object model hands over (query results) are BindingLists
// of ObjectBinding objects: the small interface through which this layer
// asks the object model's bindings for their name and whether a document is
// an attribute file. The object model implements it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/values/value_holder.h"

class ObjectBinding : public ScriptObject {
 public:
  // The name of the bound object (a string item's text); empty when nothing
  // is bound.
  virtual std::string GetName() const = 0;
  // 1 when the bound document is an attribute file, else 0; failed is set
  // to 1 when the question could not be answered.
  virtual int IsAttributeFile(int& failed) const {
    failed = 1;
    return 0;
  }
};

using BindingList = std::vector<std::unique_ptr<ObjectBinding>>;

// Told once, before a list it watches first changes or goes away, while
// the list still holds what it held: a walk over the list reads the
// elements where they are until then, and keeps what it has not read yet
// when told.
class ListWatch {
 public:
  virtual void BeforeChange() = 0;

 protected:
  ~ListWatch() = default;
};

class ObjectListBinding : public ScriptObject {
 public:
  // Contiguous runs of element pointers: a list of many elements is built
  // with one allocation per few dozen elements, walked without chasing a
  // node per element, and grows at both ends in constant time.
  using Elements = std::deque<std::unique_ptr<ValueHolder>>;

  ObjectListBinding() = default;
  // The cursor points into this very list: a list is never copied or moved,
  // only handed on by its owner.
  ObjectListBinding(const ObjectListBinding&) = delete;
  ObjectListBinding& operator=(const ObjectListBinding&) = delete;
  ~ObjectListBinding() override { WillChange(); }

  // A watch stays until it is told of a change or removed. Every change of
  // the elements or their values calls WillChange first: the members below
  // do; code that sets an element's value in place must.
  void AddWatch(ListWatch* watch) { watches_.push_back(watch); }
  void RemoveWatch(ListWatch* watch);
  void WillChange() {
    if (!watches_.empty()) TellWatches();
  }

  // Cursor moves; each answers the new current element, or null (and the
  // cursor is then unset).
  ValueHolder* First();
  ValueHolder* Next();  // null without a current element
  ValueHolder* Last();
  ValueHolder* Prev();  // null without a current element
  std::size_t Count() const { return elements_.size(); }
  // Empties the list without destroying the elements: the caller takes them.
  std::vector<std::unique_ptr<ValueHolder>> RemoveAll();
  void Append(std::unique_ptr<ValueHolder> element) {
    WillChange();
    elements_.push_back(std::move(element));
  }
  void Prepend(std::unique_ptr<ValueHolder> element) {
    WillChange();
    elements_.push_front(std::move(element));
    // The cursor stays on its element.
    if (cursor_ != kNoCursor) ++cursor_;
  }
  // Moves every element of other, in order, to the end (front); other ends
  // empty, its cursor unset.
  void AppendAll(ObjectListBinding& other);
  void PrependAll(ObjectListBinding& other);
  // Read-only: the cursor is a position that only the members above keep
  // on its element.
  const Elements& Items() const { return elements_; }

 private:
  static constexpr std::size_t kNoCursor = static_cast<std::size_t>(-1);
  ValueHolder* Place(std::size_t at);
  void TellWatches();

  Elements elements_;
  std::size_t cursor_ = kNoCursor;
  std::vector<ListWatch*> watches_;
};

// 1 when some element's comparison text equals the text ignoring case (an
// empty text matches nothing); 0 for a null list.
int vlist_ContainsText(const ObjectListBinding* list, std::string_view text);
// Move every element of other, in order, to the end (front) of list; other is
// destroyed empty. Nothing when either is null.
void vlist_ConcatLast(ObjectListBinding* list, std::unique_ptr<ObjectListBinding> other);
void vlist_ConcatFirst(ObjectListBinding* list, std::unique_ptr<ObjectListBinding> other);
// New lists built from the old one, which is destroyed empty.
std::unique_ptr<ObjectListBinding> vlist_Reverse(std::unique_ptr<ObjectListBinding> list);
std::unique_ptr<ObjectListBinding> vlist_RemoveFirstText(std::unique_ptr<ObjectListBinding> list,
                                                         std::string_view text);
// Ascending by display text ignoring case (a-ring before a-umlaut);
// elements whose texts are equal ignoring case keep their order.
std::unique_ptr<ObjectListBinding> vlist_Sort(std::unique_ptr<ObjectListBinding> list);
// In a StringList (type 23) the first element whose display text equals the
// old text gets the new text; other list types are left alone.
void vlist_ReplaceText(ObjectListBinding* list, TypeCode list_type, std::string_view old_text,
                       std::string_view new_text);
// New lists of copies; both operands stay as they are.
std::unique_ptr<ObjectListBinding> vlist_Union(const ObjectListBinding* list,
                                               const ObjectListBinding* other);
std::unique_ptr<ObjectListBinding> vlist_Intersection(const ObjectListBinding* list,
                                                      const ObjectListBinding* other);
std::unique_ptr<ObjectListBinding> vlist_Difference(const ObjectListBinding* list,
                                                    const ObjectListBinding* other);
// The display texts of the elements in order (what the object model turns
// into its string items).
std::vector<std::string> vlist_DisplayTexts(const ObjectListBinding* list);
// The bindings that are not attribute files: an element is kept when it
// answers 0 or cannot answer, destroyed when it answers 1.
BindingList vlist_DropAttributeFiles(BindingList list);
