/*
 * Builds a caption and two radio buttons in a horizontal pack and reports a switch through one
 * signal without arguments. The state lives in the buttons alone: reading tests the second button,
 * writing clears both before it sets one. The pack places its children by their sizes, so the
 * common x and y they are created with are only starting points.
 */
#include "toolkit/widgets/OrvRadioPairRow.h"

#include "toolkit/fltk/Fl_Widget.h"

namespace orv::detail {

OrvRadioPairRow::OrvRadioPairRow(int x, int y, int w, int h, const char* caption, const char* firstText,
                                 int firstValue, const char* secondText, int secondValue)
    : fltk::Fl_Pack(x, y, w, h), firstValue(firstValue), secondValue(secondValue)
{
    type(fltk::Fl_Pack::HORIZONTAL);
    leading_margin = 10;
    trailing_margin = 0;
    spacing = 0;

    fltk::Fl_Box* box = new fltk::Fl_Box(x, y, 0, 0, caption);
    box->labelsize(10);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    int labelW = 0; // 0: measured without wrapping
    int labelH = 0;
    box->measure_label(labelW, labelH);
    box->size(labelW + 10, 10);

    firstButton = addButton(x, y, firstText, 1);
    secondButton = addButton(x, y, secondText, 0);
    end();
}

fltk::Fl_Round_Button* OrvRadioPairRow::addButton(int x, int y, const char* text, char on)
{
    fltk::Fl_Round_Button* button = new fltk::Fl_Round_Button(x, y, 80, 10, text);
    button->down_box(FL_ROUND_DOWN_BOX);
    button->labelsize(10); // the light button's setter: the width follows the label
    button->clear_visible_focus();
    // Set before the signal is connected, so the starting state cannot reach sig_changed.
    button->value(on);
    button->type(FL_RADIO_BUTTON);
    button->sig_value.connect(sigc::hide(sig_changed.make_slot()));
    return button;
}

int OrvRadioPairRow::value() const
{
    return secondButton->value() ? secondValue : firstValue;
}

void OrvRadioPairRow::value(int v)
{
    firstButton->value(char(0));
    secondButton->value(char(0));
    // When both buttons stand for the same value, the first one is switched on.
    if (v == firstValue) {
        firstButton->value(char(1));
    } else if (v == secondValue) {
        secondButton->value(char(1));
    }
}

} // namespace orv::detail
