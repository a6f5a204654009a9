/*
 * Collects ROOT's messages by swapping in an error handler while a RootMessages object lives. The
 * list and the saved handler are shared by all objects, so only one may be alive at a time.
 */
#include "rootMessages.h"

#include "TEnv.h"
#include "TError.h"

namespace testutil {

namespace {

std::vector<std::string> captured_;
ErrorHandlerFunc_t previous_ = nullptr;

void capture(Int_t level, Bool_t, const char* location, const char* msg)
{
    // Tested from the highest threshold down, so levels above kError are labelled Error too.
    const char* kind = level >= kError ? "Error" : level >= kWarning ? "Warning" : "Info";
    captured_.push_back(std::string(kind) + " in <" + location + ">: " + msg);
}

} // namespace

RootMessages::RootMessages()
{
    captured_.clear();
    previous_ = SetErrorHandler(capture);
}

RootMessages::~RootMessages()
{
    SetErrorHandler(previous_);
}

const std::vector<std::string>& RootMessages::lines() const
{
    return captured_;
}

void RootMessages::clear()
{
    captured_.clear();
}

void useBundleFonts()
{
    gEnv->SetValue("Root.TTFontPath", NIMBREL_BUNDLE_RESOURCES "/fonts");
}

} // namespace testutil
