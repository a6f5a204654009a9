#pragma once

#include <FL/Fl.H>
#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Widget.h"

namespace orv {

/// The small modal window of the final render: an operation label, a progress bar and a "Cancel"
/// button.
///
/// Progress is counted in units (tiles) and shown in a fixed number of steps, so the bar moves in
/// even jumps whatever the number of units: `start()` rounds the total down to a multiple of the
/// steps, and every report that brings the pending count to 0 or below moves the bar by one step.
/// The Cancel button keeps the toolkit's default callback, so a click queues it for
/// `Fl::readqueue()`; the caller's loop watches for `cancelButton()`.
///
/// The window has no title and is double-buffered. Its timer (`start()` arms one on the private
/// timer list below) is serviced only when a step is taken, never by the toolkit's event loop.
///
/// Host thread only (the thread that pumps the toolkit).
class ProgressWindow : public fltk::Fl_Double_Window {
public:
    /// The window with its operation label "Operation" (translated) at (5, 5, 200, 20), its bar at
    /// (5, 30, 200, 15) and its "Cancel" button at (210, 30, 80, 15), and the defaults: range 0 to 1,
    /// value 0, total 10, steps 10, increment 1, pending 0, nothing displayed, neither `mayShow` nor
    /// `persistent`.
    ProgressWindow(int x, int y, int w, int h, const char* label = nullptr);
    ~ProgressWindow() override;

    /// The process-wide window, made on first use: 295 × 50, centred horizontally and at a third of
    /// the screen's height, modal. It is never given `mayShow`, so it shows nothing. Opens the display
    /// on first use (the screen size is needed). Never destroyed.
    static ProgressWindow* Instance();

    /// Copies text into the operation label.
    void operation(const char* text);

    /// Shows the window, but only when `mayShow` is set.
    void show() override;

    /// Restarts the count: nothing when steps is 0. Otherwise nothing is displayed, the total becomes
    /// (total / steps) × steps (integer division), one step is pending, the value drops to the
    /// minimum, and the window's timer is armed for 0.5 s (with `persistent`, the window is only
    /// drawn at once).
    void start();

    /// Reports n units done in all: pending becomes displayed + pending − n; then `update()`.
    void done(long n);

    /// Reports n more units done, or the increment when n is 0; then `update()`.
    void progress(long n);

    /// Takes one step when a total is set and nothing is pending (pending ≤ 0): displayed and pending
    /// grow by one step, value = displayed / total, the private timers are serviced, the window is
    /// redrawn and `sig_progress(displayed, total)` is emitted. At most one step per call, so a count
    /// that runs ahead is caught up over several calls. Nothing happens while steps is 0 (no step
    /// size exists).
    void update();

    /// Ends the count: the label reads "Operation" (translated) again and the value is 0; unless
    /// `persistent` is set, the window is hidden and every timer of `orv::progress_cb` removed.
    void finish();

    /// `Fl_Window::draw()`, then, while the value is above 0, the bar again: its first
    /// int(inner width × (value − minimum) / (maximum − minimum) + 0.5) inner pixels (single
    /// precision; none when maximum ≤ minimum) in its selection colour, the rest in its colour
    /// (inactive colours when the bar is inactive).
    void draw() override;

    /// Emitted by every step with the displayed units and the total. Nothing subscribes here.
    sigc::signal<void, float, float> sig_progress;

    /// Whether `show()` may show the window.
    bool mayShow() const { return mayShowFlag; }
    void mayShow(bool allowed) { mayShowFlag = allowed; }
    /// A persistent window stays shown after `finish()` and is drawn at once by `start()`.
    bool persistent() const { return persistentFlag; }
    void persistent(bool keep) { persistentFlag = keep; }
    /// Units to be done; `start()` rounds it down to a multiple of the steps.
    int total() const { return totalUnits; }
    void total(int units) { totalUnits = units; }
    /// Number of steps the bar moves in. Keep it at least 1 whenever the total is above 0.
    int steps() const { return stepCount; }
    void steps(int count) { stepCount = count; }
    /// Units counted by `progress(0)`.
    int increment() const { return incrementUnits; }
    void increment(int units) { incrementUnits = units; }
    /// Units shown as done (moves in whole steps).
    int displayed() const { return displayedUnits; }
    /// Units still to be reported before the next step; may be negative.
    int pending() const { return pendingUnits; }
    /// The bar's range and its current value.
    float minimum() const { return barMinimum; }
    void minimum(float v) { barMinimum = v; }
    float maximum() const { return barMaximum; }
    void maximum(float v) { barMaximum = v; }
    float value() const { return barValue; }

    /// The operation label, the bar and the Cancel button; they belong to the window.
    fltk::Fl_Box* operationBox() const { return operationLabel; }
    fltk::Fl_Box* progressBox() const { return progressBar; }
    fltk::Fl_Button* cancelButton() const { return cancel; }

private:
    fltk::Fl_Box* operationLabel;
    fltk::Fl_Box* progressBar; // colour: the part still to do; selection colour: the part done
    float barMinimum = 0.0f;
    float barMaximum = 1.0f;
    float barValue = 0.0f;
    bool mayShowFlag = false;
    bool persistentFlag = false;
    int totalUnits = 10;
    int displayedUnits = 0;
    int stepCount = 10;
    int pendingUnits = 0;
    int incrementUnits = 1;
    fltk::Fl_Button* cancel;

    static ProgressWindow* instance_;
};

/// The private timer list: a copy of the toolkit's timeout list, serviced only by
/// `orv::check_timeout()` (that is, when the progress window takes a step), never by the event loop.
/// Times are seconds still to wait. Host thread only; the list is global and unsynchronised.

/// How late the timer being called back fired, in seconds (0 or negative); `repeat_timeout()` adds it
/// so that a repeating timer keeps its rhythm.
extern double missed_timeout_by;

/// Counts the wall-clock time since the last call off every pending timer. The first call, and the
/// first after the list was found empty by `check_timeout()`, only restarts the clock, so idle time
/// is never counted.
void elapse_timeouts();

/// `elapse_timeouts()`, then `repeat_timeout(t, cb, arg)`.
void add_timeout(double t, Fl_Timeout_Handler cb, void* arg = nullptr);

/// Adds a timer of t + `missed_timeout_by` seconds (a time below −0.05 is stored as 0), after every
/// pending timer due no later, so timers due at the same time fire in the order they were added.
void repeat_timeout(double t, Fl_Timeout_Handler cb, void* arg = nullptr);

/// Removes every pending timer of cb with argument arg, or with any argument when arg is null.
void remove_timeout(Fl_Timeout_Handler cb, void* arg = nullptr);

/// Calls back every timer that is due: with timers pending, `elapse_timeouts()`, then while the first
/// timer is due (time ≤ 0) it is removed, `missed_timeout_by` takes its time and its callback runs
/// (which may add timers, which are called back in the same pass when due). With none pending, the
/// next `elapse_timeouts()` restarts the clock.
void check_timeout();

/// The progress window's timer: shows `ProgressWindow::Instance()` (subject to its `mayShow`) and
/// redraws it while less than a third of its total is displayed.
void progress_cb(void* argument);

} // namespace orv
