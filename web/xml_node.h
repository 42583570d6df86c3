// The web client's XML element tree.
//
// A tree is made of element, text and attribute nodes. Every node owns its
// first child, its first attribute and its next sibling, so the first node of
// a chain owns the whole chain with everything below it. Freeing walks the
// tree with a work list instead of recursing: a server's answer may nest
// deeper than the machine stack would allow.
//
// Names keep their prefixes as written ("D:href"); FindChild, GetAttribute
// and NameIs compare those literal names ignoring case, as older answers
// need. The namespace operations answer what a name means: the URI its
// prefix (or, without one, the default namespace) is bound to by the xmlns
// declarations of the element and its ancestors, and the local name after
// the prefix. WebDAV answers are matched by (URI, local name) that way.
#pragma once

#include <memory>
#include <string_view>

#include "base/text/wstring.h"

class XmlElement;
class XmlText;
class XmlAttribute;

inline constexpr std::u16string_view kDavNamespace = u"DAV:";

class XmlNode {
 public:
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;
  virtual ~XmlNode();

  virtual XmlElement* AsElement() { return nullptr; }
  virtual XmlText* AsText() { return nullptr; }
  virtual XmlAttribute* AsAttribute() { return nullptr; }
  virtual const XmlElement* AsElement() const { return nullptr; }
  virtual const XmlText* AsText() const { return nullptr; }
  virtual const XmlAttribute* AsAttribute() const { return nullptr; }

  XmlNode* next() const { return next_.get(); }
  XmlNode* parent() const { return parent_; }
  XmlNode* first_child() const { return first_child_.get(); }
  XmlNode* first_attribute() const { return first_attribute_.get(); }
  // The name of an element or attribute; empty for a text.
  const WString& name() const { return name_; }

  // Appends the node as the last child (an attribute goes to the attribute
  // chain instead); answers it.
  XmlNode* AddChild(std::unique_ptr<XmlNode> node);
  XmlElement* AddElement(const WString& name);
  XmlText* AddText(const WString& text);
  XmlAttribute* AddAttribute(const WString& name, const WString& value);
  // Frees every child with everything below it; the attributes stay.
  void FreeChildren() {
    first_child_.reset();
    last_child_ = nullptr;
  }

  // The first child element whose name equals the name ignoring case.
  XmlElement* FindChild(std::u16string_view name) const;
  // 1 with the value of the first attribute so named (ignoring case), else 0.
  int GetAttribute(std::u16string_view name, WString& value) const;
  // 1 with the text when the first child is a text node, else 0.
  int GetText(WString& text) const;
  int NameIs(std::u16string_view name) const;

  // The part of the name before and after the first ':' (no prefix: empty,
  // and the whole name).
  std::u16string_view Prefix() const;
  std::u16string_view LocalName() const;
  // The namespace URI of the name: for an element its prefix's binding, or
  // the default namespace when it has none; for an attribute its prefix's
  // binding on its element (no prefix: no namespace). Empty when unbound.
  WString NamespaceUri() const;
  // 1 when the name is (uri, local name); the local name ignoring case.
  int HasName(std::u16string_view uri, std::u16string_view local) const;
  // HasName, or else the literal name of older answers ("a:response").
  int Matches(std::u16string_view uri, std::u16string_view local, std::u16string_view literal) const {
    return HasName(uri, local) || NameIs(literal);
  }
  XmlElement* FindChildNs(std::u16string_view uri, std::u16string_view local) const;
  int GetAttributeNs(std::u16string_view uri, std::u16string_view local, WString& value) const;

 protected:
  XmlNode() = default;
  explicit XmlNode(const WString& name) : name_(name) {}

 private:
  // The URI bound to the prefix (empty: the default namespace) at this
  // element, looking at its ancestors too.
  WString LookupNamespace(std::u16string_view prefix) const;
  // Moves the links out so that destroying this node frees nothing further.
  void DetachLinks(std::unique_ptr<XmlNode> (&links)[3]);

  WString name_;
  XmlNode* parent_ = nullptr;
  std::unique_ptr<XmlNode> next_;
  std::unique_ptr<XmlNode> first_child_;
  XmlNode* last_child_ = nullptr;
  std::unique_ptr<XmlNode> first_attribute_;
  XmlNode* last_attribute_ = nullptr;

};

class XmlElement : public XmlNode {
 public:
  explicit XmlElement(const WString& name) : XmlNode(name) {}
  XmlElement* AsElement() override { return this; }
  const XmlElement* AsElement() const override { return this; }
};

class XmlText : public XmlNode {
 public:
  explicit XmlText(const WString& text) : text_(text) {}
  XmlText* AsText() override { return this; }
  const XmlText* AsText() const override { return this; }
  const WString& text() const { return text_; }

 private:
  WString text_;
};

class XmlAttribute : public XmlNode {
 public:
  XmlAttribute(const WString& name, const WString& value) : XmlNode(name), value_(value) {}
  XmlAttribute* AsAttribute() override { return this; }
  const XmlAttribute* AsAttribute() const override { return this; }
  const WString& value() const { return value_; }

 private:
  WString value_;
};

// Frees a sibling chain with all its children and attributes.
inline void xml_FreeTree(std::unique_ptr<XmlNode> chain) { chain.reset(); }
