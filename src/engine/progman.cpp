#include "engine/progman.h"

#include <cstring>

#include "base/sizes.h"
#include "base/text.h"

namespace {
constexpr size_t kCommandSize = LONG_TEXT_SIZE;

// The line that starts at text: its length up to the carriage return or the end.
size_t LineLength(const char *text) { return strcspn(text, "\r"); }

// The start of the line after the one at text, or null when it is the last: the carriage return
// and a line feed after it are stepped over.
char *NextLine(char *text) {
    char *end = text + LineLength(text);
    if (*end != '\r') return nullptr;
    end++;
    if (*end == '\n') end++;
    return end;
}

// The text between the double quote at start and the next one on the same line; false without a
// closing quote. *after gets the position just after the closing quote.
bool QuotedText(const char *start, std::string_view *text, const char **after) {
    size_t lineLength = LineLength(start);
    const void *close = memchr(start + 1, '"', lineLength > 0 ? lineLength - 1 : 0);
    if (!close) return false;
    const char *end = static_cast<const char *>(close);
    *text = std::string_view(start + 1, static_cast<size_t>(end - start - 1));
    *after = end + 1;
    return true;
}

// A name holding a character of the command syntax goes into the command in double quotes, so
// that "Readme, old" cannot be read as the item "Readme" and a second argument.
bool NeedsQuotes(std::string_view name) { return name.find_first_of(",()[]") != std::string_view::npos; }

// Formats "[verb(name)]" or "[verb(name,show)]" into buffer; false when it does not fit, since a
// cut command could name another item.
bool MakeCommand(char (&buffer)[kCommandSize], const char *verb, std::string_view name, const char *show) {
    bool quoted = NeedsQuotes(name);
    bool fits = CopyText(buffer, "[") && AppendText(buffer, verb) && AppendText(buffer, quoted ? "(\"" : "(") &&
                AppendText(buffer, name) && AppendText(buffer, quoted ? "\"" : "");
    if (show) fits = fits && AppendText(buffer, ",") && AppendText(buffer, show);
    return fits && AppendText(buffer, ")]");
}

// What became of an item's commands.
enum ItemCommands { ITEM_NOT_SENT, GROUP_NOT_SHOWN, ITEM_DELETED };

// Sends the three commands that delete an item: the group is shown (minimised, then restored) so
// that it is the active group when DeleteItem acts on it. None is sent unless all three fit, and
// DeleteItem only when the shell showed the group: otherwise it would delete the item of that name
// in whichever group the shell showed last.
ItemCommands SendDeleteItem(std::string_view group, std::string_view item, CommandSink send, void *context) {
    char minimise[kCommandSize];
    char restore[kCommandSize];
    char remove[kCommandSize];
    if (!MakeCommand(minimise, "ShowGroup", group, "2") || !MakeCommand(restore, "ShowGroup", group, "1") ||
        !MakeCommand(remove, "DeleteItem", item, nullptr))
        return ITEM_NOT_SENT;
    bool shown = send(minimise, context);
    shown = send(restore, context) && shown;
    if (!shown) return GROUP_NOT_SHOWN;
    send(remove, context);  // a refused DeleteItem is not repeated: the item counts as removed
    return ITEM_DELETED;
}

// Whether any line after the first still describes an item.
bool HasItemLines(char *text) {
    for (char *line = NextLine(text); line; line = NextLine(line))
        if (*line == '"') return true;
    return false;
}

// Whether the item line at line matches icon in group. Only the group the log names is searched:
// an item of the same command in another group is another program's (or the user's) icon.
bool LineMatches(const char *line, std::string_view group, const IconItem &icon, std::string_view *item) {
    const char *after;
    if (!EqualsNoCase(group, icon.group) || !QuotedText(line, item, &after)) return false;
    std::string_view command;
    bool hasCommand = after[0] == ',' && after[1] == '"' && QuotedText(after + 1, &command, &after);
    // An empty command line says nothing about which program the item starts.
    if (hasCommand && !command.empty() && EqualsNoCase(command, icon.command)) return true;
    return EqualsNoCase(*item, icon.name);
}
}  // namespace

std::string_view NextGroupName(std::string_view groups, size_t *position) {
    size_t start = *position < groups.size() ? *position : groups.size();
    size_t end = groups.find('\r', start);
    if (end == std::string_view::npos) end = groups.size();
    size_t next = end;
    while (next < groups.size() && (groups[next] == '\r' || groups[next] == '\n')) next++;
    *position = next;
    // Built directly rather than with substr, whose range check would link exception code.
    return std::string_view(groups.data() + start, end - start);
}

void RemoveIconFromGroup(char *groupText, const IconItem &icon, CommandSink send, void *context) {
    if (groupText[0] != '"') return;  // a group already removed
    std::string_view group;
    const char *afterName;
    if (!QuotedText(groupText, &group, &afterName)) return;
    for (char *line = NextLine(groupText); line; line = NextLine(line)) {
        std::string_view item;
        if (*line != '"' || !LineMatches(line, group, icon, &item)) continue;
        ItemCommands sent = SendDeleteItem(group, item, send, context);
        // A group the shell would not show keeps its item, and with it the group itself.
        if (sent == GROUP_NOT_SHOWN) continue;
        *line = '*';
        if (HasItemLines(groupText)) continue;
        groupText[0] = '*';  // no later icon searches an empty group
        char removeGroup[kCommandSize];
        // DeleteGroup only after its group was shown: an item left in it would go with it.
        if (sent == ITEM_DELETED && !EqualsNoCase(group, "STARTUP") &&
            MakeCommand(removeGroup, "DeleteGroup", group, nullptr))
            send(removeGroup, context);
        return;
    }
}
