#pragma once

#include <map>
#include <string>

#include "TObject.h"

/// The resource store behind gEnv: named text values. It starts with "Root.TTFontPath" set to
/// "$(ROOTSYS)/fonts", the folder the chart font is looked up in; no resource file is read.
///
/// Host thread only. The text GetValue returns stays valid until that name is set again.
class TEnv : public TObject {
public:
    TEnv();

    const char* ClassName() const override { return "TEnv"; }

    /// The stored value of name, or dflt when the name is unset.
    const char* GetValue(const char* name, const char* dflt) const;
    /// Sets (or replaces) the value of name.
    void SetValue(const char* name, const char* value);

    /// The process-wide store, built on first use.
    static TEnv* Instance();

private:
    std::map<std::string, std::string> fValues;
};

/// The process-wide resource store, built on first use (safe from static initialisers).
#define gEnv (TEnv::Instance())
