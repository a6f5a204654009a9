/*
 * Drives picked() on the choice directly with pointers into its menu array and checks what
 * follows: the new value, the sig_picked signal and the callback. The fixture makes both
 * notifications append to one string, trace, so a comparison checks their order as well as their
 * number. Tests set the when() rule first, because it decides whether a pick is reported. The last
 * test builds its own choice with a submenu, radio items and a toggle.
 */
#include "toolkit/fltk/Fl_Choice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class ChoiceTest : public ::testing::Test {
protected:
    ChoiceTest() : choice(0, 0, 120, 25, nullptr)
    {
        choice.add("alpha");
        choice.add("beta");
        choice.add("gamma");
        choice.value(0);
        choice.sig_picked.connect([this](int i) { trace += "p" + std::to_string(i) + " "; });
        // The lambda captures nothing, so the plus sign can turn it into the plain function
        // pointer FLTK takes; trace travels as the user data instead.
        choice.callback(
            +[](::Fl_Widget*, void* t) { *static_cast<std::string*>(t) += "cb "; }, &trace);
    }

    fltk::Fl_Choice choice;
    std::string trace;
};

TEST_F(ChoiceTest, PickedFollowsTheWhenRules)
{
    struct {
        const char* what;
        Fl_When when;
        int item;
        const char* expected;
    } const kCases[] = {
        {"current item, release always", FL_WHEN_RELEASE_ALWAYS, 0, "p0 cb "},
        {"current item, release only", FL_WHEN_RELEASE, 0, ""},
        {"another item, release only", FL_WHEN_RELEASE, 2, "p2 cb "},
        {"another item, never", FL_WHEN_NEVER, 1, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A case can leave another item current, as the third leaves 2, and "current item" means
        // item 0 here. The trace is cleared last, so the reset cannot show up in it.
        choice.value(0);
        choice.when(c.when);
        trace.clear();
        EXPECT_EQ(choice.picked(choice.menu() + c.item), choice.menu() + c.item);
        EXPECT_EQ(trace, c.expected);
        // The value moves even when nothing is reported: the FL_WHEN_NEVER case ends on item 1
        // with an empty trace.
        EXPECT_EQ(choice.value(), c.item);
    }
}

TEST_F(ChoiceTest, NullItemDoesNothing)
{
    choice.when(FL_WHEN_RELEASE_ALWAYS);
    EXPECT_EQ(choice.picked(nullptr), nullptr);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(choice.value(), 0);
}

TEST_F(ChoiceTest, ItemCallbackReplacesTheWidgets)
{
    int itemCalls = 0;
    choice.add(
        "delta", 0, +[](::Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &itemCalls);
    choice.when(FL_WHEN_RELEASE);
    // Items 0 to 2 come from the fixture, so "delta" is 3. The pointer is taken after add(), which
    // may move the array.
    choice.picked(choice.menu() + 3);
    EXPECT_EQ(trace, "p3 ");
    EXPECT_EQ(itemCalls, 1);
}

TEST(MenuPickedTest, RadioAndToggleItems)
{
    // Index counts submenu titles and end markers: the flat array's positions.
    fltk::Fl_Choice choice(0, 0, 120, 25, nullptr);
    choice.add("Mode/One", 0, nullptr, nullptr, FL_MENU_RADIO);
    choice.add("Mode/Two", 0, nullptr, nullptr, FL_MENU_RADIO);
    choice.add("Grid", 0, nullptr, nullptr, FL_MENU_TOGGLE);
    std::vector<int> picked;
    choice.sig_picked.connect([&picked](int i) { picked.push_back(i); });
    choice.when(FL_WHEN_RELEASE);
    // The array reads 0 "Mode", 1 "One", 2 "Two", 3 end of submenu, 4 "Grid". It is fetched after
    // the last add(), since adding may reallocate it.
    Fl_Menu_Item* items = const_cast<Fl_Menu_Item*>(choice.menu());
    choice.picked(items + 2);
    EXPECT_TRUE(items[2].value());
    EXPECT_FALSE(items[1].value());
    // Two picks switch the toggle on and off again, and both are reported although the item is the
    // same, hence the two 4s.
    choice.picked(items + 4);
    choice.picked(items + 4);
    EXPECT_FALSE(items[4].value());
    EXPECT_EQ(picked, (std::vector<int>{2, 4, 4}));
}

} // namespace
