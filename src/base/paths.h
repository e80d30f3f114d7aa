// Path utilities: stored form of a path (long or short names), existence, name part, display form.
#pragma once
#include <cstddef>
#include <string_view>

#include "base/sizes.h"

// NormalizePath - rewrites path (a buffer of size bytes) in place so that every existing component
// carries the name stored on disk: its short 8.3 alias when longNames is false and it has one,
// otherwise its long name. A name without any backslash is taken relative to the current
// directory. Components that do not exist stay as written. Returns false, leaving the path as it
// was, when the path or the result would not fit 255 characters or the current directory cannot
// be read.
bool NormalizePath(char *path, size_t size, bool longNames);

// KeepPathLookups - while kept, NormalizePath remembers the lookups of the last few entries it
// asked for (by the exact text) and answers the same question again from memory; for a caller that
// normalises many paths in a few folders while nothing on the disk changes. Not kept at start.
void KeepPathLookups(bool keep);

// FileExists - whether the path names a file or a directory.
bool FileExists(const char *path);

// NameKeepsItsLetters - whether a path component is looked up by its own letters: plain ASCII
// (NoCaseDigest gives one), without the "~" that marks every short alias, without a character the
// system reads as a separator, a pattern or a drive, and without a dot or blank at its end, which
// the system drops. Such a component's long form is itself up to letter case, and its short form
// is itself up to letter case or an alias that holds a "~".
bool NameKeepsItsLetters(std::string_view name);

// IsEntryName - whether name, as a folder listing gives it, is one an entry of a folder can have
// and so names that entry when joined to the folder's path: not empty, not "." or "..", no control
// character, none of \ / : * ? " < > | (a name the system could not spell in the program's code page
// comes out with "?", or with a separator that another character was taken for), and no dot or
// blank at its end, which the system drops on lookup.
bool IsEntryName(std::string_view name);

// ShortFormMayBegin - whether the short form of path (NormalizePath with longNames false) may
// begin text, compared without regard to case; false only where the texts alone show that it
// cannot, and no lookup is needed: path has more backslashes than text, or one of its components
// keeps its letters (NameKeepsItsLetters) and differs from text's component at its place while
// that one holds no "~" and so is no alias. True whenever text is not plain ASCII.
bool ShortFormMayBegin(std::string_view path, std::string_view text);

// HasWildcard - whether text holds a character the system reads as a pattern ("*" or "?").
bool HasWildcard(std::string_view text);

// FileNamePart - the position just after the last backslash of path, or path itself.
const char *FileNamePart(const char *path);
char *FileNamePart(char *path);

// ShortenPathForDisplay - appends path to the text in buffer (size bytes), shortened for a status
// line: a long middle becomes "..." and anything still over 48 characters is cut to 45 and "...".
void ShortenPathForDisplay(char *buffer, size_t size, const char *path);

// OwnProgramFile - the full path of the running program in buffer (size bytes). False, with an
// empty buffer, when the system gives none or the path does not fit: a cut path names another
// file, and older systems leave it without its terminator. Windows only.
bool OwnProgramFile(char *buffer, size_t size);

// WindowsDirectoryPath, SystemDirectoryPath - the Windows or the system directory in buffer (size
// bytes), or its stand-in from the run state; false, with an empty buffer, when the system gives
// none or the path does not fit. Windows only.
bool WindowsDirectoryPath(char *buffer, size_t size);
bool SystemDirectoryPath(char *buffer, size_t size);
