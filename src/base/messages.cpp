// The message lookup: every user-visible text is fetched by its id, so that the settings file can
// replace it.
#include "base/messages.h"

#include <cstring>

#include "base/runstate.h"
#include "base/text.h"

namespace {
constexpr char kDel = '\x7f';  // the default that marks a missing text
}  // namespace

void ExpandLineBreaks(char *buffer, size_t size) { ExpandMarkToLineBreaks(buffer, size, '|'); }

bool ExpandMarkToLineBreaks(char *buffer, size_t size, char mark) {
    if (!buffer || size == 0) return false;
    size_t limit = size - 1;
    size_t length = strnlen(buffer, size);
    bool whole = length <= limit;
    if (length > limit) length = limit;
    for (size_t i = 0; i < length; i++) {
        if (buffer[i] != mark) continue;
        if (i + 2 > limit) {  // no room for the whole line break: the text ends before it
            length = i;
            whole = false;
            break;
        }
        size_t after = length - (i + 1);
        size_t kept = after < limit - (i + 2) ? after : limit - (i + 2);
        whole = whole && kept == after;
        memmove(buffer + i + 2, buffer + i + 1, kept);
        buffer[i] = '\r';
        buffer[i + 1] = '\n';
        length = i + 2 + kept;
        i++;
    }
    buffer[length] = '\0';
    return whole;
}

void LoadMessageText(HINSTANCE instance, int id, char *buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    int limit = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    char key[16];
    FormatText(key, sizeof key, "Msg%d", id);
    const char defaultText[] = {kDel, '\0'};
    DWORD length = 0;
    bool settingsKnown = runState.settingsPath && runState.settingsPath[0];
    if (settingsKnown)
        length = GetPrivateProfileStringA("Language", key, defaultText, buffer, static_cast<DWORD>(limit),
                                          runState.settingsPath);
    else
        CopyText(buffer, size, defaultText);  // no settings file known: every text is built in
    if (!settingsKnown || (buffer[0] == kDel && length == 1)) {
        // An id without a built-in text gives an empty text, never the DEL mark left in the buffer.
        if (LoadStringA(instance, static_cast<UINT>(id), buffer, limit) == 0) buffer[0] = '\0';
        return;
    }
    ExpandLineBreaks(buffer, size);
}
