/*
 * Checks the lookup of menu items by a slash-separated path of labels, and the helpers that read
 * or change the item found. Expected indices are positions in the flat FLTK item array, where
 * submenu titles and end markers take a place too. Most tests share one small menu held by a
 * choice widget; the others build their own to cover flat lists, very long labels and radio items.
 * A path that matches nothing gives -1.
 */
#include "toolkit/fltk/GetIndexByName.h"

#include <string>

#include <gtest/gtest.h>

#include "toolkit/fltk/Fl_Choice.h"

namespace {

// File (0) holds Open (1) and Save (2), its end marker (3), then Quit (4) and the final marker (5).
const Fl_Menu_Item kMenu[] = {
    {"File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"Open", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"Save", 0, nullptr, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"Quit", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

class MenuLookupTest : public ::testing::Test {
protected:
    // copy() gives the widget its own item array, so the helpers can change flags while kMenu
    // stays constant and each test starts from the same state.
    MenuLookupTest() : choice(0, 0, 100, 25, nullptr) { choice.copy(kMenu); }
    fltk::Fl_Choice choice;
};

TEST_F(MenuLookupTest, PathsOfLabels)
{
    struct {
        const char* what;
        const char* path;
        int expected;
    } const kCases[] = {
        {"submenu title", "File", 0},
        {"item in a submenu", "File/Save", 2},
        {"item after the submenu's end", "Quit", 4},
        {"item outside the submenu is not in it", "File/Quit", -1},
        {"submenu item needs its submenu", "Save", -1},
        {"case-sensitive", "file/save", -1},
        {"empty path", "", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fltk::GetIndexByName(&choice, c.path), c.expected);
    }
}

TEST_F(MenuLookupTest, FlatListGivesTheFirstExactLabel)
{
    fltk::Fl_Choice profiles(0, 0, 100, 25, nullptr);
    profiles.add("sRGB");
    profiles.add("Adobe RGB");
    profiles.add("sRGB");
    EXPECT_EQ(fltk::GetIndexByName(&profiles, "sRGB"), 0);
    // A prefix of a label is no match; the whole label must be equal.
    EXPECT_EQ(fltk::GetIndexByName(&profiles, "sRG"), -1);
}

TEST_F(MenuLookupTest, OverlongPathNeverMatches)
{
    // Labels that together pass the 1024-byte buffer: appending stops there, so no path matches.
    const std::string title(1020, 't');
    // The title, the slash and these three letters make 1020 + 1 + 3 = 1024 characters, which
    // leaves no byte for the terminating zero. The title alone still fits and is found at 0.
    const std::string item = "xyz";
    const Fl_Menu_Item menu[] = {
        {title.c_str(), 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
        {item.c_str(), 0, nullptr, nullptr, 0, 0, 0, 0, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
    fltk::Fl_Choice deep(0, 0, 100, 25, nullptr);
    // menu() uses the array in place, without copying it, so the array and both strings must
    // outlive the widget. Declaring them first ensures that.
    deep.menu(menu);
    EXPECT_EQ(fltk::GetIndexByName(&deep, title.c_str()), 0);
    EXPECT_EQ(fltk::GetIndexByName(&deep, (title + "/" + item).c_str()), -1);
}

TEST_F(MenuLookupTest, HelpersActOnTheNamedItem)
{
    EXPECT_EQ(fltk::GetMenuItemByName(&choice, "File/Open"), choice.menu() + 1);
    EXPECT_EQ(fltk::GetMenuItemByName(&choice, "Nope"), nullptr);
    EXPECT_EQ(fltk::GetToggleValueByName(&choice, "File/Save"), 0);
    fltk::SetToggleByName(&choice, "File/Save", true);
    // An item that is on yields the flag bit FL_MENU_VALUE, not 1, so callers should compare with
    // 0. They must also tell -1, for an absent item, from on.
    EXPECT_EQ(fltk::GetToggleValueByName(&choice, "File/Save"), FL_MENU_VALUE);
    fltk::SetToggleByName(&choice, "File/Save", false);
    EXPECT_EQ(fltk::GetToggleValueByName(&choice, "File/Save"), 0);
    EXPECT_EQ(fltk::GetToggleValueByName(&choice, "Nope"), -1);
    fltk::SetActivateByName(&choice, "Quit", false);
    // Quit is at 4 rather than 3 because the end marker of File takes index 3.
    EXPECT_FALSE(choice.menu()[4].active());
    fltk::SetActivateByName(&choice, "Quit", true);
    EXPECT_TRUE(choice.menu()[4].active());
    fltk::SetToggleByName(&choice, "Nope", true); // absent: nothing
}

TEST(MenuRadioLookupTest, SetRadioTurnsOthersOff)
{
    fltk::Fl_Choice choice(0, 0, 100, 25, nullptr);
    choice.add("A", 0, nullptr, nullptr, FL_MENU_RADIO);
    choice.add("B", 0, nullptr, nullptr, FL_MENU_RADIO);
    fltk::SetRadioByName(&choice, "A");
    fltk::SetRadioByName(&choice, "B");
    // Adjacent radio items form one group, so turning B on must clear A, which the first call had
    // set.
    EXPECT_FALSE(choice.menu()[0].value());
    EXPECT_TRUE(choice.menu()[1].value());
}

} // namespace
