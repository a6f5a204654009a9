#include "toolkit/fltk/Fl_Value_Output.h"

#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

namespace {

TEST(ValueOutputTest, DragMovesFromThePressValueAndEmits)
{
    // FLTK's own drag handling would change the value without the signal.
    fltk::Fl_Value_Output output(0, 0, 80, 25);
    output.bounds(0.0, 10.0);
    output.value(2.0);
    std::vector<double> emitted;
    output.sig_value.connect([&emitted](::Fl_Valuator* v) { emitted.push_back(v->value()); });
    Fl::e_x = 40;
    Fl::e_keysym = FL_Button + 1;
    EXPECT_EQ(output.handle(FL_PUSH), 1);
    Fl::e_x = 44; // inside the dead zone
    output.handle(FL_DRAG);
    Fl::e_x = 48;
    output.handle(FL_DRAG);
    output.handle(FL_DRAG); // the same place: the displacement counts from the press, not again
    EXPECT_EQ(output.value(), 2.03);
    EXPECT_EQ(emitted, std::vector<double>{2.03});
    output.handle(FL_RELEASE);
    output.step(0.0);
    EXPECT_EQ(output.handle(FL_PUSH), 0); // without a step it takes no press
}

} // namespace
