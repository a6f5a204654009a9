#pragma once

#include <string>
#include <vector>

#include "TError.h"

/// Routes Error and Warning into a list for the lifetime of the object (one at a time).
class CapturedMessages {
public:
    struct Message {
        Int_t level;
        std::string location;
        std::string text;
    };

    CapturedMessages() : previous(SetErrorHandler(&handler)) { messages().clear(); }
    ~CapturedMessages() { SetErrorHandler(previous); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    const std::vector<Message>& all() const { return messages(); }

private:
    static std::vector<Message>& messages()
    {
        static std::vector<Message> list;
        return list;
    }
    static void handler(Int_t level, Bool_t, const char* location, const char* msg)
    {
        messages().push_back({level, location, msg});
    }

    ErrorHandlerFunc_t previous;
};
