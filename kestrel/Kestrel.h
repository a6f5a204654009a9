#pragma once

/// libKestrel: the small library delivered next to the plug-in inside its bundle. The plug-in names it
/// among the libraries it needs but calls nothing in it; its load-time routine binds the plug-in's
/// message catalogue before any plug-in code runs.

extern "C" {

/// The load-time routine, registered as the library's constructor (never called by name):
/// 1. finds the bundle from the library's own file (dladdr, links resolved): the bundle is the folder
///    above "Contents/Linux" when the library sits in such a folder, else there is none;
/// 2. takes the locale of every category from the environment (`setlocale(LC_ALL, "")`);
/// 3. makes "nimbrel" the process's text domain;
/// 4. with a bundle, binds "nimbrel" to <bundle>/Contents/Resources/locale with the codeset UTF-8.
/// Without a bundle (or when its path does not fit 1024 bytes) step 4 is skipped and the texts stay in
/// their English source wording. No outcome is checked and nothing is thrown.
///
/// Changes process-wide state; runs on the loading thread while the dynamic loader holds its lock.
void init();

/// Does nothing: it gives the library an exported symbol.
__attribute__((visibility("default"))) void dummy();
}
