// The message lookup: the text of a message id, from the settings file or built in.
#pragma once
#include <cstddef>

#include "base/message_ids.h"
#include "base/platform.h"

// LoadMessageText - the text of message id: "Msg<id>" of [Language] in the settings file with each
// "|" made a line break (CR LF), or the built-in text when the key is missing or holds only DEL.
// Never writes more than size bytes: a text that grows past the buffer is cut, and a line break
// that does not fit whole is left out with everything after it.
void LoadMessageText(HINSTANCE instance, int id, char *buffer, size_t size);

// ExpandLineBreaks - replaces every "|" of the terminated text in buffer by CR LF within size
// bytes, cutting as LoadMessageText describes.
void ExpandLineBreaks(char *buffer, size_t size);

// ExpandMarkToLineBreaks - the same with another mark character (the status file's template uses
// "^"). True when nothing had to be cut.
bool ExpandMarkToLineBreaks(char *buffer, size_t size, char mark);
