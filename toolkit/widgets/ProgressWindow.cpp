/*
 * Shows how far a long operation has got, with a small timer list that runs without the FLTK event
 * loop. After start(), each report changes a countdown; when that is used up, update() moves the
 * bar one step, fires due timers and emits the signal. Unless the window is persistent, start()
 * arms a timer that brings the window up if less than a third is done when it fires, so quick
 * operations stay unseen. finish() resets the bar and drops that timer. The shared window and the
 * timer list use no locks, so calls belong on one thread.
 */
#include "toolkit/widgets/ProgressWindow.h"

#include <libintl.h>
#include <sys/time.h>

#include <memory>
#include <vector>

#include <FL/fl_draw.H>

namespace orv {

namespace {

constexpr int kLabelSize = 12;
constexpr int kSmallLabelSize = 10;
constexpr Fl_Color kToDoColour = 51;
constexpr Fl_Color kDoneColour = 12;
// The process-wide window's size.
constexpr int kInstanceWidth = 295;
constexpr int kInstanceHeight = 50;
// The progress window's own timer, armed by start().
constexpr double kTimerDelay = 0.5;
// A timer later than this by the missed time is due at once rather than in the past.
constexpr double kLatestPast = -0.05;

// One entry of the timer list. Its time is what remains, counted down at each elapse, not a clock
// time.
struct Timeout {
    double time; // seconds still to wait
    Fl_Timeout_Handler cb;
    void* arg;
    Timeout* next;
};

// The list's state. The entries are owned by `storage` and move between the pending list (sorted by
// time) and the free list; none is ever released while the process runs.
struct TimerList {
    std::vector<std::unique_ptr<Timeout>> storage;
    Timeout* pending = nullptr;
    Timeout* spare = nullptr;
    int spareCount = 0;
    timeval lastElapse{0, 0};
    // Set at first, so that the first elapse does not count the time since the epoch.
    bool resetClock = true;
};

TimerList& timers()
{
    static TimerList list;
    return list;
}

// Puts an entry on the free list for reuse. It must be unlinked from the pending list first,
// because its next pointer is overwritten here.
void release(TimerList& list, Timeout* entry)
{
    entry->next = list.spare;
    list.spare = entry;
    ++list.spareCount;
}

} // namespace

double missed_timeout_by = 0.0;

ProgressWindow* ProgressWindow::instance_ = nullptr;

ProgressWindow::ProgressWindow(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Double_Window(x, y, w, h, label)
{
    operationLabel = new fltk::Fl_Box(5, 5, 200, 20);
    operationLabel->copy_label(gettext("Operation"));
    operationLabel->labelsize(kLabelSize);
    operationLabel->color(kToDoColour);
    operationLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    progressBar = new fltk::Fl_Box(5, 30, 200, 15);
    progressBar->labelsize(kSmallLabelSize);
    progressBar->box(FL_DOWN_BOX);
    progressBar->color(kToDoColour);
    progressBar->selection_color(kDoneColour);
    progressBar->align(FL_ALIGN_INSIDE);

    cancel = new fltk::Fl_Button(210, 30, 80, 15, gettext("Cancel"));
    cancel->labelsize(kSmallLabelSize);
    cancel->clear_visible_focus();
    end();
}

ProgressWindow::~ProgressWindow() = default;

ProgressWindow* ProgressWindow::Instance()
{
    if (instance_ == nullptr) {
        instance_ = new ProgressWindow(0, 0, kInstanceWidth, kInstanceHeight);
        // Centred across the screen, with a third of the free height above: a screen 1000 pixels
        // high puts the top at (1000 − 50) / 3 = 316.
        instance_->position((Fl::w() - instance_->w()) / 2, (Fl::h() - instance_->h()) / 3);
        instance_->set_modal();
    }
    return instance_;
}

void ProgressWindow::operation(const char* text)
{
    operationLabel->copy_label(text);
}

void ProgressWindow::show()
{
    if (mayShowFlag) {
        ::Fl_Double_Window::show();
    }
}

void ProgressWindow::start()
{
    if (stepCount == 0) {
        return;
    }
    displayedUnits = 0;
    // The total is cut to a whole number of steps, so that the last step ends exactly on it: 103
    // units in 10 steps give a step of 10 and a total of 100. A total below the step count becomes
    // 0, and update() then does nothing.
    const int step = totalUnits / stepCount;
    totalUnits = step * stepCount;
    pendingUnits = step;
    barValue = barMinimum;
    if (persistentFlag) {
        redraw();
        // Flushed at once, since the event loop need not run before the work begins.
        Fl::flush();
        return;
    }
    add_timeout(kTimerDelay, progress_cb, nullptr);
}

void ProgressWindow::done(long n)
{
    pendingUnits = static_cast<int>(displayedUnits + pendingUnits - n);
    update();
}

void ProgressWindow::progress(long n)
{
    pendingUnits = static_cast<int>(pendingUnits - n);
    // Zero stands for the preset increment.
    if (n == 0) {
        pendingUnits -= incrementUnits;
    }
    update();
}

void ProgressWindow::update()
{
    // Steps 0 with a total set has no step size: it would divide by zero.
    if (totalUnits == 0 || pendingUnits > 0 || stepCount == 0) {
        return;
    }
    const int step = totalUnits / stepCount;
    // One step at most per report. With a step of 10 and 10 pending, progress(25) leaves −15, then
    // −5 after this step with 10 displayed; the next report moves the bar again.
    displayedUnits += step;
    pendingUnits += step;
    barValue = static_cast<float>(displayedUnits) / static_cast<float>(totalUnits);
    // Called after the counts have moved, so that progress_cb() compares the new state. This is
    // what lets timers fire while the work holds the thread.
    check_timeout();
    redraw();
    sig_progress.emit(static_cast<float>(displayedUnits), static_cast<float>(totalUnits));
}

void ProgressWindow::finish()
{
    operationLabel->copy_label(gettext("Operation"));
    barValue = 0.0f;
    redraw();
    if (!persistentFlag) {
        hide();
        remove_timeout(progress_cb, nullptr);
    }
}

void ProgressWindow::draw()
{
    ::Fl_Window::draw();
    if (!(barValue > 0.0f)) {
        return;
    }
    const Fl_Boxtype box = progressBar->box();
    const int x = progressBar->x();
    const int y = progressBar->y();
    const int w = progressBar->w();
    const int h = progressBar->h();
    const int left = Fl::box_dx(box);
    const int inner = w - Fl::box_dw(box);
    int fill = 0;
    if (barMaximum > barMinimum) {
        // Adding 0.5 rounds to the nearest pixel: an inner width of 196 at a quarter of the range
        // gives 49.
        fill = static_cast<int>(
            static_cast<float>(inner) * (barValue - barMinimum) / (barMaximum - barMinimum) + 0.5f);
    }
    Fl_Color done = progressBar->selection_color();
    Fl_Color toDo = progressBar->color();
    if (!progressBar->active_r()) {
        done = fl_inactive(done);
        toDo = fl_inactive(toDo);
    }
    // The full-size box is drawn twice, in two colours, under clips that meet where the fill ends,
    // so the frame keeps its shape across the join.
    fl_push_clip(x, y, fill + left, h);
    fl_draw_box(box, x, y, w, h, done);
    fl_pop_clip();
    fl_push_clip(x + left + fill, y, w - fill, h);
    fl_draw_box(box, x, y, w, h, toDo);
    fl_pop_clip();
}

void elapse_timeouts()
{
    TimerList& list = timers();
    timeval now;
    gettimeofday(&now, nullptr);
    // The microsecond part may be negative and still adds up: from 5.9 s to 6.1 s is 1 − 0.8 = 0.2
    // s.
    const double elapsed = static_cast<double>(now.tv_sec - list.lastElapse.tv_sec) +
                           static_cast<double>(now.tv_usec - list.lastElapse.tv_usec) / 1000000.0;
    list.lastElapse = now;
    if (list.resetClock) {
        list.resetClock = false;
        return;
    }
    // A clock that was set back gives a negative span, which is ignored.
    if (elapsed > 0.0) {
        for (Timeout* t = list.pending; t != nullptr; t = t->next) {
            t->time -= elapsed;
        }
    }
}

void add_timeout(double t, Fl_Timeout_Handler cb, void* arg)
{
    // Brings the waiting entries up to date first; otherwise the next elapse would also charge the
    // new timer for time that passed before it was added.
    elapse_timeouts();
    repeat_timeout(t, cb, arg);
}

void repeat_timeout(double t, Fl_Timeout_Handler cb, void* arg)
{
    TimerList& list = timers();
    // The missed time is zero or negative, which keeps a repeating timer in rhythm: a 0.5 s timer
    // that ran 0.02 s late is next due in 0.48 s.
    t += missed_timeout_by;
    if (t < kLatestPast) {
        t = 0.0;
    }
    Timeout* entry = list.spare;
    if (entry != nullptr) {
        list.spare = entry->next;
        --list.spareCount;
    } else {
        list.storage.push_back(std::make_unique<Timeout>());
        entry = list.storage.back().get();
    }
    entry->time = t;
    entry->cb = cb;
    entry->arg = arg;
    Timeout** place = &list.pending;
    // Passing entries with an equal time keeps them in the order they were added.
    while (*place != nullptr && (*place)->time <= t) {
        place = &(*place)->next;
    }
    entry->next = *place;
    *place = entry;
}

void remove_timeout(Fl_Timeout_Handler cb, void* arg)
{
    TimerList& list = timers();
    for (Timeout** place = &list.pending; *place != nullptr;) {
        Timeout* t = *place;
        // A null arg matches every entry with this callback, whatever its own argument.
        if (t->cb == cb && (t->arg == arg || arg == nullptr)) {
            *place = t->next;
            release(list, t);
        } else {
            place = &t->next;
        }
    }
}

void check_timeout()
{
    TimerList& list = timers();
    if (list.pending == nullptr) {
        // With nothing waiting, the clock is restarted at the next elapse, so the idle time is not
        // charged to a timer added later.
        list.resetClock = true;
        return;
    }
    elapse_timeouts();
    // The head is read afresh on each turn, because a callback may add or remove entries.
    while (list.pending != nullptr && list.pending->time <= 0.0) {
        Timeout* t = list.pending;
        missed_timeout_by = t->time;
        // Unlinked before the call, so that the callback may add timers (and reuse this entry).
        list.pending = t->next;
        // Copied out before the release, since the callback may reuse the entry for a new timer.
        const Fl_Timeout_Handler cb = t->cb;
        void* const arg = t->arg;
        release(list, t);
        cb(arg);
    }
}

void progress_cb(void*)
{
    ProgressWindow* window = ProgressWindow::Instance();
    if (window->total() == 0) {
        return; // nothing to compare with
    }
    const float shown = static_cast<float>(window->displayed()) / static_cast<float>(window->total());
    // Decided once per timer, which is not armed again here: 30 of 100 units shows the window, 40
    // of 100 leaves it hidden.
    if (static_cast<double>(shown) < 1.0 / 3.0) {
        window->show();
        window->redraw();
    }
}

} // namespace orv
