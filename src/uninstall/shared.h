// The shared-file check of a file about to be removed.
#pragma once

// CheckSharedFile - lowers the file's shared counter, asking the user when it runs out. 0: the file
// is not counted, 1: keep it, 2: remove it.
int CheckSharedFile(const char *path);
