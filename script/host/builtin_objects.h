// The built-in objects scripts use without declaring them: KVDatabase (the
// product database) and SVProductView, SVVersionView, SVLogView (the views
// of the graphical client). Each is a value holder with its member table,
// so the semantic check types its calls like any other member call; the
// application binds each to its target at initialisation.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "script/values/value_holder.h"

class DatabaseTarget;

extern const std::span<const MemberEntry> kKVDatabaseMembers;
extern const std::span<const MemberEntry> kProductViewMembers;
extern const std::span<const MemberEntry> kVersionViewMembers;
extern const std::span<const MemberEntry> kLogViewMembers;

// The object behind a view: it pops the member's arguments and pushes its
// result itself; answers the member-call status.
class ViewProvider {
 public:
  virtual ~ViewProvider() = default;
  virtual int CallMember(int member_code, ValueStack& stack) = 0;
  // Start and stop with the application's session; non-zero ends StartUp.
  virtual int Start() { return 0; }
  virtual void Stop() {}
};

// The console's views: there is nothing to show, every member fails.
class ConsoleViewProvider final : public ViewProvider {
 public:
  int CallMember(int, ValueStack&) override { return 0; }
};

class BuiltinObjectHolder : public ValueHolder {
 public:
  using ValueHolder::ValueHolder;
  ::TypeCode TypeCode() const override { return 0; }
  int IsNull() const override { return 0; }
  int CanBeCopied(std::string_view) const override { return 0; }
  std::string TypeName() const override { return name_; }

 protected:
  std::string name_;
};

class KVDatabaseHolder final : public BuiltinObjectHolder {
 public:
  KVDatabaseHolder();
  void SetTarget(DatabaseTarget* target) { target_ = target; }
  DatabaseTarget* Target() const { return target_; }
  // Member-call status: 0 failure (also for a value asked for and for an
  // unknown member), 1 done, 2 a value pushed.
  int CallMember(std::string_view member, ValueStack& stack, int as_value) override;

 private:
  int Dispatch(const MemberEntry& entry, ValueStack& stack);
  DatabaseTarget* target_ = nullptr;
};

class ViewHolder final : public BuiltinObjectHolder {
 public:
  // name: "SVProductView", "SVVersionView" or "SVLogView".
  ViewHolder(std::string_view name, MemberTable members);
  void SetProvider(ViewProvider* provider) { provider_ = provider; }
  ViewProvider* Provider() const { return provider_; }
  int CallMember(std::string_view member, ValueStack& stack, int as_value) override;
  // The product view takes an SVProduct or SVDocument where its table
  // names no type; the version view an SVAlias, SVDocVers or SVVersion.
  int MemberArgTypeIs(std::string_view member, int position, ::TypeCode type) const override;

 private:
  ViewProvider* provider_ = nullptr;
};
