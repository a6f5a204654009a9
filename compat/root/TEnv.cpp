#include "TEnv.h"

TEnv::TEnv()
{
    fValues["Root.TTFontPath"] = "$(ROOTSYS)/fonts";
}

const char* TEnv::GetValue(const char* name, const char* dflt) const
{
    const auto found = fValues.find(name ? name : "");
    return found == fValues.end() ? dflt : found->second.c_str();
}

void TEnv::SetValue(const char* name, const char* value)
{
    fValues[name ? name : ""] = value ? value : "";
}

TEnv* TEnv::Instance()
{
    // Never destroyed: objects torn down at unload may still read it.
    static TEnv* const instance = new TEnv;
    return instance;
}
