// ViewPainter: the painter of the product and version views. It sizes and
// draws product boxes with or without icons, cuts long names, and finds
// each product's icon name and label.
//
// Life of a painter: each view embeds one (icons off, names cut after 4
// characters) and sets it up through the view's settings: SetShowIcons,
// SetMaxProductLength, ReadFolderCache and SetQuestions (the coordinator
// that asks the script). An icon name or label is looked for in the folder
// cache, then among the answers remembered from the script, and only then
// asked of the script, whose answer (even an empty one) is remembered until
// FlushCaches(); a failed script call is not remembered.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "client/paint/folder_cache.h"
#include "client/paint/row_painter.h"

// What the painter asks about products it has no answer for; the view
// coordinator implements it by calling the script.
class ProductQuestions {
 public:
  virtual ~ProductQuestions() = default;
  // 0 with the answer in out, or -1 when the script call failed.
  virtual int ProductIcon(std::string_view product, std::string_view version, std::string& out) = 0;
  virtual int ProductLabel(std::string_view product, std::string_view version, std::string& out) = 0;
};

class ViewPainter : public RowPainter {
 public:
  // The least maximum product length.
  static constexpr int kMinProductLength = 4;

  void SetMaxProductLength(int length);
  int MaxProductLength() const { return max_product_length_; }
  void SetShowIcons(int flag) {
    show_icons_ = flag != 0;
    NewGeneration();
  }
  int ShowIcons() const { return show_icons_ ? 1 : 0; }
  void SetQuestions(ProductQuestions* questions) { questions_ = questions; }
  // 0, or -1 when the file does not open (the cache stays as it was).
  int ReadFolderCache(std::string_view file_name) { return folder_cache_.Read(file_name); }
  FolderCache& folder_cache() { return folder_cache_; }
  // Forgets the remembered script answers; the folder cache stays.
  void FlushCaches();

  // The text cut to n characters and ".." when it is longer than n + 2.
  static std::string CutName(std::string_view text, int n);

  int ProductWidth(std::string_view product, std::string_view version, std::string_view label, int hash_marked,
                   int unabridged) override;
  int ProductHeight(int hash_marked, int unabridged) override;
  int ProductAdvance(int width) override;
  int ProductStepX() override;
  int ProductStepY(int height) override;
  void ProductMark(int width, int height, int& mark_width, int& mark_height) override;
  int ProductMarkHit(const Rect& box, int x, int y, int hash_marked, int reference) override;
  void DrawProduct(const Rect& outer, const Rect& inner, std::string_view product, std::string_view version,
                   std::string_view label, std::string_view icon_name, int hash_marked, int unabridged,
                   int reference) override;
  std::string ProductIconName(std::string_view product, std::string_view version) override;
  std::string ProductLabel(std::string_view product, std::string_view version) override;

 private:
  // Folder cache, remembered answers, then the script.
  std::string LookUp(std::string_view product, std::string_view version, bool icon);

  FolderCache folder_cache_;
  // Remembered script answers by product (keys folded: names compare
  // ignoring case). Kept as given: blanks and "?" alike.
  std::map<std::string, std::string> icon_answers_;
  std::map<std::string, std::string> label_answers_;
  ProductQuestions* questions_ = nullptr;
  int max_product_length_ = kMinProductLength;
  bool show_icons_ = false;
};
