// The restart program inside the uninstaller: custom resource 30202 of type 300. Plain #defines so
// that the resource compiler can read this file too.
#pragma once

#define RESTART_PROGRAM_RESOURCE 30202
#define RESTART_PROGRAM_TYPE 300
