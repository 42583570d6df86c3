// What items learn from the product database and the lock files: new
// document names, the product labels of the base file, whether a product's
// version is a working one and whether a document is locked, and opening a
// document item's document.
//
// The store answers through the client's model (model_Questions,
// client/model/store_questions.h); the items never read it themselves.
// The working test and the lock query read the database and the lock
// files, so each is asked once per item and kept in its cache bits until
// the view rebuilds its items. None of these reports a message.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DocHandle;
class TreeItem;

// A name for data dropped on a product: "(product)" followed by base + N +
// "." (or "noname" N ".doc" with an empty base), the first N that names no
// document of the version; "" when the product or version is unknown.
void itemtree_NewDocumentName(std::string_view product, std::string_view version, std::string_view base,
                              std::string& out);

// The labels of the base file: one text "label path" per value record.
void itemtree_ReadProductLabels(std::vector<std::string>& labels);
// Gives the item the label whose path its product path starts, and the
// display flags that say how it relates to the labelled paths.
void itemtree_MarkProductLabel(const std::vector<std::string>& labels, TreeItem* item, TreeItem* parent);

// 1 when the product item's version is a working version (cached).
int item_IsWorkingProduct(TreeItem* item);
// 1 when the working document item's file holds a document lock; the lock
// owner goes to the item's lock-owner text (cached).
int item_QueryLock(TreeItem* item);
// The document of a document item, when its source is present; else none.
std::unique_ptr<DocHandle> item_OpenDocument(const TreeItem* item);
