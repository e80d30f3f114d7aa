// The text of the shared-file prompt, made from its two message texts.
#pragma once
#include <cstddef>

// ComposeSharedPrompt - the prompt text for path: the question with the path in place of its "%s",
// then the advice, within size bytes.
void ComposeSharedPrompt(char *text, size_t size, const char *question, const char *advice, const char *path);
