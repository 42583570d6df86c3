// Edit fields and static texts: their sizes, the label beside a field and
// the pair moving and aligning as one.
#include <memory>
#include <string>

#include "toolkit/startup/tests/panel_fixture.h"
#include "platform/controls/controls.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_static.h"
#include "toolkit/controls/tk_wrappers.h"

namespace {

// Measures edit fields, static texts and combos on a panel, mostly together with the label that
// stands to their left. A field and its label are two windows but count as one pair:
// tk_GetViewRect gives the pair, tk_GetViewBaseRect the control alone, and the label's own layout
// rectangle gives the rest. Window rectangles on the screen exclude their right and bottom edges
// while layout rectangles include them, which is why widths of the latter add 1. The last tests
// cover the read-only and disabled states.
class FieldTest : public tktest::PanelFixture {
 protected:
  // Makes a field with identifier 30; callers choose the label and the width in characters.
  EditField* Field(const char* label, int characters = 20) {
    EditField* f = tk_CreateEditField(panel.get(), WString(label), characters, 30, nullptr);
    views.emplace_back(f);
    return f;
  }
  static pw::RECT ScreenRect(ToolkitWindow* v) {
    pw::RECT r;
    pw::GetWindowRect(v->window(), &r);
    return r;
  }
};

TEST_F(FieldTest, AnEditOrPasswordFieldOfTwentyCharactersHasItsLabelCentredToItsLeft) {
  using Maker = EditField* (*)(ToolkitWindow*, const WString&, int, int, EventReceiver*);
  // Both functions share one signature, so one loop covers them, and comparing the pointer tells
  // at the end whether the password style is expected.
  for (Maker make : {&tk_CreateEditField, &tk_CreatePasswordField}) {
    EditField* f = make(panel.get(), WString("Name"), 20, 30, nullptr);
    ASSERT_NE(f, nullptr);
    views.emplace_back(f);
    pw::RECT field = ScreenRect(f), label = ScreenRect(f->label.get());
    // Twenty characters are given room for 22, plus the border.
    EXPECT_EQ(field.right - field.left, 22 * tk_ToolkitCharWidth() + pw::GetSystemMetrics(pw::SM_CXBORDER));
    EXPECT_EQ(field.bottom - field.top, tk_FieldHeight());
    EXPECT_LT(label.right, field.left);
    // Halving as a floating-point number keeps the half pixel of an odd sum, which the tolerance
    // of 1 then absorbs.
    EXPECT_NEAR((label.top + label.bottom) / 2.0, (field.top + field.bottom) / 2.0, 1.0);
    EXPECT_EQ((pw::GetWindowLongPtrW(f->window(), pw::GWL_STYLE) & pw::ES_PASSWORD) != 0,
              make == &tk_CreatePasswordField);
  }
}

TEST_F(FieldTest, AStaticTextIsAtLeastSixCharactersWideAndNeverTakesTheFocus) {
  const std::string long_text(30, 'w');
  for (const std::string& text : {std::string(""), std::string("x"), long_text}) {
    StaticText* s = tk_CreateStaticText(panel.get(), WString(text), 70, nullptr);
    ASSERT_NE(s, nullptr) << text;
    views.emplace_back(s);
    pw::RECT r = ScreenRect(s);
    // The empty text and "x" fall back to the six characters, while thirty letters w are wider and
    // set the width themselves.
    int expected = std::max(6 * tk_ToolkitCharWidth(), tk_LabelWidth(WString(text)));
    EXPECT_EQ(r.right - r.left, expected) << text;
    // The height is one and three quarters of a line, multiplied before it is divided so that the
    // fraction is cut only once.
    EXPECT_EQ(r.bottom - r.top, tk_ToolkitLineHeight() * 7 / 4);
    EXPECT_EQ(pw::GetDlgCtrlID(s->window()), 70);
    EXPECT_NE(s->AsStaticText(), nullptr);
    // Key 9 is Tab; refusing it keeps the text from being a stop for the focus.
    EXPECT_EQ(s->AcceptsKey(9), 0);
  }
  EXPECT_GT(tk_LabelWidth(WString(long_text)), 6 * tk_ToolkitCharWidth()) << "the long text sets its own width";
  // Without a parent nothing is created, and the caller gets null.
  EXPECT_EQ(tk_CreateStaticText(nullptr, WString("x"), 1, nullptr), nullptr);
}

TEST_F(FieldTest, ThePairIsMeasuredFromTheLabelAndMovesAsOne) {
  EditField* f = Field("Name");
  Rect pair, base, label;
  tk_GetViewRect(f, pair);
  tk_GetViewBaseRect(f, base);
  f->label->GetLayoutRect(label);
  EXPECT_EQ(pair.left, label.left);
  EXPECT_EQ(pair.right, base.right);
  EXPECT_EQ(pair.top, base.top);
  EXPECT_GT(base.left, label.right);
  // The target is the top left corner of the pair, so it is the label's left edge that lands on
  // 100, with the field following to its right.
  tk_MoveView(f, 100, 60);
  Rect moved, moved_label, moved_base;
  tk_GetViewRect(f, moved);
  f->label->GetLayoutRect(moved_label);
  tk_GetViewBaseRect(f, moved_base);
  EXPECT_EQ(moved.left, 100);
  EXPECT_EQ(moved.top, 60);
  EXPECT_EQ(moved_base.left - moved_label.left, base.left - label.left) << "label and field keep their distance";
  EXPECT_EQ(moved_label.top - moved_base.top, label.top - base.top);
  pw::RECT client;
  pw::GetClientRect(panel->window(), &client);
  // The panel leaves at least 10 pixels to the right of the pair.
  EXPECT_GE(client.right, 10 + moved.right) << "the panel grew to hold the pair";
}

// Fitting a pair into a width: the control's width, and how far the
// control's and the label's left edges moved, in layout coordinates.
TEST_F(FieldTest, AligningALabelFitsThePairIntoTheWidth) {
  struct Case {
    int extra;  // the width asked for, less the pair's width
    int mode;
    int control_change;
    int control_moved;
    int label_moved;  // which is also the shift afterwards
  };
  const int lw_marker = 1000;  // stands for -(10 + label width + the gap)
  // The widths are relative, so the rows hold whatever the font. In mode 1 the control keeps its
  // left edge and changes its width; in modes 2 and 4 with room to spare it keeps its width and
  // moves right by the extra 40.
  const Case cases[] = {
      {40, 1, 40, 0, 0},                // wider: the control takes it all
      {-4, 1, -10 - 4, 0, 0},           // narrower: at least 10, then the difference again
      {40, 2, 0, 40, 0},                // the control goes right
      {40, 4, 0, 40, lw_marker},        // and the label follows it
      {-30, 2, -30, 0, 0},              // narrowed by the difference
  };
  for (const Case& c : cases) {
    // A new field for each case, so no shift is left over from the one before.
    EditField* f = Field("Label", 10);
    Rect l0, c0;
    f->label->GetLayoutRect(l0);
    tk_GetViewBaseRect(f, c0);
    // The pair runs from the label's left edge to the control's right edge, so it contains both
    // widths and the gap between them.
    const int lw = l0.right - l0.left + 1, cw = c0.right - c0.left + 1, pair = c0.right - l0.left + 1;
    SCOPED_TRACE(testing::Message() << "extra " << c.extra << " mode " << c.mode);
    tk_AlignLabel(f, pair + c.extra, c.mode);
    Rect label, control;
    f->label->GetLayoutRect(label);
    tk_GetViewBaseRect(f, control);
    // In mode 4 the label should end 10 pixels before the control, which puts its left edge at
    // control.left - 10 - lw. With 40 extra and an original gap of g, it has moved by 30 + g.
    int label_moved = c.label_moved == lw_marker ? (control.left - 10 - lw) - l0.left : c.label_moved;
    EXPECT_EQ(control.right - control.left + 1, cw + c.control_change);
    EXPECT_EQ(control.left - c0.left, c.control_moved);
    EXPECT_EQ(label.left - l0.left, label_moved);
    EXPECT_EQ(f->label_shift, label_moved);
    if (c.mode == 2) {
      EXPECT_EQ(control.right - l0.left + 1, pair + c.extra) << "the pair ends exactly that wide";
    }
    if (c.mode == 4) {
      // The right edge is inclusive, so the further 1 leaves exactly 10 free pixels between label
      // and control.
      EXPECT_EQ(label.right, control.left - 10 - 1);
      // Mode 2 puts the label back where it was placed.
      tk_AlignLabel(f, pair + c.extra, 2);
      f->label->GetLayoutRect(label);
      EXPECT_EQ(label.left, l0.left);
      EXPECT_EQ(f->label_shift, 0);
    }
    tk_AlignLabel(f, 0, 1);
    // The variable is reused here for the control's rectangle, which a width of 0 must leave as it
    // was.
    tk_GetViewBaseRect(f, label);
    EXPECT_EQ(label.right, control.right) << "no width: nothing";
  }
  // A view without a label is given the width.
  DropDownList* d = tk_CreateDropDownList(panel.get(), WString(""), 0, 10, 50, 0, nullptr, nullptr);
  views.emplace_back(d);
  // With no label to place, the control itself takes the whole width, even in mode 4.
  tk_AlignLabel(d, 77, 4);
  Rect r;
  tk_GetViewRect(d, r);
  EXPECT_EQ(r.right - r.left + 1, 77);
}

TEST_F(FieldTest, AReadOnlyFieldStaysEnabledUnlessTheViewIsDisabled) {
  EditField* f = Field("Name");
  // Read-only is a style of the edit and disabled a state of its window, so the style must change
  // in both passes while the window follows the view alone. The first pass ends with the field
  // editable again, ready for the second.
  for (int disabled : {0, 1}) {
    f->SetDisabled(disabled);
    tk_SetEditFieldEditable(f, 0);
    EXPECT_NE(pw::GetWindowLongPtrW(f->window(), pw::GWL_STYLE) & pw::ES_READONLY, 0);
    EXPECT_EQ(pw::IsWindowEnabled(f->window()) != 0, disabled == 0);
    tk_SetEditFieldEditable(f, 1);
    EXPECT_EQ(pw::GetWindowLongPtrW(f->window(), pw::GWL_STYLE) & pw::ES_READONLY, 0);
    EXPECT_EQ(f->editable, 1);
  }
}

TEST_F(FieldTest, TheLabelFollowsTheControlIntoDisablingExceptForAnEditableCombo) {
  EditField* f = Field("Name");
  tk_EnableView(f, 0);
  EXPECT_FALSE(pw::IsWindowEnabled(f->label->window()));
  // The view's own answer is checked beside the label's window, so both must change together in
  // either direction.
  EXPECT_EQ(tk_IsViewEnabled(f), 0);
  tk_EnableView(f, 1);
  EXPECT_TRUE(pw::IsWindowEnabled(f->label->window()));
  EXPECT_EQ(tk_IsViewEnabled(f), 1);
  EditableCombo* c = tk_CreateEditableCombo(panel.get(), WString("Pick"), 0, 10, 40, 0, nullptr, nullptr);
  views.emplace_back(c);
  tk_SetDisabled(c, 1);
  EXPECT_FALSE(pw::IsWindowEnabled(c->window()));
  // Unlike the field above, an editable combo is disabled alone and its label stays enabled.
  EXPECT_TRUE(pw::IsWindowEnabled(c->label->window()));
}

}  // namespace
