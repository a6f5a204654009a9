#pragma once

#include "TObject.h"

/// Access checks of TSystem::Which, with access(2)'s values.
enum EAccessMode { kFileExists = 0, kExecutePermission = 1, kWritePermission = 2, kReadPermission = 4 };

/// The operating-system services the program reaches through gSystem: path names, file search and
/// the environment. Stateless; safe on any thread (getenv is read-only here).
class TSystem : public TObject {
public:
    const char* ClassName() const override { return "TSystem"; }

    /// The part of pathname after its last '/', pointing into pathname; "/" stays "/", and a name
    /// ending in '/' gives "". A null name is reported and gives null.
    const char* BaseName(const char* pathname) const;

    /// path with "$(VAR)" and "$VAR" (letters, digits, '_') replaced by the environment's values
    /// and a leading "~" or "~/" by $HOME. Returns a new[] string the caller delete[]s, or null
    /// (reported) when a variable is not set.
    char* ExpandPathName(const char* path) const;

    /// The first "<entry>/<file>" along the ':'-separated search list that, after expansion, is a
    /// regular file passing access(mode); relative entries are taken from the working directory,
    /// and an absolute file name is checked alone. Directories, failed checks and entries naming
    /// unset variables are skipped. Returns a new[] string the caller delete[]s, or null.
    char* Which(const char* search, const char* file, EAccessMode mode = kFileExists) const;

    /// The environment variable's value, or null.
    const char* Getenv(const char* name) const;

    /// The process-wide instance, built on first use.
    static TSystem* Instance();
};

/// The process-wide system services, built on first use (safe from static initialisers).
#define gSystem (TSystem::Instance())
