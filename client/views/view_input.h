// ViewInput: the canvas input controller of one view. It sits in the
// toolkit's chain of program objects, takes the events of its view's
// canvas and turns them into view operations; events of other windows go
// on along the chain.
//
// Life of an input: made by the coordinator for its view and linked into
// the chain at Build; unlinked by its destructor, so that a view that goes
// gets no event.
//
// Pointer gestures it keeps track of itself:
//   a left press held still: the canvas repeats TK_BUTTON_HELD with the
//     press code; five in a row at one position start a drag of the
//     selection (unless a drag runs already), which runs to its drop or
//     cancel inside this call; any move restarts the count;
//   a right press and a right drag: panning, once the pointer has moved at
//     least 10 pixels from the press in x or y; every motion from then on
//     moves the view with the pointer; the release ends it and opens no
//     background menu.
#pragma once

#include "toolkit/windows/tk_events.h"

class CanvasView;
class ViewBase;

class ViewInput : public ToolkitProgram {
 public:
  // Held ticks at one position that start a drag.
  static constexpr int kDragTicks = 5;
  // How far the pointer moves before the right drag pans.
  static constexpr int kPanDistance = 10;

  ViewInput(ViewBase* view, CanvasView* canvas) : view_(view), canvas_(canvas) {}
  ~ViewInput() override;
  int HandleEvent(const ToolkitEvent& event) override;
  int Panning() const { return panning_ ? 1 : 0; }

 private:
  int OnCommand(int code, int x, int y);
  void OnHeld(int code, int x, int y);
  // A wheel notch: up and down, or sideways for a sideways wheel and for
  // the upright wheel with Shift.
  void OnWheel(int code);
  int PassOn(const ToolkitEvent& event) { return next() != nullptr ? next()->HandleEvent(event) : 0; }

  ViewBase* view_;
  CanvasView* canvas_;
  bool resized_ = false;
  int last_x_ = 0;
  int last_y_ = 0;
  int held_count_ = 0;
  int held_x_ = -1;
  int held_y_ = -1;
  int pan_x_ = 0;
  int pan_y_ = 0;
  int pan_last_x_ = 0;
  int pan_last_y_ = 0;
  bool pan_pressed_ = false;
  bool panning_ = false;
};
