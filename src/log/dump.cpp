/*
 * Turns the reader's item model into text, one "name=value" line per field, written to out in a
 * fixed order: the run's result and header fields, the sub-system, then each item list. A list
 * writes "Name.count" and then each item's fields under the prefix "Name[i].", so that
 * "IconList[0].group=..." names the first icon's group. Text fields are scanned only up to their
 * array's size and escaped by AppendEscaped. Numbers are written in decimal through
 * std::to_string, and old-value lists become one indexed line per string.
 */
#include "log/dump.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "log/model.h"

// Field values run to the end of their line. Bytes below 0x20, 0x7F and the escape character
// itself are written as ^ and two hex digits, so every value stays on one line.
void AppendEscaped(std::string &out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char each : text) {
        unsigned char c = static_cast<unsigned char>(each);
        // A newline 0x0A becomes "^0A" and a caret 0x5E becomes "^5E", so a literal caret in the
        // output always starts an escape and can be told apart from an escaped byte.
        if (c < 0x20 || c == 0x7F || c == '^') {
            out += '^';
            // The high four bits pick the first digit and the low four the second: 0x1B gives '1'
            // then 'B'.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

static void AppendValue(std::string &out, const char *text, size_t length) {
    AppendEscaped(out, std::string_view(text, length));
}

static void Text(std::string &out, const std::string &name, const char *field, size_t size) {
    out += name;
    out += '=';
    // strnlen stops at size, so a field array whose bytes never reach a terminator is written only
    // up to the end of the array.
    AppendValue(out, field, strnlen(field, size));
    out += '\n';
}

template <size_t N> static void Text(std::string &out, const std::string &name, const char (&field)[N]) {
    // N is the declared array size, so fixed-size fields need no explicit bound at the call site.
    Text(out, name, field, N);
}

static void Number(std::string &out, const std::string &name, int64_t value) {
    out += name;
    out += '=';
    out += std::to_string(value);
    out += '\n';
}

// An old-value list: its strings up to the closing empty string.
static void StringList(std::string &out, const std::string &name, const char (&list)[OLD_VALUE_SIZE]) {
    size_t count = 0;
    // Counts strings until an empty one or the end of the buffer. For "ab\0c\0\0", at goes 0, 3
    // and then 5, where list[5] is the terminator, so count is 2.
    for (size_t at = 0; at < OLD_VALUE_SIZE && list[at]; at += strnlen(list + at, OLD_VALUE_SIZE - at) + 1) count++;
    // The count line comes before the entries, so a reader knows how many indexed lines follow.
    Number(out, name + ".count", static_cast<int64_t>(count));
    size_t at = 0;
    for (size_t i = 0; i < count; i++) {
        // The second pass advances by the same stride as the counting loop, so it visits exactly
        // the count strings that were counted.
        size_t length = strnlen(list + at, OLD_VALUE_SIZE - at);
        out += name + "[" + std::to_string(i) + "]=";
        AppendValue(out, list + at, length);
        out += '\n';
        at += length + 1;
    }
}

static void Fields(std::string &out, const std::string &p, const FileItem &item) {
    Text(out, p + "path", item.path);
    Text(out, p + "backupPath", item.backupPath);
    Number(out, p + "selected", item.selected);
    Number(out, p + "removeByDefault", item.removeByDefault);
    Number(out, p + "selfRegisterIndex", item.selfRegisterIndex);
    Number(out, p + "deviceIndex", item.deviceIndex);
    Number(out, p + "copyIndex", item.copyIndex);
    Number(out, p + "backupIndex", item.backupIndex);
    Number(out, p + "sharedCountIndex", item.sharedCountIndex);
}

static void Fields(std::string &out, const std::string &p, const EditedFileItem &item) {
    Text(out, p + "path", item.path);
    Text(out, p + "backupPath", item.backupPath);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const DirectoryItem &item) {
    Text(out, p + "path", item.path);
    Number(out, p + "selected", item.selected);
    Number(out, p + "treeIndex", item.treeIndex);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const IniFileItem &item) {
    Text(out, p + "path", item.path);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const IniEditItem &item) {
    Text(out, p + "file", item.file);
    Text(out, p + "section", item.section);
    Text(out, p + "key", item.key);
    Text(out, p + "oldValue", item.oldValue);
    Text(out, p + "rollbackValue", item.rollbackValue);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const RegKeyItem &item) {
    Text(out, p + "key", item.key);
    Text(out, p + "valueName", item.valueName);
    Number(out, p + "root", item.root);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const RegTreeItem &item) {
    Text(out, p + "key", item.key);
    Number(out, p + "root", item.root);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const RegEditItem &item) {
    Text(out, p + "key", item.key);
    Text(out, p + "valueName", item.valueName);
    StringList(out, p + "oldValue", item.oldValue);
    StringList(out, p + "rollbackValue", item.rollbackValue);
    Number(out, p + "root", item.root);
    Number(out, p + "type", item.type);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const IconItem &item) {
    Text(out, p + "group", item.group);
    Text(out, p + "name", item.name);
    Text(out, p + "command", item.command);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const ProgramItem &item) {
    Text(out, p + "program", item.program);
    Text(out, p + "name", item.name);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

static void Fields(std::string &out, const std::string &p, const ServiceItem &item) {
    Text(out, p + "name", item.name);
    Number(out, p + "selected", item.selected);
    Number(out, p + "index", item.index);
}

template <typename Item> static void List(std::string &out, const char *name, const ItemList<Item> &list) {
    Number(out, std::string(name) + ".count", list.count);
    for (int32_t i = 0; i < list.count; i++) {
        // Each item is reached through the list's pointer array. The prefix ends in a dot so that
        // Fields can append bare field names to it.
        Fields(out, std::string(name) + "[" + std::to_string(i) + "].", *list.items[i]);
    }
}

void DumpItemModel(int result, const char *logDirectory, std::string &out) {
    // Lines come out in this fixed order, so two dumps of the same model compare equal line for
    // line.
    Number(out, "result", result);
    // logDirectory is a plain C string, so its own terminator bounds it rather than an array size.
    Text(out, "logDirectory", logDirectory, strlen(logDirectory));
    Number(out, "sectionCount", readerResults.sectionCount);
    Number(out, "lastSectionOffset", readerResults.lastSectionOffset);
    Number(out, "backupsPresent", readerResults.backupsPresent);
    // systemDirectory is bounded explicitly by PATH_SIZE and does not go through the array-size
    // overload.
    Text(out, "systemDirectory", readerResults.systemDirectory, PATH_SIZE);
    Text(out, "productTitle", logHeader.productTitle, TEXT_SIZE);
    Text(out, "mifPath", logHeader.mifPath);
    Text(out, "manufacturer", logHeader.manufacturer);
    Text(out, "product", logHeader.product);
    Text(out, "versionNumber", logHeader.versionNumber);
    Text(out, "serialNumber", logHeader.serialNumber);
    // The presence flag is written in either case. The name line follows only when a name exists,
    // so an absent sub-system yields "subSystem.present=0" and no name line.
    Number(out, "subSystem.present", subSystem.name ? 1 : 0);
    if (subSystem.name) Text(out, "subSystem.name", subSystem.name, strlen(subSystem.name));
    Number(out, "subSystem.selected", subSystem.selected);
    // Every list is written, even an empty one, which then gives just its ".count=0" line.
    List(out, "PrivateFileList", PrivateFileList);
    List(out, "SystemFileList", SystemFileList);
    List(out, "EditedFileList", EditedFileList);
    List(out, "DirectoryList", DirectoryList);
    List(out, "IniFileList", IniFileList);
    List(out, "IniEditList", IniEditList);
    List(out, "RegKeyList", RegKeyList);
    List(out, "RegTreeList", RegTreeList);
    List(out, "RegEditList", RegEditList);
    List(out, "IconList", IconList);
    List(out, "ProgramList", ProgramList);
    List(out, "ServiceList", ServiceList);
}
