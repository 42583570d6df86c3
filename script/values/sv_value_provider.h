// SvValueProvider: what gives the SV classes (SVAlias to SVVersion) their
// values and members. The graphical client implements it over the items of
// its views; a program without views installs none (every SV member call
// fails) or the console's, which only lets the Constructors succeed.
#pragma once

#include <memory>
#include <string>

#include "script/lexing/type_code.h"
#include "script/values/value_holder.h"

class ValueStack;

class SvValueProvider {
 public:
  virtual ~SvValueProvider() = default;
  // Runs the member (its code in the class's table) on the holder: pops the
  // arguments, pushes the result; answers the member-call status.
  virtual int CallMember(ValueHolder& holder, TypeCode code, int member_code, ValueStack& stack) = 0;
  // The text the holder's value shows; out is emptied first.
  virtual void DisplayText(const ValueHolder& holder, TypeCode code, std::string& out) = 0;
  // Takes back a value a holder lets go of.
  virtual void ReleaseValue(std::unique_ptr<ScriptObject> value, TypeCode code) = 0;
  // A copy of the value for a copied holder; null gives a null copy.
  virtual std::unique_ptr<ScriptObject> CopyValue(const ScriptObject& value, TypeCode code) = 0;
};

// The console program's provider: it has no items, so the values stay null;
// the Constructors of the classes a console script may build succeed, so
// that scripts shared with the graphical client still run their set-up.
class ConsoleSvProvider final : public SvValueProvider {
 public:
  int CallMember(ValueHolder&, TypeCode code, int member_code, ValueStack&) override {
    return member_code == 1 && IsSvType(code) != 0 && code != TC_SVEXTERNALPRODUCT ? 1 : 0;
  }
  void DisplayText(const ValueHolder&, TypeCode, std::string& out) override { out.clear(); }
  void ReleaseValue(std::unique_ptr<ScriptObject>, TypeCode) override {}
  std::unique_ptr<ScriptObject> CopyValue(const ScriptObject&, TypeCode) override { return nullptr; }
};
