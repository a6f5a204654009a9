/*
 * Names the default style and keeps its single, never-deleted instance.
 */
#include "TStyle.h"

TStyle::TStyle() : TNamed("Default", "Default Style") {}

TStyle* TStyle::Current()
{
    static TStyle* const instance = new TStyle;
    return instance;
}
