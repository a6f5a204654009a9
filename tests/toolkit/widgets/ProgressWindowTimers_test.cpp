#include <time.h>

#include <ios>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/widgets/ProgressWindow.h"

namespace {

std::vector<void*> fired;

void record(void* argument)
{
    fired.push_back(argument);
}

void other(void* argument)
{
    fired.push_back(argument);
}

int tags[4];
void* const a = &tags[0];
void* const b = &tags[1];
void* const c = &tags[2];
void* const d = &tags[3];

void sleepSeconds(double seconds)
{
    timespec interval{0, static_cast<long>(seconds * 1e9)};
    nanosleep(&interval, nullptr);
}

// Every test starts from an empty list whose clock restarts at the next elapse, with no missed time.
class TimerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear();
        orv::check_timeout(); // the list is empty: the next elapse only restarts the clock
        orv::missed_timeout_by = 0.0;
    }
    void TearDown() override { clear(); }

    static void clear()
    {
        orv::remove_timeout(record, nullptr);
        orv::remove_timeout(other, nullptr);
        fired.clear();
    }
};

// Faults: appending instead of sorting; inserting before equal times (timers due together would fire
// in reverse order).
TEST_F(TimerListTest, DueTimersFireInTimeOrderAndEqualTimesInTheOrderAdded)
{
    orv::repeat_timeout(-0.01, record, b);
    orv::repeat_timeout(-0.03, record, a);
    orv::repeat_timeout(-0.01, record, c);
    orv::repeat_timeout(-0.02, other, d);
    orv::check_timeout();
    EXPECT_EQ(fired, (std::vector<void*>{a, d, b, c}));
}

// The time stored is t plus the missed time, and 0 when that lies below -0.05. The clock restarts at
// the check, so the timer fires with exactly its stored time, which becomes the missed time.
// Faults: the missed time not added; no clamp; clamping every negative time (or at -0.05 itself).
TEST_F(TimerListTest, StoredTimeAddsTheMissedTimeAndClampsTheFarPast)
{
    struct Case {
        const char* what;
        double missed;
        double t;
        double stored;
    };
    const Case cases[] = {
        {"below -0.05 after the missed time: stored as 0", -1.0, 0.5, 0.0},
        {"just below -0.05", -0.0500001, 0.0, 0.0},
        {"exactly -0.05 stays", -0.05, 0.0, -0.05},
        {"a small negative time stays", -0.02, 0.01, 0.01 + -0.02},
        {"no missed time", 0.0, -0.04, -0.04},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        orv::missed_timeout_by = k.missed;
        orv::repeat_timeout(k.t, record, a);
        orv::check_timeout();
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(orv::missed_timeout_by, k.stored) << std::hexfloat << orv::missed_timeout_by;
    }
}

// Faults: a null argument matching only null arguments; removing other callbacks; stopping after the
// first match.
TEST_F(TimerListTest, RemoveTimeoutWithoutArgumentRemovesEveryEntryOfTheCallback)
{
    struct Case {
        const char* what;
        void* removed;
        std::vector<void*> left;
    };
    const Case cases[] = {
        {"null argument: every entry of the callback", nullptr, {c}},
        {"one argument: only its entries", a, {b, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        orv::repeat_timeout(0.0, record, a);
        orv::repeat_timeout(0.0, record, b);
        orv::repeat_timeout(0.0, record, a);
        orv::repeat_timeout(0.0, other, c);
        orv::remove_timeout(record, k.removed);
        orv::check_timeout();
        EXPECT_EQ(fired, k.left);
    }
}

void addAnother(void* argument)
{
    fired.push_back(argument);
    orv::repeat_timeout(0.0, record, b);
}

// The entry is unlinked before its callback runs, so a callback may add timers; one that is due fires
// in the same check. Fault: unlinking after the call would drop or corrupt the new entry.
TEST_F(TimerListTest, CallbackMayAddATimerThatFiresInTheSameCheck)
{
    orv::repeat_timeout(0.0, addAnother, a);
    orv::repeat_timeout(10.0, record, c);
    orv::check_timeout();
    EXPECT_EQ(fired, (std::vector<void*>{a, b}));
}

// Fault: counting wall time not at all, or subtracting it from the wrong entries.
TEST_F(TimerListTest, ElapsedWallTimeMakesTimersDue)
{
    orv::add_timeout(0.05, record, a);
    orv::add_timeout(30.0, record, b);
    sleepSeconds(0.1);
    orv::check_timeout();
    EXPECT_EQ(fired, (std::vector<void*>{a}));
}

// After the list was found empty, the time until the next elapse is idle time and is not counted.
// Fault: without the reset, the 0.1 s of idle time would make the 0.05 s timer due at once.
TEST_F(TimerListTest, IdleTimeOfAnEmptyListIsNotCounted)
{
    sleepSeconds(0.1);
    orv::repeat_timeout(0.05, record, a);
    orv::check_timeout();
    EXPECT_TRUE(fired.empty());
}

} // namespace
