/*
 * Keeps a tree whose owning links run down and sideways, while the parent and last pointers are
 * plain references. Additions go to the tail of one of two chains, attributes or children, which
 * keeps document order without a walk. Lookups scan a chain from its front and answer the first
 * match. The namespace lookups also climb the parent links at the time of the call, so a prefix
 * resolves only once the node hangs below its declaration.
 */
#include "web/xml_node.h"

#include <vector>

void XmlNode::DetachLinks(std::unique_ptr<XmlNode> (&links)[3]) {
  links[0] = std::move(first_child_);
  links[1] = std::move(first_attribute_);
  links[2] = std::move(next_);
  // The last pointers would otherwise refer to nodes that now belong to the caller's array.
  last_child_ = nullptr;
  last_attribute_ = nullptr;
}

XmlNode::~XmlNode() {
  // Nodes freed by the loop below arrive here with their links already taken, so their destructors
  // return at once and the call depth stays constant.
  if (!first_child_ && !first_attribute_ && !next_) return;
  std::vector<std::unique_ptr<XmlNode>> pending;
  auto take = [&pending](XmlNode& node) {
    std::unique_ptr<XmlNode> links[3];
    node.DetachLinks(links);
    for (auto& link : links) {
      if (link) pending.push_back(std::move(link));
    }
  };
  take(*this);
  // With children a and b, the first take queues only a; taking a then queues its own children and
  // b, so each node is queued once.
  while (!pending.empty()) {
    std::unique_ptr<XmlNode> node = std::move(pending.back());
    pending.pop_back();
    take(*node);
  }
}

// Expects a single node without a next sibling: last_child_ or last_attribute_ is set to the node
// itself, and the next addition would replace whatever followed it.
XmlNode* XmlNode::AddChild(std::unique_ptr<XmlNode> node) {
  XmlNode* added = node.get();
  if (added == nullptr) return nullptr;
  added->parent_ = this;
  if (added->AsAttribute() != nullptr) {
    if (last_attribute_ == nullptr) {
      first_attribute_ = std::move(node);
    } else {
      last_attribute_->next_ = std::move(node);
    }
    last_attribute_ = added;
    return added;
  }
  if (last_child_ == nullptr) {
    first_child_ = std::move(node);
  } else {
    last_child_->next_ = std::move(node);
  }
  last_child_ = added;
  return added;
}

XmlElement* XmlNode::AddElement(const WString& name) {
  return static_cast<XmlElement*>(AddChild(std::make_unique<XmlElement>(name)));
}

XmlText* XmlNode::AddText(const WString& text) {
  return static_cast<XmlText*>(AddChild(std::make_unique<XmlText>(text)));
}

XmlAttribute* XmlNode::AddAttribute(const WString& name, const WString& value) {
  return static_cast<XmlAttribute*>(AddChild(std::make_unique<XmlAttribute>(name, value)));
}

XmlElement* XmlNode::FindChild(std::u16string_view name) const {
  for (XmlNode* child = first_child(); child != nullptr; child = child->next()) {
    if (child->AsElement() != nullptr && child->NameIs(name)) return child->AsElement();
  }
  return nullptr;
}

// AddChild puts nothing but attributes into this chain, so AsAttribute needs no null check. On 0
// the value is left as it was.
int XmlNode::GetAttribute(std::u16string_view name, WString& value) const {
  for (XmlNode* attribute = first_attribute(); attribute != nullptr; attribute = attribute->next()) {
    if (attribute->NameIs(name)) {
      value.Assign(attribute->AsAttribute()->value());
      return 1;
    }
  }
  return 0;
}

// Looks at the first child alone: an element holding a child element and then text answers 0.
int XmlNode::GetText(WString& text) const {
  const XmlNode* child = first_child();
  if (child == nullptr || child->AsText() == nullptr) return 0;
  text.Assign(child->AsText()->text());
  return 1;
}

int XmlNode::NameIs(std::u16string_view name) const { return wstr_CompareNoCase(name_.View(), name) == 0; }

std::u16string_view XmlNode::Prefix() const {
  std::u16string_view name = name_.View();
  size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
}

std::u16string_view XmlNode::LocalName() const {
  std::u16string_view name = name_.View();
  size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// Prefix "D" looks for "xmlns:D", an empty one for "xmlns", compared with exact case. The walk
// starts at this node, so the nearest declaration hides outer ones.
WString XmlNode::LookupNamespace(std::u16string_view prefix) const {
  std::u16string declaration = u"xmlns";
  if (!prefix.empty()) {
    declaration += u':';
    declaration += prefix;
  }
  for (const XmlNode* element = this; element != nullptr; element = element->parent()) {
    for (XmlNode* attribute = element->first_attribute(); attribute != nullptr; attribute = attribute->next()) {
      if (attribute->name().View() != declaration) continue;
      std::u16string_view value = attribute->AsAttribute()->value().View();
      // Trees built for requests keep the quotes in the value, as the
      // writer puts values out as stored.
      if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        // A stored value of "DAV:" with its quotes has six characters and yields the inner four;
        // the size test keeps a lone quote from matching itself.
        value = value.substr(1, value.size() - 2);
      }
      // An empty declaration ends the search too, so xmlns="" cancels an outer default namespace.
      return WString::FromWide(value);
    }
  }
  return WString();
}

WString XmlNode::NamespaceUri() const {
  std::u16string_view prefix = Prefix();
  if (AsAttribute() != nullptr) {
    if (prefix.empty() || parent_ == nullptr) return WString();
    // Declarations stand in the element's attribute chain, so the search must start at the parent
    // and not at the attribute.
    return parent_->LookupNamespace(prefix);
  }
  if (AsElement() == nullptr) return WString();
  return LookupNamespace(prefix);
}

int XmlNode::HasName(std::u16string_view uri, std::u16string_view local) const {
  if (AsText() != nullptr) return 0;
  // The local name is tested first, which saves the climb through the ancestors for names that
  // cannot match. The URI must match exactly.
  return wstr_CompareNoCase(LocalName(), local) == 0 && NamespaceUri().View() == uri;
}

XmlElement* XmlNode::FindChildNs(std::u16string_view uri, std::u16string_view local) const {
  for (XmlNode* child = first_child(); child != nullptr; child = child->next()) {
    if (child->AsElement() != nullptr && child->HasName(uri, local)) return child->AsElement();
  }
  return nullptr;
}

// An attribute without a prefix is found only with an empty uri, as NamespaceUri gives it none.
int XmlNode::GetAttributeNs(std::u16string_view uri, std::u16string_view local, WString& value) const {
  for (XmlNode* attribute = first_attribute(); attribute != nullptr; attribute = attribute->next()) {
    if (attribute->HasName(uri, local)) {
      value.Assign(attribute->AsAttribute()->value());
      return 1;
    }
  }
  return 0;
}
