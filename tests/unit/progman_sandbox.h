// Icon records for the Program Manager tests.
#pragma once
#include "base/text.h"
#include "log/model.h"

namespace progmantest {

// A chosen, current IconItem of the first section.
inline IconItem Icon(const char *group, const char *name, const char *command) {
    IconItem icon = {};
    CopyText(icon.group, group);
    CopyText(icon.name, name);
    CopyText(icon.command, command);
    icon.selected = 1;
    icon.index = 1;
    return icon;
}

}  // namespace progmantest
