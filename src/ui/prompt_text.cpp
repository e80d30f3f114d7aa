#include "ui/prompt_text.h"

#include "base/text.h"
#include "ui/pages.h"

void ComposeSharedPrompt(char *text, size_t size, const char *question, const char *advice, const char *path) {
    // The question may come from the settings file: its "%s" is replaced, never read as a format.
    ExpandTitle(text, size, question, path);
    AppendText(text, size, advice);
}
