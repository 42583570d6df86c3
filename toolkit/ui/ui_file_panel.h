// The widget of every "dialog" UI object: a file dialog (open, save as,
// save as with a format choice) or the printer setup, with the push button
// or menu command that opens it, and the file-mask widget that reads and
// sets the format of a save-as-format dialog.
//
// Life: made by a creator of ui_object.h, which then makes the opener
// (site 1 a push button in a container, 2 a menu command, 3 none under the
// root); activating the opener shows the dialog. Deleting the widget
// deletes the opener and the dialog.
#pragma once

#include <memory>
#include <string>

#include "toolkit/ui/ui_widget.h"

// Dialog kinds by name.
enum : int { UI_DIALOG_OPEN = 1, UI_DIALOG_SAVE = 2, UI_DIALOG_PRINT = 3, UI_DIALOG_SAVE_FORMAT = 4 };
// "filepanel-open" 1, "filepanel-saveas" 2, "printpanel-setup" 3,
// "filepanel-saveasformat" 4; 0 for any other name.
int ui_DialogKind(std::string_view name);
// The formats a save-as-format dialog offers.
inline constexpr char kUiFormatList[] = "Flat|Orva R6|ORVAML|HTML";

class FilePanelWidget : public UiWidget {
 public:
  enum Site { kInContainer = 1, kInMenu = 2, kUnderRoot = 3 };
  FilePanelWidget(FrameWindow* parent, const std::string& title, const std::string& default_text, int kind,
                  int option, Site site);
  ~FilePanelWidget() override;

  // Whether the dialog could be made.
  bool valid() const;
  // The opener, made by the creator; shows the dialog when activated.
  void SetOpener(std::unique_ptr<ToolkitWindow> opener, int position);
  EventReceiver* command() { return &command_; }
  int kind() const { return kind_; }
  FileDialog* file_dialog() const { return file_dialog_.get(); }

  ToolkitWindow* DialogHandle() override;
  int RightEdge() override;
  int Width() override;
  void SetStay(int flag) override;
  void Enable(int flag) override;
  void ShowAt(int mode, int x, int y, int extra) override;
  void GetString(std::string& out) override;
  void SetString(const std::string& text) override;
  void DialogOption(int value) override;
  void SetTexts(const std::string& text1, const std::string& text2) override;

 protected:
  UiPlaceRule PlaceRule() override { return site_ == kInContainer ? UiPlaceRule::kUniform : UiPlaceRule::kFlow; }
  ToolkitWindow* PlacedView() override { return site_ == kInContainer ? opener_.get() : nullptr; }

 private:
  class Command : public EventReceiver {
   public:
    explicit Command(FilePanelWidget* widget) : widget_(widget) {}
    int OnEvent(int) override {
      widget_->ShowAt(0, 0, 0, 0);
      return 0;
    }

   private:
    FilePanelWidget* widget_;
  };

  std::unique_ptr<ToolkitWindow> opener_;
  Command command_{this};
  std::unique_ptr<FileDialog> file_dialog_;
  std::unique_ptr<PrintSetupDialog> print_dialog_;
  std::string title_;
  std::string default_text_;
  std::string print_text_;
  int kind_;
  Site site_;
};

// The format list of a save-as-format dialog; the dialog is only borrowed.
class FileMaskWidget : public UiWidget {
 public:
  explicit FileMaskWidget(FileDialog* dialog);
  void SetString(const std::string& text) override;
  void GetString(std::string& out) override;

 private:
  FileDialog* dialog_;
};
